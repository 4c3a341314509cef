// Status bar, progress box, play-time estimate, weather texts, menu state
// and the language items.
#include "mainwin.h"

#include "ui/main/skin.h"

#include <QCryptographicHash>

using namespace zx;
using zxtest::MainWin;

TEST_F(MainWin, RedStatusOverlaysPanelFourAndPlainTextHidesIt)
{
    open();
    w->resize(1200, 800);
    w->show();
    w->ShowSysSta(QStringLiteral("broken"), QStringLiteral("r"));
    EXPECT_TRUE(w->pSysSta->isVisible());
    EXPECT_EQ(w->pSysSta->printed, QStringLiteral("broken"));
    // Some pixel of the overlay is pure red.
    const QImage &img = w->pSysSta->image();
    bool red = false;
    for (int y = 0; y < img.height() && !red; ++y)
        for (int x = 0; x < img.width() && !red; ++x)
            red = img.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
    w->ShowSysSta(QStringLiteral("fine"), QStringLiteral("b"));
    EXPECT_FALSE(w->pSysSta->isVisible());
    EXPECT_EQ(w->PanelText(4), QStringLiteral("fine"));
    w->SetPMem(QStringLiteral("12KB"));
    EXPECT_EQ(w->PanelText(5), QStringLiteral("12KB"));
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
        frmMain::UpdateStatus(&box, c.percent, c.allowFull);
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
    Settings.ScreenTable[0].CurType = 97;
    w->CalcShowTime();
    EXPECT_EQ(w->PanelText(4), QStringLiteral("空闲"));
    addProgramWith({7});
    ucLed *a = w->Area(1);
    a->setStyleOfEnter(19);
    a->settxtW(640);
    a->setSpeedOfEnter(3);
    a->setTimeOfShow(5);
    Settings.ScreenTable[0].Programs[0].PT = 1;
    Settings.ScreenTable[0].CurType = 97;
    w->CalcShowTime();
    EXPECT_EQ(w->PanelText(4), QStringLiteral("运行时间大约:") + QLocale().toString(17.8, 'g', 15) + QStringLiteral("秒"));
    // A timed program whose only area is a clock becomes a fixed-length one.
    w->SetTvClick(node(QStringLiteral("R0")));
    w->PressButton(6);
    TreeNode *prog = w->tvList->SelectedItem();
    w->SetTvClick(prog);
    w->PressButton(13);
    ProgramRecord *clockProgram = nullptr;
    for (ProgramRecord &r : Settings.ScreenTable[0].Programs)
        if (r.PK == prog->Key())
            clockProgram = &r;
    ASSERT_TRUE(clockProgram);
    clockProgram->PT = 2;
    clockProgram->PP = QStringLiteral("100000000000000000|21111111|3000000000000|420");
    Settings.ScreenTable[0].CurType = 97;
    w->CalcShowTime();
    EXPECT_EQ(clockProgram->PT, 3);
    EXPECT_EQ(w->PanelText(4), QStringLiteral("运行时间大约:") + QLocale().toString(37.8, 'g', 15) + QStringLiteral("秒"));
    // Another card type leaves the panel as it was.
    Settings.ScreenTable[0].CurType = 83;
    w->ShowSysSta(QStringLiteral("kept"), QStringLiteral("b"));
    w->CalcShowTime();
    EXPECT_EQ(w->PanelText(4), QStringLiteral("kept"));
}

TEST_F(MainWin, WeatherWordsAreFilledAndPutBack)
{
    open();
    addProgramWith({7, 7, 13});
    w->Area(1)->setPrtMsg(QStringLiteral("天气 风向"));
    w->Area(2)->setPrtMsg(QStringLiteral("plain"));
    const QString clockText = w->Area(3)->PrtMsg();
    w->MakeWeather({QStringLiteral("晴"), QStringLiteral("25℃"), QStringLiteral("北风")});
    EXPECT_EQ(w->Area(1)->PrtMsg(), QStringLiteral("天气:晴 风向:北风"));
    EXPECT_EQ(w->Area(2)->PrtMsg(), QStringLiteral("plain"));
    EXPECT_EQ(w->Area(3)->PrtMsg(), clockText);
    w->ResetWeth();
    EXPECT_EQ(w->Area(1)->PrtMsg(), QStringLiteral("天气 风向"));
}

TEST_F(MainWin, SendModesAndNonIntelligentModeFollowTheMenus)
{
    open();
    w->mnu_mult->setEnabled(true);
    w->mnu_mult->trigger();
    EXPECT_EQ(Settings.SendMode, 1);
    EXPECT_TRUE(w->mnu_mult->isChecked());
    EXPECT_FALSE(w->mnussend->isChecked());
    w->mnussend->trigger();
    EXPECT_EQ(Settings.SendMode, 0);
    w->mnu_s_mode->trigger();
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("AutoMode")), QStringLiteral("1"));
    w->mnu_s_mode->trigger();
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("AutoMode")), QStringLiteral("0"));
    EXPECT_EQ(AutoMode, 0);
    // Adaptive relay mode refused: the grouped mode stays, stored as "0".
    w->canAdaptive = [] { return false; };
    w->m_gprs_zz->trigger();
    EXPECT_TRUE(w->m_gprs_fz->isChecked());
    EXPECT_FALSE(w->m_gprs_zz->isChecked());
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("GPRSMD")), QStringLiteral("0"));
    w->canAdaptive = [] { return true; };
    w->m_gprs_zz->trigger();
    EXPECT_TRUE(w->m_gprs_zz->isChecked());
    EXPECT_FALSE(w->mnuscreen->isEnabled());
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("GPRSMD")), QStringLiteral("1"));
    // An Edit item presses its button even when the button is disabled.
    EXPECT_FALSE(w->Buttons[8].Enabled());
    EXPECT_TRUE(w->Buttons[7].Enabled());
    addProgramWith({});
    w->mnu_edit_a[3]->trigger();
    EXPECT_EQ(areas(), 1);
}

TEST_F(MainWin, LanguageItemsRecaptionAndClearTheProject)
{
    open();
    // The active language: nothing at all.
    comm("CURLAN", QStringLiteral("x"));
    w->mnu_lan_sc->trigger();
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("CURLAN")), QStringLiteral("x"));
    EXPECT_TRUE(w->mnu_lan_sc->isChecked());
    addProgramWith({7});
    // No to the question keeps everything.
    answers = {MsgResult::No};
    w->mnu_l_e->trigger();
    EXPECT_EQ(LanIndex, 0);
    EXPECT_EQ(areas(), 1);
    EXPECT_TRUE(w->mnu_lan_sc->isChecked());
    // Yes, then No to saving: English, one empty screen.
    answers = {MsgResult::Yes, MsgResult::No};
    w->mnu_l_e->trigger();
    EXPECT_EQ(LanIndex, 2);
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("CURLAN")), QStringLiteral("2"));
    EXPECT_EQ(ReadIni(QStringLiteral("LedCfg0"), QStringLiteral("CtrName")), QStringLiteral("Screen0"));
    EXPECT_EQ(areas(), 0);
    EXPECT_EQ(w->mnu_lan->title(), QStringLiteral("Language"));
    EXPECT_TRUE(w->mnu_l_e->isChecked());
    EXPECT_TRUE(w->Buttons[1].Caption().isEmpty());
    EXPECT_EQ(w->Buttons[1].ToolTipText(), QStringLiteral("New"));
    EXPECT_EQ(w->mnuFile->title(), TextOf(2, 372));
    // A language file that does not load: the old language stays, the keys are written.
    dialogs = {pf(QStringLiteral("missing.lan"))};
    w->m_lan_more->trigger();
    EXPECT_EQ(LanIndex, 2);
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("CURLAN")), QStringLiteral("3"));
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("LANFILE")), pf(QStringLiteral("missing.lan")));
}

TEST_F(MainWin, SkinsAttachWithTheirPasswordAndNoSkinRemovesThem)
{
    open();
    const QByteArray hash = QCryptographicHash::hash("open sesame", QCryptographicHash::Sha256).toHex();
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("blue.she")),
                                  "/* zentrix-skin-password: " + hash + " */\nQWidget { color: blue; }\n"));
    QStringList prompts;
    std::deque<QString> typed = {QStringLiteral("wrong"), QStringLiteral("open sesame")};
    w->inputBox = [&](const QString &prompt, const QString &) {
        prompts << prompt;
        const QString t = typed.front();
        typed.pop_front();
        return t;
    };
    w->LoadSkin(pf(QStringLiteral("blue.she")), QString());
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_TRUE(CurrentSkin().contains(QStringLiteral("color: blue")));
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("Skin")), pf(QStringLiteral("blue.she")));
    EXPECT_TRUE(ReadIni(QStringLiteral("Comm"), QStringLiteral("Skinp")).isEmpty()) << "no password in LedCfg.ini";
    w->m_noskin->trigger();
    EXPECT_TRUE(CurrentSkin().isEmpty());
    EXPECT_TRUE(w->m_noskin->isChecked());
    EXPECT_TRUE(ReadIni(QStringLiteral("Comm"), QStringLiteral("Skin")).isEmpty());
}

TEST_F(MainWin, LinkButtonOpensOnlyWebAddresses)
{
    open();
    comm("URL", QStringLiteral("file:///etc/passwd"));
    w->cmdHBao_Click();
    EXPECT_TRUE(urls.isEmpty());
    comm("URL", QStringLiteral("https://example.org/offer"));
    w->cmdHBao_Click();
    EXPECT_EQ(urls, QStringList{QStringLiteral("https://example.org/offer")});
}
