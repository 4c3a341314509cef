// The table model, its file, its picture and the spreadsheet import and export.
#include "app/globals.h"
#include "common/testutil.h"
#include "ui/editors/Biff8Writer.h"
#include "ui/editors/GridFile.h"
#include "ui/editors/TablePicture.h"
#include "ui/editors/XlsImport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using namespace zx::editors;

namespace {

// Opaque ARGB colours used both to set cells and to check the pixels of rendered pictures.
constexpr QRgb Red = 0xFFFF0000, Green = 0xFF00FF00, Yellow = 0xFFFFFF00, Black = 0xFF000000, White = 0xFFFFFFFF;

// A 3 x 2 data table with every kind of setting changed somewhere.
GridTable sample()
{
    // Row 0 and column 0 are the header line and column, so 4 x 3 here leaves 3 x 2 data cells,
    // which the exports and imports later count as 3 rows of 2 columns.
    GridTable t(4, 3);
    t.setGridColor(Yellow);
    // Under MergeCols only column flags count, so the row 1 flag set below stays stored but has no
    // effect, as the merge test shows for the same mode.
    t.setMergeMode(MergeCols);
    // Column 2 holds the two equal "x" cells set below, so this flag yields the one merged range
    // the spreadsheet export writes.
    t.setColMerge(2, true);
    t.setRowMerge(1, true);
    // Column 0 is the header column; cellPosX leaves its 200 out, as the size test shows.
    t.setColWidth(0, 200);
    t.setColWidth(1, 1500);
    // Row 3 is the third data row; the export test reads its 450 back as xlrd's row index 2.
    t.setRowHeight(3, 450);
    GridCell &a = t.cell(1, 1);
    // Non-Latin characters, double quotes and a line break in one text exercise JSON escaping and
    // the UTF-16 strings of the workbook.
    a.text = QStringLiteral("表格 \"a\"\nb");
    a.fontName = QStringLiteral("DejaVu Sans");
    // A half point size: the export stores sizes in twentieths of a point, so 10.5 becomes 210.
    a.fontSize = 10.5;
    a.bold = a.italic = a.underline = true;
    a.foreColor = Green;
    a.backColor = Red;
    // Stored in the JSON file as the number 2 and read by xlrd as horizontal alignment 3, right.
    a.align = CellAlign::RightTop;
    // Equal neighbours in column 2, rows 2 and 3; with the column's merge flag on they form one 1
    // x 2 block.
    t.cell(2, 2).text = QStringLiteral("x");
    t.cell(3, 2).text = QStringLiteral("x");
    // A cell changed only in its alignment, with no text, so the round trip's equality check also
    // covers a format on an empty cell.
    t.cell(3, 1).align = CellAlign::CenterTop;
    return t;
}

// The two bytes of v as they lie in memory; the Biff8 test builds the expected CONTINUE length
// field with it.
QByteArray u16le(quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); }

// Reads four little-endian bytes at the offset with no bounds check, so callers must pass an
// offset at least four bytes before the end.
quint32 le32(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

// Runs a Python script with the system interpreter (where Debian's xlrd and
// xlwt live) and gives its standard output.
QByteArray python(const QString &script, const QStringList &args = {})
{
    // EXPECT rather than ASSERT lets the function still return; a failed run gives empty output,
    // which the callers' JSON or import checks then reject.
    QProcess p;
    // The script follows -c and each extra argument comes after it, so the scripts see the first
    // one, a file path, as sys.argv[1].
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    EXPECT_TRUE(p.waitForFinished(zxtest::kProgramWait));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Offset of the nth record of that type in a workbook stream.
qsizetype recordAt(const QByteArray &wb, quint16 type, int nth = 0)
{
    // Each BIFF record is a two-byte type and a two-byte length, both little-endian, then that
    // many bytes, so the walk steps by 4 plus the length: a BOF at offset 0 with length 0x10 puts
    // the next record at 20. nth counts down only on matching types, and the returned offset is
    // the record's header.
    for (qsizetype p = 0; p + 4 <= wb.size(); p += 4 + qFromLittleEndian<quint16>(wb.constData() + p + 2))
        if (qFromLittleEndian<quint16>(wb.constData() + p) == type && nth-- == 0)
            return p;
    // Callers add the result to a data pointer without checking it, so the record they ask for has
    // to be present.
    return -1;
}

// A compound file (512-byte sectors) holding a workbook stream of less than
// 4096 bytes the way spreadsheet programs store small streams: in 64-byte
// pieces of the root entry's mini stream. Sector 0 is the FAT, 1 the
// directory, 2 the mini FAT, 3 on the mini stream.
QByteArray miniStreamWorkbook(const QByteArray &wb)
{
    auto put32 = [](QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); };
    auto put16 = [](QByteArray &b, qsizetype at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); };
    // Whole 64-byte pieces: a 1000-byte stream needs 16 pieces and is padded to 1024 bytes.
    const int pieces = int((wb.size() + 63) / 64);
    QByteArray mini = wb;
    mini.resize(qsizetype(pieces) * 64, '\0');
    // Regular 512-byte sectors needed to hold those pieces: the 1024 bytes of that example take 2.
    const int miniSectors = int((mini.size() + 511) / 512);
    QByteArray head(512, '\0');
    // The compound file signature; the fields after it set minor version 0x3E, major version 3,
    // byte order mark 0xFFFE, sector shift 9 for 512-byte sectors and mini sector shift 6 for
    // 64-byte pieces, the same values the Biff8 test expects from the exporter.
    head.replace(0, 8, zxtest::hex("D0 CF 11 E0 A1 B1 1A E1"));
    put16(head, 24, 0x3E);
    put16(head, 26, 3);
    put16(head, 28, 0xFFFE);
    put16(head, 30, 9);
    put16(head, 32, 6);
    put32(head, 44, 1);          // one FAT sector
    put32(head, 48, 1);          // the directory
    // Streams smaller than this cutoff are kept in the mini stream, which is why the workbook
    // given must be under 4096 bytes.
    put32(head, 56, 4096);
    // One mini FAT sector holds 128 entries, enough for the at most 64 pieces of a stream under
    // 4096 bytes.
    put32(head, 60, 2);          // the mini FAT
    put32(head, 64, 1);
    put32(head, 68, 0xFFFFFFFE); // no DIFAT sectors
    put32(head, 76, 0);          // the FAT is sector 0
    // The other header slots for FAT sector numbers, up to 109 in all, are marked unused.
    for (int i = 1; i < 109; ++i)
        put32(head, 76 + 4 * i, 0xFFFFFFFF);
    // Sector chains: 0xFFFFFFFD marks the FAT's own sector, 0xFFFFFFFE ends the one-sector chains
    // of the directory and the mini FAT, and 0xFFFFFFFF marks free entries.
    QByteArray fat(512, char(0xFF));
    put32(fat, 0, 0xFFFFFFFD);
    put32(fat, 4, 0xFFFFFFFE);
    put32(fat, 8, 0xFFFFFFFE);
    // The mini stream runs from sector 3 onward as a chain: with 2 mini stream sectors, entry 3
    // points to 4 and entry 4 ends the chain.
    for (int i = 0; i < miniSectors; ++i)
        put32(fat, 4 * (3 + i), i + 1 < miniSectors ? quint32(4 + i) : 0xFFFFFFFE);
    QByteArray dir(512, '\0');
    // Writes a 128-byte directory entry: the UTF-16 name, its byte length with the terminator at
    // 64, the type byte at 66, the start at 116 and the size at 120; all other fields stay zero.
    auto entry = [&](int at, const char16_t *name, int type, quint32 start, quint32 size) {
        const QString n = QString::fromUtf16(name);
        for (int i = 0; i < n.size(); ++i)
            put16(dir, at + 2 * i, n[i].unicode());
        put16(dir, at + 64, quint16(2 * n.size() + 2));
        dir[at + 66] = char(type);
        put32(dir, at + 116, start);
        put32(dir, at + 120, size);
    };
    // The root entry, type 5, owns the mini stream: it starts in sector 3 and its size is the
    // padded length.
    entry(0, u"Root Entry", 5, 3, quint32(mini.size()));
    // The stream entry, type 2, starts at piece 0 of the mini stream and gives the unpadded size,
    // so a reader stops at the real end of the workbook.
    entry(128, u"Workbook", 2, 0, quint32(wb.size()));
    QByteArray miniFat(512, char(0xFF));
    // Pieces are chained in order, 0 to 1 to 2 and so on, and the last one ends the chain.
    for (int i = 0; i < pieces; ++i)
        put32(miniFat, 4 * i, i + 1 < pieces ? quint32(i + 1) : 0xFFFFFFFE);
    // Pads the mini stream to whole sectors so the file holds every sector the FAT chains name.
    mini.resize(qsizetype(miniSectors) * 512, '\0');
    // The header is not a numbered sector and sector n starts at 512 * (n + 1), so this order
    // places the FAT, directory, mini FAT and mini stream at sectors 0, 1, 2 and 3 onward.
    return head + fat + dir + miniFat + mini;
}

} // namespace

TEST(GridTable, SizeChangesKeepCellsAndRefuseHugeTables)
{
    GridTable t = sample();
    ASSERT_TRUE(t.setCols(5)); // two columns more: each takes the default width
    EXPECT_EQ(t.cell(1, 1).text, sample().cell(1, 1).text);
    EXPECT_EQ(t.colWidth(1), 1500);
    EXPECT_EQ(t.colWidth(3), DefaultColWidth);
    EXPECT_EQ(t.colWidth(4), DefaultColWidth);
    ASSERT_TRUE(t.setRows(2));
    EXPECT_EQ(t.rows(), 2);
    EXPECT_FALSE(t.setRows(30002));
    // Because of &&, the column change runs only if 30001 rows were accepted; the check passes
    // when either call is refused, and the next one confirms the table never went over the cell
    // limit.
    EXPECT_FALSE(t.setRows(30001) && t.setCols(30001)); // 900 million cells
    EXPECT_LE(qint64(t.rows()) * t.cols(), MaxGridCells);
    // The result here is the widths of data columns 1 and 2, 1500 plus the default, without the
    // header column's 200; row 0 yields 0.
    EXPECT_EQ(sample().cellPosX(2), 1500 + DefaultColWidth);
    EXPECT_EQ(sample().cellPosY(0), 0);
}

TEST(GridTable, MergedBlocksFollowFlagsAndMode)
{
    // Each case gives a merge mode, the flags of row 1 and column 1, and the block expected for
    // data cell (1, 1) as a QRect whose x is the column and y the row.
    struct Case {
        int mode;
        bool rowFlag, colFlag;
        QRect block11;
    };
    // data cells: row 1 "a a b", row 2 "a c b"
    for (const Case &k : {Case{MergeRows, true, false, QRect(1, 1, 2, 1)}, Case{MergeRows, false, true, QRect(1, 1, 1, 1)},
                          Case{MergeCols, false, true, QRect(1, 1, 1, 2)}, Case{MergeCols, true, false, QRect(1, 1, 1, 1)},
                          Case{MergeNever, true, true, QRect(1, 1, 1, 1)}}) {
        // 3 rows by 4 columns with headers leaves 2 data rows of 3 columns, filled from the texts
        // table below.
        GridTable t(3, 4);
        const char *texts[2][3] = {{"a", "a", "b"}, {"a", "c", "b"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                t.cell(r + 1, c + 1).text = QString::fromLatin1(texts[r][c]);
        t.setMergeMode(k.mode);
        t.setRowMerge(1, k.rowFlag);
        t.setColMerge(1, k.colFlag);
        // Row 1 under MergeRows joins the two "a" cells across columns 1 and 2; column 1 under
        // MergeCols joins the two "a" cells down rows 1 and 2. A flag that does not match the
        // mode, or MergeNever, leaves a 1 x 1 block.
        EXPECT_EQ(t.mergedBlock(1, 1), k.block11) << k.mode << k.rowFlag << k.colFlag;
        // Cell (1, 2) shares the block only when that block spans two columns; otherwise it is its
        // own 1 x 1 block at x 2, y 1.
        EXPECT_EQ(t.mergedBlock(1, 2), k.block11.width() == 2 ? k.block11 : QRect(2, 1, 1, 1));
    }
    GridTable e(3, 3); // empty neighbours never merge
    e.setMergeMode(MergeRows);
    e.setRowMerge(1, true);
    EXPECT_EQ(e.mergedBlock(1, 1), QRect(1, 1, 1, 1));
}

TEST(GridFile, ReadsBackExactlyWhatItWrote)
{
    const GridTable t = sample();
    GridTable back;
    QString why;
    ASSERT_TRUE(readGridFile(writeGridFile(t), back, &why)) << why.toStdString();
    EXPECT_TRUE(back == t);
    // the layout is the documented one
    const QJsonObject o = QJsonDocument::fromJson(writeGridFile(t)).object();
    EXPECT_EQ(o["format"].toString(), "zentrix-table");
    EXPECT_EQ(o["version"].toInt(), 1);
    // The grid colour is written as #rrggbb, without Yellow's alpha byte.
    EXPECT_EQ(o["gridColor"].toString(), "#ffff00");
    // cells is indexed by row, then column, header included, and a cell's alignment is stored
    // under "a" as a number, 2 for RightTop.
    EXPECT_EQ(o["cells"][1][1]["a"].toInt(), 2);
    EXPECT_EQ(o["colWidths"][1].toInt(), 1500);
}

TEST(GridFile, DamagedFilesAreRefusedAndChangeNothing)
{
    QByteArray good = writeGridFile(sample());
    // Parses a fresh copy of the good file, lets f change it and serialises it again, so each
    // damaged file differs from the good one in one way only.
    auto edited = [&](auto f) {
        QJsonObject o = QJsonDocument::fromJson(good).object();
        f(o);
        return QJsonDocument(o).toJson();
    };
    // Each entry breaks the file in one way: unparsable or truncated JSON, a wrong format or
    // version, a row count that disagrees with the lists, about 900 million cells, an unknown
    // merge mode, bad colours, or a cells row with no entries.
    const QList<QByteArray> bad{
        QByteArray("not json"),
        good.left(good.size() / 2),
        edited([](QJsonObject &o) { o["format"] = "other"; }),
        edited([](QJsonObject &o) { o["version"] = 2; }),
        edited([](QJsonObject &o) { o["rows"] = 5; }),
        edited([](QJsonObject &o) { o["rows"] = 30001; o["cols"] = 30001; }),
        edited([](QJsonObject &o) { o["mergeMode"] = 7; }),
        edited([](QJsonObject &o) { o["gridColor"] = "no colour"; }),
        edited([](QJsonObject &o) {
            QJsonArray cells = o["cells"].toArray();
            cells[1] = QJsonArray{};
            o["cells"] = cells;
        }),
        edited([](QJsonObject &o) { o["version"] = 0; }),
        edited([](QJsonObject &o) { o["backColor"] = "no colour"; }),
    };
    // Each list one entry short, alone: every length is checked by itself.
    const char *lists[] = {"colWidths", "colMerge", "rowHeights", "rowMerge", "cells"};
    QList<QByteArray> shortLists;
    for (const char *name : lists)
        shortLists << edited([name](QJsonObject &o) {
            QJsonArray a = o[QLatin1String(name)].toArray();
            a.removeLast();
            o[QLatin1String(name)] = a;
        });
    // Each read goes into a table that already holds a 3 x 3 grid and a text, so every refusal is
    // shown to leave the target untouched.
    for (const QByteArray &b : bad + shortLists) {
        GridTable t(3, 3);
        t.cell(1, 1).text = QStringLiteral("kept");
        QString why;
        EXPECT_FALSE(readGridFile(b, t, &why)) << b.left(60).toStdString();
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(t.cell(1, 1).text, "kept");
        EXPECT_EQ(t.rows(), 3);
    }
}

TEST(TablePicture, CellsLinesMergesAndFrame)
{
    // two data columns of 10 px and two data rows of 10 px
    GridTable t(3, 3);
    // 150 per data line makes each 10 px, and the header's 200 is never drawn, so the picture is
    // 20 x 20.
    for (int i = 1; i < 3; ++i) {
        t.setColWidth(i, 150);
        t.setRowHeight(i, 150);
    }
    t.setColWidth(0, 200);
    t.setRowHeight(0, 200);
    t.setGridColor(Yellow);
    t.cell(1, 1).backColor = Red;
    t.cell(1, 2).backColor = Green;
    t.cell(2, 1).backColor = Black;
    t.cell(2, 2).backColor = White;
    TablePicture p = renderTable(t);
    ASSERT_EQ(p.image.size(), QSize(20, 20)); // the header never shows
    EXPECT_FALSE(p.capped);
    // Alpha is forced to opaque, so only the colour channels are compared.
    auto px = [&](int x, int y) { return p.image.pixel(x, y) | 0xFF000000; };
    EXPECT_EQ(px(3, 3), Red);
    EXPECT_EQ(px(13, 3), Green);
    EXPECT_EQ(px(13, 13), White);
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(px(9, y), Yellow) << y;  // right edge of column 1
        EXPECT_EQ(px(19, y), Yellow) << y; // right edge of column 2
    }
    // y 9 is the last pixel row of data row 1, where its bottom grid line lies.
    EXPECT_EQ(px(5, 9), Yellow);
    EXPECT_EQ(px(0, 5), Red); // no line on the left before the frame

    // merged row: one block with the first cell's look, no line between
    t.cell(1, 1).text = t.cell(1, 2).text = QStringLiteral(" ");
    t.setMergeMode(MergeRows);
    t.setRowMerge(1, true);
    p = renderTable(t);
    // x 9 turns red: the line between the merged cells is gone and the whole block takes cell (1,
    // 1)'s colour, even over column 2's green at x 13, while row 2 keeps its line at x 9.
    EXPECT_EQ(px(9, 3), Red);
    EXPECT_EQ(px(13, 3), Red);
    EXPECT_EQ(px(9, 13), Yellow);

    // the editor's frame leaves the bottom-right pixel as drawn
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Black);
    img.setPixel(5, 3, Green);
    drawTableFrame(img, Yellow);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(img.pixel(x, 0) | 0xFF000000, Yellow);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(img.pixel(0, y) | 0xFF000000, Yellow);
        EXPECT_EQ(img.pixel(5, y) | 0xFF000000, Yellow);
    }
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(img.pixel(x, 3) | 0xFF000000, Yellow);
    EXPECT_EQ(img.pixel(5, 3) | 0xFF000000, Green);
    EXPECT_EQ(img.pixel(2, 2) | 0xFF000000, Black);
}

TEST(TablePicture, TextIsAlignedClippedAndColoured)
{
    // one data cell of 60 x 30 px; where does the red text lie?
    struct Case {
        CellAlign align;
        int minX, maxX; // bounds of the lit pixels
    };
    // A 900 x 450 cell is 60 x 30 px; left, centred and right text must fall in the first, middle
    // and last third of it.
    for (const Case &k : {Case{CellAlign::LeftTop, 1, 20}, Case{CellAlign::CenterTop, 20, 40}, Case{CellAlign::RightTop, 40, 58}}) {
        GridTable t(2, 2);
        t.setColWidth(1, 900);
        t.setRowHeight(1, 450);
        t.cell(1, 1).text = QStringLiteral("II");
        t.cell(1, 1).fontName = QStringLiteral("DejaVu Sans");
        t.cell(1, 1).fontSize = 9;
        t.cell(1, 1).foreColor = Red;
        t.cell(1, 1).align = k.align;
        const QImage img = renderTable(t).image;
        // Start values lie outside the image so the first lit pixel sets all three; hi still at -1
        // means no red pixel was drawn.
        int lo = 1000, hi = -1, top = 1000;
        // The scan stops before x 59 and y 29, the cell's last column and row, where its grid
        // lines are drawn.
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 59; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF0000) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                    top = std::min(top, y);
                }
        ASSERT_GE(hi, 0) << int(k.align);
        EXPECT_GE(lo, k.minX) << int(k.align);
        EXPECT_LE(hi, k.maxX) << int(k.align);
        // Top alignment keeps the first lit row in the upper third of the 30-px cell.
        EXPECT_LT(top, 10) << int(k.align); // top aligned
        // no anti-aliasing: only red or black inside the cell
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 59; ++x)
                EXPECT_TRUE((img.pixel(x, y) & 0xFFFFFF) == 0xFF0000 || (img.pixel(x, y) & 0xFFFFFF) == 0) << x << "," << y;
    }
}

TEST(TablePicture, HugeTablesAreCutToTheLimit)
{
    GridTable t(3, 3);
    // 16000 + 1000 px of columns is wider than a picture may be, so the image is cut to
    // MaxTablePictureSide and flagged as capped, while its height stays whole: two data rows.
    t.setColWidth(1, 16000 * TwipsPerPixel);
    t.setColWidth(2, 1000 * TwipsPerPixel);
    const TablePicture p = renderTable(t);
    EXPECT_TRUE(p.capped);
    EXPECT_EQ(p.image.width(), MaxTablePictureSide);
    EXPECT_EQ(p.image.height(), 2 * rowPixels(t, 1));
    // A single row is only the header row with no data, which gives a null image.
    EXPECT_TRUE(renderTable(GridTable(1, 5)).image.isNull());
}

TEST(Biff8, RecordsAndContainerBytes)
{
    // A record is its type and length as little-endian words followed by the data, so no data
    // gives just the four header bytes.
    EXPECT_EQ(biff::record(0x000A, {}), zxtest::hex("0A 00 00 00"));
    GridTable t(2, 2);
    t.cell(1, 1).text = QStringLiteral("A");
    const QByteArray wb = biff::workbookStream(t);
    // BOF of the globals: BIFF8, workbook
    EXPECT_EQ(wb.left(20), zxtest::hex("09 08 10 00 00 06 05 00 BB 0D CC 07 00 00 00 00 06 00 00 00"));
    // the shared string table: one use, one string "A" in UTF-16
    EXPECT_TRUE(wb.contains(zxtest::hex("FC 00 0D 00 01 00 00 00 01 00 00 00 01 00 01 41 00")));
    // sheet cell (0, 0) refers to string 0 with the first cell format (16)
    EXPECT_TRUE(wb.contains(zxtest::hex("FD 00 0A 00 00 00 00 00 10 00 00 00 00 00")));
    // the BOUNDSHEET position points at the sheet's BOF
    const qsizetype bs = wb.indexOf(zxtest::hex("85 00 0E 00"));
    ASSERT_GT(bs, 0);
    // The BOUNDSHEET data starts with the sheet's offset in the stream as a 32-bit value; the
    // sheet's own BOF must begin there, with type 0x0010 where the globals' BOF has 0x0005.
    const quint32 sheetAt = le32(wb, bs + 4);
    EXPECT_EQ(wb.mid(sheetAt, 8), zxtest::hex("09 08 10 00 00 06 10 00"));

    // The stream is stored with size 4096, equal to the mini stream cutoff, so it lies in regular
    // sectors 0 to 7, with the directory in sector 8 and the FAT in sector 9.
    const QByteArray f = biff::compoundFile(QStringLiteral("Workbook"), wb);
    // header, 8 stream sectors (4096 bytes), the directory, one FAT sector
    ASSERT_EQ(f.size(), 512 + 8 * 512 + 512 + 512);
    EXPECT_EQ(f.left(8), zxtest::hex("D0 CF 11 E0 A1 B1 1A E1"));
    EXPECT_EQ(f.mid(24, 10), zxtest::hex("3E 00 03 00 FE FF 09 00 06 00"));
    EXPECT_EQ(le32(f, 44), 1u);  // FAT sectors
    EXPECT_EQ(le32(f, 48), 8u);  // first directory sector
    EXPECT_EQ(le32(f, 56), 4096u);
    // 0xFFFFFFFE as the first mini FAT sector: this file has no mini FAT.
    EXPECT_EQ(le32(f, 60), 0xFFFFFFFEu);
    EXPECT_EQ(le32(f, 76), 9u);  // the FAT sector
    EXPECT_EQ(le32(f, 80), 0xFFFFFFFFu);
    // Sector n begins at 512 * (n + 1), so the directory in sector 8 starts at 4608.
    const qsizetype dir = 512 + 8 * 512;
    EXPECT_EQ(f.mid(dir, 22), QByteArray("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0\0\0", 22));
    // Name length 0x16 is 22 bytes, the ten UTF-16 characters of Root Entry plus the terminator;
    // type 5 is the root.
    EXPECT_EQ(f.mid(dir + 64, 3), zxtest::hex("16 00 05"));
    EXPECT_EQ(le32(f, dir + 76), 1u); // child: the stream
    EXPECT_EQ(f.mid(dir + 128, 16), QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
    // 0x12 is 18 bytes for the eight characters of Workbook plus the terminator; type 2 is a
    // stream, here starting in sector 0.
    EXPECT_EQ(f.mid(dir + 128 + 64, 3), zxtest::hex("12 00 02"));
    EXPECT_EQ(le32(f, dir + 128 + 116), 0u);
    EXPECT_EQ(le32(f, dir + 128 + 120), 4096u);
    const qsizetype fat = dir + 512;
    // The stream's chain runs from sector 0 to 1 and on to 7, one sector after another.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(le32(f, fat + 4 * i), quint32(i + 1));
    EXPECT_EQ(le32(f, fat + 28), 0xFFFFFFFEu); // end of the stream
    EXPECT_EQ(le32(f, fat + 32), 0xFFFFFFFEu); // the directory
    EXPECT_EQ(le32(f, fat + 36), 0xFFFFFFFDu); // the FAT itself
    EXPECT_EQ(le32(f, fat + 40), 0xFFFFFFFFu);
}

TEST(Biff8, LongStringsContinueWithTheirOptionByte)
{
    GridTable t(2, 2);
    t.cell(1, 1).text = QString(5000, QLatin1Char('x')); // 10000 bytes of UTF-16
    const QByteArray wb = biff::workbookStream(t);
    const qsizetype sst = wb.indexOf(zxtest::hex("FC 00"));
    ASSERT_GT(sst, 0);
    const int len = qFromLittleEndian<quint16>(wb.constData() + sst + 2);
    // Record data is limited to 8224 bytes, and only whole two-byte characters go in the first
    // record, so its length may end one byte short.
    EXPECT_GE(len, 8223); // filled up to the record limit (whole characters)
    EXPECT_LE(len, 8224);
    const qsizetype cont = sst + 4 + len;
    // CONTINUE: the rest of the characters, led by the option byte 01
    const int restChars = 5000 - (len - 11) / 2;
    // 0x003C is the CONTINUE type; the repeated option byte 01 marks the remaining characters as
    // still UTF-16.
    EXPECT_EQ(wb.mid(cont, 5), QByteArray("\x3C\x00", 2) + u16le(quint16(1 + 2 * restChars)) + "\x01");
}

TEST(Biff8, TooLargeTablesAreRefused)
{
    QString why;
    // 258 columns with the header column is 257 data columns, more than the 256 a BIFF8 sheet
    // holds, so the writer returns empty bytes and a reason.
    EXPECT_TRUE(biff::writeWorkbook(GridTable(2, 258), &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
}

TEST(Xls, AnIndependentReaderOpensTheExport)
{
    QTemporaryDir dir;
    GridTable t = sample();
    // 5000 two-byte characters exceed one record, so xlrd must join the SST and its CONTINUE.
    t.cell(2, 1).text = QString(5000, QLatin1Char('y'));
    const QString path = dir.filePath(QStringLiteral("out.xls"));
    QString why;
    const QByteArray xls = biff::writeWorkbook(t, &why);
    ASSERT_FALSE(xls.isEmpty()) << why.toStdString();
    ASSERT_TRUE(zxtest::writeFile(path, xls));
    // The script reports the sheet count, every cell value, the merged ranges, the formats of
    // sheet cell (0, 0), which is table cell (1, 1), and the stored height of sheet row 2.
    const QByteArray out = python(QStringLiteral(R"(
import json, sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
cells = [[s.cell_value(r, c) for c in range(s.ncols)] for r in range(s.nrows)]
x = b.xf_list[s.cell_xf_index(0, 0)]
f = b.font_list[x.font_index]
print(json.dumps({"n": b.nsheets, "cells": cells, "merged": [list(m) for m in s.merged_cells],
  "bold": f.bold, "italic": f.italic, "underline": f.underline_type, "font": f.name, "size": f.height,
  "halign": x.alignment.hor_align, "height": s.rowinfo_map[2].height}))
)"), {path});
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    ASSERT_FALSE(o.isEmpty()) << out.toStdString();
    EXPECT_EQ(o["n"].toInt(), 1);
    const QJsonArray cells = o["cells"].toArray();
    // Three data rows of two columns: the header row and column are not exported.
    ASSERT_EQ(cells.size(), 3);
    ASSERT_EQ(cells[0].toArray().size(), 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(cells[r][c].toString(), t.cell(r + 1, c + 1).text) << r << "," << c;
    // column 2 merges its two "x" cells
    EXPECT_EQ(o["merged"].toArray(), QJsonArray({QJsonArray{1, 3, 1, 2}}));
    EXPECT_EQ(o["bold"].toInt(), 1);
    EXPECT_EQ(o["italic"].toInt(), 1);
    EXPECT_EQ(o["underline"].toInt(), 1);
    EXPECT_EQ(o["font"].toString(), "DejaVu Sans");
    // xlrd reports the font height in twentieths of a point: 10.5 * 20 = 210.
    EXPECT_EQ(o["size"].toInt(), 210);
    EXPECT_EQ(o["halign"].toInt(), 3); // right
    EXPECT_EQ(o["height"].toInt(), 450);
}

TEST(Xls, ImportReadsTheFirstSheetOfAWorkbook)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.xls"));
    // Cells reach sheet row 2 and column 2, so the table gets 3 x 3 data cells plus headers, and
    // the second sheet must be ignored.
    python(QStringLiteral(R"(
import sys, xlwt
b = xlwt.Workbook(encoding="utf-8")
s = b.add_sheet("one")
s.write(0, 0, "名称")
s.write(0, 2, 42)
s.write(1, 1, 3.5)
s.write(2, 0, "last")
b.add_sheet("two").write(0, 0, "not this")
b.save(sys.argv[1])
)"), {path});
    GridTable t;
    QString why;
    ASSERT_TRUE(importXls(path, t, &why)) << why.toStdString();
    EXPECT_EQ(t.rows(), 4);
    EXPECT_EQ(t.cols(), 4);
    EXPECT_EQ(t.cell(1, 1).text, "名称");
    // Numbers become text: 42 without a decimal point, 3.5 as written.
    EXPECT_EQ(t.cell(1, 3).text, "42");
    EXPECT_EQ(t.cell(2, 2).text, "3.5");
    EXPECT_EQ(t.cell(3, 1).text, "last");
    EXPECT_EQ(t.cell(1, 2).text, "");
    // An imported cell comes back with General alignment here.
    EXPECT_EQ(t.cell(1, 1).align, CellAlign::General);

    // our own export reads back with the same texts
    const QString mine = dir.filePath(QStringLiteral("mine.xls"));
    ASSERT_TRUE(zxtest::writeFile(mine, biff::writeWorkbook(sample())));
    GridTable back;
    ASSERT_TRUE(importXls(mine, back, &why)) << why.toStdString();
    // sample()'s header row and three data rows make 4 rows again.
    EXPECT_EQ(back.rows(), 4);
    EXPECT_EQ(back.cell(1, 1).text, sample().cell(1, 1).text);
    EXPECT_EQ(back.cell(3, 2).text, "x");
}

TEST(Xls, DamagedWorkbooksGiveAReasonAndChangeNothing)
{
    QTemporaryDir dir;
    GridTable t(2, 2);
    t.cell(1, 1).text = QStringLiteral("kept");
    const QByteArray good = biff::writeWorkbook(t);
    QByteArray badFat = good;
    // Offset 76 holds the first FAT sector number; this one lies far past the end of the file.
    qToLittleEndian<quint32>(0x7FFFFFF0u, badFat.data() + 76); // FAT sector far outside the file
    QByteArray badRecord = good;
    const qsizetype sst = badRecord.indexOf(zxtest::hex("FC 00"));
    // A record length of 0xFFFF runs past the end of the workbook stream.
    qToLittleEndian<quint16>(0xFFFF, badRecord.data() + sst + 2); // record longer than the stream
    // Empty, not a compound file, cut off inside the file, a bad FAT pointer and an overlong
    // record.
    const QList<QByteArray> bad{QByteArray(), QByteArray("plain text, not a workbook"), good.left(700), badFat, badRecord};
    int i = 0;
    for (const QByteArray &b : bad) {
        const QString path = dir.filePath(QStringLiteral("bad%1.xls").arg(i++));
        ASSERT_TRUE(zxtest::writeFile(path, b));
        GridTable out = t;
        QString why;
        if (importXls(path, out, &why)) {
            // a reader may accept a damaged record silently; it must never produce garbage sizes
            EXPECT_LE(out.rows(), 3);
            continue;
        }
        EXPECT_FALSE(why.isEmpty()) << i;
        // A refusal leaves the target table exactly as it was.
        EXPECT_TRUE(out == t) << i;
    }
    GridTable out = t;
    QString why;
    // A missing file is refused just like a damaged one.
    EXPECT_FALSE(importXls(dir.filePath(QStringLiteral("missing.xls")), out, &why));
}

TEST(Xls, ImportShowsValuesDatesAndBooleansAsText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("values.xls"));
    python(QStringLiteral(R"(
import sys, datetime, xlwt
b = xlwt.Workbook(encoding="utf-8")
s = b.add_sheet("a")
s.write(0, 0, True); s.write(0, 1, False); s.write(0, 2, xlwt.Formula("1+2"))
s.write(1, 0, datetime.date(2024, 3, 5), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
s.write(1, 1, datetime.datetime(2024, 3, 5, 13, 4, 5), xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM:SS"))
s.write(1, 2, datetime.time(13, 4, 5), xlwt.easyxf(num_format_str="HH:MM:SS"))
s.write(1, 3, 3.25, xlwt.easyxf(num_format_str="0.00"))
s.write(2, 0, -7); s.write(2, 1, 123456789012); s.write(2, 2, 0.1); s.write(2, 3, 1e20); s.write(2, 4, -2.5)
s.write(3, 0, datetime.date(1900, 1, 1), xlwt.easyxf(num_format_str="d/m/yy"))
s.write(3, 1, 45000.5, xlwt.easyxf(num_format_str="[$-409]mmm d, yyyy"))
s.write(3, 2, 45000, xlwt.easyxf(num_format_str="mm:ss"))
s.write(3, 3, 0.5, xlwt.easyxf(num_format_str="0%"))
s.write(3, 4, 12345.678, xlwt.easyxf(num_format_str='#,##0.00 "m"'))
b.save(sys.argv[1])
)"), {path});
    GridTable t;
    QString why;
    ASSERT_TRUE(importXls(path, t, &why)) << why.toStdString();
    // Four data rows and five columns, plus the header line and column.
    ASSERT_EQ(t.rows(), 5);
    ASSERT_EQ(t.cols(), 6);
    // Booleans read as 1 and 0; dates, date-times and times are shown in ISO form by the kind of
    // their format, even for d/m/yy or a locale-tagged mmm d, yyyy that drops the half day; mm:ss
    // counts as a time; percentages and other number formats show the plain value; 1e20 gets an
    // exponent while 123456789012 does not.
    const char *const want[4][5] = {
        {"1", "0", "", "", ""}, // formulas are not read
        {"2024-03-05", "2024-03-05 13:04:05", "13:04:05", "3.25", ""},
        {"-7", "123456789012", "0.1", "1e+20", "-2.5"},
        {"1900-01-01", "2023-03-15", "00:00:00", "0.5", "12345.678"},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(t.cell(r + 1, c + 1).text, QString::fromUtf8(want[r][c])) << r << "," << c;
}

TEST(Xls, LongStringsRunOnIntoContinueRecordsAndSmallStreamsSitInTheMiniStream)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xls"));
    // Both strings are longer than one record: the one-byte one and the
    // two-byte one each carry on in CONTINUE records behind an option byte.
    python(QStringLiteral(R"(
import sys, xlwt
b = xlwt.Workbook(encoding="utf-8")
s = b.add_sheet("a")
s.write(0, 0, "short")
s.write(1, 0, "".join(chr(65 + i % 26) for i in range(9000)))
s.write(2, 0, "表" * 6000)
s.write(3, 0, "end")
b.save(sys.argv[1])
)"), {path});
    QString a;
    // The expected 9000-character string repeats A to Z, just as the script builds it.
    for (int i = 0; i < 9000; ++i)
        a += QChar(u'A' + i % 26);
    GridTable t;
    QString why;
    ASSERT_TRUE(importXls(path, t, &why)) << why.toStdString();
    // Four written rows plus the header row.
    ASSERT_EQ(t.rows(), 5);
    EXPECT_EQ(t.cell(1, 1).text, "short");
    EXPECT_EQ(t.cell(2, 1).text, a);
    EXPECT_EQ(t.cell(3, 1).text, QString(6000, QChar(u'表')));
    EXPECT_EQ(t.cell(4, 1).text, "end");

    // a small workbook stream kept in the mini stream
    GridTable small(3, 3);
    small.cell(1, 1).text = QStringLiteral("mini");
    small.cell(2, 2).text = QStringLiteral("流");
    const QByteArray wb = biff::workbookStream(small);
    ASSERT_LT(wb.size(), 4096);
    GridTable back;
    // readXls works on bytes and returns an error code, where None means success.
    ASSERT_EQ(readXls(miniStreamWorkbook(wb), back, &why), XlsError::None) << why.toStdString();
    EXPECT_EQ(back.rows(), 3);
    EXPECT_EQ(back.cell(1, 1).text, "mini");
    EXPECT_EQ(back.cell(2, 2).text, "流");
}

TEST(Xls, CraftedWorkbooksAreRefusedWithTheirReason)
{
    GridTable t(2, 2);
    t.cell(1, 1).text = QStringLiteral("kept");
    const QByteArray wb = biff::workbookStream(t);
    // Changes a copy of the stream and wraps it in a fresh container, so the container stays well
    // formed and only the records are bad.
    auto withStream = [&](const std::function<void(QByteArray &)> &change) {
        QByteArray w = wb;
        change(w);
        return biff::compoundFile(QStringLiteral("Workbook"), w);
    };
    const QByteArray good = biff::compoundFile(QStringLiteral("Workbook"), wb);
    QByteArray fatLoop = good;
    // The FAT lies in sector 9, at 512 * 10, and its entry 0 is the stream's first link.
    qToLittleEndian<quint32>(0u, fatLoop.data() + 512 + 8 * 512 + 512); // stream sector 0 follows itself
    QByteArray dirOutside = good;
    // Offset 48 names the first directory sector, and 0x00FFFFFF lies far beyond the file.
    qToLittleEndian<quint32>(0x00FFFFFFu, dirOutside.data() + 48);
    QFile hostile(QStringLiteral(ZX_FIXTURES "/hostile/workbook-string-underflow.xls"));
    ASSERT_TRUE(hostile.open(QIODevice::ReadOnly));
    // Each case gives the bytes to read and the error code they must give.
    const struct {
        const char *name;
        QByteArray bytes;
        XlsError want;
    } cases[] = {
        {"shared string cut off in its header", hostile.readAll(), XlsError::Unreadable},
        {"sector chain in a loop", fatLoop, XlsError::Unreadable},
        {"directory outside the file", dirOutside, XlsError::Unreadable},
        {"encrypted", withStream([](QByteArray &w) { qToLittleEndian<quint16>(0x002F, w.data() + recordAt(w, 0x0031)); }),
         XlsError::Protected},
        {"string index beyond the table",
         withStream([](QByteArray &w) { qToLittleEndian<quint32>(99, w.data() + recordAt(w, 0x00FD) + 10); }),
         XlsError::Unreadable},
        {"70000 rows declared",
         withStream([](QByteArray &w) { qToLittleEndian<quint32>(70000, w.data() + recordAt(w, 0x0200) + 8); }),
         XlsError::TooLarge},
        {"4294967295 rows declared",
         withStream([](QByteArray &w) { qToLittleEndian<quint32>(0xFFFFFFFFu, w.data() + recordAt(w, 0x0200) + 8); }),
         XlsError::TooLarge},
        {"no sheet", withStream([](QByteArray &w) { qToLittleEndian<quint16>(0x7777, w.data() + recordAt(w, 0x0085)); }),
         XlsError::Unreadable},
    };
    // Every refusal must give a reason and leave the target table unchanged.
    for (const auto &c : cases) {
        GridTable out = t;
        QString detail;
        EXPECT_EQ(readXls(c.bytes, out, &detail), c.want) << c.name;
        EXPECT_FALSE(detail.isEmpty()) << c.name;
        EXPECT_TRUE(out == t) << c.name;
    }
    // the import names the reason in the user's language
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.xls"));
    // cases[3] is the encrypted workbook, so the import must fail with the password message.
    ASSERT_TRUE(zxtest::writeFile(path, cases[3].bytes));
    // LanIndex is global, so its value is kept and restored after the loop; 0 gives the Chinese
    // message and 2 the English one.
    const qint16 lan = zx::LanIndex;
    for (qint16 l : {qint16(0), qint16(2)}) {
        zx::LanIndex = l;
        GridTable out = t;
        QString why;
        EXPECT_FALSE(importXls(path, out, &why));
        EXPECT_EQ(why, l == 0 ? QStringLiteral("无法读取 %1：工作簿受密码保护。").arg(path)
                              : QStringLiteral("Cannot read %1: the workbook is protected by a password.").arg(path));
        // the editor reads a copy and names the user's file
        EXPECT_FALSE(importXls(path, out, &why, QStringLiteral("/home/u/mine.xls")));
        EXPECT_TRUE(why.contains(QStringLiteral("/home/u/mine.xls"))) << why.toStdString();
    }
    zx::LanIndex = lan;
}

TEST(Xls, ADeclaredSheetMayFillTheCellLimitExactly)
{
    // 999 x 999 cells and the headers make 1000 x 1000, the limit; one
    // column more is refused.
    GridTable t(2, 2);
    t.cell(1, 1).text = QStringLiteral("corner");
    const QByteArray wb = biff::workbookStream(t);
    const struct {
        quint32 rows;
        quint16 cols;
        XlsError want;
    } cases[] = {{999, 999, XlsError::None}, {999, 1000, XlsError::TooLarge}, {1000, 999, XlsError::TooLarge}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols);
        QByteArray w = wb;
        // In record 0x0200 the 32-bit row end sits 8 bytes after the header start and the 16-bit
        // column end 14 bytes after, and both are overwritten to declare sizes far beyond the two
        // cells really written.
        const qsizetype dim = recordAt(w, 0x0200);
        qToLittleEndian<quint32>(c.rows, w.data() + dim + 8);
        qToLittleEndian<quint16>(c.cols, w.data() + dim + 14);
        GridTable out;
        QString detail;
        // ASSERT stops at the first wrong code, since the size checks below assume it.
        ASSERT_EQ(readXls(biff::compoundFile(QStringLiteral("Workbook"), w), out, &detail), c.want) << detail.toStdString();
        if (c.want == XlsError::None) {
            // 999 declared rows and columns plus the header line and column give 1000 each.
            EXPECT_EQ(out.rows(), 1000);
            EXPECT_EQ(out.cols(), 1000);
            EXPECT_EQ(out.cell(1, 1).text, "corner");
        }
    }
}
