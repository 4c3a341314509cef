// What the main window offers the property panels: its panel lists, the
// border strips and play time of the current program, its message and file
// dialogs, the content editors, the status bar and the canvas editor's
// layout of areas.
#include "ui/canvas/CanvasEditor.h"
#include "ui/main/frmEdit.h"
#include "ui/main/frmMain.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/Panels.h"

using zx::ui::PanelList;

class MainPanelHost final : public zx::panels::PanelHost {
public:
    // `panels` are the window's property panels, made once the host is.
    MainPanelHost(frmMain &w, const std::unique_ptr<zx::panels::Panels> &panels) : m_w(w), m_panels(panels) {}

    QComboBox *list(PanelList id) const override { return m_w.list(id); }
    bool activated() const override { return m_w.activated(); }
    void drawBorder() override { m_w.DrawProgramBorder(); }
    void calcShowTime() override { m_w.showPlayTime(); }
    zx::StatusView &status() override { return m_w.statusView(); }
    QString fileDialog(bool save, const QString &filter, const QString &proposed) override
    {
        return m_w.dialogs().fileName(save, filter, proposed);
    }
    void editMessage(ucLed *area) override
    {
        frmEdit::Edit(&m_w, area, m_w.model.currentScreenRecord().LedType, m_panels ? m_panels->areas() : nullptr);
        // The editor changed the message behind the panel's back.
        if (m_panels && m_panels->areas())
            m_panels->areas()->ShowCurrentMessage();
    }
    void resizeAllCtrl() override
    {
        if (zx::canvas::CanvasEditor *editor = m_w.canvasEditor())
            editor->ResizeAllCtrl();
    }
    void editTable() override { m_w.cmdEditGrid_Click(); }
    void editRichText() override { m_w.cmdEditRTxt_Click(); }
    void fitArea(ucLed *area) override
    {
        if (zx::canvas::CanvasEditor *editor = m_w.canvasEditor())
            editor->ReSetCtrlWidth(area);
    }

private:
    frmMain &m_w;
    const std::unique_ptr<zx::panels::Panels> &m_panels;
};

// The property panels in the panel panes; the window's selection fills them.
void frmMain::installPanels()
{
    m_panelHost = std::make_unique<MainPanelHost>(*this, m_panels);
    zx::panels::PanelWidgets widgets;
    widgets.model = &model;
    widgets.window = this;
    widgets.PicStatus = propertyPanels;
    widgets.tree = model.tree;
    widgets.canvas = model.canvas;
    widgets.borderStrips = {topBorderStrip, bottomBorderStrip, leftBorderStrip, rightBorderStrip};
    widgets.hbPattern = &iHBPattern;
    m_panels = std::make_unique<zx::panels::Panels>(zx::panels::InstallPanels(widgets, *m_panelHost));
}
