// The legacy relay window's file transfer: the send runs by package or by
// module, making the program file and handing it to the server.
#include "relay/frmGPRS.h"
#include "relay/frmGPRS_p.h"

#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/ansi.h"

#include <QFile>
#include <QPushButton>
#include <QTcpSocket>
#include <QTreeWidget>

namespace zx::relay {

// ---- sending ---------------------------------------------------------------------

void frmGPRS::SendAll_Click()
{
    // Type 0 marks a package send. The MoveOn guard in cmdSend_Click and its busy check both
    // depend on this value.
    cmdType = 0;
    if (!moduleChosen())
        return;
    // Adaptive mode (sdmd non-zero) goes through SendZZ, which checks the template first.
    if (sdmd != 0) {
        SendZZ();
        return;
    }
    // Every ticked package with a ticked module bound to it, one after the other.
    frmS::Start(progress, this, 0, this);
}

// This is the driver's way of asking the progress window for the next entry.
void frmGPRS::nextEntry()
{
    if (progress)
        progress->NextScr();
}

int frmGPRS::moduleRowCount() const { return moduleList->topLevelItemCount(); }
bool frmGPRS::moduleChecked(int row) const { return moduleList->topLevelItem(row)->checkState(0) == Qt::Checked; }
QString frmGPRS::moduleText(int row) const { return moduleList->topLevelItem(row)->text(ColName); }
int frmGPRS::moduleScreen(int row) const
{
    const QTreeWidgetItem *r = moduleList->topLevelItem(row);
    // An empty binding column gives -1, which HasData counts as belonging to no package. Otherwise
    // the column's number is returned.
    return r->text(ColBinding).isEmpty() ? -1 : ToInt(r->text(ColBinding));
}
int frmGPRS::packageCount() const { return packageList->topLevelItemCount(); }
bool frmGPRS::packageChecked(int p) const { return packageList->topLevelItem(p)->checkState(0) == Qt::Checked; }
QString frmGPRS::packageText(int p) const { return packageList->topLevelItem(p)->text(0); }
int frmGPRS::packageScreen(int p) const { return screenOf(packageList->topLevelItem(p)); }
void frmGPRS::sendModule(int row) { MakeAndSend(row); }

// The package is made current as if it had been clicked. cmdSend_Click then compiles and requests
// the upload.
void frmGPRS::sendPackage(int p)
{
    packageClicked(packageList->topLevelItem(p));
    cmdSend_Click();
}

// Cancel is told to the server only while connected.
void frmGPRS::sendingCancelled()
{
    if (socket->state() == QAbstractSocket::ConnectedState)
        send(direct::CancelSendPacket());
}

void frmGPRS::cmdSend_Click()
{
    // A package step of the progress window that sends nothing lets it move
    // on at once instead of waiting for the countdown.
    bool requested = false;
    // The destructor runs on every return path. When no request was sent in a package run, the
    // progress window advances. For example, an empty module list returns at once and the next
    // package starts.
    struct MoveOn {
        frmGPRS *w;
        bool &requested;
        ~MoveOn()
        {
            if (!requested && w->cmdType == 0)
                w->nextEntry();
        }
    } moveOn{this, requested};
    if (moduleList->topLevelItemCount() == 0)
        return;
    // Without a connection the send controls are disabled, and the guard still advances the
    // progress window.
    if (socket->state() != QAbstractSocket::ConnectedState) {
        SendAll->setEnabled(false);
        SetUI(false);
        return;
    }
    // Request type 1 makes sendAcknowledged send the file size.
    m_reqType = 1;
    QStringList busy;
    int counted = 0;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        if (r->checkState(0) != Qt::Checked)
            continue;
        const bool waiting = r->data(0, legacywin::RoleSend).toInt() == int(SendState::Waiting);
        // For example, with three ticked rows of which one is still Waiting and bound to the
        // current screen, that row is unticked and listed as busy, and counted becomes 2. In a
        // command run (cmdType 1), every waiting row is busy.
        const bool boundHere = !r->text(ColBinding).isEmpty() && r->data(0, legacywin::RoleBound).toInt() == project().currentScreen();
        if (waiting && (cmdType == 1 || boundHere)) {
            setTick(r, false);
            busy << r->text(ColName);
        } else {
            ++counted;
        }
    }
    if (!busy.isEmpty()) {
        legacywin::info(this, busy.join(u'\n') + u'\n' + Text(txt::StillReceiving));
        // When every ticked row is busy, only the busy message shows.
        if (counted == 0)
            return;
    }
    if (counted == 0) {
        legacywin::info(this, Text(txt::NoModuleChosen));
        return;
    }
    // In a package run the current program is compiled to gprsDataPath. A failed compile or a
    // short write stops the run here, and the guard moves on.
    if (cmdType == 0) {
        QFile::remove(legacywin::gprsDataPath());
        const CompileResult r = m_host.adaptive().compile();
        if (!r.ok)
            return;
        QFile f(legacywin::gprsDataPath());
        if (!f.open(QIODevice::WriteOnly) || f.write(r.image) != r.image.size())
            return;
        f.close();
        if (QTreeWidgetItem *pkg = packageList->currentItem())
            project().setCurrentScreen(ToInt(pkg->data(0, legacywin::RoleNumber).toString().mid(1)));
        m_sFile = legacywin::gprsDataPath();
    }
    // For cmdType 1, m_sFile has been set before this call, and its size is taken as it is on
    // disk.
    m_fileLen = QFile(m_sFile).size();
    QStringList tags;
    for (QTreeWidgetItem *r : targetRows()) {
        tags << r->data(0, legacywin::RoleNumber).toString();
        setSend(r, SendState::Waiting);
    }
    // The request carries the byte length of the joined tags in ANSI encoding, matching the list
    // that sendAcknowledged sends later. If no packet is made, requested stays false and the guard
    // advances.
    if (const auto req = direct::SendRequestPacket(ansi::byteLength(tags.join(u'|')))) {
        send(*req);
        awaitAnswer(Awaiting::Upload);
        requested = true;
    }
    // Close stays disabled until readyForData enables it again.
    cmdClose->setEnabled(false);
}

void frmGPRS::SendZZ()
{
    int packages = 0;
    QTreeWidgetItem *first = nullptr;
    for (int k = 0; k < packageList->topLevelItemCount(); ++k)
        if (packageList->topLevelItem(k)->checkState(0) == Qt::Checked) {
            ++packages;
            if (!first)
                first = packageList->topLevelItem(k);
        }
    // An adaptive send needs exactly one ticked package. Zero packages or several both show the
    // same message.
    if (packages != 1) {
        legacywin::info(this, Text(txt::ChooseTemplate));
        return;
    }
    if (!moduleChosen())
        return;
    const int screen = ToInt(first->data(0, legacywin::RoleNumber).toString().mid(1));
    // A positive verdict is a text id and is shown. A negative verdict stops without a message.
    // Zero goes on.
    const int verdict = CheckTemplate(project(), screen);
    if (verdict > 0) {
        legacywin::info(this, Text(verdict));
        return;
    }
    if (verdict < 0)
        return;
    // The screen is made current before the progress window starts, so that each MakeAndSend
    // builds from it.
    project().setCurrentScreen(screen);
    frmS::Start(progress, this, 0, this);
}

void frmGPRS::MakeAndSend(int row)
{
    // m_rowIdx tells uploaded() which single row was uploading.
    m_rowIdx = row;
    m_reqType = 1;
    legacywin::WindowMessages h(m_host.adaptive(), this);
    const AdaptiveResult r = MakeLegacyAdaptive(h, cellsOf(row));
    // Stopping closes the progress window, which ends the whole run.
    if (r.kind == AdaptiveResult::Stopped) {
        if (progress)
            progress->close();
        return;
    }
    // Any other failure skips this row and goes on with the next one.
    if (!r) {
        nextEntry();
        return;
    }
    QFile::remove(legacywin::gprsDataPath());
    QFile f(legacywin::gprsDataPath());
    if (!f.open(QIODevice::WriteOnly) || f.write(r.data) != r.data.size()) {
        nextEntry();
        return;
    }
    f.close();
    if (QTreeWidgetItem *pkg = packageList->currentItem())
        project().setCurrentScreen(ToInt(pkg->data(0, legacywin::RoleNumber).toString().mid(1)));
    m_sFile = legacywin::gprsDataPath();
    // The length is taken from the data rather than from the file just written.
    m_fileLen = r.data.size();
    QTreeWidgetItem *item = moduleList->topLevelItem(row);
    setSend(item, SendState::Waiting);
    // Here the request carries the byte length of this one row's number, because only that row is
    // targeted.
    if (const auto req = direct::SendRequestPacket(ansi::byteLength(item->data(0, legacywin::RoleNumber).toString()))) {
        send(*req);
        awaitAnswer(Awaiting::Upload);
    }
}

void frmGPRS::sendingEnded()
{
    // Runs once when the progress window ends, whichever way it closed.
    m_host.adaptive().status().hideProgress();
}

} // namespace zx::relay
