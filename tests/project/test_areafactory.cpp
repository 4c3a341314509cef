// Adding areas through the model without a window: the defaults of each
// kind, where a new area goes (the right edge of its program, the whole
// screen on card 80, the left edge for a clock on card 17), what the model
// announces, a failed add that leaves nothing behind, and copies of areas.
#include "app/colors.h"
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "project/AreaFactory.h"
#include "project/AreaRecord.h"
#include "project/StoredAreas.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zx;

namespace {

// A model with screen 0 of card type `card`, w x h, and program cR00 whose
// inner bounds span innerW x innerH; the canvas shows the screen.
struct Project {
    Project(int card, int w, int h, int innerW, int innerH)
    {
        ResetContentNumbers();
        ScreenRecord &s = m.screen(0);
        s.InUse = 1;
        s.CurType = qint16(card);
        s.Width = w;
        s.Height = h;
        s.Programs.resize(2);
        s.ProgramMax = 1;
        ProgramRecord &p = s.Programs[0];
        p.PK = QStringLiteral("cR00");
        p.PPK = QStringLiteral("R0");
        p.PT = 1;
        p.InnerRight = qint16(innerW);
        p.InnerBottom = qint16(innerH);
        m.setCurrentScreen(0);
        m.setCurrentProgram(0);
        m.create(&owner);
        m.canvas->resize(w, h);
        m.tree->Add(QStringLiteral("Root"), QStringLiteral("R0"), QStringLiteral("R0"));
        m.tree->Add(QStringLiteral("R0"), QStringLiteral("cR00"), QStringLiteral("cR00"));
        m.tree->setSelectedItem(program());
    }
    TreeNode *program() { return m.tree->Find(QStringLiteral("cR00")); }
    ucLed *add(int kind)
    {
        ProjectModel::AreaRequest r;
        r.kind = kind;
        r.program = program();
        return m.area(m.addArea(r));
    }
    QWidget owner;
    ProjectModel m;
};

class AreaAdding : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanIndex = 2;
        Settings = LedSettings{};
    }
    void TearDown() override
    {
        Settings = LedSettings{};
        LanIndex = 0;
        ResetContentNumbers();
    }
};

TEST_F(AreaAdding, EachKindStartsWithItsDefaults)
{
    // A program 256 x 128 inside a 512 x 256 screen of card 83: sizes are
    // the kind's own; the program 150 x 50 cuts them to its inner size.
    struct Case {
        int kind;
        int width, height;           // in the large program
        int cutWidth, cutHeight;     // in the small one
        int fontSize, stretch;       // stretch -1: the kind leaves the control's own
        bool negative;
        QString text;                // "" = not checked here
    };
    const Case cases[] = {
        {1, 200, 64, 150, 50, 16, -1, false, Text(564)},
        {2, 80, 80, 80, 50, 0, 3, false, QString()},
        {3, 64, 64, 64, 50, 0, -1, false, QStringLiteral("12|12|12|12|12|2|3|2|2|0|0|0")},
        {5, 80, 80, 80, 50, 0, -1, true, QString()},
        {7, -1, -1, -1, -1, 16, -1, false, QStringLiteral("0|1|1")},
        {8, 200, 64, 150, 50, 16, 3, false, QString()},
        {9, 200, 64, 150, 50, 0, 0, false, QString()},
    };
    for (const bool small : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << (small ? " in the small program" : ""));
            Project p(83, 512, 256, small ? 150 : 256, small ? 50 : 128);
            ucLed *a = p.add(c.kind);
            ASSERT_TRUE(a);
            EXPECT_EQ(a->CtrlStyle(), c.kind);
            if (c.width >= 0) {
                EXPECT_EQ(a->width(), small ? c.cutWidth : c.width);
                EXPECT_EQ(a->height(), small ? c.cutHeight : c.height);
            }
            if (c.kind != 2 && c.kind != 3 && c.kind != 5) {
                EXPECT_EQ(a->FontSize(), c.fontSize);
                EXPECT_EQ(a->ForeColor(), ColorCodeToRgb(12));
            }
            if (c.stretch >= 0)
                EXPECT_EQ(a->StretchPic(), c.stretch);
            EXPECT_EQ(a->IsFX(), c.negative);
            EXPECT_FALSE(a->HasHB());
            if (!c.text.isEmpty())
                EXPECT_EQ(a->PrtMsg(), c.text);
            // placed at the right edge of the program, at its top
            EXPECT_EQ(a->x(), std::max(0, (small ? 150 : 256) - a->width()));
            EXPECT_EQ(a->y(), 0);
            EXPECT_EQ(p.m.currentScreenRecord().CC, 1);
        }
    }
}

TEST_F(AreaAdding, ANewSubtitleHoldsOneMessageInTheDefaultFont)
{
    Project p(83, 512, 256, 256, 128);
    ucLed *a = p.add(1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetstrMsgs(), QStringList{Text(564)});
    EXPECT_EQ(a->FontName(), DefaultFont);
    EXPECT_FALSE(a->FontBold());
    EXPECT_FALSE(a->FontItalic());
    EXPECT_FALSE(a->FontUnderLine());
}

TEST_F(AreaAdding, ClocksOnCardsWithAFixedLayoutTakeTheScreensHeight)
{
    // card 17, 32 pixels high: a dial alone is 32 x 32 at the left edge
    Project small(17, 128, 32, 128, 32);
    ucLed *dial = small.add(3);
    ASSERT_TRUE(dial);
    EXPECT_EQ(dial->geometry(), QRect(0, 0, 32, 32));

    // card 80: one area fills the screen; a digital clock shows as much as
    // the screen's height holds
    struct Case {
        int height;
        QString text;
    };
    for (const Case &c : {Case{24, QStringLiteral("-1|-1|hh:mm:ss|1|0|12|12|12")},
                          Case{40, QStringLiteral("YYYY年MM月DD日|-1|hh:mm:ss|0|0|12|12|12")},
                          Case{48, QStringLiteral("YYYY年MM月DD日|星期|hh:mm:ss|0|0|12|12|12")}}) {
        SCOPED_TRACE(c.height);
        Project p(80, 2000, c.height, 2000, c.height);
        ucLed *clock = p.add(4);
        ASSERT_TRUE(clock);
        EXPECT_EQ(clock->PrtMsg(), c.text);
        EXPECT_EQ(clock->pos(), QPoint(0, 0));
        EXPECT_EQ(clock->height(), c.height);
    }
}

TEST_F(AreaAdding, TheModelAnnouncesAddedAndRemovedAreas)
{
    Project p(83, 512, 256, 256, 128);
    ProjectModel &m = p.m;
    QSignalSpy added(&m, &ProjectModel::areaAdded);
    QSignalSpy removed(&m, &ProjectModel::areaRemoved);
    QSignalSpy changed(&m, &ProjectModel::areaChanged);
    ucLed *a = p.add(2);
    ucLed *b = p.add(8);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(0).at(0).toInt(), 1);
    EXPECT_EQ(added.at(1).at(0).toInt(), 2);
    EXPECT_EQ(m.indexOfArea(b), 2);
    EXPECT_EQ(m.areasOf(QStringLiteral("cR00")), (QVector<int>{1, 2}));
    EXPECT_EQ(m.selectedArea(), b);

    m.placeArea(1, QRect(3, 4, 20, 10));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(changed.at(0).at(1).toInt(), int(ProjectModel::AreaPlace));
    m.placeArea(1, QRect(3, 4, 20, 10)); // no change, no signal
    EXPECT_EQ(changed.count(), 1);

    m.tree->Remove(m.tree->Find(QStringLiteral("m_cR00_1")));
    m.unloadArea(1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(m.indexOfArea(a), -1);
    // the freed element is taken again
    EXPECT_EQ(m.indexOfArea(p.add(2)), 1);
}

TEST_F(AreaAdding, AFailedStoredAreaLeavesNothingBehind)
{
    Project p(83, 512, 256, 256, 128);
    ProjectModel &m = p.m;
    AreaRecord stored;
    stored.CT = 2;
    stored.CPK = QStringLiteral("cR00");
    QSignalSpy removed(&m, &ProjectModel::areaRemoved);
    ProjectModel::AreaRequest r;
    r.kind = 2;
    r.program = p.program();
    r.stored = &stored;
    r.fillStored = [](int, ucLed &) { raise(ErrFileNotFound, QStringLiteral("gone")); };
    EXPECT_THROW(m.addArea(r), RuntimeError);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(m.areaUpperBound(), 0);
    EXPECT_TRUE(m.areasOf(QStringLiteral("cR00")).isEmpty());
    EXPECT_EQ(p.program()->Children(), 0);
    EXPECT_EQ(m.currentScreenRecord().CC, 0);
    // the content number was given back: the next picture takes it again
    EXPECT_NE(p.add(2), nullptr);
    EXPECT_EQ(p.program()->ChildAt(0)->Text(), ContentKindPrefix(2) + QStringLiteral("0"));

    // an unknown kind is refused before anything is made
    r.kind = 10;
    r.stored = nullptr;
    EXPECT_THROW(m.addArea(r), RuntimeError);
    EXPECT_EQ(m.areaUpperBound(), 1);
}

TEST_F(AreaAdding, StoredAreasTakeTheirPlaceAndEffects)
{
    Project p(83, 512, 256, 256, 128);
    ProjectModel &m = p.m;
    AreaRecord stored;
    stored.CT = 2;
    stored.CPK = QStringLiteral("cR00");
    stored.CLFT = 17;
    stored.CTP = 9;
    stored.CSTOE = 4;
    stored.CTOS = 7;
    ProjectModel::AreaRequest r;
    r.kind = 2;
    r.program = p.program();
    r.stored = &stored;
    r.fillStored = [](int, ucLed &a) {
        a.setCtrlStyle(2);
        a.resize(30, 20);
    };
    ucLed *a = m.area(m.addArea(r));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->geometry(), QRect(17, 9, 30, 20));
    EXPECT_EQ(a->StyleOfEnter(), 4);
    EXPECT_EQ(a->TimeOfShow(), 7);

    // a fill that unloads the area leaves it out, its node with it
    r.fillStored = [&m](int i, ucLed &) { m.unloadArea(i); };
    EXPECT_EQ(m.addArea(r), 0);
    EXPECT_EQ(m.areasOf(QStringLiteral("cR00")).size(), 1);
    EXPECT_EQ(p.program()->Children(), 1);
}

TEST(AreaCopy, ACopyTakesTheSourcesPropertiesAndFilesOfItsOwn)
{
    QWidget owner;
    ucLed source(&owner), target(&owner), sub(&owner), subCopy(&owner);
    QTemporaryDir dir;
    const QString pic = dir.filePath(QStringLiteral("a.png"));
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pic));
    source.setCtrlStyle(2);
    source.setGeometry(5, 6, 40, 30);
    source.setStretchPic(1);
    source.setIsFX(true);
    source.setLoc(pic);
    target.move(0, 11);
    int serial = 0;
    areas::copyArea(source, target, false, QStringLiteral("260101120000"), serial, {});
    EXPECT_EQ(target.CtrlStyle(), 2);
    EXPECT_EQ(target.geometry(), QRect(5, 11, 40, 30)); // the left edge and size, not the top
    EXPECT_EQ(target.StretchPic(), 1);
    EXPECT_TRUE(target.IsFX());
    // a file of its own beside the source's, with the source's extension
    EXPECT_NE(target.Loc(), pic);
    EXPECT_TRUE(QFileInfo(target.Loc()).isFile());
    EXPECT_EQ(QFileInfo(target.Loc()).dir(), QFileInfo(pic).dir());
    EXPECT_TRUE(target.Loc().endsWith(QLatin1String(".png")));
    // a second copy in the same second takes another name; into the copy
    // buffer the name ends in ".cpy"
    ucLed again(&owner);
    areas::copyArea(source, again, true, QStringLiteral("260101120000"), serial, {});
    EXPECT_NE(again.Loc(), target.Loc());
    EXPECT_TRUE(again.Loc().endsWith(QLatin1String(".png.cpy")));
    EXPECT_TRUE(QFileInfo(again.Loc()).isFile());

    // a subtitle's messages all go over; the target's own are dropped first
    sub.setCtrlStyle(1);
    sub.setPrtMsg(QStringLiteral("one"));
    sub.AddMsg(QStringLiteral("two"));
    subCopy.setCtrlStyle(1);
    subCopy.setPrtMsg(QStringLiteral("old"));
    subCopy.AddMsg(QStringLiteral("older"));
    subCopy.AddMsg(QStringLiteral("oldest"));
    areas::copyArea(sub, subCopy, false, QStringLiteral("x"), serial, {});
    EXPECT_EQ(subCopy.GetstrMsgs(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

} // namespace

// Each per-kind table of this layer (defaults of a new area, reader of a
// stored one) has a row for every kind of the kinds table and none beyond.
TEST(KindTables, DefaultsAndStoredReadersCoverEveryKind)
{
    for (const ContentKindInfo &row : ContentKinds) {
        SCOPED_TRACE(int(row.kind));
        EXPECT_NE(areas::kindDefaults(row.kind), nullptr);
        EXPECT_NE(areas::storedReader(row.kind), nullptr);
    }
    for (int k : {ContentKindFirst - 1, ContentKindLast + 1}) {
        EXPECT_EQ(areas::kindDefaults(k), nullptr);
        EXPECT_EQ(areas::storedReader(k), nullptr);
    }
}
