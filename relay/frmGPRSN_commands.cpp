// Commands of the relay send window to its checked modules: the device
// commands through the command file GPRSCMD, the other commands, read-back
// and initialise, and the access code of the advanced commands.
#include "relay/frmGPRSN.h"

#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "comm/CommandFrame.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "relay/ModuleCommands.h"
#include "relay/StartupTexts.h"
#include "app/base64.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

using namespace zx::qvk;

namespace zx::relay {

namespace {


// Path of the command file in the program folder. sendChosenCommand removes this file, may rewrite
// it, and then reads it back. The bytes read back are what gets sent, so for choices 3 and 4 the
// content comes from whatever cardDialog wrote there.
QString commandFilePath()
{
    return zx::folder::inProgramFolder(QStringLiteral("GPRSCMD"));
}

} // namespace

// Walks every row in model order and sends the same payload to each checked row. When onlineOnly
// is set, rows not in the Online state are skipped. A missing net or a failed SendData skips the
// row silently. The return value counts only accepted sends; for example, three checked rows with
// one offline and onlineOnly set give at most 2. When markSent is set, each accepted row shows the
// sent text with its colour reset to default.
int frmGPRSN::sendToChecked(const QByteArray &payload, qint16 type, bool onlineOnly, bool markSent)
{
    int sent = 0;
    for (int i = 0; i < model->rowCount(); ++i) {
        const ModuleRow &r = model->row(i);
        if (!r.checked || (onlineOnly && r.state != OnlineState::Online))
            continue;
        if (!net || failed(net->SendData(QVariant(payload), qint32(payload.size()), r.number, type, 1)))
            continue;
        ++sent;
        if (markSent)
            model->update(i, [](ModuleRow &row) {
                row.sendState = Text(txt::CommandSent);
                row.sendStateColor = QColor();
            });
    }
    return sent;
}

void frmGPRSN::sendCommand() { sendChosenCommand(true); }

// Counts calls and acts only on every 30th one: calls 1 to 29 return at once, and the 30th resets
// the counter to 0 before the resend is tried. The counter resets even when the login or right
// check below then skips the send.
void frmGPRSN::repeatCommandTick()
{
    if (++cmdTicks < 30)
        return;
    cmdTicks = 0;
    // The repeat runs only while logged in and never asks or shows anything.
    if (clientState() == 1 && prSend)
        sendChosenCommand(false);
}

// The interactive flag decides whether refusals are shown as messages. It also decides whether the
// choices that open a window or a prompt are allowed at all.
void frmGPRSN::sendChosenCommand(bool interactive)
{
    if (!prSend) {
        if (interactive)
            relayInfo(this, Text(txt::RelayNoRight));
        return;
    }
    if (model->checkedNumbers().isEmpty()) {
        if (interactive)
            relayInfo(this, Text(txt::NoModuleChosen));
        return;
    }
    const int index = cmbCmd->currentIndex();
    // Choices 3 and 4 open cardDialog and choice 5 asks for a value, so the silent repeat leaves
    // them out.
    if (!interactive && (index == 3 || index == 4 || index == 5))
        return; // these need the user's answer
    const QString path = commandFilePath();
    // The old file is removed first so that a previous command's bytes cannot be read back and
    // sent again. If cardDialog writes nothing, the read below finds no file and nothing is sent.
    QFile::remove(path);
    QByteArray content;
    switch (index) {
    case 0: content = relay::TimeSyncFrame(project().currentScreenRecord(), zx::clock::now()); break;
    case 1: content = zx::CommandFrame(project().currentScreenRecord(), zx::CmdPowerOn, {}, true, 0); break;
    case 2: content = zx::CommandFrame(project().currentScreenRecord(), zx::CmdPowerOff, {}, true, 0); break;
    case 3:
    case 4:
        // The timed-power (3) and brightness (4) windows write the command file.
        m_host.cardDialog(this, index);
        break;
    case 5: {
        // The proposal is the screen's frequency index + 1 (the 1..8 of the prompt).
        const QString proposal = QString::number(int(project().currentScreenRecord().LedSM) + 1);
        // Re-asks until the answer is 0 or in 1..8. An empty or non-numeric answer parses to 0 and
        // cancels. An answer such as 9 is asked again with no message. For example, LedSM 2
        // proposes "3" and an answer of "3" builds the frame with 3.
        for (;;) {
            const QString answer = m_host.inputBox(Text(txt::ScanFrequencyPrompt), proposal);
            const int n = answer.trimmed().toInt();
            if (n == 0)
                return;
            if (n >= 1 && n <= 8) {
                content = relay::DotFrequencyFrame(project().currentScreenRecord(), n);
                break;
            }
        }
        break;
    }
    case 6: content = zx::ansi::encode(QStringLiteral("*setsync:1")); break;
    case 7: content = zx::ansi::encode(QStringLiteral("*setsync:0")); break;
    default: return;
    }
    // Choices 3 and 4 leave content empty, so the file written by their dialog is kept as it is. A
    // failed or short write ends the command before anything is sent.
    if (!content.isEmpty()) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) {
            if (interactive)
                relayInfo(this, f.errorString());
            return;
        }
    }
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        if (!bytes.isEmpty())
            sendToChecked(bytes, index > 5 ? CmdTypeText : CmdTypeDeviceFrame, true, true);
    }
    sendCommandButton->setEnabled(false);
    // The button is disabled for five seconds even when nothing was sent. Using the button as the
    // timer's context means the callback is dropped if the button is destroyed first.
    QTimer::singleShot(5000, sendCommandButton, [b = sendCommandButton] { b->setEnabled(true); });
}

void frmGPRSN::cmdOther_Click()
{
    // These commands need both the send right and the device right. The loop below finds the first
    // checked online row; only the query-card choice sends to it alone.
    if (!(prSend && prDev)) {
        relayInfo(this, Text(txt::RelayNoRight));
        return;
    }
    int first = -1;
    for (int i = 0; i < model->rowCount() && first < 0; ++i)
        if (model->row(i).checked && model->row(i).state == OnlineState::Online)
            first = i;
    if (first < 0) {
        relayInfo(this, Text(txt::NoModuleChosen));
        return;
    }
    const int index = cmbOther->currentIndex();
    // Choice 5 opens the second channel page before the highlighted-row check, so an offline
    // highlighted module does not block it.
    if (index == 5) {
        showChannelTwo();
        return;
    }
    const int highlighted = moduleList->currentIndex().isValid() ? moduleList->currentIndex().row() : -1;
    // A highlighted module that is offline refuses the whole command, even when other checked
    // modules are online.
    if (highlighted >= 0 && model->row(highlighted).state == OnlineState::Offline) {
        relayInfo(this, Text(txt::CommandModuleOffline));
        return;
    }
    auto askText = [this](int prompt, const QString &dflt) {
        return m_host.inputBox(Text(prompt), dflt);
    };
    QString text;
    switch (index) {
    case 0: text = QStringLiteral("*getv;"); break;
    case 1:
        // An empty answer cancels and an answer in 15..254 is accepted; anything else shows a
        // range message and asks again. The interval property is set on the server for every
        // checked number, online or not. The text command that follows goes only to online rows.
        for (;;) {
            const QString a = askText(txt::HeartbeatPrompt, QStringLiteral("30"));
            if (a.isEmpty())
                return;
            const int n = a.trimmed().toInt();
            if (n >= 15 && n <= 254) {
                for (const QString &number : model->checkedNumbers())
                    net->SetDevProperties(number, QString::number(n), DEV_INTVL);
                text = HeartbeatText(n);
                break;
            }
            relayInfo(this, Text(txt::ValueOutOfRange));
        }
        break;
    case 2:
        for (;;) {
            const QString a = askText(txt::TargetNumberPrompt, QString());
            if (a.isEmpty())
                return;
            if (SafeCommandText(a)) {
                text = QStringLiteral("*target:") + a + QLatin1Char(';');
                break;
            }
            relayInfo(this, Text(txt::RelayInputInvalid));
        }
        break;
    case 3: {
        // Holds the last answer so that a rejected address is offered again for editing instead of
        // an empty box.
        QString previous;
        for (;;) {
            const QString a = askText(txt::ServerAddressPrompt, previous);
            if (a.isEmpty())
                return;
            previous = a;
            if (ValidServerAnswer(a)) {
                text = QStringLiteral("*setip:") + a + QLatin1Char(';');
                break;
            }
            relayInfo(this, Text(txt::RelayInputInvalid));
        }
        break;
    }
    case 4: {
        // The card query goes only to the first checked online row found above. That row's state
        // is marked sent without resetting its colour.
        const QByteArray frame = zx::CommandFrame(project().currentScreenRecord(), zx::CmdQueryCard, {}, true, 0);
        const ModuleRow &r = model->row(first);
        if (net && succeeded(net->SendData(QVariant(frame), qint32(frame.size()), r.number, CmdTypeDeviceFrame, 1)))
            model->update(first, [](ModuleRow &row) { row.sendState = Text(txt::CommandSent); });
        return;
    }
    case 6:
        // Values in 0..255 are sent as a start-delay device frame to checked online rows, with no
        // sent mark. An out-of-range value is asked again with no message, and an empty answer
        // cancels.
        for (;;) {
            const QString a = askText(txt::StartDelayPrompt, QStringLiteral("10"));
            if (a.isEmpty())
                return;
            const int n = a.trimmed().toInt();
            if (n >= 0 && n <= 255) {
                sendToChecked(StartDelayFrame(project().currentScreenRecord(), n), CmdTypeDeviceFrame, true, false);
                return;
            }
        }
    default: return;
    }
    // Only choices 0 to 3 reach this point, each having left its text command in text.
    sendToChecked(zx::ansi::encode(text), CmdTypeText, true, true);
}

void frmGPRSN::cmdStartupMsg_Click()
{
    // Needs the device right and a highlighted module; the start-up text is stored base64-encoded
    // under the module's number.
    if (!prDev) {
        relayInfo(this, Text(txt::RelayNoRight));
        return;
    }
    if (!moduleList->currentIndex().isValid())
        return;
    const QString stored = LoadStartupMsg(model->row(moduleList->currentIndex().row()).number);
    if (stored.isEmpty()) {
        relayInfo(this, Text(txt::NoStartupInfo));
        return;
    }
    // Deletes itself when closed, and its window modality blocks only this window. startupDialog
    // keeps a handle to it.
    auto *d = new QDialog(this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(Text(txt::StartupInfoCaption));
    auto *text = new QPlainTextEdit(Base64DecodeString(stored), d);
    text->setReadOnly(true);
    auto *close = new QPushButton(Text(txt::StartupInfoClose), d);
    auto *l = new QVBoxLayout(d);
    l->addWidget(text);
    l->addWidget(close);
    connect(close, &QPushButton::clicked, d, &QDialog::close);
    d->setWindowModality(Qt::WindowModal);
    startupDialog = d;
    d->show();
}

void frmGPRSN::cmdMore_Click()
{
    // Any one of the three rights is enough to be asked for the access code.
    if (!(prDev || prScr || prUpdate)) {
        relayInfo(this, Text(txt::RelayNoRight));
        return;
    }
    const QString answer = m_host.inputBox(Text(txt::RelayPasswordPrompt), QString());
    if (answer.isEmpty())
        return;
    // The access code is a setting (the server's rights stay the real control).
    QString code = ReadIni(QStringLiteral("Comm"), QStringLiteral("AdvCode"));
    // A missing or empty AdvCode setting falls back to the built-in code.
    if (code.isEmpty())
        code = QStringLiteral("46205839517");
    if (answer == code) {
        frmCmd->setVisible(true);
        return;
    }
    // A wrong code hides this whole window and shows the message over the parent widget instead.
    hide();
    relayInfo(parentWidget(), Text(txt::RelayPasswordWrong));
}

} // namespace zx::relay
