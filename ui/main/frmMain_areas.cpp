// Creating areas (new ones with the defaults of their kind, stored ones from
// a project file) and copying areas, programs and screens with their media.
#include "ui/main/frmMain.h"

#include "app/base64.h"
#include "app/colors.h"
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "platform/programfolder.h"
#include "comm/ModelTable.h"
#include "area/settingsstrings.h"
#include "project/AreaFactory.h"
#include "project/MediaFiles.h"
#include "project/ModelServices.h"
#include "project/ProjectFile.h"
#include "project/TreeView.h"
#include "ui/editors/EditorOpeners.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

using namespace zx;
namespace pf = zx::projectfile;
using zx::model::TrimRight;

namespace {

QString imgFolder() { return folder::inProgramFolder(QStringLiteral("Project/IMG")); }
QString tmpFolder() { return folder::inProgramFolder(QStringLiteral("Project/TMP")); }

} // namespace

// ---- AddContent ---------------------------------------------------------------
void frmMain::AddContent(qint32 kind) { AddContent(kind, StoredArea()); }

void frmMain::AddContent(qint32 kind, const StoredArea &v)
{
    InitModel();
    const bool stored = kind == 0;
    const int K = stored ? v.CT : kind;
    if (stored && (K < 1 || K > 9)) {
        // No kind, no name, no node: such an area would be unreachable. It is
        // left out and reported.
        LoadReport << Text(ptext::AreaKindUnknown).arg(K).arg(v.CPK);
        return;
    }
    if (!stored && (K < 1 || K > 9))
        zx::raise(ErrSubscript);

    // Stage 1: checks and target program (new areas).
    if (!stored) {
        if (K == 4 && (model.canvas->width() < 64 || model.canvas->height() < 16)) {
            notices().message(Text(627));
            return;
        }
        TreeNode *sel = model.tree->SelectedItem();
        if (!sel)
            sel = model.tree->Item(1);
        if (sel->Key() == QLatin1String("Root")) {
            if (sel->Children() == 0) {
                model.tree->Add(QStringLiteral("Root"), QStringLiteral("R0"), Text(453) + QStringLiteral("0"), 4, 4);
                if (model.screen(0).InUse != 1)
                    model.screen(0).InUse = 1;
                AddProgram();
            } else if (sel->Child()->Children() == 0) {
                AddProgram();
            } else {
                // The first screen holds programs already: its first program
                // takes the area.
                TreeNode *prog = sel->Child()->Child();
                model.setCurrentScreen(model::ScreenOfKey(sel->Child()->Key()));
                model.setCurrentProgram(GetCurProIdx(prog->Key()));
                model.tree->setSelectedItem(prog);
            }
        } else if (model::KeyStarts(sel, u'R') || model::KeyStarts(sel, u'r')) {
            if (sel->Children() == 0) {
                AddProgram();
            } else if (sel->Children() == 1) {
                model.tree->setSelectedItem(sel->Child());
            } else {
                notices().message(Text(637));
                return;
            }
        }
        if (!IsFull(K)) {
            const qint16 type = model.currentScreenRecord().CurType;
            if (ShowMsg == 0) {
                MsgText = Text(type == 80 ? 626 : type == 17 ? 624 : 625);
                notices().hint(MsgText);
            }
            AddProgram();
        }
    }

    // A stored area takes its card type and border from its own screen and
    // program (found through its program key), not from whichever was current.
    TreeNode *progNode = nullptr;
    if (stored) {
        progNode = model.tree->Find(v.CPK);
        if (!model::KeyStarts(progNode, u'c') || !progNode->Parent()) {
            LoadReport << Text(ptext::AreaProgramMissing).arg(K).arg(v.CPK);
            return;
        }
        model.setCurrentScreen(model::ScreenOfKey(progNode->Parent()->Key()));
        model.setCurrentProgram(GetCurProIdx(v.CPK));
        // Whole-canvas placements (card types 80 and 17) must measure the
        // area's own screen, not whichever screen the canvas showed last.
        const ScreenRecord &own = model.currentScreenRecord();
        if (model.canvas->width() != own.Width || model.canvas->height() != own.Height)
            model.canvas->resize(std::max(0, int(own.Width)), std::max(0, int(own.Height)));
    } else {
        TreeNode *sel = model.tree->SelectedItem();
        progNode = model::KeyStarts(sel, u'c') ? sel : (sel ? sel->Parent() : nullptr);
        if (!model::KeyStarts(progNode, u'c'))
            zx::raise(ErrObjectRequired);
    }
    StoredArea sv = v;
    if (stored)
        sv.CTXT.replace(QStringLiteral("_CHR(_32_)_"), QStringLiteral(" "));
    if (K == 4 && sv.CTXT.size() <= 10)
        sv.CTXT = QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12");

    // The model makes the area; the window then shows it.
    zx::ProjectModel::AreaRequest request;
    request.kind = K;
    request.program = progNode;
    request.drawNow = WindowActivated;
    if (stored) {
        request.stored = &sv;
        request.fillStored = [this, K, &sv](int i, ucLed &) { fillStoredArea(i, K, sv); };
    }
    const int i = model.addArea(request);
    if (i < 1)
        return; // the kind gave up (a subtitle whose file could not be read)
    if (kind > 0 && model.liveChecks)
        showAreaPanel();
    if (!stored && model.liveChecks)
        MyContent_MouseDown(i, 1, 0, 0, 0);
    if (!AutoProjectIO && !stored)
        ShowProgramAreas(qint16(i));
}

// ---- stored areas, one reader per kind ----------------------------------------
// A stored area's own properties (its place and effects are the model's):
// media names become files of the project's folders, and what is missing or
// unreadable is reported in LoadReport and kept as written.
namespace {

void storedSize(ucLed &a, const zx::AreaRecord &v)
{
    a.resize(a.width(), std::max(0, int(v.CH)));
    a.resize(std::max(0, int(v.CW)), a.height());
}
void storedBorder(ucLed &a, const zx::AreaRecord &v)
{
    a.setHasHB(v.CHB);
    a.setHBYS(v.CHBYS);
    a.setHBStyle(v.CHBYD);
}
void storedFontStyle(ucLed &a, const zx::AreaRecord &v)
{
    a.setFontBold(v.CFB);
    a.setFontItalic(v.CFI);
    a.setFontUnderLine(v.CFU);
}
void storedTextFont(ucLed &a, const zx::AreaRecord &v)
{
    a.setFontSize(v.CFS);
    a.setFontName(FontOrDefault(v.CFN));
    a.setForeColor(ColorCodeToRgb(qint16(v.CFC)));
}

} // namespace

void frmMain::fillStoredArea(int i, int K, const StoredArea &v)
{
    ucLed &a = *model.areas[i];
    switch (K) {
    case 1: readStoredSubtitle(a, v); break;
    case 2: readStoredPicture(a, v); break;
    case 3: readStoredDial(a, v); break;
    case 4: readStoredDigitalClock(a, v); break;
    case 5: readStoredAnimation(a, v); break;
    case 6:
        a.setCtrlStyle(6);
        storedTextFont(a, v);
        storedSize(a, v);
        storedBorder(a, v);
        // A stored timer is read in every form it was ever written and
        // completed with the defaults of a new one.
        a.setPrtMsg(zx::settings::formatTimer(
            zx::settings::parseTimer(v.CTXT, zx::settings::defaultTimer(QDateTime::currentDateTime(), LanIndex))));
        a.setLoc(v.CLOC);
        storedFontStyle(a, v);
        break;
    case 7:
        a.setCtrlStyle(7);
        storedTextFont(a, v);
        storedSize(a, v);
        a.setPrtMsg(zx::settings::formatLunar(zx::settings::parseLunar(v.CTXT)));
        storedBorder(a, v);
        storedFontStyle(a, v);
        break;
    case 8: readStoredTable(a, v); break;
    case 9: readStoredRichText(a, v); break;
    default: break;
    }
}

void frmMain::readStoredSubtitle(ucLed &a, const StoredArea &v)
{
    std::unique_ptr<pf::Document> own;
    const pf::Document *doc = m_loadDoc;
    if (!doc) {
        own = std::make_unique<pf::Document>(pf::Document::load(ProjectPath));
        doc = own.get();
    }
    if (!doc->ok())
        zx::raise(ErrFileNotFound, QStringLiteral("the project file cannot be read again"));
    const QStringList parts = v.CTXT.split(u'|');
    const QString k = parts.value(0);
    int count = 0;
    if (parts.size() < 2 || !pf::readI2(parts[1]))
        LoadReport << Text(ptext::SubtitleCountMissing).arg(k, v.CTXT);
    else
        count = std::max<int>(0, *pf::readI2(parts[1]));
    a.setCtrlStyle(1);
    for (int m = 0; m < count; ++m) {
        const zx::AreaRecord msg = pf::readMessage(*doc, k, m, LoadReport);
        if (m > 0)
            a.AddMsg(msg.CTXT);
        a.ShowMsg(qint16(m), false);
        a.setPrtMsg(pf::decodeSpaces(msg.CTXT));
        a.setFontSize(msg.CFS);
        a.setFontName(FontOrDefault(msg.CFN));
        a.setForeColor(ColorCodeToRgb(qint16(msg.CFC)));
        storedFontStyle(a, msg);
        a.setStyleOfEnter(msg.CSTOE);
        a.setSpeedOfEnter(msg.CSPOE);
        a.setStyleOfShow(msg.CSTOS);
        a.setTimeOfShow(msg.CTOS);
        a.setStyleOfExit(msg.CSTOEX);
        a.setSpeedOfExit(msg.CSPOEX);
        storedBorder(a, msg);
        a.setSingleCenter(msg.CSC ? -1 : 0);
    }
    a.resize(std::max(0, int(v.CW)), a.height());
    a.resize(a.width(), std::max(0, int(v.CH)));
    a.ShowMsg(0);
}

void frmMain::readStoredPicture(ucLed &a, const StoredArea &v)
{
    a.setCtrlStyle(2);
    storedSize(a, v);
    a.setIsFX(v.CFX);
    a.setStretchPic(v.CSTRETCH);
    a.setxh(v.CXH);
    storedBorder(a, v);
    const QString p = CopyFileEx(v.CLOC);
    if (!p.isEmpty()) {
        try {
            a.LoadPic(p);
        } catch (const RuntimeError &e) {
            LoadReport << Text(ptext::PictureUnreadable).arg(v.CLOC, e.description());
        }
    } else if (!v.CLOC.isEmpty()) {
        LoadReport << Text(ptext::PictureMissing).arg(v.CLOC);
        a.setLoc(v.CLOC); // kept as written, saved back unchanged
    }
}

void frmMain::readStoredDial(ucLed &a, const StoredArea &v)
{
    a.setCtrlStyle(3);
    if (zx::IsSimpleModel(model.currentScreenRecord().CurType)) {
        const int ch = model.canvas->height();
        a.resize(a.width(), std::max(0, ch));
        a.resize(std::max(0, ch), a.height());
    } else {
        storedSize(a, v);
    }
    storedBorder(a, v);
    a.setLoc(v.CLOC);
    if (!v.CLOC.trimmed().isEmpty() && !QFileInfo(v.CLOC.trimmed()).isFile())
        LoadReport << Text(ptext::DialPictureMissing).arg(v.CLOC);
    QString dial = v.CTXT;
    const int items = int(dial.split(u'|').size());
    if (items == 9)
        dial += QStringLiteral("|0");
    else if (items < 9 || dial.isEmpty())
        dial = QStringLiteral("12|12|12|12|12|2|3|2|2|0|0|0");
    a.setFontName(FontOrDefault(v.CFN));
    a.setFontSize(v.CFS);
    storedFontStyle(a, v);
    a.setPrtMsg(dial);
    emit storedDialRead(DialPanelOf(&a, v.CDIAL));
    // A short or damaged dial text is completed with the defaults.
    a.setDialStyle(zx::settings::formatDialText(zx::settings::parseDialText(v.CDIAL)));
}

void frmMain::readStoredDigitalClock(ucLed &a, const StoredArea &v)
{
    storedTextFont(a, v);
    a.setCtrlStyle(4);
    storedBorder(a, v);
    if (zx::IsSimpleModel(model.currentScreenRecord().CurType)) {
        // as high as the screen; too wide for it: the short date and time forms
        const int cw = model.canvas->width(), ch = model.canvas->height();
        a.resize(a.width(), std::max(0, ch));
        a.resize(std::max(0, int(v.CW)), a.height());
        a.setPrtMsg(zx::settings::formatDigitalClock(zx::settings::parseDigitalClock(v.CTXT)));
        if (a.width() > cw) {
            const QStringList p = a.PrtMsg().split(u'|');
            a.setPrtMsg((p.value(0) == QLatin1String("-1") ? QStringLiteral("-1") : QStringLiteral("YY.MM.DD"))
                        + u'|' + p.value(1) + u'|'
                        + (p.value(2) == QLatin1String("-1") ? QStringLiteral("-1") : QStringLiteral("hh:mm"))
                        + QStringLiteral("|0"));
        }
    } else {
        storedSize(a, v);
        a.setPrtMsg(zx::settings::formatDigitalClock(zx::settings::parseDigitalClock(v.CTXT)));
    }
    storedFontStyle(a, v);
}

void frmMain::readStoredAnimation(ucLed &a, const StoredArea &v)
{
    a.setCtrlStyle(5);
    storedSize(a, v);
    a.setIsFX(v.CFX);
    a.setxh(v.CXH);
    storedBorder(a, v);
    const QString p = CopyFileEx(v.CLOC);
    a.LoadAnimatedGIF_File(p);
    if (p.isEmpty() && !v.CLOC.isEmpty()) {
        LoadReport << Text(ptext::AnimationMissing).arg(v.CLOC);
        a.setLoc(v.CLOC);
    }
    a.setSteppedDelay(v.CTL);
}

void frmMain::readStoredTable(ucLed &a, const StoredArea &v)
{
    a.setCtrlStyle(8);
    storedTextFont(a, v);
    storedSize(a, v);
    a.setStretchPic(v.CSTRETCH);
    storedBorder(a, v);
    const QString P = CopyFileEx(v.CTXT);
    const QString G = CopyFileEx(v.CLOC);
    storedFontStyle(a, v);
    if (!G.isEmpty() && QFile::exists(G)) {
        a.setLoc(G);
    } else if (!v.CLOC.isEmpty()) {
        LoadReport << Text(ptext::TableFileMissing).arg(v.CLOC);
        a.setLoc(v.CLOC);
    }
    if (!P.isEmpty() && QFile::exists(P)) {
        try {
            a.LoadPic(P);
        } catch (const RuntimeError &e) {
            LoadReport << Text(ptext::TablePictureUnreadable).arg(v.CTXT, e.description());
        }
    } else if (!v.CTXT.isEmpty()) {
        LoadReport << Text(ptext::TablePictureMissing).arg(v.CTXT);
        a.setPrtMsg(v.CTXT);
    }
}

void frmMain::readStoredRichText(ucLed &a, const StoredArea &v)
{
    a.setCtrlStyle(9);
    storedTextFont(a, v);
    storedSize(a, v);
    a.setStretchPic(0);
    storedBorder(a, v);
    a.setSteppedDelay(v.CTL);
    const QString R = CopyFileEx(v.CLOC);
    if (!R.isEmpty() && QFile::exists(R)) {
        a.setTmpFileLoc(R);
        a.setLoc(R);
    } else if (!v.CLOC.isEmpty()) {
        LoadReport << Text(ptext::RichTextFileMissing).arg(v.CLOC);
        a.setTmpFileLoc(v.CLOC);
        a.setLoc(v.CLOC);
    }
    QString L;
    for (const QString &item : v.CTXT.split(u'|')) {
        QString page = CopyFileEx(item);
        if (page.isEmpty() && !item.isEmpty()) {
            LoadReport << Text(ptext::RichTextPageMissing).arg(item);
            page = item;
        }
        L += u'|' + page;
    }
    L = L.mid(1);
    if (!L.isEmpty()) {
        a.setTmpFileMsg(L);
        a.setPrtMsg(L);
    } else if (!a.Loc().isEmpty()) {
        // stored without pictures: the text is rendered again
        zx::editors::RenderRichTextArea(&a, RichTextPageHeight(&a));
    }
}

frmMain::DialPanel frmMain::DialPanelOf(const ucLed *area, const QString &dial)
{
    DialPanel p;
    if (area) {
        p.fontName = area->FontName();
        p.fontSize = QString::number(area->FontSize());
        p.bold = area->FontBold() ? 1 : 0;
        p.italic = area->FontItalic() ? 1 : 0;
        p.underline = area->FontUnderLine() ? 1 : 0;
    }
    // A segment or item that a damaged text lacks reads as empty (0).
    const QStringList seg = dial.split(u'|');
    const QStringList d0 = seg.value(0).split(u','), d1 = seg.value(1).split(u','), d2 = seg.value(2).split(u',');
    p.fixedOn = ToInt(d0.value(0));
    p.fixedText = d0.value(1);
    p.dateOn = ToInt(d1.value(0));
    p.dateFormat = d1.value(1);
    p.dateFormat.replace(QStringLiteral("\\/"), QStringLiteral("/"));
    p.weekOn = ToInt(d2.value(0));
    p.weekStyle = d2.value(1) == QString::fromUtf8("星期") ? 0 : 1;
    return p;
}

// ---- media ----------------------------------------------------------------------
QString frmMain::CopyFileEx(const QString &strName)
{
    return zx::media::keepInProjectFolders(strName, imgFolder(), tmpFolder());
}

// ---- copy and paste ---------------------------------------------------------------
void frmMain::CopyContent(int srcIdx, int desIdx)
{
    ucLed *S = srcIdx == 0 ? model.copyBuffer : Area(srcIdx);
    ucLed *D = desIdx == 0 ? model.copyBuffer : Area(desIdx);
    if (!S || !D)
        zx::raise(ErrObjectRequired);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));
    zx::areas::copyArea(*S, *D, D == model.copyBuffer, stamp, m_copySerial, [this](ucLed &a) {
        zx::editors::RenderRichTextArea(&a, RichTextPageHeight(&a));
    });
}

void frmMain::AddContentByCopy(int srcIdx)
{
    ucLed *S = srcIdx == 0 ? model.copyBuffer : Area(srcIdx);
    if (!S)
        zx::raise(ErrObjectRequired);
    const int kind = S->CtrlStyle();
    if (kind < 1 || kind > 9)
        return; // nothing with a kind was copied
    AddContent(kind);
    const int i = IndexOfArea(model.selectedArea);
    if (i < 1)
        return;
    CopyContent(srcIdx, i);
    // The copy takes the source's left and size, but stays inside its own
    // program: a source from a larger screen would lie beyond this one.
    ucLed *a = model.areas[i];
    const ScreenRecord &s = model.currentScreenRecord();
    if (model.currentProgram() >= 0 && model.currentProgram() < s.Programs.size()) {
        const ProgramRecord &p = s.Programs[model.currentProgram()];
        if (a->x() + a->width() > p.InnerRight) {
            const int left = std::max<int>(p.InnerLeft, p.InnerRight - a->width());
            a->setGeometry(left, a->y(), std::max(0, std::min<int>(a->width(), p.InnerRight - left)), a->height());
        }
        if (a->y() + a->height() > p.InnerBottom) {
            const int top = std::max<int>(p.InnerTop, p.InnerBottom - a->height());
            a->setGeometry(a->x(), top, a->width(), std::max(0, std::min<int>(a->height(), p.InnerBottom - top)));
        }
    }
    MyContent_MouseDown(i, 1, 1, 1, 1);
}

void frmMain::AddProgramByCopy(int node)
{
    try {
        if (DebugMode == 1)
            notices().message(QStringLiteral("1"));
        if (CopiedNode == -1)
            return;
        TreeNode *P = model.tree->Item(node);
        if (!model::KeyStarts(P, u'c') || !P->Parent())
            return;
        const QVector<int> areas = model.areasOf(P);
        const int before = model.tree->Count();
        AddProgram();
        if (model.tree->Count() == before)
            return; // no program was added: nothing may be written into another
        const qint16 dstScreen = model.currentScreen(), dstSlot = model.currentProgram();
        const QString parentKey = P->Parent()->Key();
        const int srcSlot = model::SlotOfProgramKey(P->Key(), parentKey);
        const ScreenRecord &srcScreen = model.screen(model::ScreenOfKey(parentKey));
        if (srcSlot >= 0 && srcSlot < srcScreen.Programs.size()) {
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
            if (dst.Width > 0 && d.InnerRight > dst.Width)
                d.InnerRight = qint16(std::min<qint32>(dst.Width, 32767));
            if (dst.Height > 0 && d.InnerBottom > dst.Height)
                d.InnerBottom = qint16(std::min<qint32>(dst.Height, 32767));
            d.InnerLeft = std::min(d.InnerLeft, d.InnerRight);
            d.InnerTop = std::min(d.InnerTop, d.InnerBottom);
        }
        for (int a : areas)
            AddContentByCopy(a);
    } catch (const RuntimeError &e) {
        notices().message(e.description());
    }
}

void frmMain::AddScreenByCopy(int node)
{
    TreeNode *src = model.tree->Item(node);
    if (!model::KeyStarts(src, u'R') || src->Key() == QLatin1String("Root"))
        return;
    int slot = -1;
    for (int n = 0; n < ScreenCount; ++n)
        if (model.screen(n).InUse != 1 && !model.tree->Exists(QStringLiteral("R%1").arg(n))) {
            slot = n;
            break;
        }
    if (slot < 0)
        return;
    ScreenRecord rec = model.screen(model::ScreenOfKey(src->Key()));
    // The new screen starts without programs: they are pasted one by one.
    for (ProgramRecord &p : rec.Programs)
        p = ProgramRecord();
    rec.PC = 0;
    rec.CC = 0;
    rec.InUse = 1;
    rec.CtrName = Text(453) + QString::number(slot);
    model.screen(slot) = rec;
    Settings.Scs = qint16(Settings.Scs + 1);
    TreeNode *scr = model.tree->Add(QStringLiteral("Root"), QStringLiteral("R%1").arg(slot), rec.CtrName, 4, 4);
    model.setCurrentScreen(slot);
    SetTvClick(scr);
    QVector<int> programs;
    for (int c = 0; c < src->Children(); ++c)
        programs << src->ChildAt(c)->Index();
    for (int idx : programs) {
        model.tree->setSelectedItem(scr);
        AddProgramByCopy(idx);
    }
}
