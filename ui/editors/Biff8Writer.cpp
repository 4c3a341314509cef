/*
 * Builds a BIFF8 workbook and wraps it in a compound file. collectWorkbookFormats walks the data
 * cells once and collects the unique fonts, cell formats and strings, plus each cell's format
 * index. workbookGlobals and sheetSubstream then write records from those lists, so the indexes
 * fixed in the first pass must match the write order. workbookStream joins the two parts, and
 * compoundFile lays the result out as header, data sectors, one directory sector and the FAT.
 * writeWorkbook rejects tables beyond the sheet limits and reports a file too large for the FAT.
 */
#include "ui/editors/Biff8Writer.h"

#include <QHash>
#include <QtEndian>

namespace zx::editors::biff {

namespace {

// Largest data part of one record; longer content must go on in CONTINUE records.
constexpr int MaxRecordData = 8224;
constexpr quint32 EndOfChain = 0xFFFFFFFE, FreeSect = 0xFFFFFFFF, FatSect = 0xFFFFFFFD, NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
// Cell formats 0..14 are the style formats and 15 is the default cell format, so the table's own
// formats start at 16.
constexpr int FirstCellXf = 16; // 15 style formats and the default cell format come first

// Little-endian byte writer; u16 and u32 emit the low byte first.
struct Out {
    QByteArray b;
    void u8(quint8 v) { b.append(char(v)); }
    void u16(quint16 v) { u8(quint8(v)); u8(quint8(v >> 8)); }
    void u32(quint32 v) { u16(quint16(v)); u16(quint16(v >> 16)); }
    void raw(const QByteArray &d) { b.append(d); }
    void utf16(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
};

// A cell format as written: font and cell format records are shared by
// every cell with the same look.
struct FontKey {
    QString name;
    int size20 = 200;
    bool bold = false, italic = false, underline = false;
    int icv = 0x7FFF;
    bool operator==(const FontKey &o) const = default;
};
// The XOR mix may collide; QHash then falls back to operator==, so collisions cost speed, not
// correctness.
size_t qHash(const FontKey &k, size_t seed = 0)
{
    return ::qHash(k.name, seed) ^ (size_t(k.size20) << 4) ^ (size_t(k.bold) << 1) ^ (size_t(k.italic) << 2)
           ^ (size_t(k.underline) << 3) ^ (size_t(k.icv) << 12);
}

struct XfKey {
    int font = 0;
    int alc = 0, alcV = 2;
    int fill = -1; // palette index of a solid background, -1 none
    bool operator==(const XfKey &o) const = default;
};
size_t qHash(const XfKey &k, size_t seed = 0)
{
    return ::qHash(k.font, seed) ^ (size_t(k.alc) << 20) ^ (size_t(k.alcV) << 24) ^ (size_t(k.fill + 1) << 28);
}

QByteArray shortString(const QString &s)
{
    Out o;
    const QString t = s.left(255);
    o.u8(quint8(t.size()));
    o.u8(1); // UTF-16
    o.utf16(t);
    return o.b;
}

QByteArray fontRecord(const FontKey &k)
{
    Out o;
    o.u16(quint16(k.size20));
    // The bold flag is also written as weight 700 or 400 two fields later.
    o.u16(quint16((k.bold ? 0x0001 : 0) | (k.italic ? 0x0002 : 0))); // bit 0: bold, for older readers
    o.u16(quint16(k.icv));
    o.u16(k.bold ? 700 : 400);
    o.u16(0);                     // no super- or subscript
    o.u8(k.underline ? 1 : 0);
    o.u8(0);                      // family
    o.u8(1);                      // default character set
    o.u8(0);
    o.raw(shortString(k.name));
    return record(0x0031, o.b);
}

QByteArray styleXf()
{
    Out o;
    o.u16(0);
    o.u16(0);
    o.u16(0xFFF5); // locked, style, no parent
    o.u8(0x20);    // general, bottom
    o.u8(0);
    o.u8(0);
    o.u8(0xF4);
    o.u32(0);
    o.u32(0);
    o.u16(0x20C0); // automatic fore and back pattern colours
    return record(0x00E0, o.b);
}

QByteArray cellXf(const XfKey &k, bool defaults)
{
    Out o;
    o.u16(quint16(k.font));
    o.u16(0);      // General number format
    o.u16(0x0001); // locked, parent style 0
    // Horizontal alignment in the low bits and vertical from bit 4. Every non-default format also
    // sets 0x08, which BIFF8 defines as text wrap.
    o.u8(quint8(k.alc | (defaults ? 0 : 0x08) | (k.alcV << 4)));
    o.u8(0);
    o.u8(0);
    o.u8(defaults ? 0 : 0xF8);
    o.u32(0);
    // With a fill, the pattern field is 1 (solid); without one it stays 0.
    o.u32(k.fill >= 0 ? (1u << 26) : 0);
    // Pattern colour in the low 7 bits, 0x41 shifted by 7 as the back colour. With no fill this
    // gives 0x40 | 0x2080 = 0x20C0, the same as the style format; a red fill (10) gives 0x208A.
    o.u16(quint16((k.fill >= 0 ? k.fill : 0x40) | (0x41 << 7)));
    return record(0x00E0, o.b);
}

// The shared string table, cut into CONTINUE records at the record limit;
// a string cut in two repeats its option byte at the start of the next part.
QByteArray sstRecords(const QStringList &strings, quint32 total)
{
    QByteArray out;
    Out cur;
    cur.u32(total);
    cur.u32(quint32(strings.size()));
    quint16 type = 0x00FC;
    auto flush = [&] {
        out += record(type, cur.b);
        cur.b.clear();
        type = 0x003C;
    };
    for (const QString &s : strings) {
        // Flushes unless the 3-byte string header and at least one character still fit, so a
        // header never ends a record.
        if (cur.b.size() + 3 + 2 > MaxRecordData)
            flush();
        cur.u16(quint16(s.size()));
        cur.u8(1);
        int i = 0;
        while (i < s.size()) {
            // Room counted in UTF-16 characters. Example: a 5000-character string starting at byte
            // 100 puts 4060 characters here (ending at byte 8223), then room is 0. The loop
            // flushes and the remaining 940 go into a CONTINUE part after its repeated option
            // byte.
            const int room = (MaxRecordData - int(cur.b.size())) / 2;
            if (room <= 0) {
                flush();
                cur.u8(1);
                continue;
            }
            const int n = std::min<int>(room, int(s.size()) - i);
            cur.utf16(s.mid(i, n));
            i += n;
        }
    }
    flush();
    return out;
}

// Takes pixels despite its name: 70 pixels give 70 * 256 / 7 = 2560, clamped to a 16-bit field.
int twipsToColDx(int pixels) { return std::clamp(pixels * 256 / 7, 0, 0xFFFF); }

} // namespace

QByteArray record(quint16 type, const QByteArray &data)
{
    Out o;
    o.u16(type);
    o.u16(quint16(data.size()));
    o.raw(data);
    return o.b;
}

int paletteIndex(QRgb c)
{
    switch (c & 0xFFFFFF) {
    case 0x000000: return 8;
    case 0xFFFFFF: return 9;
    case 0xFF0000: return 10;
    case 0x00FF00: return 11;
    case 0x0000FF: return 12;
    case 0xFFFF00: return 13;
    case 0xFF00FF: return 14;
    case 0x00FFFF: return 15;
    default: return -1;
    }
}

namespace {

// The fonts, cell formats and shared strings a table needs, in the order
// they are written, and the cell format of every data cell.
struct WorkbookFormats {
    QList<FontKey> fontList;
    QList<XfKey> xfList;
    QHash<QString, int> strIndex;
    QStringList strings;
    quint32 stringTotal = 0;
    QVector<int> cellXfIndex;
};

FontKey cellFontKey(const GridCell &x)
{
    // Sizes are stored in twentieths of a point: 10.5 gives 210. The size is clamped to 20..8191,
    // and a colour outside the eight basic ones becomes 0x7FFF.
    return FontKey{x.fontName.isEmpty() ? QStringLiteral("Arial") : x.fontName,
                   std::clamp(int(x.fontSize * 20 + 0.5), 20, 8191), x.bold, x.italic, x.underline,
                   paletteIndex(x.foreColor) < 0 ? 0x7FFF : paletteIndex(x.foreColor)};
}

XfKey cellXfKey(const GridCell &x, int font)
{
    XfKey xk;
    xk.font = font;
    // Any align value not listed keeps alc 0 and alcV 2 from XfKey's defaults.
    switch (x.align) {
    case CellAlign::LeftTop: xk.alc = 1; xk.alcV = 0; break;
    case CellAlign::CenterTop: xk.alc = 2; xk.alcV = 0; break;
    case CellAlign::RightTop: xk.alc = 3; xk.alcV = 0; break;
    case CellAlign::General: xk.alc = 0; xk.alcV = 1; break;
    }
    xk.fill = paletteIndex(x.backColor);
    return xk;
}

WorkbookFormats collectWorkbookFormats(const GridTable &t, int R, int C)
{
    WorkbookFormats f;
    QHash<FontKey, int> fonts;
    QHash<XfKey, int> xfs;
    // Defaults every cell to format 15; the loop overwrites each entry for cells 1..R, 1..C.
    f.cellXfIndex = QVector<int>(qsizetype(R) * C, 15);
    for (int r = 1; r <= R; ++r) {
        for (int c = 1; c <= C; ++c) {
            const GridCell &x = t.cell(r, c);
            const FontKey fk = cellFontKey(x);
            auto fi = fonts.find(fk);
            if (fi == fonts.end()) {
                // index 4 does not exist in this format: four defaults, then ours from 5
                fi = fonts.insert(fk, 5 + int(f.fontList.size()));
                f.fontList << fk;
            }
            const XfKey xk = cellXfKey(x, *fi);
            auto xi = xfs.find(xk);
            if (xi == xfs.end()) {
                xi = xfs.insert(xk, FirstCellXf + int(f.xfList.size()));
                f.xfList << xk;
            }
            f.cellXfIndex[(r - 1) * C + (c - 1)] = *xi;
            if (!x.text.isEmpty()) {
                // Counts every non-empty cell, while strings holds each text once; the shared
                // string table header needs both numbers.
                ++f.stringTotal;
                if (!f.strIndex.contains(x.text)) {
                    f.strIndex.insert(x.text, int(f.strings.size()));
                    f.strings << x.text.left(32767);
                }
            }
        }
    }
    return f;
}

QByteArray bofRecord(quint16 dt)
{
    Out o;
    o.u16(0x0600);
    o.u16(dt);
    o.u16(0x0DBB);
    o.u16(0x07CC);
    o.u32(0);
    o.u32(0x00000006);
    return record(0x0809, o.b);
}

// The workbook globals. The sheet follows them, so its position stored in
// the sheet record is the globals' own length.
QByteArray workbookGlobals(const WorkbookFormats &f)
{
    Out g;
    g.raw(bofRecord(0x0005));
    {
        Out o;
        o.u16(1200); // strings are UTF-16
        g.raw(record(0x0042, o.b));
    }
    {
        Out o;
        o.u16(0); o.u16(0); o.u16(0x3000); o.u16(0x2000);
        o.u16(0x0038); o.u16(0); o.u16(0); o.u16(1); o.u16(0x0258);
        g.raw(record(0x003D, o.b));
    }
    for (int i = 0; i < 4; ++i)
        g.raw(fontRecord(FontKey{QStringLiteral("Arial"), 200, false, false, false, 0x7FFF}));
    for (const FontKey &k : f.fontList)
        g.raw(fontRecord(k));
    for (int i = 0; i < 15; ++i)
        g.raw(styleXf());
    // The default cell format at index 15, written after the 15 style formats so the table's
    // formats land from 16 as collected.
    g.raw(cellXf(XfKey{}, true));
    for (const XfKey &k : f.xfList)
        g.raw(cellXf(k, false));
    g.raw(record(0x0293, QByteArray::fromHex("008000FF"))); // the Normal style
    // Skips the 4-byte record header to reach the sheet-position field, which is patched once the
    // whole globals block is written.
    const qsizetype sheetPosAt = g.b.size() + 4;            // lbPlyPos of BOUNDSHEET
    {
        Out o;
        o.u32(0);
        o.u8(0);
        o.u8(0);
        o.u8(6);
        o.u8(0);
        o.raw("Sheet1");
        g.raw(record(0x0085, o.b));
    }
    g.raw(sstRecords(f.strings, f.stringTotal));
    g.raw(record(0x000A, {}));
    // The sheet substream is appended directly after the globals, so its offset equals their final
    // length, SST and EOF included.
    qToLittleEndian<quint32>(quint32(g.b.size()), g.b.data() + sheetPosAt);
    return g.b;
}

// The sheet's dimensions, column widths and row heights.
void writeSheetSizes(Out &s, const GridTable &t, int R, int C)
{
    {
        Out o;
        o.u32(0);
        // Row and column ends are one past the last used index, so R and C need no adjustment.
        o.u32(quint32(R));
        o.u16(0);
        o.u16(quint16(C));
        o.u16(0);
        s.raw(record(0x0200, o.b));
    }
    for (int c = 1; c <= C; ++c) {
        Out o;
        o.u16(quint16(c - 1));
        o.u16(quint16(c - 1));
        o.u16(quint16(twipsToColDx(t.colWidth(c) / TwipsPerPixel)));
        o.u16(15);
        o.u16(0);
        o.u16(0);
        s.raw(record(0x007D, o.b));
    }
    for (int r = 1; r <= R; ++r) {
        Out o;
        o.u16(quint16(r - 1));
        o.u16(0);
        o.u16(quint16(C));
        // Row heights above 0x7FFF are capped to fit the field.
        o.u16(quint16(std::min(t.rowHeight(r), 0x7FFF)));
        o.u16(0);
        o.u16(0);
        o.u32(0x000F0140); // custom height, default cell format 15
        s.raw(record(0x0208, o.b));
    }
}

// One cell record per data cell: blank, or its string of the shared table.
void writeSheetCells(Out &s, const GridTable &t, int R, int C, const WorkbookFormats &f)
{
    for (int r = 1; r <= R; ++r) {
        for (int c = 1; c <= C; ++c) {
            const GridCell &x = t.cell(r, c);
            Out o;
            o.u16(quint16(r - 1));
            o.u16(quint16(c - 1));
            o.u16(quint16(f.cellXfIndex[(r - 1) * C + (c - 1)]));
            if (x.text.isEmpty()) {
                // Empty cells still get a record so their format (fill, alignment) shows in the
                // sheet.
                s.raw(record(0x0201, o.b));
            } else {
                // Index into the shared strings by full text, matching the index assigned during
                // collection.
                o.u32(quint32(f.strIndex.value(x.text)));
                s.raw(record(0x00FD, o.b));
            }
        }
    }
}

// Merged blocks, at most 1026 to a record.
void writeMergedCells(Out &s, const GridTable &t, int R, int C)
{
    QList<QRect> blocks;
    for (int r = 1; r <= R; ++r)
        for (int c = 1; c <= C; ++c) {
            const QRect b = t.mergedBlock(r, c);
            // Each block is recorded once, at its top-left cell; single cells are not merges.
            if (b.left() == c && b.top() == r && (b.width() > 1 || b.height() > 1))
                blocks << b;
        }
    // 1026 ranges of 8 bytes plus the 2-byte count make 8210 bytes, within one record. For
    // example, 2500 blocks go out as 1026, 1026 and 448.
    for (qsizetype i = 0; i < blocks.size(); i += 1026) {
        Out o;
        const qsizetype n = std::min<qsizetype>(1026, blocks.size() - i);
        o.u16(quint16(n));
        for (qsizetype k = i; k < i + n; ++k) {
            const QRect &b = blocks[k];
            o.u16(quint16(b.top() - 1));
            o.u16(quint16(b.bottom() - 1));
            o.u16(quint16(b.left() - 1));
            o.u16(quint16(b.right() - 1));
        }
        s.raw(record(0x00E5, o.b));
    }
}

QByteArray sheetSubstream(const GridTable &t, int R, int C, const WorkbookFormats &f)
{
    Out s;
    s.raw(bofRecord(0x0010));
    writeSheetSizes(s, t, R, C);
    writeSheetCells(s, t, R, C, f);
    {
        Out o;
        o.u16(0x06B6);
        o.u16(0); o.u16(0); o.u16(0x40); o.u16(0); o.u16(0); o.u16(0); o.u16(0); o.u16(0);
        s.raw(record(0x023E, o.b));
    }
    writeMergedCells(s, t, R, C);
    s.raw(record(0x000A, {}));
    return s.b;
}

} // namespace

QByteArray workbookStream(const GridTable &t)
{
    // Row 0 and column 0 of the table are headers and are not written. An empty table gives R = C
    // = 0.
    const int R = std::max(0, t.rows() - 1), C = std::max(0, t.cols() - 1);
    const WorkbookFormats f = collectWorkbookFormats(t, R, C);
    return workbookGlobals(f) + sheetSubstream(t, R, C, f);
}

QByteArray compoundFile(const QString &streamName, const QByteArray &stream)
{
    // A stream of 4096 bytes or more lives in the regular sectors, so no mini
    // stream is needed: shorter content is padded with zeros.
    QByteArray data = stream;
    if (data.size() < 4096)
        data.append(QByteArray(4096 - data.size(), '\0'));
    const quint32 n = quint32((data.size() + SectorSize - 1) / SectorSize);
    data.append(QByteArray(qsizetype(n) * SectorSize - data.size(), '\0'));
    // The directory takes the sector right after the data, and the FAT sectors follow it.
    const quint32 dirSector = n;
    quint32 fatSectors = 1;
    // The FAT must map the data sectors, the directory and its own sectors at 128 entries per
    // sector. For n = 200, one sector is too few ((200 + 1 + 1 + 127) / 128 = 2), and two are
    // enough.
    while ((n + 1 + fatSectors + 127) / 128 > fatSectors)
        ++fatSectors;
    // The header lists at most 109 FAT sectors; beyond that no file is produced. This caps the
    // data at 13842 sectors.
    if (fatSectors > 109)
        return {};

    Out h;
    h.raw(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    h.raw(QByteArray(16, '\0'));
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    h.u16(0x0009);
    h.u16(0x0006);
    h.raw(QByteArray(6, '\0'));
    h.u32(0);
    h.u32(fatSectors);
    h.u32(dirSector);
    h.u32(0);
    h.u32(0x00001000);
    h.u32(EndOfChain);
    h.u32(0);
    h.u32(EndOfChain);
    h.u32(0);
    for (quint32 i = 0; i < 109; ++i)
        h.u32(i < fatSectors ? dirSector + 1 + i : FreeSect);

    Out dir;
    auto entry = [&dir](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        Out e;
        e.utf16(name);
        // Pads the name to its fixed 64-byte field; the stored length counts the terminator in
        // bytes.
        e.raw(QByteArray(64 - name.size() * 2, '\0'));
        e.u16(quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
        e.u8(type);
        e.u8(1); // black
        e.u32(NoStream);
        e.u32(NoStream);
        e.u32(child);
        e.raw(QByteArray(16 + 4 + 16, '\0'));
        e.u32(start);
        e.u32(size);
        e.u32(0);
        dir.raw(e.b);
    };
    // The root's child is entry 1, the single stream. It owns no mini stream, hence an empty
    // chain.
    entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    // The stored size includes the zero padding when the stream is shorter than 4096 bytes.
    entry(streamName, 2, NoStream, 0, quint32(std::max<qsizetype>(stream.size(), 4096)));
    entry(QString(), 0, NoStream, 0, 0);
    entry(QString(), 0, NoStream, 0, 0);

    Out fat;
    for (quint32 i = 0; i < n; ++i)
        fat.u32(i + 1 < n ? i + 1 : EndOfChain);
    fat.u32(EndOfChain); // the directory
    for (quint32 i = 0; i < fatSectors; ++i)
        fat.u32(FatSect);
    while (fat.b.size() < qsizetype(fatSectors) * SectorSize)
        fat.u32(FreeSect);

    // The order matches sector numbering: header, data 0..n-1, directory n, then the FAT.
    return h.b + data + dir.b + fat.b;
}

QByteArray writeWorkbook(const GridTable &t, QString *error)
{
    // Checks data rows and columns, not counting the header row and column.
    if (t.rows() - 1 > MaxSheetRows || t.cols() - 1 > MaxSheetCols) {
        if (error)
            *error = QStringLiteral("a workbook sheet holds at most %1 rows and %2 columns").arg(MaxSheetRows).arg(MaxSheetCols);
        return {};
    }
    const QByteArray xls = compoundFile(QStringLiteral("Workbook"), workbookStream(t));
    // An empty result from compoundFile means the FAT would need more than 109 sectors.
    if (xls.isEmpty() && error)
        *error = QStringLiteral("the table is too large for a workbook file");
    return xls;
}

} // namespace zx::editors::biff
