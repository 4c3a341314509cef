// The toolbar: its dispatch with the busy and preview checks, handing the
// area commands, the preview and the send to their classes (AreaCommands,
// ProgramPreview, ProjectSend); the window's cover while a send runs and the
// program border strips on the canvas.
#include "app/LinkType.h"
#include "app/contentnumbers.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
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

void frmMain::runToolButton(int index)
{
    if (index < 1 || index >= toolButtons.size())
        zx::raise(ErrSubscript);
    runToolCommand(toolButtons[index]);
}

void frmMain::showToolButton(int index, bool visible)
{
    if (index > 0 && index < toolButtons.size())
        toolButtons[index].setVisible(visible);
}

void frmMain::setToolButtonValue(int index, int value)
{
    if (index > 0 && index < toolButtons.size())
        toolButtons[index].setValue(value);
}

void frmMain::commonEnd() { m_statusBar->showStatus(Text(txt::StatusIdle), QStringLiteral("b")); }

void frmMain::toolbarErrorPath(qint64 number, const QString &description)
{
    IsSending = 0;
    m_statusBar->hideProgress();
    waitCover->hide();
    commonEnd();
    for (QWidget *w : {static_cast<QWidget *>(toolBar), static_cast<QWidget *>(model.tree), model.canvas, propertyPane})
        w->setEnabled(true);
    for (int i = 1; i < propertyPanels.size(); ++i)
        propertyPanels[i]->setEnabled(true);
    Serial().CloseComm(-1);
    unsetCursor();
    LogError(QStringLiteral("018"), number, description);
}

void frmMain::runToolCommand(ToolButton &button)
{
    if (IsSending == -1)
        return;
    const QString key = button.Key;
    if (m_preview->running() && key != QLatin1String("sent") && key != QLatin1String("stop") && key != QLatin1String("pre"))
        return;
    // the button that adds an area of a kind carries the kind's toolbar key
    const ContentKindInfo *kindRow = nullptr;
    for (const ContentKindInfo &row : ContentKinds)
        if (key == QLatin1String(row.toolbarKey))
            kindRow = &row;
    // New, Open and Save may save the project: the status line turns idle
    // first, so that a red line (location 014) standing after the command is
    // that command's failed save, and it stays, as after a failed Save As.
    const bool saves = key == QLatin1String("New") || key == QLatin1String("Open") || key == QLatin1String("Save");
    if (saves)
        commonEnd();
    try {
        bool end = true;
        if (key == QLatin1String("New")) {
            if (newCommand())
                statusPanels[5]->setText(QString());
        } else if (key == QLatin1String("Open")) {
            openCommand();
            SilentOpen = 0;
        } else if (key == QLatin1String("Save")) {
            saveCommand();
        } else if (key == QLatin1String("pjm")) {
            AddProgram();
        } else if (kindRow) {
            m_areaCommands->add(kindRow->kind);
        } else if (key == QLatin1String("tbset")) {
            openTimeWindow();
        } else if (key == QLatin1String("sc")) {
            end = m_areaCommands->deleteSelected();
        } else if (key == QLatin1String("jzsj") || key == QLatin1String("ld") || key == QLatin1String("kj")
                   || key == QLatin1String("gj")) {
            if (isLink(model.currentScreenRecord(), LinkType::Relay)) {
                if (Gp2CardTypes.contains(model.currentScreenRecord().CurType))
                    openRelay(0);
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
                openBrightness();
            }
        } else if (key == QLatin1String("sent")) {
            end = m_send->run();
        } else if (key == QLatin1String("pre")) {
            end = m_preview->start();
        } else if (key == QLatin1String("stop")) {
            m_preview->stop();
        } else if (key == QLatin1String("up")) {
            end = m_areaCommands->align(1);
        } else if (key == QLatin1String("dn")) {
            end = m_areaCommands->align(2);
        } else if (key == QLatin1String("lf")) {
            end = m_areaCommands->align(3);
        } else if (key == QLatin1String("rt")) {
            end = m_areaCommands->align(4);
        }
        if (saves && m_statusBar->statusShown().startsWith(QStringLiteral("014-")))
            end = false;
        if (end)
            commonEnd();
    } catch (const RuntimeError &e) {
        toolbarErrorPath(e.number(), ErrorDescription(e));
    } catch (const std::bad_alloc &) {
        toolbarErrorPath(ErrOutOfMemory, RuntimeError::standardText(ErrOutOfMemory));
    } catch (const std::exception &e) {
        toolbarErrorPath(ErrInvalidArgument, QString::fromLocal8Bit(e.what()));
    }
}

// ---- alignment and delete (the area commands) --------------------------------------------
void frmMain::Align(int direction) { runToolButton(direction == 1 ? 28 : direction == 2 ? 30 : direction == 3 ? 29 : 31); }

void frmMain::DeleteSelected() { runToolButton(16); }

// ---- send -----------------------------------------------------------------------------------
void frmMain::SendCommand() { runToolButton(23); }

void frmMain::coverWindow(bool cover)
{
    if (cover) {
        waitCover->raise();
        for (int i = 1; i < propertyPanels.size(); ++i)
            propertyPanels[i]->setEnabled(false);
        waitCover->setGeometry(propertyPane->geometry());
        waitCover->show();
        waitLabel->adjustSize();
        waitLabel->move(waitCover->width() / 2 - waitLabel->width() / 2, waitCover->height() / 2 - waitLabel->height() / 2);
        setCursor(Qt::WaitCursor);
        for (QWidget *w : {static_cast<QWidget *>(toolBar), static_cast<QWidget *>(model.tree), model.canvas, propertyPane})
            w->setEnabled(false);
        m_statusBar->placeProgress();
    } else {
        m_statusBar->hideProgress();
        waitCover->hide();
        for (QWidget *w : {static_cast<QWidget *>(toolBar), static_cast<QWidget *>(model.tree), model.canvas, propertyPane})
            w->setEnabled(true);
        for (int i = 1; i < propertyPanels.size(); ++i)
            propertyPanels[i]->setEnabled(true);
        unsetCursor();
    }
}

// Draws the program border strips of the current program onto the canvas
// edges (the canvas keeps them; the preview runs them).
void frmMain::DrawProgramBorder()
{
    ProgramRecord *r = model.currentProgramRecord();
    const bool on = r && r->PHB == 1 && r->PHBT >= 1 && r->PHBT <= 29;
    for (QWidget *s : {topBorderStrip, bottomBorderStrip, leftBorderStrip, rightBorderStrip})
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
    auto *top = static_cast<QLabel *>(topBorderStrip), *bottom = static_cast<QLabel *>(bottomBorderStrip);
    auto *left = static_cast<QLabel *>(leftBorderStrip), *right = static_cast<QLabel *>(rightBorderStrip);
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
    for (QWidget *s : {topBorderStrip, leftBorderStrip, bottomBorderStrip, rightBorderStrip})
        s->raise();
    for (QLabel *b : borderBuffers)
        b->raise();
}
