/*
 * Tests the splash window frmSplash and the start sequence app::Main. The Splash fixture writes
 * keys into the Comm section of the ini file, which change the splash's captions, fonts, label
 * visibility and logo. Values that cannot be read fall back to the built-in look. The StartUp
 * fixture deletes any main window and clears the built-in relay server after each test. Its tests
 * cover a first start that writes files, an existing ini that is left as it is, an ini holding
 * only the language, and a program folder that cannot be written.
 */
#include "app/apptest.h"

#include "ui/main/Main.h"
#include "app/errorlog.h"
#include "app/frmSplash.h"
#include "app/mdlIni.h"
#include "comm/clsSetting.h"
#include "common/testutil.h"
#include "common/useractions.h"
#include "peers/ErrorSinkDoubles.h"
#include "project/TreeView.h"
#include "area/ucLed.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QImage>

using namespace zx;

class Splash : public AppTest {
protected:
    // Writes one key of the Comm section into the fixture's ini file.
    void comm(const char *key, const QString &value) { WriteIni(QStringLiteral("Comm"), QLatin1String(key), value); }
};

TEST_F(Splash, BuiltInLookWithoutKeys)
{
    // LanIndex 2 gives the English captions; 0 below gives the Chinese ones.
    LanIndex = 2;
    frmSplash s;
    EXPECT_EQ(s.size(), QSize(759, 288));
    EXPECT_EQ(s.lblVersion->text(), QStringLiteral("Version 3.1.1097"));
    EXPECT_EQ(s.lbl->text(), frmSplash::companyCaption());
    EXPECT_EQ(s.lbMsg->text(), QStringLiteral("Loading,please wait......"));
    EXPECT_EQ(s.lblProductName->text(), QStringLiteral("Zentrix LED Edit System"));
    EXPECT_EQ(s.lbl->font().pointSizeF(), 42.0);
    EXPECT_TRUE(s.lbl->font().bold());
    // The caption is centred horizontally over the picture.
    EXPECT_EQ(s.lbl->x(), (s.Image1->width() - s.lbl->width()) / 2);
    // No logo.jpg exists in the fixture folder, so the built-in picture stays.
    EXPECT_FALSE(s.logoLoaded());
    EXPECT_FALSE(s.lblVersion->isHidden());
    LanIndex = 0;
    frmSplash chinese;
    EXPECT_EQ(chinese.lblVersion->text(), QString::fromUtf8("版本 3.1.1097"));
    EXPECT_EQ(chinese.lbMsg->text(), Text(704));
}

TEST_F(Splash, KeysOfLedCfgSetTheLook)
{
    comm("verCap", QStringLiteral("Build 7"));
    // "0", "False" and "True" are read as truth values, so verV hides the version and lbMV hides
    // the message, while ProgFntB turns bold off.
    comm("verV", QStringLiteral("0"));
    comm("verFntS", QStringLiteral("big"));
    comm("verFntB", QStringLiteral("True"));
    comm("ProgCap", QStringLiteral("ACME"));
    comm("ProgFntS", QStringLiteral("20"));
    comm("ProgFntB", QStringLiteral("0"));
    comm("lbMV", QStringLiteral("False"));
    // "maybe" is not a truth value, so the product name label keeps its built-in visibility.
    comm("lbNMV", QStringLiteral("maybe")); // not a truth value: built-in (shown)
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::green);
    // The logo is saved as a JPG in the fixture folder, where the splash looks for it.
    ASSERT_TRUE(logo.save(path(QStringLiteral("logo.jpg")), "JPG"));
    LanIndex = 0;
    frmSplash s;
    EXPECT_EQ(s.lblVersion->text(), QStringLiteral("Build 7"));
    EXPECT_TRUE(s.lblVersion->isHidden());
    EXPECT_TRUE(s.lblVersion->font().bold());
    EXPECT_EQ(s.lbl->text(), QStringLiteral("ACME"));
    EXPECT_EQ(s.lbl->font().pointSizeF(), 20.0);
    EXPECT_FALSE(s.lbl->font().bold());
    EXPECT_EQ(s.lbl->x(), (s.Image1->width() - s.lbl->width()) / 2);
    EXPECT_TRUE(s.lbMsg->isHidden());
    EXPECT_FALSE(s.lblProductName->isHidden());
    // The message text follows LanIndex 0 even when other keys are set.
    EXPECT_EQ(s.lbMsg->text(), QStringLiteral("正在加载，请稍后......"));
    EXPECT_TRUE(s.logoLoaded());
}

TEST_F(Splash, BrokenLogoKeepsTheBuiltInPicture)
{
    // A file with the logo's name but no image data fails to load, and Image1 keeps its built-in
    // pixmap.
    ASSERT_TRUE(zxtest::writeFile(path(QStringLiteral("logo.jpg")), "not a picture"));
    frmSplash s;
    EXPECT_FALSE(s.logoLoaded());
    EXPECT_FALSE(s.Image1->pixmap().isNull());
}

class StartUp : public AppTest {
protected:
    void TearDown() override
    {
        if (frmMain *w = MainWindow()) {
            // The global main window pointer is cleared before the window is deleted, so it never
            // points to a freed window.
            setMainWindow(nullptr);
            delete w;
        }
        // The relay server is reset so that a later test does not start with it set.
        SetBuiltInRelayServer(QString());
        AppTest::TearDown();
    }
};

TEST_F(StartUp, FirstStartWritesFilesAndShowsTheMainWindow)
{
    // The relay server is set before Main runs, and the first line of the new ini is then compared
    // with a fixed SN value.
    SetBuiltInRelayServer(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(app::Main());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("LedCfg.ini"))));
    EXPECT_TRUE(zxtest::readFile(path(QStringLiteral("LedCfg.ini"))).startsWith("[Comm]\r\nSN=MTI3LjAuMC4xJjI1NjAx\r\n"));
    // The skin file is written byte for byte from the resource.
    EXPECT_EQ(zxtest::readFile(path(QStringLiteral("skinh.she"))), zxtest::readFile(QStringLiteral(":/skins/skinh.she")));
    EXPECT_EQ(MoveStepX, 8);
    EXPECT_EQ(ShowMsg, 1);   // from the file
    EXPECT_EQ(OpenFailed, 0);
    EXPECT_EQ(LanIndex, 0);
    EXPECT_TRUE(CardSetting != nullptr);
    ASSERT_TRUE(MainWindow() != nullptr);
    EXPECT_TRUE(MainWindow()->isVisible());
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmSplash *>(w) && w->isVisible());
    // A clean first start writes no error log.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Error.log"))));
    // The root node and the first screen (as far as the main window's load
    // made them) are ticked; font smoothing is on (this system never turns it off).
    frmMain *main = MainWindow();
    ASSERT_TRUE(main && main->model.tree);
    ASSERT_GE(main->model.tree->Count(), 1);
    // Tree items are numbered from 1, and up to the first two must be checked.
    for (int i = 1; i <= std::min(2, main->model.tree->Count()); ++i)
        EXPECT_EQ(main->model.tree->Item(i)->checkState(0), Qt::Checked) << i;
    EXPECT_NE(FontSmoothing, 0);
}

TEST_F(StartUp, ExistingFilesStayUntouched)
{
    ASSERT_TRUE(zxtest::writeFile(path(QStringLiteral("skinh.she")), QByteArray()));
    // An existing empty skin file and an ini with a malformed ACS entry must both survive the
    // start.
    ASSERT_TRUE(zxtest::writeFile(path(QStringLiteral("LedCfg.ini")), "[Comm]\r\nCURLAN=2\r\nScs=1\r\nACS=83,A;zz,B\r\n"));
    // The malformed ACS entry does not stop the start; it is logged under its error number
    // instead.
    ASSERT_TRUE(app::Main()); // a damaged ACS no longer ends the start
    EXPECT_EQ(zxtest::readFile(path(QStringLiteral("skinh.she"))), QByteArray());
    EXPECT_EQ(LanIndex, 2);
    // ModelTable ends up with two entries for this ACS value.
    EXPECT_EQ(ModelTable.size(), 2);
    EXPECT_TRUE(zxtest::readFile(path(QStringLiteral("Error.log"))).contains("070-00000013"));
}

TEST_F(StartUp, SettingsWithOnlyTheLanguageStartWithTheDefaultScreen)
{
    // An ini that holds only the language must still give the default screen.
    ASSERT_TRUE(zxtest::writeFile(path(QStringLiteral("LedCfg.ini")), "[Comm]\r\nCURLAN=2\r\n"));
    ASSERT_TRUE(app::Main());
    frmMain *main = MainWindow();
    ASSERT_TRUE(main != nullptr);
    EXPECT_EQ(LanIndex, 2);
    // The default screen is 256 by 64 dots, with node R0 named Screen0.
    EXPECT_EQ(main->model.canvas->size(), QSize(256, 64));
    TreeNode *screen = main->model.tree->Find(QStringLiteral("R0"));
    ASSERT_TRUE(screen != nullptr);
    EXPECT_EQ(screen->Text(), QStringLiteral("Screen0"));
    // An area added there is on the screen.
    main->model.select(screen);
    // The two tool buttons add an area to the selected screen, and the area must lie inside the
    // canvas with a width above zero.
    zxtest::clickTool(*main, "tb_pjm");
    zxtest::clickTool(*main, "tb_zm");
    ASSERT_TRUE(main->model.selectedArea() != nullptr);
    EXPECT_TRUE(QRect(QPoint(0, 0), main->model.canvas->size()).contains(main->model.selectedArea()->geometry()));
    EXPECT_GT(main->model.selectedArea()->width(), 0);
}

TEST_F(StartUp, UnwritableProgramFolderEndsWithALogLine)
{
    ASSERT_TRUE(zxtest::writeFile(path(QStringLiteral("blocker")), "x"));
    // A file stands where the program folder's parent should be, so the folder cannot be created.
    folder::setProgramFolder(path(QStringLiteral("blocker/home"))); // a file where a folder should be
    QStringList shown;
    // The sink collects every message shown, and the failed start must show exactly one.
    zxpeer::ErrorSinkStandIn sink([&](const QString &text, const QString &) { shown << text; });
    SetErrorStatusSink(&sink);
    EXPECT_FALSE(app::Main());
    SetErrorStatusSink(nullptr);
    ASSERT_EQ(shown.size(), 1);
    // The number's text in the user's language and the file that could not be written.
    EXPECT_TRUE(shown[0].startsWith(QString::fromUtf8("070-00000070  没有权限 ") + path(QStringLiteral("blocker/home/"))))
        << shown[0].toStdString();
    // A failed start leaves no main window.
    EXPECT_EQ(MainWindow(), nullptr);
}
