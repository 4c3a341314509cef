// Saving and loading whole projects: a hand-written file in the exact format,
// round trips of every content kind, damaged files, and copy and paste with
// media files.
#include "model_fixture.h"
#include "project/ProjectModel.h"
#include "platform/errors.h"
#include "project/ProjectFile.h"
#include "tests/common/testutil.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include "app/base64.h"
#include <QImage>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <tuple>

using namespace zx;

namespace {

struct ProjectIO : ModelFixture {
    QTemporaryDir dir;

    QString copyFixture(const QString &name)
    {
        const QString target = dir.filePath(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QStringLiteral(ZX_FIXTURES "/project/") + name, target));
        return target;
    }
    static void writePicture(const QString &path, int w = 8, int h = 8)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(path, "BMP"));
    }
    void writeMedia(const QString &folder)
    {
        QDir().mkpath(folder);
        writePicture(folder + "/pic.bmp");
        writePicture(folder + "/sky.bmp");
        writePicture(folder + "/grid.bmp");
        writePicture(folder + "/page0.bmp");
        writePicture(folder + "/page1.bmp");
        zxtest::writeFile(folder + "/anim.gif", "GIF89a");
        zxtest::writeFile(folder + "/grid.tbl", "table");
        zxtest::writeFile(folder + "/text.rtf", "{\\rtf1 hello}");
    }
    bool load(const QString &path)
    {
        w->ClearProject();
        ProjectPath = path;
        return w->LoadProject(path);
    }
};

TEST_F(ProjectIO, HandWrittenFileLoadsIntoTheExpectedTreeAndSavesBackToTheSameBytes)
{
    const QString path = copyFixture("Hand.LED");
    writeMedia(dir.filePath("IMG"));
    // Live checks off: areas are not drawn while loading.
    w->model.liveChecks = false;
    // The border step list starts with card 17's four steps and multi-send
    // off; the load fits the window to the card of screen 0, the first
    // present (83), and turns multi-send on for Scs 2.
    QComboBox *steps = w->list(zx::ui::PanelList::ProgramBorderHeight);
    QAction *multiSend = w->findChild<QAction *>("mnu_mult");
    ASSERT_TRUE(steps && multiSend);
    steps->clear();
    steps->addItems({"1", "2", "3", "4"});
    multiSend->setEnabled(false);
    ASSERT_TRUE(load(path));
    EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join("\n").toStdString();
    EXPECT_EQ(steps->count(), 8); // the border steps of card 83
    EXPECT_TRUE(multiSend->isEnabled());

    QStringList keys;
    for (TreeNode *n : w->model.tree->Nodes())
        keys << n->Key();
    EXPECT_EQ(keys, QStringList({"Root", "R0", "R3", "cR00", "cR02", "cR31", "m_cR00_1", "m_cR00_2", "m_cR02_3",
                                 "m_cR02_4", "m_cR31_5", "m_cR31_6", "m_cR31_7", "m_cR31_8", "m_cR31_9"}));
    EXPECT_EQ(node("R0")->Text(), QString::fromUtf8("主屏"));
    EXPECT_EQ(node("R3")->Text(), Text(453) + "3"); // empty name: the default text, the record keeps ""
    EXPECT_EQ(node("cR02")->Text(), Text(454) + "2");
    EXPECT_EQ(w->model.areasOf("cR31"), QVector<int>({5, 6, 7, 8, 9}));
    EXPECT_EQ(node("m_cR00_2")->Text(), ContentKindPrefix(3) + "0");
    EXPECT_EQ(node("m_cR31_9")->Text(), ContentKindPrefix(9) + "0");

    const ScreenRecord &s0 = project().screen(0), &s3 = project().screen(3);
    EXPECT_EQ(s0.InUse, 1);
    EXPECT_EQ(s3.InUse, 1);
    EXPECT_EQ(project().screen(1).InUse, 0);
    EXPECT_EQ(Settings.Scs, 2);
    EXPECT_EQ(Settings.BT, 2);
    EXPECT_FLOAT_EQ(s0.LedRL, 2.5f);
    EXPECT_EQ(s0.CC, 4);
    EXPECT_EQ(s3.CC, 5);
    EXPECT_EQ(s0.PC, 2);
    EXPECT_EQ(s3.sAddr, 5);
    EXPECT_EQ(s3.CtrName, "");
    EXPECT_EQ(s0.ProgramMax, 1000);
    EXPECT_EQ(s0.AreaMax, 8);
    EXPECT_EQ(w->model.remark(0), "lobby & hall");
    EXPECT_EQ(s3.STRBR, "7:00,10|19:00,3");
    EXPECT_EQ(s0.Programs[2].PT, 3);
    EXPECT_EQ(s0.Programs[2].PBKPATH, dir.filePath("IMG/sky.bmp"));
    EXPECT_EQ(s0.Programs[1].PT, 0);

    ucLed *sub = area(1);
    EXPECT_EQ(sub->GetstrMsgs(), QStringList({"Hello world", QString::fromUtf8("第二条")}));
    sub->ShowMsg(1);
    EXPECT_EQ(sub->FontSize(), 24);
    EXPECT_EQ(sub->TimeOfShow(), 10);
    EXPECT_EQ(sub->SingleCenter(), -1);
    sub->ShowMsg(0);
    EXPECT_EQ(sub->ForeColor(), 0x00FFFF);
    EXPECT_TRUE(sub->FontBold());
    EXPECT_EQ(area(3)->Loc(), folder::inProgramFolder("Project/TMP/pic.bmp"));
    EXPECT_TRUE(QFile::exists(folder::inProgramFolder("Project/IMG/pic.bmp")));
    EXPECT_EQ(area(4)->PrtMsg(), QString::fromUtf8("2025-01-01 00:00:00|1|0|0|0|1|12|12|天|时|分|秒|0|0"));
    // The timer (stored 64 x 16, its font 12 pixels high) takes the size of
    // its text, as its first drawing gives it: one line high.
    EXPECT_EQ(area(4)->pos(), QPoint(64, 0));
    EXPECT_EQ(area(4)->height(), 12);
    EXPECT_EQ(area(6)->SteppedDelay(), 7);
    expectConsistent();

    // the selection ends on the first area
    EXPECT_EQ(w->model.selectedArea(), area(1));
    EXPECT_EQ(project().currentScreen(), 0);

    // A digital clock, timer or lunar calendar sizes itself to its text (the
    // area control's own rule), undrawn too, so its stored size gives way to
    // the size its text needs with the test fonts; every other byte must
    // come back as written.
    QByteArray original = zxtest::readFile(path);
    for (const auto &[k, i, h, wd] : {std::tuple{"3", 4, "16", "64"}, {"4", 5, "16", "64"}, {"6", 7, "16", "48"}}) {
        ASSERT_TRUE(ucLed::SizesItself(area(i)->CtrlStyle()));
        const QByteArray key(k);
        original.replace("<CH" + key + ">" + h + "</CH" + key + ">",
                         "<CH" + key + ">" + QByteArray::number(area(i)->height()) + "</CH" + key + ">");
        original.replace("<CW" + key + ">" + wd + "</CW" + key + ">",
                         "<CW" + key + ">" + QByteArray::number(area(i)->width()) + "</CW" + key + ">");
    }
    // The clock's short dial text is completed with the defaults on load.
    original.replace(QString::fromUtf8("<CDIAL1>1,北京|1,YYYY-MM-DD|1,星期|0,0</CDIAL1>").toUtf8(),
                     QString::fromUtf8("<CDIAL1>1,北京|1,YYYY-MM-DD|1,星期|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0</CDIAL1>")
                         .toUtf8());
    // The save names UTF-8 in the declaration that the file, written as
    // earlier builds wrote projects, lacks.
    original.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    const QByteArray again = w->model.projectBytes();
    EXPECT_EQ(again, original);
    if (again != original) {
        const QList<QByteArray> a = again.split('\n'), b = original.split('\n');
        for (int i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                ADD_FAILURE() << "line " << i + 1 << ": " << a[i].toStdString() << " <> " << b[i].toStdString();
    }
}

TEST_F(ProjectIO, EmptyProjectHoldsOnlyTheHeader)
{
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "<VaDuv>\r\n"
                                "    <VERSION>3.1</VERSION>\r\n"
                                "    <Scs>1</Scs>\r\n"
                                "    <SDMD>0</SDMD>\r\n"
                                "    <BT>2</BT>\r\n"
                                "    <CMSGC>0</CMSGC>\r\n"
                                "</VaDuv>\r\n";
    Settings.Scs = 1;
    Settings.SendMode = 0;
    Settings.BT = 2;
    const QString path = dir.filePath("empty.LED");
    w->model.save(path);
    EXPECT_EQ(zxtest::readFile(path), expected);
}

TEST_F(ProjectIO, EveryKindSurvivesSaveLoadSaveByteForByte)
{
    addScreen(0, 83, 256, 64, 1);
    addScreen(2, 84, 128, 32);
    addScreen(7, 83, 64, 16);
    Settings.Scs = 3;
    project().screen(2).CtrName = "Side screen";
    w->model.setRemark(2, "<remark> & \"quotes\"");
    w->model.select(node("R0"));
    w->AddProgram();
    w->AddProgram();
    w->model.select(node("R2"));
    w->AddProgram();
    w->model.select(node("R7"));
    w->AddProgram();

    const QString img = folder::inProgramFolder("Project/IMG");
    writeMedia(img);
    for (int kind = 1; kind <= 9; ++kind)
        addArea(kind <= 5 ? "cR00" : "cR01", kind);
    addArea("cR20", 1);
    addArea("cR70", 6);
    // content and media as the panels and editors leave them
    ucLed *sub = area(1);
    sub->setPrtMsg("  spaced  message ");
    sub->AddMsg(QString::fromUtf8("第二条"));
    sub->setFontSize(24);
    sub->setTimeOfShow(9);
    sub->AddMsg("third & <last>");
    sub->setSingleCenter(-1);
    area(2)->LoadPic(img + "/pic.bmp");
    area(5)->LoadAnimatedGIF_File(img + "/anim.gif");
    area(8)->setLoc(img + "/grid.tbl");
    area(8)->LoadPic(img + "/grid.bmp");
    area(9)->setTmpFileLoc(img + "/text.rtf");
    area(9)->setTmpFileMsg(img + "/page0.bmp|" + img + "/page1.bmp");
    project().screen(0).Programs[1].PBKGIF = true;
    project().screen(0).Programs[1].PBKPATH = img + "/sky.bmp";

    const QString path = folder::inProgramFolder("Project/Last.LED");
    w->model.save(path);
    QByteArray first = zxtest::readFile(path);
    ASSERT_TRUE(load(path));
    // A lunar calendar sizes itself to its text whenever it is drawn, so the
    // 8-dot width that selecting it gave way to the width of its text.
    ASSERT_EQ(area(7)->CtrlStyle(), 7);
    const qsizetype cw = first.indexOf("<CW6>"), cwEnd = first.indexOf("</CW6>", cw);
    ASSERT_GT(cw, 0);
    ASSERT_GT(cwEnd, cw);
    first.replace(cw + 5, cwEnd - cw - 5, QByteArray::number(area(7)->width()));
    EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join("\n").toStdString();
    expectConsistent();
    const QByteArray second = w->model.projectBytes();
    EXPECT_EQ(second, first);
    if (second != first) {
        const QList<QByteArray> a = second.split('\n'), b = first.split('\n');
        for (int i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                ADD_FAILURE() << "line " << i + 1 << ": " << a[i].toStdString() << " <> " << b[i].toStdString();
    }
    const projectfile::Document doc = projectfile::Document::parse(second);
    EXPECT_EQ(doc.text("CMSGC"), "11");
    EXPECT_EQ(doc.text("C0TXT0"), "_CHR(_32_)__CHR(_32_)_spaced_CHR(_32_)__CHR(_32_)_message_CHR(_32_)_");
    EXPECT_EQ(doc.text("CLOC1"), "pic.bmp");
    EXPECT_EQ(doc.text("CTXT8"), "page0.bmp|page1.bmp");
    EXPECT_EQ(doc.text("PBKPATH01"), "sky.bmp");
}

TEST_F(ProjectIO, MissingOrForeignFileGivesFalseAndTheDefaultScreen)
{
    EXPECT_FALSE(load(dir.filePath("nothing.LED")));
    EXPECT_EQ(messages, QStringList{Text(628)});
    EXPECT_EQ(w->model.tree->Count(), 2);
    EXPECT_NE(node("R0"), nullptr);

    const QString foreign = dir.filePath("foreign.LED");
    zxtest::writeFile(foreign, "<Other><H0>32</H0></Other>");
    messages.clear();
    EXPECT_FALSE(load(foreign));
    EXPECT_EQ(messages, QStringList{Text(628)});
    EXPECT_EQ(w->model.tree->Count(), 2);
}

TEST_F(ProjectIO, DamagedFileLoadsWhatItCanAndReportsTheRest)
{
    LanIndex = 2; // the report lines in English
    const QString path = copyFixture("Damaged.LED");
    ASSERT_TRUE(load(path));
    const QString report = w->loadReport().join("\n");
    // bad numbers take their defaults
    EXPECT_EQ(project().screen(0).Width, 768);
    EXPECT_TRUE(report.contains("W0")) << report.toStdString();
    // a slot that is not a number, one out of range, one without play type
    EXPECT_TRUE(report.contains(zxtest::isolated("\"{x}\""))) << report.toStdString();
    EXPECT_TRUE(report.contains(zxtest::isolated("\"{2000}\""))) << report.toStdString();
    EXPECT_TRUE(report.contains("slot 5")) << report.toStdString();
    EXPECT_EQ(node("cR05"), nullptr);
    // colliding keys: screen 1 slot 13 and screen 11 slot 3
    EXPECT_NE(node("cR113"), nullptr);
    EXPECT_EQ(node("cR113")->Parent()->Key(), "R1");
    EXPECT_TRUE(report.contains("cR113")) << report.toStdString();
    EXPECT_EQ(project().screen(11).Programs[3].PT, 0);
    // unknown kind, unknown program
    EXPECT_TRUE(report.contains("unknown kind 42")) << report.toStdString();
    EXPECT_TRUE(report.contains("cR99")) << report.toStdString();
    // what was sound is there
    EXPECT_NE(node("m_cR00_1"), nullptr);
    EXPECT_NE(node("m_cR113_2"), nullptr);
    EXPECT_EQ(w->model.tree->Count(), 8);
    expectConsistent();
    // counts are those of what was built, not the stored ones (absent: 0)
    EXPECT_EQ(project().screen(0).PC, 1);
    EXPECT_EQ(project().screen(0).CC, 1);
    EXPECT_EQ(project().screen(1).CC, 1);
    EXPECT_EQ(project().screen(11).PC, 0);
    EXPECT_TRUE(report.contains("corrected")) << report.toStdString();
    // a damaged number inside a message
    EXPECT_EQ(area(1)->GetstrMsgs(), QStringList{"ok"});
    EXPECT_EQ(area(1)->FontSize(), 16);
    EXPECT_TRUE(report.contains("C0FS0")) << report.toStdString();
}

TEST_F(ProjectIO, AbsentKeysTakeTheirDefaults)
{
    // Only the keys without which nothing loads: a screen's height, its
    // program list and the program's play type, and each area's program.
    Settings.Scs = 9;
    Settings.SendMode = 3;
    Settings.BT = 5;
    w->model.liveChecks = false;
    ASSERT_TRUE(load(copyFixture("Defaults.LED")));

    EXPECT_EQ(Settings.Scs, 1);
    EXPECT_EQ(Settings.SendMode, 0);
    EXPECT_EQ(Settings.BT, 0);
    const ScreenRecord &s = project().screen(0);
    EXPECT_EQ(s.CtrName, Text(453) + "0");
    EXPECT_EQ(node("R0")->Text(), Text(453) + "0");
    EXPECT_EQ(s.CurType, 83); // 0 is no model
    EXPECT_EQ(s.Height, 32);
    EXPECT_EQ(s.Width, 768);
    EXPECT_EQ(s.LedH, 2);
    EXPECT_FLOAT_EQ(s.LedRL, 1.0f);
    EXPECT_FLOAT_EQ(s.LedSM, 5.0f);
    const struct {
        QString value, expected;
    } texts[] = {{s.KJSJ1, "7:00"}, {s.GJSJ1, "12:00"}, {s.KJSJ2, "14:00"},  {s.GJSJ2, "22:00"},
                 {s.TT, "0"},       {s.STIP, "255.255.255.255"},             {s.STPORT, "8003"},
                 {s.STRBR, ""},     {s.GPRSMK, ""},       {w->model.remark(0), ""}};
    for (const auto &t : texts)
        EXPECT_EQ(t.value, t.expected);
    // (SMFS 0 is no scanning of the card: selecting the screen puts the
    // card's first scanning there, so it is not among these.)
    for (qint32 v : {qint32(s.sAddr), qint32(s.Type), qint32(s.LedType), qint32(s.LedPnt), qint32(s.LedJX),
                     qint32(s.LedSJ), qint32(s.LedOE), qint32(s.Btns), qint32(s.MaxH), qint32(s.MaxW),
                     qint32(s.LedSMFSMX), qint32(s.ZDKJ1), qint32(s.ZDKJ2), qint32(s.TJS),
                     qint32(s.TBZ), qint32(s.TSX), qint32(s.TH), qint32(s.TS), qint32(s.BR), qint32(s.NMODE),
                     qint32(s.GPRSBT), qint32(s.SetPra)})
        EXPECT_EQ(v, 0);

    const ProgramRecord &p = s.Programs[0];
    EXPECT_EQ(p.PK, "cR00");
    EXPECT_EQ(p.PT, 2);
    EXPECT_EQ(p.PP, "10000000000000000|21111111|3000000000000|4300"); // an absent schedule is completed
    EXPECT_EQ(p.PHBT, 1);
    EXPECT_EQ(p.PBKZSD, 1);
    EXPECT_EQ(p.PHB + p.PHBS + p.PHBH + p.PHBY + p.PHBBC + p.PHBST, 0);
    EXPECT_FALSE(p.PBKGIF || p.PBKFX || p.PBKXH);

    // area 0: no CT, so a subtitle; its messages are those of area 7 named
    // by its CTXT, all absent, so one message of defaults
    ucLed *sub = area(1);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->CtrlStyle(), 1);
    EXPECT_EQ(sub->GetstrMsgs(), QStringList{Text(564)});
    EXPECT_EQ(sub->FontSize(), 16);
    EXPECT_EQ(sub->FontName(), DefaultFont);
    EXPECT_EQ(sub->ForeColor(), 0x0000FF);
    EXPECT_EQ(sub->StyleOfEnter(), 17);
    EXPECT_EQ(sub->SpeedOfEnter(), 1);
    EXPECT_EQ(sub->StyleOfShow(), 17);
    EXPECT_EQ(sub->TimeOfShow(), 5);
    EXPECT_EQ(sub->StyleOfExit(), 1);
    EXPECT_EQ(sub->SpeedOfExit(), 1);
    EXPECT_EQ(sub->HBYS(), 12);
    EXPECT_EQ(sub->HBStyle(), 0);
    EXPECT_FALSE(sub->HasHB() || sub->FontBold() || sub->FontItalic() || sub->FontUnderLine());
    EXPECT_EQ(sub->SingleCenter(), 0);

    // a timer: the area keys of the other kinds
    ucLed *timer = area(2);
    EXPECT_EQ(timer->FontSize(), 12);
    EXPECT_EQ(timer->FontName(), DefaultFont);
    EXPECT_EQ(timer->ForeColor(), 0x0000FF);
    EXPECT_EQ(timer->StyleOfEnter(), 1);
    EXPECT_EQ(timer->SpeedOfEnter(), 1);
    EXPECT_EQ(timer->StyleOfShow(), 1);
    EXPECT_EQ(timer->TimeOfShow(), 1);
    EXPECT_EQ(timer->StyleOfExit(), 1);
    EXPECT_EQ(timer->SpeedOfExit(), 1);
    EXPECT_EQ(timer->HBYS(), 12);
    EXPECT_FALSE(timer->HasHB());

    ucLed *pic = area(3);
    EXPECT_FALSE(pic->IsFX());
    EXPECT_EQ(pic->StretchPic(), 0);
    EXPECT_FALSE(pic->xh());

    // an analog clock: the dial default, completed, and the 12-item clock text
    ucLed *dial = area(4);
    EXPECT_EQ(dial->DialStyle(),
              QString::fromUtf8("0,北京|0,YYYY-MM-DD|0,xq|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0"));
    EXPECT_EQ(dial->PrtMsg(), "12|12|12|12|12|2|3|2|2|0|0|0");
    EXPECT_EQ(dial->FontSize(), 12);

    // rich text: the frame delay
    EXPECT_EQ(area(5)->SteppedDelay(), 50);

    // the counts are those built
    EXPECT_EQ(s.PC, 1);
    EXPECT_EQ(s.CC, 5);
    expectConsistent();
}

TEST_F(ProjectIO, DuplicateMediaAreNamedByTheEncodedTimeStamp)
{
    addScreen(0);
    w->model.select(node("R0"));
    w->AddProgram();
    const QString img = folder::inProgramFolder("Project/IMG");
    writeMedia(img);
    const int r = addArea("cR00", 9);
    area(r)->setLoc(img + "/text.rtf");
    area(r)->setPrtMsg(img + "/page0.bmp|" + img + "/page1.bmp");

    const QDateTime before = QDateTime::currentDateTime();
    w->areaCommands().copy(r, 0);
    const QDateTime after = QDateTime::currentDateTime();
    // the stamp is yyMMddHHmmss (hours 00 to 23) of a moment of the copy
    auto stampOf = [](const QString &path, const QString &tail) {
        const QString name = QFileInfo(path).fileName();
        EXPECT_TRUE(name.endsWith(tail)) << name.toStdString();
        return DecodeText(name.left(name.size() - tail.size()));
    };
    auto inCopy = [&](const QString &stamp) {
        const QString a = before.toString("yyMMddHHmmss"), b = after.toString("yyMMddHHmmss");
        return stamp == a || stamp == b;
    };
    const QString loc = w->model.copyBuffer->Loc();
    EXPECT_EQ(QFileInfo(loc).absolutePath(), QFileInfo(img + "/text.rtf").absolutePath());
    EXPECT_TRUE(inCopy(stampOf(loc, ".rtf.cpy"))) << loc.toStdString();
    const QStringList pages = w->model.copyBuffer->PrtMsg().split('|');
    ASSERT_EQ(pages.size(), 2);
    for (int p = 0; p < 2; ++p) {
        QString stamp = stampOf(pages[p], ".bmp.cpy");
        EXPECT_TRUE(stamp.endsWith(QString::number(p))) << stamp.toStdString();
        stamp.chop(1);
        EXPECT_TRUE(inCopy(stamp)) << stamp.toStdString();
    }
    // pasting a buffer duplicate drops ".cpy" and keeps the first extension
    w->areaCommands().pasteArea(0);
    EXPECT_TRUE(w->model.selectedArea()->Loc().endsWith(".rtf") && !w->model.selectedArea()->Loc().contains(".cpy")) << w->model.selectedArea()->Loc().toStdString();
    EXPECT_TRUE(QFile::exists(w->model.selectedArea()->Loc()));
}

TEST_F(ProjectIO, StoredAreasOfSimpleCardsFillTheirOwnScreen)
{
    // Screen 0 an ordinary 128 x 32 screen, screen 1 a card-80 screen of
    // 64 x 16 and screen 2 a card-17 screen of 96 x 24; the canvas still has
    // the size of some earlier screen when the areas are made.
    const QByteArray file =
        "<VaDuv>\r\n"
        "    <H0>32</H0>\r\n    <W0>128</W0>\r\n    <CURT0>83</CURT0>\r\n    <SPK0>R0</SPK0>\r\n    <JMXH0>0</JMXH0>\r\n"
        "    <H1>16</H1>\r\n    <W1>64</W1>\r\n    <CURT1>80</CURT1>\r\n    <SPK1>R1</SPK1>\r\n    <JMXH1>0</JMXH1>\r\n"
        "    <H2>24</H2>\r\n    <W2>96</W2>\r\n    <CURT2>17</CURT2>\r\n    <SPK2>R2</SPK2>\r\n    <JMXH2>0</JMXH2>\r\n"
        "    <H5/>\r\n    <W5>64</W5>\r\n    <SPK5>R5</SPK5>\r\n    <JMXH5>0</JMXH5>\r\n    <PT50>1</PT50>\r\n"
        "    <PT00>1</PT00>\r\n    <PT10>1</PT10>\r\n    <PT20>1</PT20>\r\n"
        "    <CT0>2</CT0>\r\n    <CPK0>cR00</CPK0>\r\n    <CH0>32</CH0>\r\n    <CW0>40</CW0>\r\n"
        "    <CT1>2</CT1>\r\n    <CPK1>cR10</CPK1>\r\n    <CH1>32</CH1>\r\n    <CW1>40</CW1>\r\n"
        "    <CT2>3</CT2>\r\n    <CPK2>cR20</CPK2>\r\n    <CH2>10</CH2>\r\n    <CW2>10</CW2>\r\n"
        "    <CMSGC>3</CMSGC>\r\n"
        "</VaDuv>\r\n";
    const QString path = dir.filePath("simple.LED");
    zxtest::writeFile(path, file);
    w->model.canvas->resize(300, 200);
    ASSERT_TRUE(load(path));
    EXPECT_EQ(area(1)->size(), QSize(40, 32));
    EXPECT_EQ(area(2)->geometry(), QRect(0, 0, 64, 16)); // card 80: the whole canvas of its screen
    EXPECT_EQ(area(3)->geometry(), QRect(0, 0, 24, 24)); // card 17: a dial as high as its screen
    // a screen whose height is empty is absent, whatever else it holds
    EXPECT_EQ(node("R5"), nullptr);
    EXPECT_EQ(node("cR50"), nullptr);
    EXPECT_EQ(project().screen(5).InUse, 0);
}

TEST_F(ProjectIO, StoredMediaNamesAreLookedUpByFileNameAndNeverDropped)
{
    const QString proj = dir.filePath("proj"), other = dir.filePath("other");
    QDir().mkpath(proj + "/IMG");
    QDir().mkpath(other);
    writePicture(proj + "/IMG/a.bmp");
    writePicture(proj + "/beside.bmp");
    writePicture(proj + "/both.bmp");
    writePicture(proj + "/IMG/both.bmp");
    writePicture(other + "/abs.bmp");
    QDir().mkpath(proj + "/sub");
    writePicture(proj + "/sub/rel.bmp");
    // No regular files: FIFOs (never opened here), one beside the project,
    // one in IMG whose namesake beside the project is a picture.
    ASSERT_EQ(::mkfifo(QFile::encodeName(proj + "/pipe.bmp").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(proj + "/IMG/pic.bmp").constData(), 0600), 0);
    writePicture(proj + "/pic.bmp");
    const struct {
        QString list;
        int kind;
        bool location;
        QString expected;
    } cases[] = {
        {"a.bmp", 2, false, proj + "/IMG/a.bmp"},
        {"D:\\show\\IMG\\a.bmp", 5, true, proj + "/IMG/a.bmp"},     // a Windows path: its file name
        {"C:\\x\\beside.bmp", 8, true, proj + "/beside.bmp"},         // beside the project file
        {"both.bmp", 9, true, proj + "/IMG/both.bmp"},                  // the IMG folder first
        {other + "/abs.bmp", 2, true, other + "/abs.bmp"},              // read where the project names it
        {"sub\\rel.bmp", 2, true, proj + "/sub/rel.bmp"},                // relative to the project file
        {"C:\\gone\\b.bmp", 2, true, "C:\\gone\\b.bmp"},                // not found: kept as written
        {"pipe.bmp", 2, true, proj + "/pipe.bmp"},                       // no regular file: given, to be told as such
        {"pic.bmp", 2, true, proj + "/pic.bmp"},                         // a picture before a FIFO in IMG
        {"../..", 2, true, proj + "/../.."},                             // a folder, as no regular file
        {"a.bmp||C:\\gone\\b.bmp", 9, false, proj + "/IMG/a.bmp||C:\\gone\\b.bmp"},
        {"a.bmp", 3, false, "a.bmp"},                                   // a dial's text is no file
        {"a.bmp", 3, true, proj + "/IMG/a.bmp"},
        {"12|12", 1, false, "12|12"},
        {"", 9, true, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zx::ProjectModel::mediaPaths(proj, c.list, c.kind, c.location), c.expected) << c.list.toStdString();
}

TEST_F(ProjectIO, CopyFileExKeepsMediaInBothFolders)
{
    const QString img = folder::inProgramFolder("Project/IMG"), tmp = folder::inProgramFolder("Project/TMP");
    QDir().mkpath(img);
    QDir().mkpath(tmp);
    writePicture(tmp + "/t.bmp");
    EXPECT_EQ(w->CopyFileEx(" " + tmp + "/t.bmp "), tmp + "/t.bmp");
    EXPECT_TRUE(QFile::exists(img + "/t.bmp"));
    writePicture(dir.filePath("else.bmp"));
    EXPECT_EQ(w->CopyFileEx(dir.filePath("else.bmp")), tmp + "/else.bmp");
    EXPECT_TRUE(QFile::exists(img + "/else.bmp"));
    writePicture(img + "/only.bmp");
    EXPECT_EQ(w->CopyFileEx("/gone/only.bmp"), tmp + "/only.bmp");
    EXPECT_EQ(w->CopyFileEx("/gone/nowhere.bmp"), "");
    EXPECT_EQ(w->CopyFileEx("  "), "");
}

TEST_F(ProjectIO, CopiedAreasGetMediaFilesOfTheirOwn)
{
    addScreen(0);
    w->model.select(node("R0"));
    w->AddProgram();
    const QString img = folder::inProgramFolder("Project/IMG");
    writeMedia(img);
    const int pic = addArea("cR00", 2);
    area(pic)->LoadPic(img + "/pic.bmp");
    w->areaCommands().copy(pic, 0);
    const QString buffered = w->model.copyBuffer->Loc();
    EXPECT_TRUE(buffered.endsWith(".bmp.cpy")) << buffered.toStdString();
    w->areaCommands().pasteArea(0);
    const QString first = w->model.selectedArea()->Loc();
    w->areaCommands().pasteArea(0);
    const QString second = w->model.selectedArea()->Loc();
    const QSet<QString> files{img + "/pic.bmp", buffered, first, second};
    EXPECT_EQ(files.size(), 4);
    for (const QString &f : files)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(first.endsWith(".bmp") && !first.endsWith(".cpy.bmp"));

    // a subtitle of three messages: texts and fonts of all, timing of the last
    const int t = addArea("cR00", 1);
    ucLed *s = area(t);
    s->setPrtMsg("one");
    s->AddMsg("two");
    s->setFontSize(20);
    s->AddMsg("three");
    s->setTimeOfShow(11);
    w->areaCommands().copy(t, 0);
    w->areaCommands().pasteArea(0);
    ucLed *c = w->model.selectedArea();
    EXPECT_EQ(c->GetstrMsgs(), QStringList({"one", "two", "three"}));
    c->ShowMsg(1);
    EXPECT_EQ(c->FontSize(), 20);
    c->ShowMsg(2);
    EXPECT_EQ(c->TimeOfShow(), 11);

    // rich text with a missing page pastes with the pages that exist
    const int r = addArea("cR00", 9);
    area(r)->setPrtMsg(img + "/page0.bmp|" + img + "/missing.bmp|" + img + "/page1.bmp");
    w->areaCommands().copy(r, 0);
    EXPECT_EQ(w->model.copyBuffer->PrtMsg().split('|').size(), 2);
    expectConsistent();
}

TEST_F(ProjectIO, ProgramAndScreenPaste)
{
    addScreen(0);
    w->model.select(node("R0"));
    w->AddProgram();
    addArea("cR00", 1);
    addArea("cR00", 6);
    ProgramRecord &src = project().screen(0).Programs[0];
    src.PT = 2;
    src.PHB = 1;
    src.PHBY = 14;
    src.PP = "12024010120241231|21111111|3080000200000|4300";

    // nothing copied: nothing pasted
    w->areaCommands().pasteProgram(node("cR00")->Index());
    EXPECT_EQ(node("cR01"), nullptr);

    w->areaCommands().holdNode(node("cR00")->Index());
    w->model.select(node("R0"));
    w->areaCommands().pasteProgram(node("cR00")->Index());
    ASSERT_NE(node("cR01"), nullptr);
    const ProgramRecord &dst = project().screen(0).Programs[1];
    EXPECT_EQ(dst.PT, 2);
    EXPECT_EQ(dst.PHBY, 14);
    EXPECT_EQ(dst.PP, src.PP);
    EXPECT_EQ(dst.PK, "cR01");
    EXPECT_EQ(node("cR01")->Children(), 2);

    // onto a smaller screen: the bounds stop at its edges, the areas inside
    // (without a border, which would leave no room on 16 dots for a timer
    // that sizes itself to its 16-dot text)
    src.PHB = 0;
    w->model.select(node("cR00")); // its bounds follow
    addScreen(3, 83, 64, 16);
    w->model.select(node("R3"));
    w->areaCommands().pasteProgram(node("cR00")->Index());
    ASSERT_NE(node("cR30"), nullptr);
    const ProgramRecord &small = project().screen(3).Programs[0];
    EXPECT_EQ(small.InnerRight, 64);
    EXPECT_EQ(small.InnerBottom, 16);
    for (int c = 0; c < node("cR30")->Children(); ++c) {
        const ucLed *a = area(node("cR30")->ChildAt(c)->Tag.toInt());
        EXPECT_LE(a->x() + a->width(), 64);
        EXPECT_LE(a->y() + a->height(), 16);
        EXPECT_GE(a->x(), 0);
    }

    w->areaCommands().holdNode(node("R0")->Index());
    w->areaCommands().pasteScreen(node("R0")->Index());
    ASSERT_NE(node("R1"), nullptr);
    EXPECT_EQ(project().screen(1).InUse, 1);
    EXPECT_EQ(project().screen(1).CtrName, Text(453) + "1");
    EXPECT_EQ(node("R1")->Children(), 2);
    EXPECT_EQ(node("cR10")->Children(), 2);
    EXPECT_EQ(project().screen(1).PC, 2);
    expectConsistent();
}

TEST_F(ProjectIO, FailedSaveKeepsTheOldFile)
{
    const QString path = dir.filePath("keep.LED");
    zxtest::writeFile(path, "old");
    addScreen(0);
    w->model.tree->Add("R0", "m_bogus_5", "x")->Tag = "5"; // a node whose area is not loaded
    EXPECT_THROW(w->model.save(path), RuntimeError);
    EXPECT_EQ(zxtest::readFile(path), QByteArray("old"));
    EXPECT_THROW(w->model.save(dir.filePath("no/such/folder/x.LED")), RuntimeError);
}

} // namespace

TEST_F(ProjectIO, DamagedSettingsStringsAreCompletedOnLoad)
{
    const QString path = copyFixture("Hand.LED");
    writeMedia(dir.filePath("IMG"));
    QByteArray bytes = zxtest::readFile(path);
    const struct {
        QByteArray stored, damaged;
    } edits[] = {
        {"<PP00>12024030520240306|21111111|3100000110000|4300", "<PP00>12024023020240306|2111|3100000110000"},
        {"<CTXT3>2025-01-01_CHR(_32_)_00:00:00|1|0|0|0|1|12|12", "<CTXT3>2025/1/2_CHR(_32_)_3:04|1|0|0|0|1|12|12"},
        {"<CTXT4>YYYY年MM月DD日|-1|hh:mm:ss|0|0|12|12|12", "<CTXT4>YYYY年MM月DD日|-1|hh:mm:ss"},
        {"<CTXT6>0|1|1", "<CTXT6>1"},
    };
    for (const auto &e : edits) {
        ASSERT_TRUE(bytes.contains(e.stored)) << e.stored.toStdString();
        bytes.replace(e.stored, e.damaged);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    w->model.liveChecks = false;
    ASSERT_TRUE(load(path));

    EXPECT_EQ(project().screen(0).Programs[0].PP, "10000000000000000|21111111|3100000110000|4300");
    EXPECT_EQ(area(4)->PrtMsg(), QString::fromUtf8("2025-01-02 03:04:00|1|0|0|0|1|12|12|天|时|分|秒|0|0"));
    EXPECT_EQ(area(5)->PrtMsg(), QString::fromUtf8("YYYY年MM月DD日|-1|hh:mm:ss|1|0|12|12|12"));
    EXPECT_EQ(area(7)->PrtMsg(), "1|1|1");
}
