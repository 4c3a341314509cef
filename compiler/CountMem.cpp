// CountMem: the memory estimate of the current screen or of one area.
#include "compiler/Compiler.h"
#include "project/ProjectModel.h"
#include "compiler/CompilerCommon.h"

#include "app/globals.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "project/TreeView.h"

#include <QFileInfo>
#include <limits>

namespace zx {

using namespace compiler;

std::optional<qint32> CountMem(CompilerHost &host, int idx)
{
    if (!host.liveChecks() && IsSending == 0)
        return std::nullopt;
    if (idx != -1) {
        ucLed *a = host.area(idx);
        if (!a)
            raise(ErrSubscript, QStringLiteral("No area %1 in the project").arg(idx));
        return a->GetBytesCnt();
    }
    const ScreenRecord &scr = host.project().currentScreenRecord();
    const bool simple = scr.CurType == 17 || scr.CurType == 80;
    qint64 sum = 0;
    bool clockSeen = false;
    for (TreeNode *node : host.tree().Nodes()) {
        if (!isAreaOf(node, host.project().currentScreen()))
            continue;
        ucLed *a = host.area(areaIndex(node));
        if (!a)
            continue;
        a->iSM = scr.LedSMFS;
        a->iSMMX = scr.LedSMFSMX;
        a->ControlType = scr.CurType;
        a->setDoubleColor(scr.LedType);
        if (simple && a->CtrlStyle() == 3) {
            if (!clockSeen)
                sum += a->GetBytesCnt();
            clockSeen = true;
        } else if (!simple && a->CtrlStyle() == 1) {
            const qint16 shown = a->CurMsgIdx();
            sum += a->GetBytesCnt();
            a->ShowMsg(shown);
        } else {
            sum += a->GetBytesCnt();
        }
    }
    for (const ProgramRecord &rec : scr.Programs) {
        if (!rec.PBKGIF || rec.PT == 0 || !QFileInfo(rec.PBKPATH).isFile())
            continue;
        ucLed &bk = host.backgroundArea();
        bk.iSM = scr.LedSMFS;
        bk.iSMMX = scr.LedSMFSMX;
        bk.ControlType = scr.CurType;
        bk.setDoubleColor(scr.LedType);
        if (isGifFile(rec.PBKPATH)) {
            bk.setCtrlStyle(5);
            if (bk.LoadAnimatedGIF_File(rec.PBKPATH))
                sum += bk.GetBytesCnt();
        } else {
            bk.setCtrlStyle(2);
            try {
                bk.LoadPic(rec.PBKPATH);
            } catch (const RuntimeError &) {
                continue; // a damaged picture adds nothing, like a GIF that does not load
            }
            sum += bk.GetBytesCnt();
        }
    }
    sum += 4 + (scr.CurType == 80 ? 512 : 10240);
    if (sum > std::numeric_limits<qint32>::max())
        raise(ErrOverflow, QStringLiteral("The screen's estimate passes 2 GB"));
    return qint32(sum);
}

} // namespace zx
