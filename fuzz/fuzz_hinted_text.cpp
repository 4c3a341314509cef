// LED-scale text in the hinting of its faces: any text (any code point, lone
// surrogates, scripts no face holds, bidirectional runs) in any of the
// faces, sizes and decorations draws on one line and wrapped in a rectangle
// without harm, and its runs cover the text once, in order. The input's
// first four bytes pick the face, size, decorations, alignment and width;
// the rest is the text in UTF-16.
#include "fuzz/fuzzcommon.h"
#include "platform/fonts.h"

#include <QImage>
#include <QPainter>

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    static const char *const faces[] = {"DejaVu Sans", "WenQuanYi Zen Hei", "AR PL UKai CN", "宋体", "No Such Face"};
    QFont f(QString::fromUtf8(faces[data[0] % 5]));
    f.setPixelSize(4 + data[1] % 40);
    f.setBold(data[0] & 0x10);
    f.setItalic(data[0] & 0x20);
    f.setUnderline(data[0] & 0x40);
    f.setStrikeOut(data[0] & 0x80);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f = zx::fonts::withLedFallback(f);
    const int count = int(std::min<size_t>((size - 4) / 2, 200));
    QString text(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        text[i] = QChar(char16_t(data[4 + 2 * i] | data[5 + 2 * i] << 8));

    const QVector<zx::fonts::HintedRun> runs = zx::fonts::hintedRuns(f, text);
    ZXFUZZ_CHECK(!runs.isEmpty());
    int at = 0;
    for (const zx::fonts::HintedRun &r : runs) {
        ZXFUZZ_CHECK(r.from == at && (r.length > 0 || text.isEmpty()));
        at += r.length;
    }
    ZXFUZZ_CHECK(at == text.size());
    (void)zx::fonts::hintedFont(f, text.left(2));
    const qreal advance = zx::fonts::hintedAdvance(f, text);
    ZXFUZZ_CHECK(advance == advance); // a number

    QImage img(160, 64, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setPen(Qt::red);
    if (data[2] & 1)
        p.setLayoutDirection(Qt::RightToLeft);
    zx::fonts::drawHintedLine(p, QPointF(2, 40), f, text);
    static const int alignments[] = {Qt::AlignLeft | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignTop,
                                     Qt::AlignRight | Qt::AlignTop, Qt::AlignLeft | Qt::AlignVCenter,
                                     Qt::AlignRight | Qt::AlignBottom, Qt::AlignJustify};
    const int wrap = data[2] & 2 ? Qt::TextWrapAnywhere : Qt::TextWordWrap;
    const QRect box(1, 1, 1 + data[3] % 150, 1 + data[3] / 4);
    p.setClipRect(box);
    zx::fonts::drawHintedText(p, box, wrap | alignments[(data[2] >> 2) % 6] | (data[2] & 0x80 ? Qt::TextDontClip : 0), f, text);
    return 0;
}
