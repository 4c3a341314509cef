// File commands: names proposed, questions, media copies, Last.LED, New and
// Open, and the close of the window.
#include "mainwin.h"

#include "app/base64.h"
#include "comm/SendNewData.h"

using namespace zx;
using zxtest::MainWin;

TEST_F(MainWin, SaveProposesTheFirstFreeNameAndSaveAsTheCount)
{
    open();
    for (const char *f : {"Project/LEDPrj0.LED", "Project/LEDPrj2.LED"})
        ASSERT_TRUE(zxtest::writeFile(pf(QLatin1String(f)), "x"));
    ProjectPath = lastLed();
    dialogs = {QString()};
    w->PressButton(3);
    EXPECT_EQ(proposals.last(), pf(QStringLiteral("Project/LEDPrj1.LED")));
    EXPECT_EQ(ProjectPath, lastLed()); // cancelled
    w->lcw_Click();
    EXPECT_EQ(proposals.last(), QStringLiteral("LEDPrj2.LED"));
    EXPECT_EQ(ProjectPath, lastLed());

    // A name given: the project is written there and copied to Last.LED.
    addProgramWith({7});
    dialogs = {pf(QStringLiteral("Project/mine.LED"))};
    w->PressButton(3);
    EXPECT_EQ(ProjectPath, pf(QStringLiteral("Project/mine.LED")));
    EXPECT_TRUE(QFileInfo::exists(ProjectPath));
    EXPECT_EQ(zxtest::readFile(ProjectPath), zxtest::readFile(lastLed()));
    // Last.LED in another letter case: no dialog, no copy onto itself.
    proposals.clear();
    ProjectPath = pf(QStringLiteral("Project/LAST.led"));
    w->PressButton(3);
    EXPECT_TRUE(proposals.isEmpty());
}

TEST_F(MainWin, SaveAsksOffSerialLinksAndNoSendsInstead)
{
    open();
    addProgramWith({7});
    QStringList delivered;
    w->deliver = [&](const QString &n) { delivered << n; return zx::Delivery::Sent; };
    ProjectPath = pf(QStringLiteral("p.LED"));
    boxes.clear();
    w->PressButton(3);
    EXPECT_TRUE(boxes.isEmpty()) << "RS-232: no question";
    Settings.ScreenTable[0].Type = 2;
    answers = {MsgResult::No};
    w->PressButton(3);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.first().startsWith(Text(643)));
    EXPECT_EQ(delivered.size(), 1);
    answers = {MsgResult::Cancel};
    const QByteArray before = zxtest::readFile(ProjectPath);
    Settings.ScreenTable[0].CtrName = QStringLiteral("changed");
    w->PressButton(3);
    EXPECT_EQ(zxtest::readFile(ProjectPath), before);
}

TEST_F(MainWin, MediaAreCopiedUnderTimeNamesAndNeverOverwriteEachOther)
{
    open();
    addProgramWith({10, 10, 10});
    QDir().mkpath(pf(QStringLiteral("pics")));
    QImage red(8, 8, QImage::Format_RGB32), blue(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    ASSERT_TRUE(red.save(pf(QStringLiteral("pics/logo.bmp"))));
    QDir().mkpath(pf(QStringLiteral("other")));
    ASSERT_TRUE(blue.save(pf(QStringLiteral("other/logo.bmp"))));
    ASSERT_TRUE(red.save(pf(QStringLiteral("Project/TMP/t.bmp"))));
    w->Area(1)->setLoc(pf(QStringLiteral("pics/logo.bmp")));
    w->Area(2)->setLoc(pf(QStringLiteral("other/logo.bmp")));
    w->Area(3)->setLoc(pf(QStringLiteral("Project/TMP/t.bmp")));
    QDir().mkpath(pf(QStringLiteral("proj")));
    ProjectPath = pf(QStringLiteral("proj/a.LED"));
    w->PressButton(3);
    // logo + Base64 of "241117032736" without "/" + .bmp, saved at 03:27:36 on 17 November 2024.
    const QString stamped = QStringLiteral("logo") + EncodedFileName(QStringLiteral("241117032736")) + QStringLiteral(".bmp");
    EXPECT_EQ(stamped, QStringLiteral("logoMjQxMTE3MDMyNzM2.bmp"));
    const QString media = pf(QStringLiteral("proj/IMG/"));
    EXPECT_EQ(w->Area(1)->TmpFileLoc(), media + stamped);
    EXPECT_EQ(QImage(media + stamped).pixelColor(0, 0), QColor(Qt::red));
    // The same name within the same second: the second copy gets its own name.
    const QString second = w->Area(2)->TmpFileLoc();
    EXPECT_NE(second, media + stamped);
    EXPECT_EQ(QImage(second).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(w->Area(3)->TmpFileLoc(), media + QStringLiteral("t.bmp"));
    // The areas keep their own files unless the save relocates them.
    EXPECT_EQ(w->Area(1)->Loc(), pf(QStringLiteral("pics/logo.bmp")));
    // A missing picture loses its file name.
    QFile::remove(pf(QStringLiteral("other/logo.bmp")));
    w->PressButton(3);
    EXPECT_TRUE(w->Area(2)->Loc().isEmpty());
}

TEST_F(MainWin, OpenAsksBeforeDroppingAreasAndAFailedLoadKeepsLastLed)
{
    open();
    addProgramWith({7, 7});
    w->AutoProjectIO = true;
    ProjectPath = pf(QStringLiteral("two.LED"));
    w->PressButton(3);
    w->AutoProjectIO = false;
    const QByteArray last = zxtest::readFile(lastLed());

    // Cancel keeps everything.
    answers = {MsgResult::Cancel};
    w->PressButton(2);
    EXPECT_EQ(areas(), 2);
    // A file that is no project: the default screen, ProjectPath back to Last.LED, no copy.
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("bad.LED")), "not xml at all"));
    answers = {MsgResult::No};
    dialogs = {pf(QStringLiteral("bad.LED"))};
    w->PressButton(2);
    EXPECT_EQ(ProjectPath, lastLed());
    EXPECT_EQ(zxtest::readFile(lastLed()), last);
    EXPECT_EQ(areas(), 0);
    // The saved project comes back with its areas and becomes Last.LED.
    dialogs = {pf(QStringLiteral("two.LED"))};
    w->PressButton(2);
    EXPECT_EQ(areas(), 2);
    EXPECT_EQ(ProjectPath, pf(QStringLiteral("two.LED")));
    EXPECT_EQ(zxtest::readFile(lastLed()), zxtest::readFile(pf(QStringLiteral("two.LED"))));
    EXPECT_EQ(w->tvList->SelectedItem()->Key(), QStringLiteral("R0"));
}

TEST_F(MainWin, NewLeavesOneEmptyScreen)
{
    Settings.ScreenTable[3] = Settings.ScreenTable[0];
    Settings.Scs = 2;
    Settings.SendMode = 1;
    open();
    boxes.clear();
    w->PressButton(1);
    EXPECT_TRUE(boxes.isEmpty()) << "no areas: no question";
    EXPECT_EQ(keys(), (QStringList{QStringLiteral("Root"), QStringLiteral("R0")}));
    EXPECT_EQ(Settings.ScreenTable[3].InUse, 0);
    EXPECT_EQ(Settings.Scs, 1);
    EXPECT_FALSE(w->mnu_mult->isEnabled());
    EXPECT_TRUE(w->mnussend->isChecked());
    addProgramWith({7});
    answers = {MsgResult::No};
    w->PressButton(1);
    EXPECT_EQ(boxes.last(), Text(615));
    EXPECT_EQ(areas(), 0);
    EXPECT_EQ(w->MyContent.size(), 1);
    EXPECT_EQ(ProjectPath, lastLed());
}

TEST_F(MainWin, CloseAsksRefusesWhileSendingAndCleansUp)
{
    open();
    answers = {MsgResult::No};
    EXPECT_FALSE(w->QueryUnload());
    IsSending = -1;
    boxes.clear();
    answers = {MsgResult::Yes};
    EXPECT_FALSE(w->QueryUnload());
    EXPECT_EQ(boxes, (QStringList{Text(638), Text(614)}));
    IsSending = 0;

    // Root and one screen only: nothing is saved; temporary files and copy-buffer files go.
    QFile::remove(lastLed());
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("Project/TMP/x.bmp")), "x"));
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("Project/IMG/a.bmp")), "a"));
    ASSERT_TRUE(zxtest::writeFile(pf(QStringLiteral("Project/IMG/a.bmp.cpy")), "c"));
    Settings.Port = 4;
    EXPECT_TRUE(w->QueryUnload());
    EXPECT_FALSE(QFileInfo::exists(lastLed()));
    EXPECT_FALSE(QFileInfo::exists(pf(QStringLiteral("Project/TMP/x.bmp"))));
    EXPECT_TRUE(QFileInfo::exists(pf(QStringLiteral("Project/IMG/a.bmp"))));
    EXPECT_FALSE(QFileInfo::exists(pf(QStringLiteral("Project/IMG/a.bmp.cpy"))));
    EXPECT_EQ(ReadIni(QStringLiteral("Comm"), QStringLiteral("Port")), QStringLiteral("4"));
}

TEST_F(MainWin, CloseSavesAProjectUnlessTheLastOpenFailed)
{
    open();
    addProgramWith({7});
    ProjectPath = pf(QStringLiteral("closing.LED"));
    OpenFailed = -1;
    EXPECT_TRUE(w->QueryUnload());
    EXPECT_FALSE(QFileInfo::exists(ProjectPath));
    OpenFailed = 0;
    EXPECT_TRUE(w->QueryUnload());
    EXPECT_TRUE(QFileInfo::exists(ProjectPath));
    EXPECT_TRUE(w->RelocatingMedia);
}
