/*
 * Lays out a rich-text document one character at a time and paints it as an LED picture into two
 * canvases. collect measures every character in its own font, and then one layout draws the runs.
 * modeRow puts them on a single row of P1, and modeColumn flows them as one column on P1.
 * modePages builds them line by line on P2 and copies each finished page into a slot of P1 that is
 * h + 2b tall. finish then crops to the final size, adds the margins and border, and leaves the
 * same picture in both canvases, using the pen position, line and page count these steps share as
 * fields.
 */
#include "area/richtext.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "area/areaservices.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/rtf.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVector>
#include <cmath>

namespace zx {

namespace {

// One character as measured by collect: width and height come from its own font, and a carriage
// return is measured as the letter A.
struct Run {
    QString text;          // "CHR13" for a paragraph break
    double width = 0;
    double height = 0;
    QColor color;
    double spacing = 0;
    double extra = 0;      // line spacing minus 1
    QString fontName;
    qint16 size = 0;
    bool bold = false, italic = false, underline = false;
    bool isBreak() const { return text == QLatin1String("CHR13"); }
};

// Point sizes are laid out at 96 dots per inch, the pixel scale of the areas.
const QImage &measureDevice()
{
    static const QImage img = gdi::newBitmap(1, 1);
    return img;
}

// The font of one character; its hinting is fixed to the one the font
// configuration gives the face that draws the character, so that the
// picture does not depend on the display scale of the screen.
QFont runFont(const QString &face, double points, bool bold, bool italic, bool underline, const QString &text)
{
    QFont f;
    f.setFamilies(fonts::ledFamilies(face));
    f.setPointSizeF(qMax(0.5, points));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    return fonts::hintedFont(f, text);
}

void drawRun(gdi::Canvas &c, const Run &r, double x, double y)
{
    const QFont f = runFont(area::FontOrDefault(r.fontName), r.size, r.bold, r.italic, r.underline, r.text);
    QPainter p(&c.image());
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(f);
    p.setPen(r.color);
    // y is the top of the character box, but drawText places text by its baseline, so the ascent
    // measured on the target image is added.
    p.drawText(QPointF(x, y + QFontMetricsF(f, &c.image()).ascent()), r.text);
}

int rnd(double v) { return int(zx::RoundHalfEven(v)); }

class Renderer {
public:
    // A is allPages, P1 and P2 are the page and line canvases, W and H the box, L and R the
    // margins, B the border and M the mode; PH is the page pitch, e.g. 16 + 2 * 2 = 20.
    Renderer(RichEdit &e, qint16 a, gdi::Canvas &p1, gdi::Canvas &p2, qint32 w, qint32 h, qint32 l, qint32 r,
             qint16 b, qint16 m)
        : ed(e), A(a), P1(p1), P2(p2), W(w), H(h), L(l), R(r), B(b), M(m), PH(h + 2 * b)
    {
    }

    void run()
    {
        P1.clearPicture();
        P1.clear();
        P2.clearPicture();
        P2.clear();
        const qint32 len = ed.Length();
        if (len < 2)
            return;
        collect(len);
        // B. canvases
        if (M == 4)
            P1.resize(A == 0 ? W : 16383, H);
        else
            P1.resize(W, A == 0 ? H : 16383);
        P1.clear();
        if (M == 0 || M == 1 || M == 3)
            P2.resize(W, 1);
        if (M == 4)
            modeRow();
        else if (M == 2)
            modeColumn();
        else
            modePages();
        finish();
    }

private:
    // A font name containing "@?" is replaced by "@System" in the document as well, through
    // setFontName. A carriage return becomes the break marker CHR13 but keeps the width of an A.
    void collect(qint32 len)
    {
        runs.resize(len);
        for (int i = 0; i < len; ++i) {
            RichChar rc = ed.charAt(i);
            if (rc.fontName.contains(QLatin1String("@?"))) {
                ed.setFontName(i, QStringLiteral("@System"));
                rc.fontName = QStringLiteral("@System");
            }
            const QString shown = rc.text == QLatin1String("\r") ? QStringLiteral("A") : rc.text;
            const QFont mf =
                runFont(area::FontOrDefault(rc.fontName), rc.size, rc.bold, rc.italic, rc.underline, shown);
            QFontMetricsF fm(mf, &measureDevice());
            Run &r = runs[i];
            r.spacing = rc.spacing;
            r.extra = rc.lineSpacing - 1;
            r.fontName = rc.fontName;
            r.italic = rc.italic;
            r.bold = rc.bold;
            r.underline = rc.underline;
            // Measurement above used the unrounded size; drawRun uses this rounded one.
            r.size = qint16(zx::RoundHalfEven(rc.size));
            if (rc.text == QLatin1String("\r")) {
                r.text = QStringLiteral("CHR13");
                r.width = fm.horizontalAdvance(QStringLiteral("A"));
            } else {
                r.text = rc.text;
                r.width = fm.horizontalAdvance(rc.text);
            }
            r.height = fm.height();
            // automatic colour: drawn red (colour code 12), as the area shows text by default
            r.color = rc.foreColor < 0 ? QColor(255, 0, 0) : gdi::fromColorRef(rc.foreColor);
        }
    }

    // The gap and run count of a line that ends before run i (line breaking).
    void lineMeasures(int i, int first, double &gap, int &count) const
    {
        // A line cut by overflow is justified: widths plus spacing are summed, rounded after each
        // step, and W - sumW is shared among the gaps between its runs. E.g. W = 64 and three runs
        // 10 wide with no spacing give sumW = 30 and gap = 34 / 2 = 17. A single run gets no gap;
        // a break-ended line gets gap 0 and count 0.
        if (!runs[i].isBreak()) {
            double sumW = 0;
            for (int k = first; k < i; ++k)
                sumW = zx::RoundHalfEven(runs[k].width + sumW + runs[k].spacing);
            gap = (i == first + 1 || i <= first) ? 0 : (W - sumW) / (i - 1 - first);
            count = i - first;
        } else {
            gap = 0;
            count = 0;
        }
    }

    // Draws the runs first..i-1 of a line on a canvas; returns false when told to stop.
    bool drawLine(gdi::Canvas &c, int first, int i, double gap, int count, double lineH, bool stopOnPage)
    {
        for (int k = first; k < i; ++k) {
            if (stopOnPage && pages > 0 && A == 0)
                return false;
            if (M == 2 && y > H && A == 0)
                return false;
            const Run &r = runs[k];
            // On a justified line of several runs the last one is set flush against the right edge
            // at W - width; in the example above x has reached 10 + 17 + 10 + 17 = 54 = 64 - 10.
            const double xk = (k == i - 1 && count > 1 && !runs[i].isBreak()) ? W - r.width : x;
            // Runs are bottom-aligned: each ends at y + lineH, the bottom of the tallest run on
            // the line.
            drawRun(c, r, xk, y + lineH - r.height);
            x += r.width + r.spacing + gap;
        }
        return true;
    }

    // Moves down past the line just drawn, which ran up to run i (ri): a
    // break starts the next line after it, any other run starts it.
    void nextLine(const Run &ri, int i, int &first)
    {
        x = 0;
        y += lineH + lineH * ri.extra;
        if (ri.isBreak()) {
            first = i + 1;
            lineW = 0;
        } else {
            first = i;
            lineW = ri.width + ri.spacing;
        }
    }

    // Copies P2 into page slot `pages` of P1 and starts an empty page. A P2 at least H tall gives
    // H rows from (p2h - H - 2B) / 2, placed B below the slot top; a shorter one is centred in the
    // slot, e.g. PH 20, p2h 10 and pages 1 give top 5 + 20 = 25.
    void flushPage()
    {
        const int p2h = P2.height();
        if (p2h >= H) {
            gdi::stretchBlt(P1.image(), QRect(0, rnd(pages * PH + B), W, H), P2.image(),
                            QRect(0, rnd((p2h - H - 2.0 * B) / 2), W, H));
        } else {
            const int top = rnd((PH - p2h) / 2.0 + pages * PH);
            gdi::stretchBlt(P1.image(), QRect(0, top, W, p2h), P2.image(), QRect(0, 0, W, p2h));
        }
        P2.resize(W, 1);
        P2.clear();
        x = 0;
        y = 0;
        ++pages;
    }

    // Mode 0 keeps one page: a line crossing the bottom is still drawn if it ends before 1.2 times
    // H, then the page is flushed and layout ends. Modes 1 and 3 flush and put that line on the
    // next page.
    void modePages()
    {
        const int n = int(runs.size());
        int first = 0;
        for (int i = 0; i < n; ++i) {
            const Run &ri = runs[i];
            const bool overflow = lineW + ri.width + ri.spacing > W;
            if (!overflow && !ri.isBreak()) {
                lineW += ri.width + ri.spacing;
                continue;
            }
            double gap = 0;
            int count = 0;
            lineMeasures(i, first, gap, count);
            // A break at the line start is an empty line; it moves down by the break's own height.
            if (ri.isBreak() && i == first)
                y += ri.height + lineH * ri.extra;
            lineH = 0;
            for (int k = first; k < i; ++k)
                lineH = qMax(lineH, runs[k].height);
            bool drawn = false;
            if (y + lineH > H && y != 0) {
                // E.g. H = 16, y = 12 and lineH = 6 give 18 / 16 = 1.125 < 1.2, so the line is
                // drawn onto a taller P2 before the flush.
                if (M == 0 && (y + lineH) / H < 1.2) {
                    P2.resize(W, int(std::ceil(P2.height() + lineH)));
                    x = 0;
                    drawLine(P2, first, i, gap, count, lineH, false);
                    drawn = true;
                }
                flushPage();
                P2.resize(W, int(std::ceil(lineH)));
                P2.clear();
                if (M == 0)
                    return;
            } else {
                // the line canvas grows by each line's full pitch so every line fits
                const double pitch = lineH + lineH * ri.extra;
                if (P2.height() == 1)
                    P2.resize(W, qMax(1, int(std::ceil(pitch))));
                else
                    P2.resize(W, qMax(P2.height(), int(std::ceil(y + pitch))));
            }
            // drawLine returns false once a page has been flushed and allPages is 0, ending the
            // layout after the first page.
            if (!drawn && !drawLine(P2, first, i, gap, count, lineH, true))
                return;
            nextLine(ri, i, first);
            if ((y > H && M != 0) || i == n - 1)
                flushPage();
            lineH = 0;
            // Stops once pages times H passes 16383, P1's longest length; with H = 16 that happens
            // after 1024 pages.
            if (qint64(pages) * H > 16383)
                return;
        }
    }

    // Unlike page mode, lineH grows while runs accumulate, and after each line it starts at the
    // height of the run that ended it, so a run carried onto the next line is counted.
    void modeColumn()
    {
        const int n = int(runs.size());
        int first = 0;
        for (int i = 0; i < n; ++i) {
            const Run &ri = runs[i];
            const bool overflow = lineW + ri.width + ri.spacing > W;
            if (!overflow && !ri.isBreak()) {
                lineW += ri.width + ri.spacing;
                lineH = qMax(lineH, ri.height);
                continue;
            }
            double gap = 0;
            int count = 0;
            lineMeasures(i, first, gap, count);
            if (ri.isBreak() && i == first)
                y += ri.height + lineH * ri.extra;
            if (i == n - 1 && lineH == 0)
                lineH = ri.height;
            if (!drawLine(P1, first, i, gap, count, lineH, false))
                return;
            nextLine(ri, i, first);
            lineH = ri.height;
            if (y > 16383)
                return;
        }
    }

    void modeRow()
    {
        for (const Run &r : runs) {
            if (x > W && A == 0)
                return;
            if (r.isBreak())
                continue;
            drawRun(P1, r, x, (H - r.height) / 2);
            x += r.width + r.spacing;
            y = PH;
            if ((x > W && A == 0) || x > 16383)
                return;
        }
    }

    // Height is PH by default, pages times PH in modes 1 and 3, and the column height (at least
    // PH) in mode 2. P1's content is copied into P2 shifted by L and B, then P1 is resized and
    // gets P2 painted in, so both hold the picture.
    void finish()
    {
        double FX = W + L + R, FY = PH;
        if (M == 1 || M == 3) {
            FY = double(pages) * PH;
        } else if (M == 2) {
            FY = qMax(y, double(PH));
        } else if (M == 4) {
            // Row width is x plus margins rounded up to a multiple of 8, capped at 16376 and at
            // least the box width; x = 101 with L = R = 2 gives 105, then 112.
            int fx = rnd(x + L + R);
            if (fx % 8)
                fx = (fx / 8 + 1) * 8;
            if (fx >= 16383)
                fx = 16376;
            if (fx < W + L + R)
                fx = W + L + R;
            FX = fx;
            P1.resize(fx, P1.height());
            FY = y;
        }
        if (M != 4 && FY >= 16383)
            FY = 16376;
        const int fx = rnd(FX), fy = rnd(qMin(FY, 16383.0));
        P2.resize(fx, fy);
        P2.clear();
        gdi::stretchBlt(P2.image(), QRect(L, B, fx - L - R, fy), P1.image(), QRect(0, 0, fx - L - R, fy));
        P1.clear();
        P1.resize(fx, fy);
        P1.clear();
        gdi::paint(P1.image(), P2.image(), 0, 0);
    }

    RichEdit &ed;
    const qint16 A;
    gdi::Canvas &P1, &P2;
    const qint32 W, H, L, R;
    const qint16 B, M;
    const qint32 PH;
    QVector<Run> runs;
    double x = 0, y = 0, lineW = 0, lineH = 0;
    int pages = 0;
};

} // namespace

void RenderRichText(RichEdit &edit, qint16 allPages, gdi::Canvas &p1, gdi::Canvas &p2, qint32 w, qint32 h,
                    qint32 l, qint32 r, qint16 b, qint16 mode)
{
    try {
        // A box with no width or height only clears the canvases. Any other std::exception is
        // logged at the same location with the out-of-memory code and the exception's text.
        if (w <= 0 || h <= 0) {
            p1.clear();
            p2.clear();
            return;
        }
        Renderer(edit, allPages, p1, p2, w, h, l, r, b, mode).run();
    } catch (const RuntimeError &e) {
        zx::LogError(QStringLiteral("068"), e);
    } catch (const std::exception &e) {
        zx::LogError(QStringLiteral("068"), ErrOutOfMemory, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace zx
