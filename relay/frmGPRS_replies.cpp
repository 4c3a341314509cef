// The legacy relay window's handling of the server's replies, one function
// per reply code: login, transfer, signals, members, passwords, the module list.
#include "relay/frmGPRS.h"
#include "relay/frmGPRS_p.h"

#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "comm/ModelTable.h"
#include "platform/ansi.h"
#include "relay/StartupTexts.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

namespace zx::relay {

// One reply of the server, by its code.
void frmGPRS::handle(const QByteArray &p)
{
    using namespace direct;
    // The reply code is the second byte and is read without a size check, so p must hold at least
    // two bytes. Any code not listed here is ignored.
    switch (quint8(p[1])) {
    case RpLoginRequest: login(); break;
    case RpLoginResult: loginResult(p); break;
    case RpSendAck: sendAcknowledged(p); break;
    case RpReadyForData: readyForData(); break;
    case RpUploaded: uploaded(); break;
    case RpDelivered:
    case RpDeliveryFailed: delivery(p); break;
    case RpProgress: progressReply(p); break;
    case RpNotSent:
        // Ends the pending upload wait in the same way uploaded() does, and then tells the user
        // that nothing went.
        answered(Awaiting::Upload);
        legacywin::info(this, Text(txt::DataNotSent));
        break;
    case RpModuleList:
        // The list wait ends before the reply is parsed. moduleListReply can throw ShortReply, and
        // the wait is already cleared when it does.
        answered(Awaiting::List);
        moduleListReply(p);
        break;
    case RpModuleStatus: moduleStatus(p); break;
    case RpSignalStrength: signalStrength(p); break;
    case RpSignalList: signalList(p); break;
    case RpMemberList: memberList(p); break;
    case RpPasswordResult: passwordResult(p); break;
    case RpAddResult: addResult(p); break;
    case RpSecondPasswordResult: secondPasswordResult(p); break;
    case RpLoggedInElsewhere:
        // The connection is dropped and the window is put into its closed state before the message
        // shows. In the message, @U becomes the current user name.
        dropConnection();
        onClosed();
        legacywin::info(this, Text(txt::LoggedInElsewhere).replace(QLatin1String("@U"), sUser));
        break;
    default: break;
    }
}

// 1 logged in (the list is asked for), 2 try again, 3 a wrong password.
void frmGPRS::loginResult(const QByteArray &p)
{
    // The login wait ends whatever the result byte says. An unknown result does nothing more.
    answered(Awaiting::Login);
    switch (legacywin::at(p, 2)) {
    case 1: {
        // The user is the first '|'-separated field of sPwd. For example, "u1|x" gives "u1".
        const QString user = sPwd.section(u'|', 0, 0);
        // The rows only belong to a different account when the name changed. In that case they are
        // cleared before the new list is asked for, and the same user keeps its rows.
        if (user != sUser)
            moduleList->clear();
        sUser = user;
        SetUI(true);
        cmdGet_Click();
        break;
    }
    case 2:
        legacywin::info(this, Text(txt::LoginRejected));
        // On a rejected login, the login is sent again at once.
        login();
        break;
    case 3:
        legacywin::info(this, Text(txt::LoginAgain));
        // A wrong password forgets the user and reopens the password dialog in mode 1 with an
        // empty name.
        sUser.clear();
        execPasswordDialog(1, sUser);
        break;
    default: break;
    }
}

// The server took a send request: the target list (10) or the file size follows.
void frmGPRS::sendAcknowledged(const QByteArray &p)
{
    // The upload wait is renewed only when one is already pending. An acknowledgement that arrives
    // with no upload pending starts no wait.
    if (m_awaiting == Awaiting::Upload)
        awaitAnswer(Awaiting::Upload);
    // The targets are the row numbers of targetRows joined by '|', for example "101|102". The send
    // request in cmdSend_Click carried the byte length of this same joined text.
    if (legacywin::at(p, 2) == 10) {
        QStringList tags;
        for (QTreeWidgetItem *r : targetRows())
            tags << r->data(0, legacywin::RoleNumber).toString();
        send(direct::SendTargetsPacket(tags.join(u'|')));
    } else if (m_reqType == 1) {
        if (const auto s = direct::FileSizePacket(m_fileLen))
            send(*s);
    }
}

// The server waits for the file: its bytes go, the rows show the upload.
void frmGPRS::readyForData()
{
    // At most m_fileLen bytes are read. If the file cannot be opened, an empty data packet is
    // sent.
    QFile f(m_sFile);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.read(m_fileLen);
    f.close();
    // The shared program file at gprsDataPath is kept, because cmdSend_Click and MakeAndSend
    // remove it before writing the next one. Any other file is deleted once it has been read.
    if (m_sFile != legacywin::gprsDataPath())
        QFile::remove(m_sFile);
    send(direct::FileDataPacket(bytes));
    // The answer to this wait comes as RpUploaded or RpNotSent.
    awaitAnswer(Awaiting::Upload);
    // Close was disabled while the send request was pending, in cmdSend_Click.
    cmdClose->setEnabled(true);
    // A dot frequency is done once uploaded.
    const bool dot = cmdType == 1 && cmbCmd->currentIndex() == 5;
    // All target rows change together. For the dot-frequency command they skip the Uploading
    // state.
    for (QTreeWidgetItem *r : targetRows())
        setSend(r, dot ? SendState::Sent : SendState::Uploading);
}

// The file is on the server: the uploading rows say so, the next entry goes.
void frmGPRS::uploaded()
{
    answered(Awaiting::Upload);
    // In adaptive mode (sdmd non-zero) outside a command, only the row that MakeAndSend stored in
    // m_rowIdx was uploading. Otherwise every ticked row still in Uploading is marked as uploaded.
    if (sdmd != 0 && cmdType != 1) {
        if (QTreeWidgetItem *r = moduleList->topLevelItem(m_rowIdx))
            setSend(r, SendState::Uploaded);
    } else {
        for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
            QTreeWidgetItem *r = moduleList->topLevelItem(i);
            if (r->checkState(0) == Qt::Checked && r->data(0, legacywin::RoleSend).toInt() == int(SendState::Uploading))
                setSend(r, SendState::Uploaded);
        }
    }
    // This lets the progress window start its next entry. With no progress window it does nothing.
    nextEntry();
}

// A module got its program, or could not.
void frmGPRS::delivery(const QByteArray &p)
{
    // rowOf gives -1 for a number that is not listed, and the reply is then dropped.
    const int i = rowOf(direct::DeliveryNumber(p));
    if (i < 0)
        return;
    // Both delivery codes arrive here, so the code byte is read again to tell them apart. Only a
    // delivery marks the row as updated.
    const bool delivered = quint8(p[1]) == direct::RpDelivered;
    QTreeWidgetItem *r = moduleList->topLevelItem(i);
    setSend(r, delivered ? SendState::Delivered : SendState::Failed);
    if (delivered)
        setUpdated(r);
}

// The modules' progress entries: number, state 0..3, and a text before the state's word.
void frmGPRS::progressReply(const QByteArray &p)
{
    // A reply shorter than three bytes carries no entries.
    if (p.size() < 3)
        return;
    for (const QStringList &e : direct::ProgressEntries(p)) {
        const int i = rowOf(e.value(0));
        if (i < 0)
            continue;
        // State 0 shows the not-sent text alone. States 1 to 3 use the text ids that follow
        // RowNotSent, after the entry's third field. For example, state 2 shows e[2] followed by
        // the text RowNotSent+2. Any other state leaves the row unchanged.
        const int state = ToInt(e.value(1));
        if (state == 0)
            setSend(moduleList->topLevelItem(i), SendState::Progress, Text(txt::RowNotSent));
        else if (state >= 1 && state <= 3)
            setSend(moduleList->topLevelItem(i), SendState::Progress, e.value(2) + Text(txt::RowNotSent + state));
    }
}

// One module's signal: the module is online.
void frmGPRS::signalStrength(const QByteArray &p)
{
    const auto s = direct::ParseSignalStrength(p);
    // A reply that cannot be parsed and a number that is not listed both give -1, and the reply is
    // ignored.
    const int i = s ? rowOf(s->number) : -1;
    if (i < 0)
        return;
    QTreeWidgetItem *r = moduleList->topLevelItem(i);
    // The raw value is turned into a word by SignalWord. signalList, by contrast, shows its field
    // as it came.
    r->setText(ColSignal, SignalWord(s->value));
    setState(r, LegacyState::Online);
    setUpdated(r);
    ShowCount();
}

// The signals of several modules: each one listed is online.
void frmGPRS::signalList(const QByteArray &p)
{
    // Field 0 is the module number and field 1 the signal text, which is shown unchanged. Unlike
    // signalStrength, the row is not marked updated.
    for (const QStringList &e : direct::TextEntries(p, 2)) {
        const int i = rowOf(e.value(0));
        if (i < 0)
            continue;
        moduleList->topLevelItem(i)->setText(ColSignal, e.value(1));
        setState(moduleList->topLevelItem(i), LegacyState::Online);
    }
    ShowCount();
}

// The members of a package, by name (14) or number (15): their rows are ticked.
void frmGPRS::memberList(const QByteArray &p)
{
    // Sub-code 14 matches the name column and 15 the row number. Any other sub-code ticks nothing.
    // Ticks already set are never cleared here.
    const quint8 sub = legacywin::at(p, 2);
    // The flag is held true only while the reply ticks rows, as in addResult and moduleListReply.
    m_settingChecks = true;
    // The bytes after offset 3 are decoded and split at commas, and empty parts are skipped. For
    // example, "A,,B" gives A and B.
    for (const QString &name : ansi::decode(p.mid(3)).split(u',', Qt::SkipEmptyParts))
        for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
            QTreeWidgetItem *r = moduleList->topLevelItem(i);
            if ((sub == 14 && r->text(ColName) == name) || (sub == 15 && r->data(0, legacywin::RoleNumber).toString() == name)) {
                setTick(r, true);
                // Only the first matching row is ticked for each listed name.
                break;
            }
        }
    m_settingChecks = false;
}

// A password change: 0 failed, 1 done (the dialog closes), 2 the old one was wrong.
void frmGPRS::passwordResult(const QByteArray &p)
{
    switch (legacywin::at(p, 2)) {
    case 0: legacywin::info(this, Text(txt::SettingFailed)); break;
    case 1:
        legacywin::info(this, Text(txt::SettingDone));
        // The dialog pointer may be null when no password dialog is open. The message still shows.
        if (passwordDialog)
            passwordDialog->reject();
        break;
    case 2:
        legacywin::info(this, Text(txt::PasswordWrong));
        // A wrong old password reopens the dialog in mode 2 for the same user.
        execPasswordDialog(2, sUser);
        break;
    default: break;
    }
}

// A module added by the user: a new row (renamed on the server when its name
// differs from its number), or the refusal.
void frmGPRS::addResult(const QByteArray &p)
{
    // Only sub-code 10 is handled. Byte 3 being zero means the server refused the number.
    if (legacywin::at(p, 2) != 10)
        return;
    if (legacywin::at(p, 3) == 0) {
        legacywin::info(this, Text(txt::CardNumberTaken));
        return;
    }
    // The row is built from m_addName and m_addNumber, stored when the add was asked for. It
    // starts unticked, unbound (-1) and offline.
    auto *r = new QTreeWidgetItem(moduleList);
    m_settingChecks = true;
    r->setText(ColName, m_addName);
    r->setData(0, legacywin::RoleNumber, m_addNumber);
    setTick(r, false);
    bind(r, -1);
    setState(r, LegacyState::Offline);
    m_settingChecks = false;
    // For example, number "1234" added with the name "Hall" sends a rename. An add whose name
    // equals its number sends nothing more.
    if (m_addName != m_addNumber)
        send(direct::RenameModulePacket(m_addNumber, m_addName));
    ShowCount();
}

// The second password for the rows waiting to be bound: accepted binds them,
// refused unticks them.
void frmGPRS::secondPasswordResult(const QByteArray &p)
{
    const bool accepted = legacywin::at(p, 2) == 1;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        // Role UserRole+11 holds the screen that a row waits to be bound to. Rows without it are
        // left alone. The role is cleared in both outcomes, so a later reply does not touch the
        // row again.
        const QVariant waiting = r->data(0, Qt::UserRole + 11);
        if (!waiting.isValid())
            continue;
        r->setData(0, Qt::UserRole + 11, QVariant());
        if (accepted) {
            bind(r, waiting.toInt());
        } else {
            setTick(r, false);
            bind(r, -1);
        }
    }
    // The refusal is reported once, after every waiting row has been unticked and unbound.
    if (!accepted)
        legacywin::info(this, Text(txt::SecondPasswordWrong));
}

// Merges the server's module list into the rows: it adds or renames rows, sets their state and
// their binding from the packages, removes a pending deletion and fills in the properties columns.
// A short entry throws ShortReply.
void frmGPRS::moduleListReply(const QByteArray &p)
{
    const auto list = direct::ParseModuleList(p);
    // A reply that cannot be parsed throws before any row is touched.
    if (!list)
        throw legacywin::ShortReply();
    // A module number must name an ini section of its own: numbers that
    // cannot, or that would share another module's, are not listed.
    QStringList known;
    // The numbers of the rows already shown are gathered together with the listed ones, so that a
    // listed number clashing with an existing row is also caught by UnsafeSectionNumbers.
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i)
        known << moduleList->topLevelItem(i)->data(0, legacywin::RoleNumber).toString();
    for (const QStringList &e : list->modules)
        known << e.value(0);
    const QStringList refused = UnsafeSectionNumbers(known);
    m_settingChecks = true;
    for (const QStringList &e : list->modules) {
        // The flag is reset before throwing, because the throw skips the reset at the end. Entries
        // handled before this one keep their changes.
        if (e.size() < 3) {
            m_settingChecks = false;
            throw legacywin::ShortReply();
        }
        const QString number = e[0], name = e[1];
        if (refused.contains(number))
            continue;
        int i = rowOf(number);
        QTreeWidgetItem *r;
        // A new row shows its number when the name is empty. An existing row keeps its old name
        // when the listed name is empty.
        if (i < 0) {
            r = new QTreeWidgetItem(moduleList);
            r->setText(ColName, name.isEmpty() ? number : name);
            setTick(r, false);
            bind(r, -1);
        } else {
            r = moduleList->topLevelItem(i);
            if (!name.isEmpty())
                r->setText(ColName, name);
        }
        r->setData(0, legacywin::RoleNumber, number);
        setUpdated(r);
        const QString st = e[2];
        // State "1" means online and "2" delayed. Any other state unticks the row and marks it
        // offline.
        if (st == QLatin1String("1") || st == QLatin1String("2")) {
            setState(r, st == QLatin1String("1") ? LegacyState::Online : LegacyState::Delayed);
        } else {
            setTick(r, false);
            setState(r, LegacyState::Offline);
        }
        // A row bound to a package takes that package's screen and its tick.
        if (QTreeWidgetItem *pkg = boundPackage(number)) {
            bind(r, screenOf(pkg));
            setTick(r, pkg->checkState(0) == Qt::Checked);
        }
    }
    // The pending number's row is deleted only when the new list no longer names it. The pending
    // number is cleared in either case.
    if (!m_pendingDelete.isEmpty()) {
        bool listed = false;
        for (const QStringList &e : list->modules)
            listed = listed || e.value(0) == m_pendingDelete;
        const int gone = listed ? -1 : rowOf(m_pendingDelete);
        if (gone >= 0)
            delete moduleList->takeTopLevelItem(gone);
        m_pendingDelete.clear();
    }
    // The current screen's type selects which option texts describe the properties.
    const qint16 t = project().currentScreenRecord().CurType;
    for (const QStringList &e : list->properties) {
        // Each properties entry needs nine fields: 0 is the number, 1 the width, 2 the height, 3
        // OE, 4 scan, 5 colours, 6 rows, 7 model and 8 polarity.
        if (e.size() < 9) {
            m_settingChecks = false;
            throw legacywin::ShortReply();
        }
        const int i = rowOf(e[0]);
        if (i < 0)
            continue;
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        r->setText(ColType, ModelName(ToInt(e[7]), -1));
        r->setText(ColWidth, e[1]);
        r->setText(ColHeight, e[2]);
        r->setText(ColOE, OptionTexts(t, 7, QString::number(ToInt(e[3]))));
        r->setText(ColColours, OptionTexts(t, 2, QString::number(ToInt(e[5]))));
        r->setText(ColRows, OptionTexts(t, 6, QString::number(ToInt(e[6]))));
        r->setText(ColPolarity, OptionTexts(t, 5, QString::number(ToInt(e[8]))));
        // Scan codes 0 and 3 show 1/16, codes 1, 4 and 5 show 1/4, and code 2 shows 1/8. Any other
        // code leaves the column unchanged.
        const QString scan = e[4];
        if (scan == QLatin1String("0") || scan == QLatin1String("3"))
            r->setText(ColScan, QStringLiteral("1/16"));
        else if (scan == QLatin1String("1") || scan == QLatin1String("4") || scan == QLatin1String("5"))
            r->setText(ColScan, QStringLiteral("1/4"));
        else if (scan == QLatin1String("2"))
            r->setText(ColScan, QStringLiteral("1/8"));
    }
    m_settingChecks = false;
    ShowCount();
    // All refused numbers are shown in one message, joined by commas in place of @N.
    if (!refused.isEmpty())
        legacywin::info(this, Text(txt::ModuleNumberRefused).replace(QLatin1String("@N"), refused.join(QLatin1Char(','))));
}

// Returns null when no package's binding list holds the number.
QTreeWidgetItem *frmGPRS::boundPackage(const QString &number) const
{
    // The first package whose bound list holds the module (whole numbers only).
    for (int k = 0; k < packageList->topLevelItemCount(); ++k) {
        QTreeWidgetItem *pkg = packageList->topLevelItem(k);
        // The screen index is clamped, so an index out of range reads the first or the last
        // screen.
        const int screen = qBound(0, screenOf(pkg), ScreenCount - 1);
        if (BindingListContains(LegacyBindingList(project().screen(screen).GPRSMK), number))
            return pkg;
    }
    return nullptr;
}

void frmGPRS::moduleStatus(const QByteArray &p)
{
    // A reply under four bytes is ignored. A list that cannot be parsed, or a number that holds a
    // space, throws ShortReply. Numbers handled before that keep their changes.
    if (p.size() < 4)
        return;
    const auto numbers = direct::ModuleStatusNumbers(p);
    if (!numbers)
        throw legacywin::ShortReply();
    for (const QString &n : *numbers) {
        if (n.contains(u' '))
            throw legacywin::ShortReply();
        const int i = rowOf(n);
        if (i < 0)
            continue;
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        // Byte 2 is the status for every listed number. Status 1 marks the row online and rebinds
        // it to its package without changing the tick. Status 2 unticks the row, marks it offline
        // and clears its send state. Status 3 marks it delayed.
        switch (quint8(p[2])) {
        case 1:
            setState(r, LegacyState::Online);
            setUpdated(r);
            if (QTreeWidgetItem *pkg = boundPackage(n))
                bind(r, screenOf(pkg));
            break;
        case 2:
            setTick(r, false);
            setState(r, LegacyState::Offline);
            setSend(r, SendState::None);
            break;
        case 3: setState(r, LegacyState::Delayed); break;
        default: break;
        }
        // The counts are refreshed once for each found number.
        ShowCount();
    }
}

} // namespace zx::relay
