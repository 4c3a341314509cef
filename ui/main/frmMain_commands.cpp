// The toolbar: its dispatch with the busy and preview checks, the forwarding
// commands, alignment, Delete, Send and the preview.
#include "app/contentnumbers.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "comm/clsComm.h"
#include "comm/clsSetting.h"
#include "comm/ModelTable.h"
#include "comm/SendNewData.h"
#include "compiler/BorderData.h"
#include "compiler/NewDataImage.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "project/ModelServices.h"
#include "project/TreeView.h"
#include "ui/canvas/CanvasEditor.h"
#include "ui/main/frmMainParts.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace zx;

namespace {

bool keyIs(const TreeNode *n, QChar c) { return n && !n->Key().isEmpty() && n->Key()[0] == c; }

// Deletes a media file of an area when it lies directly in one of the
// program's two media folders.
void deleteMedia(const QString &path)
{
    const QString p = path.trimmed();
    if (p.isEmpty())
        return;
    const QFileInfo fi(p);
    const QString dir = fi.path();
    const QString base = folder::inProgramFolder(QStringLiteral("Project"));
    if ((dir == base + QStringLiteral("/TMP") || dir == base + QStringLiteral("/IMG")) && fi.exists())
        QFile::remove(p);
}

} // namespace

void frmMain::PressButton(int index)
{
    if (index < 1 || index >= Buttons.size())
        zx::raise(ErrSubscript);
    tbToolBar_ButtonClick(Buttons[index]);
}

void frmMain::commonEnd() { ShowSysSta(Text(468), QStringLiteral("b")); }

void frmMain::toolbarErrorPath(qint64 number, const QString &description)
{
    IsSending = 0;
    psv->hide();
    sv->hide();
    commonEnd();
    for (QWidget *w : {static_cast<QWidget *>(tbToolBar), static_cast<QWidget *>(model.tree), model.canvas, PicSta})
        w->setEnabled(true);
    for (int i = 1; i < PicStatus.size(); ++i)
        PicStatus[i]->setEnabled(true);
    Serial().CloseComm(-1);
    unsetCursor();
    LogError(QStringLiteral("018"), number, description);
}

void frmMain::tbToolBar_ButtonClick(ToolButton &button)
{
    if (IsSending == -1)
        return;
    const QString key = button.Key;
    if (bPreviewing && key != QLatin1String("sent") && key != QLatin1String("stop") && key != QLatin1String("pre"))
        return;
    static const QHash<QString, int> kinds{{QStringLiteral("zm"), 1},  {QStringLiteral("tp"), 2},
                                           {QStringLiteral("bp"), 3},  {QStringLiteral("time"), 4},
                                           {QStringLiteral("ani"), 5}, {QStringLiteral("djs"), 6},
                                           {QStringLiteral("nl"), 7},  {QStringLiteral("bg"), 8},
                                           {QStringLiteral("wb"), 9}};
    try {
        bool end = true;
        if (key == QLatin1String("New")) {
            newCommand();
            Panels[5]->setText(QString());
        } else if (key == QLatin1String("Open")) {
            openCommand();
            SilentOpen = 0;
        } else if (key == QLatin1String("Save")) {
            saveCommand();
        } else if (key == QLatin1String("pjm")) {
            AddProgram();
        } else if (kinds.contains(key)) {
            AddContent(kinds.value(key));
        } else if (key == QLatin1String("tbset")) {
            showTimeWindow();
        } else if (key == QLatin1String("sc")) {
            end = deleteSelected();
        } else if (key == QLatin1String("jzsj") || key == QLatin1String("ld") || key == QLatin1String("kj")
                   || key == QLatin1String("gj")) {
            if (model.currentScreenRecord().Type == 3) {
                if (Gp2CardTypes.contains(model.currentScreenRecord().CurType))
                    openRelay(0);
                else if (showRelayLegacy)
                    showRelayLegacy();
                else
                    openRelayLegacy(0);
                end = false;
            } else if (key == QLatin1String("jzsj")) {
                CardCommand(7);
            } else if (key == QLatin1String("kj")) {
                CardCommand(8);
            } else if (key == QLatin1String("gj")) {
                CardCommand(9);
            } else {
                showBrightness();
            }
        } else if (key == QLatin1String("sent")) {
            end = sendCommand();
        } else if (key == QLatin1String("pre")) {
            end = previewStart(button);
        } else if (key == QLatin1String("stop")) {
            PreviewStop(button);
        } else if (key == QLatin1String("up")) {
            end = align(1);
        } else if (key == QLatin1String("dn")) {
            end = align(2);
        } else if (key == QLatin1String("lf")) {
            end = align(3);
        } else if (key == QLatin1String("rt")) {
            end = align(4);
        }
        if (end)
            commonEnd();
    } catch (const RuntimeError &e) {
        toolbarErrorPath(e.number(), e.description());
    } catch (const std::bad_alloc &) {
        toolbarErrorPath(ErrOutOfMemory, RuntimeError::standardText(ErrOutOfMemory));
    } catch (const std::exception &e) {
        toolbarErrorPath(ErrInvalidArgument, QString::fromLocal8Bit(e.what()));
    }
}

// ---- alignment ------------------------------------------------------------------------
int frmMain::GetPos(ucLed *area, int direction)
{
    // The other areas of the area's program and the program's inner bounds.
    return zx::canvas::GetPos(area->geometry(), canvasEditor->neighbours(area), direction, false,
                              canvasEditor->programBounds());
}

bool frmMain::align(int direction)
{
    if (!model.selectedArea) {
        MsgBox({this, Text(619), QStringLiteral("Zentrix"), MsgIcon::None, MsgButtons::Ok});
        return false;
    }
    const qint16 v = qint16(GetPos(model.selectedArea, direction));
    if (direction <= 2)
        model.selectedArea->move(model.selectedArea->x(), v);
    else
        model.selectedArea->move(v, model.selectedArea->y());
    ShowProgramAreas(qint16(IndexOfArea(model.selectedArea)));
    return true;
}

void frmMain::Align(int direction) { PressButton(direction == 1 ? 28 : direction == 2 ? 30 : direction == 3 ? 29 : 31); }

// ---- delete ------------------------------------------------------------------------------
void frmMain::DeleteSelected() { PressButton(16); }

bool frmMain::deleteSelected()
{
    TreeNode *N = model.tree->SelectedItem();
    if (!N)
        zx::raise(ErrObjectRequired);
    if (N->Index() == CopiedNode)
        CopiedNode = -1;
    if (keyIs(N, u'R'))
        return false;
    ScreenRecord *screen = nullptr;
    if (keyIs(N, u'm')) {
        TreeNode *P = N->Parent();
        SetTvClick(N);
        screen = &model.currentScreenRecord();
        const int idx = ToInt(N->Tag);
        ucLed *area = Area(idx);
        if (area) {
            const int kind = area->CtrlStyle();
            if (IsSimpleModel(screen->CurType) && P->Children() == 2 && (kind == 3 || kind == 4)) {
                TreeNode *other = N->Previous() ? N->Previous() : N->Next();
                if (ucLed *o = other ? Area(ToInt(other->Tag)) : nullptr)
                    o->setGeometry(0, o->y(), model.canvas->width(), o->height());
            }
            if (kind == 2 || kind == 5 || kind == 8 || kind == 9)
                deleteMedia(area->Loc());
            if (kind == 8 || kind == 9)
                for (const QString &page : area->PrtMsg().split(u'|'))
                    deleteMedia(page);
            model.unloadArea(idx);
        }
        model.selectedArea = nullptr;
        posCtrl = nullptr;
        TreeNode *T = nullptr;
        const QString name = N->Text();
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
        if (T->Parent())
            SetTvClick(T->Parent());
        SetTvClick(T);
        screen->CC = qint16(screen->CC - 1);
        return true;
    }
    if (!keyIs(N, u'c'))
        return true;
    TreeNode *S = N->Parent();
    screen = &model.currentScreenRecord();
    auto freeRecord = [&] {
        for (ProgramRecord &r : screen->Programs)
            if (model::TrimRight(r.PK) == N->Key()) {
                r.PT = 0;
                screen->PC = qint16(screen->PC - 1);
                break;
            }
    };
    if (N->Children() > 0) {
        const MsgResult a = MsgBox({this, Text(617), QStringLiteral("Zentrix"), MsgIcon::Question, MsgButtons::YesNo});
        if (a == MsgResult::Yes) {
            for (int k = model.tree->Count(); k >= 2; --k) {
                TreeNode *node = model.tree->Item(k);
                if (!node || !node->Parent() || node->Parent()->Key() != N->Key())
                    continue;
                const int idx = ToInt(node->Tag);
                model.unloadArea(idx);
                model.selectedArea = nullptr;
                posCtrl = nullptr;
                model.tree->Remove(node);
                screen->CC = qint16(screen->CC - 1);
            }
            while (model.areas.size() > 1 && !model.areas.last())
                model.areas.removeLast();
            freeRecord();
            TreeNode *T = N->Previous() ? N->Previous() : S;
            model.tree->Remove(N);
            if (T->Parent())
                SetTvClick(T->Parent());
            SetTvClick(T);
        }
        RebuildContentNumbers(*model.tree);
        return true;
    }
    freeRecord();
    TreeNode *T = model.tree->Item(1);
    if (TreeNode *prev = N->Previous()) {
        T = prev;
        if (prev->Children() > 0)
            T = prev->ChildAt(prev->Children() - 1);
    }
    model.tree->Remove(N);
    if (T->Index() == 1) {
        SetTvClick(T);
    } else {
        SetTvClick(T->Parent());
        SetTvClick(T);
    }
    return true;
}

// ---- send -----------------------------------------------------------------------------------
void frmMain::SendCommand() { PressButton(23); }

void frmMain::StopPreviewForSend()
{
    for (int i = 1; i < model.areas.size(); ++i)
        if (ucLed *a = Area(i))
            a->setPlay(false);
    bPreviewing = false;
    TimerHB->stop();
    for (QLabel *b : pTmp) {
        b->hide();
        b->resize(MoveStepX, b->height());
    }
    if (ProgramRecord *r = model.currentProgramRecord(); r && r->PHB == 1)
        for (QWidget *s : {picTHB, picBHB, picLHB, picRHB})
            s->show();
    picTHB->move(0, picTHB->y());
    picBHB->move(0, picBHB->y());
    picLHB->move(picLHB->x(), 0);
    picRHB->move(picRHB->x(), 0);
    Buttons[25].setValue(0);
    Buttons[26].setValue(1);
}

void frmMain::placeProgress()
{
    QStatusBar *bar = statusBar();
    const QRect p4 = Panels[4]->geometry();
    const QPoint origin = bar->mapTo(this, QPoint(0, 0));
    const int left = p4.left() + p4.width() + 1;
    psv->setGeometry(origin.x() + left, origin.y() + 1, std::max(0, bar->width() - left), std::max(1, bar->height() - 1));
    psv->raise();
}

void frmMain::coverWindow(bool cover)
{
    if (cover) {
        sv->raise();
        for (int i = 1; i < PicStatus.size(); ++i)
            PicStatus[i]->setEnabled(false);
        sv->setGeometry(PicSta->geometry());
        sv->show();
        lsv->adjustSize();
        lsv->move(sv->width() / 2 - lsv->width() / 2, sv->height() / 2 - lsv->height() / 2);
        setCursor(Qt::WaitCursor);
        for (QWidget *w : {static_cast<QWidget *>(tbToolBar), static_cast<QWidget *>(model.tree), model.canvas, PicSta})
            w->setEnabled(false);
        placeProgress();
    } else {
        psv->hide();
        sv->hide();
        for (QWidget *w : {static_cast<QWidget *>(tbToolBar), static_cast<QWidget *>(model.tree), model.canvas, PicSta})
            w->setEnabled(true);
        for (int i = 1; i < PicStatus.size(); ++i)
            PicStatus[i]->setEnabled(true);
        unsetCursor();
    }
}

bool frmMain::sendCommand()
{
    const qint16 saved = model.currentScreen();
    CheckAllMsgToch();
    for (int i = 1; i < model.areas.size(); ++i) {
        ucLed *a = Area(i);
        if (!a || a->tColor != 1)
            continue;
        TreeNode *holder = nullptr;
        for (TreeNode *n : model.tree->Nodes())
            if (keyIs(n, u'c') && model.areasOf(n).contains(i)) {
                holder = n;
                break;
            }
        if (!holder)
            continue;
        SetTvClick(holder);
        MsgBox({this, Text(618), QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
        return false;
    }
    const std::optional<qint32> need = zx::CountMem(*m_compiler, -1);
    const double rom = Capabilities().GetRomSize(model.currentScreenRecord().CurType);
    if (need && double(*need) > rom * 1048576.0) {
        IsSending = 0;
        QString t = Text(622);
        t.replace(QStringLiteral("@C"), QString::number(model.currentScreen()));
        t.replace(QStringLiteral("@M"), QString::number(rom));
        MsgBox({this, t, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
        return false;
    }
    StopPreviewForSend();
    model.setCurrentScreen(saved);
    if (zx::CheckProgram(*m_compiler) == -1)
        return false;
    coverWindow(true);
    SendLog.clear();
    // A delivery that failed or ended unconfirmed has put its red status
    // text up; it stays until the next command instead of the idle text.
    bool troubled = false;
    auto one = [&] {
        SendLog << model.currentScreenRecord().CtrName;
        const Delivery d = deliver(model.currentScreenRecord().CtrName);
        LastDelivery = d;
        troubled = troubled || d == Delivery::Failed || d == Delivery::Unconfirmed;
    };
    if (Settings.SendMode == 0) {
        one();
    } else if (Settings.SendMode == 1) {
        for (int n = 0; n < ScreenCount; ++n) {
            if (model.screen(n).InUse != 1)
                continue;
            model.setCurrentScreen(n);
            one();
            clock::sleep(500);
        }
        model.setCurrentScreen(saved);
    }
    const QString shown = pSysSta->isHidden() ? Panels[4]->text() : pSysSta->printed;
    SetTvClick(model.tree->Count() > 1 ? model.tree->Item(2) : model.tree->Item(1));
    coverWindow(false);
    if (troubled) {
        ShowSysSta(shown, QStringLiteral("R"));
        return false;
    }
    return true;
}

// ---- preview -------------------------------------------------------------------------------
bool frmMain::previewStart(ToolButton &b)
{
    ToolButton &next = Buttons[std::min<int>(b.Index + 1, Buttons.size() - 1)];
    auto refuse = [&] {
        b.setValue(0);
        next.setValue(1);
        return false;
    };
    if (model.areas.size() <= 1)
        return refuse();
    b.setValue(1);
    TreeNode *N = model.tree->SelectedItem();
    CheckAllMsgToch();
    for (int i = 1; i < model.areas.size(); ++i) {
        ucLed *a = Area(i);
        if (!a || a->tColor != 1)
            continue;
        for (TreeNode *n : model.tree->Nodes())
            if (keyIs(n, u'c') && model.areasOf(n).contains(i)) {
                SetTvClick(n);
                MsgBox({this, Text(618), QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
                return refuse();
            }
    }
    if (keyIs(N, u'm')) {
        SetTvClick(N->Parent());
    } else if (keyIs(N, u'c')) {
        SetTvClick(N);
    } else {
        // The first program of the first screen; none: refused like an empty project.
        TreeNode *first = model.tree->Item(1) && model.tree->Item(1)->Child() ? model.tree->Item(1)->Child()->Child() : nullptr;
        if (!first)
            return refuse();
        SetTvClick(first);
    }
    model.tree->setEnabled(false);
    PicSta->setEnabled(false);
    bPreviewing = true;
    for (int i = 1; i < model.areas.size(); ++i)
        if (ucLed *a = Area(i); a && a->isVisibleTo(model.canvas))
            a->setPlay(true);
    ProgramRecord *r = model.currentProgramRecord();
    if (r && r->PBKGIF) {
        const QString path = r->PBKPATH.trimmed();
        bool shown = false;
        if (QFileInfo(path).suffix().toUpper() != QLatin1String("GIF")) {
            model.background->setCtrlStyle(2);
            if (QFileInfo::exists(path)) {
                model.background->LoadPic(path);
                model.background->setStretchPic(3);
                shown = true;
            }
        } else {
            model.background->setCtrlStyle(5);
            shown = model.background->LoadAnimatedGIF_File(path);
        }
        if (shown) {
            model.background->show();
            model.background->setGeometry(0, 0, model.canvas->width(), model.canvas->height());
            model.background->setPlay(true);
            model.background->lower();
        }
    }
    if (r && r->PHB == 1) {
        const QWidget *strips[4] = {picTHB, picLHB, picRHB, picBHB};
        for (int k = 0; k < 4; ++k) {
            auto *src = qobject_cast<const QLabel *>(strips[k]);
            pTmp[k]->resize(strips[k]->size());
            if (src)
                pTmp[k]->setPixmap(src->pixmap());
        }
        const int W = model.canvas->width(), H = model.canvas->height();
        auto at = [&](int k, int x, int y) {
            pTmp[k]->move(x, y);
            pTmp[k]->show();
        };
        if (r->PHBST == 1 || r->PHBST == 4) {
            at(0, -pTmp[0]->width(), 0);
            at(1, 0, pTmp[1]->height());
            at(2, W - pTmp[2]->width(), -pTmp[2]->height());
            at(3, pTmp[3]->width(), H - pTmp[3]->height());
        } else if (r->PHBST == 2 || r->PHBST == 5) {
            at(0, pTmp[0]->width(), 0);
            at(1, 0, -pTmp[1]->height());
            at(2, W - pTmp[2]->width(), pTmp[2]->height());
            at(3, -pTmp[3]->width(), H - pTmp[3]->height());
        }
        TimerHB->setInterval((r->PHBS + 1) * 50);
        TimerHB->start();
    }
    return true;
}

void frmMain::PreviewStart(ToolButton &b) { tbToolBar_ButtonClick(b); }

void frmMain::PreviewStop(ToolButton &b)
{
    b.setValue(1);
    if (b.Index > 1)
        Buttons[b.Index - 1].setValue(0);
    bPreviewing = false;
    model.tree->setEnabled(true);
    PicSta->setEnabled(true);
    for (int i = 1; i < model.areas.size(); ++i)
        if (ucLed *a = Area(i)) {
            a->setPlay(false);
            a->HideLP(false);
        }
    model.background->setPlay(false);
    model.background->hide();
    TimerHB->stop();
    for (QLabel *t : pTmp) {
        t->hide();
        t->resize(MoveStepX, t->height());
    }
    if (ProgramRecord *r = model.currentProgramRecord(); r && r->PHB == 1)
        for (QWidget *s : {picTHB, picBHB, picLHB, picRHB})
            s->show();
    picTHB->move(0, picTHB->y());
    picBHB->move(0, picBHB->y());
    picLHB->move(picLHB->x(), 0);
    picRHB->move(picRHB->x(), 0);
}

void frmMain::TimerHB_Timer()
{
    ProgramRecord *r = model.currentProgramRecord();
    if (!r)
        return;
    // The strips and their twins stay above the areas.
    for (QWidget *s : {picTHB, picLHB, picRHB, picBHB})
        s->raise();
    for (QLabel *t : pTmp)
        t->raise();
    const int style = r->PHBST;
    const int step = r->PHBBC + 1;
    // Clockwise (1, 4): the top runs right, the right down, the bottom left,
    // the left up; anticlockwise (2, 5) the other way round.
    const int dir = (style == 1 || style == 4) ? 1 : (style == 2 || style == 5) ? -1 : 0;
    if (dir) {
        // Each strip and its twin form a belt: whichever has run a full
        // length past the strip's home place goes back behind the other.
        auto run = [step](QWidget *strip, QWidget *twin, int d, bool horizontal) {
            auto along = [horizontal](QWidget *w) { return horizontal ? w->x() : w->y(); };
            auto place = [horizontal](QWidget *w, int v) {
                if (horizontal)
                    w->move(v, w->y());
                else
                    w->move(w->x(), v);
            };
            const int L = horizontal ? strip->width() : strip->height();
            int p = along(strip) + d * step;
            int q = along(twin) + d * step;
            if (d > 0) {
                if (p >= L)
                    p = q - L;
                else if (q >= L)
                    q = p - L;
            } else {
                if (p <= -L)
                    p = q + L;
                else if (q <= -L)
                    q = p + L;
            }
            place(strip, p);
            place(twin, q);
        };
        run(picTHB, pTmp[0], dir, true);
        run(picLHB, pTmp[1], -dir, false);
        run(picRHB, pTmp[2], dir, false);
        run(picBHB, pTmp[3], -dir, true);
    }
    if (style == 3 || style == 4 || style == 5) {
        if (picTHB->isVisibleTo(model.canvas)) {
            for (QWidget *s : {picTHB, picLHB, picRHB, picBHB})
                s->hide();
            for (QLabel *t : pTmp)
                t->hide();
        } else {
            for (QWidget *s : {picTHB, picLHB, picRHB, picBHB})
                s->show();
            if (style != 3)
                for (QLabel *t : pTmp)
                    t->show();
        }
    }
}

// Draws the program border strips of the current program onto the canvas
// edges (the canvas keeps them; the preview runs them).
void frmMain::DrawProgramBorder()
{
    ProgramRecord *r = model.currentProgramRecord();
    const bool on = r && r->PHB == 1 && r->PHBT >= 1 && r->PHBT <= 29;
    for (QWidget *s : {picTHB, picBHB, picLHB, picRHB})
        s->setVisible(on);
    if (!on)
        return;
    // One tile is the pattern stretched to (its width factor x h) by h; each
    // strip is a whole number of tiles, so a strip running round in the
    // preview shows no seam where it meets its twin.
    const int h = std::max<int>(1, r->PHBH);
    const int t = BorderPatternFactor(r->PHBT) * h;
    const QImage tile = BorderPatternImage(r->PHBT).scaled(t, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage cw = tile.transformed(QTransform().rotate(90));   // top row towards the right edge
    const QImage ccw = tile.transformed(QTransform().rotate(-90)); // top row towards the left edge
    const int W = model.canvas->width(), H = model.canvas->height();
    const int across = int(RoundHalfEvenInt(double(W) / t + 1)) * t;
    const int down = int(RoundHalfEvenInt(double(H) / t + 1)) * t;
    auto filled = [](const QImage &unit, int w, int hh) {
        QImage img(std::max(1, w), std::max(1, hh), QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        p.drawTiledPixmap(img.rect(), QPixmap::fromImage(unit));
        return img;
    };
    const QImage topImg = filled(tile, across, h);
    auto *top = static_cast<QLabel *>(picTHB), *bottom = static_cast<QLabel *>(picBHB);
    auto *left = static_cast<QLabel *>(picLHB), *right = static_cast<QLabel *>(picRHB);
    top->setGeometry(0, 0, across, h);
    top->setPixmap(QPixmap::fromImage(topImg));
    // The bottom strip is the top one turned half round: the tile's top row
    // lies on the canvas edge.
    bottom->setGeometry(0, H - h, across, h);
    bottom->setPixmap(QPixmap::fromImage(topImg.transformed(QTransform().rotate(180))));
    left->setGeometry(0, 0, h, down);
    left->setPixmap(QPixmap::fromImage(filled(ccw, h, down)));
    right->setGeometry(W - h, 0, h, down);
    right->setPixmap(QPixmap::fromImage(filled(cw, h, down)));
    for (QWidget *s : {picTHB, picLHB, picBHB, picRHB})
        s->raise();
    for (QLabel *b : pTmp)
        b->raise();
}
