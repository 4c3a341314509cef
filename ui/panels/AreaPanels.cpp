/*
 * Builds and drives the shared part of every content kind's settings panel, plus the subtitle
 * panel's message list. The constructor adds, to each kind's panel, a column of X/Y/height/width
 * boxes and a border check box, wires the border lists, and fills kindFill with the subtitle and
 * file-kind fills. GetContent shows the selected area's panel and loads it through loadPosition,
 * the kind's fill and the border block, with m_filling raised so the border handler writes nothing
 * back. Edits from the panel go through the model's editArea under a change category (messages,
 * border, place). Position and size boxes clamp as they are typed and keep the value in m_pending,
 * and eventFilter replays it when the box loses focus.
 */
#include "ui/panels/AreaPanels.h"

#include "app/colors.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/errors.h"
#include "area/ucLed.h"
#include "ui/canvas/CanvasGeometry.h"
#include "ui/panels/MediaPanels.h"
#include "ui/panels/PanelCommon.h"
#include "ui/panels/SubtitleFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <iterator>

namespace zx::panels {

namespace {

// Border lists of each kind: colour, movement (index = kind).
// Kinds 1..9; the program (0) has no border block and no list.
constexpr PanelList kBorderColour[] = {PanelList::Count,
                                       PanelList::TextBorderColour,
                                       PanelList::PictureBorderColour,
                                       PanelList::AnalogBorderColour,
                                       PanelList::DigitalBorderColour,
                                       PanelList::AnimationBorderColour,
                                       PanelList::TimerBorderColour,
                                       PanelList::LunarBorderColour,
                                       PanelList::GridBorderColour,
                                       PanelList::RichTextBorderColour};
constexpr PanelList kBorderMove[] = {PanelList::Count,
                                     PanelList::TextBorderMovement,
                                     PanelList::PictureBorderMovement,
                                     PanelList::AnalogBorderMovement,
                                     PanelList::DigitalBorderMovement,
                                     PanelList::AnimationBorderMovement,
                                     PanelList::TimerBorderMovement,
                                     PanelList::LunarBorderMovement,
                                     PanelList::GridBorderMovement,
                                     PanelList::RichTextBorderMovement};
// Every content kind reads its row: a new kind needs its two border lists here.
static_assert(std::size(kBorderColour) == ContentKindLast + 1, "a border colour list for every content kind");
static_assert(std::size(kBorderMove) == ContentKindLast + 1, "a border movement list for every content kind");

} // namespace

// The three per-kind vectors get ContentKindLast + 1 slots so they are indexed by kind directly;
// slot 0 is never filled. txtX..txtH instead grow by one box per loop pass.
AreaPanels::AreaPanels(const PanelWidgets &widgets, PanelHost &host) : QObject(widgets.window), m_w(widgets), m_h(host)
{
    setObjectName(QStringLiteral("AreaPanels"));
    chkHB.resize(ContentKindLast + 1);
    posFrame.resize(ContentKindLast + 1);
    kindFill.resize(ContentKindLast + 1);
    for (int kind = ContentKindFirst; kind <= ContentKindLast; ++kind) {
        QWidget *panel = m_w.PicStatus[kind];
        auto *grid = qobject_cast<QGridLayout *>(panel->layout());
        auto *pos = new QWidget(panel);
        pos->setObjectName(QStringLiteral("posFrame%1").arg(kind));
        posFrame[kind] = pos;
        auto *form = new QFormLayout(pos);
        form->setContentsMargins(0, 0, 0, 0);
        form->setVerticalSpacing(2);
        // Each box's object name takes kind - 1, so kind 3's X box is "txtX2". Its label keeps a
        // text id in "slot", which ApplyTexts resolves. The event filter gives the box its
        // focus-out replay and select-all-on-click.
        auto box = [&](const char *name, QVector<QLineEdit *> &array, int slot) {
            auto *e = new QLineEdit(pos);
            e->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(kind - 1));
            e->setMaximumWidth(60);
            // "0" means the next mouse press selects the whole text instead of placing the caret;
            // eventFilter flips it to "1".
            e->setProperty("tagSelectAll", QStringLiteral("0"));
            auto *l = new QLabel(pos);
            l->setProperty("slot", slot);
            m_posLabels << l;
            form->addRow(l, e);
            array << e;
            e->installEventFilter(this);
        };
        box("txtX", txtX, 456);
        box("txtY", txtY, 457);
        box("txtH", txtH, 458);
        box("txtW", txtW, 459);
        // Fixed-size kinds show their height and width but cannot edit them.
        if (KindHas(kind, &ContentKindInfo::fixedSize)) {
            txtH.last()->setReadOnly(true);
            txtW.last()->setReadOnly(true);
            txtH.last()->setEnabled(false);
            txtW.last()->setEnabled(false);
        }
        auto *hb = new QCheckBox(panel);
        hb->setObjectName(QStringLiteral("chkHB%1").arg(kind));
        chkHB[kind] = hb;
        // Without a grid layout the frame and check box are still created and connected, but not
        // placed.
        if (grid) {
            // The position frame becomes a new column spanning rows 0-4, and the border check box
            // sits under it in row 5.
            const int col = grid->columnCount();
            grid->addWidget(pos, 0, col, 5, 1, Qt::AlignTop);
            grid->addWidget(hb, 5, 0, 1, 2);
        }
        // The boxes for this kind were appended last, at index kind - 1, the same number their
        // object names carry.
        const int i = kind - 1;
        connect(txtX[i], &QLineEdit::textEdited, this, [this, i] { txtX_KeyUp(i); });
        connect(txtY[i], &QLineEdit::textEdited, this, [this, i] { txtY_KeyUp(i); });
        connect(txtW[i], &QLineEdit::textEdited, this, [this, i] { txtW_KeyUp(i); });
        connect(txtH[i], &QLineEdit::textEdited, this, [this, i] { txtH_KeyUp(i); });
        connect(hb, &QCheckBox::toggled, this, [this, kind] { chkHB_Click(kind); });
        connect(borderColourList(kind), &QComboBox::activated, this, [this, kind] { borderColour_Click(kind); });
        connect(borderMoveList(kind), &QComboBox::activated, this, [this, kind] { borderMove_Click(kind); });
    }

    // Subtitle panel: message list with its buttons, stay box.
    QWidget *panel = m_w.PicStatus[1];
    auto *grid = qobject_cast<QGridLayout *>(panel->layout());
    auto *msgs = new QWidget(panel);
    auto *ml = new QGridLayout(msgs);
    ml->setContentsMargins(0, 0, 0, 0);
    messageList = new QListWidget(msgs);
    messageList->setObjectName(QStringLiteral("txtList"));
    messageList->setMinimumWidth(180);
    ml->addWidget(messageList, 0, 0, 5, 1);
    auto button = [&](const char *name, int row) {
        auto *b = new QPushButton(msgs);
        b->setObjectName(QLatin1String(name));
        ml->addWidget(b, row, 1);
        return b;
    };
    cmdAdd = button("cmd8", 0);
    cmdEdit = button("cmd7", 1);
    cmdUp = button("cmd6", 2);
    cmdDown = button("cmd9", 3);
    cmdDel = button("cmd10", 4);
    txtStay = new QLineEdit(panel);
    txtStay->setObjectName(QStringLiteral("txtStay"));
    txtStay->setMaximumWidth(60);
    if (grid) {
        const int col = grid->columnCount();
        grid->addWidget(msgs, 0, col, 5, 1);
        grid->addWidget(txtStay, 5, 2);
    }
    // A single click loads that message's timing and font. A double click also makes it the area's
    // shown message and opens the message editor.
    connect(messageList, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) { selectMessage(messageList->row(it)); });
    connect(messageList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *it) {
        if (!m_w.model->selectedArea())
            return;
        m_w.model->selectedArea()->ShowMsg(qint16(messageList->row(it)));
        m_h.editMessage(m_w.model->selectedArea());
    });
    // Add, up, down and delete run under RunTrapped with the code "001"; edit runs without it.
    connect(cmdAdd, &QPushButton::clicked, this, [this] { RunTrapped(QStringLiteral("001"), [this] { cmdAdd_Click(); }); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] {
        if (m_w.model->selectedArea())
            m_h.editMessage(m_w.model->selectedArea());
    });
    connect(cmdUp, &QPushButton::clicked, this, [this] { RunTrapped(QStringLiteral("001"), [this] { cmdUp_Click(); }); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { RunTrapped(QStringLiteral("001"), [this] { cmdDown_Click(); }); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { RunTrapped(QStringLiteral("001"), [this] { cmdDel_Click(); }); });
    connect(list(PanelList::TextEffect), &QComboBox::activated, this, [this] { chooseTextEffect(); });
    connect(list(PanelList::TextSpeed), &QComboBox::activated, this, [this] { chooseTextSpeed(); });
    connect(txtStay, &QLineEdit::textChanged, this, [this] { txtStay_Change(); });

    font = new SubtitleFont(m_w, m_h, this);
    // When the font frame stores a message's text, the current row's caption is updated to match
    // without rebuilding the list.
    font->textStored = [this](const QString &text) {
        if (messageList->currentItem())
            messageList->currentItem()->setText(text);
    };
    media = new MediaPanels(m_w, m_h, this);
    // The subtitle and the file kinds fill from here; the clock-like kinds'
    // panels add their fills when they are installed.
    kindFill[KindSubtitle] = [this](ucLed *a) { fillSubtitle(a); };
    for (const ContentKindInfo &row : ContentKinds)
        if (MediaPanels::Shows(row.kind))
            kindFill[row.kind] = [this](ucLed *a) { media->Fill(a); };
    // This runs last because ApplyTexts also calls font and media, which exist only from here on.
    ApplyTexts();
}

// Raises ErrInvalidArgument when the list has no current row, rather than ignoring the text.
void AreaPanels::setSelectedMessageText(const QString &text)
{
    QListWidgetItem *it = messageList->currentItem();
    if (!it)
        zx::raise(zx::ErrInvalidArgument); // no message is selected
    it->setText(text);
}

QComboBox *AreaPanels::list(PanelList id) const { return m_h.list(id); }
// Returns null for a number that is not a content kind. The constructor and the fill loops only
// pass kinds from ContentKindFirst to ContentKindLast.
QComboBox *AreaPanels::borderColourList(int kind) const { return IsContentKind(kind) ? list(kBorderColour[kind]) : nullptr; }
QComboBox *AreaPanels::borderMoveList(int kind) const { return IsContentKind(kind) ? list(kBorderMove[kind]) : nullptr; }

// For type 17 only the edit button stays visible, and the border block, the position frames and
// the timer's settings are hidden. For type 80 only the border block is hidden. Any other type
// shows everything, where the kind has a border.
void AreaPanels::TrimForCard(qint16 type)
{
    for (QPushButton *b : {cmdUp, cmdEdit, cmdAdd, cmdDown, cmdDel})
        b->setVisible(type != 17 || b == cmdEdit);
    for (int kind = ContentKindFirst; kind <= ContentKindLast; ++kind) {
        const bool border = type != 17 && type != 80 && KindHas(kind, &ContentKindInfo::hasBorder);
        QWidget *parts[3] = {chkHB[kind], borderColourList(kind), borderMoveList(kind)};
        for (QWidget *w : parts) {
            if (!w)
                continue;
            w->setVisible(border);
            // A caption is found by name, "cap_" plus the field's object name, among the field's
            // parent's children. It is shown or hidden together with the field.
            if (QWidget *cap = w->parentWidget()->findChild<QWidget *>(QStringLiteral("cap_") + w->objectName()))
                cap->setVisible(border);
        }
        posFrame[kind]->setVisible(type != 17);
    }
    // The timer's settings: target time, title, font, colours, units.
    static const char *const timer[] = {"Frame25", "lbJTM", "JTM", "lbJtxt", "Jtxt",  "JFntName",  "JFntSize",
                                        "chkJB",   "frUnits", "op0", "op1",    "cmb16", "JFntColor", "cmb15"};
    // Each timer widget name is looked up in PicStatus[6] both bare and with the "cap_" prefix.
    // Names not found there are skipped.
    for (const char *n : timer)
        for (const QString &name : {QString::fromLatin1(n), QStringLiteral("cap_") + QLatin1String(n)})
            if (QWidget *w = m_w.PicStatus[6]->findChild<QWidget *>(name))
                w->setVisible(type != 17);
}

// Reapplies every caption in the current language, so it can be called again after a language
// change.
void AreaPanels::ApplyTexts()
{
    cmdAdd->setText(Text(txt::MessageAdd));
    cmdEdit->setText(Text(txt::MessageEdit));
    cmdUp->setText(Text(txt::MessageUp));
    cmdDown->setText(Text(txt::MessageDown));
    cmdDel->setText(Text(txt::MessageDelete));
    for (int kind = ContentKindFirst; kind <= ContentKindLast; ++kind)
        chkHB[kind]->setText(Text(txt::ShowAreaBorder));
    for (QLabel *l : std::as_const(m_posLabels))
        l->setText(Text(l->property("slot").toInt()));
    font->ApplyTexts();
    media->ApplyTexts();
}

// ---- fill -------------------------------------------------------------------

void AreaPanels::loadPosition(int kind)
{
    // Expects a selected area. Both callers return early when there is none.
    ucLed *a = m_w.model->selectedArea();
    const int i = kind - 1;
    txtX[i]->setText(QString::number(a->x()));
    txtY[i]->setText(QString::number(a->y()));
    txtH[i]->setText(QString::number(a->height()));
    txtW[i]->setText(QString::number(a->width()));
}

// Updates for other areas, or for a null area, are ignored, so only the shown panel is reloaded.
void AreaPanels::ShowPosition(ucLed *area)
{
    if (!area || area != m_w.model->selectedArea())
        return;
    const int kind = int(area->CtrlStyle());
    if (IsContentKind(kind))
        loadPosition(kind);
}

// Every panel is hidden first, so with no selected area, or a kind outside the content range, no
// panel stays visible.
void AreaPanels::GetContent()
{
    for (QWidget *p : m_w.PicStatus)
        p->hide();
    ucLed *a = m_w.model->selectedArea();
    if (!a)
        return;
    const int kind = int(a->CtrlStyle());
    if (!IsContentKind(kind))
        return;
    // While m_filling is set, chkHB_Click updates the list enablement but does not write to the
    // area.
    m_filling = true;
    m_w.PicStatus[kind]->show();
    loadPosition(kind);
    if (kindFill[kind])
        kindFill[kind](a);
    // Border block.
    chkHB[kind]->setChecked(a->HasHB());
    // setChecked emits toggled only when the state changes, so the explicit call makes sure the
    // lists' enablement matches the loaded state.
    chkHB_Click(kind);
    // The stored border colour code is shown by its name; the movement style is the list index.
    borderColourList(kind)->setCurrentText(ColorCodeToName(qint16(a->HBYS())));
    borderMoveList(kind)->setCurrentIndex(a->HBStyle());
    m_filling = false;
    // The width correction; the boxes keep the values shown before it.
    m_h.fitArea(a);
}

// ---- subtitle ----------------------------------------------------------------

void AreaPanels::fillSubtitle(ucLed *a)
{
    // The stored index is read first and restored as the list's current row after the list is
    // rebuilt from the area's messages.
    const qint16 current = a->SIdx();
    rebuildList();
    messageList->setCurrentRow(current);
    a->ShowMsg(current);
    LoadTiming(list(PanelList::TextEffect), list(PanelList::TextSpeed), txtStay, a); // a stay above 255 comes back as 255
    font->Fill(a);
}


// Always clears the list first, so with no selected area it stays empty.
void AreaPanels::rebuildList()
{
    messageList->clear();
    if (m_w.model->selectedArea())
        messageList->addItems(m_w.model->selectedArea()->GetstrMsgs());
}

void AreaPanels::chooseTextEffect() { ChooseEffect(*m_w.model, m_h, list(PanelList::TextEffect), m_w.model->selectedArea()); }

void AreaPanels::chooseTextSpeed() { ChooseSpeed(*m_w.model, list(PanelList::TextSpeed), m_w.model->selectedArea()); }

void AreaPanels::txtStay_Change()
{
    ucLed *a = m_w.model->selectedArea();
    if (a && a->CtrlStyle() == KindSubtitle)
        StayChanged(*m_w.model, txtStay, a);
}

// A negative row means no current item, and it is ignored.
void AreaPanels::selectMessage(int row)
{
    ucLed *a = m_w.model->selectedArea();
    if (!a || row < 0)
        return;
    a->ShowMsg(qint16(row));
    LoadTiming(list(PanelList::TextEffect), list(PanelList::TextSpeed), txtStay, a);
    font->Fill(a); // the font frame and text box show the message picked
}

// Only a subtitle area has a message list to refresh. Its stored index is reselected after the
// rebuild.
void AreaPanels::ShowCurrentMessage()
{
    ucLed *a = m_w.model->selectedArea();
    if (!a || a->CtrlStyle() != KindSubtitle)
        return;
    const int current = a->SIdx();
    rebuildList();
    messageList->setCurrentRow(current);
    selectMessage(current);
}

// The new message takes the default text and lands at the end of the list. It becomes the shown
// and current row, then the editor opens on it.
void AreaPanels::cmdAdd_Click()
{
    ucLed *a = m_w.model->selectedArea();
    if (!a)
        return;
    m_w.model->editArea(a, ProjectModel::AreaMessages, [](ucLed &x) { x.AddMsg(Text(txt::NewMessageText)); });
    rebuildList();
    const int last = messageList->count() - 1;
    a->ShowMsg(qint16(last));
    messageList->setCurrentRow(last);
    selectMessage(last); // the text box and the font frame show the new message
    m_h.editMessage(a);
}

void AreaPanels::cmdUp_Click()
{
    ucLed *a = m_w.model->selectedArea();
    const int i = messageList->currentRow();
    if (!a || i < 0)
        return;
    m_w.model->editArea(a, ProjectModel::AreaMessages, [i](ucLed &x) { x.MoveIdx(qint16(i), QStringLiteral("UP")); });
    rebuildList();
    // The moved message follows itself: from row 3 the list selects row 2, and row 0 stays at 0.
    const int row = i == 0 ? 0 : i - 1;
    messageList->setCurrentRow(row);
    selectMessage(row); // the moved message stays current, in its new place
}

void AreaPanels::cmdDown_Click()
{
    ucLed *a = m_w.model->selectedArea();
    const int i = messageList->currentRow();
    // With a single message there is nothing to move below, so nothing is edited.
    if (!a || i < 0 || messageList->count() == 1)
        return;
    m_w.model->editArea(a, ProjectModel::AreaMessages, [i](ucLed &x) { x.MoveIdx(qint16(i), QStringLiteral("DOWN")); });
    rebuildList();
    // From row 1 of five the list selects row 2; from the last row, 4, the min keeps it at 4.
    const int row = std::min(i + 1, messageList->count() - 1);
    messageList->setCurrentRow(row);
    selectMessage(row);
}

void AreaPanels::cmdDel_Click()
{
    ucLed *a = m_w.model->selectedArea();
    const int i = messageList->currentRow();
    if (!a || i < 0)
        return;
    m_w.model->editArea(a, ProjectModel::AreaMessages, [i](ucLed &x) { x.DelMsg(qint16(i)); });
    rebuildList();
    // After a delete, selection always goes back to the first row.
    messageList->setCurrentRow(0);
    selectMessage(0);
}

// ---- border block ----------------------------------------------------------------

void AreaPanels::chkHB_Click(int kind)
{
    // The lists' enablement follows the box even during a fill; only the write to the area is held
    // back.
    const bool on = chkHB[kind]->isChecked();
    borderColourList(kind)->setEnabled(on);
    borderMoveList(kind)->setEnabled(on);
    ucLed *a = m_w.model->selectedArea();
    if (!a || m_filling)
        return;
    m_w.model->editArea(a, ProjectModel::AreaBorder, [on](ucLed &x) {
        // setHBH(1) is written together with the on/off flag in the same AreaBorder edit.
        x.setHBH(1);
        x.setHasHB(on);
    });
}

void AreaPanels::borderColour_Click(int kind)
{
    // The list shows colour names; the area stores the matching code.
    const qint32 code = ColorNameToCode(borderColourList(kind)->currentText());
    m_w.model->editArea(m_w.model->selectedArea(), ProjectModel::AreaBorder, [code](ucLed &x) { x.setHBYS(code); });
}

void AreaPanels::borderMove_Click(int kind)
{
    const int style = borderMoveList(kind)->currentIndex();
    m_w.model->editArea(m_w.model->selectedArea(), ProjectModel::AreaBorder,
                        [style](ucLed &x) { x.setHBStyle(qint16(style)); });
}

// ---- position and size boxes -------------------------------------------------------

void AreaPanels::moveTo(ucLed *area, int x, int y)
{
    // All place and size writes go through the model under AreaPlace, never to the area directly.
    m_w.model->editArea(area, ProjectModel::AreaPlace, [x, y](ucLed &a) { a.move(x, y); });
}

void AreaPanels::sizeTo(ucLed *area, int width, int height)
{
    m_w.model->editArea(area, ProjectModel::AreaPlace, [width, height](ucLed &a) { a.resize(width, height); });
}

// Fills both out-parameters and returns false when either is missing. Text that is not a number is
// replaced by a selected "0", so the next keystroke overwrites it.
bool AreaPanels::sizeBoxTarget(QLineEdit *box, ucLed **area, ProgramRecord **program) const
{
    *area = m_w.model->selectedArea();
    *program = m_w.model->currentProgramRecord();
    if (!*area || !*program)
        return false;
    if (!IsNumber(box->text())) {
        box->setText(QStringLiteral("0"));
        box->selectAll();
        return false;
    }
    return true;
}

void AreaPanels::txtX_KeyUp(int i)
{
    ucLed *a = nullptr;
    ProgramRecord *r = nullptr;
    QLineEdit *box = txtX[i];
    if (!sizeBoxTarget(box, &a, &r))
        return;
    const int v = ToInt(box->text());
    // Example: with InnerLeft 0, InnerRight 128 and width 64, typing 100 gives 164 > 128, so the
    // box shows 64. Typing -3 shows 0.
    if (v <= r->InnerLeft)
        box->setText(QString::number(r->InnerLeft));
    if (a->width() + v > r->InnerRight)
        box->setText(QString::number(r->InnerRight - a->width()));
    // What the box now shows is applied again when it is left: the place
    // inside the bounds, never the one typed beyond them.
    moveTo(a, ToInt(box->text()), a->y());
    // m_editedArea and m_pending let the focus-out handler apply the value once more.
    m_editedArea = a;
    m_pending = ToInt(box->text());
}

void AreaPanels::txtY_KeyUp(int i)
{
    ucLed *a = nullptr;
    ProgramRecord *r = nullptr;
    QLineEdit *box = txtY[i];
    if (!sizeBoxTarget(box, &a, &r))
        return;
    const int v = ToInt(box->text());
    // Only the top bound is checked here: with InnerTop 0, typing -5 shows and applies 0.
    if (v <= r->InnerTop)
        box->setText(QString::number(r->InnerTop));
    m_editedArea = a;
    moveTo(a, a->x(), ToInt(box->text()));
    m_pending = ToInt(box->text());
}

void AreaPanels::txtW_KeyUp(int i)
{
    ucLed *a = nullptr;
    ProgramRecord *r = nullptr;
    QLineEdit *box = txtW[i];
    if (!sizeBoxTarget(box, &a, &r))
        return;
    int v = ToInt(box->text());
    // Widths under 8 change nothing and leave m_pending as it was.
    if (v < 8)
        return;
    const int span = r->InnerRight - r->InnerLeft;
    if (v > span)
        box->setText(QString::number(span));
    if (ToInt(box->text()) <= 0)
        box->setText(QStringLiteral("0"));
    // i == 2 is kind 3, the analog clock's row in the border tables, whose width is capped at 88.
    // Example: InnerLeft 0, InnerRight 256, typing 300 gives 256, then 88 there.
    if (i == 2 && ToInt(box->text()) > 88)
        box->setText(QStringLiteral("88"));
    v = ToInt(box->text());
    m_editedArea = a;
    m_pending = v;
    sizeTo(a, v, a->height());
}

void AreaPanels::txtH_KeyUp(int i)
{
    ucLed *a = nullptr;
    ProgramRecord *r = nullptr;
    QLineEdit *box = txtH[i];
    if (!sizeBoxTarget(box, &a, &r))
        return;
    box->setText(QString::number(ToInt(box->text()))); // "1.5" shows 2
    // Below 2 nothing changes; the box shows the height the program has
    // room for under the area's top (at most 88 on the analog clock panel).
    const std::optional<int> v = canvas::HeightBoxValue(ToInt(box->text()), a->y(), i + 1,
                                                        {r->InnerTop, r->InnerLeft, r->InnerRight, r->InnerBottom});
    if (!v)
        return;
    box->setText(QString::number(*v));
    m_editedArea = a;
    m_pending = *v;
    sizeTo(a, a->width(), *v);
}

// Resetting the tag makes the next click on this box select all again. m_pending is one value
// shared by all four box kinds, and -1 means nothing is pending.
void AreaPanels::txtH_LostFocus(int i)
{
    QLineEdit *box = txtH[i];
    box->setProperty("tagSelectAll", QStringLiteral("0"));
    if (!m_editedArea)
        return;
    if (ToInt(box->text()) < 0)
        box->setText(QStringLiteral("0"));
    if (m_pending != -1) {
        sizeTo(m_editedArea, m_editedArea->width(), m_pending);
        m_pending = -1;
    }
}

void AreaPanels::txtX_LostFocus(int i)
{
    QLineEdit *box = txtX[i];
    box->setProperty("tagSelectAll", QStringLiteral("0"));
    if (!m_editedArea)
        return;
    const int v = ToInt(box->text());
    // Rounding to a MoveStepX multiple changes only the box text; the move uses m_pending.
    if (v % MoveStepX != 0)
        box->setText(QString::number(NearestStep(v, MoveStepX)));
    if (m_pending != -1) {
        moveTo(m_editedArea, m_pending, m_editedArea->y());
        m_pending = -1;
    }
}

void AreaPanels::txtY_LostFocus(int i)
{
    txtY[i]->setProperty("tagSelectAll", QStringLiteral("0"));
    if (!m_editedArea)
        return;
    if (m_pending != -1) {
        moveTo(m_editedArea, m_editedArea->x(), m_pending);
        m_pending = -1;
    }
}

void AreaPanels::txtW_LostFocus(int i)
{
    QLineEdit *box = txtW[i];
    box->setProperty("tagSelectAll", QStringLiteral("0"));
    if (!m_editedArea)
        return;
    // A non-number is replaced by a selected "0" and the pending width stays unapplied.
    if (!IsNumber(box->text())) {
        box->setText(QStringLiteral("0"));
        box->selectAll();
        return;
    }
    const int v = ToInt(box->text());
    if (v < 0)
        box->setText(QStringLiteral("0"));
    else if (v % MoveStepX != 0)
        box->setText(QString::number(NearestStep(v, MoveStepX)));
    if (m_pending != -1) {
        sizeTo(m_editedArea, m_pending, m_editedArea->height());
        m_pending = -1;
    }
}

// Only the position and size boxes are looked up; each is found in exactly one of the four
// vectors, at its kind - 1 index.
bool AreaPanels::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box)
        return false;
    const int x = int(txtX.indexOf(box)), y = int(txtY.indexOf(box)), wi = int(txtW.indexOf(box)),
              hi = int(txtH.indexOf(box));
    if (event->type() == QEvent::FocusOut) {
        if (x >= 0)
            txtX_LostFocus(x);
        else if (y >= 0)
            txtY_LostFocus(y);
        else if (wi >= 0)
            txtW_LostFocus(wi);
        else if (hi >= 0)
            txtH_LostFocus(hi);
    } else if (event->type() == QEvent::MouseButtonPress && (x >= 0 || y >= 0 || wi >= 0 || hi >= 0)) {
        // Only the first press after the box was left selects everything; later presses place the
        // caret as usual until focus is lost again.
        if (box->property("tagSelectAll").toString() == QLatin1String("0")) {
            box->setProperty("tagSelectAll", QStringLiteral("1"));
            box->selectAll();
            return true; // the press does not place the caret over the selection
        }
    }
    // Every other event reaches the box unchanged.
    return false;
}

} // namespace zx::panels
