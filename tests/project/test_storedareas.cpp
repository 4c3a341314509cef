// Areas stored in a project file read back by the project model alone (no
// main window): a hand-written file with an area of every kind, the
// properties each kind takes from its keys, the media it finds or reports as
// missing, and the areas it leaves out.
#include "app/globals.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "platform/programfolder.h"
#include "tests/common/testutil.h"
#include "project/ProjectModel.h"
#include "project/RichTextRenderer.h"
#include "project/TreeView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zx;

namespace {

class StoredAreas : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanIndex = 2; // report lines and timer units in English
        Settings = LedSettings{};
        DefaultFont = QStringLiteral("宋体");
        InstalledFonts = QStringLiteral("宋体,Arial");
        m.create(&owner);
        m.liveChecks = false;
        for (const char *sub : {"Project/IMG", "Project/TMP"})
            QDir(folder::inProgramFolder(QString::fromLatin1(sub))).removeRecursively();
        QDir().mkpath(dir.filePath(QStringLiteral("IMG")));
    }
    void TearDown() override
    {
        Settings = LedSettings{};
        LanIndex = 0;
    }

    // Loads a project of one screen (`screen` keys) with program slot 0 in
    // use and the area keys `areas` (CMSGC given by the caller).
    bool load(const QByteArray &screen, const QByteArray &areas)
    {
        const QString path = dir.filePath(QStringLiteral("p.LED"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("<VaDuv>\r\n    <Scs>1</Scs>\r\n" + screen
                + "    <SPK0>R0</SPK0>\r\n    <JMXH0>0</JMXH0>\r\n    <PT00>1</PT00>\r\n" + areas + "</VaDuv>\r\n");
        f.close();
        // The load's owner records the areas it is asked to render.
        struct Owner : ProjectLoadHost, RichTextRenderer {
            explicit Owner(StoredAreas &t) : t(t) {}
            RichTextRenderer *richText() override { return this; }
            void render(ucLed &a) override { t.rendered << t.m.indexOfArea(&a); }
            StoredAreas &t;
        } steps(*this);
        return m.load(path, steps, report);
    }
    void picture(const QString &name)
    {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(dir.filePath(name), "BMP"));
    }
    void textFile(const QString &name)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 x}");
    }
    static QString kept(const QString &name) { return folder::inProgramFolder(QStringLiteral("Project/TMP/") + name); }
    void expectReported(const char *line) const
    {
        const QString all = report.join(u'\n');
        EXPECT_TRUE(all.contains(zxtest::isolated(QString::fromUtf8(line)))) << line << "\n" << all.toStdString();
    }

    QWidget owner;
    ProjectModel m;
    QTemporaryDir dir;
    QStringList report;
    QVector<int> rendered;
};

const QByteArray ordinaryScreen = "    <H0>32</H0>\r\n    <W0>128</W0>\r\n    <CURT0>83</CURT0>\r\n";

TEST_F(StoredAreas, EveryKindTakesItsPropertiesFromItsKeys)
{
    picture(QStringLiteral("IMG/pic.bmp"));
    picture(QStringLiteral("IMG/p1.bmp"));
    textFile(QStringLiteral("IMG/r.rtf"));
    QVector<QPair<int, QString>> dials;
    QObject::connect(&m, &ProjectModel::storedDialRead, [&](int i, const QString &d) { dials.append({i, d}); });
    ASSERT_TRUE(load(ordinaryScreen,
                     "    <CMSGC>13</CMSGC>\r\n"
                     // 1: a subtitle of two messages
                     "    <CT0>1</CT0>\r\n    <CPK0>cR00</CPK0>\r\n    <CH0>16</CH0>\r\n    <CW0>64</CW0>\r\n"
                     "    <CTXT0>0|2</CTXT0>\r\n"
                     "    <C0TXT0>Hello_CHR(_32_)_there</C0TXT0>\r\n    <C0FS0>20</C0FS0>\r\n    <C0FN0>Arial</C0FN0>\r\n"
                     "    <C0FC0>10</C0FC0>\r\n    <C0FB0>True</C0FB0>\r\n    <C0STOE0>3</C0STOE0>\r\n    <C0SC0>True</C0SC0>\r\n"
                     "    <C1TXT0>Second</C1TXT0>\r\n"
                     // 2: a picture found in the project's IMG folder
                     "    <CT1>2</CT1>\r\n    <CPK1>cR00</CPK1>\r\n    <CTP1>4</CTP1>\r\n    <CLFT1>64</CLFT1>\r\n"
                     "    <CH1>20</CH1>\r\n    <CW1>40</CW1>\r\n    <CLOC1>pic.bmp</CLOC1>\r\n    <CSTOE1>5</CSTOE1>\r\n"
                     "    <CHB1>True</CHB1>\r\n    <CHBYS1>14</CHBYS1>\r\n    <CHBYD1>3</CHBYD1>\r\n"
                     "    <CFX1>True</CFX1>\r\n    <CSTRETCH1>2</CSTRETCH1>\r\n    <CXH1>True</CXH1>\r\n"
                     // 3: a picture found nowhere
                     "    <CT2>2</CT2>\r\n    <CPK2>cR00</CPK2>\r\n    <CH2>8</CH2>\r\n    <CW2>8</CW2>\r\n"
                     "    <CLOC2>C:\\gone\\lost.bmp</CLOC2>\r\n"
                     // 4: an analog clock of nine dial items and a short dial text, in a font not installed
                     "    <CT3>3</CT3>\r\n    <CPK3>cR00</CPK3>\r\n    <CH3>32</CH3>\r\n    <CW3>32</CW3>\r\n"
                     "    <CTXT3>1|2|3|4|5|6|7|8|9</CTXT3>\r\n    <CDIAL3>1,Town</CDIAL3>\r\n"
                     "    <CFN3>Nope</CFN3>\r\n    <CFS3>14</CFS3>\r\n"
                     // 5: a digital clock whose text is too short to be one
                     "    <CT4>4</CT4>\r\n    <CPK4>cR00</CPK4>\r\n    <CH4>16</CH4>\r\n    <CW4>50</CW4>\r\n"
                     "    <CTXT4>short</CTXT4>\r\n    <CFC4>9</CFC4>\r\n"
                     // 6: an animation found nowhere
                     "    <CT5>5</CT5>\r\n    <CPK5>cR00</CPK5>\r\n    <CH5>8</CH5>\r\n    <CW5>8</CW5>\r\n"
                     "    <CLOC5>gone.gif</CLOC5>\r\n    <CTL5>7</CTL5>\r\n"
                     // 7: a timer in full, 8: one stored with its target alone
                     "    <CT6>6</CT6>\r\n    <CPK6>cR00</CPK6>\r\n    <CH6>16</CH6>\r\n    <CW6>60</CW6>\r\n"
                     "    <CTXT6>2030-01-02_CHR(_32_)_03:04:05|1|1|0|0|1|10|9|D|H|M|S|1|2</CTXT6>\r\n"
                     "    <CLOC6>Title</CLOC6>\r\n"
                     "    <CT7>6</CT7>\r\n    <CPK7>cR00</CPK7>\r\n    <CH7>16</CH7>\r\n    <CW7>60</CW7>\r\n"
                     "    <CTXT7>2030-01-02_CHR(_32_)_03:04:05</CTXT7>\r\n"
                     // 9: a lunar calendar without its last field
                     "    <CT8>7</CT8>\r\n    <CPK8>cR00</CPK8>\r\n    <CH8>16</CH8>\r\n    <CW8>60</CW8>\r\n"
                     "    <CTXT8>1|0</CTXT8>\r\n"
                     // 10: a table whose file and picture are found nowhere
                     "    <CT9>8</CT9>\r\n    <CPK9>cR00</CPK9>\r\n    <CH9>16</CH9>\r\n    <CW9>60</CW9>\r\n"
                     "    <CTXT9>t.bmp</CTXT9>\r\n    <CLOC9>t.grd</CLOC9>\r\n"
                     // 11: a rich text with its pages (one found nowhere), 12: one without pages
                     "    <CT10>9</CT10>\r\n    <CPK10>cR00</CPK10>\r\n    <CH10>16</CH10>\r\n    <CW10>60</CW10>\r\n"
                     "    <CLOC10>r.rtf</CLOC10>\r\n    <CTXT10>p1.bmp|gone.bmp</CTXT10>\r\n    <CTL10>3</CTL10>\r\n"
                     "    <CT11>9</CT11>\r\n    <CPK11>cR00</CPK11>\r\n    <CH11>16</CH11>\r\n    <CW11>60</CW11>\r\n"
                     "    <CLOC11>r.rtf</CLOC11>\r\n"
                     // left out: a kind that does not exist
                     "    <CT12>42</CT12>\r\n    <CPK12>cR00</CPK12>\r\n"));
    ASSERT_EQ(m.areasOf(QStringLiteral("cR00")), QVector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(m.isArea(i)) << i;
    const int kinds[] = {1, 2, 2, 3, 4, 5, 6, 6, 7, 8, 9, 9};
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(m.area(i)->CtrlStyle(), kinds[i - 1]) << i;

    // The subtitle: both messages, the first shown with its own look.
    const ucLed &sub = *m.area(1);
    EXPECT_EQ(sub.GetstrMsgs(), QStringList({"Hello there", "Second"}));
    EXPECT_EQ(sub.PrtMsg(), "Hello there");
    EXPECT_EQ(sub.FontSize(), 20);
    EXPECT_EQ(sub.FontName(), "Arial");
    EXPECT_EQ(sub.ForeColor(), 0x00FF00); // colour code 10
    EXPECT_TRUE(sub.FontBold());
    EXPECT_EQ(sub.StyleOfEnter(), 3);
    EXPECT_EQ(sub.SingleCenter(), -1);
    EXPECT_EQ(sub.size(), QSize(64, 16));

    // The picture: kept in the program's folders, with its place, border,
    // treatment and effect.
    const ucLed &pic = *m.area(2);
    EXPECT_EQ(pic.geometry(), QRect(64, 4, 40, 20));
    EXPECT_EQ(pic.Loc(), kept("pic.bmp"));
    EXPECT_TRUE(QFile::exists(folder::inProgramFolder(QStringLiteral("Project/IMG/pic.bmp"))));
    EXPECT_TRUE(pic.HasHB());
    EXPECT_EQ(pic.HBYS(), 14);
    EXPECT_EQ(pic.HBStyle(), 3);
    EXPECT_TRUE(pic.IsFX());
    EXPECT_EQ(pic.StretchPic(), 2);
    EXPECT_TRUE(pic.xh());
    EXPECT_EQ(pic.StyleOfEnter(), 5);
    EXPECT_EQ(m.area(3)->Loc(), "C:\\gone\\lost.bmp"); // kept as written

    // The analog clock: a tenth dial item, the dial text completed, the
    // default face for one not installed; the panel is told the text as stored.
    const ucLed &dial = *m.area(4);
    EXPECT_EQ(dial.PrtMsg(), "1|2|3|4|5|6|7|8|9|0");
    EXPECT_EQ(dial.DialStyle(), "1,Town|0,YYYY-MM-DD|0,Mon|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0");
    EXPECT_EQ(dial.FontName(), QString::fromUtf8("宋体"));
    EXPECT_EQ(dial.FontSize(), 14);
    EXPECT_EQ(dials, (QVector<QPair<int, QString>>{{4, "1,Town"}}));

    // The digital clock: a text of ten characters or fewer is the default one.
    EXPECT_EQ(m.area(5)->PrtMsg(), QString::fromUtf8("YYYY年MM月DD日|-1|-1|1|0|12|12|12"));
    EXPECT_EQ(m.area(5)->ForeColor(), 0xFF0000); // colour code 9
    EXPECT_EQ(m.area(5)->height(), 16); // its width follows its text

    EXPECT_EQ(m.area(6)->Loc(), "gone.gif");
    EXPECT_EQ(m.area(6)->SteppedDelay(), 7);

    // The timers: spaces restored; what is missing takes a new timer's
    // values (English units).
    EXPECT_EQ(m.area(7)->PrtMsg(), "2030-01-02 03:04:05|1|1|0|0|1|10|9|D|H|M|S|1|2");
    EXPECT_EQ(m.area(7)->Loc(), "Title");
    EXPECT_EQ(m.area(8)->PrtMsg(), "2030-01-02 03:04:05|1|0|0|0|1|12|12|Day|Hour|Minute|Second|0|0");

    EXPECT_EQ(m.area(9)->PrtMsg(), "1|0|1");

    // The table keeps its names as written.
    EXPECT_EQ(m.area(10)->Loc(), "t.grd");
    EXPECT_EQ(m.area(10)->PrtMsg(), "t.bmp");

    // The rich texts: pages kept or reported; one without pages is rendered.
    const ucLed &rich = *m.area(11);
    EXPECT_EQ(rich.Loc(), kept("r.rtf"));
    EXPECT_EQ(rich.TmpFileLoc(), kept("r.rtf"));
    EXPECT_EQ(rich.TmpFileMsg(), kept("p1.bmp") + "|gone.bmp");
    EXPECT_EQ(rich.SteppedDelay(), 3);
    EXPECT_EQ(rendered, QVector<int>({12}));

    for (const char *line :
         {"picture {C:\\gone\\lost.bmp} is missing", "animation {gone.gif} is missing", "table file {t.grd} is missing",
          "table picture {t.bmp} is missing", "rich-text page {gone.bmp} is missing",
          "area of unknown kind 42 in program {cR00} skipped"})
        expectReported(line);
    EXPECT_EQ(m.screen(0).CC, 12);
}

TEST_F(StoredAreas, ClocksOfACardThatLaysOutItsScreenFillItsHeight)
{
    // A card-17 screen of 96 x 24 while the canvas still shows another size:
    // a digital clock as high as the screen, too wide for it in its font,
    // takes the short date and time forms; an area of a program not in the
    // file is left out.
    m.canvas->resize(300, 200);
    ASSERT_TRUE(load("    <H0>24</H0>\r\n    <W0>96</W0>\r\n    <CURT0>17</CURT0>\r\n",
                     "    <CMSGC>2</CMSGC>\r\n"
                     "    <CT0>4</CT0>\r\n    <CPK0>cR00</CPK0>\r\n    <CH0>10</CH0>\r\n    <CW0>200</CW0>\r\n"
                     "    <CTXT0>YYYY年MM月DD日|-1|hh:mm:ss|1|0|12|12|12</CTXT0>\r\n    <CFS0>24</CFS0>\r\n"
                     "    <CT1>2</CT1>\r\n    <CPK1>cR99</CPK1>\r\n"));
    ASSERT_TRUE(m.isArea(1));
    EXPECT_FALSE(m.isArea(2));
    // (its width follows its text, up to the screen's)
    const QRect place = m.area(1)->geometry();
    EXPECT_EQ(place.topLeft(), QPoint(0, 0));
    EXPECT_EQ(place.height(), 24);
    EXPECT_LE(place.width(), 96);
    EXPECT_EQ(m.area(1)->PrtMsg(), "YY.MM.DD|-1|hh:mm|0");
    expectReported("area of kind 2 skipped: its program {cR99} does not exist");
    EXPECT_EQ(m.screen(0).CC, 1);
}

TEST_F(StoredAreas, TimersAndLunarCalendarsLoadedWithLiveChecksStillSizeThemselves)
{
    // Stored far wider than their text in a bold face of 16 pixels: with
    // live checks on, each takes the width its text measures as it is read,
    // and a setting given after the load sizes it again.
    m.liveChecks = true;
    ASSERT_TRUE(load(ordinaryScreen,
                     "    <CMSGC>2</CMSGC>\r\n"
                     "    <CT0>6</CT0>\r\n    <CPK0>cR00</CPK0>\r\n    <CH0>16</CH0>\r\n    <CW0>120</CW0>\r\n"
                     "    <CTXT0>2030-01-02_CHR(_32_)_03:04:05</CTXT0>\r\n    <CFN0>Arial</CFN0>\r\n"
                     "    <CFS0>16</CFS0>\r\n    <CFB0>True</CFB0>\r\n"
                     "    <CT1>7</CT1>\r\n    <CPK1>cR00</CPK1>\r\n    <CH1>16</CH1>\r\n    <CW1>120</CW1>\r\n"
                     "    <CTXT1>1|1|1</CTXT1>\r\n    <CFN1>Arial</CFN1>\r\n    <CFS1>16</CFS1>\r\n    <CFB1>True</CFB1>\r\n"));
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        ucLed &a = *m.area(i);
        EXPECT_TRUE(a.FontBold());
        EXPECT_EQ(a.FontSize(), 16);
        const int loaded = a.width();
        EXPECT_LT(loaded, 120);
        a.setFontSize(32);
        EXPECT_GT(a.width(), loaded);
    }
}

} // namespace
