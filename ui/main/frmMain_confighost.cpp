// What the main window offers the configuration windows: its model, tree,
// selection, area controls, toolbar and status bar to the screen-parameter
// window, and the GPRS module set-up to the windows that reach it.
#include "ui/main/frmMain.h"

#include "area/ucLed.h"
#include "config/MainAccess.h"
#include "relay/frmGPRSSet.h"

#include <QLabel>

class MainConfigAccess final : public zx::config::MainAccess {
public:
    explicit MainConfigAccess(frmMain &w) : m_w(w) {}

    zx::ProjectModel &model() override { return m_w.model; }
    TreeView *tree() override { return m_w.model.tree; }
    void clearSelection() override { m_w.model.selectArea(nullptr); }
    void unloadArea(int index) override
    {
        auto &areas = m_w.model.areas;
        if (index <= 0 || index >= areas.size() || !areas[index])
            return;
        if (m_w.posCtrl == areas[index])
            m_w.posCtrl = nullptr;
        m_w.model.unloadArea(index);
    }
    void hideBorderStrips() override
    {
        for (QWidget *s : {m_w.topBorderStrip, m_w.rightBorderStrip, m_w.leftBorderStrip, m_w.bottomBorderStrip})
            if (s)
                s->hide();
    }
    void showToolButton(int button, bool visible) override
    {
        if (button > 0 && button < m_w.toolButtons.size())
            m_w.toolButtons[button].setVisible(visible);
    }
    void showVersion(const QString &text) override
    {
        if (m_w.statusPanels.size() > 2)
            m_w.statusPanels[2]->setText(text);
    }
    void adaptAfterSave(int step, const QString &screenType) override { m_w.AdaptAfterParameterSave(step, screenType); }

private:
    frmMain &m_w;
};

// No relay send window takes a configuration frame yet: the callers tell the
// user so.
class MainRelayEntry final : public zx::config::RelayEntry {
public:
    explicit MainRelayEntry(frmMain &w) : m_w(w) {}

    void openGprsSetup(QWidget *owner) override
    {
        zx::relay::frmGPRSSet w(m_w.model, owner);
        w.exec();
    }
    bool relayCommand(const QByteArray &, bool) override { return false; }

private:
    frmMain &m_w;
};

void frmMain::installConfigWindows()
{
    m_configAccess = std::make_unique<MainConfigAccess>(*this);
    m_relayEntry = std::make_unique<MainRelayEntry>(*this);
    zx::config::setRelayEntry(m_relayEntry.get());
}
