/*
 * Builds the timer kind panel and keeps the selected timer area's stored timer string in step with
 * its controls. Most handlers read the string into TimerSettings through current(), change the
 * fields their control governs, and write it back with formatTimer as an AreaContent edit. Font
 * controls go through fontChanged, and the title is stored in the area's Loc. load() fills every
 * control from an area under signal blockers, and each handler returns when target() gives no
 * area. A title or unit text that settings rejects is put back to the last accepted value kept in
 * m_title and m_unitTexts.
 */
#include "ui/panels/TimerPanel.h"

#include "app/colors.h"
#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"
#include "platform/clock.h"
#include "platform/objectnames.h"
#include "ui/panels/AreaPanels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace zx::panels {

namespace {

// The present moment to the second, as the picker holds it.
QDateTime nowToTheSecond()
{
    QDateTime t = clock::now();
    // Rebuilding the time from hour, minute and second drops the milliseconds.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

} // namespace

TimerPanel::TimerPanel(const PanelWidgets &widgets, PanelHost &host, AreaPanels *areas) : KindPanel(widgets, host, areas, 6)
{
    setObjectName(QStringLiteral("TimerPanel"));
    JTM = new QDateTimeEdit(panel());
    JTM->setObjectName(QStringLiteral("JTM"));
    JTM->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    JTM->setCalendarPopup(true);
    JTM->setDateTime(nowToTheSecond());
    JTM->installEventFilter(this);
    // The picker's inner line edit is filtered too, so releases over its text part also reach
    // eventFilter and JTM_Click.
    if (auto *edit = JTM->findChild<QLineEdit *>())
        edit->installEventFilter(this);
    Jtxt = box("Jtxt", 160);
    Jtxt->installEventFilter(this);
    chkJB = check("chkJB");
    chkJI = check("chkJI");
    // The italic box is hidden but still wired and loaded like the others.
    chkJI->hide();
    chkHZ = check("chkHZ");
    frUnits = new QGroupBox(panel());
    frUnits->setObjectName(QStringLiteral("frUnits"));
    auto *ul = new QGridLayout(frUnits);
    ul->setContentsMargins(4, 2, 4, 2);
    ul->setVerticalSpacing(1);
    const char *const unitNames[4] = {"JCT", "JCS", "JCF", "JCM"};
    for (int k = 0; k < 4; ++k) {
        auto *c = new QCheckBox(frUnits);
        c->setObjectName(QLatin1String(unitNames[k]));
        auto *t = new QLineEdit(frUnits);
        t->setObjectName(QStringLiteral("txtJ%1").arg(k));
        t->setMaximumWidth(50);
        // Unit k goes to row k / 2 and column pair (k % 2) * 2. Days go to row 0, columns 0 and 1,
        // hours to row 0, columns 2 and 3, minutes to row 1, columns 0 and 1, and seconds to row
        // 1, columns 2 and 3. The same index k is used in units, txtJ and m_unitTexts.
        ul->addWidget(c, k / 2, (k % 2) * 2);
        ul->addWidget(t, k / 2, (k % 2) * 2 + 1);
        units << c;
        txtJ << t;
    }
    ul->addWidget(chkHZ, 2, 0, 1, 2);
    // The days are always shown.
    units[0]->setChecked(true);
    // The days box cannot be unticked. The other unit texts stay disabled until load or
    // unitClicked enables them.
    units[0]->setEnabled(false);
    for (int k = 1; k < 4; ++k)
        txtJ[k]->setEnabled(false);
    // Sized to 4 so each unit index has a slot before any text is accepted.
    m_unitTexts.resize(4);
    std::tie(op0, op1) = options("op0", "op1");
    // Alignment applies only to the several-lines layout, which enables it.
    list(PanelList::TimerAlignment)->setEnabled(false);
    for (PanelList n : {PanelList::TimerFont, PanelList::TimerFontSize}) {
        list(n)->setEditable(true);
        // Face and size can be typed, but typed values are not added to the lists.
        list(n)->setInsertPolicy(QComboBox::NoInsert);
    }
    targetTimeLabel = new QLabel(panel());
    titleLabel = new QLabel(panel());
    zx::setObjectNames({{targetTimeLabel, "lbJTM"}, {titleLabel, "lbJtxt"}});
    placeColumns({
        {row({targetTimeLabel, JTM}), row({titleLabel, Jtxt}), captioned(PanelList::TimerFont), captioned(PanelList::TimerFontSize), chkJB},
        {frUnits, row({op0, op1, list(PanelList::TimerAlignment)}), captioned(PanelList::TimerTimeColour), captioned(PanelList::TimerCaptionColour)},
    });

    connect(JTM, &QDateTimeEdit::dateTimeChanged, this, [this] { targetChanged(); });
    connect(Jtxt, &QLineEdit::textChanged, this, [this] { titleChanged(); });
    connect(list(PanelList::TimerFont), &QComboBox::activated, this, [this] {
        RunTrapped(loc::MainTimerFont, [this] {
            fontChanged([this](ucLed &a) { a.setFontName(list(PanelList::TimerFont)->currentText()); });
        });
    });
    connect(list(PanelList::TimerFontSize), &QComboBox::activated, this, [this] {
        // A size taller than the screen is ignored.
        const int size = ToInt(list(PanelList::TimerFontSize)->currentText());
        // With no canvas, no height limit is applied.
        if (m_w.canvas && size > m_w.canvas->height())
            return;
        fontChanged([size](ucLed &a) { a.setFontSize(qint16(size)); });
    });
    connect(chkJB, &QCheckBox::toggled, this, [this](bool on) { fontChanged([on](ucLed &a) { a.setFontBold(on); }); });
    connect(chkJI, &QCheckBox::toggled, this, [this](bool on) { fontChanged([on](ucLed &a) { a.setFontItalic(on); }); });
    connect(list(PanelList::TimerTimeColour), &QComboBox::activated, this, [this] { writeColour(false, list(PanelList::TimerTimeColour)); });
    connect(list(PanelList::TimerCaptionColour), &QComboBox::activated, this, [this] { writeColour(true, list(PanelList::TimerCaptionColour)); });
    connect(list(PanelList::TimerAlignment), &QComboBox::activated, this, [this](int i) {
        ucLed *a = target();
        if (!a || i < 0)
            return;
        settings::TimerSettings t = current(a);
        // Only the alignment field changes. The rest of the string is kept as parsed.
        t.align = i;
        edit(a, ProjectModel::AreaContent, [&](ucLed &x) { x.setPrtMsg(settings::formatTimer(t)); });
    });
    for (int k = 0; k < 4; ++k) {
        // k is captured by value, so each pair reports its own unit.
        connect(units[k], &QCheckBox::clicked, this, [this, k] { unitClicked(k); });
        connect(txtJ[k], &QLineEdit::textChanged, this, [this, k] { unitTextChanged(k); });
    }
    connect(chkHZ, &QCheckBox::clicked, this, [this] { SetTimerStyle(); });
    connect(op0, &QRadioButton::clicked, this, [this] { layoutChosen(); });
    connect(op1, &QRadioButton::clicked, this, [this] { layoutChosen(); });
    ApplyTexts();
}

void TimerPanel::ApplyTexts()
{
    // Pairs each button with its Text slot, so a language change recaptions all of them in one
    // loop.
    const std::pair<QAbstractButton *, int> captions[] = {{chkJB, 528}, {chkJI, 529}, {chkHZ, 556}, {units[0], 552},
                                                           {units[1], 553}, {units[2], 554}, {units[3], 555},
                                                           {op0, 542}, {op1, 543}};
    for (const auto &[b, slot] : captions)
        b->setText(Text(slot));
    frUnits->setTitle(Text(txt::TimerUnits));
    targetTimeLabel->setText(Text(txt::TimerEndTime));
    titleLabel->setText(Text(txt::TimerTitle));
}

settings::TimerSettings TimerPanel::current(ucLed *a) const
{
    // Fields the stored string lacks come from the defaults built for the present moment and the
    // language index.
    return settings::parseTimer(a->PrtMsg(), settings::defaultTimer(clock::now(), LanIndex));
}

// ---- target time --------------------------------------------------------------------

void TimerPanel::setTarget(const QDateTime &t) { JTM->setDateTime(t); } // runs the change handler

void TimerPanel::storeTarget(ucLed *a)
{
    settings::TimerSettings t = current(a);
    // Only the target time is replaced. Units, texts, layout and colours stay as stored.
    t.target = JTM->dateTime();
    edit(a, ProjectModel::AreaContent, [&](ucLed &x) { x.setPrtMsg(settings::formatTimer(t)); });
}

void TimerPanel::targetChanged()
{
    ucLed *a = target();
    if (!a)
        return;
    const QDateTime now = nowToTheSecond();
    // Counts calendar days from today to the picker's date. Example: a date 1200 days ahead is
    // reset to now plus 998 days.
    const qint64 days = now.date().daysTo(JTM->date());
    if (days >= 1000 || days <= -1000) {
        message(Text(txt::TimerDifferenceTooLong));
        // setTarget sets off this handler again, and the 998-day value passes the check and is
        // stored by that nested call.
        setTarget(now.addDays(days > 0 ? 998 : -998));
        return;
    }
    storeTarget(a);
}

void TimerPanel::JTM_Click()
{
    ucLed *a = target();
    if (!a)
        return;
    const QDateTime now = nowToTheSecond();
    // Only a date ahead is checked here. A date 1000 days ahead becomes now plus 999 days, which
    // the nested targetChanged accepts and stores.
    if (now.date().daysTo(JTM->date()) > 999) {
        message(Text(txt::TimerDifferenceTooLong));
        setTarget(now.addDays(999));
        return;
    }
    storeTarget(a);
}

// ---- title and fonts ----------------------------------------------------------------

void TimerPanel::titleChanged()
{
    ucLed *a = target();
    if (!a)
        return;
    // A non-empty text from timerTitleProblem means the title is rejected.
    const QString problem = settings::timerTitleProblem(Jtxt->text());
    if (!problem.isEmpty()) {
        // Blocking keeps the restore from running this handler again.
        const QSignalBlocker block(Jtxt);
        Jtxt->setText(m_title);
        message(problem);
        return;
    }
    m_title = Jtxt->text();
    edit(a, ProjectModel::AreaContent, [&](ucLed &x) { x.setLoc(settings::timerTitleToStored(m_title)); });
    a->Refresh();
    // The width is rounded to a multiple of the move step, which is 8 when MoveStepX is not
    // positive. Example: a width of 100 gives 12.5, which rounds half-even to 12, so the width
    // becomes 96.
    const int step = MoveStepX > 0 ? MoveStepX : 8;
    if (a->width() % step != 0)
        edit(a, ProjectModel::AreaPlace, [step](ucLed &x) {
            x.resize(int(RoundHalfEvenInt(double(x.width()) / step)) * step, x.height());
        });
}


void TimerPanel::writeColour(bool title, QComboBox *box)
{
    ucLed *a = target();
    if (!a)
        return;
    settings::TimerSettings t = current(a);
    (title ? t.titleColour : t.timeColour) = ColorNameToCode(box->currentText());
    edit(a, ProjectModel::AreaContent, [&](ucLed &x) { x.setPrtMsg(settings::formatTimer(t)); });
}

// ---- units and layout -------------------------------------------------------------------

void TimerPanel::cascade(int unit)
{
    // The shown units run unbroken from the days down.
    auto set = [this](int k, bool on) {
        // Returning when the box is already in the wanted state ends the recursion.
        if (units[k]->isChecked() == on)
            return;
        {
            // The box changes without signals, and cascade(k) then applies that box's own rule.
            // Example: unticking hours unticks minutes, whose rule unticks seconds.
            const QSignalBlocker block(units[k]);
            units[k]->setChecked(on);
        }
        cascade(k);
    };
    // Ticking hours or days, or unticking seconds, changes nothing else.
    const bool on = units[unit]->isChecked();
    if (unit == 1 && !on) {
        set(2, false);
        set(3, false);
    } else if (unit == 2) {
        if (on) {
            set(1, true);
            set(0, true);
        } else {
            set(3, false);
        }
    } else if (unit == 3 && on) {
        set(0, true);
        set(1, true);
        set(2, true);
    }
}

void TimerPanel::unitClicked(int unit)
{
    if (!target())
        return;
    cascade(unit);
    // Each unit's text is enabled only while its unit is shown.
    for (int k = 0; k < 4; ++k)
        txtJ[k]->setEnabled(units[k]->isChecked());
    SetTimerStyle();
}

void TimerPanel::unitTextChanged(int unit)
{
    if (!target())
        return;
    // A rejected text is put back to the last accepted one for that unit, without a signal.
    const QString problem = settings::timerUnitProblem(txtJ[unit]->text());
    if (!problem.isEmpty()) {
        const QSignalBlocker block(txtJ[unit]);
        txtJ[unit]->setText(m_unitTexts[unit]);
        message(problem);
        return;
    }
    m_unitTexts[unit] = txtJ[unit]->text();
    SetTimerStyle();
}

void TimerPanel::layoutChosen()
{
    if (!target())
        return;
    // Alignment can be chosen only with the several-lines option.
    list(PanelList::TimerAlignment)->setEnabled(op1->isChecked());
    SetTimerStyle();
}

void TimerPanel::SetTimerStyle()
{
    ucLed *a = target();
    if (!a)
        return;
    settings::TimerSettings t = current(a); // keeps the two colours
    t.target = JTM->dateTime();
    t.days = units[0]->isChecked();
    t.hours = units[1]->isChecked();
    t.minutes = units[2]->isChecked();
    t.seconds = units[3]->isChecked();
    t.units = chkHZ->isChecked();
    for (int k = 0; k < 4; ++k)
        t.unitTexts[size_t(k)] = txtJ[k]->text();
    t.layout = op0->isChecked() ? 0 : 1;
    // With no alignment selected in the list, the stored alignment is kept.
    if (list(PanelList::TimerAlignment)->currentIndex() >= 0)
        t.align = list(PanelList::TimerAlignment)->currentIndex();
    edit(a, ProjectModel::AreaContent, [&](ucLed &x) { x.setPrtMsg(settings::formatTimer(t)); });
    // The area is fitted after the new string is stored, so it is measured from that string.
    m_h.fitArea(a);
}

// ---- fill ----------------------------------------------------------------------------------

void TimerPanel::load(ucLed *a)
{
    {
        // Blocked so that loading the title makes no edit.
        const QSignalBlocker block(Jtxt);
        Jtxt->setText(settings::timerTitleFromStored(a->Loc()));
    }
    m_title = Jtxt->text();
    show(list(PanelList::TimerFont), a->FontName());
    show(list(PanelList::TimerFontSize), QString::number(a->FontSize()));
    const settings::TimerSettings t = current(a);
    const bool flags[4] = {t.days, t.hours, t.minutes, t.seconds};
    for (int k = 0; k < 4; ++k) {
        const QSignalBlocker b1(units[k]), b2(txtJ[k]);
        units[k]->setChecked(flags[k]);
        txtJ[k]->setText(t.unitTexts[size_t(k)]);
        txtJ[k]->setEnabled(flags[k]);
        m_unitTexts[k] = t.unitTexts[size_t(k)];
    }
    // These blockers hold until the end of load, so none of the following changes is written back.
    const QSignalBlocker b1(JTM), b2(chkJB), b3(chkJI), b4(chkHZ), b5(op0), b6(op1);
    JTM->setDateTime(t.target);
    chkJB->setChecked(a->FontBold());
    chkJI->setChecked(a->FontItalic());
    chkHZ->setChecked(t.units);
    showColour(list(PanelList::TimerTimeColour), t.timeColour);
    showColour(list(PanelList::TimerCaptionColour), t.titleColour);
    (t.layout == 1 ? op1 : op0)->setChecked(true);
    showIndex(list(PanelList::TimerAlignment), t.align);
    list(PanelList::TimerAlignment)->setEnabled(t.layout == 1);
}

bool TimerPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The release is passed on, so the picker still handles it after JTM_Click.
    if ((watched == JTM || watched->parent() == JTM) && event->type() == QEvent::MouseButtonRelease) {
        JTM_Click();
    } else if (watched == Jtxt) {
        // The first press after the title box lost the focus selects its text.
        if (event->type() == QEvent::FocusOut) {
            m_titleMark = true;
        } else if (event->type() == QEvent::MouseButtonPress && m_titleMark) {
            m_titleMark = false;
            Jtxt->setFocus(Qt::MouseFocusReason);
            Jtxt->selectAll();
            // The press that selects the text is consumed, so it does not place the caret.
            return true;
        }
    }
    return false;
}

} // namespace zx::panels
