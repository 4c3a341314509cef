// Adaptive-size sending: the template laid out again for each module, the
// file of the legacy window with its time trailer, the remark and the upload
// of the client-library window, and the user's project left as it was.
#include "relay/AdaptiveSend.h"

#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "comm/ModelTable.h"
#include "comm/clsSetting.h"
#include "common/testutil.h"
#include "compiler/ModelHost.h"
#include "areadata/AreaData.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"
#include "peers/AreaDataDoubles.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zx;
using namespace zx::relay;
using zxtest::hex;

namespace {

QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(quint8(x)));
    return b;
}

} // namespace

TEST(AdaptiveFormats, TrailerWorkedOutByHand)
{
    // 2024-03-05 14:07:09.045 after a 6-byte image "00 00 05 53 01 02": the sum
    // runs from the card type 53 on: 83+1+2 + 20+24+3+5+14+7+9+5+45 = 218.
    const QByteArray f = AdaptiveFile(hex("00 00 05 53 01 02"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)));
    EXPECT_EQ(f, hex("00 00 05 53 01 02 14 18 03 05 0E 07 09 05 2D DA"));
    // The length field is left out of the sum: with FF FF FF in front the card
    // type EA and the time bytes add up to exactly 256, which gives 00.
    const QByteArray g = AdaptiveFile(hex("FF FF FF EA"), QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0, 0)));
    EXPECT_EQ(g, hex("FF FF FF EA 14 00 01 01 00 00 00 00 00 00"));
    // Milliseconds: 7 gives 07 07, 120 gives 00 14.
    EXPECT_EQ(AdaptiveFile({}, QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0, 7))).mid(7, 2), bytes({7, 7}));
    EXPECT_EQ(AdaptiveFile({}, QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0, 120))).mid(7, 2), bytes({0, 0x14}));
}

TEST(AdaptiveFormats, RemarkIsCutAtACharacterBoundary)
{
    const QString a1000(1000, u'a');
    EXPECT_EQ(CutRemark(a1000), a1000);
    EXPECT_EQ(CutRemark(a1000 + u'b'), QString(999, u'a') + u';');
    // 998 bytes and a double-byte character would make 1000 of the 999 kept:
    // the character goes whole.
    EXPECT_EQ(CutRemark(QString(998, u'a') + QStringLiteral("中文")), QString(998, u'a') + u';');
    EXPECT_EQ(CutRemark(QString(997, u'a') + QStringLiteral("中xyz")), QString(997, u'a') + QStringLiteral("中;"));
}

TEST(AdaptiveFormats, ClockSettingsForTheModule)
{
    const struct {
        int h, w;
        const char *want;
    } digital[] = {
        {16, 200, "-1|-1|HH:mm:ss|0|0|12|12|12"},
        {17, 112, "YYYY-MM-DD|-1|HH:mm:ss|0|0|12|12|12"},
        {32, 113, "YYYY年MM月DD日|-1|HH:mm:ss|0|0|12|12|12"},
        {33, 112, "YYYY-MM-DD|星期|HH:mm:ss|0|0|12|12|12"},
    };
    for (const auto &c : digital)
        EXPECT_EQ(DigitalClockSettings(c.h, c.w), QString::fromUtf8(c.want)) << c.h << "x" << c.w;
    EXPECT_EQ(AnalogClockSettings(QStringLiteral("1|2|3|4|5|6|7")), QStringLiteral("12|12|12|12|12|6|7"));

    // Dial texts: text item, date item, weekday item, the text item's font;
    // then the date item's font. Field 3 of a font is its size.
    const QString dial = QStringLiteral("1,T|1,D|0,W|F,0,0,16,0,0,0|X$F,0,0,13,0,0,0$a$b$c");
    const struct {
        int h;
        const char *want;
    } dials[] = {
        // q = 12.5: both sizes above it become 12 (half to even); part 0 keeps four elements.
        {50, "1,T|1,D|0,W|F,0,0,12,0,0,0$F,0,0,12,0,0,0$a$b$c"},
        // q = 13.5: 16 becomes 14, 13 stays.
        {54, "1,T|1,D|0,W|F,0,0,14,0,0,0$F,0,0,13,0,0,0$a$b$c"},
        // q = 16: a size of exactly q stays, and part 0 is left whole.
        {64, "1,T|1,D|0,W|F,0,0,16,0,0,0|X$F,0,0,13,0,0,0$a$b$c"},
    };
    for (const auto &c : dials)
        EXPECT_EQ(AdaptDialStyle(dial, c.h), QString::fromLatin1(c.want)) << c.h;
    // Items not shown keep their sizes.
    const QString hidden = QStringLiteral("0,T|0,D|0,W|F,0,0,40,0,0,0$F,0,0,40,0,0,0$$$");
    EXPECT_EQ(AdaptDialStyle(hidden, 16), hidden);
}

TEST(AdaptiveFormats, ScanCodesAndLegacyCells)
{
    const int table[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 1}, {2, 1, 1}};
    for (int code = 0; code < 6; ++code) {
        const auto p = PanelOfScanCode(code);
        ASSERT_TRUE(p);
        EXPECT_EQ((std::array<int, 3>{p->oe, p->colours, p->polarity}),
                  (std::array<int, 3>{table[code][0], table[code][1], table[code][2]}))
            << code;
    }
    EXPECT_FALSE(PanelOfScanCode(6));
    EXPECT_FALSE(PanelOfScanCode(-1));

    ModelTable = {{QStringLiteral("KV-A"), 83}, {QStringLiteral("KV-B"), 85}};
    ScreenRecord s;
    s.CurType = 83;
    ApplyLegacyCells(s, {QStringLiteral("KV-B"), QStringLiteral("128"), QStringLiteral("32"), QStringLiteral("高有效"),
                         QStringLiteral("1/8"), QStringLiteral("双色"), QStringLiteral("+1"), QStringLiteral("负极性")});
    EXPECT_EQ((std::array<int, 8>{s.CurType, s.Width, s.Height, s.LedOE, s.LedSMFS, s.LedType, s.LedH, s.LedJX}),
              (std::array<int, 8>{85, 128, 32, 1, 2, 1, 2, 1}));
    // The unknown-type word keeps the card type; other texts give the defaults.
    ApplyLegacyCells(s, {QStringLiteral("未知"), QStringLiteral("64"), QStringLiteral("16"), QStringLiteral("低有效"),
                         QStringLiteral("1/16"), QStringLiteral("单色"), QStringLiteral("0"), QStringLiteral("正极性")});
    EXPECT_EQ((std::array<int, 8>{s.CurType, s.Width, s.Height, s.LedOE, s.LedSMFS, s.LedType, s.LedH, s.LedJX}),
              (std::array<int, 8>{85, 64, 16, 0, 0, 0, 1, 0}));
    ApplyLegacyCells(s, {QStringLiteral("KV-A"), {}, {}, {}, QStringLiteral("1/4"), {}, QStringLiteral("-1"), {}});
    EXPECT_EQ((std::array<int, 3>{s.CurType, s.LedSMFS, s.LedH}), (std::array<int, 3>{83, 1, 0}));
    ModelTable.clear();

    EXPECT_EQ(ReplaceSlotName(QStringLiteral("a|b"), QStringLiteral("x"), true), QStringLiteral("x|b"));
    EXPECT_EQ(ReplaceSlotName(QStringLiteral("a|b"), QStringLiteral("x"), false), QStringLiteral("a|x"));
    EXPECT_EQ(ReplaceSlotName(QStringLiteral("junk"), QStringLiteral("x"), false), QStringLiteral("-1|x"));
}

namespace {

// What the screen and the areas looked like when the compile ran.
struct Seen {
    ScreenRecord screen;
    QSize canvas;
    QMap<int, QRect> places;
    QMap<int, QString> settings, dials;
    QMap<int, QVector<QPair<int, int>>> fonts; // per area: size and colour of each message
};

class Adaptive : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings = LedSettings{};
        ModelTable = {{QStringLiteral("KV-A"), 83}, {QStringLiteral("KV-B"), 85}};
        project().setCurrentScreen(0);
        project().setCurrentProgram(1);
        IsSending = -1;
        ScreenRecord &s = project().screen(0);
        s.InUse = 1;
        s.CtrName = QStringLiteral("Front");
        s.CurType = 83;
        s.Width = 64;
        s.Height = 16;
        s.LedSMFS = 0;
        s.LedH = 1;
        s.Programs.resize(2);
        s.ProgramMax = 1;
        s.PC = 1;
        s.Programs[1].PK = QStringLiteral("cR01");
        s.Programs[1].PPK = QStringLiteral("R0");
        s.Programs[1].PT = 1;
        m.create(&owner);
        m.canvas->resize(64, 16);
        m.areas.resize(1);
        m.tree->Add(QStringLiteral("Root"), QStringLiteral("R0"), QStringLiteral("Front"));
        program = m.tree->Add(QStringLiteral("R0"), QStringLiteral("cR01"), QStringLiteral("Shop"));
        // One byte per area and message, so images stay small.
        areaData.points = [](ucLed &a) -> QByteArray {
            return QByteArray(1, char(0xA0 + a.CurMsgIdx()));
        };
        areaData.bytesCnt = [](ucLed &) -> qint32 { return 1; };
        clock::install({{}, [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)); }, {}});
        compiler = std::make_unique<ModelCompilerHost>(m);
        compiler->setAreaData(&areaData);
    }
    void TearDown() override
    {
        clock::reset();
        Settings = LedSettings{};
        ModelTable.clear();
        IsSending = 0;
    }

    ucLed *addArea(int kind, int x, int y, int w, int h)
    {
        auto *a = new ucLed(m.canvas);
        a->setCtrlStyle(kind);
        a->setGeometry(x, y, w, h);
        m.areas.append(a);
        const int i = int(m.areas.size()) - 1;
        m.addAreaNode(QString::number(i), QStringLiteral("area"), 0, QStringLiteral("cR01"));
        return a;
    }
    ucLed *subtitle(int x, int y, int w, int h)
    {
        ucLed *a = addArea(1, x, y, w, h);
        a->setPrtMsg(QStringLiteral("AB"));
        a->setFontSize(12);
        a->setForeColor(0x00FF00);
        a->AddMsg(QStringLiteral("CD"));
        a->ShowMsg(1);
        a->setFontSize(10);
        a->ShowMsg(0);
        return a;
    }
    // The project of the test, handed to the send as a window's is.
    ProjectModel &project() { return m; }
    Seen snapshot()
    {
        Seen s;
        s.screen = project().currentScreenRecord();
        s.canvas = m.canvas->size();
        for (int i = 1; i < m.areas.size(); ++i) {
            ucLed *a = m.areas[i];
            s.places[i] = a->geometry();
            s.dials[i] = a->DialStyle();
            if (a->CtrlStyle() == 1) {
                for (const SubtitleMessage &msg : a->Messages())
                    s.fonts[i].push_back({msg.fontSize, msg.color});
            } else {
                s.settings[i] = a->PrtMsg();
                s.fonts[i].push_back({a->FontSize(), a->ForeColor()});
            }
        }
        return s;
    }

    zxpeer::AreaDataStandIn areaData{zx::areadata::areaDataBuilders()};
    QWidget owner;
    ProjectModel m;
    TreeNode *program = nullptr;
    std::unique_ptr<ModelCompilerHost> compiler;
    // The send's host: its messages recorded; each compile notes what the
    // project looks like at that moment and can stand in an image of a
    // chosen size for the real one.
    class Host final : public AdaptiveHost {
    public:
        explicit Host(Adaptive &t) : t(t) {}
        ProjectModel &model() override { return t.m; }
        CompileResult compile() override
        {
            t.seen = t.snapshot();
            ++t.compiles;
            if (t.fakeImageSize >= 0) {
                CompileResult r;
                r.ok = true;
                r.image = QByteArray(t.fakeImageSize, 'x');
                return r;
            }
            return MakeNewData(*t.compiler);
        }
        StatusView &status() override { return boxes; }

    private:
        Adaptive &t;
        // The send's information boxes go to t.messages.
        struct Boxes final : StatusView {
            explicit Boxes(Adaptive &t) : t(t) {}
            Adaptive &t;
            void showStatus(const QString &, const QString &) override {}
            QString statusShown() const override { return QString(); }
            void progress(double, bool) override {}
            void hideProgress() override {}
            MsgResult box(const QString &text, MsgIcon, MsgButtons) override
            {
                t.messages << text;
                return MsgResult::Ok;
            }
        } boxes{t};
    };
    Host host{*this};
    QStringList messages;
    Seen seen;
    int compiles = 0;
    int fakeImageSize = -1;
};

LegacyModuleCells cells128x32()
{
    return {QStringLiteral("KV-B"), QStringLiteral("128"), QStringLiteral("32"), QStringLiteral("高有效"),
            QStringLiteral("1/8"),  QStringLiteral("双色"), QStringLiteral("+1"), QStringLiteral("负极性")};
}

} // namespace

TEST_F(Adaptive, LegacyModuleGetsTheTemplateAtItsSize)
{
    subtitle(0, 0, 64, 16);
    const QByteArray before = m.projectBytes();
    const Seen original = snapshot();

    const AdaptiveResult r = MakeLegacyAdaptive(host, cells128x32());
    ASSERT_TRUE(r) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.isEmpty());

    // At compile time: the module's size and panel settings, the subtitle
    // filling it, every message at the module's height in red; the size is
    // the screen record's, the editor's canvas keeps its own.
    EXPECT_EQ(QSize(seen.screen.Width, seen.screen.Height), QSize(128, 32));
    EXPECT_EQ(seen.canvas, QSize(64, 16));
    EXPECT_EQ(seen.places[1], QRect(0, 0, 128, 32));
    EXPECT_EQ(seen.fonts[1], (QVector<QPair<int, int>>{{32, 255}, {32, 255}}));

    // The image: header worked out from the module (card 85, 128 x 32, two
    // colours, OE high, negative data, scan 1/8, row order +1), the area
    // entry at 128 x 32, then the time trailer of the adaptive file.
    const QByteArray &f = r.data;
    ASSERT_GT(f.size(), 60);
    EXPECT_EQ(f.mid(3, 16), hex("55 FF 00 00 00 11 00 80 00 20 01 01 01 02 02 01"));
    EXPECT_EQ(f.mid(38, 5), hex("01 00 80 00 20"));
    const QByteArray image = f.left(f.size() - 10);
    EXPECT_EQ((quint8(image[0]) << 16 | quint8(image[1]) << 8 | quint8(image[2])), image.size() - 15);
    quint32 sum = 0;
    for (qsizetype i = 3; i < f.size() - 1; ++i)
        sum += quint8(f[i]);
    EXPECT_EQ(f.right(10), hex("14 18 03 05 0E 07 09 05 2D") + QByteArray(1, char(sum & 0xFF)));

    // Nothing of the user's project changed.
    EXPECT_EQ(m.projectBytes(), before);
    const Seen after = snapshot();
    EXPECT_EQ(after.places, original.places);
    EXPECT_EQ(after.fonts, original.fonts);
    EXPECT_EQ(after.canvas, QSize(64, 16));
    EXPECT_EQ(m.areas[1]->CurMsgIdx(), 0);
    EXPECT_EQ(project().currentScreenRecord().CurType, 83);
    EXPECT_EQ(project().currentScreenRecord().Width, 64);
}

TEST_F(Adaptive, LegacyModuleOfTheSameSizeOrWithoutSizeChangesNothing)
{
    subtitle(0, 0, 64, 16);
    fakeImageSize = 20;
    LegacyModuleCells same = cells128x32();
    same.width = QStringLiteral("64");
    same.height = QStringLiteral("16");
    LegacyModuleCells noHeight = cells128x32();
    noHeight.height.clear();
    for (const LegacyModuleCells &c : {same, noHeight}) {
        ASSERT_TRUE(MakeLegacyAdaptive(host, c));
        EXPECT_EQ(seen.screen.CurType, 83);
        EXPECT_EQ(seen.screen.LedType, 0);
        EXPECT_EQ(seen.canvas, QSize(64, 16));
        EXPECT_EQ(seen.fonts[1], (QVector<QPair<int, int>>{{12, 0x00FF00}, {10, 255}}));
    }
}

TEST_F(Adaptive, TwoAreaLayouts)
{
    fakeImageSize = 20;
    // Analog clock first: a square at the left, the subtitle after it.
    ucLed *dial = addArea(3, 0, 0, 16, 16);
    dial->setPrtMsg(QStringLiteral("1|1|1|1|1|2|3"));
    dial->setDialStyle(QStringLiteral("1,T|0,D|0,W|F,0,0,20,0,0,0$F,0,0,20,0,0,0$$$"));
    subtitle(16, 0, 48, 16);
    ASSERT_TRUE(MakeLegacyAdaptive(host, cells128x32()));
    EXPECT_EQ(seen.places[1], QRect(0, 0, 32, 32));
    EXPECT_EQ(seen.places[2], QRect(32, 0, 96, 32));
    EXPECT_EQ(seen.settings[1], QStringLiteral("12|12|12|12|12|2|3"));
    EXPECT_EQ(seen.dials[1], QStringLiteral("1,T|0,D|0,W|F,0,0,8,0,0,0$F,0,0,20,0,0,0$$$"));
    EXPECT_EQ(seen.fonts[2], (QVector<QPair<int, int>>{{32, 255}, {32, 255}}));
}

TEST_F(Adaptive, AnalogClockSecondStillTakesTheLeftSquare)
{
    fakeImageSize = 20;
    // The subtitle first: it starts right of the clock's square all the same.
    subtitle(0, 0, 48, 16);
    ucLed *dial = addArea(3, 48, 0, 16, 16);
    dial->setPrtMsg(QStringLiteral("1|1|1|1|1|2|3"));
    dial->setDialStyle(QStringLiteral("1,T|0,D|0,W|F,0,0,20,0,0,0$F,0,0,20,0,0,0$$$"));
    ASSERT_TRUE(MakeLegacyAdaptive(host, cells128x32()));
    EXPECT_EQ(seen.places[1], QRect(32, 0, 96, 32));
    EXPECT_EQ(seen.places[2], QRect(0, 0, 32, 32));
    EXPECT_EQ(seen.settings[2], QStringLiteral("12|12|12|12|12|2|3"));
    EXPECT_EQ(seen.fonts[1], (QVector<QPair<int, int>>{{32, 255}, {32, 255}}));
}

TEST_F(Adaptive, DigitalClockSecondGivesTheSubtitleTheRest)
{
    fakeImageSize = 20;
    subtitle(0, 0, 40, 16);
    ucLed *clock = addArea(4, 40, 0, 24, 16);
    clock->setPrtMsg(QStringLiteral("-1|-1|HH:mm:ss|0|0|12|12|12"));
    LegacyModuleCells c = cells128x32();
    c.height = QStringLiteral("40");
    ASSERT_TRUE(MakeLegacyAdaptive(host, c));
    const QRect clk = seen.places[2];
    EXPECT_EQ(clk.topLeft(), QPoint(0, 0));
    EXPECT_EQ(clk.height(), 40);
    EXPECT_EQ(seen.settings[2], QStringLiteral("YYYY年MM月DD日|星期|HH:mm:ss|0|0|12|12|12"));
    EXPECT_EQ(seen.fonts[2].first().first, 16);
    EXPECT_EQ(seen.places[1], QRect(clk.width(), 0, 128 - clk.width(), 40));
}

TEST_F(Adaptive, RefusedModules)
{
    fakeImageSize = 20;
    subtitle(0, 0, 40, 16);
    addArea(4, 40, 0, 24, 16);
    const struct {
        const char *what, *width, *height;
        int slot;
    } cases[] = {{"narrower than high", "16", "32", 276}, {"too short for a digital clock", "79", "16", 277}};
    for (const auto &c : cases) {
        messages.clear();
        compiles = 0;
        LegacyModuleCells cells = cells128x32();
        cells.width = QString::fromLatin1(c.width);
        cells.height = QString::fromLatin1(c.height);
        const AdaptiveResult r = MakeLegacyAdaptive(host, cells);
        EXPECT_EQ(r.kind, AdaptiveResult::Refused) << c.what;
        EXPECT_EQ(messages, QStringList{Text(c.slot)}) << c.what;
        EXPECT_EQ(compiles, 0) << c.what;
        EXPECT_EQ(m.canvas->size(), QSize(64, 16)) << c.what;
    }
    // A square module passes; width 80 takes the digital clock.
    LegacyModuleCells square = cells128x32();
    square.width = QStringLiteral("80");
    square.height = QStringLiteral("80");
    EXPECT_TRUE(MakeLegacyAdaptive(host, square));
}

TEST_F(Adaptive, ClientPropertiesApplyOnlyWhatDiffers)
{
    fakeImageSize = 20;
    subtitle(0, 0, 64, 16);
    CardSetting = std::make_unique<clsSetting>();
    ini::write(folder::inProgramFolder(QStringLiteral("Scanning0.ini")), QStringLiteral("Controller83"),
               QStringLiteral("ROMSize"), QStringLiteral("1"));
    ini::write(folder::inProgramFolder(QStringLiteral("Scanning0.ini")), QStringLiteral("Controller85"),
               QStringLiteral("ROMSize"), QStringLiteral("1"));
    ScreenRecord &s = project().currentScreenRecord();
    s.LedOE = 1;
    s.LedType = 1;
    s.LedJX = 1;
    // Same scan code: OE, colours and polarity stay; unknown card type stays;
    // the row order is taken always.
    ASSERT_TRUE(MakeClientAdaptive(host, QStringLiteral("128"), QStringLiteral("32"), QStringLiteral("99|128|32|0|2")));
    EXPECT_EQ((std::array<int, 7>{seen.screen.CurType, seen.screen.Width, seen.screen.Height, seen.screen.LedOE,
                                  seen.screen.LedType, seen.screen.LedJX, seen.screen.LedH}),
              (std::array<int, 7>{83, 128, 32, 1, 1, 1, 2}));
    EXPECT_EQ(seen.places[1], QRect(0, 0, 128, 32));
    // A changed scan code brings its three flags; a known card type is taken.
    ASSERT_TRUE(MakeClientAdaptive(host, QStringLiteral("64"), QStringLiteral("16"), QStringLiteral("85|64|16|3|0")));
    EXPECT_EQ((std::array<int, 6>{seen.screen.CurType, seen.screen.LedSMFS, seen.screen.LedOE, seen.screen.LedType,
                                  seen.screen.LedJX, seen.screen.LedH}),
              (std::array<int, 6>{85, 3, 0, 1, 0, 0}));
    // Re-laid out although the size is the screen's own.
    EXPECT_EQ(seen.fonts[1], (QVector<QPair<int, int>>{{16, 255}, {16, 255}}));
    EXPECT_EQ(project().currentScreenRecord().LedOE, 1);
    CardSetting.reset();
}

TEST_F(Adaptive, ClientRefusalsAndTheMemoryLimit)
{
    subtitle(0, 0, 64, 16);
    CardSetting = std::make_unique<clsSetting>();
    // 2^-13 MB is exactly 128 bytes.
    ini::write(folder::inProgramFolder(QStringLiteral("Scanning0.ini")), QStringLiteral("Controller83"),
               QStringLiteral("ROMSize"), QStringLiteral("0.0001220703125"));
    const QString props = QStringLiteral("83|64|16|0|1");
    // Empty properties: message 332 and the row unticked, nothing compiled.
    AdaptiveResult r = MakeClientAdaptive(host, {}, {}, QString());
    EXPECT_EQ(r.kind, AdaptiveResult::Refused);
    EXPECT_TRUE(r.uncheckRow);
    EXPECT_EQ(messages, QStringList{Text(332)});
    EXPECT_EQ(compiles, 0);
    // A screen narrower than high after the module's size was applied.
    messages.clear();
    r = MakeClientAdaptive(host, QStringLiteral("64"), QStringLiteral("16"), QStringLiteral("83|16|64|0|1"));
    EXPECT_EQ(r.kind, AdaptiveResult::Refused);
    EXPECT_EQ(messages, QStringList{Text(276)});
    // An image as large as the memory passes; one byte more is refused.
    messages.clear();
    fakeImageSize = 129;
    r = MakeClientAdaptive(host, QStringLiteral("64"), QStringLiteral("16"), props);
    EXPECT_EQ(r.kind, AdaptiveResult::Refused);
    EXPECT_EQ(messages, QStringList{QStringLiteral("显示屏【Front】数据过大，无法发送!")});
    messages.clear();
    fakeImageSize = 128;
    r = MakeClientAdaptive(host, QStringLiteral("64"), QStringLiteral("16"), props);
    EXPECT_TRUE(r) << messages.join(u'\n').toStdString();
    CardSetting.reset();
}

TEST_F(Adaptive, ClientUploadPacksACopyAndLeavesTheProjectFile)
{
    subtitle(0, 0, 64, 16);
    fakeImageSize = 20;
    CardSetting = std::make_unique<clsSetting>();
    ini::write(folder::inProgramFolder(QStringLiteral("Scanning0.ini")), QStringLiteral("Controller83"),
               QStringLiteral("ROMSize"), QStringLiteral("1"));
    m.setRemark(0, QStringLiteral("own remark"));
    QDir().mkpath(folder::inProgramFolder(QStringLiteral("Project")));
    const QString path = folder::inProgramFolder(QStringLiteral("Project/shop.LED"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's file");
    }
    ProjectPath = path;
    const AdaptiveResult r =
        MakeClientAdaptive(host, QStringLiteral("128"), QStringLiteral("32"), QStringLiteral("83|128|32|0|1"));
    if (!r && messages.contains(QStringLiteral("未找到压缩程序，请联系公司解决!")))
        GTEST_SKIP() << "no 7z archiver";
    ASSERT_TRUE(r) << messages.join(u'\n').toStdString();
    EXPECT_EQ(r.remark, QStringLiteral("own remark"));
    EXPECT_EQ(QFileInfo(r.archivePath).fileName(), QStringLiteral("shop.LED7z"));
    EXPECT_TRUE(QFileInfo(r.archivePath).isFile());
    // The copy inside the archive's folder carries the module's size; the
    // user's file and ProjectPath are as they were.
    QFile copy(r.archivePath.chopped(2));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().contains("128"));
    QFile user(path);
    ASSERT_TRUE(user.open(QIODevice::ReadOnly));
    EXPECT_EQ(user.readAll(), QByteArray("the user's file"));
    EXPECT_EQ(ProjectPath, path);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("7z")));
    CardSetting.reset();
    ProjectPath.clear();
}

TEST_F(Adaptive, TemplateShapes)
{
    EXPECT_EQ(CheckTemplate(m, 0), 281);       // a program with no entry
    EXPECT_EQ(CheckTemplate(m, 1), 279);       // no such screen
    ucLed *pic = addArea(2, 0, 0, 16, 16);
    EXPECT_EQ(CheckTemplate(m, 0), 280);       // one area, not a subtitle
    pic->setCtrlStyle(1);
    EXPECT_EQ(CheckTemplate(m, 0), 0);
    ucLed *second = addArea(2, 16, 0, 16, 16);
    EXPECT_EQ(CheckTemplate(m, 0), 281);       // subtitle and picture
    second->setCtrlStyle(4);
    EXPECT_EQ(CheckTemplate(m, 0), 0);
    m.areas[2] = nullptr;                      // an entry that names no area: passed over
    EXPECT_EQ(CheckTemplate(m, 0), 282);
    m.areas[2] = second;
    project().currentScreenRecord().Width = 8;               // narrower than high
    EXPECT_EQ(CheckTemplate(m, 0), 276);
    project().currentScreenRecord().Width = 0;
    project().currentScreenRecord().Height = 0;
    EXPECT_EQ(CheckTemplate(m, 0), -1);
}

TEST_F(Adaptive, RemarkFromThePrograms)
{
    ucLed *sub = addArea(1, 0, 0, 40, 16);
    sub->setPrtMsg(QStringLiteral("Sale"));
    addArea(4, 40, 0, 24, 16);
    EXPECT_EQ(ScreenRemark(m, 0), QStringLiteral("Shop:字幕(Sale);时间;\n"));
    m.setRemark(0, QStringLiteral("mine"));
    EXPECT_EQ(ScreenRemark(m, 0), QStringLiteral("mine"));
}
