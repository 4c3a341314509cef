// MakeNewData and MakeBAData: the area pass over the current screen, the
// border and background pass, and the hand-over to the image layouts.
#include "app/errorlog.h"
#include "compiler/BADataImage.h"
#include "compiler/BorderData.h"
#include "compiler/Compiler.h"
#include "project/ProjectModel.h"
#include "compiler/CompilerCommon.h"
#include "compiler/NewDataImage.h"

#include "app/globals.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "areadata/AreaData.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "project/TreeView.h"

#include <QFileInfo>
#include <QHash>
#include <cmath>

namespace zx {

using namespace compiler;

QDateTime CompilerHost::now() { return clock::now(); }
QString CompilerHost::text(int slot) { return Text(slot); }
AreaDataSource &CompilerHost::areaData() { return m_areaData ? *m_areaData : areadata::areaDataBuilders(); }

namespace {

CompileResult failed(const RuntimeError &e)
{
    CompileResult r;
    r.errNumber = e.number();
    r.error = ErrorDescription(e);
    return r;
}

// Calls fn for every program node of the screen that has areas and
// a program record in use, in tree order: the programs an image holds.
template <typename Fn>
void forEachCompiledProgram(const QVector<TreeNode *> &nodes, int screen, const ScreenRecord &scr, Fn fn)
{
    for (int i = 1; i < nodes.size(); ++i) {
        TreeNode *node = nodes[i];
        if (!isProgramOf(node, screen) || node->Children() == 0)
            continue;
        const int r = recordIndex(scr, node->Key());
        if (r < 0 || scr.Programs[r].PT == 0)
            continue;
        fn(node, r, scr.Programs[r]);
    }
}

ucLed &areaAt(CompilerHost &host, int index)
{
    ucLed *a = index >= 0 ? host.area(index) : nullptr;
    if (!a)
        raise(ErrSubscript, QString::number(index)); // no such area
    return *a;
}

// Asks an area for its bytes; an area that gives none stops the compile with
// a text that names the area and, when the area knows it, why.
QByteArray areaBytes(CompilerHost &host, ucLed &a, int index)
{
    QByteArray b = a.GetPoints(host.areaData());
    if (b.isEmpty()) {
        const TreeNode *node = areaNodeOf(host.tree(), index);
        raiseTold(ErrSubscript,
                  host.text(ptext::AreaGaveNoData).arg(node ? node->Text() : QString(), a.lastError).trimmed());
    }
    return b;
}

void copyScreenValues(ucLed &a, const ScreenRecord &scr)
{
    a.iSM = scr.LedSMFS;
    a.iSMMX = scr.LedSMFSMX;
    a.ControlType = scr.CurType;
    a.setDZData(scr.LedPnt);
    a.setDoubleColor(scr.LedType);
    a.setSJJX(scr.LedJX);
}

// The screen's size and wiring as both image layouts (NewDataScreen,
// BADataScreen) carry them.
template <typename Model>
void copyScreenFields(Model &model, const ScreenRecord &scr)
{
    model.W = scr.Width;
    model.H = scr.Height;
    model.CDP = scr.LedType;
    model.IOE = scr.LedOE;
    model.SWRG = scr.LedJX;
    model.SMFS = scr.LedSMFS;
    model.HSX = scr.LedH;
}

// Calls fn(program node, area index, area) for every area node of the current
// screen in tree order. An area that fails is put back as it was before fn
// ran, and the failure goes on to the caller. Afterwards, failed or not, the
// last area reached is the selected one and its program the current one, as
// the tree shows after a compile.
template <typename Fn>
void forEachScreenArea(CompilerHost &host, const QVector<TreeNode *> &nodes, Fn fn)
{
    TreeNode *lastProgram = nullptr;
    ucLed *lastArea = nullptr;
    auto selectLast = [&] {
        if (!lastProgram)
            return;
        host.select(lastProgram);
        host.setSelectedArea(lastArea);
    };
    try {
        for (int i = 1; i < nodes.size(); ++i) {
            TreeNode *node = nodes[i];
            if (isAreaOf(node, host.project().currentScreen())) {
                TreeNode *progNode = node->Parent();
                const int idx = areaIndex(node);
                ucLed &a = areaAt(host, idx);
                lastProgram = progNode;
                lastArea = &a;
                SavedArea saved(a);
                try {
                    fn(progNode, idx, a);
                } catch (...) {
                    saved.restore();
                    throw;
                }
            }
            host.doEvents();
        }
    } catch (...) {
        try {
            selectLast();
        } catch (const RuntimeError &) {
            // the first failure is the one reported
        }
        throw;
    }
    selectLast();
}

double progressOf(qint64 done, qint64 total)
{
    return total > 0 ? double(done) / double(total) * 18.0 + 5.0 : 5.0;
}

NewDataMessage recordOf(ucLed &a)
{
    NewDataMessage m;
    m.StyleOfEnter = a.StyleOfEnter();
    m.SpeedOfEnter = a.SpeedOfEnter();
    m.TimeOfShow = a.TimeOfShow();
    m.StyleOfShow = a.StyleOfShow();
    m.StyleOfExit = a.StyleOfExit();
    m.txtW = a.txtW();
    m.txtH = a.txtH();
    m.FrameCount = a.FrameCount();
    m.SteppedDelay = a.SteppedDelay();
    return m;
}

// The background of one program slot, made through the hidden area BK.
std::optional<NewDataBackground> makeBackground(CompilerHost &host, const ScreenRecord &scr, int p)
{
    const ProgramRecord &rec = scr.Programs[p];
    if (rec.PBKPATH.isEmpty() || !rec.PBKGIF || !QFileInfo(rec.PBKPATH).isFile())
        return std::nullopt;
    ucLed &bk = host.backgroundArea();
    copyScreenValues(bk, scr);
    bk.setIsFX(rec.PBKFX);
    bk.setxh(rec.PBKXH);
    bk.DrawAt(QSize(host.canvasWidth(), host.canvasHeight()));
    NewDataBackground bg;
    bg.recordIndex = p;
    if (isGifFile(rec.PBKPATH)) {
        bk.setCtrlStyle(KindAnimation);
        bk.setSteppedDelay(rec.PBKZSD);
        bk.LoadAnimatedGIF_File(rec.PBKPATH);
        bg.frameCount = bk.FrameCount();
        bg.delay = rec.PBKZSD < 0 ? 0 : rec.PBKZSD;
    } else {
        bk.setCtrlStyle(KindPicture);
        bk.LoadPic(rec.PBKPATH);
        bg.frameCount = 1;
        bg.delay = 1;
    }
    bg.data = bk.GetPoints(host.areaData());
    if (bg.data.isEmpty())
        return std::nullopt;
    return bg;
}

CompileResult makeNewData(CompilerHost &host)
{
    const ScreenRecord &scr = host.project().currentScreenRecord();
    const qint64 T = CountMem(host, -1).value_or(0);
    TreeView &tv = host.tree();

    // Area pass: every area of the screen renders and gives its bytes.
    QHash<int, QByteArray> areaBlocks;
    QHash<int, QVector<QByteArray>> messageBlocks;
    qint64 S = 0;
    const QVector<TreeNode *> nodes = tv.Nodes();
    forEachScreenArea(host, nodes, [&](TreeNode *, int idx, ucLed &a) {
        copyScreenValues(a, scr);
        if (a.CtrlStyle() == KindSubtitle) {
            const int n = a.GetstrMsgs().size();
            QVector<QByteArray> blocks;
            for (int j = 0; j < n; ++j) {
                a.ShowMsg(qint16(j));
                blocks.append(areaBytes(host, a, idx));
                S += blocks.back().size() + 4 + (j > 0 ? 13 : 0);
            }
            messageBlocks.insert(idx, blocks);
        } else {
            areaBlocks.insert(idx, areaBytes(host, a, idx));
            S += areaBlocks[idx].size();
        }
        host.progress(progressOf(S, T));
    });

    // Border and background pass, by program slot.
    QHash<int, BorderStripSet> borders;
    QHash<int, NewDataBackground> backgrounds;
    for (int p = 0; p < scr.Programs.size(); ++p) {
        const ProgramRecord &rec = scr.Programs[p];
        if (rec.PT == 0)
            continue;
        if (auto bg = makeBackground(host, scr, p))
            backgrounds.insert(p, *bg);
        if (rec.PHB == 1)
            borders.insert(p, MakeHBData(rec.PHBT, rec.PHBH, scr.LedType, scr.LedPnt));
    }

    // The programs in tree order, each area's records as the area shows them.
    NewDataScreen model;
    model.CURT = scr.CurType;
    copyScreenFields(model, scr);
    model.CDZ = scr.LedPnt;
    model.canvasWidth = host.canvasWidth();
    forEachCompiledProgram(nodes, host.project().currentScreen(), scr, [&](TreeNode *node, int r, const ProgramRecord &rec) {
        NewDataProgram prog;
        prog.PT = rec.PT;
        prog.PP = rec.PP;
        prog.PHB = rec.PHB;
        prog.PBKGIF = rec.PBKGIF;
        for (int idx : host.areasOf(node)) {
            ucLed &a = areaAt(host, idx);
            NewDataArea na;
            na.CtrlStyle = a.CtrlStyle();
            na.Width = a.width();
            na.Height = a.height();
            na.Left = a.x();
            na.Top = a.y();
            na.HasHB = a.HasHB();
            na.HBYS = a.HBYS();
            na.HBStyle = a.HBStyle();
            if (a.CtrlStyle() == KindSubtitle) {
                const auto it = messageBlocks.constFind(idx);
                if (it == messageBlocks.constEnd())
                    raise(ErrSubscript, QString::number(idx)); // not an area of this screen
                const QVector<QByteArray> &blocks = *it;
                for (int m = 0; m < blocks.size(); ++m) {
                    if (blocks.size() > 1)
                        a.ShowMsg(qint16(m));
                    NewDataMessage rm = recordOf(a);
                    rm.data = blocks[m];
                    na.messages.append(rm);
                }
            } else {
                const auto it = areaBlocks.constFind(idx);
                if (it == areaBlocks.constEnd())
                    raise(ErrSubscript, QString::number(idx)); // not an area of this screen
                NewDataMessage rm = recordOf(a);
                rm.data = *it;
                na.messages.append(rm);
            }
            prog.areas.append(na);
        }
        if (rec.PHB == 1 && borders.contains(r)) {
            const BorderStripSet &b = borders[r];
            NewDataBorder nb;
            nb.PHBY = rec.PHBY;
            nb.PHBH = rec.PHBH;
            nb.PHBT = rec.PHBT;
            nb.PHBST = rec.PHBST;
            nb.PHBS = rec.PHBS;
            nb.PHBBC = rec.PHBBC;
            nb.top = b.strip[0];
            nb.bottom = b.strip[1];
            nb.left = b.strip[2];
            nb.right = b.strip[3];
            nb.reserve = b.reserve;
            prog.border = nb;
        }
        if (backgrounds.contains(r))
            prog.background = backgrounds[r];
        model.programs.append(prog);
    });

    host.progress(24);
    CompileResult res;
    res.image = BuildNewDataImage(model, host.now());
    res.ok = true;
    return res;
}

QString refusalText(CompilerHost &host, double rom)
{
    QString t = host.text(622);
    t.replace(QLatin1String("@C"), QString::number(host.project().currentScreen()));
    t.replace(QLatin1String("@M"), QString::number(rom));
    return t;
}

CompileResult refuse(CompilerHost &host, double rom)
{
    IsSending = 0;
    host.information(refusalText(host, rom));
    CompileResult r;
    r.refused = true;
    r.error = refusalText(host, rom);
    return r;
}

// The slot of the program whose analog clock renders the shared clock block:
// one with a single clock, or two areas one of them a clock, and the highest
// border among them; -1 when none has a border.
int sharedClockProgram(CompilerHost &host, const ScreenRecord &scr, const QVector<TreeNode *> &nodes)
{
    int clockProgram = -1, bestHeight = 0;
    for (int i = 1; i < nodes.size(); ++i) {
        TreeNode *node = nodes[i];
        if (!isProgramOf(node, host.project().currentScreen()))
            continue;
        const QVector<int> list = host.areasOf(node);
        auto isClock = [&](int idx) {
            ucLed *a = idx >= 0 ? host.area(idx) : nullptr;
            return a && a->CtrlStyle() == KindAnalogClock;
        };
        const bool qualifies = (list.size() == 1 && isClock(list[0])) ||
                               (list.size() == 2 && (isClock(list[0]) || isClock(list[1])));
        if (!qualifies)
            continue;
        const int r = recordIndex(scr, node->Key());
        if (r < 0 || scr.Programs[r].PT == 0)
            continue;
        const ProgramRecord &rec = scr.Programs[r];
        if (rec.PHB == 1 && rec.PHBH > bestHeight) {
            bestHeight = rec.PHBH;
            clockProgram = r;
        }
    }
    return clockProgram;
}

// The bytes of every area of the screen, each once: the areas' blocks by
// element, and of the analog clocks only the chosen program's (or the first)
// as the shared clock block. The progress runs from 5 to 23 against the
// estimate E.
struct BAAreaBytes {
    QHash<int, QByteArray> blocks;
    QByteArray sharedClock;
    bool clockCollected = false;
};
BAAreaBytes collectBAAreaBytes(CompilerHost &host, const ScreenRecord &scr, const QVector<TreeNode *> &nodes,
                               int clockProgram, qint64 E)
{
    BAAreaBytes out;
    qint64 D = 0;
    forEachScreenArea(host, nodes, [&](TreeNode *progNode, int idx, ucLed &a) {
        const int r = recordIndex(scr, progNode->Key());
        const ProgramRecord *rec = r >= 0 ? &scr.Programs[r] : nullptr;
        copyScreenValues(a, scr);
        const bool border = rec && rec->PHB != 0;
        a.setHBG(border ? rec->PHBH : 0);
        if (border)
            a.setJM(host.areasOf(progNode).size() == 2 ? 2 : 1);
        if (a.CtrlStyle() == KindAnalogClock) {
            if (!out.clockCollected && (clockProgram < 0 || clockProgram == r)) {
                out.sharedClock = areaBytes(host, a, idx);
                out.clockCollected = true;
                D += out.sharedClock.size();
                host.progress(E > 0 ? 5 + 18.0 * double(D) / double(E) : 5);
            }
        } else {
            out.blocks.insert(idx, areaBytes(host, a, idx));
            D += out.blocks[idx].size();
            host.progress(E > 0 ? 5 + 18.0 * double(D) / double(E) : 5);
        }
    });
    return out;
}

// The image entry of area element idx. A frame entry starts and ends on
// whole bytes; the area takes that place in the project too.
BADataArea baDataArea(CompilerHost &host, int idx, const BAAreaBytes &bytes)
{
    ucLed &a = areaAt(host, idx);
    BADataArea ba;
    ba.CtrlStyle = a.CtrlStyle();
    ba.IsTxtGif = a.IsTxtGif() != 0;
    ba.ForeColor = a.ForeColor();
    ba.StyleOfEnter = a.StyleOfEnter();
    ba.SpeedOfEnter = a.SpeedOfEnter();
    ba.StyleOfShow = a.StyleOfShow();
    ba.StyleOfExit = a.StyleOfExit();
    ba.SpeedOfExit = a.SpeedOfExit();
    ba.TimeOfShow = a.TimeOfShow();
    ba.Left = a.x();
    ba.Top = a.y();
    ba.Width = a.width();
    ba.Height = a.height();
    ba.txtW = a.txtW();
    ba.txtH = a.txtH();
    ba.Scrns = a.Scrns();
    ba.FrameCount = a.FrameCount();
    ba.SteppedDelay = a.SteppedDelay();
    if (a.CtrlStyle() != KindAnalogClock) {
        const auto it = bytes.blocks.constFind(idx);
        if (it == bytes.blocks.constEnd())
            raise(ErrSubscript, QString::number(idx)); // not an area of this screen
        ba.data = *it;
    } else if (!bytes.clockCollected) {
        raise(ErrSubscript, QString::number(idx)); // the clock gave no data
    }
    if (BAIsFrameEntry(ba)) {
        ba.Left = BASnap8(ba.Left);
        ba.Width = BASnap8(ba.Width);
        if (a.x() != ba.Left || a.width() != ba.Width)
            host.placeArea(idx, QRect(ba.Left, a.y(), ba.Width, a.height()));
    }
    return ba;
}

// The image entry of a program's border: its settings and its strips.
BADataBorder baDataBorder(const ProgramRecord &rec, const BorderStripSet &b)
{
    BADataBorder bb;
    bb.PHBH = rec.PHBH;
    bb.PHBT = rec.PHBT;
    bb.PHBST = rec.PHBST;
    bb.PHBS = rec.PHBS;
    bb.PHBBC = rec.PHBBC;
    bb.top = b.strip[0];
    bb.left = b.strip[1];
    bb.right = b.strip[2];
    bb.bottom = b.strip[3];
    bb.reserve = b.reserve;
    return bb;
}

CompileResult makeBAData(CompilerHost &host)
{
    const ScreenRecord &scr = host.project().currentScreenRecord();
    const double rom = host.romSize(scr.CurType);
    const qint64 limit = static_cast<qint64>(std::floor(rom * 1048576.0));
    const qint64 E = qint64(CountMem(host, -1).value_or(0)) + 24 * qint64(scr.PC) + 22 * qint64(scr.CC) + 323;
    if (scr.InUse == 1) {
        if (E > limit)
            return refuse(host, rom);
    }
    host.progress(5);
    if (scr.InUse != 1) {
        return failed(RuntimeError(ErrSubscript, QString::number(host.project().currentScreen())));
    }

    TreeView &tv = host.tree();
    const QVector<TreeNode *> nodes = tv.Nodes();
    const BAAreaBytes bytes = collectBAAreaBytes(host, scr, nodes, sharedClockProgram(host, scr, nodes), E);

    QHash<int, BorderStripSet> borders;
    for (int p = 0; p < scr.Programs.size(); ++p) {
        const ProgramRecord &rec = scr.Programs[p];
        if (rec.PT != 0 && rec.PHB == 1)
            borders.insert(p, MakeHBDataBA(rec.PHBT, rec.PHBH, scr.LedType, scr.LedPnt));
    }

    BADataScreen model;
    copyScreenFields(model, scr);
    model.sharedClock = bytes.sharedClock;
    forEachCompiledProgram(nodes, host.project().currentScreen(), scr, [&](TreeNode *node, int r, const ProgramRecord &rec) {
        BADataProgram prog;
        prog.PT = rec.PT;
        prog.PP = rec.PP;
        for (int idx : host.areasOf(node))
            prog.areas.append(baDataArea(host, idx, bytes));
        if (borders.contains(r))
            prog.border = baDataBorder(rec, borders[r]);
        model.programs.append(prog);
    });

    if (BADataImageLength(model) - 1 > limit) {
        host.closeLinks();
        host.hideProgress();
        return refuse(host, rom);
    }
    CompileResult res;
    res.image = BuildBADataImage(model);
    res.ok = true;
    host.progress(25);
    return res;
}

} // namespace

namespace {

// Runs one compile and then tells the host that it has ended; a failure of
// either is the compile's failure (the first one counts).
template <typename Fn>
CompileResult compileAndEnd(CompilerHost &host, Fn compile)
{
    CompileResult r;
    try {
        r = compile(host);
    } catch (const RuntimeError &e) {
        r = failed(e);
    }
    try {
        host.compileEnded();
    } catch (const RuntimeError &e) {
        if (r.ok)
            r = failed(e);
    }
    return r;
}

} // namespace

CompileResult MakeNewData(CompilerHost &host) { return compileAndEnd(host, makeNewData); }

CompileResult MakeBAData(CompilerHost &host) { return compileAndEnd(host, makeBAData); }

} // namespace zx
