// The project model without a window: adding and removing areas and
// programs keeps each program's area list, selecting makes a screen, a
// program and an area current, and areas are placed through the model.
#include "app/globals.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace zx;

namespace {

class ModelOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings = LedSettings{};
        CurScreen = 0;
        CurProgram = 0;
        for (int n : {0, 1}) {
            ScreenRecord &s = Settings.ScreenTable[size_t(n)];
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
    void TearDown() override { Settings = LedSettings{}; }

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
    EXPECT_EQ(CurScreen, 1);
    EXPECT_EQ(CurProgram, 1);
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
        EXPECT_EQ(CurScreen, c.screen) << c.key;
        EXPECT_EQ(CurProgram, c.program) << c.key;
        EXPECT_EQ(m.selectedArea, c.area) << c.key;
        EXPECT_EQ(m.tree->SelectedItem(), node(QString::fromLatin1(c.key))) << c.key;
    }
    EXPECT_EQ(emitted, QStringList({"m_cR01_3", "cR01", "R1", "m_cR00_1", "cR11"}));

    // A program without areas selects no area; nothing happens for no node.
    m.tree->Remove(QStringLiteral("m_cR11_4"));
    m.select(node(QStringLiteral("cR11")));
    EXPECT_EQ(m.selectedArea, nullptr);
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

} // namespace
