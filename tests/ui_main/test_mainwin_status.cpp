// Status bar, progress box, play-time estimate, weather texts, menu state
// and the language items.
#include "mainwin.h"
#include "project/ProjectModel.h"

#include "app/owntexts.h"
#include "ui/main/skin.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <functional>

using namespace zx;
using zxtest::MainWin;

TEST_F(MainWin, RedStatusOverlaysPanelFourAndPlainTextHidesIt)
{
    open();
    w->resize(1200, 800);
    w->show();
    // A window just shown has neither the red overlay nor the progress box up.
    EXPECT_FALSE(zxtest::pictureBox(*w, "pSysSta")->isVisible());
    EXPECT_FALSE(zxtest::pictureBox(*w, "psv")->isVisible());
    // The box prints in its own font: a face with full-pixel stems at this
    // size, not the desktop's default face, which may be a thin brush face.
    QFont face(QStringLiteral("DejaVu Sans"));
    face.setPixelSize(12);
    zxtest::pictureBox(*w, "pSysSta")->setFont(face);
    zx::comm::commUi().status().showStatus(QStringLiteral("broken"), QStringLiteral("r"));
    EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->isVisible());
    EXPECT_EQ(zxtest::pictureBox(*w, "pSysSta")->printed, QStringLiteral("broken"));
    // Some pixel of the overlay is pure red.
    const QImage &img = zxtest::pictureBox(*w, "pSysSta")->image();
    bool red = false;
    for (int y = 0; y < img.height() && !red; ++y)
        for (int x = 0; x < img.width() && !red; ++x)
            red = img.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
    zx::comm::commUi().status().showStatus(QStringLiteral("fine"), QStringLiteral("b"));
    EXPECT_FALSE(zxtest::pictureBox(*w, "pSysSta")->isVisible());
    EXPECT_EQ(zxtest::panelText(*w, 4), QStringLiteral("fine"));
}

TEST_F(MainWin, ProgressTextAndBar)
{
    open();
    PictureBox box;
    box.resize(200, 20);
    struct Case {
        float percent;
        bool allowFull;
        const char *text;
        int barEnd; // columns dark up to here (exclusive)
    };
    for (const Case &c : {Case{0, false, "1.00% ", 0}, Case{100, false, "99.00% ", 200}, Case{150, true, "100.00% ", 200},
                          Case{42.5f, true, "42.50% ", 85}, Case{0, true, ".00% ", 0}}) {
        box.image() = QImage();
        zx::ui::drawProgress(&box, c.percent, c.allowFull);
        EXPECT_EQ(box.printed, QString::fromLatin1(c.text)) << c.percent;
        const QImage &img = box.image();
        if (c.barEnd > 2)
            EXPECT_EQ(img.pixelColor(c.barEnd - 2, 1), QColor(0, 0, 128)) << c.percent;
        if (c.barEnd < 198)
            EXPECT_EQ(img.pixelColor(198, 1), QColor(Qt::white)) << c.percent;
    }
}

TEST_F(MainWin, PlayTimeEstimateOnCardsOfType97)
{
    open();
    project().screen(0).CurType = 97;
    w->model.select(node(QStringLiteral("R0")));
    EXPECT_EQ(zxtest::panelText(*w, 4), QStringLiteral("空闲"));
    LanIndex = 2; // and in English
    zxtest::statusPanel(*w, 4)->clear();
    project().screen(0).CurType = 97; // as the selection reads the screen again
    w->model.select(node(QStringLiteral("R0")));
    EXPECT_EQ(zxtest::panelText(*w, 4), QStringLiteral("Idle"));
    LanIndex = 0;
    addProgramWith({7});
    ucLed *a = w->model.area(1);
    a->setStyleOfEnter(19);
    a->settxtW(640);
    a->setSpeedOfEnter(3);
    a->setTimeOfShow(5);
    project().screen(0).Programs[0].PT = 1;
    project().screen(0).CurType = 97;
    w->model.select(node(QStringLiteral("R0")));
    EXPECT_EQ(zxtest::panelText(*w, 4), QStringLiteral("运行时间大约:") + QLocale().toString(17.8, 'g', 15) + QStringLiteral("秒"));
    LanIndex = 2;
    project().screen(0).CurType = 97; // as the selection reads the screen again
    w->model.select(node(QStringLiteral("R0")));
    EXPECT_EQ(zxtest::panelText(*w, 4), QStringLiteral("Play time about ") + QLocale().toString(17.8, 'g', 15) + QStringLiteral(" s"));
    LanIndex = 0;
    // A timed program whose only area is a clock becomes a fixed-length one.
    w->model.select(node(QStringLiteral("R0")));
    zxtest::clickTool(*w, "tb_pjm");
    TreeNode *prog = w->model.tree->SelectedItem();
    w->model.select(prog);
    zxtest::clickTool(*w, "tb_time");
    ProgramRecord *clockProgram = nullptr;
    for (ProgramRecord &r : project().screen(0).Programs)
        if (r.PK == prog->Key())
            clockProgram = &r;
    ASSERT_TRUE(clockProgram);
    clockProgram->PT = 2;
    clockProgram->PP = QStringLiteral("100000000000000000|21111111|3000000000000|420");
    // The new clock's memory recount compiled the screen, which measured the
    // subtitle's text again: the width above is set anew.
    a->settxtW(640);
    project().screen(0).CurType = 97;
    w->model.select(node(QStringLiteral("R0")));
    EXPECT_EQ(clockProgram->PT, 3);
    EXPECT_EQ(zxtest::panelText(*w, 4), QStringLiteral("运行时间大约:") + QLocale().toString(37.8, 'g', 15) + QStringLiteral("秒"));
    // Another card type leaves the panel as it was.
    project().screen(0).CurType = 83;
    zx::comm::commUi().status().showStatus(QStringLiteral("kept"), QStringLiteral("b"));
    w->model.select(node(QStringLiteral("R0")));
    EXPECT_EQ(zxtest::panelText(*w, 4), QStringLiteral("kept"));
}

// Of a program with a text area, one of fixed length (type 3) counts its
// length and one played by its dates (type 2) counts nothing.
TEST_F(MainWin, PlayTimeEstimateCountsEachProgramTypeItsOwnWay)
{
    open();
    addProgramWith({7});
    ProgramRecord &r = project().screen(0).Programs[0];
    r.PP = QStringLiteral("100000000000000000|21111111|3000000000000|420");
    const struct {
        qint16 type;
        double seconds;
    } cases[] = {{2, 0}, {3, 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        r.PT = c.type;
        project().screen(0).CurType = 97;
        w->model.select(node(QStringLiteral("R0")));
        EXPECT_EQ(zxtest::panelText(*w, 4), QStringLiteral("运行时间大约:") + QLocale().toString(c.seconds, 'g', 15) + QStringLiteral("秒"));
    }
}

TEST_F(MainWin, WeatherWordsAreFilledAndPutBack)
{
    open();
    addProgramWith({7, 7, 13});
    w->model.area(1)->setPrtMsg(QStringLiteral("天气 风向"));
    w->model.area(2)->setPrtMsg(QStringLiteral("plain"));
    const QString clockText = w->model.area(3)->PrtMsg();
    w->MakeWeather({QStringLiteral("晴"), QStringLiteral("25℃"), QStringLiteral("北风")});
    EXPECT_EQ(w->model.area(1)->PrtMsg(), QStringLiteral("天气:晴 风向:北风"));
    EXPECT_EQ(w->model.area(2)->PrtMsg(), QStringLiteral("plain"));
    EXPECT_EQ(w->model.area(3)->PrtMsg(), clockText);
    w->ResetWeth();
    EXPECT_EQ(w->model.area(1)->PrtMsg(), QStringLiteral("天气 风向"));
}

TEST_F(MainWin, SendModesAndNonIntelligentModeFollowTheMenus)
{
    open();
    zxtest::actionNamed(*w, "mnu_mult")->setEnabled(true);
    zxtest::actionNamed(*w, "mnu_mult")->trigger();
    EXPECT_EQ(Settings.SendMode, 1);
    EXPECT_TRUE(zxtest::actionNamed(*w, "mnu_mult")->isChecked());
    EXPECT_FALSE(zxtest::actionNamed(*w, "mnussend")->isChecked());
    zxtest::actionNamed(*w, "mnussend")->trigger();
    EXPECT_EQ(Settings.SendMode, 0);
    zxtest::actionNamed(*w, "mnu_s_mode")->trigger();
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("AutoMode")), QStringLiteral("1"));
    zxtest::actionNamed(*w, "mnu_s_mode")->trigger();
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("AutoMode")), QStringLiteral("0"));
    EXPECT_EQ(AutoMode, 0);
    // A screen without programs is a template as it stands.
    zxtest::actionNamed(*w, "m_gprs_zz")->trigger();
    EXPECT_TRUE(zxtest::actionNamed(*w, "m_gprs_zz")->isChecked());
    EXPECT_FALSE(zxtest::actionNamed(*w, "mnuscreen")->isEnabled());
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("GPRSMD")), QStringLiteral("1"));
    // An Edit item presses its button even when the button is disabled.
    EXPECT_FALSE(zxtest::actionNamed(*w, "tb_wb")->isEnabled());
    EXPECT_TRUE(zxtest::actionNamed(*w, "tb_zm")->isEnabled());
    addProgramWith({});
    zxtest::actionNamed(*w, "mnu_edit_a", 3)->trigger();
    EXPECT_EQ(areas(), 1);
}

// The adaptive relay mode disables the kinds a template cannot hold: a click
// on such a button adds nothing, one on a kind it keeps adds the area.
TEST_F(MainWin, DisabledToolbarButtonsTakeNoClick)
{
    open();
    addProgramWith({});
    zxtest::actionNamed(*w, "m_gprs_zz")->trigger();
    ASSERT_FALSE(zxtest::actionNamed(*w, "tb_wb")->isEnabled());
    zxtest::clickTool(*w, "tb_wb");
    EXPECT_EQ(areas(), 0);
    zxtest::clickTool(*w, "tb_bp");
    EXPECT_EQ(areas(), 1);
}

TEST_F(MainWin, LanguageItemsRecaptionAndClearTheProject)
{
    open();
    // The active language: nothing at all.
    comm("CURLAN", QStringLiteral("x"));
    zxtest::actionNamed(*w, "mnu_lan_sc")->trigger();
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("CURLAN")), QStringLiteral("x"));
    EXPECT_TRUE(zxtest::actionNamed(*w, "mnu_lan_sc")->isChecked());
    addProgramWith({7});
    // No to the question keeps everything.
    answers = {MsgResult::No};
    zxtest::actionNamed(*w, "mnu_l_e")->trigger();
    EXPECT_EQ(LanIndex, 0);
    EXPECT_EQ(areas(), 1);
    EXPECT_TRUE(zxtest::actionNamed(*w, "mnu_lan_sc")->isChecked());
    // Yes, then No to saving: English, one empty screen.
    answers = {MsgResult::Yes, MsgResult::No};
    zxtest::actionNamed(*w, "mnu_l_e")->trigger();
    EXPECT_EQ(LanIndex, 2);
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("CURLAN")), QStringLiteral("2"));
    EXPECT_EQ(ReadIni(QStringLiteral("LedCfg0"), QStringLiteral("CtrName")), QStringLiteral("Screen0"));
    EXPECT_EQ(areas(), 0);
    EXPECT_EQ(zxtest::named<QMenu>(*w, "mnu_lan")->title(), QStringLiteral("Language"));
    EXPECT_TRUE(zxtest::actionNamed(*w, "mnu_l_e")->isChecked());
    EXPECT_TRUE(zxtest::actionNamed(*w, "tb_New")->text().isEmpty());
    EXPECT_EQ(zxtest::actionNamed(*w, "tb_New")->toolTip(), QStringLiteral("New"));
    EXPECT_EQ(zxtest::named<QMenu>(*w, "mnuFile")->title(), TextOf(2, 372));

    // Yes, then Cancel at the save question: New stops, and so does the
    // change. The language, the window and LedCfg.ini stay as they were.
    addProgramWith({7});
    clickNode(node(QStringLiteral("R0")));
    auto windowState = [&] {
        QStringList s;
        for (TreeNode *n : w->model.tree->Nodes())
            s << n->Text();
        for (const char *l : {"Label1", "Label3", "Label7"})
            s << zxtest::label(*w, l)->text();
        for (int id = 0; id < int(zx::ui::PanelList::Count); ++id)
            s << QString::number(w->list(zx::ui::PanelList(id))->count());
        for (QAction *a : w->findChildren<QAction *>())
            s << a->text() + u'|' + a->toolTip() + u'|' + QString::number(a->isChecked());
        for (QMenu *m : w->findChildren<QMenu *>())
            s << m->title();
        s << zxtest::panelText(*w, 4) << QCoreApplication::translate("QPlatformTheme", "Cancel");
        return s;
    };
    const QStringList before = windowState();
    const QString iniPath = zx::folder::inProgramFolder(QStringLiteral("LedCfg.ini"));
    const QByteArray ini = zxtest::readFile(iniPath);
    const QString screenName = project().screen(0).CtrName;
    const struct {
        const char *item;
        int language;
    } cancelled[] = {{"mnu_lan_sc", 0}, {"mnu_l_fc", 1}}; // the screen renamed after New, and before it
    for (const auto &c : cancelled) {
        SCOPED_TRACE(c.item);
        answers = {MsgResult::Yes, MsgResult::Cancel};
        boxes.clear();
        zxtest::actionNamed(*w, c.item)->trigger();
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[1], TextOf(c.language, 615)) << "the save question speaks the language chosen";
        EXPECT_EQ(LanIndex, 2);
        EXPECT_EQ(areas(), 1);
        EXPECT_EQ(project().screen(0).CtrName, screenName);
        EXPECT_EQ(windowState(), before);
        EXPECT_EQ(zxtest::readFile(iniPath), ini);
    }
    // A language file that does not load: the old language stays, the keys are written.
    dialogs = {pf(QStringLiteral("missing.lan"))};
    zxtest::actionNamed(*w, "m_lan_more")->trigger();
    EXPECT_EQ(LanIndex, 2);
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("CURLAN")), QStringLiteral("3"));
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("LANFILE")), pf(QStringLiteral("missing.lan")));
}

// Every list of the property panels whose items are texts shows the language
// chosen in the menu after each change, in both directions, and keeps the
// entry it showed: the same position, the same choice in the new words.
// Lists whose items are the same in every language keep them.
TEST_F(MainWin, PanelListsSpeakTheLanguageChosenAndKeepTheirChoice)
{
    project().screen(0).LedType = 2; // three colours: seven colour names, all 29 patterns
    open();
    w->show();
    using Items = std::function<QStringList(int language)>;
    auto slotTexts = [](QList<int> numbers) -> Items {
        return [numbers](int lan) {
            QStringList out;
            for (int n : numbers)
                out << TextOf(lan, n);
            return out;
        };
    };
    // The first `count` entries of an option list of the language.
    auto option = [](int list, int count) -> Items {
        return [list, count](int lan) { return PlainCaption(OptionLists[size_t(lan)][size_t(list)]).split(u',').mid(0, count); };
    };
    auto same = [](QStringList items) -> Items { return [items](int) { return items; }; };
    const Items moves = slotTexts({511, 512, 513});
    const Items colours = option(28, 7);
    const Items effects = option(30, 3);
    const Items speeds = [](int lan) {
        QStringList out{lan == 2 ? QStringLiteral("1  Fast") : QStringLiteral("1  最快")};
        for (int i = 2; i <= 14; ++i)
            out << QString::number(i);
        out << (lan == 2 ? QStringLiteral("15  Slow") : QStringLiteral("15  最慢"));
        return out;
    };
    const Items patterns = [](int lan) { return QStringList{TextOf(lan, 505) + u'1', TextOf(lan, 505) + u'2'}; };
    const Items times = [](int lan) {
        return lan == 1 ? QStringList{"HH時mm分ss秒", "HH時mm分", "HH:mm:ss", "HH:mm"}
                        : QStringList{"HH时mm分ss秒", "HH时mm分", "HH:mm:ss", "HH:mm"};
    };
    const Items dates = same({"YYYY年MM月DD日", "YY年MM月DD日", "MM/DD/YYYY", "YYYY/MM/DD", "YYYY-MM-DD", "YY.MM.DD"});
    const Items weeks = same({"星期", "Mon"});
    const struct {
        const char *name;
        Items items; // the first entries
    } lists[] = {
        {"cmbZD", slotTexts({557, 558, 559})}, {"cmbSLJ", slotTexts({557, 558, 559})},
        {"cmbHBStyle", slotTexts({511, 512, 513, 514})},
        {"cmb8", slotTexts({519, 520, 521, 522})}, {"cmb11", slotTexts({519, 520, 521, 522})},
        {"cmb4", slotTexts({593, 594})}, {"cmb6", slotTexts({595, 596})}, {"cmb9", slotTexts({595, 596})},
        {"cmb7", slotTexts({597, 598})}, {"cmb10", slotTexts({597, 598, 601})},
        {"cmb14", slotTexts({579, 580})}, {"cmb16", slotTexts({539, 540, 541})},
        {"cmb13", moves}, {"cmb17", moves}, {"cmb19", moves}, {"cmb21", moves}, {"cmb23", moves},
        {"cmb25", moves}, {"cmb27", moves}, {"cmb29", moves}, {"cmb31", moves},
        {"txtFntColor", colours}, {"TimeFntColor", colours}, {"NFntColor", colours}, {"JFntColor", colours},
        {"CC1", colours}, {"CC2", colours}, {"CCH", colours}, {"CCM", colours}, {"CCS", colours},
        {"cmb5", colours}, {"cmb15", colours}, {"cmb12", colours}, {"cmb18", colours}, {"cmb20", colours},
        {"cmb22", colours}, {"cmb24", colours}, {"cmb26", colours}, {"cmb28", colours}, {"cmb30", colours},
        {"cmb32", colours},
        {"txtShow", effects}, {"PicShow", effects}, {"cmbGridShow", effects}, {"cmbRtxtShow", effects},
        {"txtSpeed", speeds}, {"PicSpeed", speeds}, {"cmbHBSpeed", speeds}, {"cmbGridSpeed", speeds},
        {"cmbRtxtSpeed", speeds},
        {"cmbHB", patterns},
        {"TR", times}, {"Tnian", dates}, {"cmb0", dates}, {"Txq", weeks}, {"cmb1", weeks},
    };
    const struct {
        const char *item;
        int language;
    } switches[] = {{"mnu_l_e", 2}, {"mnu_l_fc", 1}, {"mnu_l_e", 2}, {"mnu_lan_sc", 0}, {"mnu_l_fc", 1}, {"mnu_lan_sc", 0}};
    QMenu *languageMenu = zxtest::named<QMenu>(*w, "mnu_lan");
    int from = 0;
    for (int step = 0; step < int(std::size(switches)); ++step) {
        const auto &s = switches[step];
        SCOPED_TRACE(std::to_string(from) + " -> " + s.item);
        ASSERT_NE(moves(from), moves(s.language)) << "the border movements read alike in both languages";
        addProgramWith({7}); // an area: the change asks first
        // A choice other than the first in every list, varied from one change to the next.
        std::vector<int> chosen;
        for (const auto &l : lists) {
            QComboBox *box = zxtest::named<QComboBox>(*w, l.name);
            ASSERT_GE(box->count(), 2) << l.name;
            const int pick = 1 + (step + 1) % (box->count() - 1);
            box->setCurrentIndex(pick);
            chosen.push_back(pick);
        }
        answers = {MsgResult::Yes, MsgResult::No}; // change and clear the programs, save nothing
        zxtest::chooseMenuItem(languageMenu, zxtest::actionNamed(*w, s.item));
        ASSERT_EQ(LanIndex, s.language) << "the language did not change";
        ASSERT_EQ(areas(), 0);
        for (size_t i = 0; i < std::size(lists); ++i) {
            const auto &l = lists[i];
            QComboBox *box = zxtest::named<QComboBox>(*w, l.name);
            const QStringList expected = l.items(s.language);
            QStringList shown;
            for (int k = 0; k < box->count() && k < expected.size(); ++k)
                shown << box->itemText(k);
            EXPECT_EQ(shown, expected) << l.name;
            EXPECT_EQ(box->currentIndex(), chosen[i]) << l.name;
        }
        from = s.language;
    }
}

// Every toolbar button has a name a screen reader reads out, also where the
// toolbar shows pictures alone (English); a command's end shows the idle
// text in status panel 4 in every language.
TEST_F(MainWin, ToolbarButtonsAreNamedAndTheIdleTextShowsInEveryLanguage)
{
    comm("URL", QStringLiteral("https://example.org/offer")); // the link button shows
    open();
    w->show();
    for (const char *item : {"mnu_l_e", "mnu_lan_sc"}) {
        SCOPED_TRACE(item);
        zxtest::actionNamed(*w, item)->trigger();
        int named = 0;
        for (QToolBar *bar : w->findChildren<QToolBar *>())
            for (QToolButton *b : bar->findChildren<QToolButton *>()) {
                if (!b->isVisible() || b->objectName() == QLatin1String("qt_toolbar_ext_button"))
                    continue;
                QAccessibleInterface *face = QAccessible::queryAccessibleInterface(b);
                ASSERT_NE(face, nullptr);
                EXPECT_FALSE(face->text(QAccessible::Name).trimmed().isEmpty()) << b->objectName().toStdString();
                ++named;
            }
        EXPECT_GE(named, 20);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(zxtest::named<QToolButton>(*w, "cmdSend"))->text(QAccessible::Name),
                  Text(445));
        zxtest::clickTool(*w, "tb_pjm");
        EXPECT_EQ(zxtest::panelText(*w, 4), Text(468));
        EXPECT_FALSE(zxtest::panelText(*w, 4).isEmpty());
    }
}

// The question before a change of language speaks the language chosen, its
// buttons too, whatever language the interface spoke until then.
TEST_F(MainWin, LanguageQuestionAndItsButtonsSpeakTheLanguageChosen)
{
    struct Case {
        const char *item;
        const char *question;
        QStringList buttons;
        int language;
    };
    const Case cases[] = {
        {"mnu_l_e", "Change Language will clear programs,continue?", {"Yes", "No"}, 2},
        {"mnu_l_fc", "更改語言將清除已編輯節目，是否繼續！", {"是(Y)", "否(N)"}, 1},
        {"mnu_lan_sc", "更改语言将清除已编辑节目，是否继续！", {"是(Y)", "否(N)"}, 0},
    };
    open();
    w->show();
    zx::setMsgHandler({}); // the real boxes, read and clicked as a user does
    QMenu *languageMenu = zxtest::named<QMenu>(*w, "mnu_lan");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        addProgramWith({7});
        zxtest::BoxClicker clicker({QMessageBox::Yes, QMessageBox::No}); // change; do not save
        zxtest::chooseMenuItem(languageMenu, zxtest::actionNamed(*w, c.item));
        ASSERT_FALSE(clicker.boxes.isEmpty()) << "no question";
        EXPECT_EQ(clicker.boxes[0].text, QString::fromUtf8(c.question));
        EXPECT_EQ(clicker.boxes[0].buttons, c.buttons);
        EXPECT_EQ(LanIndex, c.language);
    }
}

TEST_F(MainWin, SkinsAttachWithTheirPasswordAndNoSkinRemovesThem)
{
    open();
    const QByteArray hash = QCryptographicHash::hash("open sesame", QCryptographicHash::Sha256).toHex();
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("blue.she")),
                                  "/* zentrix-skin-password: " + hash + " */\nQWidget { color: blue; }\n"));
    QStringList prompts;
    std::deque<QString> typed = {QStringLiteral("wrong"), QStringLiteral("open sesame")};
    userDialogs.onInputBox = [&](const QString &prompt, const QString &) {
        prompts << prompt;
        const QString t = typed.front();
        typed.pop_front();
        return t;
    };
    dialogs = {pf(QStringLiteral("blue.she"))};
    w->findChild<QAction *>(QStringLiteral("m_s_sskin"))->trigger();
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_TRUE(CurrentSkin().contains(QStringLiteral("color: blue")));
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("Skin")), pf(QStringLiteral("blue.she")));
    EXPECT_TRUE(ReadIni(QStringLiteral("Comm"), QStringLiteral("Skinp")).isEmpty()) << "no password in LedCfg.ini";
    zxtest::actionNamed(*w, "m_noskin")->trigger();
    EXPECT_TRUE(CurrentSkin().isEmpty());
    EXPECT_TRUE(zxtest::actionNamed(*w, "m_noskin")->isChecked());
    EXPECT_TRUE(ReadIni(QStringLiteral("Comm"), QStringLiteral("Skin")).isEmpty());
}

TEST_F(MainWin, LinkButtonOpensOnlyWebAddresses)
{
    // The button is shown when the settings name an address at start.
    comm("URL", QStringLiteral("file:///etc/passwd"));
    open();
    w->show();
    press(zxtest::named<QToolButton>(*w, "cmdHBao"));
    EXPECT_TRUE(urls.isEmpty());
    comm("URL", QStringLiteral("https://example.org/offer"));
    press(zxtest::named<QToolButton>(*w, "cmdHBao"));
    EXPECT_EQ(urls, QStringList{QStringLiteral("https://example.org/offer")});
}

// Help > Help opens the help file beside the program, or tells the user in
// the current language that there is none.
TEST_F(MainWin, HelpItemOpensTheHelpFileOrSaysThereIsNone)
{
    open();
    const QString folder = QDir::toNativeSeparators(zx::folder::programFolder());
    for (int lan : {0, 2}) {
        SCOPED_TRACE(lan);
        zx::LanIndex = lan;
        boxes.clear();
        zxtest::actionNamed(*w, "mnuHelpAbout")->trigger();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], zx::Own(zx::OwnText::NoHelpFile).arg(folder));
        EXPECT_TRUE(boxes[0].contains(folder));
        EXPECT_TRUE(boxes[0].contains(lan == 0 ? QStringLiteral("没有找到帮助文件") : QStringLiteral("No help file")));
    }
    zx::LanIndex = 0;
    EXPECT_TRUE(urls.isEmpty());
    QFile help(zx::folder::inProgramFolder(QStringLiteral("help.html")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    boxes.clear();
    zxtest::actionNamed(*w, "mnuHelpAbout")->trigger();
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(QUrl(urls[0]).toLocalFile(), help.fileName());
}

// The adaptive relay item asks the window's own template check: a program
// of two subtitles is refused and the grouped mode stays; one subtitle is
// laid out as the 512 x 64 template.
TEST_F(MainWin, AdaptiveRelayModeChecksTheCurrentScreen)
{
    open();
    addProgramWith({7, 7});
    boxes.clear();
    zxtest::actionNamed(*w, "m_gprs_zz")->trigger();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("自适应模式目前只支持一个字幕分区和一个时钟分区，请修改分区后继续")});
    EXPECT_TRUE(zxtest::actionNamed(*w, "m_gprs_fz")->isChecked());
    EXPECT_FALSE(zxtest::actionNamed(*w, "m_gprs_zz")->isChecked());
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("GPRSMD")), QStringLiteral("0"));
    EXPECT_EQ(w->model.area(1)->width(), w->model.area(2)->width()); // nothing moved

    TreeNode *second = nullptr;
    for (TreeNode *n : w->model.tree->Nodes())
        if (n->Key().startsWith(u'm') && n->Tag == QStringLiteral("2"))
            second = n;
    ASSERT_TRUE(second);
    w->model.select(second);
    zxtest::clickTool(*w, "tb_sc");
    w->model.area(1)->setGeometry(30, 10, 100, 20);
    boxes.clear();
    zxtest::actionNamed(*w, "m_gprs_zz")->trigger();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(zxtest::actionNamed(*w, "m_gprs_zz")->isChecked());
    EXPECT_EQ(w->model.area(1)->geometry(), QRect(0, 0, 512, 64));
    EXPECT_EQ(w->model.canvas->size(), QSize(512, 64));
    EXPECT_EQ(project().currentScreenRecord().Width, 512);
    EXPECT_EQ(project().currentScreenRecord().Height, 64);
}

// Menus and toolbar follow the current screen's card and link as the
// screen is selected.
TEST_F(MainWin, ToolbarAndMenusFollowCardAndLink)
{
    open();
    w->show();
    struct Case {
        qint16 type, nmode, card;
        bool commands, brightnessButton, brightnessMenu, usbButton;
    } cases[] = {
        {0, 0, 83, true, true, true, false},   {2, 0, 83, true, true, true, false},
        {2, 1, 83, false, false, true, false}, {3, 0, 83, false, false, true, false},
        {4, 0, 83, false, false, true, true},  {0, 0, 17, true, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 mode %2 card %3").arg(c.type).arg(c.nmode).arg(c.card).toStdString());
        ScreenRecord &r = project().screen(0);
        r.Type = c.type;
        r.NMODE = c.nmode;
        r.CurType = c.card;
        clickNode(node(QStringLiteral("R0")));
        for (int i : {18, 20, 21})
            EXPECT_EQ(zxtest::actionNamed(*w, zxtest::toolName(i))->isVisible(), c.commands) << i;
        EXPECT_EQ(zxtest::actionNamed(*w, "tb_ld")->isVisible(), c.brightnessButton);
        EXPECT_EQ(zxtest::actionNamed(*w, "mnubright")->isVisible(), c.brightnessMenu);
        EXPECT_EQ(zxtest::actionNamed(*w, "tb_tbset")->isVisible(), c.usbButton);
        EXPECT_EQ(zxtest::named<QMenu>(*w, "mnu_s_udisk")->menuAction()->isVisible(), c.type == 4);
    }
}

// The screen summary names link, size, colour mode and card memory in the
// interface language.
TEST_F(MainWin, ScreenSummaryInTheCurrentLanguage)
{
    open();
    w->show();
    ScreenRecord &r = project().screen(0);
    r.Type = 2;
    r.LedType = 1;
    r.CurType = 83; // 1 MB
    r.Width = 128;
    r.Height = 32;
    LanIndex = 2;
    clickNode(node(QStringLiteral("R0")));
    EXPECT_EQ(zxtest::label(*w, "Label1")->text(), QStringLiteral("Communtcation Mode:Network"));
    EXPECT_EQ(zxtest::label(*w, "Label3")->text(), QStringLiteral("Screen Specifications:128*32;Red & Green Colors;1MBytes"));
    LanIndex = 0;
    clickNode(node(QStringLiteral("R0")));
    EXPECT_EQ(zxtest::label(*w, "Label1")->text(), QStringLiteral("通信模式：网络"));
    EXPECT_EQ(zxtest::label(*w, "Label3")->text(), QStringLiteral("屏幕属性：128*32;双色;1MBytes"));
}

// Selecting an area shows the memory figure; the program panel's background
// box is enabled on ARM cards only.
TEST_F(MainWin, MemoryFigureAndBackgroundBoxRunOnSelection)
{
    open();
    w->show();
    addProgramWith({7});
    zxtest::statusPanel(*w, 5)->setText(QString());
    TreeNode *areaNode = nullptr;
    for (TreeNode *n : w->model.tree->Nodes())
        if (n->Key().startsWith(u'm'))
            areaNode = n;
    ASSERT_TRUE(areaNode);
    clickNode(areaNode);
    EXPECT_TRUE(zxtest::panelText(*w, 5).startsWith(QStringLiteral("选定内容："))) << zxtest::panelText(*w, 5).toStdString();
    EXPECT_TRUE(zxtest::panelText(*w, 5).endsWith(u'%'));
    QCheckBox *background = w->findChild<QCheckBox *>(QStringLiteral("chk15"));
    ASSERT_TRUE(background);
    project().screen(0).CurType = 83;
    clickNode(areaNode->Parent());
    EXPECT_FALSE(background->isEnabled());
    project().screen(0).CurType = 89; // an ARM card
    clickNode(areaNode->Parent());
    EXPECT_TRUE(background->isEnabled());
}

// Clicking the node of an area whose program is not shown shows that
// program's areas first.
TEST_F(MainWin, ClickOnAnAreaOfAnotherProgramShowsThatProgram)
{
    open();
    addProgramWith({7});
    addProgramWith({7});
    ASSERT_TRUE(w->model.area(2)->isVisibleTo(w->model.canvas));
    ASSERT_FALSE(w->model.area(1)->isVisibleTo(w->model.canvas));
    TreeNode *first = nullptr;
    for (TreeNode *n : w->model.tree->Nodes())
        if (n->Key().startsWith(u'm') && n->Tag == QStringLiteral("1"))
            first = n;
    ASSERT_TRUE(first);
    w->show();
    clickNode(first);
    EXPECT_TRUE(w->model.area(1)->isVisibleTo(w->model.canvas));
    EXPECT_FALSE(w->model.area(2)->isVisibleTo(w->model.canvas));
    EXPECT_EQ(w->model.selectedArea(), w->model.area(1));
    EXPECT_EQ(w->model.tree->SelectedItem(), first);
}

// Qt's own buttons and dialogs speak the language chosen in the menu.
TEST_F(MainWin, QtsOwnButtonsFollowTheLanguageMenu)
{
    open();
    auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
        return box.button(QDialogButtonBox::Cancel)->text().remove(u'&') + u'|'
               + box.button(QDialogButtonBox::Yes)->text().remove(u'&');
    };
    zxtest::actionNamed(*w, "mnu_l_e")->trigger();
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel|Yes"));
    zxtest::actionNamed(*w, "mnu_lan_sc")->trigger();
    EXPECT_TRUE(cancelText().startsWith(QStringLiteral("取消"))) << cancelText().toStdString();
    EXPECT_TRUE(cancelText().contains(QStringLiteral("|是"))) << cancelText().toStdString();
    zxtest::actionNamed(*w, "mnu_l_fc")->trigger();
    EXPECT_TRUE(cancelText().startsWith(QStringLiteral("取消"))) << cancelText().toStdString();
    zxtest::actionNamed(*w, "mnu_l_e")->trigger();
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel|Yes"));
}
