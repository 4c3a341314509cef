// What the main window offers the canvas editor: its panels, tree marks,
// memory figure, border and the toolbar commands the editor's keys and
// pop-ups reach.
#include "comm/ModelTable.h"
#include "ui/canvas/CanvasEditor.h"
#include "ui/main/frmMain.h"
#include "ui/panels/AreaPanels.h"

class MainCanvasHost final : public zx::canvas::CanvasHost {
public:
    // `commands` are the window's area commands (copy, paste, hold a node).
    MainCanvasHost(frmMain &w, zx::AreaCommands &commands) : m_w(w), m_commands(commands) {}

    void areaPressed(int index, int button) override { m_w.MyContent_MouseDown(index, button, 0, 0, 0); }
    void fitToCard(qint16 cardType) override
    {
        if (auto *panels = m_w.findChild<zx::panels::AreaPanels *>())
            panels->TrimForCard(cardType);
        // The align commands are for cards whose areas can be placed.
        const bool fixed = zx::IsSimpleModel(cardType);
        for (int b : {28, 29})
            m_w.showToolButton(b, !fixed);
    }
    void markOverlaps(int index) override { m_w.ShowProgramAreas(qint16(index)); }
    void highlightNode(int treeIndex) override { m_w.SetNodeColor(treeIndex); }
    void showMemory(int index) override
    {
        m_w.ReCount(index);
    }
    void drawProgramBorder() override { m_w.DrawProgramBorder(); }
    void deleteSelected() override { m_w.runToolButton(16); }
    void holdNode(int treeIndex) override { m_commands.holdNode(treeIndex); }
    void copyAreaToBuffer(int index) override { m_commands.copy(index, 0); }
    void pasteScreen(int treeIndex) override { m_commands.pasteScreen(treeIndex); }
    void pasteProgram(int treeIndex) override { m_commands.pasteProgram(treeIndex); }
    void pasteArea() override { m_commands.pasteArea(0); }

private:
    frmMain &m_w;
    zx::AreaCommands &m_commands;
};

void frmMain::installCanvasEditor()
{
    m_canvasHost = std::make_unique<MainCanvasHost>(*this, *m_areaCommands);
    zx::canvas::CanvasWidgets widgets;
    widgets.window = this;
    widgets.freeSpace = canvasArea;
    widgets.headBar = canvasHeadBar;
    widgets.borderStrips[0] = leftBorderStrip;
    widgets.borderStrips[1] = rightBorderStrip;
    widgets.borderStrips[2] = topBorderStrip;
    widgets.borderStrips[3] = bottomBorderStrip;
    m_canvasEditor = new zx::canvas::CanvasEditor(model, *m_canvasHost, widgets, this);
    if (auto *areas = findChild<zx::panels::AreaPanels *>())
        connect(m_canvasEditor, &zx::canvas::CanvasEditor::areaGeometryChanged, areas, &zx::panels::AreaPanels::ShowPosition);
}
