// What the main window offers the configuration windows: its model, tree,
// selection, area controls, toolbar and status bar to the screen-parameter
// window, and the GPRS module set-up to the windows that reach it.
#include "ui/main/frmMain.h"

#include "area/ucLed.h"
#include "config/MainAccess.h"
#include "relay/frmGPRSSet.h"

#include <QLabel>
#include <array>

class MainConfigAccess final : public zx::config::MainAccess {
public:
    // `positionArea` is the window's area of the position boxes, `borderStrips`
    // the program border strips on the canvas edges, `versionPanel` the
    // status-bar panel of the card's version.
    MainConfigAccess(frmMain &w, ucLed *&positionArea, const std::array<QWidget *, 4> &borderStrips, QLabel &versionPanel)
        : m_w(w), m_positionArea(positionArea), m_borderStrips(borderStrips), m_versionPanel(versionPanel)
    {
    }

    zx::ProjectModel &model() override { return m_w.model; }
    TreeView *tree() override { return m_w.model.tree; }
    void clearSelection() override { m_w.model.selectArea(nullptr); }
    void unloadArea(int index) override
    {
        auto &areas = m_w.model.areas;
        if (index <= 0 || index >= areas.size() || !areas[index])
            return;
        if (m_positionArea == areas[index])
            m_positionArea = nullptr;
        m_w.model.unloadArea(index);
    }
    void hideBorderStrips() override
    {
        for (QWidget *s : m_borderStrips)
            if (s)
                s->hide();
    }
    void showToolButton(int button, bool visible) override
    {
        m_w.showToolButton(button, visible);
    }
    void showVersion(const QString &text) override
    {
        m_versionPanel.setText(text);
    }
    void adaptAfterSave(int step, const QString &screenType) override { m_w.AdaptAfterParameterSave(step, screenType); }

private:
    frmMain &m_w;
    ucLed *&m_positionArea;
    const std::array<QWidget *, 4> m_borderStrips;
    QLabel &m_versionPanel;
};

// No relay send window takes a configuration frame yet: the callers tell the
// user so.
class MainRelayEntry final : public zx::config::RelayEntry {
public:
    explicit MainRelayEntry(zx::ProjectModel &model) : m_model(model) {}

    void openGprsSetup(QWidget *owner) override
    {
        zx::relay::frmGPRSSet w(m_model, owner);
        w.exec();
    }
    bool relayCommand(const QByteArray &, bool) override { return false; }

private:
    zx::ProjectModel &m_model;
};

void frmMain::installConfigWindows()
{
    // In the order the screen-parameter window hides them.
    const std::array<QWidget *, 4> strips{topBorderStrip, rightBorderStrip, leftBorderStrip, bottomBorderStrip};
    m_configAccess = std::make_unique<MainConfigAccess>(*this, posCtrl, strips, *statusPanels[2]);
    m_relayEntry = std::make_unique<MainRelayEntry>(model);
    zx::config::setRelayEntry(m_relayEntry.get());
}
