// Sending from the relay send window, pressed through its buttons against
// the real relay client library and the relay server on loopback: the
// upload with its archive and remark, the progress window, the stored
// programs fetched back and deleted, the inserted program, the adaptive
// start, the dialog buttons and the repeated command.
#include "relay/relay_fixture.h"
#include "project/ProjectModel.h"

#include "app/mdlLan.h"
#include "platform/ansi.h"
#include "platform/inifile.h"
#include "relay/RelayDialogs.h"
#include "config/frmClose.h"
#include "common/useractions.h"
#include "relay/frmGPRSN.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QDateTimeEdit>
#include <QRadioButton>

using namespace zx;
using zxpeer::RelayServer;
using relaytest::RelayWindow;
using relaytest::waitFor;

namespace {

// Opens the send window, logs it in, looks up rows by module number, derives the remark an upload
// should carry from the project tree, and answers input boxes from a queue the tests fill.
class RelaySend : public RelayWindow {
protected:
    // Logged in with modules 12 (online) and 123 (offline) bound to screen 0 and checked.
    relay::frmGPRSN *ready(const char *gprsmk = ":12|123", bool adaptive = false)
    {
        // openWindow may return null; callers check the result with ASSERT_TRUE before using it.
        relay::frmGPRSN *f = openWindow(gprsmk, adaptive);
        if (!f)
            return nullptr;
        logIn(f);
        // Three rows are expected: modules 12 and 123 from the gprsmk string plus module 77, which
        // the tests treat as bound to no screen.
        EXPECT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));
        EXPECT_TRUE(waitFor([&] { return !f->loginDialog; }));
        // Each input box takes the next queued answer from inputs and gets an empty string once
        // the queue is empty. The handler stays installed for the whole test unless a test
        // replaces it.
        userDialogs.onInputBox = [this](const QString &, const QString &) {
            if (inputs.empty())
                return QString();
            const QString a = inputs.front();
            inputs.pop_front();
            return a;
        };
        return f;
    }
    // Each call looks the row up again by number, so tests can poll it inside waitFor while the
    // window keeps updating the model.
    const relay::ModuleRow &row(relay::frmGPRSN *f, const char *n)
    {
        return f->model->row(f->model->rowOfNumber(QString::fromLatin1(n)));
    }
    // The remark worked out from the tree: each program's name, ":", its areas.
    QString treeRemark()
    {
        QString out;
        // Only nodes whose key starts with 'c' count as programs. A program P with two areas whose
        // messages are A and B gives the line "P:字幕(A);字幕(B);" followed by a newline.
        for (TreeNode *n : w->model.tree->Nodes()) {
            if (!n->Key().startsWith(u'c'))
                continue;
            out += n->Text() + u':';
            for (int i : w->model.areasOf(n)) {
                const ucLed *a = w->model.area(i);
                // The remark built here only fits areas of control style 1, so any other style
                // fails the test instead of producing a wrong expectation.
                EXPECT_EQ(a->CtrlStyle(), 1);
                out += QStringLiteral("字幕(") + a->PrtMsg() + QStringLiteral(");");
            }
            out += u'\n';
        }
        return out;
    }
    // Answers for input boxes, taken front first; tests fill it just before the action that
    // prompts.
    std::deque<QString> inputs;
};

// SendAll must open the progress window at once; each failure message carries the collected boxes,
// so a message box shown instead of the send is visible in the output.
TEST_F(RelaySend, UploadPacksTheProjectAndTheProgressWindowFollowsTheResult)
{
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    ASSERT_TRUE(row(f, "12").checked);
    ASSERT_EQ(row(f, "12").boundScreen, 0);
    const ScreenRecord &s = project().currentScreenRecord();
    // The expected property string joins five screen fields with '|', in the order
    // CurType|Width|Height|LedSMFS|LedH; the server should hold exactly this text once the upload
    // is done.
    const QString screenProps =
        QStringLiteral("%1|%2|%3|%4|%5").arg(s.CurType).arg(s.Width).arg(s.Height).arg(s.LedSMFS).arg(s.LedH);
    const QString remark = treeRemark();
    ASSERT_FALSE(remark.isEmpty());

    f->SendAll->click();
    ASSERT_TRUE(f->progress) << boxes.join(u'\n').toStdString();
    // The server is polled for up to 20 s because packing and uploading take longer than the
    // default wait.
    ASSERT_TRUE(waitFor([&] { return server.device(QStringLiteral("12")).programs[1].present; }, 20000))
        << boxes.join(u'\n').toStdString();
    const RelayServer::Program p = server.device(QStringLiteral("12")).programs[1];
    EXPECT_EQ(p.attachmentName, QStringLiteral("Last.LED7z"));
    EXPECT_TRUE(p.attachment.startsWith(QByteArray::fromHex("377ABCAF271C"))) << "a 7z archive";
    EXPECT_EQ(p.remark, remark);
    EXPECT_FALSE(p.data.isEmpty());
    // Checked but offline module 123 is a target too; 77 is bound to nothing.
    EXPECT_TRUE(server.device(QStringLiteral("123")).programs[1].present);
    EXPECT_FALSE(server.device(QStringLiteral("77")).programs[1].present);
    // The server now keeps the properties the module is sent for.
    EXPECT_TRUE(waitFor([&] { return server.device(QStringLiteral("12")).properties == screenProps; }));

    // The result marks the rows and ends the progress window (no package left).
    ASSERT_TRUE(waitFor([&] { return row(f, "12").sendState == TextOf(0, 168); }));
    EXPECT_TRUE(row(f, "12").master.stored);
    EXPECT_EQ(row(f, "12").master.attachment, QStringLiteral("Last.LED7z"));
    EXPECT_EQ(row(f, "12").master.remark, remark);
    EXPECT_EQ(row(f, "12").properties, screenProps);
    EXPECT_TRUE(waitFor([&] { return !f->progress; }));
    EXPECT_TRUE(zxtest::pictureBox(*w, "psv")->isHidden()) << "the compile's progress box goes when the send ends";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

    // Fetched back: unpacked into a folder of its own under Project and opened from there.
    const QByteArray lastBefore = [&] {
        QFile l(lastLed());
        return l.open(QIODevice::ReadOnly) ? l.readAll() : QByteArray();
    }();
    // The get and delete buttons act on the highlighted row, so it is made current before the
    // click.
    f->moduleList->setCurrentIndex(f->model->index(f->model->rowOfNumber(QStringLiteral("12")), 0));
    f->cmdGetFile->click();
    // Only the master entry is enabled because the upload stored nothing as the slave program.
    EXPECT_TRUE(f->mnu_master->isEnabled());
    EXPECT_FALSE(f->mnu_slave->isEnabled());
    f->mnu_master->trigger();
    // The fetch has finished once ProjectPath has moved away from lastLed().
    ASSERT_TRUE(waitFor([&] { return ProjectPath != lastLed(); }, 20000)) << boxes.join(u'\n').toStdString();
    const QFileInfo opened(ProjectPath);
    EXPECT_EQ(opened.fileName(), QStringLiteral("Last.LED"));
    // The opened file sits two levels below Project: a folder of its own, then Last.LED, with an
    // IMG folder beside it.
    EXPECT_EQ(QFileInfo(opened.path()).path(), pf(QStringLiteral("Project")));
    EXPECT_TRUE(QFileInfo(opened.path() + QStringLiteral("/IMG")).isDir());
    EXPECT_EQ(f->bShow, 2) << "the window hides after opening the project";
    QFile l(lastLed());
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    EXPECT_EQ(l.readAll(), lastBefore) << "the user's own project is not overwritten";
    // The temporary download folder must be empty once the project has been unpacked.
    EXPECT_TRUE(QDir(pf(QStringLiteral("Project/TMP/GPRSDataFile"))).isEmpty());
}

// The server refuses the upload (result 0): the row says it failed, nothing
// is taken as stored, and the progress window ends all the same.
TEST_F(RelaySend, AnUploadTheServerRefusesIsMarkedFailed)
{
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    ASSERT_TRUE(row(f, "12").checked);
    // Every answer the server gives from now on carries result 0.
    server.setForcedResult(0);
    f->SendAll->click();
    // Waits until the server has received a frame with code 20, so the refusal answers an upload
    // that was really sent.
    ASSERT_TRUE(waitFor([&] { return !server.framesWith(20).isEmpty(); }, 20000)) << boxes.join(u'\n').toStdString();
    ASSERT_TRUE(waitFor([&] { return row(f, "12").sendState == TextOf(0, 199); })) << row(f, "12").sendState.toStdString();
    EXPECT_FALSE(row(f, "12").master.stored);
    EXPECT_TRUE(row(f, "12").master.attachment.isEmpty());
    EXPECT_TRUE(waitFor([&] { return !f->progress; }));
}

TEST_F(RelaySend, DeletingAStoredProgramLocksTheRowForAMinute)
{
    // A copy of device 12 is changed and handed back through addDevice before the window opens, so
    // the listing fetched at login already reports slot 1 as stored.
    RelayServer::Device d = server.device(QStringLiteral("12"));
    d.programs[1].present = true;
    d.programs[1].remark = QStringLiteral("old");
    d.programs[1].attachmentName = QStringLiteral("Old.LED7z");
    server.addDevice(d);
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    ASSERT_TRUE(row(f, "12").master.stored);
    f->moduleList->setCurrentIndex(f->model->index(f->model->rowOfNumber(QStringLiteral("12")), 0));
    f->cmdDelFile->click();
    EXPECT_FALSE(f->mnu_slave->isEnabled()) << "no slave program stored";
    f->mnu_master->trigger();
    // After the delete the remark is cleared while the attachment name stays; the row is unchecked
    // and carries the time of deletion.
    ASSERT_TRUE(waitFor([&] { return !row(f, "12").master.stored; }));
    EXPECT_FALSE(server.device(QStringLiteral("12")).programs[1].present);
    EXPECT_TRUE(row(f, "12").master.remark.isEmpty());
    EXPECT_EQ(row(f, "12").master.attachment, QStringLiteral("Old.LED7z"));
    EXPECT_EQ(row(f, "12").sendState, TextOf(0, 314));
    EXPECT_FALSE(row(f, "12").checked);

    // Within the minute the row cannot stay checked; after it the lock ends.
    QDateTime now = row(f, "12").deleteTime;
    clock::Source src;
    src.now = [&] { return now; };
    clock::install(src);
    // Checking the row straight through the model goes past the view; clearDeletedRows must still
    // uncheck it while the lock lasts.
    f->model->update(f->model->rowOfNumber(QStringLiteral("12")), [](relay::ModuleRow &r) { r.checked = true; });
    f->clearDeletedRows();
    EXPECT_FALSE(row(f, "12").checked);
    // 61 seconds after the deletion the minute has passed: deleteTime becomes invalid and the send
    // state is emptied.
    now = now.addSecs(61);
    f->clearDeletedRows();
    EXPECT_FALSE(row(f, "12").deleteTime.isValid());
    EXPECT_TRUE(row(f, "12").sendState.isEmpty());

    // An offline module's program is not deleted.
    boxes.clear();
    RelayServer::Device o = server.device(QStringLiteral("123"));
    f->moduleList->setCurrentIndex(f->model->index(f->model->rowOfNumber(QStringLiteral("123")), 0));
    // slave.stored is forced on so the slave entry can be triggered; for the offline module the
    // delete ends in message 308 and nothing else.
    f->model->update(f->model->rowOfNumber(QStringLiteral("123")), [](relay::ModuleRow &r) { r.slave.stored = true; });
    f->cmdDelFile->click();
    f->mnu_slave->trigger();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 308)});
}

TEST_F(RelaySend, ImageOverTheCardMemoryIsRefusedAndTheProgressMovesOn)
{
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    // ROMSize is written for the controller section of the current card type; by the scale
    // ImageFitsMemory uses in the plan tests, 0.00001 holds only about ten bytes, less than any
    // packed image.
    ini::write(pf(QStringLiteral("Scanning0.ini")), QStringLiteral("Controller") + QString::number(project().currentScreenRecord().CurType),
               QStringLiteral("ROMSize"), QStringLiteral("0.00001"));
    f->SendAll->click();
    ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); }));
    // Message 302 names the controller: its @NM placeholder is replaced by CtrName.
    EXPECT_EQ(boxes.first(), TextOf(0, 302).replace(QStringLiteral("@NM"), project().currentScreenRecord().CtrName));
    EXPECT_TRUE(waitFor([&] { return !f->progress; })) << "the progress window does not wait for 09:59";
    // No frame with code 20 reaches the server, so the refusal comes before any upload.
    EXPECT_TRUE(server.framesWith(20).isEmpty());
}

TEST_F(RelaySend, InsertedProgramGoesOnlyToModulesThatAcknowledge)
{
    // The insert button belongs to cards of type 97 and 98; type 97 gets the
    // capabilities of type 83 here.
    for (const char *file : {"Scanning0.ini", "Scanning1.ini"}) {
        const QString path = pf(QString::fromLatin1(file));
        // Every key of Controller83 is copied to Controller97 in both scanning files, giving card
        // type 97 the same settings.
        for (const QString &key : ini::keys(path, QStringLiteral("Controller83")))
            ini::write(path, QStringLiteral("Controller97"), key, ini::read(path, QStringLiteral("Controller83"), key));
    }
    // One area of kind 7, the subtitle kind, bound to modules 12 and 123.
    relayScreen({7}, ":12|123");
    project().currentScreenRecord().CurType = 97;
    Gp2CardTypes = {97};
    zxtest::actionNamed(*w, "m_gprs_fz")->setChecked(true);
    zxtest::actionNamed(*w, "m_gprs_zz")->setChecked(false);
    zxtest::named<QToolButton>(*w, "cmdSend")->click();
    // The window opens asynchronously; the wait needs both the window and its login dialog.
    ASSERT_TRUE(waitFor([&] { return zxtest::openWindow<zx::relay::frmGPRSN>() && zxtest::openWindow<zx::relay::frmGPRSN>()->loginDialog; }));
    relay::frmGPRSN *f = zxtest::openWindow<zx::relay::frmGPRSN>();
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3 && !f->loginDialog; }));
    // Same input-box handler as ready(), since this test opens and logs in the window itself.
    userDialogs.onInputBox = [this](const QString &, const QString &) {
        if (inputs.empty())
            return QString();
        const QString a = inputs.front();
        inputs.pop_front();
        return a;
    };
    ASSERT_FALSE(f->cmdInert->isHidden());
    server.addModule(QStringLiteral("12"));
    // The first answer "0" is refused with message 289 and the box asks again; the second answer 3
    // ends up as the last byte of the request frame and as byte 4 of the image header.
    inputs = {QStringLiteral("0"), QStringLiteral("3")};
    boxes.clear();
    QTest::mouseClick(f->cmdInert, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList{TextOf(0, 289)});
    ASSERT_TRUE(waitFor([&] { return !server.framesWith(132).isEmpty(); }));
    // Only module 12 gets the request frame with code 33.
    ASSERT_EQ(server.framesWith(33).size(), 1) << "checked offline module 123 is not asked";
    EXPECT_EQ(server.framesWith(33).first().payload, zxtest::hex("AA 55 AA 55 00 00 76 03"));
    const QByteArray image = server.framesWith(132).first().payload;
    EXPECT_EQ(quint8(image.at(4)), 3) << "the play count in the image header";
    EXPECT_EQ(server.framesWith(132).first().destination, QByteArray("12"));
    EXPECT_TRUE(waitFor([&] { return row(f, "12").sendState == TextOf(0, 198); }));
    // An acknowledgement of a module never asked gets nothing.
    server.sendFrame(33, zxtest::hex("02"), "77");
    server.sendFrame(34, zxtest::hex("88"), "12");
    ASSERT_TRUE(waitFor([&] { return boxes.size() == 2; }));
    EXPECT_EQ(server.framesWith(132).size(), 1);
}

TEST_F(RelaySend, AdaptiveStartChecksTheTemplate)
{
    // A screen with two subtitle areas and one module, opened in adaptive mode through
    // openRelay(1).
    relayScreen({7, 7}, ":12"); // two subtitle areas
    w->openRelay(1);
    relay::frmGPRSN *f = zxtest::openWindow<zx::relay::frmGPRSN>();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return f->loginDialog; }));
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));
    EXPECT_FALSE(f->cmdPara->isHidden()) << "the parameter button belongs to the adaptive mode";
    f->model->update(f->model->rowOfNumber(QStringLiteral("12")), [](relay::ModuleRow &r) { r.checked = true; });
    boxes.clear();
    f->SendAll->click();
    // The template check refuses the send with message 281 before any progress window opens.
    EXPECT_EQ(boxes, QStringList{TextOf(0, 281)});
    EXPECT_FALSE(f->progress);
    // Unchecking package 0 also unchecks its module 12.
    f->packageList->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(row(f, "12").checked) << "the package's modules follow its check";
    f->model->update(f->model->rowOfNumber(QStringLiteral("12")), [](relay::ModuleRow &r) { r.checked = true; });
    boxes.clear();
    // With the module checked again but its package left unchecked, the send is refused with
    // message 306 instead.
    f->SendAll->click();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 306)});
}

TEST_F(RelaySend, AdaptiveSendUploadsToEachCheckedModule)
{
    // The screen is set to 128 by 32 before the window opens.
    ScreenRecord &s = relayScreen();
    s.Width = 128;
    s.Height = 32;
    const QByteArray before = zxtest::readFile(lastLed());
    w->openRelay(1);
    relay::frmGPRSN *f = zxtest::openWindow<zx::relay::frmGPRSN>();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitFor([&] { return f->loginDialog; }));
    logIn(f);
    ASSERT_TRUE(waitFor([&] { return f->model->rowCount() == 3; }));
    f->model->update(f->model->rowOfNumber(QStringLiteral("12")), [](relay::ModuleRow &r) { r.checked = true; });
    boxes.clear();
    f->SendAll->click();
    ASSERT_TRUE(f->progress) << boxes.join(u'\n').toStdString();
    ASSERT_TRUE(waitFor([&] { return server.device(QStringLiteral("12")).programs[1].present; }, 20000))
        << boxes.join(u'\n').toStdString();
    const RelayServer::Program p = server.device(QStringLiteral("12")).programs[1];
    EXPECT_TRUE(p.attachment.startsWith(QByteArray::fromHex("377ABCAF271C")));
    EXPECT_FALSE(p.remark.isEmpty());
    ASSERT_TRUE(waitFor([&] { return row(f, "12").sendState == TextOf(0, 168); }));
    EXPECT_TRUE(waitFor([&] { return !f->progress; })) << "the only checked module done";
    // Module 123 is not checked in this test, so it receives nothing.
    EXPECT_FALSE(server.device(QStringLiteral("123")).programs[1].present);
    EXPECT_EQ(zxtest::readFile(lastLed()), before) << "the user's project file is left as it was";
}

TEST_F(RelaySend, DialogButtons)
{
    // The card-parameter button belongs to the adaptive mode.
    relay::frmGPRSN *f = ready(":12|123", true);
    ASSERT_TRUE(f);
    ASSERT_FALSE(f->cmdPara->isHidden());
    // Card parameters need a highlighted row.
    boxes.clear();
    // With no highlighted row, card parameters end in message 299.
    QTest::mouseClick(f->cmdPara, Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList{TextOf(0, 299)});

    // The access password page: checks first, then the server's answer closes it.
    f->accessPasswordButton->click();
    ASSERT_TRUE(f->loginDialog);
    ASSERT_TRUE(f->loginDialog->txtOld);
    relay::fGPWD2 *d = f->loginDialog;
    boxes.clear();
    d->txtOld->setText(QStringLiteral("pw"));
    d->txtNew->setText(QStringLiteral("new"));
    // The confirmation differs from the new password only in case and is refused with message 19,
    // so the comparison is case-sensitive.
    d->txtConfirm->setText(QStringLiteral("New"));
    d->cmdOK->click();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 19)});
    d->txtConfirm->setText(QStringLiteral("new"));
    // With a matching confirmation the server answers, message 320 appears, the dialog closes and
    // the account's password becomes "new".
    d->cmdOK->click();
    ASSERT_TRUE(waitFor([&] { return boxes.size() == 2; }));
    EXPECT_EQ(boxes.last(), TextOf(0, 320));
    EXPECT_TRUE(waitFor([&] { return !f->loginDialog; }));
    EXPECT_EQ(server.account(account.code).password, QStringLiteral("new"));

    // Channel 2 through the further-commands list: checked online modules only.
    comm("AdvCode", QStringLiteral("1"));
    inputs = {QStringLiteral("1")};
    f->cmdMore->click();
    // Entry 5 of cmbOther opens the channel-2 dialog. Flow control and user data on with baud
    // entry 5 give the same text ChannelTwoCommand builds for 115200, true, true in the plan
    // tests.
    f->cmbOther->setCurrentIndex(5);
    f->cmdOther->click();
    ASSERT_TRUE(f->moreDialog);
    f->moreDialog->flowControlCheck->setChecked(true);
    f->moreDialog->userDataCheck->setChecked(true);
    f->moreDialog->baudList->setCurrentIndex(5);
    f->moreDialog->okButton->click();
    ASSERT_TRUE(waitFor([&] {
        for (const auto &r : server.framesWith(34))
            if (r.payload == "*mode:115200#1@b;")
                return true;
        return false;
    }));
    // Every mode frame goes to 12 alone: 123 is offline and 77 is not checked.
    for (const auto &r : server.framesWith(34))
        if (r.payload.startsWith("*mode:"))
            EXPECT_EQ(r.destination, QByteArray("12"));

    // Card parameters of the highlighted module, stored on the server unchanged when nothing is edited.
    f->moduleList->setCurrentIndex(f->model->index(f->model->rowOfNumber(QStringLiteral("12")), 0));
    QTest::mouseClick(f->cmdPara, Qt::LeftButton);
    ASSERT_TRUE(f->paraDialog);
    EXPECT_EQ(f->paraDialog->widthPixelsLabel->text(), QStringLiteral("128"));
    EXPECT_EQ(f->paraDialog->heightPixelsLabel->text(), QStringLiteral("32"));
    EXPECT_TRUE(f->paraDialog->rowOrderOptions[1]->isChecked());
    // The Yes answer is queued for the confirmation that okButton raises.
    answers.push_back(MsgResult::Yes);
    f->paraDialog->okButton->click();
    EXPECT_TRUE(waitFor([&] { return !f->paraDialog; }));
    EXPECT_TRUE(waitFor([&] {
        // Fields 1 and 2 of the '|' text, counted from zero, are width and height in the
        // CurType|Width|Height|... layout.
        return server.device(QStringLiteral("12")).properties.section(u'|', 1, 2) == QLatin1String("128|32");
    })) << server.device(QStringLiteral("12")).properties.toStdString();
}

TEST_F(RelaySend, UserNameEditorAddsChangesAndRemoves)
{
    // The user database starts with code 4705 registered under one name.
    useNamesDb({{QStringLiteral("4705"), QStringLiteral("用户甲")}});
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    f->moduleList->setCurrentIndex(f->model->index(0, 0));
    f->cmdKQ->click();
    ASSERT_TRUE(f->recordsDialog);
    QStringList lines;
    // The user editor is modal, so its steps are queued with a zero-time single shot and run
    // inside its own event loop once mnuRegister opens it. The ASSERT inside the lambda only
    // leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto *e = qobject_cast<relay::frmUserEdit *>(QApplication::activeModalWidget());
        ASSERT_TRUE(e);
        for (int i = 0; i < e->userList->count(); ++i)
            lines << e->userList->item(i)->text();
        // A listed code is not added again.
        e->txtCode->setText(QStringLiteral("4705"));
        e->txtName->setText(QStringLiteral("x"));
        // Adding the listed code 4705 again is refused with the Chinese box checked below.
        e->cmdAdd->click();
        e->txtCode->setText(QStringLiteral("77"));
        // A name containing ';' is accepted by this editor.
        e->txtName->setText(QStringLiteral("丙;丁"));
        e->cmdAdd->click();
        // Row 0, code 4705, is deleted, so the list read afterwards holds only code 77.
        e->userList->setCurrentRow(0);
        e->cmdDelete->click();
        for (int i = 0; i < e->userList->count(); ++i)
            lines << e->userList->item(i)->text();
        e->cmdClose->click();
    });
    boxes.clear();
    f->recordsDialog->mnuRegister->trigger();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("4705    用户甲"), QStringLiteral("77    丙;丁")}));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("该编号已添加！")});
    relay::UserNames check(relay::UserDbSettingsFromConfig());
    ASSERT_TRUE(check.LoadUserNames());
    EXPECT_EQ(check.UserName(QStringLiteral("77")), QStringLiteral("丙;丁"));
    EXPECT_TRUE(check.UserName(QStringLiteral("4705")).isEmpty());
}

TEST_F(RelaySend, TimedPowerWindowHandsItsFrameToTheModules)
{
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    // Queues a press on the modal frmClose window: Set when ok is true, otherwise a reject.
    const auto pressInWindow = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto *d = qobject_cast<frmClose *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            if (ok)
                d->setButton->click();
            else
                d->reject();
        });
    };
    // Command entry 3 opens the frmClose window.
    f->cmbCmd->setCurrentIndex(3);
    pressInWindow(false); // cancelled: no file, nothing sent
    f->sendCommandButton->click();
    EXPECT_FALSE(QFile::exists(pf(QStringLiteral("GPRSCMD"))));
    // The cancelled click leaves the button disabled, so it is enabled again before the second
    // press.
    f->sendCommandButton->setEnabled(true);
    pressInWindow(true);
    f->sendCommandButton->click();
    ASSERT_TRUE(waitFor([&] { return !server.framesWith(16).isEmpty(); }));
    const auto sent = server.framesWith(16);
    ASSERT_EQ(sent.size(), 1) << "only the online module 12";
    EXPECT_EQ(sent.first().destination, QByteArray("12"));
    // The 17-byte frame sent to the module must equal the contents of the GPRSCMD file byte for
    // byte.
    EXPECT_EQ(sent.first().payload.size(), 17);
    QFile cmdFile(pf(QStringLiteral("GPRSCMD")));
    ASSERT_TRUE(cmdFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(cmdFile.readAll(), sent.first().payload);
}

TEST_F(RelaySend, TheRepeatedCommandAsksAndShowsNothing)
{
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    f->cmbCmd->setCurrentIndex(1);
    boxes.clear();
    // 29 ticks send nothing; the 30th tick sends the repeated command.
    for (int i = 0; i < 29; ++i)
        f->repeatCommandTick();
    EXPECT_TRUE(server.framesWith(16).isEmpty());
    f->repeatCommandTick();
    ASSERT_TRUE(waitFor([&] { return !server.framesWith(16).isEmpty(); }));
    EXPECT_EQ(server.framesWith(16).first().payload, zxtest::hex("AA 55 AA 55 00 00 08 04"));
    // A command that needs the user's answer, or nothing checked: silently nothing.
    f->cmbCmd->setCurrentIndex(5);
    for (int i = 0; i < 30; ++i)
        f->repeatCommandTick();
    f->cmbCmd->setCurrentIndex(1);
    // With no row checked, 30 more ticks send nothing either.
    for (int i = 0; i < f->model->rowCount(); ++i)
        f->model->update(i, [](relay::ModuleRow &r) { r.checked = false; });
    for (int i = 0; i < 30; ++i)
        f->repeatCommandTick();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(server.framesWith(16).size(), 1);
}

TEST_F(RelaySend, FirmwareGoesToTheCheckedModulesAndHoldsTheProgress)
{
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    const QString file = pf(QStringLiteral("card.bin"));
    {
        // A small firmware file whose exact bytes must arrive on the server unchanged.
        QFile fw(file);
        ASSERT_TRUE(fw.open(QIODevice::WriteOnly));
        fw.write("FIRMWARE");
    }
    comm("AdvCode", QStringLiteral("1"));
    inputs = {QStringLiteral("1")};
    f->cmdMore->click();
    // The module firmware asks first; No leaves everything as it was.
    answers.push_back(MsgResult::No);
    f->upSCM->click();
    EXPECT_FALSE(f->bUpFirmware);
    // The file dialog returns the firmware path, and Update sends it to both checked modules as
    // program type 2.
    dialogs = {file};
    f->Update->click();
    EXPECT_TRUE(f->bUpFirmware);
    ASSERT_TRUE(waitFor([&] { return server.device(QStringLiteral("123")).programs[1].present; }));
    const RelayServer::Program p = server.device(QStringLiteral("12")).programs[1];
    EXPECT_EQ(p.type, 2) << "card firmware";
    EXPECT_EQ(p.data, QByteArray("FIRMWARE"));
    EXPECT_TRUE(p.remark.isEmpty());
    EXPECT_TRUE(p.attachmentName.isEmpty());
    ASSERT_TRUE(waitFor([&] { return row(f, "12").sendState == TextOf(0, 168); }));
    EXPECT_EQ(row(f, "123").sendState, TextOf(0, 168));
    EXPECT_FALSE(row(f, "12").master.stored) << "firmware is no stored program";
    // Without the upgrade right the buttons refuse.
    f->prUpdate = false;
    boxes.clear();
    f->Update->click();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 285)});
}

TEST_F(RelaySend, UserRecordsAreListedAndTheirUserRenamed)
{
    useNamesDb({{QStringLiteral("4705"), QStringLiteral("用户甲")}});
    relay::frmGPRSN *f = ready();
    ASSERT_TRUE(f);
    // Nothing highlighted: the button does nothing.
    f->cmdKQ->click();
    EXPECT_FALSE(f->recordsDialog);
    f->moduleList->setCurrentIndex(f->model->index(f->model->rowOfNumber(QStringLiteral("12")), 0));
    f->cmdKQ->click();
    ASSERT_TRUE(f->recordsDialog);
    relay::frmADC *d = f->recordsDialog;
    // Its controls are found by their object names, whatever their members are called.
    const std::pair<const char *, QObject *> named[] = {{"cmb", d->moduleChoice}, {"dt1", d->startTime},
                                                        {"lv0", d->signInList}, {"lv1", d->stateList},
                                                        {"mnu", d->signInMenu}};
    for (const auto &[name, control] : named)
        EXPECT_EQ(d->findChild<QObject *>(QLatin1String(name)), control) << name;
    // The module choice starts on the name of the highlighted row.
    EXPECT_EQ(d->moduleChoice->currentText(), row(f, "12").name);

    // No records: said while the viewer is open.
    boxes.clear();
    d->cmdView->click();
    ASSERT_TRUE(waitFor([&] { return !boxes.isEmpty(); }));
    EXPECT_EQ(boxes, QStringList{TextOf(0, 311)});
    // Even with no records a frame with code 42 is sent to the server.
    ASSERT_FALSE(server.framesWith(42).isEmpty());

    // Three records are served: one becomes the sign-in row of the registered user, one becomes
    // the state row, and the third belongs to no registered code and is dropped.
    server.setUserData(RelayServer::userDataRecord("2024-11-17 08:00:00", "12", zxtest::hex("02 34 37 30 35 AA BB CC")) +
                           RelayServer::userDataRecord("2024-11-17 08:01:00", "12", zxtest::hex("24 07 00 00 00 00 48 00")) +
                           RelayServer::userDataRecord("2024-11-17 08:02:00", "12", zxtest::hex("02 39 39 39 39 AA BB CC")),
                       QByteArray(1, '\0'));
    d->cmdView->click();
    ASSERT_TRUE(waitFor([&] { return d->stateList->topLevelItemCount() == 1; }));
    ASSERT_EQ(d->signInList->topLevelItemCount(), 1) << "an unregistered code is not listed";
    EXPECT_EQ(d->signInList->topLevelItem(0)->text(0), QStringLiteral("2024-11-17 08:00:00"));
    EXPECT_EQ(d->signInList->topLevelItem(0)->text(1), QStringLiteral("用户甲"));
    EXPECT_EQ(d->stateList->topLevelItem(0)->text(1), QStringLiteral("电压：12.02  正常"));

    // Rename: a comma is refused, then the name is stored and the rows follow.
    d->signInList->setCurrentItem(d->signInList->topLevelItem(0));
    // "a,b" is refused with message 47, and the second answer is stored with its surrounding
    // spaces trimmed.
    inputs = {QStringLiteral("a,b"), QStringLiteral(" 用户乙 ")};
    boxes.clear();
    d->mnuRename->trigger();
    EXPECT_EQ(boxes, QStringList{TextOf(0, 47)});
    // The list shows the new name followed by text 48.
    EXPECT_EQ(d->signInList->topLevelItem(0)->text(1), QStringLiteral("用户乙") + TextOf(0, 48));
    relay::UserNames check(relay::UserDbSettingsFromConfig());
    ASSERT_TRUE(check.LoadUserNames());
    EXPECT_EQ(check.UserName(QStringLiteral("4705")), QStringLiteral("用户乙"));

    // In English (and listed anew): the prompt names the user, the refusal
    // and the sign-in suffix read in English.
    LanIndex = 2;
    d->cmdView->click();
    ASSERT_TRUE(waitFor([&] { return d->signInList->topLevelItemCount() == 1; }));
    const QString listed = d->signInList->topLevelItem(0)->text(1);
    d->signInList->setCurrentItem(d->signInList->topLevelItem(0));
    QStringList prompts;
    inputs = {QStringLiteral("x;y"), QStringLiteral("Carol")};
    // This handler also records each prompt, so both prompts of the rename can be compared.
    userDialogs.onInputBox = [&](const QString &prompt, const QString &) {
        prompts << prompt;
        const QString a = inputs.empty() ? QString() : inputs.front();
        if (!inputs.empty())
            inputs.pop_front();
        return a;
    };
    boxes.clear();
    d->mnuRename->trigger();
    EXPECT_EQ(prompts, QStringList(2, QStringLiteral("Rename [") + listed + QStringLiteral("]\nPlease enter the name!")));
    EXPECT_EQ(boxes, QStringList{QStringLiteral(
                         "The characters ',' and ';' are not allowed, please change the name and try again!")});
    EXPECT_EQ(d->signInList->topLevelItem(0)->text(1), QStringLiteral("Carol signed in"));
    // Drops the recording handler, since it captures locals of this test.
    userDialogs.onInputBox = {};
}

} // namespace
