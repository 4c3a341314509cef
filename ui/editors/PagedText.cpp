#include "ui/editors/PagedText.h"

#include "platform/fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <memory>

namespace zx::editors {

namespace {

struct Line {
    int top = 0, height = 0, start = 0;
};

} // namespace

PagedPicture renderPages(const QTextDocument &source, int width, int pageHeight, int centreHeight)
{
    PagedPicture out;
    out.totalHeight = pageHeight;
    if (width <= 0 || pageHeight <= 0 || source.characterCount() <= 1)
        return out;
    static const QImage device = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780); // 96 dots per inch: points as the areas measure them
        i.setDotsPerMeterY(3780);
        return i;
    }();
    // The margin and the formats are set before the document has a layout,
    // which would be told of every change.
    std::unique_ptr<QTextDocument> doc(source.clone());
    doc->setDocumentMargin(0);
    // LED text is drawn without anti-aliasing
    {
        QTextCursor all(doc.get());
        all.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setFontStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
        all.mergeCharFormat(f);
        QFont df = doc->defaultFont();
        df.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
        doc->setDefaultFont(df);
        // every piece of text shows the characters its face lacks in the
        // shipped face first, and takes the hinting its face has on an
        // unscaled screen, so that the pages are the same whatever desktop
        // and screen lay them out
        QVector<std::pair<int, fonts::HintedRun>> pieces; // start in the document, run
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                if (frag.isValid()) {
                    const QFont font = fonts::withLedFallback(frag.charFormat().font().resolve(df));
                    for (const fonts::HintedRun &r : fonts::hintedRuns(font, frag.text()))
                        pieces.append({frag.position() + r.from, r});
                }
            }
        QTextCursor c(doc.get());
        for (const auto &[from, run] : pieces) {
            c.setPosition(from);
            c.setPosition(from + run.length, QTextCursor::KeepAnchor);
            QTextCharFormat h;
            h.setFontFamilies(run.font.families());
            h.setFontHintingPreference(run.font.hintingPreference());
            c.mergeCharFormat(h);
        }
    }
    doc->documentLayout()->setPaintDevice(const_cast<QImage *>(&device));
    doc->setTextWidth(width);
    QAbstractTextDocumentLayout *lay = doc->documentLayout();

    QVector<Line> lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF br = lay->blockBoundingRect(b);
        QTextLayout *tl = b.layout();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine l = tl->lineAt(i);
            lines.append({int(std::floor(br.top() + l.y())), int(std::ceil(l.height())), b.position() + l.textStart()});
        }
    }
    if (lines.isEmpty())
        return out;

    // pages of whole lines
    QVector<std::pair<int, int>> pages; // first line, line count
    int k = 0;
    while (k < lines.size()) {
        const int y0 = lines[k].top;
        int j = k + 1;
        while (j < lines.size() && lines[j].top + lines[j].height - y0 <= pageHeight)
            ++j;
        pages.append({k, j - k});
        out.pageStarts << lines[k].start;
        out.usedHeights << std::min(pageHeight, lines[j - 1].top + lines[j - 1].height - y0);
        k = j; // always at least one line further
    }
    out.totalHeight = 0;
    for (int h : out.usedHeights)
        out.totalHeight += h;

    const qint64 fullHeight = qint64(pageHeight) * pages.size();
    if (fullHeight > 16383 * 64)
        return out; // far beyond any picture the areas take
    out.image = QImage(width, int(fullHeight), QImage::Format_RGB32);
    out.image.fill(Qt::black);
    // drawn at the resolution it was laid out at
    out.image.setDotsPerMeterX(device.dotsPerMeterX());
    out.image.setDotsPerMeterY(device.dotsPerMeterY());
    QPainter p(&out.image);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::red);
    for (int i = 0; i < pages.size(); ++i) {
        const int y0 = lines[pages[i].first].top;
        const int used = out.usedHeights[i];
        const int shift = centreHeight > 0 ? (centreHeight - used) / 2 : 0;
        p.save();
        p.setClipRect(QRect(0, i * pageHeight, width, pageHeight));
        p.translate(0, i * pageHeight + shift - y0);
        ctx.clip = QRectF(0, y0, width, used);
        p.setClipRect(ctx.clip, Qt::IntersectClip);
        lay->draw(&p, ctx);
        p.restore();
    }
    return out;
}

} // namespace zx::editors
