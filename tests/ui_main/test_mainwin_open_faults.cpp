// Project files opened with File > Open as a user does: media whose names hold
// blanks, damaged area places and sizes, screen sizes no card drives,
// pictures too large, and areas that save the same bytes after a reopen.
// What is checked is what the user meets: the load report in the box, the
// lines of Error.log, the .bak copy of the first save and the saved bytes.
#include "common/fifowatch.h"
#include "common/screenbounds.h"
#include "mainwin.h"
#include "ui/editors/GridFile.h"
#include "project/ProjectModel.h"

#include "app/errorlog.h"
#include "app/loadtexts.h"
#include "app/owntexts.h"
#include "area/clock_common.h"
#include "area/lunar.h"
#include "platform/ansi.h"
#include "platform/fonts.h"

#include <QImage>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace zx;
using zxtest::MainWin;

namespace {

// Error.log read as GB18030: the code page, and the replacement character
// in its four bytes.
QString openFaultsLog() { return QStringDecoder("GB18030")(zxtest::readFile(zx::ErrorLogPath())); }

using zxtest::isolated;
// Report lines written with "{" and "}" for the isolates of their values.
QStringList isolated(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines)
        out << zxtest::isolated(l);
    return out;
}
// The same line in Error.log: no isolates (the code page has none), the
// replacement character as itself, and any other character the code page
// lacks as "?".
QString logged(const QString &boxLine)
{
    QStringList parts = zxtest::withoutIsolates(boxLine).split(QChar::ReplacementCharacter);
    for (QString &part : parts)
        part = zx::ansi::decode(zx::ansi::encode(part));
    return parts.join(QChar::ReplacementCharacter);
}

// A project of one screen (`w` x `h`) with program slot 0 and the area
// elements `areas`, each a list of key=value pairs whose keys get the
// area's index appended.
QByteArray handProject(const QList<QList<std::pair<const char *, QString>>> &areas, const QString &w = "128",
                       const QString &h = "32", const QByteArray &program = QByteArray())
{
    QByteArray b = "<VaDuv>\r\n    <VERSION>3.1</VERSION>\r\n    <Scs>1</Scs>\r\n    <SDMD>0</SDMD>\r\n    <BT>2</BT>\r\n"
                   "    <NM0>hall</NM0>\r\n    <CURT0>83</CURT0>\r\n    <H0>" + h.toUtf8() + "</H0>\r\n    <W0>"
                   + w.toUtf8() + "</W0>\r\n    <SMFS0>2</SMFS0>\r\n    <SPK0>R0</SPK0>\r\n    <JMXH0>0</JMXH0>\r\n"
                   "    <CC0>" + QByteArray::number(areas.size()) + "</CC0>\r\n    <PC0>1</PC0>\r\n"
                   "    <PK00>cR00</PK00>\r\n    <PPK00>R0</PPK00>\r\n    <PT00>1</PT00>\r\n" + program;
    for (int i = 0; i < areas.size(); ++i)
        for (const auto &[key, value] : areas[i]) {
            const QByteArray k = QByteArray(key) + QByteArray::number(i);
            b += "    <" + k + ">" + value.toUtf8() + "</" + k + ">\r\n";
        }
    return b + "    <CMSGC>" + QByteArray::number(areas.size()) + "</CMSGC>\r\n</VaDuv>\r\n";
}

// An area of kind `kind` in program cR00, 16 x 16, the i-th of a row.
QList<std::pair<const char *, QString>> areaInRow(int i, const char *kind)
{
    return {{"CT", QLatin1String(kind)}, {"CPK", "cR00"}, {"CTP", "0"}, {"CLFT", QString::number(i * 20)},
            {"CH", "16"},                 {"CW", "16"}};
}

// A 1 x 1 GIF, byte by byte.
const QByteArray kTinyGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          43);

quint32 pngCrc(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG of w x h pixels with no pixel data: signature, header chunk, an
// empty data chunk and the end.
QByteArray pngHead(quint32 w, quint32 h)
{
    auto be = [](quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    };
    auto chunk = [&](const QByteArray &typeAndData) {
        return be(quint32(typeAndData.size() - 4)) + typeAndData + be(pngCrc(typeAndData));
    };
    // The reader learns the size once it meets the first data chunk.
    return QByteArray("\x89PNG\r\n\x1a\n", 8)
           + chunk("IHDR" + be(w) + be(h) + QByteArray("\x08\x02\x00\x00\x00", 5))
           + chunk(QByteArray("IDAT\x78\x9c", 6)) + chunk("IEND");
}

} // namespace

// Every media kind whose file name holds a blank is found in the project's
// IMG folder: nothing is reported, no .bak is made, and the names are saved
// back as they were written.
TEST_F(MainWin, MediaWhoseNamesHoldBlanksAreFoundOnOpen)
{
    open();
    const QString proj = pf(QStringLiteral("show"));
    QDir().mkpath(proj + QStringLiteral("/IMG"));
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(Qt::red);
    struct Medium {
        const char *kind; // what the user calls it
        int ct;
        const char *key;    // CLOC or CTXT
        const char *stored; // as the file holds it
        QStringList files;  // in IMG
    };
    const Medium media[] = {
        {"picture", 2, "CLOC", "logo 1.bmp", {"logo 1.bmp"}},
        {"dial picture", 3, "CLOC", "dial face.bmp", {"dial face.bmp"}},
        {"animation", 5, "CLOC", "anim 1.gif", {"anim 1.gif"}},
        {"table file", 8, "CLOC", "price list.grd", {"price list.grd"}},
        {"table picture", 8, "CTXT", "grid_CHR(_32_)_7.bmp", {"grid 7.bmp"}},
        {"rich-text file", 9, "CLOC", "text 1.rtf", {"text 1.rtf"}},
        {"rich-text pages", 9, "CTXT", "page_CHR(_32_)_1.bmp|page_CHR(_32_)_2.bmp", {"page 1.bmp", "page 2.bmp"}},
    };
    QList<QList<std::pair<const char *, QString>>> areas;
    for (const Medium &m : media) {
        for (const QString &f : m.files) {
            const QString file = proj + QStringLiteral("/IMG/") + f;
            if (f.endsWith(QLatin1String(".bmp")))
                ASSERT_TRUE(pic.save(file));
            else
                ASSERT_TRUE(zxtest::writeFile(file, f.endsWith(QLatin1String(".gif")) ? kTinyGif : QByteArray("{\\rtf1 x}")));
        }
        areas.append({{"CT", QString::number(m.ct)}, {"CPK", "cR00"}, {"CTP", "0"}, {"CLFT", "0"}, {"CH", "16"},
                      {"CW", "32"}, {m.key, QString::fromLatin1(m.stored)}});
    }
    ASSERT_TRUE(pic.save(proj + QStringLiteral("/IMG/back 1.bmp")));
    const QString path = proj + QStringLiteral("/blanks.LED");
    ASSERT_TRUE(zxtest::writeFile(path, handProject(areas, "128", "32",
                                                    "    <PBKGIF00>True</PBKGIF00>\r\n"
                                                    "    <PBKPATH00>back 1.bmp</PBKPATH00>\r\n")));
    const QByteArray original = zxtest::readFile(path);

    boxes.clear();
    answers = {MsgResult::No};
    dialogs = {path};
    zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
    EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_FALSE(openFaultsLog().contains(QStringLiteral("013-"))) << openFaultsLog().toStdString();
    // The areas in the order of the file.
    QVector<ucLed *> made;
    for (TreeNode *n : w->model.tree->Nodes())
        if (n->Key().startsWith(u'm'))
            made << w->model.area(n->Tag.toInt());
    ASSERT_EQ(made.size(), 7);
    // The areas hold their files: the picture, the table's picture and the pages.
    EXPECT_TRUE(QFileInfo(made[0]->Loc()).isFile()) << made[0]->Loc().toStdString();
    EXPECT_TRUE(made[4]->PrtMsg().endsWith(QStringLiteral("grid 7.bmp"))) << made[4]->PrtMsg().toStdString();
    EXPECT_TRUE(QFileInfo(made[4]->PrtMsg()).isFile());
    const QStringList pages = made[6]->TmpFileMsg().split(u'|');
    ASSERT_EQ(pages.size(), 2);
    for (const QString &page : pages)
        EXPECT_TRUE(QFileInfo(page).isFile()) << page.toStdString();

    // Nothing was lost: the save keeps no copy and writes the names back.
    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".bak")));
    const QByteArray saved = zxtest::readFile(path);
    EXPECT_NE(saved, original); // written anew
    for (int i = 0; i < 7; ++i) {
        const QByteArray k = QByteArray(media[i].key) + QByteArray::number(i);
        EXPECT_TRUE(saved.contains("<" + k + ">" + media[i].stored + "</" + k + ">")) << media[i].kind;
    }
    EXPECT_TRUE(saved.contains("<PBKPATH00>back 1.bmp</PBKPATH00>"));
}

// A place or size of an area that is no number is reported like every other
// value the load cannot use, in the box and in Error.log, naming the value
// the area ends with (and is saved with), and the first save keeps the
// original as name.LED.bak.
TEST_F(MainWin, DamagedAreaPlaceOrSizeIsReportedAndTheOriginalKept)
{
    open();
    ASSERT_EQ(LanIndex, 0);
    const struct {
        const char *kind, *key;
        const char *endsWith; // nullptr: the width the lunar calendar's text gives it
    } cases[] = {
        {"2", "CTP", "0"},
        {"2", "CLFT", "0"},
        {"2", "CH", "2"}, // an area is at least 2 high
        {"2", "CW", "8"}, // and 8 wide
        {"7", "CW", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("kind ") + c.kind + " " + c.key);
        QList<std::pair<const char *, QString>> area{{"CT", c.kind}, {"CPK", "cR00"}, {"CTP", "0"}, {"CLFT", "0"},
                                                     {"CH", "16"}, {"CW", "32"}, {"CTXT", "0|1|1"}};
        for (auto &kv : area)
            if (qstrcmp(kv.first, c.key) == 0)
                kv.second = QStringLiteral("big");
        const QString path = pf(QStringLiteral("damaged %1 %2.LED").arg(QLatin1String(c.kind), QLatin1String(c.key)));
        ASSERT_TRUE(zxtest::writeFile(path, handProject({area})));
        const QByteArray original = zxtest::readFile(path);
        boxes.clear();
        answers = {MsgResult::No};
        dialogs = {path};
        zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
        ASSERT_FALSE(boxes.isEmpty());
        const QString box = boxes.last(); // the load's report
        zxtest::actionNamed(*w, "mnuFileSave")->trigger();
        const QByteArray key = QByteArray(c.key) + '0';
        const QByteArray saved = zxtest::readFile(path);
        const qsizetype at = saved.indexOf("<" + key + ">");
        ASSERT_GE(at, 0);
        const QByteArray value = saved.mid(at + key.size() + 2, saved.indexOf('<', at + 1) - at - key.size() - 2);
        if (c.endsWith)
            EXPECT_EQ(value, QByteArray(c.endsWith));
        else
            EXPECT_GT(value.toInt(), 8);
        const QString line = isolated(QString::fromUtf8("%1：“{big}”无效，已改用 %2").arg(QLatin1String(key), QLatin1String(value)));
        EXPECT_TRUE(box.contains(u'\n' + line)) << box.toStdString();
        EXPECT_TRUE(openFaultsLog().contains(QStringLiteral("013-00000000  ") + logged(line))) << openFaultsLog().toStdString();
        EXPECT_EQ(zxtest::readFile(path + QStringLiteral(".bak")), original);
    }
}

// A program schedule that names an impossible day or time, or holds letters,
// is reported like the other damaged values, in the box and in Error.log,
// naming what the program plays instead; the other segments are kept.
TEST_F(MainWin, ImpossibleSchedulesAreReportedWithWhatTheProgramPlays)
{
    open();
    const struct {
        const char *stored;            // PP00 of a timed program
        const char *lineZh, *lineEn;   // %1 the damaged segment
        const char *saved;
    } cases[] = {
        {"12024130120241231|21111100|3080000180000|4120", "PP00：播放日期“%1”无效，节目改为不限日期播放",
         "PP00: the play dates \"%1\" are not valid; the program plays on any date",
         "10000000000000000|21111100|3080000180000|4120"},
        {"12024023020240301|21111100|3080000180000|4120", "PP00：播放日期“%1”无效，节目改为不限日期播放",
         "PP00: the play dates \"%1\" are not valid; the program plays on any date",
         "10000000000000000|21111100|3080000180000|4120"},
        {"12024010120241231|21111100|3990000180000|4120", "PP00：播放时段“%1”无效，节目改为全天播放",
         "PP00: the play times \"%1\" are not valid; the program plays all day",
         "12024010120241231|21111100|3000000000000|4120"},
        {"12024010120241231|2111x100|3080000180000|4120", "PP00：播放星期“%1”无效，节目改为每天播放",
         "PP00: the play weekdays \"%1\" are not valid; the program plays every day",
         "12024010120241231|21111111|3080000180000|4120"},
        {"12024010120241231|21111100|3080000180000|4ab", "PP00：播放时长“%1”无效，已改用 300 秒",
         "PP00: the play length \"%1\" is not valid; 300 seconds used",
         "12024010120241231|21111100|3080000180000|4300"},
        {"12024010120241231|21111100|3080000180000|4120|xyz", "PP00：播放设置中的“%1”无法识别，已略去",
         "PP00: \"%1\" in the schedule is not understood; it is left out",
         "12024010120241231|21111100|3080000180000|4120"},
        // Blanks after a play length other than the default: nothing told,
        // the length kept.
        {"12024010120241231|21111100|3080000180000|4120   ", nullptr, nullptr,
         "12024010120241231|21111100|3080000180000|4120"},
    };
    const QList<QList<std::pair<const char *, QString>>> area{
        {{"CT", "2"}, {"CPK", "cR00"}, {"CTP", "0"}, {"CLFT", "0"}, {"CH", "16"}, {"CW", "32"}}};
    for (int lan : {0, 2}) {
        LanIndex = lan;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.stored) + ", language " + std::to_string(lan));
            const QString path = pf(QStringLiteral("schedule.LED"));
            QFile::remove(path + QStringLiteral(".bak"));
            QFile::remove(ErrorLogPath());
            ASSERT_TRUE(zxtest::writeFile(path, handProject(area, "128", "32", QByteArray("    <PP00>") + c.stored
                                                                                 + "</PP00>\r\n")
                                                    .replace("<PT00>1</PT00>", "<PT00>2</PT00>")));
            boxes.clear();
            answers = {MsgResult::No};
            dialogs = {path};
            zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
            // The segment the line names: the stored one the save does not keep.
            QString bad;
            for (const QString &seg : QString::fromLatin1(c.stored).split(u'|'))
                if (!QString::fromLatin1(c.saved).split(u'|').contains(seg))
                    bad = seg;
            if (!c.lineZh) {
                for (const QString &box : std::as_const(boxes))
                    EXPECT_FALSE(box.contains(QStringLiteral("PP00"))) << box.toStdString();
                EXPECT_FALSE(openFaultsLog().contains(QStringLiteral("PP00"))) << openFaultsLog().toStdString();
                EXPECT_FALSE(w->loadReport().join(u'\n').contains(QStringLiteral("PP00")));
            } else {
                const QString line = QString::fromUtf8(lan == 0 ? c.lineZh : c.lineEn).arg(isolated(u'{' + bad + u'}'));
                ASSERT_FALSE(boxes.isEmpty());
                EXPECT_TRUE(boxes.last().contains(u'\n' + line)) << boxes.last().toStdString();
                EXPECT_TRUE(openFaultsLog().contains(QStringLiteral("013-00000000  ") + logged(line))) << line.toStdString();
            }
            zxtest::actionNamed(*w, "mnuFileSave")->trigger();
            EXPECT_TRUE(zxtest::readFile(path).contains(QByteArray("<PP00>") + c.saved + "</PP00>"))
                << zxtest::readFile(path).toStdString();
        }
    }
    LanIndex = 0;
}

// A damaged value as long as the file is reported in a few lines: the first
// three faults of the value, then one line that says how many more, each
// value cut to its head and an ellipsis and set apart by isolates; so are a
// count naming thousands of missing areas, a subtitle of thousands of
// damaged messages, and the damaged bytes of a UTF-8 file (its Chinese read
// right though every byte pairs as the code page; its Cyrillic read right
// though it is its only text beyond ASCII); Error.log holds the same lines,
// written together after the file's own line. The program plays what it
// played before: the good segments of the schedule are kept, the bad ones
// left out. Opened as a user does, with File > Open in Chinese and in
// English, and as the file a new window starts with.
TEST_F(MainWin, ADamagedValueAsLongAsTheFileIsReportedInAFewLines)
{
    open();
    const QByteArray good = "12024010120241231|21111100|3080000180000|4120";
    QByteArray repeated = good;
    for (int i = 0; i < 32768; ++i)
        repeated += "|5";
    const QByteArray longSegment = good + '|' + QByteArray(1 << 20, '9');
    // Slot 0 is the program; "a" is no slot, 0 is taken then, 1 has no play type.
    QByteArray slotList = "0";
    for (int i = 0; i < 333; ++i)
        slotList += "|a|0|1";
    QString pages = QStringLiteral("p.bmp");
    for (int i = 0; i < 1000; ++i)
        pages += QStringLiteral("|p.bmp");
    const QString nines = QString(40, u'9') + u'…', xs = QString(40, u'x') + u'…';
    // A subtitle (kind 1) of 5,000 messages, each with a font size that is
    // no number.
    QByteArray messages;
    for (int m = 0; m < 5000; ++m)
        messages += "    <C" + QByteArray::number(m) + "FS0>x</C" + QByteArray::number(m) + "FS0>\r\n";
    const QString damaged = QString::fromUtf8("备") + QChar::ReplacementCharacter + QString::fromUtf8("注");
    const QString welcome = QString(3, QChar::ReplacementCharacter) + QString::fromUtf8("迎光临");
    const QString screen = QString::fromUtf8("Эк") + QString(2, QChar::ReplacementCharacter) + QString::fromUtf8("ан");
    // 9,999 areas of a kind no program knows.
    QByteArray unknownKinds;
    for (int k = 1; k < 10000; ++k)
        unknownKinds += "    <CT" + QByteArray::number(k) + ">42</CT" + QByteArray::number(k) + ">\r\n    <CPK"
                        + QByteArray::number(k) + ">cR00</CPK" + QByteArray::number(k) + ">\r\n";
    // A value that starts with a right-to-left override (closed inside its
    // isolates), and one whose fortieth letter carries a mark (kept with it).
    const QChar rlo(0x202E), pdf(0x202C), acute(0x0301);
    const struct {
        const char *what;
        QByteArray pp, slotList;                       // PP00 and JMXH0 ("": JMXH0 as handProject writes it)
        QList<std::pair<const char *, QString>> area;  // the area's values that differ from a picture's
        QStringList zh, en;                            // the lines of the report ("{" "}": the value's isolates)
        QByteArray extra = {};                         // elements added to the file
        std::pair<QByteArray, QByteArray> edit = {};   // bytes of the file replaced
        QByteArray saved = {};                         // bytes the save writes
    } cases[] = {
        {"a schedule of 32,772 segments", repeated, "", {},
         {"PP00：播放设置中的“{5}”无法识别，已略去", "PP00：播放设置中的“{5}”无法识别，已略去",
          "PP00：播放设置中的“{5}”无法识别，已略去", "PP00：另有 32,765 处无法使用，未逐条列出"},
         {"PP00: \"{5}\" in the schedule is not understood; it is left out",
          "PP00: \"{5}\" in the schedule is not understood; it is left out",
          "PP00: \"{5}\" in the schedule is not understood; it is left out",
          "PP00: 32,765 more faults of this value are not listed"}},
        {"a schedule segment of 1 MiB", longSegment, "", {},
         {QString::fromUtf8("PP00：播放设置中的“{%1}”无法识别，已略去").arg(nines)},
         {QStringLiteral("PP00: \"{%1}\" in the schedule is not understood; it is left out").arg(nines)}},
        {"an area's place of 100,000 letters", good, "", {{"CTP", QString(100000, u'x')}},
         {QString::fromUtf8("CTP0：“{%1}”无效，已改用 0").arg(xs)}, {QStringLiteral("CTP0: \"{%1}\" is not valid; 0 used").arg(xs)}},
        {"a program slot list of 1,000 items", good, slotList, {},
         {"显示屏 0：节目项“{a}”已略去", "显示屏 0：节目项 0 已略去，其键 cR00 已被另一节目占用",
          "显示屏 0：节目项 1 已略去，没有有效的播放方式", "JMXH0：另有 996 处无法使用，未逐条列出"},
         {"screen 0: program slot \"{a}\" skipped", "screen 0: program slot 0 skipped: its key cR00 is taken by another program",
          "screen 0: program slot 1 skipped: no valid play type", "JMXH0: 996 more faults of this value are not listed"}},
        {"a rich text of 1,001 missing pages", good, "", {{"CT", "9"}, {"CTXT", pages}},
         {"文本页面 {p.bmp} 不存在", "文本页面 {p.bmp} 不存在", "文本页面 {p.bmp} 不存在", "另有 998 处同类问题，未逐条列出"},
         {"rich-text page {p.bmp} is missing", "rich-text page {p.bmp} is missing", "rich-text page {p.bmp} is missing",
          "998 more like these are not listed"}},
        {"an area count of 10,000 areas the file does not hold", good, "", {},
         {"文件中缺少区域 1", "文件中缺少区域 2", "文件中缺少区域 3", "CMSGC：另有 9,996 处无法使用，未逐条列出"},
         {"area 1 is missing from the file", "area 2 is missing from the file", "area 3 is missing from the file",
          "CMSGC: 9,996 more faults of this value are not listed"},
         {}, {"<CMSGC>1</CMSGC>", "<CMSGC>10000</CMSGC>"}},
        {"a subtitle of 5,000 damaged messages", good, "", {{"CT", "1"}, {"CTXT", "0|5000"}},
         {"C0FS0：“{x}”无效，已改用 16", "C1FS0：“{x}”无效，已改用 16", "C2FS0：“{x}”无效，已改用 16",
          "另有 4,997 处同类问题，未逐条列出"},
         {"C0FS0: \"{x}\" is not valid; 16 used", "C1FS0: \"{x}\" is not valid; 16 used",
          "C2FS0: \"{x}\" is not valid; 16 used", "4,997 more like these are not listed"},
         messages},
        {"10,000 areas of which 9,999 cannot be made", good, "", {},
         {"程序 {cR00} 中类型为 42 的未知区域已略去", "程序 {cR00} 中类型为 42 的未知区域已略去",
          "程序 {cR00} 中类型为 42 的未知区域已略去", "另有 9,996 处同类问题，未逐条列出"},
         {"area of unknown kind 42 in program {cR00} skipped", "area of unknown kind 42 in program {cR00} skipped",
          "area of unknown kind 42 in program {cR00} skipped", "9,996 more like these are not listed"},
         unknownKinds, {"<CMSGC>1</CMSGC>", "<CMSGC>10000</CMSGC>"}},
        {"an area's place that starts with a right-to-left override", good, "", {{"CTP", rlo + QStringLiteral("12")}},
         {QString::fromUtf8("CTP0：“{%1}”无效，已改用 0").arg(rlo + QStringLiteral("12") + pdf)},
         {QStringLiteral("CTP0: \"{%1}\" is not valid; 0 used").arg(rlo + QStringLiteral("12") + pdf)}},
        {"an area's place whose fortieth letter carries a mark", good, "",
         {{"CTP", QString(39, u'x') + u'e' + acute + QStringLiteral("yz")}},
         {QString::fromUtf8("CTP0：“{%1}”无效，已改用 0").arg(QString(39, u'x') + u'e' + acute + u'…')},
         {QStringLiteral("CTP0: \"{%1}\" is not valid; 0 used").arg(QString(39, u'x') + u'e' + acute + u'…')}},
        // Written by this program in UTF-8 (the screen's name), one byte of
        // the remark damaged: read as UTF-8, the damage told.
        {"a UTF-8 file with one damaged byte", good, "", {},
         {QString::fromUtf8("SCRRMK0：“{%1}”中有损坏的字节不是 UTF-8 文字，已换成替换符号").arg(damaged)},
         {QStringLiteral("SCRRMK0: \"{%1}\" holds damaged bytes that are not UTF-8; each is shown as a replacement mark").arg(damaged)},
         "    <SCRRMK0>\xE5\xA4\x87\xFF\xE6\xB3\xA8</SCRRMK0>\r\n", {"<NM0>hall</NM0>", "<NM0>\xE5\xB1\x8F" "0</NM0>"},
         "<NM0>\xE5\xB1\x8F" "0</NM0>"},
        // The screen 大门 and the remark 欢迎光临 with the first byte of 欢
        // (E6) made 0x81: every byte of the file pairs as the code page, yet
        // it is read as UTF-8 and the damage told.
        {"a UTF-8 file whose damaged byte leaves it pairing as the code page", good, "", {},
         {QString::fromUtf8("SCRRMK0：“{%1}”中有损坏的字节不是 UTF-8 文字，已换成替换符号").arg(welcome)},
         {QStringLiteral("SCRRMK0: \"{%1}\" holds damaged bytes that are not UTF-8; each is shown as a replacement mark").arg(welcome)},
         "    <SCRRMK0>\x81\xAC\xA2\xE8\xBF\x8E\xE5\x85\x89\xE4\xB8\xB4</SCRRMK0>\r\n",
         {"<NM0>hall</NM0>", "<NM0>\xE5\xA4\xA7\xE9\x97\xA8</NM0>"}, "<NM0>\xE5\xA4\xA7\xE9\x97\xA8</NM0>"},
        // The only text beyond ASCII is the remark Экран in two-byte UTF-8,
        // the lead D1 of р made 81 (its 80 then stands alone): read as
        // UTF-8, not as the code page, and the damage told.
        {"a UTF-8 file whose only other text is two-byte characters, one byte damaged", good, "", {},
         {QString::fromUtf8("SCRRMK0：“{%1}”中有损坏的字节不是 UTF-8 文字，已换成替换符号").arg(screen)},
         {QStringLiteral("SCRRMK0: \"{%1}\" holds damaged bytes that are not UTF-8; each is shown as a replacement mark").arg(screen)},
         "    <SCRRMK0>\xD0\xAD\xD0\xBA\x81\x80\xD0\xB0\xD0\xBD</SCRRMK0>\r\n", {},
         "<SCRRMK0>\xD0\xAD\xD0\xBA\xEF\xBF\xBD\xEF\xBF\xBD\xD0\xB0\xD0\xBD</SCRRMK0>"},
    };
    using enum OpenWay;
    for (const auto &c : cases) {
        QList<std::pair<const char *, QString>> area{{"CT", "2"}, {"CPK", "cR00"}, {"CTP", "0"}, {"CLFT", "0"},
                                                     {"CH", "16"}, {"CW", "32"}};
        for (const auto &[key, value] : c.area) {
            auto at = std::find_if(area.begin(), area.end(), [key](const auto &kv) { return qstrcmp(kv.first, key) == 0; });
            if (at != area.end())
                at->second = value;
            else
                area.append({key, value});
        }
        QByteArray project = handProject({area}, "128", "32", "    <PP00>" + c.pp + "</PP00>\r\n" + c.extra)
                                 .replace("<PT00>1</PT00>", "<PT00>2</PT00>");
        if (!c.slotList.isEmpty())
            project.replace("<JMXH0>0</JMXH0>", "<JMXH0>" + c.slotList + "</JMXH0>");
        if (!c.edit.first.isEmpty()) {
            ASSERT_TRUE(project.contains(c.edit.first));
            project.replace(c.edit.first, c.edit.second);
        }
        for (const auto &[way, lan] : {std::pair{FileOpen, 0}, std::pair{FileOpen, 2}, std::pair{NewWindow, 0}}) {
            SCOPED_TRACE(std::string(c.what) + (way == FileOpen ? ", File > Open" : ", a new window") + ", language "
                         + std::to_string(lan));
            LanIndex = qint16(lan);
            const QString path = pf(QStringLiteral("long value.LED"));
            QFile::remove(path + QStringLiteral(".bak"));
            QFile::remove(ErrorLogPath());
            ASSERT_TRUE(zxtest::writeFile(path, project));
            boxes.clear();
            openAs(way, path);
            // The report shows once the window does.
            ASSERT_TRUE(zxtest::waitFor([this] { return !boxes.isEmpty(); }, 5000));
            const QStringList lines = isolated(lan == 0 ? c.zh : c.en);
            // The box: its lines between the heading and the note of the kept original.
            ASSERT_FALSE(boxes.isEmpty());
            const QStringList parts = boxes.last().split(QStringLiteral("\n\n"));
            ASSERT_EQ(parts.size(), 3) << boxes.last().toStdString();
            EXPECT_EQ(parts[1].split(u'\n'), lines) << boxes.last().toStdString();
            // Error.log: the file's line and the same lines, together, with one time.
            const QStringList log = openFaultsLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            QStringList logged, stamps;
            qsizetype first = -1, last = -1;
            for (qsizetype i = 0; i < log.size(); ++i) {
                const qsizetype at = log[i].indexOf(QStringLiteral("   013-00000000  "));
                if (at < 0)
                    continue;
                if (first < 0)
                    first = i;
                last = i;
                stamps << log[i].left(at);
                logged << log[i].mid(at + 17);
            }
            QStringList linesLogged{path};
            for (const QString &l : lines)
                linesLogged << ::logged(l);
            EXPECT_EQ(logged, linesLogged) << openFaultsLog().toStdString();
            EXPECT_EQ(last - first + 1, logged.size());
            EXPECT_EQ(stamps.count(stamps.value(0)), stamps.size());
            // The program plays the good segments, as before; the first
            // save keeps the original.
            zxtest::actionNamed(*w, "mnuFileSave")->trigger();
            EXPECT_TRUE(zxtest::readFile(path).contains("<PP00>" + good + "</PP00>"));
            EXPECT_TRUE(zxtest::readFile(path).contains(c.saved));
            EXPECT_EQ(zxtest::readFile(path + QStringLiteral(".bak")), project);
        }
    }
    LanIndex = 0;
}

// Every reading but clean UTF-8 is a guess, and the first save writes UTF-8:
// that save keeps the original beside it as NAME.LED.bak and says so, the
// next keeps nothing more. Each file opened with File > Open and as the
// file a new window starts with: the tree shows the screens' names as read,
// and the box says that a file was read as the code page and names each
// value holding bytes that are no character of the reading taken (no box for
// a file of another reading that has none).
//  - The code page: 设备 (C9 E8 B1 B8, a byte that begins no UTF-8 sequence,
//    then a whole three-byte one); characters whose pairs are whole two-byte
//    UTF-8 (screens 医院前台 D2 BD D4 BA C7 B0 CC A8 and 学校 D1 A7 D0 A3,
//    the remark 通知 CD A8 D6 AA, texts 医院通知, 站台 D5 BE CC A8, and 学校
//    followed by a lone lead D1), and 学校 the name of two screens, the
//    second's cut after a lead; 欢迎光临 followed by FF, which pairs with
//    nothing; 通知3#, whose bytes are whole UTF-8 as well; a byte FF
//    outside every value, told by its number.
//  - UTF-16 with and without its byte-order mark, in both byte orders; a
//    surrogate without its other half.
//  - UTF-8 by its byte-order mark, though the declaration after it names
//    GBK (医院 in GBK, whose bytes are whole UTF-8: ҽԺ).
//  - UTF-8: damage after the root element (none to tell); 门头LED 96x16 with the 97 of 门 lost (E9 A8, then 头); 通齋Ơ擊 with one
//    byte damaged (9F), whose pairing as the code page would have trail A0.
TEST_F(MainWin, EveryReadingButCleanUtf8ShowsItsTextTellsItsDamageAndKeepsTheOriginal)
{
    open();
    const QList<std::pair<const char *, QString>> subtitle{{"CT", "1"}, {"CPK", "cR00"}, {"CTP", "0"}, {"CLFT", "0"},
                                                           {"CH", "16"}, {"CW", "32"}, {"CTXT", "0|3"}};
    const QByteArray plain = handProject({{{"CT", "2"}, {"CPK", "cR00"}, {"CTP", "0"}, {"CLFT", "0"}, {"CH", "16"},
                                           {"CW", "32"}, {"CFN", "Arial"}}});
    const auto named = [&](const QByteArray &name) { return QByteArray(plain).replace("<NM0>hall</NM0>", "<NM0>" + name + "</NM0>"); };
    QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE);
    const QString wide = QString::fromUtf8(named("\xE6\x98\xBE\xE7\xA4\xBA\xE5\xB1\x8F")); // 显示屏
    const QByteArray lookAlikes =
        QByteArray(handProject({subtitle}))
            .replace("<NM0>hall</NM0>", "<NM0>\xD2\xBD\xD4\xBA\xC7\xB0\xCC\xA8</NM0>\r\n    <SCRRMK0>\xCD\xA8\xD6\xAA</SCRRMK0>\r\n"
                                        "    <NM1>\xD1\xA7\xD0\xA3</NM1>\r\n    <H1>16</H1>\r\n    <W1>64</W1>\r\n    <SPK1>R1</SPK1>")
            .replace("</VaDuv>", "    <C0TXT0>\xD2\xBD\xD4\xBA\xCD\xA8\xD6\xAA</C0TXT0>\r\n    <C1TXT0>\xD5\xBE\xCC\xA8</C1TXT0>\r\n"
                                 "    <C2TXT0>\xD1\xA7\xD0\xA3\xD1</C2TXT0>\r\n</VaDuv>");
    // 学校 the name of two screens, the second's cut after a lead (D1)
    const QByteArray schools =
        QByteArray(plain).replace("<NM0>hall</NM0>", "<NM0>\xD1\xA7\xD0\xA3</NM0>\r\n    <NM1>\xD1\xA7\xD0\xA3\xD1</NM1>\r\n"
                                                  "    <H1>16</H1>\r\n    <W1>64</W1>\r\n    <SPK1>R1</SPK1>");
    const QString bad(QChar::ReplacementCharacter);
    const QString gbkDamage = QString::fromUtf8("%1：“{%2}”中有损坏的字节不是 GBK (CP936) 文字，已换成替换符号");
    const QString utf8Damage = QString::fromUtf8("%1：“{%2}”中有损坏的字节不是 UTF-8 文字，已换成替换符号");
    const struct {
        const char *what;
        QByteArray bytes;
        QStringList screens; // the names of R0, R1, ... in the tree
        QStringList lines;   // the box's lines ("{" "}": a value's isolates)
    } cases[] = {
        {"the code page, 设备", named("\xC9\xE8\xB1\xB8"), {"设备"}, {}},
        {"the code page, characters whose pairs are whole UTF-8, a lone lead", lookAlikes, {"医院前台", "学校"},
         {gbkDamage.arg(QStringLiteral("C2TXT0"), QString::fromUtf8("学校") + bad)}},
        {"the code page, names whose pairs are whole UTF-8 in two screens, one cut after a lead", schools,
         {"学校", QString::fromUtf8("学校") + bad}, {gbkDamage.arg(QStringLiteral("NM1"), QString::fromUtf8("学校") + bad)}},
        {"the code page, a byte that pairs with nothing", named("\xBB\xB6\xD3\xAD\xB9\xE2\xC1\xD9\xFF"),
         {QString::fromUtf8("欢迎光临") + bad}, {gbkDamage.arg(QStringLiteral("NM0"), QString::fromUtf8("欢迎光临") + bad)}},
        {"the code page, bytes that are whole UTF-8 too", named("\xCD\xA8\xD6\xAA" "3#"), {"通知3#"}, {}},
        {"the code page, a byte outside every value", named("\xC9\xE8\xB1\xB8").replace("<VaDuv>", "<VaDuv>\xFF"), {"设备"},
         {QString::fromUtf8("文件中有 1 个损坏的字节不是 GBK (CP936) 文字，已略去")}},
        {"UTF-16 with its mark", QByteArray("\xFF\xFE") + QByteArray(le(wide)), {"显示屏"}, {}},
        {"UTF-16, a lone surrogate", QByteArray("\xFF\xFE") + QByteArray(le(wide)).replace(QByteArray(le(u"示")), QByteArray(le(u"示")) + QByteArray("\x00\xD8", 2)),
         {QString::fromUtf8("显示") + bad + QString::fromUtf8("屏")},
         {QString::fromUtf8("NM0：“{%1}”中有损坏的字节不是 UTF-16 文字，已换成替换符号").arg(QString::fromUtf8("显示") + bad + QString::fromUtf8("屏"))}},
        {"UTF-16 without a mark", QByteArray(le(wide)), {"显示屏"}, {}},
        {"UTF-16 big-endian without a mark", QByteArray(be(wide)), {"显示屏"}, {}},
        {"UTF-8 by its mark, under a declaration that names GBK",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n" + named("\xD2\xBD\xD4\xBA"), {"ҽԺ"}, {}},
        {"UTF-8, damage after the root element", named("\xE5\xA4\xA7\xE9\x97\xA8") + "\xE5\xA4", {"大门"}, {}},
        {"UTF-8, a mixed name with a byte lost", named("\xE9\xA8\xE5\xA4\xB4LED 96x16"), {bad + QString::fromUtf8("头LED 96x16")},
         {utf8Damage.arg(QStringLiteral("NM0"), bad + QString::fromUtf8("头LED 96x16"))}},
        {"UTF-8, a damaged byte whose code-page pair has trail A0", named("\xE9\x80\x9A\xE9\xBD\x8B\xC6\xA0\x9F\xE6\x93\x8A"),
         {QString::fromUtf8("通齋Ơ") + bad + QString::fromUtf8("擊")},
         {utf8Damage.arg(QStringLiteral("NM0"), QString::fromUtf8("通齋Ơ") + bad + QString::fromUtf8("擊"))}},
    };
    using enum OpenWay;
    for (const auto &c : cases) {
        for (const OpenWay way : {FileOpen, NewWindow}) {
            SCOPED_TRACE(std::string(c.what) + (way == FileOpen ? ", File > Open" : ", a new window"));
            const QString path = pf(QStringLiteral("read.LED"));
            QFile::remove(path + QStringLiteral(".bak"));
            QFile::remove(ErrorLogPath());
            ASSERT_TRUE(zxtest::writeFile(path, c.bytes));
            boxes.clear();
            openAs(way, path);
            if (way == NewWindow) {
                ASSERT_TRUE(zxtest::waitFor([this] { return w->activated() && w->isVisible(); }, 5000));
                if (!c.lines.isEmpty())
                    ASSERT_TRUE(zxtest::waitFor([this] { return !boxes.isEmpty(); }, 5000));
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
            ASSERT_EQ(ProjectPath, path);
            boxes.removeAll(Text(txt::SaveProgramQuestion)); // asked before the open
            for (int n = 0; n < c.screens.size(); ++n) {
                const TreeNode *screen = node(QStringLiteral("R%1").arg(n));
                ASSERT_NE(screen, nullptr) << n;
                EXPECT_EQ(screen->Text(), c.screens[n]);
            }
            const bool codePage = QByteArray(c.what).startsWith("the code page");
            if (c.lines.isEmpty() && !codePage) {
                EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
                EXPECT_FALSE(openFaultsLog().contains(QStringLiteral("013-"))) << openFaultsLog().toStdString();
            } else {
                // The box: the reading, the lines between their heading and
                // the note of the original kept.
                ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
                QStringList parts = boxes.last().split(QStringLiteral("\n\n"));
                if (codePage) {
                    const QString readAs = QString::fromUtf8("文件 read.LED 不是 UTF-8 文字，已按 GBK (CP936) 读出，请检查其中的名称和文字。");
                    EXPECT_EQ(parts.takeFirst(), readAs);
                    EXPECT_TRUE(openFaultsLog().contains(readAs)) << openFaultsLog().toStdString();
                }
                ASSERT_EQ(parts.size(), c.lines.isEmpty() ? 1 : 3) << boxes.last().toStdString();
                if (!c.lines.isEmpty())
                    EXPECT_EQ(parts[1].split(u'\n'), isolated(c.lines));
                EXPECT_EQ(parts.last(), Own(OwnText::OriginalWillBeKept).arg(QStringLiteral("read.LED.bak")));
            }
            boxes.clear();
            zxtest::actionNamed(*w, "mnuFileSave")->trigger();
            EXPECT_EQ(zxtest::readFile(path + QStringLiteral(".bak")), c.bytes);
            EXPECT_EQ(boxes, QStringList{Own(OwnText::OriginalKept).arg(path + QStringLiteral(".bak"))});
            EXPECT_TRUE(zxtest::readFile(path).contains("<NM0>" + c.screens[0].toUtf8() + "</NM0>"))
                << zxtest::readFile(path).toStdString();
            zxtest::actionNamed(*w, "mnuFileSave")->trigger();
            EXPECT_EQ(QDir(pf(QString())).entryList({QStringLiteral("read.LED*.bak")}, QDir::Files),
                      QStringList{QStringLiteral("read.LED.bak")});
            EXPECT_EQ(zxtest::readFile(path + QStringLiteral(".bak")), c.bytes);
        }
    }
}

// A file of the code page opened while NAME.LED.bak holds other bytes (an
// older copy, never overwritten): the box at the open names the copy the
// first save makes, NAME.LED_1.bak, and that save writes exactly that file,
// byte for byte the original, says so, and leaves the older copy as it was.
// The same file opened once more: the box names the copy already there,
// and the save makes no other. Opened with File > Open and as the file a
// new window starts with.
TEST_F(MainWin, TheBoxAtTheOpenNamesTheCopyTheFirstSaveMakes)
{
    open();
    const QByteArray original = handProject({{{"CT", "2"}, {"CPK", "cR00"}, {"CTP", "0"}, {"CLFT", "0"}, {"CH", "16"},
                                              {"CW", "32"}, {"CFN", "Arial"}}})
                                    .replace("<NM0>hall</NM0>", "<NM0>\xC9\xE8\xB1\xB8</NM0>"); // 设备
    const QByteArray older("an older copy");
    const QString path = pf(QStringLiteral("kept.LED"));
    const QStringList copies{QStringLiteral("kept.LED.bak"), QStringLiteral("kept.LED_1.bak")};
    using enum OpenWay;
    for (const OpenWay way : {FileOpen, NewWindow}) {
        SCOPED_TRACE(way == FileOpen ? "File > Open" : "a new window");
        for (const QString &f : QDir(pf(QString())).entryList({QStringLiteral("kept.LED*.bak")}, QDir::Files))
            QFile::remove(pf(f));
        ASSERT_TRUE(zxtest::writeFile(path + QStringLiteral(".bak"), older));
        for (const bool again : {false, true}) {
            SCOPED_TRACE(again ? "opened again" : "opened first");
            ASSERT_TRUE(zxtest::writeFile(path, original));
            boxes.clear();
            openAs(way, path);
            if (way == NewWindow)
                ASSERT_TRUE(zxtest::waitFor([this] { return w->isVisible() && !boxes.isEmpty(); }, 5000));
            boxes.removeAll(Text(txt::SaveProgramQuestion)); // asked before the open
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0].split(QStringLiteral("\n\n")).last(), Own(OwnText::OriginalWillBeKept).arg(copies[1]));

            boxes.clear();
            zxtest::actionNamed(*w, "mnuFileSave")->trigger();
            EXPECT_EQ(boxes, QStringList{Own(OwnText::OriginalKept).arg(pf(copies[1]))});
            EXPECT_EQ(zxtest::readFile(pf(copies[1])), original);
            EXPECT_EQ(zxtest::readFile(pf(copies[0])), older);
            EXPECT_EQ(QDir(pf(QString())).entryList({QStringLiteral("kept.LED*.bak")}, QDir::Files), copies);
        }
    }
}

// A value with damaged bytes shows the replacement character in the box
// (学校�); Error.log, in the code page, which has no such character, holds
// it in its GB18030 bytes 84 31 A4 37, so the log reads as the box did and
// every other byte of the line is the code page's. Opened with File > Open:
// the code page with 学校 the name of two screens, the second's cut after a
// lead, and UTF-8 with the first byte of 门 lost.
TEST_F(MainWin, ADamagedValueIsLoggedWithTheReplacementCharacterTheBoxShows)
{
    open();
    const QByteArray plain = handProject({{{"CT", "2"}, {"CPK", "cR00"}, {"CTP", "0"}, {"CLFT", "0"}, {"CH", "16"},
                                           {"CW", "32"}, {"CFN", "Arial"}}});
    const QByteArray replacement("\x84\x31\xA4\x37"); // U+FFFD in GB18030
    const struct {
        const char *what;
        QByteArray file;
        const char *key, *encoding;
        QByteArray value; // the value as Error.log holds it
    } cases[] = {
        {"the code page, 学校 cut after a lead",
         QByteArray(plain).replace("<NM0>hall</NM0>", "<NM0>\xD1\xA7\xD0\xA3</NM0>\r\n    <NM1>\xD1\xA7\xD0\xA3\xD1</NM1>\r\n"
                                                      "    <H1>16</H1>\r\n    <W1>64</W1>\r\n    <SPK1>R1</SPK1>"),
         "NM1", "GBK (CP936)", "\xD1\xA7\xD0\xA3" + replacement},
        {"UTF-8, a byte of 门 lost", QByteArray(plain).replace("<NM0>hall</NM0>", "<NM0>\xE9\xA8\xE5\xA4\xB4LED 96x16</NM0>"), "NM0",
         "UTF-8", replacement + "\xCD\xB7LED 96x16"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = pf(QStringLiteral("damaged value.LED"));
        ASSERT_TRUE(zxtest::writeFile(path, c.file));
        QFile::remove(ErrorLogPath());
        boxes.clear();
        openAs(OpenWay::FileOpen, path);
        boxes.removeAll(Text(txt::SaveProgramQuestion));
        ASSERT_EQ(boxes.size(), 1);
        const QString before = QString::fromUtf8("%1：“").arg(QLatin1String(c.key));
        const QString after = QString::fromUtf8("”中有损坏的字节不是 %1 文字，已换成替换符号").arg(QLatin1String(c.encoding));
        const QByteArray log = zxtest::readFile(ErrorLogPath());
        EXPECT_TRUE(log.contains("   013-00000000  " + ansi::encode(before) + c.value + ansi::encode(after) + "\r\n"))
            << log.toHex(' ').toStdString();
        // Read as GB18030, the log's line is the box's, without the isolates.
        const QString boxLine = boxes[0].split(u'\n').filter(QLatin1String(c.key)).value(0);
        ASSERT_TRUE(boxLine.contains(QChar::ReplacementCharacter)) << boxes[0].toStdString();
        QStringDecoder gb18030("GB18030");
        ASSERT_TRUE(gb18030.isValid());
        EXPECT_TRUE(QString(gb18030(log)).contains(QStringLiteral("013-00000000  ") + zxtest::withoutIsolates(boxLine)))
            << log.toHex(' ').toStdString();
    }
}

// Names a user types, each the only text beyond ASCII of a project, opened
// with File > Open, as the file a new window starts with and as
// Project/Last.LED, then saved twice: the tree and the file keep the name as
// typed, and nothing is told at the open, whether the file names its
// encoding as this program writes it or not, as earlier builds wrote it
// (± is C2 B1 in UTF-8, 卤 in the code page; 通知 is E9 80 9A E7 9F A5).
// The first save writes the declaration of UTF-8 (Last.LED is saved to the
// name the save asks for). A file with the declaration is certain UTF-8:
// nothing is kept aside. One without it whose bytes are all characters of
// the code page too (every name here but the kana and the hangul, whose 15
// bytes end in one that pairs with nothing) is read as UTF-8 by a guess:
// the first save keeps the original byte for byte as NAME.bak and says so
// in a box, the second save keeps nothing more, and nor does a save after
// the saved file is opened again. Σ and ҽԺ are the screen names 危 (CE A3)
// and 医院 (D2 BD D4 BA) written in the code page and read as UTF-8.
TEST_F(MainWin, ATypedNameReadsBackAsTypedHoweverTheProjectIsOpened)
{
    open();
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const QByteArray plain = handProject({{{"CT", "2"}, {"CPK", "cR00"}, {"CTP", "0"}, {"CLFT", "0"}, {"CH", "16"},
                                           {"CW", "32"}, {"CFN", "Arial"}}});
    const struct {
        const char *name;
        bool codePageToo; // its bytes are all characters of the code page as well
    } names[] = {{"TEMP ±5°C", true}, {"Welcome to 10µs", true}, {"«Hi» ©®", true},  {"Price: °°", true},
                 {"§ ¼ ½ ² ³ º ª", true}, {"Écran Café", true},     {"Καλώς ήρθατε", true}, {"Вход", true},
                 {"こんにちは", false},    {"안녕하세요", false},     {"❤️ #️⃣ 😀", true},    {"大门", true},
                 {"通知", true},          {"Σ", true},              {"ҽԺ", true}};
    using enum OpenWay;
    for (const auto &[name, codePageToo] : names) {
        for (const bool declared : {true, false}) {
            for (const OpenWay way : {FileOpen, NewWindow, LastLed}) {
                SCOPED_TRACE(std::string(name) + (declared ? ", declared" : ", as earlier builds wrote it")
                             + (way == FileOpen ? ", File > Open" : way == NewWindow ? ", a new window" : ", Last.LED"));
                const QString path = way == LastLed ? lastLed() : pf(QStringLiteral("typed.LED"));
                const QString savedPath = pf(QStringLiteral("typed.LED"));
                const QByteArray bytes = (declared ? declaration : QByteArray())
                                         + QByteArray(plain).replace("<NM0>hall</NM0>", "<NM0>" + QByteArray(name) + "</NM0>");
                const auto baks = [this] {
                    QStringList found;
                    for (const QString &folder : {pf(QString()), pf(QStringLiteral("Project"))})
                        for (const QString &bak : QDir(folder).entryList({QStringLiteral("*.bak")}, QDir::Files))
                            found << QDir::cleanPath(folder + u'/' + bak);
                    return found;
                };
                for (const QString &bak : baks())
                    QFile::remove(bak);
                QFile::remove(savedPath);
                ASSERT_TRUE(zxtest::writeFile(path, bytes));
                boxes.clear();
                openAs(way, path);
                if (way != FileOpen) {
                    ASSERT_TRUE(zxtest::waitFor([this] { return w->activated() && w->isVisible(); }, 5000));
                    QCoreApplication::sendPostedEvents();
                    QCoreApplication::processEvents();
                }
                ASSERT_EQ(ProjectPath, path);
                const TreeNode *screen = node(QStringLiteral("R0"));
                ASSERT_NE(screen, nullptr);
                EXPECT_EQ(screen->Text(), QString::fromUtf8(name));
                boxes.removeAll(Text(txt::SaveProgramQuestion)); // asked before the open
                EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
                // The original kept by the first save, if any: the file opened.
                const bool guess = !declared && codePageToo;
                const QStringList kept = guess ? QStringList{path + QStringLiteral(".bak")} : QStringList();
                for (int save = 0; save < 2; ++save) {
                    SCOPED_TRACE(save == 0 ? "the first save" : "the second save");
                    boxes.clear();
                    dialogs = {savedPath};
                    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
                    ASSERT_EQ(ProjectPath, savedPath);
                    const QByteArray saved = zxtest::readFile(savedPath);
                    EXPECT_TRUE(saved.startsWith(declaration + "<VaDuv>")) << saved.left(80).toStdString();
                    EXPECT_TRUE(saved.contains("<NM0>" + QByteArray(name) + "</NM0>")) << saved.toStdString();
                    EXPECT_EQ(boxes, save == 0 && guess ? QStringList{Own(OwnText::OriginalKept).arg(kept.value(0))} : QStringList());
                    EXPECT_EQ(baks(), kept);
                    for (const QString &bak : kept)
                        EXPECT_EQ(zxtest::readFile(bak), bytes);
                }
                if (guess) {
                    // The saved file, opened again, is certain UTF-8.
                    openAs(NewWindow, savedPath);
                    ASSERT_TRUE(zxtest::waitFor([this] { return w->activated() && w->isVisible(); }, 5000));
                    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
                    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
                    EXPECT_EQ(baks(), kept);
                }
            }
        }
    }
}

// A new area of every kind (two of each), saved, opened again and saved with
// no edit in between, is written byte for byte as before, with the live area
// checks on and off, whichever way it is reopened: a new window started with
// the file, as the program's entry opens a file given on its command line,
// and then File > Open in that window, the window's events run each time
// before the save (its first activation and paints draw every area again).
TEST_F(MainWin, NewAreasOfEveryKindSaveTheSameBytesAfterAReopen)
{
    // The new areas' font, WenQuanYi Zen Hei at 16 pixels, measures the
    // lunar calendar's text of the test's day (2024-11-17: "  十月十七")
    // 55 pixels wide, off the 8-pixel grid the canvas puts widths on; and a
    // new timer counts 30 days, " 30天", 32 wide once drawn, where the
    // default sizing reckons 40 (5 cells of 8).
    const QString lunarText = QStringLiteral("  ") + zx::lunar::LunarDate(fakeNow.date()).section(u'|', 1);
    const int lunarWidth = zx::clocks::maxLineWidth(zx::clocks::AreaFont::fromSize(zx::fonts::defaultChineseFace(), 16).qfont(), lunarText);
    ASSERT_NE(lunarWidth % 8, 0) << lunarText.toStdString() << " measures " << lunarWidth;
    const auto sameBytes = [](const QByteArray &before, const QByteArray &after) {
        const QList<QByteArray> a = before.split('\n'), b = after.split('\n');
        for (int i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                ADD_FAILURE() << a.value(i).trimmed().toStdString() << " -> " << b.value(i).trimmed().toStdString();
    };
    // The window's events run: its first activation, the paints.
    const auto runEvents = [this] {
        ASSERT_TRUE(zxtest::waitFor([this] { return w->activated() && w->isVisible(); }, 5000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    for (const char *live : {"1", "0"}) {
        comm("RFRN", QLatin1String(live));
        // subtitle, rich text, table, picture, animation, dial, digital clock, timer, lunar calendar
        for (int button : {7, 8, 9, 10, 11, 12, 13, 14, 15}) {
            SCOPED_TRACE(std::string("RFRN=") + live + ", button " + std::to_string(button));
            startAnew(QString());
            runEvents();
            answers = {MsgResult::No};
            zxtest::actionNamed(*w, "mnuFileNew")->trigger();
            addProgramWith({button, button});
            runEvents();
            const QString path = pf(QStringLiteral("kind%1.LED").arg(button));
            ProjectPath = path;
            zxtest::actionNamed(*w, "mnuFileSave")->trigger();
            const QByteArray first = zxtest::readFile(path);
            ASSERT_FALSE(first.isEmpty());

            startAnew(QLatin1Char('"') + path + QLatin1Char('"'));
            runEvents();
            EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join(u'\n').toStdString();
            ASSERT_EQ(ProjectPath, path);
            zxtest::actionNamed(*w, "mnuFileSave")->trigger();
            sameBytes(first, zxtest::readFile(path));

            answers = {MsgResult::No};
            dialogs = {path};
            zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
            runEvents();
            EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join(u'\n').toStdString();
            zxtest::actionNamed(*w, "mnuFileSave")->trigger();
            sameBytes(first, zxtest::readFile(path));
        }
    }
}

// A screen side beyond any size a card drives (the longest side any card
// offers is 4096) is reported and replaced by a new screen's; the largest
// side loads as it stands.
TEST_F(MainWin, ScreenSizeNoCardDrivesIsReportedAndReplacedOnOpen)
{
    open();
    for (const zxtest::ScreenBoundCase &c : zxtest::screenBoundCases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        const QString path = pf(QStringLiteral("screen %1x%2.LED").arg(QLatin1String(c.width), QLatin1String(c.height)));
        ASSERT_TRUE(zxtest::writeFile(path, handProject({}, QLatin1String(c.width), QLatin1String(c.height))));
        boxes.clear();
        answers = {MsgResult::No};
        dialogs = {path};
        zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
        EXPECT_EQ(w->model.screen(0).Width, c.loadedWidth);
        EXPECT_EQ(w->model.screen(0).Height, c.loadedHeight);
        const QString width = QString::fromUtf8("W0：“%1”超出控制卡所能驱动的范围（0 到 4096），已改用 256").arg(QLatin1String(c.width));
        const QString height = QString::fromUtf8("H0：“%1”超出控制卡所能驱动的范围（0 到 4096），已改用 64").arg(QLatin1String(c.height));
        EXPECT_EQ(w->loadReport().contains(width), c.widthReplaced) << w->loadReport().join(u'\n').toStdString();
        EXPECT_EQ(w->loadReport().contains(height), c.heightReplaced) << w->loadReport().join(u'\n').toStdString();
        if (c.widthReplaced || c.heightReplaced) {
            EXPECT_TRUE(boxes.last().contains(c.widthReplaced ? width : height)) << boxes.last().toStdString();
            EXPECT_TRUE(openFaultsLog().contains(QStringLiteral("013-00000000  ") + (c.widthReplaced ? width : height)));
        }
    }
}

// A picture larger than any picture may be is refused in the user's
// language, naming the user's own file, not the working copy in Project/TMP,
// and the rule that refused it: a side above 16,383 pixels (20,000 x 1,000
// has pixels enough to spare), or more than 33,554,432 pixels in all
// (10,000 x 10,000 has no side too long).
TEST_F(MainWin, PictureTooLargeIsRefusedInTheUsersLanguageNamingTheUsersFile)
{
    open();
    const QString proj = pf(QStringLiteral("show"));
    QDir().mkpath(proj + QStringLiteral("/IMG"));
    ASSERT_TRUE(zxtest::writeFile(proj + QStringLiteral("/IMG/long.png"), pngHead(20000, 1000)));
    ASSERT_TRUE(zxtest::writeFile(proj + QStringLiteral("/IMG/wide.png"), pngHead(10000, 10000)));
    const QString path = proj + QStringLiteral("/big.LED");
    ASSERT_TRUE(zxtest::writeFile(
        path, handProject({{{"CT", "2"}, {"CPK", "cR00"}, {"CH", "16"}, {"CW", "32"}, {"CLOC", "long.png"}},
                           {{"CT", "8"}, {"CPK", "cR00"}, {"CH", "16"}, {"CW", "32"}, {"CTXT", "wide.png"}}})));
    const struct {
        int lan;
        const char *big, *wide;
    } lines[] = {
        {0, "图片 %1 太大（20,000 × 1,000 像素），图片每边最多 16,383 像素",
         "图片 %1 太大（10,000 × 10,000 = 100,000,000 像素），一张图片最多 33,554,432 像素"},
        {1, "圖片 %1 太大（20,000 × 1,000 像素），圖片每邊最多 16,383 像素",
         "圖片 %1 太大（10,000 × 10,000 = 100,000,000 像素），一張圖片最多 33,554,432 像素"},
        {2, "picture %1 is too large (20,000 × 1,000 pixels); a picture may have at most 16,383 pixels on a side",
         "picture %1 is too large (10,000 × 10,000 = 100,000,000 pixels); a picture may have at most 33,554,432 pixels"},
    };
    for (const auto &[lan, bigLine, wideLine] : lines) {
        LanIndex = lan;
        boxes.clear();
        answers = {MsgResult::No};
        dialogs = {path};
        zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
        ASSERT_FALSE(boxes.isEmpty());
        const QString box = boxes.last();
        const QString big = QString::fromUtf8(bigLine), wide = QString::fromUtf8(wideLine);
        for (const QString &line : {big.arg(proj + QStringLiteral("/IMG/long.png")),
                                    wide.arg(proj + QStringLiteral("/IMG/wide.png"))}) {
            EXPECT_TRUE(box.contains(u'\n' + line)) << box.toStdString();
            EXPECT_TRUE(openFaultsLog().contains(QStringLiteral("013-00000000  ") + line)) << line.toStdString();
        }
        EXPECT_FALSE(box.contains(QStringLiteral("TMP"))) << box.toStdString();
    }
}

// A picture whose file cannot be read (text under a picture's name), and a
// table's picture alike, is reported when the project opens and keeps its
// name as a missing one does: saved elsewhere, the project names it as
// written and its folder holds it.
TEST_F(MainWin, AnUnreadablePictureKeepsItsNameWhenSavedElsewhere)
{
    open();
    w.reset();
    const QString proj = pf(QStringLiteral("show"));
    QDir().mkpath(proj + QStringLiteral("/IMG"));
    ASSERT_TRUE(zxtest::writeFile(proj + QStringLiteral("/IMG/shop logo.png"), "no picture here"));
    ASSERT_TRUE(zxtest::writeFile(proj + QStringLiteral("/IMG/prices.bmp"), "no table picture either"));
    ASSERT_TRUE(zx::editors::saveGridFile(proj + QStringLiteral("/IMG/prices.grid"), zx::editors::GridTable()));
    const QString path = proj + QStringLiteral("/shop.LED");
    ASSERT_TRUE(zxtest::writeFile(
        path, handProject({{{"CT", "2"}, {"CPK", "cR00"}, {"CH", "16"}, {"CW", "32"}, {"CLOC", "shop logo.png"}},
                           {{"CT", "8"}, {"CPK", "cR00"}, {"CTP", "16"}, {"CH", "16"}, {"CW", "32"}, {"CLOC", "prices.grid"}, {"CTXT", "prices.bmp"}}})));

    // Started with the file.
    w = std::make_unique<frmMain>();
    w->model.screens() = start.screens();
    w->setCommandLine(path);
    w->setDialogs(&userDialogs);
    w->loadWindow(true);
    ASSERT_EQ(w->loadReport().size(), 2) << w->loadReport().join(u'\n').toStdString();
    EXPECT_TRUE(w->loadReport().first().contains(QStringLiteral("shop logo.png"))) << w->loadReport().first().toStdString();
    EXPECT_TRUE(w->loadReport().last().contains(QStringLiteral("prices.bmp"))) << w->loadReport().last().toStdString();

    dialogs = {pf(QStringLiteral("moved/shop.LED"))};
    zxtest::actionNamed(*w, "lcw")->trigger();
    ASSERT_EQ(ProjectPath, pf(QStringLiteral("moved/shop.LED")));
    EXPECT_TRUE(zxtest::readFile(ProjectPath).contains("<CLOC0>shop logo.png</CLOC0>"));
    EXPECT_EQ(zxtest::readFile(pf(QStringLiteral("moved/IMG/shop logo.png"))), QByteArray("no picture here"));
    // A table's picture that cannot be read keeps its name the same way.
    EXPECT_TRUE(zxtest::readFile(ProjectPath).contains("<CTXT1>prices.bmp</CTXT1>"));
    EXPECT_EQ(zxtest::readFile(pf(QStringLiteral("moved/IMG/prices.bmp"))), QByteArray("no table picture either"));
}

// Media found only as FIFOs beside the project, none in its IMG folder, each
// stored by its bare name as a saved project stores it: the picture
// "logo 1.bmp" of area 1, a dial, an animation, a table's file and picture, a
// rich text's file and page, and the program's background. Opened with
// File > Open, the project is saved with 保存 and with 另存为 into another
// folder: every file written (and Last.LED, its copy) stores each medium by
// its name as written, not by the path of this machine it was found at, and
// no FIFO is opened to read.
TEST_F(MainWin, MediaFoundOnlyAsFifosBesideTheProjectAreSavedByTheirNames)
{
    open();
    ASSERT_TRUE(QDir().mkpath(pf(QStringLiteral("show"))));
    ASSERT_TRUE(QDir().mkpath(pf(QStringLiteral("elsewhere"))));
    const QStringList files = {QStringLiteral("dial face.bmp"), QStringLiteral("logo 1.bmp"),  QStringLiteral("anim 1.gif"),
                               QStringLiteral("price list.grd"), QStringLiteral("grid 7.bmp"), QStringLiteral("text 1.rtf"),
                               QStringLiteral("page 1.bmp"),     QStringLiteral("back 1.gif")};
    QStringList fifos;
    for (const QString &f : files)
        fifos << pf(QStringLiteral("show/") + f);
    zxtest::FifoWatch watch(fifos);
    ASSERT_TRUE(watch.ok());
    // As the file holds them: a content text's blanks coded.
    const QList<std::pair<const char *, const char *>> stored = {
        {"CLOC0", "dial face.bmp"},  {"CLOC1", "logo 1.bmp"},           {"CLOC2", "anim 1.gif"},
        {"CLOC3", "price list.grd"}, {"CTXT3", "grid_CHR(_32_)_7.bmp"}, {"CLOC4", "text 1.rtf"},
        {"CTXT4", "page_CHR(_32_)_1.bmp"}, {"PBKPATH00", "back 1.gif"}};
    const QList<QList<std::pair<const char *, QString>>> kinds = {
        areaInRow(0, "3") << std::pair{"CLOC", "dial face.bmp"},
        areaInRow(1, "2") << std::pair{"CLOC", "logo 1.bmp"},
        areaInRow(2, "5") << std::pair{"CLOC", "anim 1.gif"},
        areaInRow(3, "8") << std::pair{"CLOC", "price list.grd"} << std::pair{"CTXT", "grid_CHR(_32_)_7.bmp"},
        areaInRow(4, "9") << std::pair{"CLOC", "text 1.rtf"} << std::pair{"CTXT", "page_CHR(_32_)_1.bmp"},
    };
    const QString path = pf(QStringLiteral("show/fifos.LED"));
    ASSERT_TRUE(zxtest::writeFile(path, handProject(kinds, "128", "32",
                                                    "    <PBKGIF00>True</PBKGIF00>\r\n    <PBKPATH00>back 1.gif</PBKPATH00>\r\n")));
    const auto storedAsWritten = [&](const QString &file) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray saved = zxtest::readFile(file);
        ASSERT_TRUE(saved.startsWith("<?xml")) << saved.left(200).toStdString();
        for (const auto &[key, name] : stored)
            EXPECT_TRUE(saved.contains("<" + QByteArray(key) + ">" + name + "</" + key + ">"))
                << key << " in " << saved.toStdString();
    };
    answers = {MsgResult::No};
    dialogs = {path};
    zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
    ASSERT_EQ(ProjectPath, path);
    ASSERT_EQ(areas(), int(kinds.size()));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

    zxtest::chooseMenuItem(zxtest::named<QMenu>(*w, "mnuFile"), zxtest::actionNamed(*w, "mnuFileSave"));
    ASSERT_EQ(ProjectPath, path);
    storedAsWritten(path);
    storedAsWritten(lastLed());

    const QString moved = pf(QStringLiteral("elsewhere/fifos.LED"));
    dialogs = {moved};
    zxtest::chooseMenuItem(zxtest::named<QMenu>(*w, "mnuFile"), zxtest::actionNamed(*w, "lcw"));
    ASSERT_EQ(ProjectPath, moved) << boxes.join(u'\n').toStdString();
    storedAsWritten(moved);
    storedAsWritten(lastLed());
    EXPECT_EQ(watch.readers(), 0);
}

// A project naming media that are no regular files (FIFOs, and a folder
// under a picture's name) by their whole paths, and a FIFO by its bare name
// beside the project file (as a saved project names its media): opened with
// File > Open, and started with it, no FIFO is ever opened to read (an open
// of one waits for a writer that never comes). The report names each as no
// regular file, and as nothing else (not missing), the one found beside the
// project by the path it was found at; Save As keeps every name as written;
// 发送 names the picture's file as no regular file.
TEST_F(MainWin, MediaThatAreNoRegularFilesAreToldAndNeverRead)
{
    open();
    const QString media = pf(QStringLiteral("pipes 管道"));
    ASSERT_TRUE(QDir().mkpath(media + QStringLiteral("/folder.bmp")));
    ASSERT_TRUE(QDir().mkpath(pf(QStringLiteral("show"))));
    const QStringList names = {QStringLiteral("pic.fifo"),  QStringLiteral("dial.fifo"),    QStringLiteral("anim.fifo"),
                               QStringLiteral("grid.fifo"), QStringLiteral("gridpic.fifo"), QStringLiteral("text.fifo"),
                               QStringLiteral("page.fifo"), QStringLiteral("back.gif")};
    QStringList fifos;
    for (const QString &n : names)
        fifos << media + u'/' + n;
    const QString beside = pf(QStringLiteral("show/pic.bmp"));
    fifos << beside;
    zxtest::FifoWatch watch(fifos);
    ASSERT_TRUE(watch.ok());
    const auto at = [&](const char *name) { return media + u'/' + QLatin1String(name); };
    // A content text holds its blanks coded, as the program writes them.
    const auto coded = [&](const char *name) { return at(name).replace(u' ', QStringLiteral("_CHR(_32_)_")); };
    QList<QList<std::pair<const char *, QString>>> stored = {
        areaInRow(0, "2") << std::pair{"CLOC", at("pic.fifo")},
        areaInRow(1, "3") << std::pair{"CLOC", at("dial.fifo")},
        areaInRow(2, "5") << std::pair{"CLOC", at("anim.fifo")},
        areaInRow(3, "8") << std::pair{"CLOC", at("grid.fifo")} << std::pair{"CTXT", coded("gridpic.fifo")},
        areaInRow(4, "9") << std::pair{"CLOC", at("text.fifo")} << std::pair{"CTXT", coded("page.fifo")},
        areaInRow(5, "2") << std::pair{"CLOC", at("folder.bmp")},
        areaInRow(6, "2") << std::pair{"CLOC", QStringLiteral("pic.bmp")},
    };
    const QString path = pf(QStringLiteral("show/pipes.LED"));
    ASSERT_TRUE(zxtest::writeFile(path, handProject(stored, "128", "32",
                                                    "    <PBKGIF00>True</PBKGIF00>\r\n    <PBKPATH00>"
                                                        + at("back.gif").toUtf8() + "</PBKPATH00>\r\n")));
    QStringList expected;
    for (const QString &f : fifos + QStringList{at("folder.bmp")})
        expected << QString::fromUtf8("%1 不是普通文件（而是管道、套接字、设备或文件夹），没有读取").arg(f);
    expected.sort();

    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "started with the file" : "opened with File > Open");
        boxes.clear();
        if (started) {
            w.reset();
            w = std::make_unique<frmMain>();
            w->model.screens() = start.screens();
            w->setCommandLine(path);
            w->setDialogs(&userDialogs);
            w->loadWindow(true);
        } else {
            answers = {MsgResult::No};
            dialogs = {path};
            zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
        }
        QStringList report = w->loadReport();
        report.sort();
        EXPECT_EQ(report, expected);
        ASSERT_EQ(areas(), 7);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QApplication::processEvents();

        // Saved elsewhere, the names stay as the project wrote them.
        const QString moved = pf(QStringLiteral("moved %1/pipes.LED").arg(int(started)));
        QDir().mkpath(QFileInfo(moved).absolutePath());
        dialogs = {moved};
        zxtest::actionNamed(*w, "lcw")->trigger();
        ASSERT_EQ(ProjectPath, moved) << boxes.join(u'\n').toStdString();
        const QByteArray saved = zxtest::readFile(moved);
        for (const auto &[key, written] :
             {std::pair{"CLOC0", at("pic.fifo")}, std::pair{"CLOC2", at("anim.fifo")},
              std::pair{"CTXT3", coded("gridpic.fifo")}, std::pair{"CTXT4", coded("page.fifo")},
              std::pair{"CLOC5", at("folder.bmp")}, std::pair{"PBKPATH00", at("back.gif")},
              std::pair{"CLOC6", QStringLiteral("pic.bmp")}})
            EXPECT_TRUE(saved.contains("<" + QByteArray(key) + ">" + written.toUtf8() + "</")) << key;

        // 发送 refuses the picture before the card hears anything.
        TreeNode *picture = nullptr;
        for (TreeNode *n : w->model.tree->Nodes())
            if (n->Key().startsWith(u'm') && n->Tag.toInt() == 1)
                picture = n;
        ASSERT_TRUE(picture);
        zxpeer::SimCard card;
        zxtest::cardOnTcp(project().currentScreenRecord(), card);
        boxes.clear();
        zxtest::clickTool(*w, "tb_sent");
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes.first(), QString::fromUtf8("“%1”的文件不是普通文件：%2\n节目没有发送。请修改或删除这个区域后再发送。")
                                     .arg(picture->Text(), at("pic.fifo")));
        EXPECT_EQ(card.connections(), 0);
        // The preview plays the program's background animation, a FIFO.
        zxtest::clickTool(*w, "tb_pre");
        EXPECT_TRUE(w->preview().running());
        zxtest::clickTool(*w, "tb_stop");
        EXPECT_EQ(watch.readers(), 0);
    }

    // A FIFO named as the project file itself is refused unread.
    boxes.clear();
    answers = {MsgResult::No};
    dialogs = {fifos.first()};
    zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().contains(
        QString::fromUtf8("\n无法打开节目文件 %1：不是普通文件（而是管道、套接字、设备或文件夹）\n").arg(fifos.first())))
        << boxes.last().toStdString();
    EXPECT_EQ(watch.readers(), 0);
}
