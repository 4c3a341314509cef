// What the main window does while the model loads a project file: it keeps
// card types it knows, follows the card of the current screen once the
// screens are read, shows each program as it is added and draws the areas at
// once when it is shown. It also renders rich-text areas that have no page
// pictures, for the load and for a copy of an area (AreaCommands).
#include "app/globals.h"
#include "comm/ModelTable.h"
#include "project/RichTextRenderer.h"
#include "project/TreeView.h"
#include "ui/editors/EditorOpeners.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmMainParts.h"

#include <QAction>

class MainLoadHost final : public zx::ProjectLoadHost, public zx::RichTextRenderer {
public:
    MainLoadHost(frmMain &w, QAction &sendAllScreens) : m_w(w), m_sendAllScreens(sendAllScreens) {}

    qint16 validCardType(qint16 cardType) override { return zx::ValidModelOr83(cardType); }
    void screensRead(qint16 cardType) override
    {
        m_sendAllScreens.setEnabled(zx::Settings.Scs > 1);
        // The effect lists follow the card of the screen that became current.
        m_w.fillEffectLists(cardType);
        m_w.AdaptToCard(cardType);
        m_w.updateColorLists();
    }
    void programAdded(TreeNode *programNode) override
    {
        m_w.showProgramPanel();
        m_w.SetNodeColor(programNode->Index());
    }
    // The model makes the areas (the default addArea).
    bool drawAreas() const override { return m_w.activated(); }
    zx::RichTextRenderer *richText() override { return this; }

    // As the rich-text editor renders it, in the colour mode of the current
    // screen.
    void render(ucLed &area) override
    {
        zx::editors::RenderRichTextArea(&area, m_w.model.currentScreenRecord().LedType,
                                        m_w.RichTextPageHeight(&area));
    }

private:
    frmMain &m_w;
    QAction &m_sendAllScreens;
};

std::unique_ptr<zx::ProjectLoadHost> makeLoadHost(frmMain &w, QAction &sendAllScreens)
{
    return std::make_unique<MainLoadHost>(w, sendAllScreens);
}
