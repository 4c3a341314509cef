// What the main window offers the compiler while it compiles (the progress
// box, messages, the status bar, the card links) and the WiFi send window
// (the send command, a compile, the tree's selection and the dialogs).
#include "comm/clsComm.h"
#include "comm/clsSetting.h"
#include "comm/mdlSocketAPI.h"
#include "project/TreeView.h"
#include "ui/main/StatusFigures.h"
#include "ui/main/frmMainParts.h"

#include <QCoreApplication>
#include <QInputDialog>

using namespace zx;

class MainCompileServices final : public CompileServices {
public:
    explicit MainCompileServices(frmMain &w) : m_w(w) {}

    void doEvents() override { QCoreApplication::processEvents(); }
    void hideWait() override
    {
        if (m_w.waitCover)
            m_w.waitCover->hide();
    }
    void resetPointer() override { m_w.unsetCursor(); }
    double romSize(int cardType) override { return Capabilities().GetRomSize(qint16(cardType)); }
    void closeLinks() override
    {
        Serial().CloseComm(-1);
        SockClose();
    }
    void selectionMoved() override
    {
        if (m_w.m_showCompiledSelection)
            m_w.showCompiledSelection();
    }

private:
    frmMain &m_w;
};

class MainWifiHost final : public wifi::WifiHost {
public:
    explicit MainWifiHost(frmMain &w) : m_w(w) {}

    Delivery send() override
    {
        m_w.m_send->lastDelivery = Delivery::Ended;
        m_w.runToolButton(23);
        return m_w.m_send->lastDelivery;
    }
    CompileResult compile() override { return MakeNewData(*m_w.m_compiler); }
    void reselectScreen() override
    {
        if (TreeNode *n = m_w.model.tree->SelectedItem())
            m_w.model.select(n);
    }
    QString inputBox(QWidget *owner, const QString &prompt, const QString &title) override
    {
        return QInputDialog::getText(owner, title, prompt);
    }
    QString openFile() override { return m_w.dialogs().fileName(false, QStringLiteral("*.*"), QString()); }

private:
    frmMain &m_w;
};

std::unique_ptr<CompileServices> makeCompileServices(frmMain &w) { return std::make_unique<MainCompileServices>(w); }
std::unique_ptr<wifi::WifiHost> makeWifiHost(frmMain &w) { return std::make_unique<MainWifiHost>(w); }
