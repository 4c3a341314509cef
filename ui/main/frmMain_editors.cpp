// The main window's way into the content editors: the edit buttons of the
// table and rich-text panels and a double-click on an area.
#include "app/globals.h"
#include "area/ucLed.h"
#include "ui/editors/EditorOpeners.h"
#include "ui/main/frmMain.h"

using namespace zx;

int frmMain::RichTextPageHeight(const ucLed *area) const
{
    if (!area)
        return 0;
    int h = area->height();
    const ScreenRecord &s = CurScreenRecord();
    if (s.CurType == 17 && CurProgram >= 0 && CurProgram < s.Programs.size() && s.Programs[CurProgram].PHB == 1)
        h -= 2 * s.Programs[CurProgram].PHBH;
    return h;
}

void frmMain::cmdEditGrid_Click()
{
    if (ctrl && ctrl->CtrlStyle() == 8)
        editors::EditTableArea(ctrl, this);
}

void frmMain::cmdEditRTxt_Click()
{
    if (ctrl && ctrl->CtrlStyle() == 9)
        editors::EditRichTextArea(ctrl, this, RichTextPageHeight(ctrl));
}

void frmMain::MyContent_DblClick(int index)
{
    if (IsSending == -1 || !IsArea(index))
        return;
    // the area double-clicked becomes the selected one, then its editor opens
    MyContent_MouseDown(index, 1, 0, 0, 0);
    switch (MyContent[index]->CtrlStyle()) {
    case 8: cmdEditGrid_Click(); break;
    case 9: cmdEditRTxt_Click(); break;
    default: break;
    }
}

void frmMain::MyContent_Resize(int index)
{
    if (IsSending != 0 || !IsArea(index))
        return;
    ucLed *a = MyContent[index];
    if (a->CtrlStyle() == 9 && !a->Loc().isEmpty())
        editors::RenderRichTextArea(a, RichTextPageHeight(a));
}
