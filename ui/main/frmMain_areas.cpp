// The stored areas of a project file being loaded, one reader per kind; new
// areas and copies are the area commands' (ui/main/AreaCommands.h), which the
// window's own names forward to.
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

using namespace zx;
namespace pf = zx::projectfile;
using zx::model::TrimRight;

namespace {

QString imgFolder() { return folder::inProgramFolder(QStringLiteral("Project/IMG")); }
QString tmpFolder() { return folder::inProgramFolder(QStringLiteral("Project/TMP")); }

} // namespace

// ---- AddContent ---------------------------------------------------------------
void frmMain::AddContent(qint32 kind, const StoredArea &v)
{
    if (kind != 0) {
        m_areaCommands->add(kind);
        return;
    }
    // A stored area of a project file being loaded.
    InitModel();
    const int K = v.CT;
    if (K < 1 || K > 9) {
        // No kind, no name, no node: such an area would be unreachable. It is
        // left out and reported.
        LoadReport << Text(ptext::AreaKindUnknown).arg(K).arg(v.CPK);
        return;
    }

    // A stored area takes its card type and border from its own screen and
    // program (found through its program key), not from whichever was current.
    TreeNode *progNode = model.tree->Find(v.CPK);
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
    StoredArea sv = v;
    sv.CTXT.replace(QStringLiteral("_CHR(_32_)_"), QStringLiteral(" "));
    if (K == 4 && sv.CTXT.size() <= 10)
        sv.CTXT = QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12");

    // The model makes the area; the window then shows it.
    zx::ProjectModel::AreaRequest request;
    request.kind = K;
    request.program = progNode;
    request.drawNow = WindowActivated;
    request.stored = &sv;
    request.fillStored = [this, K, &sv](int i, ucLed &) { fillStoredArea(i, K, sv); };
    model.addArea(request);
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
        zx::editors::RenderRichTextArea(&a, model.currentScreenRecord().LedType, RichTextPageHeight(&a));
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
