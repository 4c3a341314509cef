// The panels of the analog clock, digital clock, timer and lunar calendar
// through the real window: selecting an area fills its panel, the user's
// changes go into the area's settings strings at once.
#include "mainwin.h"
#include "project/ProjectModel.h"
#include "app/colors.h"
#include "compiler/Compiler.h"
#include "compiler/NewDataImage.h"
#include "ui/canvas/CanvasEditor.h"
#include "ui/panels/AnalogClockPanel.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/DigitalClockPanel.h"
#include "ui/panels/LunarPanel.h"
#include "ui/panels/ProgramPanel.h"
#include "ui/panels/TimerPanel.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace zx;
using namespace zx::panels;

namespace {

const QString kNewDial = QString::fromUtf8("0,北京|0,YYYY-MM-DD|0,Mon|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0");

struct ClockPanelTest : zxtest::MainWin {
    // A full-colour screen with one program holding areas of the given
    // toolbar buttons (12 analog, 13 digital, 14 timer, 15 lunar, 7 subtitle).
    void start(std::initializer_list<int> buttons)
    {
        project().screen(0).LedType = 2;
        open();
        w->show();
        addProgramWith(buttons);
    }
    template <class T> T *panel() const
    {
        T *p = w->findChild<T *>();
        EXPECT_NE(p, nullptr);
        return p;
    }
    QComboBox *list(const char *name) const { return w->findChild<QComboBox *>(QString::fromLatin1(name)); }
    void click(TreeNode *n)
    {
        w->model.tree->scrollToItem(n);
        QTest::mouseClick(w->model.tree->viewport(), Qt::LeftButton, Qt::NoModifier, w->model.tree->visualItemRect(n).center());
    }
    TreeNode *program() const { return node(QStringLiteral("cR00")); }
    // Selects the i-th area of the program through the tree.
    ucLed *select(int i)
    {
        click(program()->ChildAt(i));
        return w->model.selectedArea();
    }
    // Picks an item from a list's drop-down, as a user does.
    static void choose(QComboBox *box, int index)
    {
        zxtest::chooseRow(box, index);
        ASSERT_EQ(box->currentIndex(), index);
    }
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        choose(box, i);
    }
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static QString colour(int code) { return ColorCodeToName(qint16(code)); }
};

} // namespace

// ---- analog clock ------------------------------------------------------------------

TEST_F(ClockPanelTest, AnalogPanelShowsTheStoredDialAndLeavesItAsItWas)
{
    start({12});
    auto *p = panel<AnalogClockPanel>();
    ucLed *a = w->model.area(1);
    const QString font = list("cmb2")->itemText(1);
    const QString dialText = QStringLiteral("1,Town|1,MM\\/DD\\/YYYY|1,星期|1,2,%1,20,1,0,1$-1,3,%1,18,0,0,0$10$14$9|1|1").arg(font);
    a->setPrtMsg(QStringLiteral("10|14|12|9|15|3|4|5|6|1|2|1"));
    a->setDialStyle(dialText);
    ASSERT_EQ(select(0), a);
    EXPECT_TRUE(zxtest::propertyPanel(*w, 3)->isVisible());
    const struct {
        const char *list;
        int code;
    } colours[] = {{"CC1", 10}, {"CC2", 14}, {"CCH", 12}, {"CCM", 9}, {"CCS", 15}};
    for (const auto &c : colours)
        EXPECT_EQ(list(c.list)->currentText(), colour(c.code)) << c.list;
    EXPECT_EQ(p->txtZDBJ->text(), "3");
    EXPECT_EQ(p->txtBJ->text(), "4");
    EXPECT_EQ(p->txtSZKD->text(), "5");
    EXPECT_EQ(p->txtFZKD->text(), "6");
    EXPECT_TRUE(p->chkFZ->isChecked());
    EXPECT_EQ(list("cmbZD")->currentIndex(), 2);
    EXPECT_EQ(list("cmbSLJ")->currentIndex(), 1);
    EXPECT_TRUE(p->fixedTextCheck->isChecked());
    EXPECT_TRUE(p->txt0->isEnabled());
    EXPECT_EQ(p->txt0->text(), "Town");
    EXPECT_EQ(list("cmb0")->currentText(), "MM/DD/YYYY");
    EXPECT_EQ(list("cmb1")->currentText(), QString::fromUtf8("星期"));
    EXPECT_EQ(list("cmb14")->currentIndex(), 1);
    EXPECT_EQ(list("cmb6")->currentIndex(), 1);
    EXPECT_EQ(list("cmb7")->itemText(0), Text(599)); // the options of colour mode 1
    // The fixed-text unit is chosen: its font and colour.
    EXPECT_EQ(list("cmb4")->currentIndex(), 0);
    EXPECT_EQ(list("cmb2")->currentText(), font);
    EXPECT_EQ(list("cmb3")->currentText(), "20");
    EXPECT_EQ(list("cmb5")->currentText(), colour(10));
    EXPECT_TRUE(p->boldCheck->isChecked());
    EXPECT_TRUE(p->underlineCheck->isChecked());
    EXPECT_FALSE(list("cmb6")->isEnabled());
    // The date unit shows its own font and the colour of option 0.
    choose(list("cmb4"), 1);
    EXPECT_EQ(list("cmb3")->currentText(), "18");
    EXPECT_FALSE(p->boldCheck->isChecked());
    EXPECT_EQ(list("cmb5")->currentText(), colour(14));
    EXPECT_TRUE(list("cmb6")->isEnabled());
    choose(list("cmb7"), 1);
    EXPECT_EQ(list("cmb5")->currentText(), colour(9));
    // Filling and choosing a unit or an option only read the strings.
    EXPECT_EQ(a->PrtMsg(), "10|14|12|9|15|3|4|5|6|1|2|1");
    EXPECT_EQ(a->DialStyle(), dialText);
}

TEST_F(ClockPanelTest, AnalogDialControlsWriteTheirOwnField)
{
    start({12});
    auto *p = panel<AnalogClockPanel>();
    ucLed *a = select(0);
    ASSERT_EQ(a->PrtMsg(), "12|12|12|12|12|2|3|2|2|0|0|0");
    choose(list("CCH"), colour(10));
    EXPECT_EQ(a->PrtMsg(), "12|12|10|12|12|2|3|2|2|0|0|0");
    press(p->chkFZ);
    EXPECT_EQ(a->PrtMsg(), "12|12|10|12|12|2|3|2|2|1|0|0");
    press(p->chkFZ);
    EXPECT_EQ(a->PrtMsg(), "12|12|10|12|12|2|3|2|2|0|0|0");

    // A ten-field string comes back with both shapes.
    a->setPrtMsg(QStringLiteral("12|12|12|12|12|2|3|2|2|0"));
    choose(list("cmbZD"), 1);
    EXPECT_EQ(a->PrtMsg(), "12|12|12|12|12|2|3|2|2|0|1|0");
    a->setPrtMsg(QStringLiteral("12|12|12|12|12|2|3|2|2|0"));
    choose(list("CCS"), colour(9));
    EXPECT_EQ(a->PrtMsg(), "12|12|12|12|9|2|3|2|2|0|0|0");

    // Size boxes: whole numbers from 1 to 20; a negative one is kept.
    const struct {
        QLineEdit *box;
        const char *pasted, *shown;
        int field;
    } sizes[] = {{p->txtBJ, "abc", "1", 6},    {p->txtBJ, "0", "1", 6},       {p->txtBJ, "25", "20", 6},
                 {p->txtBJ, "7", "7", 6},      {p->txtFZKD, "2.5", "2", 8},   {p->txtFZKD, "3.5", "4", 8},
                 {p->txtZDBJ, "007", "7", 5},  {p->txtSZKD, "35", "20", 7},   {p->txtSZKD, "-3", "-3", 7}};
    for (const auto &c : sizes) {
        SCOPED_TRACE(c.pasted);
        c.box->selectAll();
        c.box->insert(QString::fromLatin1(c.pasted));
        EXPECT_EQ(c.box->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(a->PrtMsg().split(u'|').value(c.field), QString::fromLatin1(c.shown));
        EXPECT_EQ(a->PrtMsg().split(u'|').size(), 12);
    }
    // A press in a size box selects its text, so typing replaces it.
    QTest::mouseClick(p->txtBJ, Qt::LeftButton);
    EXPECT_EQ(p->txtBJ->selectedText(), p->txtBJ->text());
}

// The size an analog clock may take depends on the screen's card: a handle
// drag caps both sides at 256 on cards 91 and 92 and at 128 on any other;
// the stretch command of the area's pop-up menu caps the width at 512 on
// card 91 and at 256 on card 92, and the height at 88 and the width at 128
// on any other; the dial panel's height box stops at 88 on every card.
TEST_F(ClockPanelTest, AnalogClockSizeCapFollowsTheCardType)
{
    project().screen(0).Width = 1024;
    project().screen(0).Height = 512;
    start({12, 12});
    auto *boxes = w->findChild<AreaPanels *>();
    ASSERT_TRUE(boxes);
    // The program's second clock keeps the size of the one the handle resizes.
    ucLed *other = w->model.area(program()->ChildAt(1)->Tag.toInt());
    ASSERT_TRUE(other);
    const struct {
        qint16 card;
        QSize dragged200, dragged400x300, stretched;
    } cases[] = {
        {83, {128, 128}, {128, 128}, {128, 88}},
        {84, {128, 128}, {128, 128}, {128, 88}},
        {91, {200, 200}, {256, 256}, {512, 512}},
        {92, {200, 200}, {256, 256}, {256, 512}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.card);
        project().screen(0).CurType = c.card;
        ucLed *a = select(0);
        ASSERT_TRUE(a);
        ASSERT_EQ(a->CtrlStyle(), 3);
        a->setGeometry(0, 0, 64, 64);
        ASSERT_NE(other, a);
        other->setGeometry(600, 0, 64, 64);
        QCoreApplication::processEvents();

        // The bottom right handle, dragged 136 and then 336 x 236 dots from the press.
        QTest::mouseClick(a, Qt::LeftButton, {}, {10, 6});
        QLabel *h7 = a->handle(7);
        ASSERT_TRUE(h7->isVisible());
        QTest::mousePress(h7, Qt::LeftButton, {}, {1, 1});
        const QPoint from = h7->mapTo(w->model.canvas, QPoint(1, 1));
        QTest::mouseMove(h7, h7->mapFrom(w->model.canvas, from + QPoint(136, 136)));
        EXPECT_EQ(a->size(), c.dragged200);
        EXPECT_EQ(other->geometry(), QRect(QPoint(600, 0), c.dragged200));
        const QPoint far = from + QPoint(336, 236);
        QTest::mouseMove(h7, h7->mapFrom(w->model.canvas, far));
        EXPECT_EQ(a->size(), c.dragged400x300);
        EXPECT_EQ(other->geometry(), QRect(QPoint(600, 0), c.dragged400x300));
        QTest::mouseRelease(h7, Qt::LeftButton, {}, h7->mapFrom(w->model.canvas, far));

        // The dial panel's height box.
        QLineEdit *h = boxes->txtH[2];
        zxtest::typeText(h, QStringLiteral("200"));
        EXPECT_EQ(h->text(), QStringLiteral("88"));
        EXPECT_EQ(a->height(), 88);

        // Stretched to every side of the empty 1024 x 512 screen.
        a->setGeometry(0, 0, 64, 64);
        QTest::mouseClick(a, Qt::RightButton, {}, {2, 2});
        zxtest::clickMenuItem(zxtest::canvasEditor(*w)->mnuPop, zxtest::canvasEditor(*w)->stretchItems[6]);
        EXPECT_EQ(a->size(), c.stretched);
        EXPECT_EQ(a->pos(), QPoint(0, 0));
    }
}

TEST_F(ClockPanelTest, AnalogDialTextsAreRebuiltFromThePanel)
{
    start({12});
    auto *p = panel<AnalogClockPanel>();
    ucLed *a = select(0);
    ASSERT_EQ(a->DialStyle(), kNewDial);

    press(p->dateCheck);
    EXPECT_TRUE(list("cmb0")->isEnabled());
    choose(list("cmb0"), QStringLiteral("MM/DD/YYYY"));
    EXPECT_EQ(a->DialStyle().split(u'|').value(1), "1,MM\\/DD\\/YYYY");

    // The date unit: its size and the colour of option 1 (sub-items 1 and 4).
    choose(list("cmb4"), 1);
    choose(list("cmb3"), QStringLiteral("20"));
    choose(list("cmb7"), 1);
    choose(list("cmb5"), colour(10));
    EXPECT_EQ(a->DialStyle().split(u'|').value(3), "0,0,System,16,0,0,0$0,0,System,20,0,0,0$12$12$10");

    // Moves change the chosen unit's offsets only; restore sets them to 0.
    press(p->cmdRight);
    press(p->cmdDown);
    press(p->cmdDown);
    EXPECT_EQ(a->DialStyle().split(u'|').value(3), "0,0,System,16,0,0,0$1,2,System,20,0,0,0$12$12$10");
    press(p->cmdRestore);
    choose(list("cmb4"), 0);
    press(p->cmdLeft);
    press(p->cmdUp);
    EXPECT_EQ(a->DialStyle().split(u'|').value(3), "-1,-1,System,16,0,0,0$0,0,System,20,0,0,0$12$12$10");

    // Colour mode 1 offers two options and is stored in item 4.
    choose(list("cmb4"), 1);
    choose(list("cmb6"), 1);
    EXPECT_EQ(list("cmb7")->count(), 2);
    EXPECT_EQ(list("cmb7")->itemText(1), Text(600));
    choose(list("cmb14"), 1);

    // The fixed text: a delimiter of the stored string is refused.
    press(p->fixedTextCheck);
    type(p->txt0, QStringLiteral("Hi"));
    const int before = int(boxes.size());
    QTest::keyClick(p->txt0, Qt::Key_Comma);
    EXPECT_EQ(p->txt0->text(), "Hi");
    EXPECT_EQ(boxes.size(), before + 1);
    // The weekday list's text is written even while the weekday is off.
    EXPECT_EQ(a->DialStyle(), QString::fromUtf8("1,Hi|1,MM\\/DD\\/YYYY|0,星期|-1,-1,System,16,0,0,0$0,0,System,20,0,0,0$12$12$10|1|1"));
    // Italic is kept hidden.
    EXPECT_FALSE(p->italicCheck->isVisible());
    // The checks and size captions are found by their object names; the
    // captions read their text slots.
    const std::pair<const char *, QWidget *> named[] = {
        {"chk0", p->fixedTextCheck},        {"chk1", p->dateCheck},   {"chk2", p->weekCheck},
        {"chk3", p->boldCheck},             {"chk4", p->italicCheck}, {"chk5", p->underlineCheck},
        {"lbZDBJ", p->hourMarkRadiusLabel}, {"lbBJ", p->quarterMarkRadiusLabel},
        {"lbSZKD", p->hourHandWidthLabel},  {"lbFZKD", p->minuteHandWidthLabel}};
    for (const auto &[name, control] : named)
        EXPECT_EQ(zxtest::propertyPanel(*w, 3)->findChild<QWidget *>(QLatin1String(name)), control) << name;
    EXPECT_EQ(p->hourMarkRadiusLabel->text(), Text(573));
    EXPECT_EQ(p->minuteHandWidthLabel->text(), Text(576));
}

TEST_F(ClockPanelTest, OnlyThePanelShowingAClockRewritesItsDialTexts)
{
    project().screen(0).CurType = 86; // a card with program backgrounds: their check box is enabled
    start({12, 12});
    auto *p = panel<AnalogClockPanel>();
    auto *prog = panel<ProgramPanel>();
    ucLed *first = w->model.area(1);
    const QString own = QStringLiteral("1,One|0,YYYY-MM-DD|0,Mon|0,0,System,16,0,0,0$0,0,System,16,0,0,0$13$13$13|0|0");
    first->setDialStyle(own);
    select(1); // the panel shows the second clock
    click(program());
    ASSERT_EQ(w->model.selectedArea(), first); // a program's first area is the selected one
    press(prog->chkBK);        // the shared check-box handler of the program panel
    press(prog->chkBK);
    EXPECT_EQ(first->DialStyle(), own);
    // Back on the clock, its panel edits it.
    select(0);
    press(p->dateCheck);
    EXPECT_EQ(first->DialStyle().split(u'|').value(1), QString::fromUtf8("1,") + list("cmb0")->currentText());
    EXPECT_EQ(first->DialStyle().split(u'|').value(0), "1,One");
}

TEST_F(ClockPanelTest, DialPictureIsChosenAndCleared)
{
    start({12});
    auto *p = panel<AnalogClockPanel>();
    ucLed *a = select(0);
    press(p->cmdPicture); // cancelled: nothing changes, nothing is logged
    EXPECT_EQ(a->Loc(), "");
    dialogs = {pf(QStringLiteral("face.bmp"))};
    press(p->cmdPicture);
    EXPECT_EQ(a->Loc(), pf(QStringLiteral("face.bmp")));
    press(p->cmdNoPicture);
    EXPECT_EQ(a->Loc(), "");
}

// ---- digital clock ----------------------------------------------------------------

TEST_F(ClockPanelTest, DigitalClockPartsFormatsAndLines)
{
    start({13});
    auto *p = panel<DigitalClockPanel>();
    ucLed *a = select(0);
    const QString dflt = QString::fromUtf8("YYYY年MM月DD日|-1|-1|1|0|12|12|12");
    ASSERT_EQ(a->PrtMsg(), dflt);
    EXPECT_TRUE(p->TC[0]->isChecked());
    EXPECT_FALSE(p->TC[2]->isChecked());
    EXPECT_FALSE(list("TR")->isEnabled());
    EXPECT_TRUE(p->TO1->isChecked());

    press(p->TC[0]); // the last shown part stays
    EXPECT_TRUE(p->TC[0]->isChecked());
    EXPECT_EQ(a->PrtMsg(), dflt);

    list("TR")->setCurrentIndex(3); // "HH:mm", shown by the list while it is off
    press(p->TC[2]);
    EXPECT_TRUE(list("TR")->isEnabled());
    EXPECT_EQ(a->PrtMsg(), QString::fromUtf8("YYYY年MM月DD日|-1|HH:mm|1|0|12|12|12"));
    press(p->TC[0]);
    EXPECT_FALSE(list("Tnian")->isEnabled());
    EXPECT_EQ(a->PrtMsg(), "-1|-1|HH:mm|1|0|12|12|12");
    press(p->TC[1]);
    choose(list("Txq"), QStringLiteral("Mon"));
    press(p->TO2);
    EXPECT_EQ(a->PrtMsg(), "-1|Mon|HH:mm|0|0|12|12|12");
    press(p->TO1);
    EXPECT_EQ(a->PrtMsg(), "-1|Mon|HH:mm|1|0|12|12|12");
    // The part boxes act on a mouse release only: Space toggles the box but
    // leaves the area as it was.
    p->TC[2]->setFocus();
    QTest::keyClick(p->TC[2], Qt::Key_Space);
    EXPECT_FALSE(p->TC[2]->isChecked());
    EXPECT_TRUE(list("TR")->isEnabled());
    EXPECT_EQ(a->PrtMsg(), "-1|Mon|HH:mm|1|0|12|12|12");
    press(p->TC[2]);
    EXPECT_TRUE(p->TC[2]->isChecked());
    EXPECT_EQ(a->PrtMsg(), "-1|Mon|HH:mm|1|0|12|12|12");

    // A short string, as a wide clock gets on cards 17 and 80, is completed.
    a->setPrtMsg(QStringLiteral("YY.MM.DD|-1|hh:mm|0"));
    select(0);
    choose(list("Tnian"), QStringLiteral("YYYY-MM-DD"));
    EXPECT_EQ(a->PrtMsg(), "YYYY-MM-DD|-1|hh:mm|0|0|12|12|12");

    // Font size and bold fit the area to the 8-dot grid.
    choose(list("TimeFntSize"), QStringLiteral("24"));
    press(p->chkTB);
    EXPECT_EQ(a->FontSize(), 24);
    EXPECT_TRUE(a->FontBold());
    EXPECT_EQ(a->width() % 8, 0);
    EXPECT_FALSE(p->chkTI->isVisible());
}

TEST_F(ClockPanelTest, DigitalClockColoursFollowTheColourMode)
{
    start({13});
    ucLed *a = select(0);
    choose(list("cmb9"), 0);
    EXPECT_EQ(list("cmb10")->count(), 3);
    choose(list("cmb10"), 2);
    choose(list("TimeFntColor"), colour(10));
    EXPECT_EQ(a->PrtMsg(), QString::fromUtf8("YYYY年MM月DD日|-1|-1|1|0|12|12|10"));
    choose(list("cmb10"), 2);
    EXPECT_EQ(list("TimeFntColor")->currentText(), colour(10));

    choose(list("cmb9"), 1);
    EXPECT_EQ(list("cmb10")->count(), 2);
    EXPECT_EQ(list("cmb10")->currentIndex(), 0);
    EXPECT_EQ(list("TimeFntColor")->currentText(), colour(12)); // option 0 shows field 5
    choose(list("TimeFntColor"), colour(14));
    EXPECT_EQ(a->PrtMsg(), QString::fromUtf8("YYYY年MM月DD日|-1|-1|1|1|14|12|10"));

    // Selecting the clock again shows its own colour mode.
    click(program());
    select(0);
    EXPECT_EQ(list("cmb9")->currentIndex(), 1);
    EXPECT_EQ(list("cmb10")->count(), 2);

    // On card type 17 the colour is the area's text colour.
    project().currentScreenRecord().CurType = 17;
    const QString before = a->PrtMsg();
    select(0);
    EXPECT_FALSE(list("cmb9")->isEnabled());
    choose(list("TimeFntColor"), colour(10));
    EXPECT_EQ(a->ForeColor(), 0x00FF00);
    EXPECT_EQ(a->PrtMsg(), before);
}

TEST(SideBySideLayout, OthersShareWhatTheClockLeaves)
{
    using P = std::vector<std::tuple<int, int, int>>;
    const struct {
        QVector<int> widths;
        int selected, screen;
        P places; // index, left, width
    } cases[] = {
        {{80, 40}, 0, 128, {{1, 80, 48}}},
        {{140, 40}, 0, 128, {{1, 140, 0}}},
        {{40, 80}, 1, 128, {{0, 80, 48}}},
        {{64, 40, 24}, 0, 192, {{1, 64, 80}, {2, 144, 48}}},
        {{40, 64, 24}, 1, 192, {{0, 64, 80}, {2, 144, 48}}},    // the selected one first
        {{40, 24, 64}, 2, 192, {{0, 64, 80}, {1, 144, 48}}},
        {{64, 0, 0}, 0, 192, {{1, 64, 64}, {2, 128, 64}}},       // no widths: equal shares
        {{200, 8, 8}, 0, 192, {{1, 200, 0}, {2, 200, 0}}},       // nothing left
        {{64}, 0, 192, {}},
        {{64, 8, 8, 8}, 0, 192, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.widths.size());
        P got;
        for (const SideBySidePlace &p : SideBySideLayout(c.widths, c.selected, c.screen, 8))
            got.emplace_back(p.index, p.left, p.width);
        EXPECT_EQ(got, c.places);
    }
}

TEST_F(ClockPanelTest, ATimeFormatOnCard80LaysTheOtherAreaOut)
{
    start({13, 7});
    project().currentScreenRecord().CurType = 80;
    ucLed *clock = w->model.area(1), *text = w->model.area(2);
    const int W = w->model.canvas->width();
    clock->setGeometry(0, 0, 80, clock->height());
    text->setGeometry(8, 0, 16, text->height());
    ASSERT_EQ(select(0), clock);
    press(panel<DigitalClockPanel>()->TC[2]);
    choose(list("Tnian"), QStringLiteral("YY.MM.DD")); // a date lays out on card 17 only
    EXPECT_EQ(text->geometry().left(), 8);
    choose(list("TR"), QStringLiteral("HH:mm")); // the clock is drawn at its new width first
    EXPECT_EQ(text->x(), clock->width());
    EXPECT_EQ(text->width(), std::max(0, W - clock->width()));
    EXPECT_EQ(clock->x(), 0);
}

TEST_F(ClockPanelTest, OnFixedLayoutCardsOnlyTheirOwnFormatListLaysTheOtherAreaOut)
{
    start({13, 7});
    const auto *p = panel<DigitalClockPanel>();
    ucLed *clock = w->model.area(1), *text = w->model.area(2);
    // Card 17 lays out after a date format, card 80 after a time format; a
    // weekday lays out on neither.
    const struct {
        qint16 card;
        int part;
        const char *list, *format;
        bool laysOut;
    } cases[] = {
        {17, 0, "Tnian", "YY.MM.DD", true},
        {17, 1, "Txq", "Mon", false},
        {80, 1, "Txq", "Mon", false},
        {80, 0, "Tnian", "YY.MM.DD", false},
        {80, 2, "TR", "HH:mm", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.card << " " << c.list);
        project().currentScreenRecord().CurType = c.card;
        // Every part shown (card 17 does not let the user switch parts).
        clock->setPrtMsg(QStringLiteral("YYYY-MM-DD|Mon|hh:mm|1|0|12|12|12"));
        clock->setGeometry(0, 0, 80, clock->height());
        text->setGeometry(8, 0, 16, text->height());
        ASSERT_EQ(select(0), clock);
        ASSERT_TRUE(p->TC[c.part]->isChecked());
        choose(list(c.list), QString::fromLatin1(c.format));
        if (c.laysOut) {
            EXPECT_EQ(text->x(), clock->width());
            EXPECT_EQ(text->width(), std::max(0, w->model.canvas->width() - clock->width()));
        } else {
            EXPECT_EQ(text->geometry().left(), 8);
            EXPECT_EQ(text->width(), 16);
        }
    }
}

// ---- right press -----------------------------------------------------------------------

TEST_F(ClockPanelTest, RightPressOnATimerOrLunarAreaLeavesThePanelAsItWas)
{
    start({7, 14, 15});
    ucLed *text = w->model.area(1);
    ASSERT_TRUE(text && w->model.area(2) && w->model.area(3));
    for (int i = 1; i <= 3; ++i)
        w->model.area(i)->setGeometry((i - 1) * 32, 0, 24, 16);
    QTest::mouseClick(text, Qt::LeftButton, {}, {2, 2});
    ASSERT_EQ(w->model.selectedArea(), text);
    ASSERT_TRUE(zxtest::propertyPanel(*w, 1)->isVisible());
    const TreeNode *selected = w->model.tree->SelectedItem();
    for (int i : {2, 3}) {
        SCOPED_TRACE(i);
        ucLed *a = w->model.area(i);
        QTest::mouseClick(a, Qt::RightButton, {}, {2, 2});
        EXPECT_EQ(w->model.selectedArea(), a);
        EXPECT_TRUE(a->handle(0)->isVisible());
        EXPECT_FALSE(zxtest::canvasEditor(*w)->mnuPop->isVisible());
        EXPECT_TRUE(zxtest::propertyPanel(*w, 1)->isVisible());
        EXPECT_FALSE(zxtest::propertyPanel(*w, a->CtrlStyle())->isVisible());
        EXPECT_EQ(w->model.tree->SelectedItem(), selected);
    }
}

// ---- timer ----------------------------------------------------------------------------

TEST_F(ClockPanelTest, TimerPanelShowsTheStoredTimer)
{
    start({14});
    auto *p = panel<TimerPanel>();
    ucLed *a = w->model.area(1);
    a->setLoc(QStringLiteral("GoCHR13on"));
    const QString stored = QStringLiteral("2025-01-02 03:04:05|1|1|0|0|1|10|14|d|h|m|s|1|2");
    a->setPrtMsg(stored);
    select(0);
    EXPECT_TRUE(zxtest::propertyPanel(*w, 6)->isVisible());
    EXPECT_EQ(zxtest::propertyPanel(*w, 6)->findChild<QLabel *>(QStringLiteral("lbJTM")), p->targetTimeLabel);
    EXPECT_EQ(zxtest::propertyPanel(*w, 6)->findChild<QLabel *>(QStringLiteral("lbJtxt")), p->titleLabel);
    EXPECT_EQ(p->targetTimeLabel->text(), Text(550));
    EXPECT_EQ(p->titleLabel->text(), Text(549));
    EXPECT_EQ(p->Jtxt->text(), "Go on");
    EXPECT_EQ(p->JTM->dateTime(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    EXPECT_TRUE(p->units[1]->isChecked());
    EXPECT_FALSE(p->units[2]->isChecked());
    EXPECT_EQ(p->txtJ[2]->text(), "m");
    EXPECT_TRUE(p->txtJ[1]->isEnabled());
    EXPECT_FALSE(p->txtJ[2]->isEnabled());
    EXPECT_TRUE(p->chkHZ->isChecked());
    EXPECT_EQ(list("JFntColor")->currentText(), colour(10));
    EXPECT_EQ(list("cmb15")->currentText(), colour(14));
    EXPECT_TRUE(p->op1->isChecked());
    EXPECT_EQ(list("cmb16")->currentIndex(), 2);
    EXPECT_TRUE(list("cmb16")->isEnabled());
    EXPECT_FALSE(p->units[0]->isEnabled()); // the days are always shown
    EXPECT_EQ(a->PrtMsg(), stored);
    EXPECT_EQ(a->Loc(), "GoCHR13on");
}

TEST_F(ClockPanelTest, TimerTargetStaysWithin999Days)
{
    start({14});
    auto *p = panel<TimerPanel>();
    ucLed *a = select(0);
    const QDateTime now = fakeNow;
    const struct {
        int days, stored;
        bool refused;
    } cases[] = {{1000, 998, true}, {999, 999, false}, {-1000, -998, true}, {-5, -5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.days);
        boxes.clear();
        p->JTM->setDateTime(QDateTime(now.date().addDays(c.days), QTime(12, 0, 0)));
        EXPECT_EQ(boxes.size(), c.refused ? 1 : 0);
        const QDateTime expected =
            c.refused ? now.addDays(c.stored) : QDateTime(now.date().addDays(c.days), QTime(12, 0, 0));
        EXPECT_EQ(p->JTM->dateTime(), expected);
        EXPECT_EQ(a->PrtMsg().section(u'|', 0, 0), expected.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    // A click on the picker holding a date 1000 days ahead sets 999 days.
    {
        const QSignalBlocker block(p->JTM);
        p->JTM->setDateTime(now.addDays(1000));
    }
    boxes.clear();
    auto *text = p->JTM->findChild<QLineEdit *>();
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->rect().center());
    EXPECT_EQ(boxes, QStringList{Text(639)});
    EXPECT_EQ(a->PrtMsg().section(u'|', 0, 0), now.addDays(999).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

TEST_F(ClockPanelTest, TimerUnitsRunUnbrokenFromTheDays)
{
    start({14});
    auto *p = panel<TimerPanel>();
    ucLed *a = select(0);
    const struct {
        const char *flags; // days, hours, minutes, seconds before
        int clicked;       // 1 hours, 2 minutes, 3 seconds
        const char *after;
    } cases[] = {{"1|1|1|1", 1, "1|0|0|0"}, {"1|0|0|0", 3, "1|1|1|1"}, {"1|0|0|0", 2, "1|1|1|0"},
                 {"1|1|1|1", 2, "1|1|0|0"}, {"1|1|0|0", 1, "1|0|0|0"}, {"1|0|0|0", 1, "1|1|0|0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        // The colours are kept whatever the lists show.
        a->setPrtMsg(QStringLiteral("2025-01-02 03:04:05|%1|1|10|14|d|h|m|s|0|2").arg(QLatin1String(c.flags)));
        select(0);
        list("JFntColor")->setCurrentIndex(3);
        press(p->units[c.clicked]);
        EXPECT_EQ(a->PrtMsg(), QStringLiteral("2025-01-02 03:04:05|%1|1|10|14|d|h|m|s|0|2").arg(QLatin1String(c.after)));
        const QStringList on = QString::fromLatin1(c.after).split(u'|');
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(p->txtJ[k]->isEnabled(), on[k] == u"1") << k;
    }
}

TEST_F(ClockPanelTest, TimerTitleUnitsLayoutAndColours)
{
    start({14});
    auto *p = panel<TimerPanel>();
    ucLed *a = select(0);
    type(p->Jtxt, QStringLiteral("a b"));
    EXPECT_EQ(a->Loc(), "aCHR13b");
    EXPECT_EQ(a->width() % 8, 0);
    // The stored marker cannot be typed into a title, nor "|" into a unit.
    boxes.clear();
    type(p->Jtxt, QStringLiteral("xCHR13"));
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(p->Jtxt->text(), "xCHR1");
    EXPECT_EQ(a->Loc(), "xCHR1");
    type(p->txtJ[0], QStringLiteral("d|"));
    EXPECT_EQ(p->txtJ[0]->text(), "d");
    EXPECT_EQ(a->PrtMsg().section(u'|', 8, 8), "d");

    choose(list("JFntColor"), colour(10));
    choose(list("cmb15"), colour(14));
    EXPECT_EQ(a->PrtMsg().section(u'|', 6, 7), "10|14");
    press(p->op1);
    EXPECT_TRUE(list("cmb16")->isEnabled());
    for (int i : {1, 0}) { // each entry, the first too
        choose(list("cmb16"), i);
        EXPECT_EQ(a->PrtMsg().section(u'|', 13, 13), QString::number(i));
    }
    choose(list("cmb16"), 2);
    press(p->op0); // single line keeps the alignment
    EXPECT_FALSE(list("cmb16")->isEnabled());
    EXPECT_EQ(a->PrtMsg().section(u'|', 12, 13), "0|2");
    press(p->chkHZ);
    EXPECT_EQ(a->PrtMsg().section(u'|', 5, 5), "0");
    EXPECT_EQ(a->PrtMsg().split(u'|').size(), 14);

    // A size taller than the screen is ignored.
    const int size = a->FontSize();
    list("JFntSize")->setEditText(QString::number(w->model.canvas->height() + 1));
    QTest::keyClick(list("JFntSize"), Qt::Key_Return);
    EXPECT_EQ(a->FontSize(), size);
}

TEST_F(ClockPanelTest, TheCompiledTimerCarriesThePanelsChoices)
{
    start({14});
    auto *p = panel<TimerPanel>();
    ucLed *a = select(0);
    type(p->Jtxt, QStringLiteral("ab"));
    press(p->op1);            // several lines
    press(p->units[3]);       // seconds: every unit shown
    press(p->chkHZ);          // no unit texts
    choose(list("JFntColor"), colour(10));
    choose(list("cmb15"), colour(14));
    ASSERT_EQ(a->FontSize(), 16);

    IsSending = -1;
    const CompileResult c = zx::MakeNewData(w->compiler());
    IsSending = 0;
    ASSERT_TRUE(c.ok) << c.error.toStdString();
    const QByteArray &b = c.image;
    auto be24 = [&b](qsizetype at) { return quint8(b[at]) << 16 | quint8(b[at + 1]) << 8 | quint8(b[at + 2]); };
    const int entry = be24(20) + 1;     // program 0
    const int area = be24(entry + 3) + 1;
    ASSERT_EQ(quint8(b[area]), NewDataKindCode(6));
    const int message = be24(area + 14) + 1;
    const int data = be24(message + 10) + 1;
    // flags: several lines, a title, no unit texts, days to seconds shown;
    // half and full font height; title yellow (3), time green (2)
    EXPECT_EQ(b.mid(data, 7), zxtest::hex("6F 00 08 00 10 03 02"));
}

// ---- lunar calendar --------------------------------------------------------------------

TEST_F(ClockPanelTest, LunarPanelWritesItsFlagsAndFont)
{
    start({15});
    auto *p = panel<LunarPanel>();
    ucLed *a = select(0);
    ASSERT_EQ(a->PrtMsg(), "0|1|1");
    EXPECT_FALSE(p->NC1->isChecked());
    EXPECT_TRUE(p->NC2->isChecked());
    EXPECT_TRUE(p->NC3->isChecked());
    EXPECT_TRUE(p->NO1->isChecked());
    // These are kept by the panel without being shown.
    for (QWidget *hidden : {static_cast<QWidget *>(p->NC1), static_cast<QWidget *>(p->NO1), static_cast<QWidget *>(p->NTxt)})
        EXPECT_FALSE(hidden->isVisible());
    p->NC1->click();
    EXPECT_EQ(a->PrtMsg(), "1|1|1");
    p->NO2->click();
    EXPECT_EQ(a->PrtMsg(), "1|1|0");
    EXPECT_FALSE(p->NC3->isChecked()); // the three controls of field 2 agree
    p->NC3->click();
    EXPECT_EQ(a->PrtMsg(), "1|1|1");
    EXPECT_TRUE(p->NO1->isChecked());
    a->setPrtMsg(QStringLiteral("0|1|1|5"));
    select(0);
    p->NC2->click();
    EXPECT_EQ(a->PrtMsg(), "0|0|1");

    choose(list("NFntColor"), colour(10));
    EXPECT_EQ(a->ForeColor(), 0x00FF00);
    choose(list("NFntSize"), QStringLiteral("20"));
    press(p->chkNB);
    EXPECT_EQ(a->FontSize(), 20);
    EXPECT_TRUE(a->FontBold());
    EXPECT_EQ(a->width() % 8, 0);
    // Selecting it again shows what it holds.
    click(program());
    select(0);
    EXPECT_EQ(list("NFntColor")->currentText(), colour(10));
    EXPECT_EQ(list("NFntSize")->currentText(), "20");
    EXPECT_TRUE(p->chkNB->isChecked());
}

// ---- the saved file ---------------------------------------------------------------------

TEST_F(ClockPanelTest, PanelEditsOfTheFourKindsAreSaved)
{
    start({12, 13, 14, 15});
    ucLed *dial = select(0);
    choose(list("CCM"), colour(11));
    press(panel<AnalogClockPanel>()->weekCheck);
    select(1);
    press(panel<DigitalClockPanel>()->TO2);
    select(2);
    press(panel<TimerPanel>()->units[3]);
    select(3);
    panel<LunarPanel>()->NC1->click();
    const QString strings[4] = {w->model.area(1)->PrtMsg(), w->model.area(2)->PrtMsg(), w->model.area(3)->PrtMsg(), w->model.area(4)->PrtMsg()};
    const QString dialText = dial->DialStyle();
    ASSERT_EQ(strings[0], "12|12|12|11|12|2|3|2|2|0|0|0");
    ASSERT_EQ(dialText.section(u'|', 2, 2), QString::fromUtf8("1,星期"));

    ProjectPath = lastLed();
    dialogs = {pf(QStringLiteral("Project/c.LED"))};
    zxtest::clickTool(*w, "tb_Save");
    dialogs = {pf(QStringLiteral("Project/c.LED"))};
    zxtest::clickTool(*w, "tb_Open");
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(w->model.area(i + 1), nullptr);
    EXPECT_EQ(w->model.area(1)->PrtMsg(), strings[0]);
    EXPECT_EQ(w->model.area(1)->DialStyle(), dialText);
    EXPECT_EQ(w->model.area(2)->PrtMsg(), strings[1]);
    EXPECT_EQ(w->model.area(2)->PrtMsg().section(u'|', 3, 3), "0");
    EXPECT_EQ(w->model.area(3)->PrtMsg(), strings[2]);
    EXPECT_EQ(w->model.area(3)->PrtMsg().section(u'|', 1, 4), "1|1|1|1");
    EXPECT_EQ(w->model.area(4)->PrtMsg(), "1|1|1");
}
