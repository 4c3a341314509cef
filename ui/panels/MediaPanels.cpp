/*
 * Builds a column of controls into the pane of each file-based area kind (PicStatus entries 2, 5,
 * 8 and 9) and wires them to the selected area. areaOf returns the selected area only when its
 * kind matches the panel, so every handler does nothing for an area of another kind. Fill loads
 * the controls with m_filling set, and the textChanged and toggled handlers skip while it is set,
 * so loading never writes back. Changes go through the model's editArea with a category such as
 * AreaPicture or AreaPlayback. Picture and animation files are loaded when their path box changes
 * or a file is chosen.
 */
#include "ui/panels/MediaPanels.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"
#include "project/ProjectModel.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "project/ModelServices.h"
#include "ui/panels/PanelCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zx::panels {

namespace {

// An empty path is rejected before QFileInfo is asked; only an existing regular file, or a link to
// one, passes.
bool isFile(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

} // namespace

MediaPanels::MediaPanels(const PanelWidgets &widgets, PanelHost &host, QObject *parent) : QObject(parent), m_w(widgets), m_h(host)
{
    setObjectName(QStringLiteral("MediaPanels"));
    buildPicturePanel();
    buildAnimationPanel();
    // Table and rich text: the file they show, the editor button, the stay.
    std::tie(txtGrid, cmdEditGrid, txtGridTime) = addEditorPanel(8, "txtGrid", "cmdEditGrid", "txtGridTime");
    std::tie(txtRtxt, cmdEditRTxt, txtRtxtTime) = addEditorPanel(9, "txtRtxt", "cmdEditRTxt", "txtRtxtTime");
    // Controls are connected only after all of them exist, and texts come last because ApplyTexts
    // reads every caption collected in m_labels.
    connectControls();
    ApplyTexts();
}

// Each panel gets a column of its own controls beside its lists.
QGridLayout *MediaPanels::addColumn(int kind)
{
    // kind indexes PicStatus directly, so the window must supply a pane at that index.
    QWidget *panel = m_w.PicStatus[kind];
    auto *w = new QWidget(panel);
    w->setObjectName(QStringLiteral("frMedia%1").arg(kind));
    auto *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(3);
    // Column 4 takes the spare width, keeping columns 0 to 3 at their natural size.
    g->setColumnStretch(4, 1);
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()))
        grid->addWidget(w, 0, grid->columnCount(), 5, 1, Qt::AlignTop);
    return g;
}

QLabel *MediaPanels::addCaption(QGridLayout *g, int slot, int row, int col)
{
    auto *l = new QLabel(g->parentWidget());
    // The slot is the text id ApplyTexts reads to set the caption, so a caption has no text until
    // ApplyTexts runs.
    l->setProperty("slot", slot);
    g->addWidget(l, row, col);
    m_labels << l;
    return l;
}

// A box is 60 wide, or (width 0) spans the next three columns, so that the
// unit labels beside the short boxes stay close to them.
QLineEdit *MediaPanels::addEdit(QGridLayout *g, const char *name, int row, int col, int width)
{
    auto *e = new QLineEdit(g->parentWidget());
    e->setObjectName(QLatin1String(name));
    if (width)
        e->setMaximumWidth(width);
    g->addWidget(e, row, col, 1, width ? 1 : 3);
    return e;
}

QPushButton *MediaPanels::addButton(QGridLayout *g, const char *name, int row, int col, int span)
{
    auto *b = new QPushButton(g->parentWidget());
    b->setObjectName(QLatin1String(name));
    g->addWidget(b, row, col, 1, span);
    return b;
}

QCheckBox *MediaPanels::addCheck(QGridLayout *g, const char *name, int row)
{
    auto *c = new QCheckBox(g->parentWidget());
    c->setObjectName(QLatin1String(name));
    g->addWidget(c, row, 0, 1, 4);
    return c;
}

// A caption, the path box and its "..." button.
std::pair<QLineEdit *, QPushButton *> MediaPanels::addFileRow(QGridLayout *g, const char *box, const char *cmd, int slot)
{
    addCaption(g, slot, 0, 0);
    QLineEdit *e = addEdit(g, box, 0, 1, 0);
    // The path box spans columns 1 to 3, so the button lands in column 4, the stretching column,
    // held to 32 wide.
    e->setMinimumWidth(180);
    QPushButton *b = addButton(g, cmd, 0, 4);
    b->setText(QStringLiteral("..."));
    b->setMaximumWidth(32);
    return std::make_pair(e, b);
}

void MediaPanels::buildPicturePanel()
{
    QGridLayout *g = addColumn(2);
    std::tie(PicPath, choosePictureButton) = addFileRow(g, "PicPath", "Command1", 523);
    chkPicFX = addCheck(g, "chkPicFX", 1);
    CHKPXH = addCheck(g, "CHKPXH", 2);
    addCaption(g, 485, 3, 0);
    PicStay = addEdit(g, "PicStay", 3, 1);
    addCaption(g, 486, 3, 2);
}

// Animation: its border block sits in a hidden frame.
void MediaPanels::buildAnimationPanel()
{
    QGridLayout *g = addColumn(5);
    std::tie(GifPath, chooseAnimationButton) = addFileRow(g, "GifPath", "Command2", 544);
    addCaption(g, 547, 1, 0);
    lFrame = new QLabel(g->parentWidget());
    lFrame->setObjectName(QStringLiteral("lFrame"));
    g->addWidget(lFrame, 1, 1);
    addCaption(g, 545, 2, 0);
    GifFrame = addEdit(g, "GifFrame", 2, 1);
    GifFrame->setReadOnly(true);
    addCaption(g, 546, 3, 0);
    // A GifSpeed box already in the pane is reused and moved into the new column; otherwise a new
    // box is made.
    GifSpeed = m_w.PicStatus[5]->findChild<QLineEdit *>(QStringLiteral("GifSpeed"));
    if (!GifSpeed)
        GifSpeed = new QLineEdit(g->parentWidget());
    // It is taken out of the pane's grid before reparenting, so it is placed only in the new
    // column.
    if (auto *old = qobject_cast<QGridLayout *>(m_w.PicStatus[5]->layout()))
        old->removeWidget(GifSpeed);
    GifSpeed->setParent(g->parentWidget());
    GifSpeed->setMaximumWidth(60);
    g->addWidget(GifSpeed, 3, 1);
    addCaption(g, 548, 3, 2);
    chkGifFX = addCheck(g, "chkGifFX", 4);
    CHKGXH = addCheck(g, "CHKGXH", 5);
    // The animation's border colour and movement lists, their captions (found by the cap_ prefix
    // on the list's name) and chkHB5 are hidden but stay in the pane.
    for (PanelList n : {PanelList::AnimationBorderColour, PanelList::AnimationBorderMovement}) {
        list(n)->hide();
        if (auto *cap = m_w.PicStatus[5]->findChild<QLabel *>(QStringLiteral("cap_") + list(n)->objectName()))
            cap->hide();
    }
    if (auto *hb = m_w.PicStatus[5]->findChild<QCheckBox *>(QStringLiteral("chkHB5")))
        hb->hide();
}

// The panel of a table or of rich text: the file it shows, the editor button
// and the stay.
std::tuple<QLineEdit *, QPushButton *, QLineEdit *> MediaPanels::addEditorPanel(int kind, const char *file,
                                                                               const char *cmd, const char *stay)
{
    QGridLayout *eg = addColumn(kind);
    addCaption(eg, 523, 0, 0);
    QLineEdit *shown = addEdit(eg, file, 0, 1, 0);
    shown->setMinimumWidth(180);
    shown->setReadOnly(true);
    // Disabled as well as read-only: the path changes only when the editor button's handler sets
    // it.
    shown->setEnabled(false);
    QPushButton *b = addButton(eg, cmd, 1, 1, 3);
    addCaption(eg, 485, 2, 0);
    QLineEdit *s = addEdit(eg, stay, 2, 1);
    addCaption(eg, 486, 2, 2);
    return std::make_tuple(shown, b, s);
}

// Handlers.
void MediaPanels::connectControls()
{
    connect(choosePictureButton, &QPushButton::clicked, this, [this] { choosePicture(); });
    connect(PicPath, &QLineEdit::textChanged, this, [this] { PicPath_Change(); });
    connect(chooseAnimationButton, &QPushButton::clicked, this, [this] { chooseAnimation(); });
    // GifPath has no textChanged handler: loading happens on key release through eventFilter, so
    // the setText calls in Fill and chooseAnimation never reload the file.
    GifPath->installEventFilter(this);
    connect(GifSpeed, &QLineEdit::textChanged, this, [this] { GifSpeed_Change(); });
    connect(cmdEditGrid, &QPushButton::clicked, this, [this] { cmdEditGrid_Click(); });
    connect(cmdEditRTxt, &QPushButton::clicked, this, [this] { cmdEditRTxt_Click(); });
    const std::pair<QCheckBox *, int> fx[] = {{chkPicFX, 2}, {chkGifFX, 5}};
    for (auto [box, kind] : fx)
        connect(box, &QCheckBox::toggled, this, [this, kind = kind](bool on) {
            if (ucLed *a = areaOf(kind); a && !m_filling) {
                m_w.model->editArea(a, ProjectModel::AreaPlayback, [on](ucLed &x) { x.setIsFX(on); });
                // Only the FX box redraws the area; the xh box below stores its value without a
                // Refresh.
                a->Refresh();
            }
        });
    const std::pair<QCheckBox *, int> xh[] = {{CHKPXH, 2}, {CHKGXH, 5}};
    for (auto [box, kind] : xh)
        connect(box, &QCheckBox::toggled, this, [this, kind = kind](bool on) {
            if (ucLed *a = areaOf(kind); a && !m_filling)
                m_w.model->editArea(a, ProjectModel::AreaPlayback, [on](ucLed &x) { x.setxh(on); });
        });
    // Effect, speed and stay of the picture, table and rich-text panels.
    struct Timing {
        int kind;
        PanelList effect, speed;
        QLineEdit *stay;
    };
    const Timing timings[] = {{2, PanelList::PictureEffect, PanelList::PictureSpeed, PicStay},
                              {8, PanelList::GridEffect, PanelList::GridSpeed, txtGridTime},
                              {9, PanelList::RichTextEffect, PanelList::RichTextSpeed, txtRtxtTime}};
    for (const Timing &t : timings) {
        QComboBox *effect = list(t.effect), *speed = list(t.speed);
        QLineEdit *stay = t.stay;
        const int kind = t.kind;
        // Effect and speed need no m_filling check, because QComboBox::activated is emitted only
        // on a user's choice, not on the setCurrentIndex or setCurrentText calls of Fill.
        connect(effect, &QComboBox::activated, this, [this, effect, kind] { ChooseEffect(*m_w.model, m_h, effect, areaOf(kind)); });
        connect(speed, &QComboBox::activated, this, [this, speed, kind] { ChooseSpeed(*m_w.model, speed, areaOf(kind)); });
        connect(stay, &QLineEdit::textChanged, this, [this, stay, kind] {
            // textChanged fires for setText too, so without this check Fill's LoadTiming would
            // store the stay back into the area.
            if (!m_filling)
                StayChanged(*m_w.model, stay, areaOf(kind));
        });
    }
    // Stretch mode of pictures and tables.
    const std::pair<PanelList, int> stretch[] = {{PanelList::PictureStretch, 2}, {PanelList::GridStretch, 8}};
    for (auto [id, kind] : stretch)
        connect(list(id), &QComboBox::activated, this, [this, kind = kind](int i) {
            // The chosen index is stored as the stretch mode; -1, meaning no item, is ignored.
            if (ucLed *a = areaOf(kind); a && i >= 0)
                m_w.model->editArea(a, ProjectModel::AreaPlayback, [i](ucLed &x) { x.setStretchPic(qint16(i)); });
        });
}

QComboBox *MediaPanels::list(PanelList id) const { return m_h.list(id); }

ucLed *MediaPanels::areaOf(int kind) const
{
    ucLed *a = m_w.model->selectedArea();
    // Null when nothing is selected or the selection is of another kind, e.g. a table area
    // selected while the picture box changes.
    return a && a->CtrlStyle() == kind ? a : nullptr;
}

void MediaPanels::ApplyTexts()
{
    // Each caption gets its text from its slot number every time this runs.
    for (QLabel *l : std::as_const(m_labels))
        l->setText(Text(l->property("slot").toInt()));
    for (QCheckBox *b : {chkPicFX, chkGifFX})
        b->setText(Text(txt::PictureInvert));
    for (QCheckBox *b : {CHKPXH, CHKGXH})
        b->setText(Text(txt::PictureRefine));
    cmdEditGrid->setText(Text(txt::EditTable));
    cmdEditRTxt->setText(Text(txt::EditRichText));
}

// ---- fill -------------------------------------------------------------------------

void MediaPanels::Fill(ucLed *a)
{
    // Set for the whole switch so the handlers ignore the setText and setChecked calls below; the
    // area must be non-null.
    m_filling = true;
    switch (a->CtrlStyle()) {
    case 2:
        LoadTiming(list(PanelList::PictureEffect), list(PanelList::PictureSpeed), PicStay, a);
        PicPath->setText(a->Loc());
        chkPicFX->setChecked(a->IsFX());
        CHKPXH->setChecked(a->xh());
        list(PanelList::PictureStretch)->setCurrentIndex(a->StretchPic());
        break;
    case 5:
        GifPath->setText(a->Loc());
        // Here the box shows the stored stepped delay, while showAnimation after a load shows
        // GetDelay.
        GifSpeed->setText(QString::number(a->SteppedDelay()));
        GifFrame->setText(QStringLiteral("0"));
        CHKGXH->setChecked(a->xh());
        lFrame->setText(QString::number(a->FrameCount()));
        chkGifFX->setChecked(a->IsFX());
        break;
    case 8:
        txtGrid->setText(a->Loc());
        LoadTiming(list(PanelList::GridEffect), list(PanelList::GridSpeed), txtGridTime, a);
        list(PanelList::GridStretch)->setCurrentIndex(a->StretchPic());
        break;
    case 9:
        txtRtxt->setText(a->Loc());
        LoadTiming(list(PanelList::RichTextEffect), list(PanelList::RichTextSpeed), txtRtxtTime, a);
        break;
    // Other kinds leave every control untouched.
    default:
        break;
    }
    m_filling = false;
}

// ---- picture ---------------------------------------------------------------------------

void MediaPanels::choosePicture()
{
    // Checked before the dialog opens, so no dialog appears for an area of another kind.
    if (!areaOf(2))
        return;
    RunTrapped(QStringLiteral("002"), [this] {
        const QString path = m_h.fileDialog(false, DialogFilter(Text(txt::PictureFileFilter)), QString());
        if (path.isEmpty() || RefusedAsNotRegular(m_w.window, path))
            return; // cancelled, or a FIFO or a device, never read
        PicPath->setText(path); // loads it
    });
}

void MediaPanels::PicPath_Change()
{
    ucLed *a = areaOf(2);
    if (!a || m_filling)
        return;
    RunTrapped(QStringLiteral("017"), [this, a] {
        // The path passes through model::TrimRight before the file check; the box keeps its text
        // as typed.
        const QString path = model::TrimRight(PicPath->text());
        // A path that is not a file yet, for instance while being typed, changes nothing; only a
        // blank box clears the picture.
        if (!isFile(path)) {
            if (path.trimmed().isEmpty())
                m_w.model->editArea(a, ProjectModel::AreaPicture, [](ucLed &x) { x.LoadPic(QString()); });
            return;
        }
        // A picture larger than may be read is told in the user's language,
        // in the words of the load report, as a sentence; the area keeps its
        // picture and the box its path.
        const QSize declared = gdi::pictureFileSize(path);
        // The size is read from the file before LoadPic runs; an invalid size skips this check and
        // the load goes ahead.
        if (declared.isValid() && gdi::pictureTooLarge(declared)) {
            restorePicturePath(a);
            QString text = PictureTooLargeText(QDir::toNativeSeparators(path), declared);
            text[0] = text[0].toUpper();
            MsgInfo(m_w.window, text);
            return;
        }
        try {
            m_w.model->editArea(a, ProjectModel::AreaPicture, [&path](ucLed &x) { x.LoadPic(path); });
        } catch (const RuntimeError &) {
            restorePicturePath(a); // nothing was loaded: the box names what the area shows
            // Rethrown, so the failure reaches RunTrapped after the box is put back.
            throw;
        }
        // The width snaps to the nearest multiple of MoveStepX, e.g. 70 with a step of 8: 70/8 =
        // 8.75 rounds to 9, giving 72; a step of 0 or less skips this.
        if (MoveStepX > 0 && a->width() % MoveStepX != 0)
            m_w.model->editArea(a, ProjectModel::AreaPlace,
                                [](ucLed &x) { x.resize(NearestStep(x.width(), MoveStepX), x.height()); });
        QWidget *canvas = m_w.canvas;
        // An area still larger than the canvas in either direction is shrunk to at most 80 by 80,
        // but no more than the canvas (64 by 32 on a 64 by 32 canvas), and emptied of its picture
        // and path.
        if (canvas && (a->width() > canvas->width() || a->height() > canvas->height())) {
            MsgInfo(m_w.window, Text(txt::ImageTooBig));
            m_w.model->editArea(a, ProjectModel::AreaPlace, [canvas](ucLed &x) {
                x.resize(std::min(canvas->width(), 80), std::min(canvas->height(), 80));
            });
            m_w.model->editArea(a, ProjectModel::AreaPicture, [](ucLed &x) {
                x.LoadPic(QString());
                x.setLoc(QString());
            });
            PicPath->clear(); // clears the picture once more
        }
    });
}

void MediaPanels::restorePicturePath(ucLed *a)
{
    // The old flag is restored rather than cleared, so a call made while Fill runs leaves
    // m_filling set.
    const bool was = m_filling;
    m_filling = true;
    // With m_filling set, the textChanged this fires returns early in PicPath_Change, so nothing
    // loads.
    PicPath->setText(a->Loc());
    m_filling = was;
}

// ---- animation ----------------------------------------------------------------------------

void MediaPanels::showAnimation(ucLed *a, bool resetFrame)
{
    // The area's load has set its frame count and delay as its text measures.
    const qint16 frames = a->FrameCount(), delay = a->GetDelay();
    lFrame->setText(QString::number(frames));
    GifSpeed->setText(QString::number(delay)); // stores the frame delay
    if (resetFrame)
        GifFrame->setText(QStringLiteral("0"));
}

void MediaPanels::chooseAnimation()
{
    ucLed *a = areaOf(5);
    if (!a)
        return;
    RunTrapped(QStringLiteral("003"), [this, a] {
        // DialogFilter turns this into "*.gif (*.gif)".
        const QString path = m_h.fileDialog(false, DialogFilter(QStringLiteral("*.gif|*.gif")), QString());
        if (path.isEmpty())
            return; // cancelled
        // Setting the box loads nothing, because GifPath loads only on key release.
        GifPath->setText(path);
        // A path of spaces only leaves the box set and the area unchanged.
        if (path.trimmed().isEmpty())
            return;
        if (!isFile(path)) {
            // The box goes back to the area's current file; RefusedAsNotRegular shows its message
            // only when the path names something that is not a regular file.
            GifPath->setText(a->Loc());
            RefusedAsNotRegular(m_w.window, path);
            return;
        }
        // The previous file stays where it is: media files are shared.
        m_w.model->editArea(a, ProjectModel::AreaPicture, [&path](ucLed &x) { x.LoadAnimatedGIF_File(path); });
        showAnimation(a, true);
    });
}

void MediaPanels::GifPath_KeyUp()
{
    ucLed *a = areaOf(5);
    if (!a)
        return;
    RunTrapped(QStringLiteral("006"), [this, a] {
        const QString path = GifPath->text();
        if (!isFile(path)) {
            // Every key release reloads: a path that is not a file empties the animation, redraws
            // the area and zeroes the three boxes, and the "0" put in GifSpeed reaches
            // GifSpeed_Change, which stores it.
            m_w.model->editArea(a, ProjectModel::AreaPicture, [](ucLed &x) { x.LoadAnimatedGIF_File(QString()); });
            a->Refresh();
            lFrame->setText(QStringLiteral("0"));
            GifSpeed->setText(QStringLiteral("0"));
            GifFrame->setText(QStringLiteral("0"));
            return;
        }
        m_w.model->editArea(a, ProjectModel::AreaPicture, [&path](ucLed &x) { x.LoadAnimatedGIF_File(path); });
        showAnimation(a, false);
    });
}

void MediaPanels::GifSpeed_Change()
{
    ucLed *a = areaOf(5);
    if (!a || m_filling || m_inChange)
        return;
    // Milliseconds per frame in one byte: 0..255 (0: each frame its own delay).
    const int v = std::clamp<int>(ToInt(GifSpeed->text()), 0, 255);
    const QString shown = QString::number(v);
    // A value out of range is written back clamped, e.g. "300" becomes "255"; m_inChange stops
    // that setText from running this handler again.
    if (GifSpeed->text() != shown) {
        m_inChange = true;
        GifSpeed->setText(shown);
        m_inChange = false;
    }
    m_w.model->editArea(a, ProjectModel::AreaPlayback, [v](ucLed &x) { x.setSteppedDelay(qint16(v)); });
}

// ---- table and rich text ------------------------------------------------------------------

void MediaPanels::cmdEditGrid_Click()
{
    ucLed *a = areaOf(8);
    if (!a)
        return;
    // The table editor is modal; once it closes, the box is refreshed only if that area is still
    // the selected one.
    m_h.editTable();
    if (m_w.model->selectedArea() == a)
        txtGrid->setText(a->Loc());
}

void MediaPanels::cmdEditRTxt_Click()
{
    ucLed *a = areaOf(9);
    if (!a)
        return;
    m_h.editRichText();
    if (m_w.model->selectedArea() == a)
        txtRtxt->setText(a->Loc());
}

bool MediaPanels::eventFilter(QObject *watched, QEvent *event)
{
    // Only key releases in GifPath are acted on; returning false lets every event, this one
    // included, reach its widget as usual.
    if (watched == GifPath && event->type() == QEvent::KeyRelease)
        GifPath_KeyUp();
    return false;
}

} // namespace zx::panels
