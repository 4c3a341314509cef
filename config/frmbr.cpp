/*
 * Runs the brightness dialog for the project's current screen. The dialog builds brightness frames
 * from the manual slider, the schedule rows or the hidden automatic option, and sends them either
 * through the screen's link (DeliverFrame) or, for relay-linked screens, through the GPRSCMD file
 * and the relay window (handOver). Slider changes are not sent straight from the slider's signals.
 * They set a due flag, and a zero-interval timer started from the event loop sends them once no
 * mouse button is held. The chosen mode and its text are written back into BR and STRBR of the
 * screen record.
 */
#include "config/frmbr.h"

#include "app/LinkType.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "app/textids.h"
#include "comm/ConfigFrames.h"
#include "comm/SendFrame.h"
#include "config/RelayEntry.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/objectnames.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QMouseEvent>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

using namespace zx;

namespace {

void info(QWidget *parent, const QString &text)
{
    // A modal information box with a single Ok button; it returns only once the user has closed
    // it.
    MsgBox({parent, text, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
}

// What the user learns about a frame that went to the screen's link.
void tellOutcome(QWidget *parent, FrameOutcome o)
{
    // Only these two outcomes produce a message; any other outcome of DeliverFrame passes silently
    // here.
    if (o == FrameOutcome::Sent)
        info(parent, Text(txt::SendDone));
    else if (o == FrameOutcome::NothingToSend)
        info(parent, Own(OwnText::NothingSentUsb));
}

} // namespace

// Looks the record up again on each call instead of caching a reference, so every use sees the
// project's current screen.
ScreenRecord &frmbr::live() { return m_project.currentScreenRecord(); }

frmbr::frmbr(ProjectModel &project, QWidget *parent) : QDialog(parent), m_project(project)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *g = new QGridLayout(this);
    manualOption = new QRadioButton(this);
    scheduleOption = new QRadioButton(this);
    autoOption = new QRadioButton(this);
    // Hidden, but its click handler is still connected, so chooseAuto and the automatic frame
    // remain reachable through code.
    autoOption->hide();
    startTimeLabel = new QLabel(this);
    startTimePicker = new QTimeEdit(this);
    startTimePicker->setDisplayFormat(QStringLiteral("HH:mm"));
    scheduleList = new QTreeWidget(this);
    scheduleList->setColumnCount(2);
    scheduleList->setRootIsDecorated(false);
    addRowButton = new QPushButton(QStringLiteral("<<"), this);
    removeRowButton = new QPushButton(QStringLiteral(">>"), this);
    levelLabel = new QLabel(this);
    levelSlider = new QSlider(Qt::Vertical, this);
    // Seventeen levels, 0 to 16; Form_Load clamps a stored level to the same range.
    levelSlider->setRange(0, 16);
    highLabel = new QLabel(this);
    lowLabel = new QLabel(this);
    clearButton = new QPushButton(this);
    sendButton = new QPushButton(this);
    closeButton = new QPushButton(this);
    g->addWidget(manualOption, 0, 0);
    g->addWidget(scheduleOption, 0, 1);
    g->addWidget(startTimeLabel, 1, 0);
    g->addWidget(startTimePicker, 2, 0);
    g->addWidget(addRowButton, 3, 0);
    g->addWidget(removeRowButton, 4, 0);
    g->addWidget(scheduleList, 1, 1, 5, 1);
    g->addWidget(levelLabel, 0, 2);
    g->addWidget(highLabel, 1, 2);
    g->addWidget(levelSlider, 2, 2, 3, 1);
    g->addWidget(lowLabel, 5, 2);
    auto *buttons = new QHBoxLayout;
    // With autoDefault off, none of these buttons becomes the dialog's default, so Enter does not
    // trigger a send or a clear.
    for (QPushButton *b : {clearButton, sendButton, closeButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    g->addLayout(buttons, 6, 0, 1, 3);

    zx::setObjectNames({{scheduleOption, "Option1"}, {manualOption, "Option2"}, {autoOption, "Option3"},
                        {startTimeLabel, "Label1"}, {levelLabel, "Label2"}, {lowLabel, "Label3"},
                        {highLabel, "Label4"}, {scheduleList, "lv"}, {startTimePicker, "DTPicker1"},
                        {levelSlider, "Slider1"}, {closeButton, "Command1"}, {sendButton, "Command2"},
                        {addRowButton, "Command3"}, {removeRowButton, "Command4"}, {clearButton, "Command5"}});
    connect(scheduleOption, &QRadioButton::clicked, this, [this] { chooseSchedule(); });
    connect(manualOption, &QRadioButton::clicked, this, [this] { chooseManual(); });
    connect(autoOption, &QRadioButton::clicked, this, [this] { chooseAuto(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(sendButton, &QPushButton::clicked, this, [this] { sendBrightness(); });
    connect(addRowButton, &QPushButton::clicked, this, [this] { addScheduleRow(); });
    connect(removeRowButton, &QPushButton::clicked, this, [this] { removeScheduleRow(); });
    connect(clearButton, &QPushButton::clicked, this, [this] { clearSchedule(); });
    // The level goes to the card once per change the user makes: at the end of
    // a drag of the handle, at the release of a click on the track, and at
    // once for the wheel or a key. The frame leaves from the event loop: sent
    // from the press of a click on the track, the wait for the card would hold
    // the release back until the slider's page-step repeat came due, and one
    // click would move two steps and send two frames.
    m_levelTimer = new QTimer(this);
    m_levelTimer->setSingleShot(true);
    m_levelTimer->setInterval(0);
    connect(m_levelTimer, &QTimer::timeout, this, [this] { deliverLevel(); });
    levelSlider->installEventFilter(this);
    // A drag sends only at its end: valueChanged skips the call while the handle is held down. A
    // click on the track does not hold the handle down, so sendLevel runs at once, but
    // m_pointerDown, set by the event filter, makes it wait for the release.
    connect(levelSlider, &QSlider::sliderReleased, this, [this] { sendLevel(); });
    connect(levelSlider, &QSlider::valueChanged, this, [this] {
        if (!levelSlider->isSliderDown())
            sendLevel();
    });
    Form_Load();
}

void frmbr::Form_Load()
{
    setWindowTitle(Text(txt::BrightnessCaption));
    manualOption->setText(Text(txt::ManualLevel));
    scheduleOption->setText(Text(txt::TimedLevels));
    autoOption->setText(Text(txt::AutoLevel));
    startTimeLabel->setText(Text(txt::StartTime));
    levelLabel->setText(Text(txt::LevelCaption));
    lowLabel->setText(Text(txt::LevelLow));
    highLabel->setText(Text(txt::LevelHigh));
    clearButton->setText(Text(txt::ClearLevels));
    sendButton->setText(Text(txt::SendCaption));
    closeButton->setText(Text(txt::CloseCaption));
    scheduleList->setHeaderLabels({Text(txt::TimeColumn), Text(txt::LevelColumn)});
    // The schedule's start time starts at the current time of the clock module.
    startTimePicker->setTime(clock::now().time());
    const ScreenRecord &s = live();
    // BR 1 is a manual level kept in STRBR, BR 2 is a schedule kept in STRBR, and any other value
    // means nothing is stored.
    if (s.BR == 1) {
        manualOption->setChecked(true);
        chooseManual();
        const QSignalBlocker quiet(levelSlider); // showing the stored level sends nothing
        // STRBR as a number, kept within the slider's range; for example, a stored "20" shows as
        // 16.
        levelSlider->setValue(qBound(0, int(ToInt(s.STRBR)), 16));
        clearButton->setEnabled(false);
    } else if (s.BR == 2) {
        clearButton->setEnabled(true);
        scheduleOption->setChecked(true);
        chooseSchedule();
        for (const BrightnessEntry &e : ParseBrightnessSchedule(s.STRBR)) {
            auto *it = new QTreeWidgetItem(scheduleList);
            it->setText(0, QTime(e.hour, e.minute).toString(QStringLiteral("HH:mm")));
            it->setText(1, e.level);
        }
    } else {
        manualOption->setChecked(true);
        chooseManual();
        // chooseManual has set the manual controls up, but then neither option is shown as chosen
        // and the slider is disabled until the user picks a mode.
        setNoOption();
        levelSlider->setEnabled(false);
    }
}

// A checked auto-exclusive radio button ignores setChecked(false), so exclusivity is switched off
// around the uncheck and then restored.
void frmbr::setNoOption()
{
    for (QRadioButton *o : {scheduleOption, manualOption}) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}

// Enables the clear button and the slider as well, because rows take their level from the slider.
void frmbr::chooseSchedule()
{
    for (QWidget *w : {static_cast<QWidget *>(startTimePicker), static_cast<QWidget *>(scheduleList),
                       static_cast<QWidget *>(sendButton), static_cast<QWidget *>(addRowButton),
                       static_cast<QWidget *>(removeRowButton), static_cast<QWidget *>(clearButton),
                       static_cast<QWidget *>(levelSlider)})
        w->setEnabled(true);
}

void frmbr::chooseManual()
{
    startTimePicker->setEnabled(false);
    scheduleList->setEnabled(false);
    // In manual mode the slider itself sends each level, so Send is enabled only when isLink
    // reports a relay link for the screen.
    sendButton->setEnabled(isLink(live(), LinkType::Relay));
    addRowButton->setEnabled(false);
    removeRowButton->setEnabled(false);
    clearButton->setEnabled(false);
    levelSlider->setEnabled(true);
}

void frmbr::chooseAuto()
{
    // The automatic frame is sent as soon as the option is clicked, with no Send needed. BR and
    // STRBR are left unchanged, and the clear button keeps its state because it is not in the list
    // below.
    RunTrapped(QStringLiteral("027"), [&] { DeliverFrame(m_project, BrightnessAutoFrame(live()), -1); });
    for (QWidget *w : {static_cast<QWidget *>(startTimePicker), static_cast<QWidget *>(scheduleList),
                       static_cast<QWidget *>(sendButton), static_cast<QWidget *>(addRowButton),
                       static_cast<QWidget *>(removeRowButton), static_cast<QWidget *>(levelSlider)})
        w->setEnabled(false);
}

void frmbr::addScheduleRow()
{
    // The schedule holds at most four rows; a fifth add is ignored without any message.
    if (scheduleList->topLevelItemCount() >= 4)
        return;
    // The row takes its start time from the picker and its level from the slider's current value.
    auto *it = new QTreeWidgetItem(scheduleList);
    it->setText(0, startTimePicker->time().toString(QStringLiteral("HH:mm")));
    it->setText(1, QString::number(levelSlider->value()));
}

void frmbr::removeScheduleRow()
{
    // Deleting the item also removes it from the tree; with no row selected, nothing happens.
    if (scheduleList->topLevelItemCount() == 0 || !scheduleList->currentItem())
        return;
    delete scheduleList->currentItem();
}

bool frmbr::handOver(const QByteArray &frame)
{
    // GPRSCMD is written first, whatever happens next.
    config::WriteGprsCmd(frame);
    // The window that opened this dialog sends the file itself, so the handover counts as done.
    if (openedByRelayWindow)
        return true;
    const bool clientLibrary = Gp2CardTypes.contains(live().CurType);
    if (config::relayEntry() && config::relayEntry()->relayCommand(frame, clientLibrary))
        return true;
    // No relay entry exists, or it refused the command: the user is told and the caller gets
    // false.
    info(this, Own(OwnText::RelayWindowMissing));
    return false;
}

void frmbr::sendBrightness()
{
    RunTrapped(QStringLiteral("025"), [&] {
        // A schedule with no rows sends nothing and changes nothing in the record.
        if (scheduleOption->isChecked() && scheduleList->topLevelItemCount() == 0) {
            info(this, Text(txt::ChooseStartTime));
            return;
        }
        ScreenRecord &s = live();
        QByteArray frame;
        if (scheduleOption->isChecked()) {
            QVector<BrightnessEntry> rows;
            for (int j = 0; j < scheduleList->topLevelItemCount(); ++j) {
                // The rows are read back from their HH:mm text; for example, "07:30" with level
                // "12" gives {7, 30, "12"}.
                const QTime t = QTime::fromString(scheduleList->topLevelItem(j)->text(0), QStringLiteral("HH:mm"));
                rows.append({t.hour(), t.minute(), scheduleList->topLevelItem(j)->text(1)});
            }
            // The record is changed before the frame leaves, so it keeps the schedule even if the
            // delivery fails.
            s.BR = 2;
            s.STRBR = BrightnessScheduleText(rows);
            frame = BrightnessTimedFrame(live(), rows);
        } else if (manualOption->isChecked()) {
            // Send in manual mode builds the frame from the slider but leaves BR and STRBR as they
            // were; only deliverLevel stores a manual level.
            frame = BrightnessManualFrame(live(), levelSlider->value());
        } else {
            frame = BrightnessAutoFrame(live());
        }
        if (relayLinked(live())) {
            // The dialog closes even when handOver returns false.
            handOver(frame);
            accept();
            return;
        }
        tellOutcome(this, DeliverFrame(m_project, frame, -1));
    });
}

void frmbr::clearSchedule()
{
    RunTrapped(QStringLiteral("026"), [&] {
        const QByteArray frame = BrightnessClearFrame(live());
        const bool relay = relayLinked(live());
        if (relay)
            handOver(frame);
        else
            tellOutcome(this, DeliverFrame(m_project, frame, -1));
        // The list, the option and the record are cleared whatever the delivery's outcome. Only a
        // relay-linked screen then closes the dialog.
        scheduleList->clear();
        scheduleOption->setAutoExclusive(false);
        scheduleOption->setChecked(false);
        scheduleOption->setAutoExclusive(true);
        live().BR = 0;
        live().STRBR.clear();
        if (relay)
            accept();
    });
}

bool frmbr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == levelSlider) {
        // A double click also counts as a press, so its second release is the one that ends the
        // hold.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            m_pointerDown = true;
        } else if (event->type() == QEvent::MouseButtonRelease
                   && !static_cast<QMouseEvent *>(event)->buttons()) {
            m_pointerDown = false;
            // Runs after the slider has handled the release.
            if (m_levelDue)
                m_levelTimer->start();
        }
    }
    // The event is never consumed here, so the slider still handles every press and release
    // itself.
    return QDialog::eventFilter(watched, event);
}

void frmbr::done(int r)
{
    // A level still due goes out before the window closes.
    m_pointerDown = false;
    // When a delivery is already running, its loop picks the due level up, so it is not started a
    // second time.
    if (m_levelDue && !m_delivering)
        deliverLevel();
    QDialog::done(r);
}

void frmbr::sendLevel()
{
    // Schedule rows also use the slider, but moving it then sends nothing.
    if (!manualOption->isChecked())
        return;
    m_levelDue = true;
    // While a button is held, the release in the event filter starts the timer. While a frame is
    // on its way, the running loop sends the new level.
    if (!m_pointerDown && !m_delivering)
        m_levelTimer->start();
}

void frmbr::deliverLevel()
{
    // A change made while a frame is on its way (the link's waits let window
    // events through) is sent by this loop once that frame is out.
    if (m_delivering)
        return;
    m_delivering = true;
    // The value is read on each pass, so several moves made during one send go out as a single
    // frame carrying the latest level.
    while (m_levelDue && !m_pointerDown && manualOption->isChecked()) {
        m_levelDue = false;
        const int level = levelSlider->value();
        RunTrapped(QStringLiteral("028"), [&] {
            const QByteArray frame = BrightnessManualFrame(live(), level);
            // The result of DeliverFrame is ignored, and the record takes the level even when
            // nothing was sent.
            if (!relayLinked(live())) {
                DeliverFrame(m_project, frame, -1);
            } else {
                config::WriteGprsCmd(frame);
                if (openedByRelayWindow)
                    return; // the relay window sends the command file itself
                const bool clientLibrary = Gp2CardTypes.contains(live().CurType);
                if (!(config::relayEntry() && config::relayEntry()->relayCommand(frame, clientLibrary))) {
                    info(this, Own(OwnText::RelayWindowMissing));
                    return;
                }
                if (clientLibrary)
                    return; // the client-library window keeps BR as it was
            }
            // On success the level is stored as manual, for example level 9 gives BR 1 and STRBR
            // "9".
            live().BR = 1;
            live().STRBR = QString::number(level);
        });
    }
    m_delivering = false;
}
