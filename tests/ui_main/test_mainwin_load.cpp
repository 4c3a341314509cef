// The load of the main window: its keys, tree, caption, captions in every
// language, the lists of the property panels and the probe of an RS-232 card.
#include "mainwin.h"
#include "project/ProjectModel.h"

#include "peers/SimCard.h"
#include "platform/version.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QToolButton>

using namespace zx;
using zxtest::MainWin;

// Only the exact value "1" turns live checks on, and a missing RFRN key is written as "1". Any
// other value is kept as it stands: "yes" leaves the checks off and stays "yes" in the file.
TEST_F(MainWin, LiveCheckKeyIsWrittenWhenMissingAndOnlyOneMeansOn)
{
    struct Case {
        const char *value;
        bool on;
        const char *after;
    };
    // The absent case must come first. Every later case writes the key and nothing removes it, so
    // after the first case the key always exists.
    for (const Case &c : {Case{nullptr, true, "1"}, Case{"1", true, "1"}, Case{"0", false, "0"}, Case{"yes", false, "yes"}}) {
        if (c.value)
            comm("RFRN", QString::fromLatin1(c.value));
        open(false);
        EXPECT_EQ(w->model.liveChecks, c.on) << (c.value ? c.value : "(absent)");
        EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("RFRN")), QString::fromLatin1(c.after));
        // Dropping the window lets the next case load from scratch; the Comm settings on disk
        // carry over between cases.
        w.reset();
    }
}

// Screens 2 and 5 are in use and screen 0 is not. The tree gets one node per used screen, keyed
// "R" plus the screen's number, not its position, and the lowest used screen (2) becomes current.
TEST_F(MainWin, TreeHoldsOneNodePerScreenInUseAndTheFirstBecomesCurrent)
{
    // The start project is written from LedCfg.ini when it is missing, then opened.
    for (int n : {2, 5}) {
        // Screens 2 and 5 are whole copies of screen 0's record, so only their InUse flag differs
        // from it.
        project().screen(n) = project().screen(0);
        project().screen(n).InUse = 1;
    }
    project().screen(0).InUse = 0;
    Settings.Scs = 2;
    open();
    EXPECT_EQ(keys(), (QStringList{QStringLiteral("Root"), QStringLiteral("R2"), QStringLiteral("R5")}));
    EXPECT_EQ(project().currentScreen(), 2);
    // Opening wrote the start project because none existed and created the project folders beside
    // it.
    EXPECT_TRUE(QFileInfo::exists(lastLed()));
    for (const char *sub : {"Project", "Project/IMG", "Project/TMP"})
        EXPECT_TRUE(QDir(pf(QLatin1String(sub))).exists()) << sub;
    EXPECT_FALSE(w->unattended());
    // Two screens: the all-screens mode may be chosen, broadcast may not.
    EXPECT_TRUE(zxtest::actionNamed(*w, "mnu_mult")->isEnabled());
    EXPECT_FALSE(zxtest::actionNamed(*w, "menubast")->isEnabled());
    // The current-screen send mode is the one ticked at start.
    EXPECT_TRUE(zxtest::actionNamed(*w, "mnussend")->isChecked());
}

// Without ProgCap the title is "Zentrix", two spaces, "v" and the version, and panel 1 shows
// Text(464) before the version. A set ProgCap replaces the whole title, with no version added.
TEST_F(MainWin, CaptionIsProgCapOrTheVersion)
{
    open(false);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Zentrix  v") + zx::versionText());
    EXPECT_EQ(zxtest::panelText(*w, 1), Text(464) + zx::versionText());
    // The caption is set during the load, so ProgCap is changed between two loads.
    w.reset();
    ProgCap = QStringLiteral("ACME Sign");
    open(false);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ACME Sign"));
}

// DEBUG=1 shows exactly ten numbered message boxes, 1 to 10 in order; DEBUG=2 shows no box of any
// kind.
TEST_F(MainWin, DebugKeyShowsTenNumberedBoxesInOrder)
{
    comm("DEBUG", QStringLiteral("1"));
    open(false);
    QStringList numbers;
    // Only texts of one or two characters that parse to a positive number count, so the other
    // boxes are ignored. "10" passes, while "0" or any wider text is skipped.
    for (const QString &b : boxes)
        if (b.size() <= 2 && b.toInt() > 0)
            numbers << b;
    EXPECT_EQ(numbers.join(u','), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    w.reset();
    // The fixture keeps adding to boxes across windows, so it is emptied before the second load.
    boxes.clear();
    comm("DEBUG", QStringLiteral("2"));
    open(false);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

// LanIndex 0, 1 and 2 give simplified Chinese, traditional Chinese and English captions. Each
// language ticks its own menu item, and in English the New button has no text but keeps its
// tooltip.
TEST_F(MainWin, CaptionsFollowTheLanguage)
{
    struct Case {
        qint16 lan;
        const char *menu, *sc, *e, *fc;
        const char *checked; // the language item shown checked
        const char *newCaption, *newTip;
    };
    const Case cases[] = {
        {0, "语言", "简体中文", "English", "繁体中文", "mnu_lan_sc", "新建", "新建"},
        {1, "語言", "簡體中文", "English", "繁體中文", "mnu_l_fc", "新建", "新建"},
        {2, "Language", "Simplified Chinese", "English", "Traditional Chinese", "mnu_l_e", "", "New"},
    };
    for (const Case &c : cases) {
        LanIndex = c.lan;
        open(false);
        EXPECT_EQ(zxtest::named<QMenu>(*w, "mnu_lan")->title(), QString::fromUtf8(c.menu));
        EXPECT_EQ(zxtest::actionNamed(*w, "mnu_lan_sc")->text(), QString::fromUtf8(c.sc));
        EXPECT_EQ(zxtest::actionNamed(*w, "mnu_l_e")->text(), QString::fromUtf8(c.e));
        EXPECT_EQ(zxtest::actionNamed(*w, "mnu_l_fc")->text(), QString::fromUtf8(c.fc));
        // "m_lan_more" is checked only if it exists. Each item that exists must be ticked exactly
        // when it is the case's language item, so at most one is ticked.
        for (const char *item : {"mnu_lan_sc", "mnu_l_fc", "mnu_l_e", "m_lan_more"})
            if (QAction *a = zxtest::actionNamed(*w, QLatin1String(item)))
            EXPECT_EQ(a->isChecked(), a->objectName() == QLatin1String(c.checked)) << a->objectName().toStdString();
        EXPECT_EQ(zxtest::actionNamed(*w, "tb_New")->text(), QString::fromUtf8(c.newCaption));
        EXPECT_EQ(zxtest::actionNamed(*w, "tb_New")->toolTip(), QString::fromUtf8(c.newTip));
        // These captions come from the Text slots, so they follow whatever table the language
        // loaded; one edit item's caption joins two slots.
        EXPECT_EQ(zxtest::named<QToolButton>(*w, "cmdSend")->toolTip(), Text(445));
        EXPECT_EQ(zxtest::named<QMenu>(*w, "mnuFile")->title(), Text(372));
        EXPECT_EQ(zxtest::actionNamed(*w, "mnu_edit_a", 14)->text(), Text(448) + Text(417));
        w.reset();
    }
    // English: every button but the separators is icon-only, tooltips carry the texts.
    LanIndex = 2;
    open(false);
    EXPECT_EQ(zxtest::actionNamed(*w, "tb_zm")->toolTip(), ContentKindName(0));
    EXPECT_EQ(zxtest::actionNamed(*w, "tb_bp")->toolTip(), ContentKindName(5));
    // The toolbar items picked by these toolName indices have empty text in English.
    for (int i : {2, 3, 6, 7, 16, 25, 26, 31})
        EXPECT_TRUE(zxtest::actionNamed(*w, zxtest::toolName(i))->text().isEmpty()) << i;
}

// Tests and accessibility tools find the menus and the toolbar by name:
// every menu, item and toolbar button has one; the Edit menu's items are one
// array by their "index" property.
TEST_F(MainWin, EveryMenuItemAndToolbarButtonHasItsName)
{
    open(false);
    QStringList unnamed;
    // findChildren searches recursively. An action that opens a submenu is skipped here, because
    // that submenu is checked as a menu in its own right.
    for (QMenu *m : w->menuBar()->findChildren<QMenu *>()) {
        if (m->objectName().isEmpty())
            unnamed << m->title();
        for (QAction *a : m->actions())
            if (!a->isSeparator() && !a->menu() && a->objectName().isEmpty())
                unnamed << a->text();
    }
    auto *bar = zxtest::named<QToolBar>(*w, "tbToolBar");
    for (QAction *a : bar->actions()) {
        QWidget *button = bar->widgetForAction(a);
        // A toolbar entry counts as named if either its action or its button widget has a name.
        // Unnamed entries are reported by their tooltip, since they may have no text.
        if (!a->isSeparator() && a->objectName().isEmpty() && (!button || button->objectName().isEmpty()))
            unnamed << a->toolTip();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u',').toStdString();
    // The send action's toolbar widget is the cmdSend button itself, not a button created for it.
    EXPECT_EQ(bar->widgetForAction(zxtest::actionNamed(*w, "tb_sent")), zxtest::named<QToolButton>(*w, "cmdSend"));
    const QList<QAction *> edit = zxtest::named<QMenu>(*w, "mnu_edit")->actions();
    // The Edit menu has 18 entries, separators included. All share the name "mnu_edit_a", the
    // "index" property equals each entry's position, and 1, 11 and 13 are the separators.
    ASSERT_EQ(edit.size(), 18);
    for (int i = 0; i < edit.size(); ++i) {
        EXPECT_EQ(edit[i]->objectName(), QStringLiteral("mnu_edit_a")) << i;
        EXPECT_EQ(edit[i]->property("index").toInt(), i);
        EXPECT_EQ(edit[i]->isSeparator(), i == 1 || i == 11 || i == 13) << i;
    }
}

// Each bitmap is one solid colour, so the centre pixel of the send button tells which file it
// shows. With LanIndex 1 and screen 0's default link it shows btn1.bmp (green); a link of type 4
// switches it to btn11.bmp (blue).
TEST_F(MainWin, SendButtonTakesThePictureOfTheLanguageAndLink)
{
    QDir().mkpath(pf(QStringLiteral("Images")));
    QImage one(24, 24, QImage::Format_RGB32), two(24, 24, QImage::Format_RGB32);
    one.fill(Qt::green);
    two.fill(Qt::blue);
    ASSERT_TRUE(one.save(pf(QStringLiteral("Images/btn1.bmp")), "BMP"));
    ASSERT_TRUE(two.save(pf(QStringLiteral("Images/btn11.bmp")), "BMP"));
    auto colourOf = [this] { return zxtest::named<QToolButton>(*w, "cmdSend")->icon().pixmap(24, 24).toImage().pixelColor(12, 12); };
    LanIndex = 1;
    open(false);
    EXPECT_EQ(colourOf(), QColor(Qt::green));
    w.reset();
    project().screen(0).Type = 4; // USB disk
    open(false);
    EXPECT_EQ(colourOf(), QColor(Qt::blue));
}

// In English the speed list runs from "1  Fast" to "15  Slow", with plain numbers between. The two
// font-size lists have 296 and 251 entries, and the text size starts at 16.
TEST_F(MainWin, ListsAreFilledInTheCurrentLanguage)
{
    LanIndex = 2;
    open(false);
    QComboBox *speed = w->list(zx::ui::PanelList::TextSpeed);
    ASSERT_EQ(speed->count(), 15);
    EXPECT_EQ(speed->itemText(0), QStringLiteral("1  Fast"));
    EXPECT_EQ(speed->itemText(7), QStringLiteral("8"));
    EXPECT_EQ(speed->itemText(14), QStringLiteral("15  Slow"));
    EXPECT_EQ(w->list(zx::ui::PanelList::TextFontSize)->count(), 296);
    EXPECT_EQ(w->list(zx::ui::PanelList::AnalogFontSize)->count(), 251);
    EXPECT_EQ(w->list(zx::ui::PanelList::TextFontSize)->currentText(), QStringLiteral("16"));
    QComboBox *txq = w->list(zx::ui::PanelList::DigitalWeekFormat);
    EXPECT_FALSE(txq->isEnabled());
    // The week and time formats keep their first item in Chinese even in English, and the week
    // format starts disabled.
    EXPECT_EQ(txq->itemText(0), QStringLiteral("星期"));
    EXPECT_EQ(txq->itemText(1), QStringLiteral("Mon"));
    EXPECT_EQ(w->list(zx::ui::PanelList::DigitalTimeFormat)->itemText(0), QStringLiteral("HH时mm分ss秒"));
    EXPECT_EQ(w->list(zx::ui::PanelList::AnalogDateFormat)->count(), 6);
    EXPECT_EQ(w->list(zx::ui::PanelList::TextEffect)->count(), OptionItems(30).size());
    // The effect list holds every item of option 30, and its first entry is effect 1, so item i
    // shows effect i+1.
    EXPECT_EQ(w->list(zx::ui::PanelList::TextEffect)->itemText(0), EffectName(1));
    // Single colour on screen 0: one colour; CC1 left on its last item, its copies on none.
    EXPECT_EQ(w->list(zx::ui::PanelList::TextColour)->count(), 1);
    QComboBox *cc1 = w->list(zx::ui::PanelList::HourMarkColour);
    EXPECT_EQ(cc1->currentIndex(), cc1->count() - 1);
    EXPECT_EQ(w->list(zx::ui::PanelList::HourHandColour)->count(), cc1->count());
    // The hour-hand list has as many items as CC1 but starts with no selection.
    EXPECT_EQ(w->list(zx::ui::PanelList::HourHandColour)->currentIndex(), -1);
    // The start-up's tree before the start project replaces it.
    EXPECT_EQ(w->model.tree->Item(1)->Text(), Text(452));
    // A single-colour screen offers patterns 1..9, any other all 29; pattern
    // 12 reads "Suit12" and choosing it makes the pattern number 12.
    QComboBox *hb = w->list(zx::ui::PanelList::ProgramBorderPattern);
    EXPECT_EQ(hb->count(), 9);
    project().currentScreenRecord().LedType = 1;
    w->model.select(w->model.tree->Item(1)); // the colour lists follow the selection
    // After screen 0 becomes LedType 1 and the node is selected again, the pattern list grows from
    // 9 to 29 entries.
    ASSERT_EQ(hb->count(), 29);
    EXPECT_EQ(hb->itemText(11), Text(505) + QStringLiteral("12"));
    EXPECT_EQ(w->borderPattern(), 1);
    hb->setCurrentIndex(11);
    // The pattern number is the list index plus one: index 11 gives 12, and the untouched start
    // gives 1.
    EXPECT_EQ(w->borderPattern(), 12);
    w.reset();

    LanIndex = 1;
    // Removing the start project makes it be written again from the changed screen 0 record.
    // Otherwise the file left by the first load would be opened, with that screen's old values.
    QFile::remove(lastLed());
    project().screen(0).LedType = 2;
    open(false);
    EXPECT_EQ(w->list(zx::ui::PanelList::DigitalTimeFormat)->itemText(0), QStringLiteral("HH時mm分ss秒"));
    EXPECT_EQ(w->list(zx::ui::PanelList::DigitalTimeFormat)->itemText(2), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(w->list(zx::ui::PanelList::TextSpeed)->itemText(0), QStringLiteral("1  最快"));
    // LedType 2 offers 7 colours. Traditional Chinese uses 時 in the first time format, while item
    // 2 is the same "HH:mm:ss" in every language.
    EXPECT_EQ(w->list(zx::ui::PanelList::TextColour)->count(), 7);
}

// The lists with fixed items hold their own text slots in order, with their
// first selection; each is the list its id names and its object name finds.
TEST_F(MainWin, FixedListsHoldTheirTextSlots)
{
    open(false);
    using zx::ui::PanelList;
    // The nine border-movement lists share these three slots and start on the second item.
    const QList<int> moves{511, 512, 513};
    const struct {
        PanelList id;
        const char *name;
        QList<int> items;
        int selected;
    } cases[] = {
        {PanelList::HourMarkShape, "cmbZD", {557, 558, 559}, 0},
        {PanelList::QuarterMarkShape, "cmbSLJ", {557, 558, 559}, 0},
        {PanelList::ProgramBorderStyle, "cmbHBStyle", {511, 512, 513, 514}, 1},
        {PanelList::PictureStretch, "cmb8", {519, 520, 521, 522}, 0},
        {PanelList::GridStretch, "cmb11", {519, 520, 521, 522}, 0},
        {PanelList::AnalogUnit, "cmb4", {593, 594}, 0},
        {PanelList::AnalogColourMode, "cmb6", {595, 596}, 0},
        {PanelList::DigitalColourMode, "cmb9", {595, 596}, 0},
        {PanelList::AnalogColourChoice, "cmb7", {597, 598}, 0},
        {PanelList::DigitalColourChoice, "cmb10", {597, 598, 601}, 0},
        {PanelList::DialShape, "cmb14", {579, 580}, 0},
        {PanelList::TimerAlignment, "cmb16", {539, 540, 541}, 0},
        {PanelList::TextBorderMovement, "cmb13", moves, 1},
        {PanelList::AnalogBorderMovement, "cmb17", moves, 1},
        {PanelList::PictureBorderMovement, "cmb19", moves, 1},
        {PanelList::LunarBorderMovement, "cmb21", moves, 1},
        {PanelList::TimerBorderMovement, "cmb23", moves, 1},
        {PanelList::DigitalBorderMovement, "cmb25", moves, 1},
        {PanelList::AnimationBorderMovement, "cmb27", moves, 1},
        {PanelList::GridBorderMovement, "cmb29", moves, 1},
        {PanelList::RichTextBorderMovement, "cmb31", moves, 1},
    };
    for (const auto &c : cases) {
        QComboBox *box = w->list(c.id);
        ASSERT_TRUE(box) << c.name;
        // The list found by id and the one found by object name must be the same widget.
        EXPECT_EQ(w->findChild<QComboBox *>(QLatin1String(c.name)), box) << c.name;
        QStringList expected, shown;
        for (int slot : c.items)
            expected << Text(slot);
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        // The whole item list is compared, so a missing, extra or reordered slot fails.
        EXPECT_EQ(shown, expected) << c.name;
        EXPECT_EQ(box->currentIndex(), c.selected) << c.name;
    }
    // Each list has its own caption; the analog clock's lists take
    // neighbouring slots, so a caption of the neighbour shows here.
    const struct {
        const char *name;
        int caption; // 0: none
    } captions[] = {{"cmb4", 587}, {"cmb6", 588}, {"cmb2", 589}, {"cmb7", 590}, {"cmb5", 591}, {"cmb3", 592},
                    {"cmb14", 578}, {"CC1", 568}, {"CC2", 569}, {"CCH", 570}, {"CCM", 571}, {"CCS", 572},
                    {"cmbZD", 0}, {"cmb0", 0}};
    for (const auto &c : captions) {
        // Each caption label is named "cap_" plus its list's name; a caption of 0 expects empty
        // text.
        const QLabel *cap = w->findChild<QLabel *>(QStringLiteral("cap_") + QLatin1String(c.name));
        ASSERT_TRUE(cap) << c.name;
        EXPECT_EQ(cap->text(), c.caption ? Text(c.caption) : QString()) << c.name;
    }
}

// The send-mode items show the mode the settings give at start: exactly one
// of the three is ticked.
TEST_F(MainWin, SendModeItemsShowTheStartMode)
{
    const struct {
        qint16 mode;
        bool current, all, broadcast;
    } cases[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        // The window and start project are dropped first in each round, so the screen copy and
        // SendMode written below are what the load reads.
        w.reset();
        QFile::remove(lastLed());
        project().screen(3) = project().screen(0);
        Settings.Scs = 2;
        Settings.SendMode = c.mode;
        open();
        // SendMode 0, 1 and 2 tick the current-screen, all-screens and broadcast items in that
        // order.
        EXPECT_EQ(zxtest::actionNamed(*w, "mnussend")->isChecked(), c.current);
        EXPECT_EQ(zxtest::actionNamed(*w, "mnu_mult")->isChecked(), c.all);
        EXPECT_EQ(zxtest::actionNamed(*w, "menubast")->isChecked(), c.broadcast);
    }
}

// An answering card's version shows in panel 2 as high, a dot, and low with at least two digits: 7
// gives "3.07", while 15 and 105 stay as they are. Panel 4 then shows Text(468). A silent card
// leaves panel 2 bare and puts Text(467) in panel 4.
TEST_F(MainWin, ProbeShowsTheCardVersionOrTheNoAnswerText)
{
    struct Case {
        quint8 high, low;
        bool silent;
        QString panel2, panel4;
    };
    const Case cases[] = {
        {3, 7, false, Text(465) + QStringLiteral("3.07"), Text(468)},
        {2, 15, false, Text(465) + QStringLiteral("2.15"), Text(468)},
        {1, 105, false, Text(465) + QStringLiteral("1.105"), Text(468)},
        {3, 7, true, Text(465), Text(467)},
    };
    for (const Case &c : cases) {
        zxpeer::CardBehaviour b;
        b.versionHigh = c.high;
        b.versionLow = c.low;
        b.silent = c.silent;
        zxpeer::SimCard card(b);
        const QString tty = card.openSerial();
        card.start();
        // COM1 is mapped to the simulator's terminal in the Ports section, and port 1 selects it.
        comm("COM1", tty, "Ports");
        Settings.Port = 1;
        project().screen(0).Type = 0;
        // Program time runs on while the probe waits, once the card has answered.
        open(false);
        // The load returns at once; the answer fills in later.
        EXPECT_TRUE(w->ProbePending());
        EXPECT_EQ(zxtest::panelText(*w, 2), Text(465));
        // The probe gets at most 20000 rounds, each handling events for up to 5 ms and then
        // sleeping 1 ms; the loop ends as soon as the probe is done.
        for (int i = 0; i < 20000 && w->ProbePending(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            zx::clock::sleep(1);
        }
        EXPECT_FALSE(w->ProbePending());
        EXPECT_EQ(zxtest::panelText(*w, 2), c.panel2);
        EXPECT_EQ(zxtest::panelText(*w, 4), c.panel4);
        // A load asks the card exactly once, whether or not it answers.
        EXPECT_EQ(card.queries(), 1);
        EXPECT_EQ(Serial().CommHandle(), 0) << "the port is closed after the probe";
        w.reset();
    }
}

TEST_F(MainWin, NoProbeOffRs232AndAPortThatCannotOpenIsReported)
{
    // Link type 1 starts no probe. Panel 2 keeps the bare Text(465) and panel 4 shows Text(468),
    // the same as when a card answers.
    project().screen(0).Type = 1;
    open(false);
    EXPECT_EQ(zxtest::panelText(*w, 2), Text(465));
    EXPECT_EQ(zxtest::panelText(*w, 4), Text(468));
    w.reset();
    QFile::remove(lastLed()); // the start project would bring its own link back
    project().screen(0).Type = 0;
    Settings.Port = 7; // nothing mapped, no device listed
    open(false);
    // A port that cannot open puts some other, non-empty text in panel 4. The load still completes
    // without exiting the program.
    EXPECT_NE(zxtest::panelText(*w, 4), Text(468));
    EXPECT_FALSE(zxtest::panelText(*w, 4).isEmpty());
    EXPECT_FALSE(exited);
}

TEST_F(MainWin, CommandLineNamesTheStartProjectAndTheLinkButtonNeedsAnAddress)
{
    open(false);
    addProgramWith({7});
    // The save runs in unattended mode under the new ProjectPath, so other.LED holds the one added
    // program.
    w->setUnattended(true);
    ProjectPath = pf(QStringLiteral("other.LED"));
    zxtest::clickTool(*w, "tb_Save");
    w.reset();
    // The window is built by hand, not with open(), so the command line and dialogs can be set
    // before loadWindow runs.
    w = std::make_unique<frmMain>();
    // The path is passed inside double quotes, and the load still opens it as ProjectPath without
    // the quotes.
    w->setCommandLine(QStringLiteral("\"") + pf(QStringLiteral("other.LED")) + QStringLiteral("\""));
    w->setDialogs(&userDialogs);
    w->loadWindow(false);
    EXPECT_EQ(ProjectPath, pf(QStringLiteral("other.LED")));
    EXPECT_EQ(areas(), 1);
    // If no toolbar action carries cmdHBao, linkShown stays true and the check fails. The button
    // must therefore be on the toolbar and hidden.
    bool linkShown = true;
    for (QAction *a : zxtest::named<QToolBar>(*w, "tbToolBar")->actions())
        if (zxtest::named<QToolBar>(*w, "tbToolBar")->widgetForAction(a) == zxtest::named<QToolButton>(*w, "cmdHBao"))
            linkShown = a->isVisible();
    EXPECT_FALSE(linkShown);
}
