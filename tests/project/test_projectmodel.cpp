// The project model without a window: adding programs and areas, removing
// them (each program's area list follows), selecting a screen, a program or
// an area, placing areas, and loading a project file through the steps its
// owner gives.
#include "app/globals.h"
#include "app/mdlLan.h"
#include "area/settingsstrings.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "tests/common/testutil.h"
#include "project/AreaRecord.h"
#include "project/ProjectFile.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zx;

namespace {

class ModelOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanIndex = 2; // the report lines below are the English ones
        Settings = LedSettings{};
        m.setCurrentScreen(0);
        m.setCurrentProgram(0);
        for (int n : {0, 1}) {
            ScreenRecord &s = m.screen(n);
            s.InUse = 1;
            s.Programs.resize(3);
            s.ProgramMax = 2;
            for (int p = 0; p < 3; ++p) {
                s.Programs[p].PK = QStringLiteral("cR%1%2").arg(n).arg(p);
                s.Programs[p].PPK = QStringLiteral("R%1").arg(n);
                // in use: cR00, cR01 and cR11
                s.Programs[p].PT = (n == 0 && p < 2) || (n == 1 && p == 1) ? 1 : 0;
            }
        }
        m.create(&owner);
        for (const char *k : {"R0", "R1"})
            m.tree->Add(QStringLiteral("Root"), QString::fromLatin1(k), QString::fromLatin1(k));
        for (const char *k : {"cR00", "cR01"})
            m.tree->Add(QStringLiteral("R0"), QString::fromLatin1(k), QString::fromLatin1(k));
        m.tree->Add(QStringLiteral("R1"), QStringLiteral("cR11"), QStringLiteral("cR11"));
    }
    void TearDown() override
    {
        Settings = LedSettings{};
        LanIndex = 0;
    }

    // A live area at element i of the model, with its node under programKey.
    ucLed *addArea(int i, const QString &programKey)
    {
        while (m.areas.size() <= i)
            m.areas.append(nullptr);
        m.areas[i] = new ucLed(m.canvas);
        m.addAreaNode(QString::number(i), QStringLiteral("Area%1").arg(i), 7, programKey);
        return m.areas[i];
    }
    TreeNode *node(const QString &key) { return m.tree->Find(key); }

    QWidget owner;
    ProjectModel m;
};

TEST_F(ModelOps, AreasJoinTheirProgramsListAndLeaveItWithTheirNodes)
{
    addArea(1, QStringLiteral("cR00"));
    addArea(2, QStringLiteral("cR01"));
    addArea(3, QStringLiteral("cR00"));
    addArea(4, QStringLiteral("cR11"));
    EXPECT_EQ(m.areasOf(QStringLiteral("cR00")), QVector<int>({1, 3}));
    EXPECT_EQ(m.areasOf(node(QStringLiteral("cR01"))), QVector<int>({2}));
    // A loaded area (program named) makes its program current and selects nothing.
    EXPECT_EQ(m.currentScreen(), 1);
    EXPECT_EQ(m.currentProgram(), 1);
    EXPECT_EQ(m.tree->SelectedItem(), nullptr);
    EXPECT_EQ(node(QStringLiteral("m_cR00_3"))->Parent(), node(QStringLiteral("cR00")));

    // A new area without a program key goes to the selected program (or the
    // selected area's program) and is selected.
    m.tree->setSelectedItem(node(QStringLiteral("m_cR01_2")));
    addArea(5, QString());
    EXPECT_EQ(m.areasOf(QStringLiteral("cR01")), QVector<int>({2, 5}));
    EXPECT_EQ(m.tree->SelectedItem(), node(QStringLiteral("m_cR01_5")));

    // Removing an area node, a program and a screen takes them out of the lists.
    m.tree->Remove(QStringLiteral("m_cR00_1"));
    EXPECT_EQ(m.areasOf(QStringLiteral("cR00")), QVector<int>({3}));
    m.tree->Remove(QStringLiteral("cR01"));
    EXPECT_TRUE(m.areasOf(QStringLiteral("cR01")).isEmpty());
    m.tree->Remove(QStringLiteral("R1"));
    EXPECT_TRUE(m.areasOf(QStringLiteral("cR11")).isEmpty());
    // A program added again under a removed key starts with no areas.
    m.tree->Add(QStringLiteral("R0"), QStringLiteral("cR01"), QStringLiteral("cR01"));
    EXPECT_TRUE(m.areasOf(QStringLiteral("cR01")).isEmpty());
    EXPECT_EQ(m.areasOf(QStringLiteral("cR00")), QVector<int>({3}));

    m.clear();
    EXPECT_TRUE(m.areasOf(QStringLiteral("cR00")).isEmpty());
    EXPECT_EQ(m.tree->Count(), 1);
    EXPECT_EQ(m.areas.size(), 1);
}

TEST_F(ModelOps, AnAreaNeedsAProgram)
{
    // An unknown program key, and no program selected for a new area.
    EXPECT_THROW(addArea(1, QStringLiteral("cR09")), RuntimeError);
    m.tree->setSelectedItem(node(QStringLiteral("R0")));
    EXPECT_THROW(addArea(2, QString()), RuntimeError);
    EXPECT_EQ(m.tree->Count(), 6);
    EXPECT_TRUE(m.areasOf(QStringLiteral("cR00")).isEmpty());
}

TEST_F(ModelOps, SelectingMakesScreenProgramAndAreaCurrent)
{
    ucLed *a1 = addArea(1, QStringLiteral("cR00"));
    ucLed *a2 = addArea(2, QStringLiteral("cR01"));
    ucLed *a3 = addArea(3, QStringLiteral("cR01"));
    ucLed *a4 = addArea(4, QStringLiteral("cR11"));
    QStringList emitted;
    QObject::connect(&m, &ProjectModel::selected, [&](TreeNode *n) { emitted << n->Key(); });

    const struct {
        const char *key;
        int screen, program;
        ucLed *area;
    } cases[] = {
        {"m_cR01_3", 0, 1, a3}, // an area: itself
        {"cR01", 0, 1, a2},     // a program: its first area
        {"R1", 1, 1, a4},       // a screen: the first area of its first program
        {"m_cR00_1", 0, 0, a1},
        {"cR11", 1, 1, a4},
    };
    for (const auto &c : cases) {
        m.select(node(QString::fromLatin1(c.key)));
        EXPECT_EQ(m.currentScreen(), c.screen) << c.key;
        EXPECT_EQ(m.currentProgram(), c.program) << c.key;
        EXPECT_EQ(m.selectedArea(), c.area) << c.key;
        EXPECT_EQ(m.tree->SelectedItem(), node(QString::fromLatin1(c.key))) << c.key;
    }
    EXPECT_EQ(emitted, QStringList({"m_cR01_3", "cR01", "R1", "m_cR00_1", "cR11"}));

    // A program without areas selects no area; nothing happens for no node.
    m.tree->Remove(QStringLiteral("m_cR11_4"));
    m.select(node(QStringLiteral("cR11")));
    EXPECT_EQ(m.selectedArea(), nullptr);
    m.select(nullptr);
    EXPECT_EQ(emitted.size(), 6);
}

TEST_F(ModelOps, AreasArePlacedThroughTheModel)
{
    ucLed *a = addArea(1, QStringLiteral("cR00"));
    a->hide();
    m.placeArea(1, QRect(8, 4, 32, 16));
    EXPECT_EQ(a->geometry(), QRect(8, 4, 32, 16));
    EXPECT_TRUE(a->isHidden());
    EXPECT_THROW(m.placeArea(2, QRect(0, 0, 8, 8)), RuntimeError);
}

TEST_F(ModelOps, NewProgramsTakeTheFirstFreeSlotWhoseKeyIsUnused)
{
    ScreenRecord &s0 = m.screen(0);
    s0.Width = 96;
    s0.Height = 32;
    m.tree->setSelectedItem(node(QStringLiteral("cR01")));
    const QDateTime now(QDate(2026, 3, 4), QTime(10, 20, 30));
    const ProjectModel::NewProgram added = m.addProgram(QSize(64, 16), now);
    ASSERT_NE(added.node, nullptr);
    EXPECT_EQ(added.node->Key(), QStringLiteral("cR02"));
    EXPECT_EQ(added.node->Parent(), node(QStringLiteral("R0")));
    EXPECT_TRUE(added.node->Checked());
    EXPECT_EQ(m.tree->SelectedItem(), added.node);
    EXPECT_EQ(m.currentScreen(), 0);
    EXPECT_EQ(m.currentProgram(), 2);
    EXPECT_EQ(s0.PC, 1);
    const ProgramRecord &r = s0.Programs[2];
    EXPECT_EQ(r.PK, QStringLiteral("cR02"));
    EXPECT_EQ(r.PPK, QStringLiteral("R0"));
    EXPECT_EQ(r.PP, settings::defaultSchedule(now));
    const struct {
        const char *what;
        int got, want;
    } fields[] = {{"PT", r.PT, 1},         {"PHB", r.PHB, 0},        {"PHBT", r.PHBT, 1},
                  {"PHBH", r.PHBH, 2},     {"PHBST", r.PHBST, 1},    {"InnerLeft", r.InnerLeft, 0},
                  {"InnerTop", r.InnerTop, 0}, {"InnerRight", r.InnerRight, 96}, {"InnerBottom", r.InnerBottom, 32}};
    for (const auto &f : fields)
        EXPECT_EQ(f.got, f.want) << f.what;
    // Every slot of screen 0 is taken now.
    EXPECT_EQ(m.addProgram(QSize(64, 16), now).node, nullptr);
    EXPECT_EQ(s0.PC, 1);

    // Screen 1, slots 0..12 in use: slot 13 would make the key of screen 11's
    // slot 3 and is passed over; slot 14 of a screen without size spans the
    // canvas size given.
    ScreenRecord &s1 = m.screen(1);
    s1.Programs.resize(15);
    s1.ProgramMax = 14;
    for (int p = 0; p <= 12; ++p)
        s1.Programs[p].PT = 1;
    m.tree->Add(QStringLiteral("Root"), QStringLiteral("R11"), QStringLiteral("R11"));
    m.tree->Add(QStringLiteral("R11"), QStringLiteral("cR113"), QStringLiteral("cR113"));
    m.tree->setSelectedItem(node(QStringLiteral("R1")));
    const ProjectModel::NewProgram second = m.addProgram(QSize(64, 16), now);
    ASSERT_NE(second.node, nullptr);
    EXPECT_EQ(second.node->Key(), QStringLiteral("cR114"));
    EXPECT_EQ(second.skipped, QStringList{QStringLiteral("program slot 13 of screen 1 skipped: its key cR113 is taken")});
    EXPECT_EQ(s1.Programs[13].PT, 0);
    EXPECT_EQ(s1.Programs[14].InnerRight, 64);
    EXPECT_EQ(s1.Programs[14].InnerBottom, 16);
    EXPECT_EQ(m.currentScreen(), 1);
    EXPECT_EQ(m.currentProgram(), 14);
}

TEST_F(ModelOps, AScreenTakesAtMost255Programs)
{
    for (int p = 0; p < 253; ++p)
        m.tree->Add(QStringLiteral("R1"), QStringLiteral("x%1").arg(p), QString());
    m.tree->setSelectedItem(node(QStringLiteral("cR11")));
    ASSERT_EQ(node(QStringLiteral("R1"))->Children(), 254);
    const int before = m.tree->Count();
    ASSERT_NE(m.addProgram(QSize(64, 16), QDateTime::currentDateTime()).node, nullptr);
    const ProjectModel::NewProgram refused = m.addProgram(QSize(64, 16), QDateTime::currentDateTime());
    EXPECT_TRUE(refused.full);
    EXPECT_EQ(refused.node, nullptr);
    EXPECT_EQ(m.tree->Count(), before + 1);
}

TEST_F(ModelOps, AProgramInAnEmptyProjectMakesScreenZero)
{
    m.clear();
    const ProjectModel::NewProgram added = m.addProgram(QSize(128, 32), QDateTime::currentDateTime());
    ASSERT_NE(added.node, nullptr);
    EXPECT_EQ(added.node->Key(), QStringLiteral("cR00"));
    EXPECT_EQ(added.node->Parent()->Key(), QStringLiteral("R0"));
    EXPECT_EQ(m.screen(0).InUse, 1);
    EXPECT_EQ(m.screen(0).Programs[0].InnerRight, 128);
}

TEST_F(ModelOps, ALoadedProgramIsCurrentAndCounted)
{
    TreeNode *n = m.addLoadedProgram(QStringLiteral("R1"), QStringLiteral("cR12"));
    EXPECT_EQ(n->Parent(), node(QStringLiteral("R1")));
    EXPECT_EQ(n->Text(), Text(454) + QStringLiteral("2"));
    EXPECT_EQ(m.tree->SelectedItem(), n);
    EXPECT_EQ(m.currentScreen(), 1);
    EXPECT_EQ(m.currentProgram(), 2);
    EXPECT_EQ(m.screen(1).PC, 1);
    EXPECT_THROW(m.addLoadedProgram(QStringLiteral("R1"), QStringLiteral("cR12")), RuntimeError);
}

TEST_F(ModelOps, LoadingReadsScreensProgramsAndAreasThroughTheSteps)
{
    m.clear();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.LED"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<VaDuv>\r\n"
            "    <Scs>1</Scs>\r\n"
            "    <NM1>Hall</NM1>\r\n"
            "    <CURT1>83</CURT1>\r\n"
            "    <H1>16</H1>\r\n"
            "    <W1>64</W1>\r\n"
            "    <PC1>9</PC1>\r\n"
            "    <CC1>9</CC1>\r\n"
            "    <JMXH1>1|x</JMXH1>\r\n"
            "    <PT11>1</PT11>\r\n"
            "    <PK11>cR1_odd</PK11>\r\n"
            "    <CMSGC>2</CMSGC>\r\n"
            "    <CT0>2</CT0>\r\n"
            "    <CPK0>cR1_odd</CPK0>\r\n"
            "    <CW0>32</CW0>\r\n"
            "    <CT1>1</CT1>\r\n"
            "    <CPK1>cR11</CPK1>\r\n"
            "</VaDuv>\r\n");
    f.close();

    QStringList calls;
    // The load's owner records each step, keeps card type 83 alone and makes
    // the areas itself (a subtitle raises and is skipped).
    using Fixture = std::remove_reference_t<decltype(*this)>;
    struct Owner : ProjectLoadHost {
        Owner(Fixture &t, QStringList &calls) : t(t), calls(calls) {}
        qint16 validCardType(qint16 type) override { return qint16(type == 83 ? 83 : 0); }
        void screensRead(qint16 type) override { calls << QStringLiteral("screens %1").arg(type); }
        void programAdded(TreeNode *n) override { calls << QStringLiteral("program ") + n->Key(); }
        int addArea(ProjectModel &, const AreaRecord &v, const projectfile::Document &, QStringList &) override
        {
            calls << QStringLiteral("area %1 %2 %3").arg(v.CT).arg(v.CPK).arg(v.CW);
            if (v.CT == 1)
                raise(ErrInvalidArgument, QStringLiteral("no subtitles here"));
            t.addArea(1, v.CPK);
            return 1;
        }
        Fixture &t;
        QStringList &calls;
    } steps(*this, calls);
    QStringList report;
    ASSERT_TRUE(m.load(path, steps, report));
    // The stored program key is mapped to the one its slot gives.
    EXPECT_EQ(calls, QStringList({"screens 83", "program cR11", "area 2 cR11 32", "area 1 cR11 0"}));
    const ScreenRecord &s = m.screen(1);
    EXPECT_EQ(s.InUse, 1);
    EXPECT_EQ(s.CtrName, QStringLiteral("Hall"));
    EXPECT_EQ(node(QStringLiteral("cR11"))->Parent(), node(QStringLiteral("R1")));
    EXPECT_EQ(m.areasOf(QStringLiteral("cR11")), QVector<int>({1}));
    // The counts are those of what was built.
    EXPECT_EQ(s.PC, 1);
    EXPECT_EQ(s.CC, 1);
    const QString all = report.join(u'\n');
    for (const char *expected : {"program slot \"{x}\" skipped", "program key {cR1_odd} replaced by cR11",
                                 "area 1 skipped: Invalid procedure call or argument no subtitles here", "corrected to 1, 1"})
        EXPECT_TRUE(all.contains(zxtest::isolated(QString::fromUtf8(expected)))) << expected << "\n" << all.toStdString();

    // Another file is refused and nothing is read.
    QFile other(dir.filePath(QStringLiteral("o.LED")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<Other>\r\n    <H0>16</H0>\r\n</Other>\r\n");
    other.close();
    report.clear();
    calls.clear();
    EXPECT_FALSE(m.load(other.fileName(), steps, report));
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_EQ(report.size(), 1);
    EXPECT_TRUE(report[0].contains(QStringLiteral("is not a project file"))) << report[0].toStdString();
}

TEST_F(ModelOps, AreasTakeTheLowestFreeElementAndGiveItBack)
{
    m.areas[0]->setGeometry(4, 2, 40, 20);
    const QVector<int> made{m.addAreaControl(), m.addAreaControl(), m.addAreaControl()};
    EXPECT_EQ(made, QVector<int>({1, 2, 3}));
    EXPECT_EQ(m.selectedArea(), m.area(3));
    EXPECT_EQ(m.area(2)->geometry(), QRect(4, 2, 40, 20)); // the template's place
    EXPECT_EQ(m.area(2)->parentWidget(), m.canvas);

    m.unloadArea(2);
    EXPECT_FALSE(m.isArea(2));
    EXPECT_EQ(m.areas.size(), 4); // a free element inside the list stays
    EXPECT_EQ(m.addAreaControl(), 2);    // and is reused first
    m.unloadArea(2);              // the selected area
    EXPECT_EQ(m.selectedArea(), nullptr);
    m.unloadArea(3);              // free elements at the end are dropped
    EXPECT_EQ(m.areas.size(), 2);
    m.unloadArea(3);              // nothing: free already
    m.unloadArea(0);              // nothing: the template is no area
    EXPECT_NE(m.areas[0], nullptr);
    EXPECT_EQ(m.indexOfArea(m.area(1)), 1);
}

} // namespace
