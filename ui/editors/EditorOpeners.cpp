/*
 * Opens the table and rich-text editors for an area as modal dialogs, filling them from the area
 * first. RenderRichTextArea runs the same loading without opening any dialog.
 */
#include "ui/editors/EditorOpeners.h"

#include "area/ucLed.h"
#include "ui/editors/RichTextEditor.h"
#include "ui/editors/frmGrid.h"

#include <memory>

namespace zx::editors {

void EditTableArea(ucLed *area, int colourMode, QWidget *owner)
{
    if (!area)
        return;
    frmGrid g(area, colourMode, owner);
    g.strPicAddr = area->PrtMsg();
    g.strGridAddr = area->Loc();
    g.Form_Load();
    // Grows the dialog to its size hint when needed, never shrinks it.
    g.resize(g.size().expandedTo(g.sizeHint())); // room for every control in this language
    g.exec();
}

namespace {

void prepare(frmTxtS &s, ucLed *area, int picH)
{
    s.strPicAddr = area->PrtMsg();
    s.strTxtAddr = area->Loc();
    s.picW = float(area->width());
    s.picH = float(picH);
}

} // namespace

void EditRichTextArea(ucLed *area, int colourMode, QWidget *owner, int picH)
{
    // a switch between the editors reopens the other one; a few times at most
    for (int round = 0; round < 8 && area; ++round) {
        std::unique_ptr<RichTextEditorBase> ed;
        // A nonzero FontSize selects frmTxt; zero selects frmTxtS, which also needs the picture
        // size from prepare.
        if (area->FontSize() != 0) {
            ed = std::make_unique<frmTxt>(area, colourMode, owner);
        } else {
            auto s = std::make_unique<frmTxtS>(area, colourMode, owner);
            prepare(*s, area, picH);
            ed = std::move(s);
        }
        ed->Form_Load();
        ed->resize(ed->size().expandedTo(ed->sizeHint())); // room for every control in this language
        ed->exec();
        if (!ed->switchRequested())
            return;
    }
}

void RenderRichTextArea(ucLed *area, int colourMode, int picH)
{
    // Does nothing unless the area holds rich text.
    if (!area || area->CtrlStyle() != KindRichText)
        return;
    if (area->FontSize() != 0) {
        frmTxt t(area, colourMode);
        // Form_Load only; exec is never called, so no dialog opens.
        t.Form_Load();
    } else {
        frmTxtS s(area, colourMode);
        prepare(s, area, picH);
        s.Form_Load();
    }
}

} // namespace zx::editors
