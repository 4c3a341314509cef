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
#include "project/MediaFiles.h"
#include "project/ModelServices.h"
#include "project/ProjectFile.h"
#include "project/TreeView.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

using namespace zx;
namespace pf = zx::projectfile;
using zx::model::TrimRight;

namespace {

QString todayText()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日"));
}

QString imgFolder() { return folder::inProgramFolder(QStringLiteral("Project/IMG")); }
QString tmpFolder() { return folder::inProgramFolder(QStringLiteral("Project/TMP")); }

// The extension a duplicate keeps: that of the source, or, for a copy-buffer
// duplicate ("x.jpg.cpy"), the one before ".cpy".
QString duplicateExtension(const QString &path)
{
    QString name = pf::fileNamePart(path);
    if (name.endsWith(QLatin1String(".cpy"), Qt::CaseInsensitive))
        name.chop(4);
    const int dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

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
        if (K == 4 && (Picedit->width() < 64 || Picedit->height() < 16)) {
            if (hooks.showMessage)
                hooks.showMessage(Text(627));
            else
                QMessageBox::information(this, QString(), Text(627));
            return;
        }
        TreeNode *sel = tvList->SelectedItem();
        if (!sel)
            sel = tvList->Item(1);
        if (sel->Key() == QLatin1String("Root")) {
            if (sel->Children() == 0) {
                tvList->Add(QStringLiteral("Root"), QStringLiteral("R0"), Text(453) + QStringLiteral("0"), 4, 4);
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
                tvList->setSelectedItem(prog);
            }
        } else if (model::KeyStarts(sel, u'R') || model::KeyStarts(sel, u'r')) {
            if (sel->Children() == 0) {
                AddProgram();
            } else if (sel->Children() == 1) {
                tvList->setSelectedItem(sel->Child());
            } else {
                if (hooks.showMessage)
                    hooks.showMessage(Text(637));
                else
                    QMessageBox::information(this, QString(), Text(637));
                return;
            }
        }
        if (!IsFull(K)) {
            const qint16 type = model.currentScreenRecord().CurType;
            if (ShowMsg == 0) {
                MsgText = Text(type == 80 ? 626 : type == 17 ? 624 : 625);
                if (hooks.showHint)
                    hooks.showHint(MsgText);
            }
            AddProgram();
        }
    }

    // A stored area takes its card type and border from its own screen and
    // program (found through its program key), not from whichever was current.
    TreeNode *progNode = nullptr;
    if (stored) {
        progNode = tvList->Find(v.CPK);
        if (!model::KeyStarts(progNode, u'c') || !progNode->Parent()) {
            LoadReport << Text(ptext::AreaProgramMissing).arg(K).arg(v.CPK);
            return;
        }
        model.setCurrentScreen(model::ScreenOfKey(progNode->Parent()->Key()));
        model.setCurrentProgram(GetCurProIdx(v.CPK));
        // Whole-canvas placements (card types 80 and 17) must measure the
        // area's own screen, not whichever screen the canvas showed last.
        const ScreenRecord &own = model.currentScreenRecord();
        if (Picedit->width() != own.Width || Picedit->height() != own.Height)
            Picedit->resize(std::max(0, int(own.Width)), std::max(0, int(own.Height)));
    } else {
        TreeNode *sel = tvList->SelectedItem();
        progNode = model::KeyStarts(sel, u'c') ? sel : (sel ? sel->Parent() : nullptr);
        if (!model::KeyStarts(progNode, u'c'))
            zx::raise(ErrObjectRequired);
    }
    ScreenRecord &scr = model.currentScreenRecord();
    if (scr.Programs.isEmpty())
        scr.Programs.resize(1);
    if (model.currentProgram() < 0 || model.currentProgram() >= scr.Programs.size())
        model.setCurrentProgram(0);

    // Stage 2: the control.
    // A loaded subtitle, clock, timer or lunar calendar draws when it is
    // first shown or used, not once for every setting the file gives it (the
    // self-sizing kinds still take their size as the settings come in).
    const bool drawLater = stored && ucLed::DrawsFromSettings(K);
    const int i = model.addArea(drawLater);
    ucLed *area = MyContent[i];
    if (hooks.areaCreated)
        hooks.areaCreated(area, i);
    QString nodeName;
    auto rollback = [&]() {
        // Nothing half-made stays: the node, the number and the control go.
        const QString nodeKey = QStringLiteral("m_") + progNode->Key() + u'_' + QString::number(i);
        if (TreeNode *n = tvList->Find(nodeKey))
            tvList->Remove(n); // the model drops the area from the program's list
        if (!nodeName.isEmpty())
            FreeContentNumber(nodeName);
        model.unloadArea(i);
    };

    try {
        const ProgramRecord &prog = scr.Programs[model.currentProgram()];
        area->ControlType = scr.CurType;
        area->show();
        if (scr.CurType == 80)
            area->raise();
        area->move(area->x(), stored ? v.CTP : prog.InnerTop);
        if (zx::IsSimpleModel(scr.CurType) && prog.PHB == 1)
            area->setHBG(prog.PHBH);
        area->setPKey(stored ? v.CPK : progNode->Key());
        StoredArea sv = v;
        if (stored)
            sv.CTXT.replace(QStringLiteral("_CHR(_32_)_"), QStringLiteral(" "));

        // Stage 3: the kind.
        area->bRefresh = LiveChecks ? -1 : 0;
        if (K == 4 && sv.CTXT.size() <= 10)
            sv.CTXT = QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12");
        const qint16 number = AllocContentNumber(K);
        nodeName = ContentKindPrefix(K) + QString::number(number);
        AddContentNode(QString::number(i), nodeName, qint16(model::KindImage(K)), stored ? v.CPK : QString());
        applyKind(i, K, stored, sv);
        if (!IsArea(i))
            return; // the kind gave up (a subtitle whose file could not be read)

        // Stage 4: stored effects.
        if (stored && K != 1) {
            area->setStyleOfEnter(v.CSTOE);
            area->setSpeedOfEnter(v.CSPOE);
            area->setStyleOfShow(v.CSTOS);
            area->setTimeOfShow(v.CTOS);
            area->setStyleOfExit(v.CSTOEX);
            area->setSpeedOfExit(v.CSPOEX);
        }

        // Stage 5: placement.
        const ProgramRecord &cur = model.currentScreenRecord().Programs[model.currentProgram()];
        int left = stored ? v.CLFT : cur.InnerRight - area->width();
        if (left < 0)
            left = 0;
        area->move(left, area->y());
        if (area->x() + area->width() > cur.InnerRight)
            area->resize(std::max(0, cur.InnerRight - area->x()), area->height());
        const ScreenRecord &s = model.currentScreenRecord();
        if (!stored && s.LedType == 1) {
            const int k = area->CtrlStyle();
            QString t = area->PrtMsg();
            if (k == 1 || k == 7)
                area->setForeColor(0x00FFFF);
            else if (k == 4)
                area->setPrtMsg(t.replace(QStringLiteral("12|12|12"), QStringLiteral("14|14|14")));
            else if (k == 3)
                area->setPrtMsg(t.replace(QStringLiteral("12"), QStringLiteral("14")));
            else if (k == 6)
                area->setPrtMsg(t.replace(QStringLiteral("|12|12|"), QStringLiteral("|14|14|")));
        }
        if (s.CurType == 80) {
            area->setGeometry(0, 0, Picedit->width(), Picedit->height());
            area->raise();
            area->HideLP(false);
        }
        if (s.CurType == 17) {
            area->move(area->x(), 0);
            TreeNode *me = tvList->Find(QStringLiteral("m_") + progNode->Key() + u'_' + QString::number(i));
            TreeNode *prevNode = me ? me->Previous() : nullptr;
            ucLed *P = prevNode ? Area(prevNode->Tag.toInt()) : nullptr;
            TreeNode *pn = me ? me->Parent() : nullptr;
            const int cw = Picedit->width();
            if (pn && pn->Children() >= 2 && P) {
                if (!IsCtrlTime(area->CtrlStyle()))
                    area->resize(std::max(0, cw - P->width()), area->height());
                else
                    P->resize(std::max(0, cw - area->width()), P->height());
                if (IsCtrlTime(P->CtrlStyle())) {
                    area->move(P->width(), area->y());
                } else {
                    area->move(0, area->y());
                    P->move(area->width(), P->y());
                }
            } else if (IsCtrlTime(area->CtrlStyle())) {
                area->move(0, 0);
            }
            area->lower();
        }

        // Stage 6: finishing.
        if (WindowActivated && LiveChecks) {
            area->bRefresh = -1;
            area->Refresh();
        }
        if (drawLater)
            area->EndHoldDrawing();
        if (kind > 0 && LiveChecks && hooks.getContent)
            hooks.getContent();
        ctrl = area;
        model.currentScreenRecord().CC = qint16(model.currentScreenRecord().CC + 1);
        if (!stored && LiveChecks)
            MyContent_MouseDown(i, 1, 0, 0, 0);
        if (!AutoProjectIO && !stored)
            ShowProgramAreas(qint16(i));
    } catch (...) {
        rollback();
        throw;
    }
}

// ---- the nine kinds -------------------------------------------------------------
void frmMain::applyKind(int i, int K, bool stored, const StoredArea &v)
{
    ucLed *a = MyContent[i];
    const bool simple = zx::IsSimpleModel(model.currentScreenRecord().CurType);
    const int cw = Picedit->width(), ch = Picedit->height();
    auto setH = [&](int h) { a->resize(a->width(), std::max(0, h)); };
    auto setW = [&](int w) { a->resize(std::max(0, w), a->height()); };
    auto border = [&]() {
        a->setHasHB(v.CHB);
        a->setHBYS(v.CHBYS);
        a->setHBStyle(v.CHBYD);
    };
    auto storedFont = [&]() {
        a->setFontBold(v.CFB);
        a->setFontItalic(v.CFI);
        a->setFontUnderLine(v.CFU);
    };

    switch (K) {
    case 1:
        if (!stored) {
            a->setFontSize(16);
            a->setFontName(DefaultFont);
            a->setForeColor(ColorCodeToRgb(12));
            a->setFontBold(false);
            a->setFontItalic(false);
            a->setFontUnderLine(false);
            a->setCtrlStyle(1);
            setW(GetDefaultValue(200, QStringLiteral("w")));
            setH(GetDefaultValue(64, QStringLiteral("h")));
            a->setPrtMsg(Text(564));
        } else {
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
            if (parts.size() < 2 || !pf::readI2(parts[1])) {
                LoadReport << Text(ptext::SubtitleCountMissing)
                                  .arg(k, v.CTXT);
            } else {
                count = std::max<int>(0, *pf::readI2(parts[1]));
            }
            a->setCtrlStyle(1);
            for (int m = 0; m < count; ++m) {
                const zx::AreaRecord msg = pf::readMessage(*doc, k, m, LoadReport);
                if (m > 0)
                    a->AddMsg(msg.CTXT);
                a->ShowMsg(qint16(m), false);
                a->setPrtMsg(pf::decodeSpaces(msg.CTXT));
                a->setFontSize(msg.CFS);
                a->setFontName(FontOrDefault(msg.CFN));
                a->setForeColor(ColorCodeToRgb(qint16(msg.CFC)));
                a->setFontBold(msg.CFB);
                a->setFontItalic(msg.CFI);
                a->setFontUnderLine(msg.CFU);
                a->setStyleOfEnter(msg.CSTOE);
                a->setSpeedOfEnter(msg.CSPOE);
                a->setStyleOfShow(msg.CSTOS);
                a->setTimeOfShow(msg.CTOS);
                a->setStyleOfExit(msg.CSTOEX);
                a->setSpeedOfExit(msg.CSPOEX);
                a->setHasHB(msg.CHB);
                a->setHBYS(msg.CHBYS);
                a->setHBStyle(msg.CHBYD);
                a->setSingleCenter(msg.CSC ? -1 : 0);
            }
            setW(v.CW);
            setH(v.CH);
            a->ShowMsg(0);
        }
        break;
    case 2:
        a->setCtrlStyle(2);
        setH(stored ? v.CH : GetDefaultValue(80, QStringLiteral("h")));
        setW(stored ? v.CW : GetDefaultValue(80, QStringLiteral("w")));
        a->setIsFX(stored ? v.CFX : false);
        a->setStretchPic(stored ? v.CSTRETCH : 3);
        a->setxh(v.CXH);
        border();
        if (stored) {
            const QString p = CopyFileEx(v.CLOC);
            if (!p.isEmpty()) {
                try {
                    a->LoadPic(p);
                } catch (const RuntimeError &e) {
                    LoadReport << Text(ptext::PictureUnreadable).arg(v.CLOC, e.description());
                }
            } else if (!v.CLOC.isEmpty()) {
                LoadReport << Text(ptext::PictureMissing).arg(v.CLOC);
                a->setLoc(v.CLOC); // kept as written, saved back unchanged
            }
        }
        break;
    case 3: {
        a->setCtrlStyle(3);
        if (simple) {
            setH(ch);
            setW(ch);
        } else {
            setH(stored ? v.CH : GetDefaultValue(64, QStringLiteral("h")));
            setW(stored ? v.CW : GetDefaultValue(64, QStringLiteral("w")));
        }
        border();
        a->setLoc(v.CLOC);
        if (stored && !v.CLOC.trimmed().isEmpty() && !QFileInfo(v.CLOC.trimmed()).isFile())
            LoadReport << Text(ptext::DialPictureMissing).arg(v.CLOC);
        QString dial = v.CTXT;
        const int items = int(dial.split(u'|').size());
        if (items == 9)
            dial += QStringLiteral("|0");
        else if (items < 9 || dial.isEmpty())
            dial = QStringLiteral("12|12|12|12|12|2|3|2|2|0|0|0");
        if (stored) {
            a->setFontName(FontOrDefault(v.CFN));
            a->setFontSize(v.CFS);
            a->setFontBold(v.CFB);
            a->setFontItalic(v.CFI);
            a->setFontUnderLine(v.CFU);
        }
        a->setPrtMsg(stored ? dial : QStringLiteral("12|12|12|12|12|2|3|2|2|0|0|0"));
        if (stored) {
            if (hooks.fillDialPanel)
                hooks.fillDialPanel(DialPanelOf(a, v.CDIAL));
            // A short or damaged dial text is completed with the defaults.
            a->setDialStyle(zx::settings::formatDialText(zx::settings::parseDialText(v.CDIAL)));
        }
        break;
    }
    case 4: {
        a->setFontSize(stored ? v.CFS : 16);
        a->setFontName(FontOrDefault(stored ? v.CFN : DefaultFont));
        a->setForeColor(ColorCodeToRgb(stored ? qint16(v.CFC) : 12));
        a->setCtrlStyle(4);
        border();
        if (simple) {
            setH(ch);
            setW(stored ? v.CW : GetDefaultValue(a->TextWidth(todayText()), QStringLiteral("w")));
            if (stored) {
                a->setPrtMsg(zx::settings::formatDigitalClock(zx::settings::parseDigitalClock(v.CTXT)));
            } else if (ch < 32) {
                a->setPrtMsg(QStringLiteral("-1|-1|hh:mm:ss|1|0|12|12|12"));
            } else if (ch < 48) {
                a->setPrtMsg(QStringLiteral("YYYY年MM月DD日|-1|hh:mm:ss|0|0|12|12|12"));
            } else {
                a->setPrtMsg(QStringLiteral("YYYY年MM月DD日|星期|hh:mm:ss|0|0|12|12|12"));
            }
            if (a->width() > cw) {
                const QStringList p = a->PrtMsg().split(u'|');
                a->setPrtMsg((p.value(0) == QLatin1String("-1") ? QStringLiteral("-1") : QStringLiteral("YY.MM.DD"))
                             + u'|' + p.value(1) + u'|'
                             + (p.value(2) == QLatin1String("-1") ? QStringLiteral("-1") : QStringLiteral("hh:mm"))
                             + QStringLiteral("|0"));
            }
        } else {
            setH(stored ? v.CH : GetDefaultValue(a->TextHeight(todayText()), QStringLiteral("h")));
            setW(stored ? v.CW : GetDefaultValue(a->TextWidth(todayText()), QStringLiteral("w")));
            a->setPrtMsg(stored ? zx::settings::formatDigitalClock(zx::settings::parseDigitalClock(v.CTXT))
                                : QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12"));
        }
        if (stored)
            storedFont();
        break;
    }
    case 5:
        a->setCtrlStyle(5);
        setH(stored ? v.CH : GetDefaultValue(80, QStringLiteral("h")));
        setW(stored ? v.CW : GetDefaultValue(80, QStringLiteral("w")));
        a->setIsFX(stored ? v.CFX : true);
        a->setxh(v.CXH);
        border();
        if (stored) {
            const QString p = CopyFileEx(v.CLOC);
            a->LoadAnimatedGIF_File(p);
            if (p.isEmpty() && !v.CLOC.isEmpty()) {
                LoadReport << Text(ptext::AnimationMissing).arg(v.CLOC);
                a->setLoc(v.CLOC);
            }
            a->setSteppedDelay(v.CTL);
        }
        break;
    case 6: {
        a->setCtrlStyle(6);
        a->setFontSize(stored ? v.CFS : 16);
        a->setFontName(FontOrDefault(stored ? v.CFN : DefaultFont));
        a->setForeColor(ColorCodeToRgb(stored ? qint16(v.CFC) : 12));
        const QString sample = QStringLiteral("  0天");
        setH(stored ? v.CH : GetDefaultValue(a->TextHeight(sample), QStringLiteral("h")));
        setW(stored ? v.CW : GetDefaultValue(a->TextWidth(sample), QStringLiteral("w")));
        border();
        {
            // A stored timer is read in every form it was ever written and
            // completed with the defaults of a new one.
            const zx::settings::TimerSettings fresh = zx::settings::defaultTimer(QDateTime::currentDateTime(), LanIndex);
            a->setPrtMsg(zx::settings::formatTimer(stored ? zx::settings::parseTimer(v.CTXT, fresh) : fresh));
        }
        a->setLoc(stored ? v.CLOC : QString());
        if (stored)
            storedFont();
        break;
    }
    case 7:
        a->setCtrlStyle(7);
        a->setFontSize(stored ? v.CFS : 16);
        a->setFontName(FontOrDefault(stored ? v.CFN : DefaultFont));
        a->setForeColor(ColorCodeToRgb(stored ? qint16(v.CFC) : 12));
        setH(stored ? v.CH : GetDefaultValue(a->height(), QStringLiteral("h")));
        setW(stored ? v.CW : GetDefaultValue(a->width(), QStringLiteral("w")));
        a->setPrtMsg(stored ? zx::settings::formatLunar(zx::settings::parseLunar(v.CTXT)) : QStringLiteral("0|1|1"));
        border();
        if (stored)
            storedFont();
        break;
    case 8:
        a->setCtrlStyle(8);
        a->setFontSize(stored ? v.CFS : 16);
        a->setFontName(FontOrDefault(stored ? v.CFN : DefaultFont));
        a->setForeColor(ColorCodeToRgb(stored ? qint16(v.CFC) : 12));
        setH(stored ? v.CH : GetDefaultValue(64, QStringLiteral("h")));
        setW(stored ? v.CW : GetDefaultValue(200, QStringLiteral("w")));
        a->setStretchPic(stored ? v.CSTRETCH : 3);
        border();
        if (stored) {
            const QString P = CopyFileEx(v.CTXT);
            const QString G = CopyFileEx(v.CLOC);
            storedFont();
            if (!G.isEmpty() && QFile::exists(G)) {
                a->setLoc(G);
            } else if (!v.CLOC.isEmpty()) {
                LoadReport << Text(ptext::TableFileMissing).arg(v.CLOC);
                a->setLoc(v.CLOC);
            }
            if (!P.isEmpty() && QFile::exists(P)) {
                try {
                    a->LoadPic(P);
                } catch (const RuntimeError &e) {
                    LoadReport << Text(ptext::TablePictureUnreadable).arg(v.CTXT, e.description());
                }
            } else if (!v.CTXT.isEmpty()) {
                LoadReport << Text(ptext::TablePictureMissing).arg(v.CTXT);
                a->setPrtMsg(v.CTXT);
            }
        }
        break;
    case 9:
        a->setCtrlStyle(9);
        a->setFontSize(stored ? v.CFS : 0);
        a->setFontName(FontOrDefault(stored ? v.CFN : DefaultFont));
        a->setForeColor(ColorCodeToRgb(stored ? qint16(v.CFC) : 12));
        setH(stored ? v.CH : GetDefaultValue(64, QStringLiteral("h")));
        setW(stored ? v.CW : GetDefaultValue(200, QStringLiteral("w")));
        a->setStretchPic(0);
        border();
        a->setSteppedDelay(v.CTL);
        if (stored) {
            const QString R = CopyFileEx(v.CLOC);
            if (!R.isEmpty() && QFile::exists(R)) {
                a->setTmpFileLoc(R);
                a->setLoc(R);
            } else if (!v.CLOC.isEmpty()) {
                LoadReport << Text(ptext::RichTextFileMissing).arg(v.CLOC);
                a->setTmpFileLoc(v.CLOC);
                a->setLoc(v.CLOC);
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
                a->setTmpFileMsg(L);
                a->setPrtMsg(L);
            } else if (!a->Loc().isEmpty() && hooks.renderRichText) {
                // stored without pictures: the text is rendered again
                hooks.renderRichText(a);
            }
        }
        break;
    default:
        break;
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
    ucLed *S = srcIdx == 0 ? ucCpy : Area(srcIdx);
    ucLed *D = desIdx == 0 ? ucCpy : Area(desIdx);
    if (!S || !D)
        zx::raise(ErrObjectRequired);
    if (D->CtrlStyle() == 1)
        for (int m = int(D->GetstrMsgs().size()) - 1; m >= 0; --m)
            D->DelMsg(qint16(m));
    D->setCtrlStyle(S->CtrlStyle());
    auto fonts = [&]() {
        D->setFontBold(S->FontBold());
        D->setFontItalic(S->FontItalic());
        D->setFontName(S->FontName());
        D->setFontSize(S->FontSize());
        D->setFontUnderLine(S->FontUnderLine());
        D->setForeColor(S->ForeColor());
    };
    if (S->CtrlStyle() == 1) {
        const QStringList msgs = S->GetstrMsgs();
        for (int m = 0; m < msgs.size(); ++m) {
            if (m == 0)
                D->setPrtMsg(msgs[0]);
            else
                D->AddMsg(msgs[m]);
            S->ShowMsg(qint16(m), false);
            fonts();
        }
    } else {
        D->setPrtMsg(S->PrtMsg());
        fonts();
    }
    D->setDialStyle(S->DialStyle());
    D->setDZData(S->DZData());
    D->setHasHB(S->HasHB());
    D->setHBG(S->HBG());
    D->setHBStyle(S->HBStyle());
    D->setHBYS(S->HBYS());
    D->resize(S->width(), S->height());
    D->setIsFX(S->IsFX());
    D->move(S->x(), D->y());
    D->setLeftMargin(S->LeftMargin());
    D->setLoc(S->Loc());
    D->setTmpFileLoc(S->TmpFileLoc());
    D->setTmpFileMsg(S->TmpFileMsg());
    D->setRightMargin(S->RightMargin());
    D->setSingleCenter(S->SingleCenter());
    D->setSpeedOfEnter(S->SpeedOfEnter());
    D->setSpeedOfExit(S->SpeedOfExit());
    D->setSteppedDelay(S->SteppedDelay());
    D->setStretchPic(S->StretchPic());
    D->setStyleOfEnter(S->StyleOfEnter());
    D->setStyleOfExit(S->StyleOfExit());
    D->setStyleOfShow(S->StyleOfShow());
    D->setTimeOfShow(S->TimeOfShow());
    D->setxh(S->xh());

    // Media: every copy gets files of its own, named by a time stamp; a
    // name taken in the same second gets a running number, so a duplicate
    // never replaces another area's file.
    const bool toBuffer = D == ucCpy;
    auto duplicate = [&](const QString &source, const QString &position) {
        QString src = source;
        src.replace(u'\\', u'/');
        const QFileInfo fi(src);
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")) + position;
        const QString tail = u'.' + duplicateExtension(src) + (toBuffer ? QStringLiteral(".cpy") : QString());
        QString target = fi.absolutePath() + u'/' + EncodedFileName(stamp) + tail;
        while (QFile::exists(target))
            target = fi.absolutePath() + u'/' + EncodedFileName(stamp + u'_' + QString::number(++m_copySerial)) + tail;
        if (!QFile::copy(fi.absoluteFilePath(), target))
            zx::raise(ErrPermissionDenied, QStringLiteral("cannot copy %1").arg(source));
        return target;
    };
    const int k = S->CtrlStyle();
    auto exists = [](const QString &p) {
        QString l = p;
        return !p.trimmed().isEmpty() && QFileInfo(l.replace(u'\\', u'/')).isFile();
    };
    if ((k == 2 || k == 8 || k == 9) && exists(S->Loc()))
        D->setLoc(duplicate(S->Loc(), QString()));
    if (k == 9) {
        QStringList pages;
        const QStringList src = S->PrtMsg().split(u'|');
        for (int p = 0; p < src.size(); ++p)
            if (exists(src[p]))
                pages << duplicate(src[p], QString::number(p));
        D->setPrtMsg(pages.join(u'|'));
        // a copy without pictures renders its own text into its own pictures
        if (pages.isEmpty() && !toBuffer && exists(D->Loc()) && hooks.renderRichText)
            hooks.renderRichText(D);
    }
    if (k == 8 && exists(S->PrtMsg()))
        D->setPrtMsg(duplicate(S->PrtMsg(), QString()));
}

void frmMain::AddContentByCopy(int srcIdx)
{
    ucLed *S = srcIdx == 0 ? ucCpy : Area(srcIdx);
    if (!S)
        zx::raise(ErrObjectRequired);
    const int kind = S->CtrlStyle();
    if (kind < 1 || kind > 9)
        return; // nothing with a kind was copied
    AddContent(kind);
    const int i = IndexOfArea(ctrl);
    if (i < 1)
        return;
    CopyContent(srcIdx, i);
    // The copy takes the source's left and size, but stays inside its own
    // program: a source from a larger screen would lie beyond this one.
    ucLed *a = MyContent[i];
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
        if (DebugMode == 1 && hooks.showMessage)
            hooks.showMessage(QStringLiteral("1"));
        if (CopiedNode == -1)
            return;
        TreeNode *P = tvList->Item(node);
        if (!model::KeyStarts(P, u'c') || !P->Parent())
            return;
        const QVector<int> areas = model.areasOf(P);
        const int before = tvList->Count();
        AddProgram();
        if (tvList->Count() == before)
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
        if (hooks.showMessage)
            hooks.showMessage(e.description());
        else
            QMessageBox::information(this, QString(), e.description());
    }
}

void frmMain::AddScreenByCopy(int node)
{
    TreeNode *src = tvList->Item(node);
    if (!model::KeyStarts(src, u'R') || src->Key() == QLatin1String("Root"))
        return;
    int slot = -1;
    for (int n = 0; n < ScreenCount; ++n)
        if (model.screen(n).InUse != 1 && !tvList->Exists(QStringLiteral("R%1").arg(n))) {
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
    TreeNode *scr = tvList->Add(QStringLiteral("Root"), QStringLiteral("R%1").arg(slot), rec.CtrName, 4, 4);
    model.setCurrentScreen(slot);
    SetTvClick(scr);
    QVector<int> programs;
    for (int c = 0; c < src->Children(); ++c)
        programs << src->ChildAt(c)->Index();
    for (int idx : programs) {
        tvList->setSelectedItem(scr);
        AddProgramByCopy(idx);
    }
}
