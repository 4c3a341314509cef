// The area commands: new areas, delete, push, copy and paste.
#include "app/errorlog.h"
#include "ui/main/AreaCommands.h"

#include "app/contentnumbers.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"
#include "comm/ModelTable.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "project/AreaFactory.h"
#include "project/MediaFiles.h"
#include "project/ModelServices.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"
#include "ui/main/UserNotices.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace zx {

namespace {

bool keyIs(const TreeNode *n, QChar c) { return n && !n->Key().isEmpty() && n->Key()[0] == c; }

// Deletes a media file of an area when it lies directly in one of the
// program's two media folders.
void deleteMedia(const QString &path)
{
    const QString p = path.trimmed();
    // A blank path deletes nothing; the path is trimmed first, so surrounding spaces do not stop a
    // match.
    if (p.isEmpty())
        return;
    const QFileInfo fi(p);
    const QString dir = fi.path();
    const QString base = folder::inProgramFolder(QStringLiteral("Project"));
    // The file's own folder must equal Project/TMP or Project/IMG exactly, so a file in a
    // subfolder of either, or anywhere else, is never removed.
    if ((dir == base + QStringLiteral("/TMP") || dir == base + QStringLiteral("/IMG")) && fi.exists())
        QFile::remove(p);
}

} // namespace

AreaCommands::AreaCommands(ProjectModel &model, Host &host) : m_model(model), m_host(host) {}

// ---- new areas -------------------------------------------------------------------
void AreaCommands::add(int kind)
{
    // A kind outside the content kinds raises before the model or tree is touched.
    if (!IsContentKind(kind))
        zx::raise(ErrSubscript);
    ProjectModel &model = m_model;
    // This runs before any check below reads the canvas or the tree.
    model.create(m_host.dialogParent());

    // Checks and the target program.
    if (kind == KindDigitalClock && (model.canvas->width() < 64 || model.canvas->height() < 16)) {
        m_host.notices().message(Text(txt::ScreenTooShortForTime));
        return;
    }
    TreeNode *sel = model.tree->SelectedItem();
    // With nothing selected, tree item 1 stands in for the selection.
    if (!sel)
        sel = model.tree->Item(1);
    // Root selected: with no screen, screen R0 is added and marked in use before a program is
    // added; with an empty first screen, only a program is added; otherwise the first program of
    // the first screen becomes current.
    if (sel->Key() == QLatin1String("Root")) {
        if (sel->Children() == 0) {
            model.tree->Add(QStringLiteral("Root"), QStringLiteral("R0"), Text(txt::ScreenNamePrefix) + QStringLiteral("0"), 4, 4);
            if (model.screen(0).InUse != 1)
                model.screen(0).InUse = 1;
            m_host.addProgram();
        } else if (sel->Child()->Children() == 0) {
            m_host.addProgram();
        } else {
            // The first screen holds programs already: its first program
            // takes the area.
            TreeNode *prog = sel->Child()->Child();
            model.setCurrentScreen(zx::model::ScreenOfKey(sel->Child()->Key()));
            model.setCurrentProgram(model.programSlot(prog->Key()));
            model.tree->setSelectedItem(prog);
        }
    } else if (zx::model::KeyStarts(sel, u'R') || zx::model::KeyStarts(sel, u'r')) {
        if (sel->Children() == 0) {
            m_host.addProgram();
        } else if (sel->Children() == 1) {
            model.tree->setSelectedItem(sel->Child());
        } else {
            m_host.notices().message(Text(txt::SelectProgramFirst));
            return;
        }
    }
    // When the program cannot take the kind, the area goes into a new program; the hint, whose
    // text depends on the screen type, is shown only while ShowMsg is 0.
    if (!canTake(kind)) {
        const qint16 type = model.currentScreenRecord().CurType;
        if (ShowMsg == 0) {
            MsgText = Text(type == 80 ? 626 : type == 17 ? 624 : 625);
            m_host.notices().hint(MsgText);
        }
        m_host.addProgram();
    }

    // The selection is read again because the steps above may have changed it; an area node stands
    // for its parent program, and anything else that is not a program raises.
    sel = model.tree->SelectedItem();
    TreeNode *progNode = zx::model::KeyStarts(sel, u'c') ? sel : (sel ? sel->Parent() : nullptr);
    if (!zx::model::KeyStarts(progNode, u'c'))
        zx::raise(ErrObjectRequired);

    // The model makes the area; the window then shows it.
    ProjectModel::AreaRequest request;
    request.kind = kind;
    request.program = progNode;
    // Areas are drawn at once only after the window has been activated.
    request.drawNow = m_host.windowActivated();
    const int i = model.addArea(request);
    // An index below 1 means no area was made, so nothing is pressed or shown.
    if (i < 1)
        return;
    // With live checks the new area is pressed as a click would press it, which also fills its
    // panel.
    if (model.liveChecks) {
        m_host.fillAreaPanel();
        m_host.pressArea(i);
    } else if (ucLed *a = model.area(i)) {
        // Not pressed, but fitted as a press would fit it: the area's size
        // must not depend on the live checks, nor change at its first reopen
        // (the reopen presses the first area).
        const QRect r = canvas::ReSetCtrlWidth(a->geometry(), model.canvas->size(), m_host.programBounds().top);
        if (r != a->geometry())
            model.placeArea(i, r);
    }
    if (!m_host.unattended())
        m_host.showProgramAreas(qint16(i));
}

bool AreaCommands::canTake(int kind)
{
    ProjectModel &model = m_model;
    TreeNode *sel = model.tree->SelectedItem();
    // A selected area is replaced by its program, both here and in the tree's selection, which is
    // a side effect on the caller.
    if (zx::model::KeyStarts(sel, u'm') && sel->Parent()) {
        sel = sel->Parent();
        model.tree->setSelectedItem(sel);
    }
    const ScreenRecord &s = model.currentScreenRecord();
    const bool isProgram = zx::model::KeyStarts(sel, u'c');
    // Only a program node counts its areas; any other selection counts as zero.
    const int areas = isProgram ? sel->Children() : 0;
    // On type 17 a second area must differ in clock-ness from the first: with a clock first,
    // another clock is refused and a non-clock is accepted, up to the two-area limit checked
    // below.
    if (s.CurType == 17 && areas > 0) {
        const ucLed *first = model.area(sel->ChildAt(0)->Tag.toInt());
        const int k = first ? first->CtrlStyle() : 0;
        if (ProjectModel::isClockKind(k) == ProjectModel::isClockKind(kind))
            return false;
    }
    // Type 80 allows one area per program.
    if (s.CurType == 80 && areas > 0)
        return false;
    if (s.CurType == 17 && areas >= 2)
        return false;
    if (!isProgram)
        return true;
    // Other programs are limited by the screen's AreaMax.
    return areas < s.AreaMax;
}

// ---- delete ------------------------------------------------------------------------------
bool AreaCommands::deleteSelected()
{
    ProjectModel &model = m_model;
    TreeNode *N = model.tree->SelectedItem();
    if (!N)
        zx::raise(ErrObjectRequired);
    // The held node is let go when it is the one being deleted, even when the node turns out to be
    // the root or a screen.
    if (N->Index() == m_heldNode)
        forgetHeldNode();
    if (keyIs(N, u'R'))
        return false;
    ScreenRecord *screen = nullptr;
    if (keyIs(N, u'm')) {
        TreeNode *P = N->Parent();
        // The area is selected first, so that currentScreenRecord is the record of the area's own
        // screen.
        m_model.select(N);
        screen = &model.currentScreenRecord();
        const int idx = ToInt(N->Tag);
        ucLed *area = model.area(idx);
        if (area) {
            const int kind = area->CtrlStyle();
            // On a simple model, deleting a clock from a program of two areas stretches the
            // remaining area to the full canvas width, keeping its top and height.
            if (IsSimpleModel(screen->CurType) && P->Children() == 2 && KindHas(kind, &ContentKindInfo::clock)) {
                TreeNode *other = N->Previous() ? N->Previous() : N->Next();
                if (ucLed *o = other ? model.area(ToInt(other->Tag)) : nullptr)
                    o->setGeometry(0, o->y(), model.canvas->width(), o->height());
            }
            if (KindHas(kind, &ContentKindInfo::ownsMedia))
                deleteMedia(area->Loc());
            if (KindHas(kind, &ContentKindInfo::contentNamesFiles))
                for (const QString &page : area->PrtMsg().split(u'|'))
                    deleteMedia(page);
            model.unloadArea(idx);
        }
        model.selectArea(nullptr);
        m_host.forgetPositionArea();
        TreeNode *T = nullptr;
        const QString name = N->Text();
        // The next selection is the previous sibling; a first child falls back to the program's
        // new first area, or to the program itself when it is left empty. The content number is
        // freed before the node goes.
        if (!N->Previous()) {
            T = P;
            FreeContentNumber(name);
            model.tree->Remove(N);
            if (P->Children() > 0)
                T = P->Child();
        } else {
            T = N->Previous();
            FreeContentNumber(name);
            model.tree->Remove(N);
        }
        // The parent is selected before the node so that the current screen and program follow the
        // new selection.
        if (T->Parent())
            m_model.select(T->Parent());
        m_model.select(T);
        screen->CC = qint16(screen->CC - 1);
        return true;
    }
    // Keys other than area, program or screen do nothing but still count as done.
    if (!keyIs(N, u'c'))
        return true;
    TreeNode *S = N->Parent();
    screen = &model.currentScreenRecord();
    auto freeRecord = [&] {
        // Only the first record whose trimmed key matches is cleared and counted off PC; with no
        // match, PC stays as it was.
        for (ProgramRecord &r : screen->Programs)
            if (zx::model::TrimRight(r.PK) == N->Key()) {
                r.PT = 0;
                screen->PC = qint16(screen->PC - 1);
                break;
            }
    };
    if (N->Children() > 0) {
        // Answering No leaves the program and its areas alone, but the content numbers are still
        // rebuilt and true is returned.
        const MsgResult a = m_host.notices().box(Text(txt::DeleteProgramQuestion), MsgIcon::Question, MsgButtons::YesNo);
        if (a == MsgResult::Yes) {
            // The walk runs from the last item down to item 2, so removing a node never shifts the
            // indices still to be visited.
            for (int k = model.tree->Count(); k >= 2; --k) {
                TreeNode *node = model.tree->Item(k);
                if (!node || !node->Parent() || node->Parent()->Key() != N->Key())
                    continue;
                const int idx = ToInt(node->Tag);
                model.unloadArea(idx);
                model.selectArea(nullptr);
                m_host.forgetPositionArea();
                model.tree->Remove(node);
                screen->CC = qint16(screen->CC - 1);
            }
            // Empty slots at the end of the area list are dropped, keeping at least one entry.
            while (model.areas.size() > 1 && !model.areas.last())
                model.areas.removeLast();
            freeRecord();
            TreeNode *T = N->Previous() ? N->Previous() : S;
            model.tree->Remove(N);
            if (T->Parent())
                m_model.select(T->Parent());
            m_model.select(T);
        }
        // The content numbers of the removed areas are not freed one by one, so they are rebuilt
        // from the whole tree.
        RebuildContentNumbers(*model.tree);
        return true;
    }
    freeRecord();
    // An empty program goes straight away; the selection moves to the previous program's last
    // area, else to the previous program, else to tree item 1.
    TreeNode *T = model.tree->Item(1);
    if (TreeNode *prev = N->Previous()) {
        T = prev;
        if (prev->Children() > 0)
            T = prev->ChildAt(prev->Children() - 1);
    }
    model.tree->Remove(N);
    if (T->Index() == 1) {
        m_model.select(T);
    } else {
        m_model.select(T->Parent());
        m_model.select(T);
    }
    return true;
}

// ---- pushing against the neighbours ------------------------------------------------------
int AreaCommands::stopPosition(ucLed *area, int direction) const
{
    // Directions 1 and 2 are up and down, 3 and 4 are left and right, judged against the other
    // areas of the program and the program's bounds.
    return canvas::GetPos(area->geometry(), m_host.neighbours(area), direction, false, m_host.programBounds());
}

bool AreaCommands::align(int direction)
{
    ucLed *a = m_model.selectedArea();
    if (!a) {
        m_host.notices().box(Text(txt::SelectAreaFirst), MsgIcon::None, MsgButtons::Ok);
        return false;
    }
    const qint16 v = qint16(stopPosition(a, direction));
    // Up and down change only the area's top; left and right change only its left.
    if (direction <= 2)
        a->move(a->x(), v);
    else
        a->move(v, a->y());
    m_host.showProgramAreas(qint16(m_model.indexOfArea(a)));
    return true;
}

// ---- copy and paste ---------------------------------------------------------------
void AreaCommands::copy(int srcIdx, int desIdx)
{
    // Index 0 means the copy buffer on either side; a missing area on either side raises.
    ucLed *S = srcIdx == 0 ? m_model.copyBuffer : m_model.area(srcIdx);
    ucLed *D = desIdx == 0 ? m_model.copyBuffer : m_model.area(desIdx);
    if (!S || !D)
        zx::raise(ErrObjectRequired);
    // The 12-digit time stamp and the running copy serial are handed to copyArea together with
    // whether the target is the copy buffer.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));
    areas::copyArea(*S, *D, D == m_model.copyBuffer, stamp, m_copySerial, m_host.richText());
}

void AreaCommands::pasteArea(int srcIdx)
{
    ProjectModel &model = m_model;
    ucLed *S = srcIdx == 0 ? model.copyBuffer : model.area(srcIdx);
    if (!S)
        zx::raise(ErrObjectRequired);
    const int kind = S->CtrlStyle();
    // A copy buffer that holds no content kind makes paste do nothing.
    if (!IsContentKind(kind))
        return; // nothing with a kind was copied
    // add picks or makes the program and selects the new area, which is how its index is found
    // here.
    add(kind);
    const int i = model.indexOfArea(model.selectedArea());
    if (i < 1)
        return;
    copy(srcIdx, i);
    // The copy takes the source's left and size, but stays inside its own
    // program: a source from a larger screen would lie beyond this one.
    ucLed *a = model.areas[i];
    const ScreenRecord &s = model.currentScreenRecord();
    if (model.currentProgram() >= 0 && model.currentProgram() < s.Programs.size()) {
        const ProgramRecord &p = s.Programs[model.currentProgram()];
        // Example: with an inner right of 128, an inner left of 0 and a width of 160, the left
        // becomes max(0, -32) = 0 and the width min(160, 128) = 128.
        if (a->x() + a->width() > p.InnerRight) {
            const int left = std::max<int>(p.InnerLeft, p.InnerRight - a->width());
            a->setGeometry(left, a->y(), std::max(0, std::min<int>(a->width(), p.InnerRight - left)), a->height());
        }
        if (a->y() + a->height() > p.InnerBottom) {
            const int top = std::max<int>(p.InnerTop, p.InnerBottom - a->height());
            a->setGeometry(a->x(), top, a->width(), std::max(0, std::min<int>(a->height(), p.InnerBottom - top)));
        }
    }
    m_host.pressArea(i);
}

void AreaCommands::pasteProgram(int node)
{
    ProjectModel &model = m_model;
    try {
        if (DebugMode == 1)
            m_host.notices().message(QStringLiteral("1"));
        // Nothing is pasted unless some node is held, even though the node pasted is the one
        // passed in.
        if (m_heldNode == -1)
            return;
        TreeNode *P = model.tree->Item(node);
        if (!zx::model::KeyStarts(P, u'c') || !P->Parent())
            return;
        // The source's areas are listed before addProgram changes the tree.
        const QVector<int> areas = model.areasOf(P);
        const int before = model.tree->Count();
        m_host.addProgram();
        if (model.tree->Count() == before)
            return; // no program was added: nothing may be written into another
        // After addProgram the new program is the current screen and slot.
        const qint16 dstScreen = model.currentScreen(), dstSlot = model.currentProgram();
        const QString parentKey = P->Parent()->Key();
        const int srcSlot = zx::model::SlotOfProgramKey(P->Key(), parentKey);
        const ScreenRecord &srcScreen = model.screen(zx::model::ScreenOfKey(parentKey));
        if (srcSlot >= 0 && srcSlot < srcScreen.Programs.size()) {
            // The source record is copied into a local first, because source and target may lie in
            // the same screen's program list.
            const ProgramRecord src = srcScreen.Programs[srcSlot];
            ProgramRecord &d = model.screen(dstScreen).Programs[dstSlot];
            d.InnerBottom = src.InnerBottom;
            d.InnerRight = src.InnerRight;
            d.InnerLeft = src.InnerLeft;
            d.InnerTop = src.InnerTop;
            d.PBKPATH = src.PBKPATH;
            d.PBKFX = src.PBKFX;
            d.PBKXH = src.PBKXH;
            d.PBKZSD = src.PBKZSD;
            d.PBKGIF = src.PBKGIF;
            d.PHB = src.PHB;
            d.PHBBC = src.PHBBC;
            d.PHBH = src.PHBH;
            d.PHBS = src.PHBS;
            d.PHBST = src.PHBST;
            d.PHBT = src.PHBT;
            d.PHBY = src.PHBY;
            d.PP = src.PP;
            d.PT = src.PT;
            // A program pasted onto a smaller screen keeps its bounds only as
            // far as that screen reaches; its areas are placed inside them.
            const ScreenRecord &dst = model.screen(dstScreen);
            // The bounds are capped at the target screen's size and at 32767, the qint16 limit;
            // for example, an inner right of 128 on a screen 96 wide becomes 96.
            if (dst.Width > 0 && d.InnerRight > dst.Width)
                d.InnerRight = qint16(std::min<qint32>(dst.Width, 32767));
            if (dst.Height > 0 && d.InnerBottom > dst.Height)
                d.InnerBottom = qint16(std::min<qint32>(dst.Height, 32767));
            // The left and top are pulled in so that they never pass the capped right and bottom.
            d.InnerLeft = std::min(d.InnerLeft, d.InnerRight);
            d.InnerTop = std::min(d.InnerTop, d.InnerBottom);
        }
        // Each area goes into the new program, which add finds selected.
        for (int a : areas)
            pasteArea(a);
    } catch (const RuntimeError &e) {
        m_host.notices().message(ErrorDescription(e));
    }
}

void AreaCommands::pasteScreen(int node)
{
    ProjectModel &model = m_model;
    TreeNode *src = model.tree->Item(node);
    // Only screen nodes are pasted, never the Root.
    if (!zx::model::KeyStarts(src, u'R') || src->Key() == QLatin1String("Root"))
        return;
    int slot = -1;
    // The new screen takes the first slot that is not in use and has no tree node; with none free,
    // nothing happens.
    for (int n = 0; n < ScreenCount; ++n)
        if (model.screen(n).InUse != 1 && !model.tree->Exists(QStringLiteral("R%1").arg(n))) {
            slot = n;
            break;
        }
    if (slot < 0)
        return;
    ScreenRecord rec = model.screen(zx::model::ScreenOfKey(src->Key()));
    // The new screen starts without programs: they are pasted one by one.
    for (ProgramRecord &p : rec.Programs)
        p = ProgramRecord();
    rec.PC = 0;
    rec.CC = 0;
    rec.InUse = 1;
    rec.CtrName = Text(txt::ScreenNamePrefix) + QString::number(slot);
    model.screen(slot) = rec;
    Settings.Scs = qint16(Settings.Scs + 1);
    TreeNode *scr = model.tree->Add(QStringLiteral("Root"), QStringLiteral("R%1").arg(slot), rec.CtrName, 4, 4);
    model.setCurrentScreen(slot);
    m_model.select(scr);
    QVector<int> programs;
    // The program indices are collected before any paste changes the tree.
    for (int c = 0; c < src->Children(); ++c)
        programs << src->ChildAt(c)->Index();
    for (int idx : programs) {
        // The new screen is selected again before each program, so that addProgram adds the
        // program to it; each paste still needs a held node.
        model.tree->setSelectedItem(scr);
        pasteProgram(idx);
    }
}

} // namespace zx
