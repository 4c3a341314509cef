// What the main window offers the compiler, the communication layer and the
// error log: the editor's tree and areas, message boxes, the status bar and
// the progress box.
#include "app/errorlog.h"
#include "wifi/frmWifi.h"
#include "app/globals.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "comm/clsComm.h"
#include "comm/clsSetting.h"
#include "comm/commhost.h"
#include "comm/mdlSocketAPI.h"
#include "config/RelayEntry.h"
#include "config/frmIPSelect.h"
#include "relay/frmGPRSSet.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "project/TreeView.h"
#include "ui/main/frmMainParts.h"
#include "ui/main/frmMsg.h"
#include "ui/main/frmUpdate.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include <QApplication>
#include <QEvent>

using namespace zx;

void showHintWindow(QWidget *owner, const QString &text)
{
    // While tests answer the message boxes the hint goes to them too.
    if (msgHandlerInstalled()) {
        if (ShowMsg == 0)
            MsgBox({owner, text, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
        return;
    }
    frmMsg::ShowHint(owner, text);
}

zx::CompileResult frmMain::MakeNewData() { return zx::MakeNewData(*m_compiler); }
zx::CompileResult frmMain::MakeBAData() { return zx::MakeBAData(*m_compiler); }
std::optional<qint32> frmMain::CountMem(qint16 idx) { return zx::CountMem(*m_compiler, idx); }
qint16 frmMain::CheckProgram() { return zx::CheckProgram(*m_compiler); }

void frmMain::installHosts()
{
    // The compiler reads the model; the window shows its progress and messages.
    m_compiler = std::make_unique<ModelCompilerHost>(model);
    ModelCompilerHost::Services &cs = m_compiler->services;
    cs.progress = [this](double percent) {
        placeProgress();
        psv->show();
        frmMain::UpdateStatus(psv, float(percent), true);
    };
    cs.hideProgress = [this] { psv->hide(); };
    cs.doEvents = [] { QCoreApplication::processEvents(); };
    cs.information = [this](const QString &text) {
        if (hooks.showMessage)
            hooks.showMessage(text);
        else
            MsgInfo(this, text);
    };
    cs.statusText = [this](const QString &text, const QString &colour) { ShowSysSta(text, colour); };
    cs.hideWait = [this] {
        if (sv)
            sv->hide();
    };
    cs.resetPointer = [this] { unsetCursor(); };
    cs.romSize = [](int cardType) { return Capabilities().GetRomSize(qint16(cardType)); };
    cs.closeLinks = [] {
        Serial().CloseComm(-1);
        SockClose();
    };
    SetErrorStatusSink([this](const QString &text, const QString &colour) { ShowSysSta(text, colour); });

    comm::Host &h = comm::host();
    h.message = [this](const QString &text, comm::Icon icon) {
        MsgBox({this, text, QStringLiteral("Zentrix"),
                icon == comm::IconInformation ? MsgIcon::Information : MsgIcon::None, MsgButtons::Ok});
    };
    h.question = [this](const QString &text, comm::Buttons buttons) {
        const MsgResult r = MsgBox({this, text, QStringLiteral("Zentrix"), MsgIcon::Question,
                                    buttons == comm::ButtonsYesNoCancel ? MsgButtons::YesNoCancel : MsgButtons::YesNo});
        return r == MsgResult::Yes ? comm::AnswerYes : r == MsgResult::No ? comm::AnswerNo : comm::AnswerCancel;
    };
    h.showStatus = [this](const QString &text, const QString &code) { ShowSysSta(text, code); };
    h.progress = [this](double percent, bool allowFull) {
        placeProgress();
        psv->show();
        UpdateStatus(psv, float(percent), allowFull);
    };
    h.hideProgress = [this] { psv->hide(); };
    h.showTimeWindow = [this] {
        if (showTimeWindow)
            showTimeWindow();
    };
    h.wifiUpdateFile = [this] { return wifiWindow ? wifiWindow->strUpdateFile : QString(); };
    h.showRelayWindow = [this](bool clientLibrary, qint16 sdmd) {
        if (clientLibrary)
            openRelay(sdmd);
        else if (showRelayLegacy)
            showRelayLegacy();
        else
            openRelayLegacy(sdmd);
    };
    h.relayGrouped = [this] { return m_gprs_fz->isChecked(); };
    h.relayAdaptive = [this] { return m_gprs_zz->isChecked(); };
    h.canAdaptive = [this] { return CanAdpGPRS(); };
    h.areaCount = [this] { return int(MyContent.size()) - 1; };
    // On a PC with several addresses the user picks the adapter of the cards' network.
    comm::setAdapterChooser([this](const QString &table) { return frmIPSelect::Choose(this, table); });
    // The screen-parameter window's GPRS module button.
    config::openGprsSetup = [](QWidget *owner) {
        relay::frmGPRSSet w(owner);
        w.exec();
    };
    h.upgradeWindow = [this](bool shown) {
        if (shown) {
            if (!upgradeWindow)
                upgradeWindow = new frmUpdate(this);
            upgradeWindow->move(geometry().center() - upgradeWindow->rect().center());
            upgradeWindow->show();
        } else if (upgradeWindow) {
            delete upgradeWindow;
            upgradeWindow = nullptr;
        }
    };
    h.upgradeProgress = [this](int percent) {
        if (upgradeWindow)
            upgradeWindow->ps->setValue(std::clamp(percent, 0, 100));
    };
    h.upgradeLabel = [this](const QString &label) {
        if (upgradeWindow)
            upgradeWindow->messageLabel->setText(label);
    };

    InstallCompilerEntryPoints([this]() -> CompilerHost * { return m_compiler.get(); });
}

void uninstallHosts(frmMain *w)
{
    Q_UNUSED(w);
    SetErrorStatusSink({});
    comm::setAdapterChooser({});
    config::openGprsSetup = {};
    comm::resetHost();
    comm::compiler() = comm::Compiler();
}
