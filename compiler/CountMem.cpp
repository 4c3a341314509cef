// CountMem: the memory estimate of the current screen or of one area.
#include "compiler/Compiler.h"
#include "project/ProjectModel.h"
#include "compiler/CompilerCommon.h"

#include "app/globals.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "project/TreeView.h"

#include <QFileInfo>
#include <QSet>
#include <limits>

namespace zx {

using namespace compiler;

namespace {

bool isSimpleCard(const ScreenRecord &scr) { return scr.CurType == 17 || scr.CurType == 80; }

// The screen's values an area's estimate depends on.
void applyScreenValues(ucLed &a, const ScreenRecord &scr)
{
    a.iSM = scr.LedSMFS;
    a.iSMMX = scr.LedSMFSMX;
    a.ControlType = scr.CurType;
    a.setDoubleColor(scr.LedType);
}

// One area's share of the screen's estimate, with the screen's values copied
// into the area first. A subtitle keeps the message it showed.
qint64 screenShare(CompilerHost &host, ucLed &a, const ScreenRecord &scr)
{
    applyScreenValues(a, scr);
    if (!isSimpleCard(scr) && a.CtrlStyle() == KindSubtitle) {
        const qint16 shown = a.CurMsgIdx();
        const qint64 n = a.GetBytesCnt(host.areaData());
        a.ShowMsg(shown);
        return n;
    }
    return a.GetBytesCnt(host.areaData());
}

// The programs' backgrounds and the image's fixed part.
qint64 backgroundsAndHead(CompilerHost &host, const ScreenRecord &scr)
{
    qint64 sum = 0;
    for (const ProgramRecord &rec : scr.Programs) {
        if (!rec.PBKGIF || rec.PT == 0 || !QFileInfo(rec.PBKPATH).isFile())
            continue;
        ucLed &bk = host.backgroundArea();
        bk.iSM = scr.LedSMFS;
        bk.iSMMX = scr.LedSMFSMX;
        bk.ControlType = scr.CurType;
        bk.setDoubleColor(scr.LedType);
        if (isGifFile(rec.PBKPATH)) {
            bk.setCtrlStyle(KindAnimation);
            if (bk.LoadAnimatedGIF_File(rec.PBKPATH))
                sum += bk.GetBytesCnt(host.areaData());
        } else {
            bk.setCtrlStyle(KindPicture);
            try {
                bk.LoadPic(rec.PBKPATH);
            } catch (const RuntimeError &) {
                continue; // a damaged picture adds nothing, like a GIF that does not load
            }
            sum += bk.GetBytesCnt(host.areaData());
        }
    }
    return sum + 4 + (scr.CurType == 80 ? 512 : 10240);
}

qint32 checkedTotal(qint64 sum)
{
    if (sum > std::numeric_limits<qint32>::max())
        raise(ErrOverflow); // the screen's estimate passes 2 GB
    return qint32(sum);
}

} // namespace

std::optional<qint32> CountMem(CompilerHost &host, int idx)
{
    if (!host.liveChecks() && IsSending == 0)
        return std::nullopt;
    if (idx != -1) {
        ucLed *a = host.area(idx);
        if (!a)
            raise(ErrSubscript, QString::number(idx)); // no such area
        return a->GetBytesCnt(host.areaData());
    }
    const ScreenRecord &scr = host.project().currentScreenRecord();
    const bool simple = isSimpleCard(scr);
    qint64 sum = 0;
    bool clockSeen = false;
    for (TreeNode *node : host.tree().Nodes()) {
        if (!isAreaOf(node, host.project().currentScreen()))
            continue;
        ucLed *a = host.area(areaIndex(node));
        if (!a)
            continue;
        // a card with a fixed layout shows one dial for all its programs
        if (simple && a->CtrlStyle() == KindAnalogClock) {
            if (!clockSeen)
                sum += screenShare(host, *a, scr);
            else
                applyScreenValues(*a, scr);
            clockSeen = true;
        } else {
            sum += screenShare(host, *a, scr);
        }
    }
    return checkedTotal(sum + backgroundsAndHead(host, scr));
}

// ---- the tally --------------------------------------------------------------------

void MemoryTally::reset()
{
    m_valid = false;
    m_bytes.clear();
    m_pending.clear();
}

void MemoryTally::mark(int index)
{
    if (m_valid)
        m_pending.insert(index);
}

void MemoryTally::forget(int index)
{
    if (!m_valid)
        return;
    m_bytes.remove(index);
    m_pending.remove(index);
}

std::optional<qint32> MemoryTally::screenTotal(CompilerHost &host)
{
    if (!host.liveChecks() && IsSending == 0)
        return std::nullopt;
    const ScreenRecord &scr = host.project().currentScreenRecord();
    const int screen = host.project().currentScreen();
    const QVector<qint32> key{screen, scr.CurType, scr.LedSMFS, scr.LedSMFSMX, scr.LedType};
    // A card with a fixed layout counts one dial for the screen: counted whole.
    if (isSimpleCard(scr)) {
        reset();
        return CountMem(host, -1);
    }
    if (!m_valid || key != m_key) {
        reset();
        for (TreeNode *node : host.tree().Nodes()) {
            if (!isAreaOf(node, screen))
                continue;
            const int idx = areaIndex(node);
            if (ucLed *a = host.area(idx))
                m_bytes.insert(idx, screenShare(host, *a, scr));
        }
        m_key = key;
        m_valid = true;
    } else {
        // An area is the screen's when its program's node hangs under the
        // screen's node.
        const QString screenKey = QStringLiteral("R%1").arg(screen);
        for (int idx : std::as_const(m_pending)) {
            ucLed *a = host.area(idx);
            const TreeNode *program = a ? host.tree().Find(a->PKey()) : nullptr;
            if (program && program->Parent() && program->Parent()->Key() == screenKey)
                m_bytes.insert(idx, screenShare(host, *a, scr));
            else
                m_bytes.remove(idx);
        }
    }
    m_pending.clear();
    qint64 sum = 0;
    for (qint64 n : std::as_const(m_bytes))
        sum += n;
    return checkedTotal(sum + backgroundsAndHead(host, scr));
}

} // namespace zx
