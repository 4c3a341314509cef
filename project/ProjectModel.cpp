/*
 * Keeps a project's screen and program tables, the tree of screen, program and area nodes, and the
 * area controls drawn on a canvas, and makes the tree, the tables and the controls change
 * together. `create` must run first: it makes the tree, the canvas and element 0 of `areas`, a
 * hidden template whose geometry each new area copies, and most later methods use these without
 * checking for null. A program node holds area nodes keyed "m_<program key>_<element>", and
 * `m_programAreas` mirrors that as a list of elements per program key, which `forgetNodes` trims
 * whenever the tree removes nodes. Selecting a node sets the current screen, program and area, and
 * adding areas and programs works on those current ones. Screen edits work on a copy that
 * `commitScreenEdit` writes back, and showing new areas can be held back until `showHeldAreas`.
 */
#include "project/ProjectModel.h"
#include "project/StoredAreas.h"

#include "app/contentnumbers.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/settingsstrings.h"
#include "area/ucLed.h"
#include "area/areaservices.h"
#include "platform/errors.h"
#include "project/AreaFactory.h"
#include "project/AreaRecord.h"
#include "project/ModelServices.h"
#include "project/TreeView.h"

#include <QDateTime>
#include <QPalette>
#include <algorithm>
#include <utility>
#include <cstdlib>

namespace zx {

using model::TrimRight;

// The screen table exists from the start; the tree, the canvas and the controls stay null until
// `create`.
ProjectModel::ProjectModel(QObject *parent) : QObject(parent), m_screens(std::make_unique<ScreenTable>()) {}

ProjectModel::~ProjectModel() = default;

// Screen n's index in the tables; a subscript error for another n.
static size_t screenIndex(int n)
{
    // Valid screens are 0 to ScreenCount - 1.
    if (n < 0 || n >= ScreenCount)
        raise(ErrSubscript);
    return size_t(n);
}

ScreenRecord &ProjectModel::screen(int n) { return (*m_screens)[screenIndex(n)]; }
const ScreenRecord &ProjectModel::screen(int n) const { return (*m_screens)[screenIndex(n)]; }
QString ProjectModel::remark(int n) const { return m_remarks[screenIndex(n)]; }
void ProjectModel::setRemark(int n, const QString &text) { m_remarks[screenIndex(n)] = text; }

void ProjectModel::setCurrentScreen(int n)
{
    if (n < 0 || n >= ScreenCount)
        raise(ErrSubscript, QString::number(n)); // no such screen
    m_currentScreen = qint16(n);
}

void ProjectModel::setCurrentProgram(int slot)
{
    // The slot is checked only against the qint16 range, not against the current screen's table;
    // `currentProgramRecord` makes that check when it reads.
    if (slot < 0 || slot > 32767)
        raise(ErrSubscript, QString::number(slot)); // no such program slot
    m_currentProgram = qint16(slot);
}

ProgramRecord *ProjectModel::currentProgramRecord()
{
    // One body serves both overloads: the non-const one calls the const one and casts the result
    // back, since the record belongs to this non-const model.
    return const_cast<ProgramRecord *>(std::as_const(*this).currentProgramRecord());
}

const ProgramRecord *ProjectModel::currentProgramRecord() const
{
    const ScreenRecord &s = currentScreenRecord();
    // A slot past the table gives null, e.g. slot 5 on a screen holding 3 program records.
    if (m_currentProgram >= s.Programs.size())
        return nullptr;
    return &s.Programs[m_currentProgram];
}

// Edits go to a full copy of the table: `editScreens` hands out the copy, `commitScreenEdit`
// writes it back and signals, and `endScreenEdit` drops it. A second begin discards the edits not
// yet committed.
void ProjectModel::beginScreenEdit() { m_edit = std::make_unique<ScreenTable>(*m_screens); }

ScreenTable &ProjectModel::editScreens()
{
    if (!m_edit)
        raise(ErrObjectRequired); // no screen edit is open
    return *m_edit;
}

void ProjectModel::commitScreenEdit()
{
    if (!m_edit)
        raise(ErrObjectRequired); // no screen edit is open
    *m_screens = *m_edit;
    // Commit keeps the copy, so more edits can follow until `endScreenEdit`.
    emit screensChanged();
}

void ProjectModel::endScreenEdit() { m_edit.reset(); }

void ProjectModel::create(QWidget *owner)
{
    // A second call changes nothing, so the widgets are made only once.
    if (tree)
        return;
    tree = new TreeView(owner);
    tree->setObjectName(QStringLiteral("tvList"));
    tree->Add({}, QStringLiteral("Root"), Text(zx::txt::ProjectTreeRoot), 4, 4);
    connect(tree, &TreeView::nodesRemoved, this, &ProjectModel::forgetNodes);
    canvas = new QWidget(owner);
    canvas->setObjectName(QStringLiteral("Picedit"));
    canvas->setAutoFillBackground(true);
    QPalette pal = canvas->palette();
    pal.setColor(QPalette::Window, Qt::black);
    canvas->setPalette(pal);
    auto hidden = [this](const char *name) {
        auto *a = new ucLed(canvas);
        a->setObjectName(QString::fromLatin1(name));
        a->bRefresh = 0;
        a->hide();
        return a;
    };
    // Element 0 is a hidden template, never a real area: real areas are elements 1 and up, and
    // each new one takes this control's geometry.
    areas = {hidden("MyContent0")};
    background = hidden("BK");
    borderStrips = hidden("MyHB");
    copyBuffer = hidden("ucCpy");
}

QVector<int> ProjectModel::areasOf(const TreeNode *programNode) const
{
    // A null node gives an empty list.
    return programNode ? areasOf(programNode->Key()) : QVector<int>();
}

void ProjectModel::forgetNodes(const QStringList &keys)
{
    for (const QString &key : keys) {
        // A key without the "m_" prefix is taken as a program key; removing a key the map lacks
        // does nothing.
        if (!key.startsWith(QLatin1String("m_"))) {
            m_programAreas.remove(key);
            continue;
        }
        // An area node's key is "m_<program key>_<element>".
        const int cut = int(key.lastIndexOf(u'_'));
        bool ok = false;
        const int element = key.mid(cut + 1).toInt(&ok);
        const auto it = m_programAreas.find(key.mid(2, cut - 2));
        if (ok && it != m_programAreas.end())
            it->removeAll(element);
    }
}

int ProjectModel::indexOfArea(const ucLed *a) const
{
    if (!a)
        return -1;
    // The index is kept by the model's own add and unload; an element set
    // directly in `areas` is still found by the search.
    const int hint = m_areaIndex.value(a, -1);
    // The hint is used only while it still points at this control, so a stale entry falls through
    // to the search. Element 0 is never reported.
    if (hint >= 1 && hint < areas.size() && areas[hint] == a)
        return hint;
    for (int i = 1; i < areas.size(); ++i)
        if (areas[i] == a)
            return i;
    return -1;
}

int ProjectModel::addAreaControl(bool holdDrawing)
{
    int i = 1;
    // The first empty element from 1 is reused: with areas [template, a, null, b] the new control
    // becomes element 2; with no gap it is appended.
    while (i < areas.size() && areas[i])
        ++i;
    auto *a = new ucLed(canvas);
    a->setObjectName(QStringLiteral("MyContent%1").arg(i));
    a->bRefresh = 0;
    if (holdDrawing)
        a->HoldDrawing();
    // The template's geometry is used only while it exists.
    if (areas[0])
        a->setGeometry(areas[0]->geometry());
    if (i == areas.size())
        areas.append(a);
    else
        areas[i] = a;
    m_areaIndex.insert(a, i);
    // The new control becomes the selected area before its caller has filled it in.
    m_selectedArea = a;
    return i;
}

areas::Room ProjectModel::newAreaRoom() const
{
    areas::Room room;
    room.canvas = canvasSize();
    const ScreenRecord &s = currentScreenRecord();
    room.fixedLayout = area::IsSimpleModel(s.CurType);
    if (const ProgramRecord *p = currentProgramRecord()) {
        room.hasProgram = true;
        // With InnerLeft 0 and InnerRight 128 the room is 128 wide.
        room.innerWidth = p->InnerRight - p->InnerLeft;
        room.innerHeight = p->InnerBottom - p->InnerTop;
    }
    return room;
}

int ProjectModel::addArea(const AreaRequest &r)
{
    const int K = r.kind;
    // The kind must be a content kind and the program node's key must start with 'c', or nothing
    // is made.
    if (!IsContentKind(K))
        raise(ErrSubscript, QString::number(K)); // no such kind
    if (!model::KeyStarts(r.program, u'c'))
        raise(ErrObjectRequired);
    const bool stored = r.stored != nullptr;
    ScreenRecord &scr = currentScreenRecord();
    // A screen with no program records gets one, and a current program outside the table falls
    // back to slot 0, so `scr.Programs[m_currentProgram]` below is in range.
    if (scr.Programs.isEmpty())
        scr.Programs.resize(1);
    if (m_currentProgram < 0 || m_currentProgram >= scr.Programs.size())
        setCurrentProgram(0);

    // A loaded subtitle, clock, timer or lunar calendar draws when it is
    // first shown or used, not once for every setting the file gives it (the
    // self-sizing kinds still take their size as the settings come in).
    const bool drawLater = stored && ucLed::DrawsFromSettings(K);
    const int i = addAreaControl(drawLater);
    ucLed *a = areas[i];
    emit areaAdded(i);
    QString nodeName;
    // `nodeName` is captured by reference and stays empty until a content number is allocated, so
    // a failure before that frees no number.
    auto rollback = [&]() {
        // Nothing half-made stays: the node, the number and the control go.
        const QString nodeKey = QStringLiteral("m_") + r.program->Key() + u'_' + QString::number(i);
        if (TreeNode *n = tree->Find(nodeKey))
            tree->Remove(n); // forgetNodes drops the area from the program's list
        if (!nodeName.isEmpty())
            FreeContentNumber(nodeName);
        unloadArea(i);
    };

    try {
        const ProgramRecord &prog = scr.Programs[m_currentProgram];
        a->ControlType = scr.CurType;
        showArea(a);
        if (scr.CurType == 80)
            a->raise();
        // A stored area keeps its saved top; a new one starts at the program's inner top.
        a->move(a->x(), stored ? r.stored->CTP : prog.InnerTop);
        if (area::IsSimpleModel(scr.CurType) && prog.PHB == 1)
            a->setHBG(prog.PHBH);
        a->setPKey(stored ? r.stored->CPK : r.program->Key());
        // The area redraws on its own only while live checks are on.
        a->bRefresh = liveChecks ? -1 : 0;
        const qint16 number = AllocContentNumber(K);
        nodeName = ContentKindPrefix(K) + QString::number(number);
        // The node is named with the kind's prefix followed by its number, and its element goes
        // into the program's area list.
        addAreaNode(QString::number(i), nodeName, qint16(model::KindImage(K)), stored ? r.stored->CPK : QString());
        if (stored) {
            if (r.fillStored)
                r.fillStored(i, *a);
            // `fillStored` may unload the area to leave it out, so the element is checked again
            // before it is used.
            if (!isArea(i)) {
                rollback(); // left out: its node and number go too
                return 0;
            }
            // A subtitle does not take the stored enter, show and exit settings.
            if (K != KindSubtitle) {
                a->setStyleOfEnter(r.stored->CSTOE);
                a->setSpeedOfEnter(r.stored->CSPOE);
                a->setStyleOfShow(r.stored->CSTOS);
                a->setTimeOfShow(r.stored->CTOS);
                a->setStyleOfExit(r.stored->CSTOEX);
                a->setSpeedOfExit(r.stored->CSPOEX);
            }
        } else {
            areas::applyDefaults(*a, K, newAreaRoom());
        }
        // A self-sizing area made while its redraws are off has not measured
        // the settings it was given: it takes that size now, the size its
        // first drawing keeps.
        a->FitToContent();
        // Placing comes after fitting, so the right-edge clamp sees the area's final width.
        placeNewArea(i, *a, r.program, r.stored);
        if (r.drawNow && liveChecks) {
            a->bRefresh = -1;
            a->Refresh();
        }
        if (drawLater)
            a->EndHoldDrawing();
        m_selectedArea = a;
        // The area count rises only on success: the paths that roll back return or rethrow before
        // this line.
        ScreenRecord &own = currentScreenRecord();
        own.CC = qint16(own.CC + 1);
    } catch (...) {
        rollback();
        throw;
    }
    return i;
}

void ProjectModel::placeNewArea(int i, ucLed &a, TreeNode *program, const AreaRecord *stored)
{
    // A new area starts at the right edge of its program's inner bounds; no
    // area reaches past that edge.
    const ProgramRecord &cur = currentScreenRecord().Programs[m_currentProgram];
    // A stored area keeps its saved left edge; a new one is right-aligned, e.g. InnerRight 128 and
    // width 40 give left 88. A negative left becomes 0.
    int left = stored ? stored->CLFT : cur.InnerRight - a.width();
    if (left < 0)
        left = 0;
    a.move(left, a.y());
    // An area reaching past InnerRight is narrowed: a stored left of 100 with width 40 and
    // InnerRight 128 leaves it 28 wide.
    if (a.x() + a.width() > cur.InnerRight)
        a.resize(std::max(0, cur.InnerRight - a.x()), a.height());
    const ScreenRecord &s = currentScreenRecord();
    // Colour-mode defaults go only to new areas; stored ones keep their saved settings.
    if (!stored && s.LedType == 1)
        areas::applyColourModeDefaults(a);
    const QSize canvasNow = canvasSize();
    if (s.CurType == 80) {
        // one area filling the screen
        a.setGeometry(0, 0, canvasNow.width(), canvasNow.height());
        a.raise();
        a.HideLP(false);
    }
    if (s.CurType == 17) {
        // at most two areas side by side, a clock at the left or right edge
        a.move(a.x(), 0);
        TreeNode *me = tree->Find(QStringLiteral("m_") + program->Key() + u'_' + QString::number(i));
        TreeNode *prevNode = me ? me->Previous() : nullptr;
        ucLed *P = prevNode ? area(prevNode->Tag.toInt()) : nullptr;
        TreeNode *pn = me ? me->Parent() : nullptr;
        const int cw = canvasNow.width();
        // With a previous sibling area, a non-clock area takes the canvas width left by that
        // sibling, while a new clock keeps its width and the sibling shrinks instead. The clock
        // then sits on the left: on a 128-wide canvas with a 32-wide clock before it, a text area
        // becomes 96 wide at x 32.
        if (pn && pn->Children() >= 2 && P) {
            if (!isClockKind(a.CtrlStyle()))
                a.resize(std::max(0, cw - P->width()), a.height());
            else
                P->resize(std::max(0, cw - a.width()), P->height());
            if (isClockKind(P->CtrlStyle())) {
                a.move(P->width(), a.y());
            } else {
                a.move(0, a.y());
                P->move(a.width(), P->y());
            }
        } else if (isClockKind(a.CtrlStyle())) {
            a.move(0, 0);
        }
        a.lower();
    }
}

void ProjectModel::showArea(ucLed *area)
{
    if (!area)
        return;
    // While showing is held, areas wait in `m_held`, and `m_heldSet` lets `showsOnCanvas` count
    // them as on the canvas. Each area is also recorded in `m_mayBeShown` so `hideShownAreas` can
    // hide it later.
    if (m_holdShowing) {
        m_held.append(area);
        m_heldSet.insert(area);
    } else {
        area->show();
    }
    m_mayBeShown.append(area);
}

void ProjectModel::holdShowing() { m_holdShowing = true; }

void ProjectModel::showHeldAreas()
{
    m_holdShowing = false;
    // The list is taken and emptied before any area is shown, and areas deleted meanwhile are
    // skipped through their QPointer.
    const QVector<QPointer<ucLed>> held = std::exchange(m_held, {});
    m_heldSet.clear();
    for (const QPointer<ucLed> &a : held)
        if (a)
            a->show();
}

bool ProjectModel::showsOnCanvas(const ucLed *area) const
{
    // A held area counts as on the canvas before it is actually visible.
    return area && (area->isVisibleTo(canvas) || m_heldSet.contains(area));
}

QVector<ucLed *> ProjectModel::hideShownAreas()
{
    QVector<ucLed *> hidden;
    hidden.reserve(m_mayBeShown.size());
    // Only areas still alive are hidden and returned, and all three lists are emptied, so a
    // following `showHeldAreas` shows none of them.
    for (const QPointer<ucLed> &a : std::as_const(m_mayBeShown))
        if (a) {
            a->hide();
            hidden.append(a.data());
        }
    m_mayBeShown.clear();
    m_held.clear();
    m_heldSet.clear();
    return hidden;
}

void ProjectModel::unloadArea(int i)
{
    ucLed *a = area(i);
    if (!a)
        return;
    // The selection and the index entry go before the delete, so no pointer to the deleted control
    // is left in them.
    if (m_selectedArea == a)
        m_selectedArea = nullptr;
    m_areaIndex.remove(a);
    delete a;
    areas[i] = nullptr;
    // Trailing empty elements are trimmed but the template stays: unloading 3 of [template, a,
    // null, b] leaves [template, a]. Gaps inside the list stay for `addAreaControl` to reuse.
    while (areas.size() > 1 && !areas.last())
        areas.removeLast();
    emit areaRemoved(i);
}

void ProjectModel::placeArea(int index, const QRect &place)
{
    ucLed *a = area(index);
    if (!a)
        raise(ErrSubscript, QString::number(index)); // no such area
    // The signal goes out only when the geometry actually changes.
    if (a->geometry() != place) {
        a->setGeometry(place);
        emit areaChanged(index, AreaPlace);
    }
}

void ProjectModel::editArea(ucLed *area, AreaField field, const std::function<void(ucLed &)> &change)
{
    if (!area)
        return;
    // The change runs even for an area the list does not hold; only an area with an element of 1
    // or more is signalled.
    change(*area);
    // A hidden area (no element) has no element to name.
    const int index = indexOfArea(area);
    if (index >= 1)
        emit areaChanged(index, field);
}

void ProjectModel::editBackground(const std::function<void(ucLed *)> &change)
{
    change(background);
    // The current screen and program are reported as changed whatever the change did.
    emit programChanged(m_currentScreen, m_currentProgram);
}

void ProjectModel::showBackground(const QString &path)
{
    if (background)
        background->setLoc(path);
}

QSize ProjectModel::canvasSize() const { return canvas ? canvas->size() : QSize(); }

void ProjectModel::setScreenSize(int n, int width, int height)
{
    // `screen` raises for an n outside the table before any size is written.
    ScreenRecord &s = screen(n);
    s.Width = width;
    s.Height = height;
    emit screenResized(n);
}

void ProjectModel::clear()
{
    m_selectedArea = nullptr;
    // Last first: each area leaves the end of the canvas's list of children
    // (from the front, every removal would move all the others).
    for (int i = int(areas.size()) - 1; i >= 1; --i)
        delete areas[i];
    areas.resize(1);
    m_areaIndex.clear();
    m_mayBeShown.clear();
    m_held.clear();
    m_heldSet.clear();
    keepingPictures.clear();
    // A whole branch below the root at a time (the last one first): each
    // removal rebuilds the tree's list of nodes once.
    while (tree->Count() > 1) {
        TreeNode *n = tree->Item(tree->Count());
        while (n->Parent() && n->Parent() != tree->Item(1))
            n = n->Parent();
        tree->Remove(n);
    }
    // The area lists, the screens and the content numbers are reset after the tree, so nothing is
    // left over from the old project.
    m_programAreas.clear();
    clearScreens();
    ResetContentNumbers();
}

void ProjectModel::clearScreens()
{
    for (ScreenRecord &s : *m_screens)
        s = ScreenRecord();
    m_remarks.fill(QString());
}

namespace {

// The program table of a screen always holds slots 0..ProgramMax. A record
// that never got its limits (a screen made by the tree alone) takes those of
// its MaxP and MaxC.
void ensureSlots(ScreenRecord &s)
{
    // Only a record with no ProgramMax and at most one program takes limits from option texts 19
    // and 20, with MaxP and MaxC as the fallback text. If either conversion raises, ProgramMax
    // becomes 1000; a ProgramMax outside 1 to 1000 becomes 1000, and an AreaMax of 0 or less
    // becomes 8.
    if (s.ProgramMax <= 0 && s.Programs.size() <= 1) {
        try {
            s.ProgramMax = ToInt(OptionTexts(s.CurType, 19, QString::number(s.MaxP)));
            s.AreaMax = s.AreaMax > 0 ? s.AreaMax : ToInt(OptionTexts(s.CurType, 20, QString::number(s.MaxC)));
        } catch (const RuntimeError &) {
            s.ProgramMax = 1000;
        }
        if (s.ProgramMax <= 0 || s.ProgramMax > 1000)
            s.ProgramMax = 1000;
        if (s.AreaMax <= 0)
            s.AreaMax = 8;
    }
    // ProgramMax 3 means slots 0 to 3, so the table grows to 4 records; a longer table is never
    // shortened.
    const int want = std::max<int>(s.ProgramMax, 0) + 1;
    if (s.Programs.size() < want)
        s.Programs.resize(want);
}

} // namespace

ProjectModel::NewProgram ProjectModel::addProgram(const QSize &fallback, const QDateTime &now)
{
    NewProgram out;
    // With only the root, screen 0 gets its node "R0" first, and that node is selected.
    if (tree->Count() == 1) {
        tree->Add(QStringLiteral("Root"), QStringLiteral("R0"), Text(zx::txt::ScreenNamePrefix) + QStringLiteral("0"), 4, 4);
        screen(0).InUse = 1; // a screen with a node is in use
        tree->setSelectedItem(tree->Item(2));
    }
    if (!tree->SelectedItem())
        tree->setSelectedItem(tree->Item(2));
    TreeNode *sel = tree->SelectedItem();
    TreeNode *scr = nullptr;
    // The screen comes from the selection: the screen node itself, a program's parent, an area's
    // grandparent, or else the first screen.
    if (model::KeyStarts(sel, u'R') && sel->Key() != QLatin1String("Root"))
        scr = sel;
    else if (model::KeyStarts(sel, u'c'))
        scr = sel->Parent();
    else if (model::KeyStarts(sel, u'm'))
        scr = sel->Parent() ? sel->Parent()->Parent() : nullptr;
    else
        scr = tree->Item(2);
    if (!scr)
        return out;
    // A screen with 255 children reports full and adds nothing.
    if (scr->Children() >= 255) {
        out.full = true;
        return out;
    }
    const int n = model::ScreenOfKey(scr->Key());
    setCurrentScreen(n);
    ScreenRecord &s = screen(n);
    ensureSlots(s);
    int slot = -1;
    for (int p = 0; p <= s.ProgramMax && p < s.Programs.size(); ++p) {
        if (s.Programs[p].PT != 0)
            continue;
        // Program keys carry no separator between screen and slot (screen 1
        // slot 13 and screen 11 slot 3 both give cR113): a slot whose key
        // exists already is passed over, so no key is ever made twice.
        const QString k = model::ProgramKey(scr->Key(), p);
        if (tree->Exists(k)) {
            out.skipped << Text(ptext::ProgramSlotTaken).arg(QString::number(p), QString::number(n), k);
            continue;
        }
        slot = p;
        break;
    }
    // With no free slot the result has no node and is not full; `skipped` may still list the slots
    // passed over.
    if (slot < 0)
        return out;
    ProgramRecord &r = s.Programs[slot];
    // The record is reset whole before its defaults are set.
    r = ProgramRecord(); // a slot used before keeps nothing of its old program
    r.PT = 1;
    r.PK = model::ProgramKey(scr->Key(), slot);
    r.PPK = scr->Key();
    r.PP = settings::defaultSchedule(now);
    r.PHB = 0;
    r.PHBT = 1;
    r.PHBH = 2;
    r.PHBST = 1;
    r.InnerLeft = 0;
    r.InnerTop = 0;
    // The program spans its own screen, also when the canvas still shows
    // another one (a program added with the root selected).
    r.InnerRight = qint16(s.Width > 0 ? std::min<qint32>(s.Width, 32767) : fallback.width());
    r.InnerBottom = qint16(s.Height > 0 ? std::min<qint32>(s.Height, 32767) : fallback.height());
    setCurrentProgram(slot);
    TreeNode *node = tree->Add(scr->Key(), r.PK, Text(zx::txt::ProgramNamePrefix) + QString::number(slot), 6, 6);
    node->setChecked(true);
    scr->setExpanded(true);
    tree->setSelectedItem(node);
    s.PC = qint16(s.PC + 1);
    out.node = node;
    emit programChanged(n, slot);
    return out;
}

TreeNode *ProjectModel::addLoadedProgram(const QString &screenKey, const QString &programKey)
{
    // With screen key "R1" and program key "cR113", the name text is "R113" with "R1" removed,
    // "13".
    QString text = programKey.mid(1);
    text.remove(screenKey);
    TreeNode *node = tree->Add(screenKey, programKey, Text(zx::txt::ProgramNamePrefix) + text, 6, 6);
    // The slot is read from the key's last `keep` characters behind a one-character prefix: 5 - 2
    // - 1 = 2, so "cR113" gives "x13".
    const int keep = int(programKey.size() - screenKey.size() - 1);
    setCurrentProgram(model::ScreenOfKey(QStringLiteral("x") + programKey.right(std::max(0, keep))));
    setCurrentScreen(model::ScreenOfKey(screenKey));
    tree->setSelectedItem(node);
    node->Parent()->setExpanded(true);
    // The screen's program count rises for every program loaded this way.
    currentScreenRecord().PC = qint16(currentScreenRecord().PC + 1);
    emit programChanged(m_currentScreen, m_currentProgram);
    return node;
}

void ProjectModel::addAreaNode(const QString &index, const QString &name, qint16 image, const QString &programKey)
{
    TreeNode *prog = nullptr;
    // A loaded area names its program: the current screen and program are set from that program's
    // node and its matching record. A missing node or one without a parent raises.
    if (!programKey.isEmpty()) {
        prog = tree->Find(programKey);
        if (!prog || !prog->Parent())
            raise(ErrInvalidArgument, programKey); // no such program node
        setCurrentScreen(model::ScreenOfKey(prog->Parent()->Key()));
        ScreenRecord &s = currentScreenRecord();
        for (int p = 0; p < s.Programs.size(); ++p)
            if (TrimRight(s.Programs[p].PK) == programKey) {
                setCurrentProgram(p);
                break;
            }
    } else {
        TreeNode *sel = tree->SelectedItem();
        // A new area goes under the selected program, or under the program holding the selected
        // area; any other selection raises.
        if (model::KeyStarts(sel, u'c'))
            prog = sel;
        else if (model::KeyStarts(sel, u'm'))
            prog = sel->Parent();
        if (!prog)
            raise(ErrObjectRequired);
    }
    TreeNode *node = tree->Add(prog->Key(), QStringLiteral("m_") + prog->Key() + u'_' + index, name, image, image);
    // The tag holds the element as text, which selection and the queries read back with toInt.
    node->Tag = index;
    prog->setExpanded(true);
    // A new area is selected; a loaded one is not (the load selects once at
    // its end, sparing the tree a selection change per area).
    if (programKey.isEmpty())
        tree->setSelectedItem(node);
    // The element is appended even when the program already lists it.
    m_programAreas[prog->Key()].append(index.toInt());
}

// ---- selection -------------------------------------------------------------
void ProjectModel::select(TreeNode *node)
{
    if (!node)
        return;
    // The model's state is set before the signal, so listeners see the new current screen, program
    // and area.
    setSelection(node);
    emit selected(node);
}

void ProjectModel::setSelection(TreeNode *node)
{
    if (!node)
        return;
    tree->setSelectedItem(node);
    const QString key = node->Key();
    // The first live area of a program in tree order (its children are in
    // the order they were added, as the tree's nodes are): only the
    // program's own nodes are visited.
    auto firstAreaOf = [this](const QString &programKey) -> ucLed * {
        TreeNode *prog = tree->Find(programKey);
        // A key that resolves to the root gives no area.
        if (!prog || prog->Index() == 1)
            return nullptr;
        for (int c = 0; c < prog->Children(); ++c) {
            TreeNode *n = prog->ChildAt(c);
            if (!model::KeyStarts(n, u'm'))
                continue;
            // Children are visited in order and the first one with a live control wins; other node
            // kinds are skipped.
            if (ucLed *a = area(n->Tag.toInt()))
                return a;
        }
        return nullptr;
    };
    auto slotOfKey = [](const ScreenRecord &s, const QString &programKey) {
        for (int p = 0; p < s.Programs.size(); ++p)
            if (TrimRight(s.Programs[p].PK) == programKey)
                return p;
        return -1;
    };

    // An area node sets the screen from its grandparent and the program from its parent, and
    // selects its own control, null if the control is gone.
    if (model::KeyStarts(node, u'm')) {
        TreeNode *prog = node->Parent();
        TreeNode *scr = prog ? prog->Parent() : nullptr;
        if (!scr)
            raise(ErrObjectRequired);
        setCurrentScreen(model::ScreenOfKey(scr->Key()));
        const int p = slotOfKey(currentScreenRecord(), prog->Key());
        if (p >= 0)
            setCurrentProgram(p);
        m_selectedArea = area(node->Tag.toInt());
    } else if (model::KeyStarts(node, u'c')) {
        m_selectedArea = nullptr;
        if (!node->Parent())
            raise(ErrObjectRequired);
        setCurrentScreen(model::ScreenOfKey(node->Parent()->Key()));
        const int p = slotOfKey(currentScreenRecord(), key);
        if (p >= 0)
            setCurrentProgram(p);
        if (node->Children() > 0)
            m_selectedArea = firstAreaOf(key);
    } else if (key != QLatin1String("Root") && model::KeyStarts(node, u'R')) {
        m_selectedArea = nullptr;
        setCurrentScreen(model::ScreenOfKey(key));
        const ScreenRecord &s = currentScreenRecord();
        if (node->Children() > 0) {
            for (int p = 0; p < s.Programs.size(); ++p)
                if (s.Programs[p].PT != 0 && TrimRight(s.Programs[p].PPK) == key) {
                    setCurrentProgram(p);
                    break;
                }
        }
        // A screen without programs keeps the current program slot, which
        // may lie outside this screen's table.
        if (node->Children() > 0)
            if (const ProgramRecord *p = currentProgramRecord())
                m_selectedArea = firstAreaOf(p->PK.trimmed());
    }
}

// ---- queries -------------------------------------------------------------------
QString ProjectModel::areaGroups() const
{
    QString out;
    // Groups appear in the tree's node order: programs holding areas 1 and 2, then 3, give "1|2-3"
    // once the leading '-' is cut off.
    for (int i = 2; i <= tree->Count(); ++i) {
        TreeNode *n = tree->Item(i);
        if (!model::KeyStarts(n, u'c') || n->Children() == 0)
            continue;
        out += u'-' + n->ChildAt(0)->Tag;
        for (int c = 1; c < n->Children(); ++c)
            out += u'|' + n->ChildAt(c)->Tag;
    }
    return out.mid(1);
}

ProjectModel::CenterRect ProjectModel::centerRect(const ucLed *area)
{
    CenterRect r;
    const int w = area->width(), h = area->height();
    // Halves are integer: a width of 5 gives halfWidth 2 and a centre at x + 2.
    r.x = area->x() + w / 2;
    r.y = area->y() + h / 2;
    r.halfWidth = w / 2;
    r.halfHeight = h / 2;
    return r;
}

qint16 ProjectModel::defaultExtent(qint32 val, const QString &axis) const
{
    const QString a = axis.toUpper();
    const ScreenRecord &s = currentScreenRecord();
    // Simple models use the whole canvas height or width and ignore `val`; an axis other than H or
    // W returns `val` unchanged.
    if (area::IsSimpleModel(s.CurType)) {
        if (a == QLatin1String("H"))
            return qint16(canvas->height());
        if (a == QLatin1String("W"))
            return qint16(canvas->width());
        return qint16(val);
    }
    if (currentProgram() < 0 || currentProgram() >= s.Programs.size())
        return qint16(val);
    const ProgramRecord &r = s.Programs[currentProgram()];
    if (a == QLatin1String("H"))
        return qint16(std::min<qint32>(val, r.InnerBottom - r.InnerTop));
    if (a == QLatin1String("W"))
        return qint16(std::min<qint32>(val, r.InnerRight - r.InnerLeft));
    return qint16(val);
}

QString ProjectModel::findOverlap() const
{
    const QStringList groups = areaGroups().split(u'-', Qt::SkipEmptyParts);
    for (const QString &g : groups) {
        const QStringList ids = g.split(u'|');
        for (int j = 0; j < ids.size(); ++j) {
            const ucLed *a = area(ids[j].toInt());
            if (!a)
                continue;
            const CenterRect rj = centerRect(a);
            for (int k = j + 1; k < ids.size(); ++k) {
                const ucLed *b = area(ids[k].toInt());
                if (!b)
                    continue;
                const CenterRect rk = centerRect(b);
                // Two areas overlap only when both centre gaps are below their summed halves, so
                // areas that share just an edge do not count. The first area of an overlapping
                // pair, in group order, is returned.
                if (std::abs(rj.x - rk.x) < rj.halfWidth + rk.halfWidth
                    && std::abs(rj.y - rk.y) < rj.halfHeight + rk.halfHeight)
                    return ids[j];
            }
        }
    }
    return QString();
}

QString ProjectModel::fixPlayTypes()
{
    // At most one program changes per call: the first used program on a screen in use with no
    // content area lacking `showsTime`, and not already of type 3, becomes type 3 and its key is
    // returned.
    for (int n = 0; n < ScreenCount; ++n) {
        ScreenRecord &s = (*m_screens)[size_t(n)];
        if (s.InUse != 1)
            continue;
        for (int p = 0; p <= s.ProgramMax && p < s.Programs.size(); ++p) {
            ProgramRecord &r = s.Programs[p];
            if (r.PT == 0)
                continue;
            bool ends = false;
            for (int id : areasOf(TrimRight(r.PK)))
                if (const ucLed *a = area(id)) {
                        const int k = a->CtrlStyle();
                        if (IsContentKind(k) && !KindHas(k, &ContentKindInfo::showsTime))
                            ends = true;
                    }
            if (r.PT != 3 && !ends) {
                r.PT = 3;
                return TrimRight(r.PK);
            }
        }
    }
    return QString();
}

qint16 ProjectModel::screenOfArea(int idx) const
{
    // A match is a node whose key is "m_" plus its parent's key plus the element; the screen comes
    // from the grandparent. When none matches, 0 is returned, the same as screen 0.
    for (int i = 2; i <= tree->Count(); ++i) {
        TreeNode *n = tree->Item(i);
        TreeNode *p = n->Parent();
        if (!p || !p->Parent())
            continue;
        if (n->Key() == QStringLiteral("m_") + p->Key() + u'_' + QString::number(idx))
            return qint16(model::ScreenOfKey(p->Parent()->Key()));
    }
    return 0;
}

qint16 ProjectModel::programSlot(const QString &strKey) const
{
    const ScreenRecord &s = currentScreenRecord();
    // Only slots up to ProgramMax are searched; no match gives 0, the same as slot 0.
    for (int p = 0; p <= s.ProgramMax && p < s.Programs.size(); ++p)
        if (TrimRight(s.Programs[p].PK) == strKey)
            return qint16(p);
    return 0;
}

qint16 ProjectModel::childStyle(const TreeNode *programNode) const
{
    if (!programNode)
        return -1;
    const int n = programNode->Children();
    auto clock = [&](int i) {
        const ucLed *a = area(programNode->ChildAt(i)->Tag.toInt());
        return a && isClockKind(a->CtrlStyle());
    };
    // One child gives 0 for a clock and 1 otherwise; two give 2 if either is a clock and 3
    // otherwise; three give 4; no children, more than three, or a null node give -1.
    switch (n) {
    case 1: return clock(0) ? 0 : 1;
    case 2: return clock(0) || clock(1) ? 2 : 3;
    case 3: return 4;
    default: return -1;
    }
}

} // namespace zx
