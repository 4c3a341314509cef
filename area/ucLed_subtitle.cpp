// Subtitle layout: breaking the current message into lines and pages for its
// entrance effect, and drawing the pages into pText.
#include "app/mdMain.h"
#include "area/areaservices.h"
#include "area/textmeasure.h"
#include "area/ucLed.h"
#include "platform/ansi.h"

#include <QHash>
#include <QPainter>
#include <QFontMetrics>

using namespace zx;

namespace {

// Text widths in this file are cw times this byte count, so a character counted as two bytes takes
// two cells.
int bytes(const QString &s) { return ansi::byteLength(s); }

int bytes(QChar c) { return ansi::byteLength(QString(c)); }

// Page filling for the one-page (shape) and paged effects: characters go on
// the last line while they fit, then on a new line while lines fit, then on
// a new page (paged) or nowhere (one page).
QStringList fillPages(const QStringList &source, double cw, int boxW, int boxH, int lh, bool paged)
{
    // Starts with one page of one empty line, so pages.last() and page.last() always exist; each
    // new page also opens with one line.
    QVector<QStringList> pages{QStringList{QString()}};
    // qint64 keeps the product from overflowing. With lh 16 and boxH 32, a one-line page can take
    // a second line (32 <= 32), but a two-line page cannot (48 > 32).
    auto fitsAnotherLine = [&](const QStringList &page) { return qint64(page.size() + 1) * lh <= boxH; };
    for (int li = 0; li < source.size(); ++li) {
        for (QChar c : source[li]) {
            QStringList &page = pages.last();
            // With cw 8 and boxW 32, four one-byte characters fit on a line; the fifth (40 > 32)
            // goes to a new line or page.
            if (cw * bytes(page.last() + c) <= boxW) {
                page.last() += c;
            } else if (fitsAnotherLine(page)) {
                page << QString(c);
            } else if (paged) {
                pages.push_back(QStringList{QString(c)});
            } else {
                // In one-page mode the rest of the message is dropped once the box is full.
                goto done;
            }
        }
        // A break in the source opens a new line (or page) only between source lines, never after
        // the last one.
        if (li + 1 < source.size()) {
            QStringList &page = pages.last();
            if (fitsAnotherLine(page))
                page << QString();
            else if (paged)
                pages.push_back(QStringList{QString()});
            else
                goto done;
        }
    }
done:
    QStringList out;
    for (const QStringList &p : pages)
        out << p.join(u'\n');
    return out;
}

} // namespace

QStringList ucLed::SplitPages()
{
    int boxW = textBox.width(), boxH = textBox.height();
    // Control type 17 lays out against the whole control, less twice m_hbg in height, instead of
    // textBox.
    if (ControlType == 17) {
        boxW = width();
        boxH = height() - 2 * m_hbg;
    }
    SelectAreaFont(nullptr);
    const int cw = fontRecord.width;
    const int lh = fontRecord.height;
    const qint32 effect = StyleOfEnter();
    QString text = PrtMsg();
    // An empty message still gives one empty page, because RenderSubtitle reads pages[0].
    if (text.isEmpty())
        return {QString()};

    QStringList pages;
    // These effects slice each source line by width: page p holds the p-th slice of every source
    // line, one row per source line. With cw 8, boxW 32 and the lines ABCDEF and GH, page 0 has
    // the rows ABCD and GH, and page 1 has EF and a space.
    if (effect == 2 || effect == 15 || effect == 16 || effect == 19 || effect == 20) {
        QString t = text;
        t.remove(u'\r');
        QStringList source = t.split(u'\n');
        if (2 * cw >= boxW) {
            // the box holds at most one double-byte character: one character a page
            t.remove(u'\n');
            for (QChar c : t)
                pages << QString(c);
            // A message made only of line breaks leaves no character, so one empty page is kept.
            if (pages.isEmpty())
                pages << QString();
            SavedText = text;
        } else {
            pages << QString();
            for (int pass = 0; pass < 100000; ++pass) {
                bool again = false;
                for (QString &line : source) {
                    QString chunk;
                    int k = 0;
                    while (k < line.size() && qint64(cw) * bytes(chunk + line[k]) <= boxW)
                        chunk += line[k++];
                    line.remove(0, k);
                    // A used-up line becomes a single space, so later pages keep a row for it; any
                    // line with text left forces another pass.
                    if (line.isEmpty())
                        line = QStringLiteral(" ");
                    else
                        again = true;
                    if (!pages.last().isEmpty())
                        pages.last() += u'\n';
                    pages.last() += chunk;
                }
                if (!again)
                    break;
                pages << QString();
            }
        }
    } else {
        const QStringList source = text.split(u'\n');
        // Effects 25 and up show one page only, and the others overflow onto new pages. Effect 1
        // counts 7.5 pixels for a cw of 8, so four characters fit in a boxW of 30 (30 <= 30)
        // instead of three.
        if (effect >= 25)
            pages = fillPages(source, cw, boxW, boxH, lh, false);
        else
            pages = fillPages(source, effect == 1 ? cw - 0.5 : cw, boxW, boxH, lh, true);
    }
    // On control type 17, only effects 13 to 20 keep more than the first page.
    if (ControlType == 17 && !(effect >= 13 && effect <= 20) && pages.size() > 1)
        pages = pages.mid(0, 1);
    return pages;
}

void ucLed::RenderSubtitle()
{
    // Returns before clearing, so pText keeps its previous content while drawing is put off.
    if (drawingPutOff())
        return;
    pText.clear();
    const QStringList pages = SplitPages();
    SelectAreaFont(nullptr);
    const QFont &font = areaFont;
    const qint64 P = pages.size();
    const qint16 D = IsUpDown();
    const int W = width(), H = height();
    const int L = textBox.left, T = textBox.top;
    const int WB = textBox.width(), HB = textBox.height();
    const int LH = fontRecord.height;

    // per-character widths are asked for again and again: keep them
    QFontMetrics fm(font);
    QHash<QChar, int> charW;
    auto widthOf = [&](QChar c) {
        auto it = charW.find(c);
        if (it == charW.end())
            it = charW.insert(c, fm.horizontalAdvance(c));
        return it.value();
    };
    auto width = [&](const QString &s) { return MaxLineWidth(font, s); };
    auto block = [&](const QString &s) { return TextBlockHeight(font, s); };

    // Sets the strip size by IsUpDown. Case 3 puts one control width per page side by side (W 64
    // with 3 pages gives 192), case 4 sums L and the page widths, case 2 sums the page block
    // heights, and case 1 stacks one control height per page; other values keep the control size.
    qint64 tw = W, th = H;
    switch (D) {
    case 3: tw = qMax<qint64>(W * P, W); break;
    case 4: {
        qint64 sum = L;
        for (const QString &p : pages)
            sum += width(p);
        tw = qMax<qint64>(sum, W);
        break;
    }
    case 2: {
        qint64 sum = 0;
        for (const QString &p : pages)
            sum += block(p);
        th = qMax<qint64>(sum, H);
        break;
    }
    case 1: th = qint64(H) * P; break;
    default: break;
    }
    pText.resize(int(qMin<qint64>(tw, gdi::MaxBitmapSide)), int(qMin<qint64>(th, gdi::MaxBitmapSide)));
    pText.clear();
    pText.font = font;

    QPainter painter(&pText.image());
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(pText.foreColor);
    const int ascent = fm.ascent();

    // A single page whose message has centre -1 is centred as a whole, line by line, with no extra
    // spacing: a pText width of 64 and a text width of 40 give x 12.
    if (P == 1 && m_msgs[m_curMsg].centre == -1) {
        QSize sz;
        MeasureText(font, pages[0], sz);
        const double x = zx::RoundHalfEven((pText.width() - sz.width()) / 2.0);
        const double y = zx::RoundHalfEven((pText.height() - sz.height()) / 2.0);
        const QStringList lines = pages[0].split(u'\n');
        for (int j = 0; j < lines.size(); ++j)
            painter.drawText(QPointF(x, y + j * fm.height() + ascent), lines[j]);
        return;
    }

    // E is the page's x offset, V its y offset, S the extra pixels per byte between characters,
    // and R the spacing of the last spread line, which is carried into the next page's offset.
    double E = 0, V = 0, S = 0, R = 0;
    for (int i = 0; i < P; ++i) {
        QStringList lines = pages[i].split(u'\n');
        if (D != 4) {
            S = 1000;
            bool counted = false;
            const int twoSpaces = width(QStringLiteral("  "));
            for (QString &line : lines) {
                // A line short of the box by at most two spaces is spread to fill it, on the first
                // page or any page but the last: WB 64, width 60 and 4 bytes give r 1.
                if (WB - width(line) <= twoSpaces && (i == 0 || i != P - 1)) {
                    if (line.isEmpty())
                        line = QStringLiteral(" ");
                    // the line is never empty here, so the byte count is at least 1
                    const double r = double(WB - width(line)) / qMax(1, bytes(line));
                    S = qMin(S, r);
                    R = r;
                    counted = true;
                } else if (lines.size() == 1 || ControlType == 17) {
                    S = 0;
                }
            }
            if (!counted)
                S = 0;
        }
        // The page starts S pixels in only when no offset is carried from the previous page.
        if (E == 0)
            E = zx::RoundHalfEven(S);
        const int bp = block(pages[i]);
        double Y0;
        // The page starts at T when it overflows the box (D 1), fills it exactly, or the strip is
        // too short for all pages (D 2); otherwise it is centred, so HB 32 and bp 16 give 8.
        if ((bp > HB && D == 1) || bp == HB || (H < qint64(bp) * P && D == 2))
            Y0 = T;
        else
            Y0 = zx::RoundHalfEven((HB - bp) / 2.0);
        double x = L;
        for (int j = 0; j < lines.size(); ++j) {
            x = L;
            const double y = double(LH) * j + V + Y0;
            for (QChar c : lines[j]) {
                painter.drawText(QPointF(x + E, y + ascent), QString(c));
                // Double-byte characters get twice the spacing, as they count twice in r.
                x += widthOf(c) + (bytes(c) == 1 ? S : 2 * S);
            }
        }
        // Sets the offsets for the next page: case 1 moves down one box height per page, case 2 by
        // this page's block height, case 3 one box width right per page, and case 4 on from where
        // the last character ended; other values draw every page at the same place.
        switch (D) {
        case 1: V = double(i + 1) * HB; E = zx::RoundHalfEven(R); break;
        case 2: V += bp; E = zx::RoundHalfEven(R); break;
        case 3: V = 0; E = double(i + 1) * WB + zx::RoundHalfEven(R); break;
        case 4: V = 0; E = zx::RoundHalfEven(x + E); break;
        default: V = 0; E = 0; break;
        }
    }
}
