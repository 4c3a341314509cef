/*
 * Converts colour codes to and from their localized names, RGB values, colours and plane bits
 * through one table of the seven used colours. Lookups by name or RGB scan the table in its order;
 * lookups by code find the row with that code, and every miss falls back to red.
 */
#include "app/colors.h"

#include "app/mdlLan.h"
#include "platform/errors.h"
#include "platform/gdi.h"

#include <QStringList>
#include <array>

namespace zx {
namespace {
struct Entry {
    qint16 code;
    int position;
    qint32 rgb;
    const char *bits;
};
// In the order RGB values are compared.
constexpr std::array<Entry, 7> kColors{{
    {12, 0, 0x0000FF, "00000001"},
    {14, 2, 0x00FFFF, "00000011"},
    {10, 1, 0x00FF00, "00000010"},
    {9, 3, 0xFF0000, "00000100"},
    {11, 4, 0xFFFF00, "00000110"},
    {13, 5, 0xFF00FF, "00000101"},
    {15, 6, 0xFFFFFF, "00000111"},
}};

const Entry *byCode(qint16 code)
{
    for (const Entry &e : kColors)
        if (e.code == code)
            return &e;
    return nullptr;
}

// Option list 28 is split on commas; each row reads the entry at its own position.
QStringList colourList() { return OptionList(28).split(u','); }
} // namespace

qint16 ColorNameToCode(const QString &name)
{
    const QStringList list = colourList();
    // Positions 0, 2, 1, 3, 4, 5, 6: the order of kColors.
    for (const Entry &e : kColors) {
        // The position is checked before reading, so a short list raises ErrSubscript rather than
        // reading past its end.
        if (e.position >= list.size())
            raise(ErrSubscript);
        if (list.at(e.position) == name)
            return e.code;
    }
    return ColorRed;
}

QString ColorCodeToName(qint16 code)
{
    const Entry *e = byCode(code);
    // An unknown code reads position 0, red's entry.
    const int pos = e ? e->position : 0;
    const QStringList list = colourList();
    if (pos >= list.size())
        raise(ErrSubscript);
    return list.at(pos);
}

qint16 RgbToColorCode(qint64 rgb)
{
    for (const Entry &e : kColors)
        if (e.rgb == rgb)
            return e.code;
    return ColorRed;
}

qint32 ColorCodeToRgb(qint16 code)
{
    const Entry *e = byCode(code);
    return e ? e->rgb : 0x0000FF;
}

QColor ColorCodeToColor(qint16 code) { return gdi::fromColorRef(ColorCodeToRgb(code)); }

QString ColorCodeBits(qint16 code)
{
    const Entry *e = byCode(code);
    return e ? QString::fromLatin1(e->bits) : QString();
}

} // namespace zx
