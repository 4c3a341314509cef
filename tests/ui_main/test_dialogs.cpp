/*
 * Tests the main program's small dialogs by driving their widgets: the subtitle editor, the
 * access-code prompt, the hint with its do-not-show box, the drive chooser and the about box.
 * MsgRecorder swaps in a message-box handler for its lifetime, so a test can count the boxes and
 * answer them without showing any. SubtitleArea gives the editor a sized area to write into. Each
 * editor test sets ctrl before Form_Load, and the fixture fixes the language index and the font
 * list beforehand.
 */
#include "app/globals.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "platform/msgbox.h"
#include "ui/main/frmAbout.h"
#include "ui/main/frmEdit.h"
#include "ui/main/frmMsg.h"
#include "ui/main/frmPwd.h"
#include "ui/main/frmU.h"
#include "common/useractions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Records every message box and answers it.
struct MsgRecorder {
    // The text of each request, in arrival order; answer is returned for every box, and a test may
    // change it between calls.
    QStringList texts;
    zx::MsgResult answer = zx::MsgResult::Ok;
    MsgRecorder()
    {
        zx::setMsgHandler([this](const zx::MsgRequest &r) {
            texts << r.text;
            return answer;
        });
    }
    // The handler is reset to an empty function so that no later box reaches a lambda holding this
    // destroyed recorder.
    ~MsgRecorder() { zx::setMsgHandler({}); }
};

struct SubtitleArea {
    QWidget host;
    ucLed *area;
    SubtitleArea()
    {
        // host is the parent, so Qt deletes the area together with host.
        area = new ucLed(&host);
        area->setCtrlStyle(1);
        area->resize(128, 32);
    }
};

} // namespace

class FrmEdit : public ::testing::Test {
protected:
    static constexpr int FullColour = 2; // the screen's colour mode the dialog is opened with
    void SetUp() override
    {
        zx::LanIndex = 0;
        zx::FontList = QStringList{QStringLiteral("宋体"), QStringLiteral("DejaVu Sans")};
    }
};

TEST_F(FrmEdit, SizeCheckLimits)
{
    // at size 300 a longest line of 436 ANSI bytes passes, 437 does not
    EXPECT_TRUE(frmEdit::SizeFits(QString(436, u'a'), 300));
    EXPECT_FALSE(frmEdit::SizeFits(QString(437, u'a'), 300));
    // Chinese characters count two bytes each: 218 of them are 436 bytes
    EXPECT_TRUE(frmEdit::SizeFits(QString(218, QChar(0x5B57)), 300));
    EXPECT_FALSE(frmEdit::SizeFits(QString(219, QChar(0x5B57)), 300));
    // lines times size above 65535 fails
    EXPECT_FALSE(frmEdit::SizeFits(QString(300, u'\n'), 300));
    EXPECT_TRUE(frmEdit::SizeFits(QString(), 300));
}

TEST_F(FrmEdit, OpeningJoinsLinesAndClosingTrimsTrailingSpaces)
{
    MsgRecorder msgs;
    SubtitleArea a;
    a.area->setPrtMsg(QStringLiteral("one\ntwo"));
    frmEdit dlg(FullColour);
    dlg.ctrl = a.area;
    dlg.Form_Load();
    // Loading rewrites the area's own text as well as filling the editor: the newline goes from
    // both.
    EXPECT_EQ(a.area->PrtMsg(), QStringLiteral("onetwo"));
    EXPECT_EQ(dlg.txtStr->toPlainText(), QStringLiteral("onetwo"));
    EXPECT_TRUE(msgs.texts.isEmpty());

    dlg.txtStr->setPlainText(QStringLiteral("pasted\nlines  "));
    // An edit reaches the area at once, with its newline removed; trailing spaces stay until
    // Form_Unload trims them.
    EXPECT_EQ(a.area->PrtMsg(), QStringLiteral("pastedlines  "));
    dlg.Form_Unload();
    EXPECT_EQ(a.area->PrtMsg(), QStringLiteral("pastedlines"));
}

TEST_F(FrmEdit, EnterIsDiscarded)
{
    SubtitleArea a;
    a.area->setPrtMsg(QStringLiteral("ab"));
    frmEdit dlg(FullColour);
    dlg.ctrl = a.area;
    dlg.Form_Load();
    // Return in the text box leaves the area's text unchanged.
    QTest::keyClick(dlg.txtStr, Qt::Key_Return);
    EXPECT_EQ(a.area->PrtMsg(), QStringLiteral("ab"));
}

TEST_F(FrmEdit, TooLargeSizeIsRefusedAndAreaKeepsItsSize)
{
    MsgRecorder msgs;
    SubtitleArea a;
    a.area->setPrtMsg(QString(500, u'x'));
    a.area->setFontSize(16);
    frmEdit dlg(FullColour);
    dlg.ctrl = a.area;
    dlg.Form_Load();
    ASSERT_TRUE(msgs.texts.isEmpty());
    dlg.show();
    // The existing 500 bytes exceed the 436 that size 300 allows, so this choice raises the one
    // box.
    zxtest::chooseText(dlg.fontSizeList, QStringLiteral("300"));
    ASSERT_EQ(msgs.texts.size(), 1);
    EXPECT_EQ(msgs.texts[0], zx::Text(636));
    EXPECT_EQ(a.area->FontSize(), 16);
    // The list still shows the refused size while the area keeps 16.
    EXPECT_EQ(dlg.fontSizeList->currentText(), QStringLiteral("300"));
    // later text changes use the size shown: a new long text is refused too
    dlg.txtStr->setPlainText(QString(450, u'y'));
    // 450 bytes also exceed 436 at the size shown, so the edit is refused and the editor is put
    // back to the area's text.
    EXPECT_EQ(msgs.texts.size(), 2);
    EXPECT_EQ(a.area->PrtMsg(), QString(500, u'x'));
    EXPECT_EQ(dlg.txtStr->toPlainText(), QString(500, u'x'));
}

TEST_F(FrmEdit, ChoicesGoIntoTheArea)
{
    SubtitleArea a;
    a.area->setPrtMsg(QStringLiteral("abc"));
    frmEdit dlg(FullColour);
    dlg.ctrl = a.area;
    dlg.Form_Load();
    dlg.show();
    // Seven colours are offered in the FullColour mode.
    ASSERT_EQ(dlg.colourList->count(), 7);
    zxtest::chooseRow(dlg.colourList, 1); // green
    EXPECT_EQ(a.area->ForeColor(), 0x00FF00);
    // Each click on CT2 flips bold: on, then off.
    zxtest::clickButton(dlg.CT2);
    EXPECT_TRUE(a.area->FontBold());
    zxtest::clickButton(dlg.CT2);
    EXPECT_FALSE(a.area->FontBold());
    zxtest::clickButton(dlg.CT);
    EXPECT_NE(a.area->SingleCenter(), 0);
    // Row 1 is the second entry of the FontList set in SetUp.
    zxtest::chooseRow(dlg.fontList, 1);
    EXPECT_EQ(a.area->FontName(), QStringLiteral("DejaVu Sans"));
}

// With ctrl left unset, loading, a 1000-character text, a size choice and unloading all pass
// without a box.
TEST_F(FrmEdit, WithoutAnAreaNothingHappens)
{
    MsgRecorder msgs;
    frmEdit dlg(FullColour);
    dlg.Form_Load();
    dlg.show();
    dlg.txtStr->setPlainText(QString(1000, u'x'));
    zxtest::chooseRow(dlg.fontSizeList, 295);
    dlg.Form_Unload();
    EXPECT_TRUE(msgs.texts.isEmpty());
}

TEST(FrmPwd, EitherCodeOpensParametersAnythingElseIsRefused)
{
    MsgRecorder msgs;
    int opened = 0;
    struct Case { QString typed; bool opens; };
    // A leading or trailing space makes an otherwise right code fail, so the comparison is exact.
    const Case cases[] = {{"452", true}, {"619", true}, {"", false}, {" 452", false}, {"619 ", false}, {"000", false}};
    for (const Case &c : cases) {
        frmPwd dlg;
        QObject::connect(&dlg, &frmPwd::accessGranted, [&] { ++opened; });
        dlg.show();
        dlg.passwordBox->setText(c.typed);
        zxtest::clickButton(dlg.okButton);
        EXPECT_EQ(dlg.accepted(), c.opens) << c.typed.toStdString();
        if (!c.opens)
            EXPECT_EQ(dlg.passwordBox->selectedText(), c.typed);
    }
    // Only the two right codes emit accessGranted; each of the four refusals shows exactly one
    // box.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(msgs.texts.size(), 4);
    // the codes are settings with the same defaults
    zx::WriteIni("Comm", "AccessCode1", "777");
    frmPwd dlg;
    dlg.show();
    // Return in the box does what the button does.
    zxtest::typeText(dlg.passwordBox, QStringLiteral("777"));
    QTest::keyClick(dlg.passwordBox, Qt::Key_Return);
    EXPECT_TRUE(dlg.accepted());
    zx::WriteIni("Comm", "AccessCode1", "");
}

TEST(FrmMsg, StoresTheDoNotShowChoice)
{
    zx::MsgText = QStringLiteral("hint text");
    {
        frmMsg dlg;
        EXPECT_EQ(dlg.messageLabel->text(), QStringLiteral("hint text"));
        dlg.dontShowCheck->setChecked(true);
        // Closing through reject still stores the checked choice.
        dlg.reject(); // the close box
    }
    EXPECT_EQ(zx::ShowMsg, 1);
    EXPECT_EQ(zx::ReadIni("Comm", "ShowMsg"), QStringLiteral("1"));
    {
        frmMsg dlg;
        // The fresh dialog's box is left untouched and accepting writes 0, so the box does not
        // start from the stored 1.
        dlg.accept();
    }
    EXPECT_EQ(zx::ShowMsg, 0);
    EXPECT_EQ(zx::ReadIni("Comm", "ShowMsg"), QStringLiteral("0"));
}

TEST(FrmU, ChoosesDrives)
{
    MsgRecorder msgs;
    using D = frmU::Drive;
    QList<D> removable, fixed;
    // The sources capture the lists by reference, so each reassignment below changes the drives
    // reported.
    frmU::setDriveSources([&] { return removable; }, [&] { return fixed; });

    removable = {D{"/media/a", "DATA"}};
    // A single removable drive is returned directly, with no dialog and no box.
    EXPECT_EQ(frmU::ChooseDrive(nullptr), QStringLiteral("/media/a"));
    EXPECT_TRUE(msgs.texts.isEmpty());

    removable = {D{"/media/a", "DATA"}, D{"/media/b", ""}};
    {
        frmU dlg;
        // Choose runs modally, so the checks are queued to run once its event loop is running.
        QTimer::singleShot(0, &dlg, [&] {
            // An item shows the path and the label in brackets; an empty label gives "[]".
            EXPECT_EQ(dlg.cmb->itemText(1), QStringLiteral("/media/b []"));
            EXPECT_EQ(dlg.cmb->currentIndex(), 0);
            zxtest::chooseRow(dlg.cmb, 1);
            dlg.cmdOK->click();
        });
        EXPECT_EQ(dlg.Choose(), QStringLiteral("/media/b"));
    }
    {
        frmU dlg;
        QTimer::singleShot(0, &dlg, [&] { dlg.cmdClose->click(); });
        EXPECT_EQ(dlg.Choose(), QString());
    }

    removable.clear();
    fixed = {D{"/", "root"}};
    msgs.answer = zx::MsgResult::No;
    // With no removable drive, box 932 asks first; answering No returns an empty path without a
    // dialog.
    EXPECT_EQ(frmU::ChooseDrive(nullptr), QString());
    EXPECT_EQ(msgs.texts.last(), zx::Text(932));
    msgs.answer = zx::MsgResult::Yes;
    {
        frmU dlg;
        // a single fixed disk is offered, not taken
        QTimer::singleShot(0, &dlg, [&] {
            EXPECT_TRUE(dlg.isVisible());
            dlg.cmdOK->click();
        });
        EXPECT_EQ(dlg.Choose(), QStringLiteral("/"));
    }
    // The sources are cleared so that no later call reaches lambdas that capture these destroyed
    // locals.
    frmU::setDriveSources({}, {});
}

TEST(FrmAbout, CtrlClickTogglesDescription)
{
    // The version line speaks the interface's language.
    const qint16 lan = zx::LanIndex;
    // Slots 0 and 1 expect the same caption; only slot 2 differs.
    for (const auto &[slot, caption] : {std::pair{0, "版本 3.1.1097"}, std::pair{1, "版本 3.1.1097"}, std::pair{2, "Version 3.1.1097"}}) {
        zx::LanIndex = qint16(slot);
        frmAbout about;
        EXPECT_EQ(about.lblVersion->text(), QString::fromUtf8(caption)) << slot;
    }
    // The language index is restored before the clicking checks.
    zx::LanIndex = lan;
    frmAbout dlg;
    dlg.show();
    EXPECT_FALSE(dlg.lblDescription->isVisible());
    // Only a left click with Control alone toggles the description: no modifier, Control with
    // Shift, and a right click all leave it hidden.
    QTest::mouseClick(&dlg, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_FALSE(dlg.lblDescription->isVisible());
    QTest::mouseClick(&dlg, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(2, 2));
    EXPECT_FALSE(dlg.lblDescription->isVisible());
    QTest::mouseClick(&dlg, Qt::RightButton, Qt::ControlModifier, QPoint(2, 2));
    EXPECT_FALSE(dlg.lblDescription->isVisible());
    QTest::mouseClick(&dlg, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 2));
    EXPECT_TRUE(dlg.lblDescription->isVisible());
    QTest::mouseClick(&dlg, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 2));
    EXPECT_FALSE(dlg.lblDescription->isVisible());
    // Escape closes the about box.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
}
