// The project model of the main window: the tree, the selection, programs and
// area nodes, and the model queries.
#include "ui/main/frmMain.h"

#include "app/contentnumbers.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "comm/ModelTable.h"
#include "area/settingsstrings.h"
#include "project/ModelServices.h"
#include "project/ProjectFile.h"
#include "project/TreeView.h"
#include "ui/canvas/CanvasGeometry.h"
#include "ui/panels/Panels.h"

#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QDateTime>
#include <QMessageBox>
#include <QPalette>
#include <QSet>
#include <cmath>

using namespace zx;
using zx::model::TrimRight;


// ---- set-up ---------------------------------------------------------------
void frmMain::InitModel() { model.create(this); }

void frmMain::ClearProject()
{
    InitModel();
    model.clear();
    m_memory.reset();
    if (m_areaCommands)
        m_areaCommands->forgetHeldNode();
    KeyReport.clear();
    LoadReport.clear();
}

void frmMain::reportKey(const QString &what)
{
    KeyReport << what;
    emit statusText(what);
}

// ---- effect lists ------------------------------------------------------------
QVector<int> frmMain::EffectPositionsFor(qint16 cardType, int nameCount)
{
    QVector<int> out;
    if (cardType == 80) {
        for (int p : {0, 16, 17, 18, 19})
            if (p < nameCount)
                out << p;
        return out;
    }
    for (int p = 0; p < nameCount; ++p) {
        if (cardType == 17 && (p == 1 || (p >= 6 && p <= 11) || p == 16 || p == 17))
            continue;
        out << p;
    }
    return out;
}

void frmMain::fillEffectLists(qint16 cardType)
{
    const QStringList names = OptionItems(30);
    const QVector<int> positions = EffectPositionsFor(cardType, int(names.size()));
    for (QComboBox *box : std::as_const(m_effectLists)) {
        if (!box)
            continue;
        const QSignalBlocker block(box);
        box->clear();
        for (int p : positions)
            box->addItem(names[p]);
    }
}

// ---- selection -------------------------------------------------------------
void frmMain::showSelection(TreeNode *nodeX)
{
    const QString key = nodeX->Key();
    auto sizeCanvas = [this]() {
        const ScreenRecord &s = model.currentScreenRecord();
        model.canvas->resize(std::max(0, int(s.Width)), std::max(0, int(s.Height)));
    };
    // Only the areas that may be on show are hidden; those the
    // program or screen shows next are shown again.
    QVector<ucLed *> hidden;
    auto hideAll = [this, &hidden]() { hidden = model.hideShownAreas(); };
    // Only the program's own nodes are visited (not the whole tree).
    auto showAreasOf = [this](const QString &programKey) {
        TreeNode *prog = model.tree->Find(programKey);
        if (!prog || prog->Index() == 1)
            return;
        for (int c = 0; c < prog->Children(); ++c) {
            TreeNode *n = prog->ChildAt(c);
            if (!model::KeyStarts(n, u'm'))
                continue;
            if (ucLed *a = model.area(n->Tag.toInt()))
                model.showArea(a);
        }
    };

    if (model::KeyStarts(nodeX, u'm')) {
        sizeCanvas();
        ScreenRecord &s = model.currentScreenRecord();
        // Effect lists: card 80 keeps exactly its five entries; other cards
        // refill only when the lists hold the short card-80 list (or less).
        if (!m_effectLists.isEmpty() && m_effectLists[0]) {
            const int count = m_effectLists[0]->count();
            if (s.CurType == 80 ? count != 5 : count <= 5)
                fillEffectLists(s.CurType);
        }
        for (int i = 1; i < model.areas.size(); ++i)
            if (model.areas[i])
                model.areas[i]->HideLP(false);
        if (model.selectedArea()) {
            model.selectedArea()->setFocus();
            ReCount(model.indexOfArea(model.selectedArea()));
            if (!zx::IsSimpleModel(s.CurType))
                model.selectedArea()->HideLP(true);
        }
        updateColorLists();
        showAreaPanel();
        if (model.selectedArea()) {
            ShowProgramAreas(qint16(model.indexOfArea(model.selectedArea())));
            model.selectedArea()->Refresh();
        }
    } else if (model::KeyStarts(nodeX, u'c')) {
        sizeCanvas();
        updateColorLists();
        hideAll();
        if (nodeX->Children() > 0)
            showAreasOf(key);
        ReleaseHiddenAreaPictures(hidden);
        showProgramPanel();
    } else if (key != QLatin1String("Root") && model::KeyStarts(nodeX, u'R')) {
        sizeCanvas();
        placeCanvas();
        ScreenRecord &s = model.currentScreenRecord();
        updateColorLists();
        hideAll();
        // A screen without programs keeps the current program slot, which may lie outside
        // this screen's table: the panel is only filled from a slot in range.
        const bool slotOk = model.currentProgram() >= 0 && model.currentProgram() < s.Programs.size();
        if (slotOk)
            showProgramPanel();
        if (nodeX->Children() > 0 && slotOk)
            showAreasOf(s.Programs[model.currentProgram()].PK.trimmed());
        ReleaseHiddenAreaPictures(hidden);
        showScreenSummary();
    } else {
        updateColorLists();
    }

    // Tail for every node.
    ApplyScreenModel(model);
    showPlayTime();
    if (model.selectedArea())
        model.selectedArea()->raise();
    // Menus and toolbar by the link, then the border strips over the area.
    // (The tree marks the node as the selected() signal arrives.)
    showCardControls();
    if (m_panels)
        m_panels->enableBackground(zx::IsARMCard(model.currentScreenRecord().CurType));
}

void frmMain::showCompiledSelection()
{
    TreeNode *node = model.tree->SelectedItem();
    if (!node)
        return;
    // A compile stops on an area after making its program current: the
    // program's areas are shown first, then the area.
    if (model::KeyStarts(node, u'm') && node->Parent()) {
        showSelection(node->Parent());
        SetNodeColor(node->Parent()->Index());
    }
    showSelection(node);
    SetNodeColor(node->Index());
}

void frmMain::MyContent_MouseDown(int index, int button, int, float, float)
{
    if (IsSending == -1 || !model.isArea(index))
        return;
    model.selectArea(model.areas[index]);
    model.selectedArea()->Refresh();
    const bool fixed = zx::IsSimpleModel(model.currentScreenRecord().CurType);
    model.selectedArea()->HideLP(!fixed);
    // A right press on a timer or lunar calendar, or on a card with a fixed
    // layout, selects the area and stops: the property panel stays as it was.
    if (button == 2 && (fixed || KindHas(model.selectedArea()->CtrlStyle(), &ContentKindInfo::fixedSize)))
        return;
    showAreaPanel();
}

// ---- programs and nodes ------------------------------------------------------
void frmMain::AddProgram()
{
    InitModel();
    const zx::ProjectModel::NewProgram added = model.addProgram(model.canvas->size(), QDateTime::currentDateTime());
    for (const QString &what : added.skipped)
        reportKey(what);
    if (added.full) {
        // The image counts a screen's programs in one byte.
        notices().message(Text(txt::TooManyPrograms));
        return;
    }
    if (!added.node)
        return;
    if (model.liveChecks)
        model.select(added.node);
    SetNodeColor(added.node->Index());
}

void frmMain::AddProgram(const QString &screenKey, const QString &programKey)
{
    InitModel();
    TreeNode *node = model.addLoadedProgram(screenKey, programKey);
    showProgramPanel();
    SetNodeColor(node->Index());
}

void frmMain::AddContentNode(const QString &index, const QString &name, qint16 image,
                             const QString &programKey)
{
    InitModel();
    model.addAreaNode(index, name, image, programKey);
}

void frmMain::ShowProgramAreas(qint16 index)
{
    if (!model.liveChecks || model.currentScreenRecord().CurType == 17)
        return;
    // The tree positions to visit: every node for index 0 or below (the count
    // read once), else the single program node above the selected area.
    int first = 1, last = model.tree->Count();
    if (index >= 1) {
        TreeNode *sel = model.tree->SelectedItem();
        TreeNode *prog = sel ? sel->Parent() : nullptr;
        if (!prog)
            return; // the root or nothing selected: no program to mark
        first = last = prog->Index();
    }
    for (int p = first; p <= last; ++p) {
        // Window events run between programs and may remove nodes: the node
        // is looked up afresh at every position.
        TreeNode *n = model.tree->Item(p);
        if (!model::KeyStarts(n, u'c') || !n->Parent())
            continue;
        const ScreenRecord &s = model.screen(model::ScreenOfKey(n->Parent()->Key()));
        if (model.canvas->width() != s.Width)
            model.canvas->resize(std::max(0, int(s.Width)), model.canvas->height());
        if (model.canvas->height() != s.Height)
            model.canvas->resize(model.canvas->width(), std::max(0, int(s.Height)));
        const QVector<int> list = model.areasOf(n);
        if (first != last) {
            model.hideShownAreas();
            for (int e : list)
                if (ucLed *a = model.area(e))
                    model.showArea(a);
        }
        testToch(list);
        // Window events run once per program marked; while a project
        // loads, the loader lets them run itself (every 32 areas).
        if (!m_loadDoc)
            QApplication::processEvents();
    }
    // Areas left hidden give back their pictures until they are shown again.
    if (first != last)
        ReleaseHiddenAreaPictures();
}

void frmMain::ReleaseHiddenAreaPictures(const QVector<ucLed *> &justHidden)
{
    QVector<QPointer<ucLed>> offer;
    offer.swap(model.keepingPictures);
    for (ucLed *a : justHidden)
        offer.append(a);
    offer.append(model.selectedArea());
    QSet<const ucLed *> seen;
    for (const QPointer<ucLed> &a : std::as_const(offer))
        if (a && !seen.contains(a.data())) {
            seen.insert(a.data());
            offerPictures(*a);
        }
}

void frmMain::ReleaseHiddenAreaPictures()
{
    // Those given back already are passed over first: the check reads the
    // area alone, not its place among the canvas's widgets.
    model.keepingPictures.clear();
    for (int i = 1; i < model.areas.size(); ++i)
        if (ucLed *a = model.areas[i])
            offerPictures(*a);
}

void frmMain::offerPictures(ucLed &a)
{
    if (a.PicturesReleased() || a.isVisibleTo(model.canvas))
        return;
    a.ReleasePictures();
    // One that could give them back but may not yet (playing, held or still
    // building) is offered again at the next change of program.
    if (!a.PicturesReleased() && ucLed::DrawsFromSettings(a.CtrlStyle()))
        model.keepingPictures.append(&a);
}

void frmMain::testToch(const QVector<int> &ss)
{
    if (ss.isEmpty())
        return;
    QVector<ucLed *> areas;
    areas.reserve(ss.size());
    for (int e : ss) {
        ucLed *a = model.area(e);
        areas << a;
        if (a)
            a->tColor = 0;
    }
    // Two visible areas overlap when they share more than an edge. The
    // areas are swept from left to right, so each is compared only with
    // those that begin before it ends.
    struct Placed {
        ucLed *area;
        QRect r;
    };
    QVector<Placed> shown;
    shown.reserve(areas.size());
    for (ucLed *a : std::as_const(areas))
        if (a && model.showsOnCanvas(a))
            shown.append({a, a->geometry()});
    std::sort(shown.begin(), shown.end(), [](const Placed &x, const Placed &y) { return x.r.x() < y.r.x(); });
    for (int i = 0; i < shown.size(); ++i) {
        const QRect &a = shown[i].r;
        const int right = a.x() + a.width();
        for (int j = i + 1; j < shown.size() && shown[j].r.x() < right; ++j) {
            if (shown[j].area == shown[i].area || !zx::canvas::Overlaps(a, shown[j].r))
                continue;
            shown[i].area->tColor = 1;
            shown[j].area->tColor = 1;
        }
    }
    for (ucLed *a : std::as_const(areas))
        if (a && a->cColor != a->tColor)
            a->ChangeBK(1);
}

void frmMain::SetNodeColor(int index)
{
    model.tree->HighlightOnly(index, model.tree->palette().color(QPalette::Highlight));
}

// ---- queries -------------------------------------------------------------------

void frmMain::CheckAllMsgToch()
{
    const qint16 keep = model.currentScreen();
    ShowProgramAreas(0);
    model.setCurrentScreen(keep);
}

qint16 frmMain::GetCurProIdx(const QString &strKey) const { return model.programSlot(strKey); }
