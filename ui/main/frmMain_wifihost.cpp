// What the main window offers the WiFi send window: the send command, a
// compile, the tree's selection and the dialogs.
#include "project/TreeView.h"
#include "ui/main/frmMainParts.h"

#include <QInputDialog>

using namespace zx;

// Adapts the main window to the WiFi window's host interface. It holds a reference, so the main
// window must outlive it.
class MainWifiHost final : public wifi::WifiHost {
public:
    explicit MainWifiHost(frmMain &w) : m_w(w) {}

    Delivery send() override
    {
        // lastDelivery is reset to Ended before the tool button runs. If the command never records
        // a delivery, send then reports Ended instead of a stale result from an earlier send.
        m_w.projectSend().lastDelivery = Delivery::Ended;
        m_w.runToolButton(23);
        return m_w.projectSend().lastDelivery;
    }
    CompileResult compile() override { return MakeNewData(m_w.compiler()); }
    void reselectScreen() override
    {
        // Passes the tree's current node to the model again; does nothing when nothing is
        // selected.
        if (TreeNode *n = m_w.model.tree->SelectedItem())
            m_w.model.select(n);
    }
    QString inputBox(QWidget *owner, const QString &prompt, const QString &title) override
    {
        // QInputDialog takes the title before the label, so prompt and title change places here.
        return QInputDialog::getText(owner, title, prompt);
    }
    QString openFile() override { return m_w.dialogs().fileName(false, QStringLiteral("*.*"), QString()); }

private:
    frmMain &m_w;
};

std::unique_ptr<wifi::WifiHost> makeWifiHost(frmMain &w) { return std::make_unique<MainWifiHost>(w); }
