// The main window's way into the content editors: the edit buttons of the
// table and rich-text panels and a double-click on an area.
#include "app/globals.h"
#include "area/ucLed.h"
#include "ui/editors/EditorOpeners.h"
#include "ui/canvas/CanvasEditor.h"
#include "ui/main/frmMain.h"
#include "ui/panels/PanelHost.h"
#include "app/errorlog.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/textmeasure.h"
#include "platform/fonts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <algorithm>

using namespace zx;

// Returns the area's height, less the program border on both edges when the card type is 17 and
// the current program (checked against the screen's program count) has PHB set to 1; for example,
// 64 high with PHBH 3 gives 58. A null area gives 0.
int frmMain::RichTextPageHeight(const ucLed *area) const
{
    if (!area)
        return 0;
    int h = area->height();
    const ScreenRecord &s = model.currentScreenRecord();
    if (s.CurType == 17 && model.currentProgram() >= 0 && model.currentProgram() < s.Programs.size() && s.Programs[model.currentProgram()].PHB == 1)
        h -= 2 * s.Programs[model.currentProgram()].PHBH;
    return h;
}

void frmMain::cmdEditGrid_Click()
{
    // Does nothing unless an area is selected and it is a table.
    if (model.selectedArea() && model.selectedArea()->CtrlStyle() == KindTable)
        editors::EditTableArea(model.selectedArea(), model.currentScreenRecord().LedType, this);
}

void frmMain::cmdEditRTxt_Click()
{
    // The page height passed on is the area height after RichTextPageHeight takes off the border.
    if (model.selectedArea() && model.selectedArea()->CtrlStyle() == KindRichText)
        editors::EditRichTextArea(model.selectedArea(), model.currentScreenRecord().LedType, this, RichTextPageHeight(model.selectedArea()));
}

void frmMain::MyContent_DblClick(int index)
{
    // Nothing happens when IsSending is -1 or the index names no area.
    if (IsSending == -1 || !model.isArea(index))
        return;
    ucLed *a = model.areas[index];
    RunTrapped(QStringLiteral("015"), [&] {
        // The area double-clicked becomes the selected one, then the tool of
        // its kind opens.
        MyContent_MouseDown(index, 1, 0, 0, 0);
        // Clicks the named button of a property panel, if that panel and button exist.
        auto press = [this](int panel, const char *name) {
            if (auto *b = propertyPanels.value(panel) ? propertyPanels[panel]->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr)
                b->click();
        };
        using zx::ui::PanelList;
        // Opens the list only when it exists and is enabled, and reports whether it did; case 4
        // uses this to try the date, week and time formats in turn, and the font list only when
        // none of those opened.
        auto dropDown = [this](PanelList id) {
            QComboBox *cb = list(id);
            if (!cb || !cb->isEnabled())
                return false;
            cb->showPopup();
            return true;
        };
        switch (a->CtrlStyle()) {
        case 1: m_panelHost->editMessage(model.selectedArea()); break;
        case 2: press(2, "Command1"); break;
        case 4:
            if (!dropDown(PanelList::DigitalDateFormat) && !dropDown(PanelList::DigitalWeekFormat) &&
                !dropDown(PanelList::DigitalTimeFormat))
                dropDown(PanelList::DigitalFont);
            break;
        case 5: press(5, "Command2"); break;
        case 6:
            // The target-time picker opens its calendar as on the F4 key.
            if (auto *jtm = propertyPanels.value(6) ? propertyPanels[6]->findChild<QDateTimeEdit *>(QStringLiteral("JTM")) : nullptr) {
                QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
                QCoreApplication::sendEvent(jtm, &f4);
            }
            break;
        case 7: dropDown(PanelList::LunarFont); break;
        case 8: cmdEditGrid_Click(); break;
        case 9: cmdEditRTxt_Click(); break;
        default: break; // an analog clock has no tool of its own
        }
        // The area is raised only while the index still names an area after the tool has run.
        if (!model.isArea(index))
            return;
        a->raise();
        const ProgramRecord *p = model.currentProgramRecord();
        // With a program border, the four strips are raised above the area so they stay on top.
        if (p && p->PHB == 1)
            for (QWidget *s : {leftBorderStrip, rightBorderStrip, topBorderStrip, bottomBorderStrip})
                s->raise();
    });
}

void frmMain::MyContent_Resize(int index)
{
    // Nothing happens without a selected area, for an index that is no area, or while a project
    // loads (m_loadDoc set).
    if (!model.selectedArea() || !model.isArea(index) || m_loadDoc)
        return;
    ucLed *a = model.areas[index];
    if (!AutoProjectIO)
        ShowProgramAreas(qint16(index));
    // A character of the selected area's font that does not fit the area is
    // reported in the status bar.
    QSize glyph;
    // The font size is at least 1; the status colour code is "r" when the measured glyph is wider
    // or taller than the selected area, "b" otherwise.
    MeasureText(fonts::ledFont(model.selectedArea()->FontName(), std::max<int>(1, model.selectedArea()->FontSize()), model.selectedArea()->FontBold()),
                QStringLiteral("\u5E74"), glyph);
    if (glyph.width() > model.selectedArea()->width() || glyph.height() > model.selectedArea()->height())
        m_statusBar->showStatus(Text(txt::OutOfArea), QStringLiteral("r"));
    else
        m_statusBar->showStatus(Text(txt::StatusIdle), QStringLiteral("b"));
    // A rich-text area is rendered again only when not sending and its Loc is not empty.
    if (a->CtrlStyle() == KindRichText && IsSending == 0 && !a->Loc().isEmpty())
        editors::RenderRichTextArea(a, model.currentScreenRecord().LedType, RichTextPageHeight(a));
    if (m_canvasEditor)
        emit m_canvasEditor->areaGeometryChanged(a);
    // ReCount runs last, after the area's geometry has been announced.
    ReCount(index);
}
