/*
 * Builds and drives the settings panel of an analog-clock area, editing two strings of the area.
 * The dial string (PrtMsg) holds numeric fields for colours, sizes, a flag and two shapes. The
 * dial-text string (DialStyle) holds the fixed text, date, weekday, two text units with font,
 * style and offsets, and colours. Each handler parses the current string, changes its part and
 * stores the result through edit, so the area's strings are the state the handlers share. load
 * fills the controls from both strings with signals blocked. m_dialReady stops the dial-text
 * handlers from writing while selectUnit refills controls, and m_fixedText keeps the last accepted
 * fixed text so a refused edit can be undone.
 */
#include "ui/panels/AnalogClockPanel.h"

#include "app/colors.h"
#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/settingsstrings.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "platform/objectnames.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/PanelCommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace zx::panels {

namespace {

// The dial's colour lists, one per field 0..4 of the dial string.
const PanelList kColourLists[5] = {PanelList::HourMarkColour, PanelList::QuarterMarkColour, PanelList::HourHandColour,
                                   PanelList::MinuteHandColour, PanelList::SecondHandColour};

// A size box's whole number: 0 for text that is no number (a number below
// the 16-bit range counts as none).
int boxNumber(const QString &text)
{
    // ToInt throws RuntimeError for text it cannot read. The exception is caught, so an empty or
    // half-typed box counts as 0, which sizeChanged then raises to 1.
    try {
        return ToInt(text);
    } catch (const RuntimeError &) {
        return 0;
    }
}

void setChecked(QCheckBox *c, bool on)
{
    // Signals are blocked so that filling a check from the area does not run its toggled handler,
    // which would write straight back to the area.
    const QSignalBlocker block(c);
    c->setChecked(on);
}

void setText(QLineEdit *e, const QString &t)
{
    // Without the blocker, textChanged would run sizeChanged or fixedTextChanged in the middle of
    // loading.
    const QSignalBlocker block(e);
    e->setText(t);
}

} // namespace

AnalogClockPanel::AnalogClockPanel(const PanelWidgets &widgets, PanelHost &host, AreaPanels *areas) : KindPanel(widgets, host, areas, 3)
{
    setObjectName(QStringLiteral("AnalogClockPanel"));
    txtZDBJ = box("txtZDBJ", 40);
    txtBJ = box("txtBJ", 40);
    txtSZKD = box("txtSZKD", 40);
    txtFZKD = box("txtFZKD", 40);
    // These are the values shown before any area is loaded.
    txtZDBJ->setText(QStringLiteral("2"));
    txtBJ->setText(QStringLiteral("1"));
    txtSZKD->setText(QStringLiteral("2"));
    txtFZKD->setText(QStringLiteral("2"));
    chkFZ = check("chkFZ");
    fixedTextCheck = check("chk0");
    dateCheck = check("chk1");
    weekCheck = check("chk2");
    boldCheck = check("chk3");
    italicCheck = check("chk4");
    underlineCheck = check("chk5");
    // The italic check is hidden, but its state still goes to setFontItalic and into each unit's
    // style.
    italicCheck->hide();
    txt0 = box("txt0", 90);
    txt0->setText(QStringLiteral("北京"));
    // m_fixedText starts equal to the box, so the first refused edit has something to restore.
    m_fixedText = txt0->text();
    auto button = [this](const char *name) {
        auto *b = new QPushButton(panel());
        b->setObjectName(QLatin1String(name));
        return b;
    };
    cmdLeft = button("cmd0");
    cmdUp = button("cmd1");
    cmdDown = button("cmd2");
    cmdRight = button("cmd3");
    cmdRestore = button("cmd4");
    frPicture = new QGroupBox(panel());
    frPicture->setObjectName(QStringLiteral("frPicture"));
    cmdPicture = button("cmd5");
    cmdNoPicture = button("cmd11");
    auto *pl = new QHBoxLayout(frPicture);
    pl->setContentsMargins(4, 2, 4, 2);
    pl->addWidget(cmdPicture);
    pl->addWidget(cmdNoPicture);

    for (QLabel **l : {&hourMarkRadiusLabel, &quarterMarkRadiusLabel, &hourHandWidthLabel, &minuteHandWidthLabel})
        *l = new QLabel(panel());
    zx::setObjectNames({{hourMarkRadiusLabel, "lbZDBJ"}, {quarterMarkRadiusLabel, "lbBJ"},
                        {hourHandWidthLabel, "lbSZKD"}, {minuteHandWidthLabel, "lbFZKD"}});
    QVector<QWidget *> colours;
    for (PanelList n : kColourLists)
        colours << captioned(n);
    colours << captioned(PanelList::DialShape);
    auto *moves = new QWidget(panel());
    auto *ml = new QGridLayout(moves);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(2);
    ml->addWidget(cmdUp, 0, 1);
    ml->addWidget(cmdLeft, 1, 0);
    ml->addWidget(cmdRestore, 1, 1);
    ml->addWidget(cmdRight, 1, 2);
    ml->addWidget(cmdDown, 2, 1);
    placeColumns({
        colours,
        {row({hourMarkRadiusLabel, txtZDBJ, list(PanelList::HourMarkShape)}), row({quarterMarkRadiusLabel, txtBJ, list(PanelList::QuarterMarkShape)}),
         row({hourHandWidthLabel, txtSZKD}), row({minuteHandWidthLabel, txtFZKD}), chkFZ, frPicture},
        {row({fixedTextCheck, txt0}), row({dateCheck, list(PanelList::AnalogDateFormat)}), row({weekCheck, list(PanelList::AnalogWeekFormat)}),
         captioned(PanelList::AnalogColourMode), captioned(PanelList::AnalogColourChoice)},
        {captioned(PanelList::AnalogUnit), captioned(PanelList::AnalogFont), captioned(PanelList::AnalogFontSize), captioned(PanelList::AnalogTextColour), row({boldCheck, underlineCheck}),
         moves},
    });

    // Colour list f writes dial field f, in the order of kColourLists. Field 0 is the hour marks
    // and field 4 the second hand.
    for (int f = 0; f < 5; ++f) {
        QComboBox *b = list(kColourLists[f]);
        connect(b, &QComboBox::activated, this, [this, f, b] { colourChosen(f, b); });
    }
    // The size boxes write dial fields 5 to 8 in turn, each clamped by sizeChanged.
    const std::pair<QLineEdit *, int> sizes[] = {{txtZDBJ, 5}, {txtBJ, 6}, {txtSZKD, 7}, {txtFZKD, 8}};
    for (const auto &[b, field] : sizes) {
        connect(b, &QLineEdit::textChanged, this, [this, b = b, field = field] { sizeChanged(b, field); });
        // The filter lets a click in the box select its whole text; see eventFilter.
        b->installEventFilter(this);
    }
    // Field 9 stores 1 when checked and 0 otherwise. Fields 10 and 11 take the shape list's index
    // as it is.
    connect(chkFZ, &QCheckBox::toggled, this, [this](bool on) { writeField(9, on ? 1 : 0); });
    connect(list(PanelList::HourMarkShape), &QComboBox::activated, this, [this](int i) { writeField(10, i); });
    connect(list(PanelList::QuarterMarkShape), &QComboBox::activated, this, [this](int i) { writeField(11, i); });

    // Dial texts.
    QWidget *const partControls[3] = {txt0, list(PanelList::AnalogDateFormat), list(PanelList::AnalogWeekFormat)};
    QCheckBox *const partChecks[3] = {fixedTextCheck, dateCheck, weekCheck};
    for (int i = 0; i < 3; ++i)
        connect(partChecks[i], &QCheckBox::toggled, this, [this, c = partControls[i]](bool on) {
            c->setEnabled(on);
            if (m_dialReady)
                BuildDialStyle();
        });
    const std::pair<QCheckBox *, void (ucLed::*)(bool)> styleChecks[] = {
        {boldCheck, &ucLed::setFontBold}, {italicCheck, &ucLed::setFontItalic},
        {underlineCheck, &ucLed::setFontUnderLine}};
    for (const auto &[check, setStyle] : styleChecks)
        connect(check, &QCheckBox::toggled, this, [this, setStyle = setStyle](bool on) {
            // The font style goes to the area through its ucLed setter, and also into the unit's
            // entry in the dial text.
            if (ucLed *a = target())
                (a->*setStyle)(on);
            if (m_dialReady)
                BuildDialStyle();
        });
    for (PanelList n : {PanelList::AnalogDateFormat, PanelList::AnalogWeekFormat, PanelList::AnalogFont,
                        PanelList::AnalogFontSize, PanelList::AnalogTextColour, PanelList::DialShape})
        connect(list(n), &QComboBox::activated, this, [this] {
            if (m_dialReady)
                BuildDialStyle();
        });
    connect(list(PanelList::AnalogUnit), &QComboBox::activated, this, [this] { selectUnit(); });
    connect(list(PanelList::AnalogColourMode), &QComboBox::activated, this, [this] { colourMode(); });
    connect(list(PanelList::AnalogColourChoice), &QComboBox::activated, this, [this] { colourOption(); });
    connect(txt0, &QLineEdit::textChanged, this, [this] { fixedTextChanged(); });
    const std::pair<QPushButton *, int> moveButtons[] = {{cmdLeft, 0}, {cmdUp, 1}, {cmdDown, 2}, {cmdRight, 3}, {cmdRestore, 4}};
    for (const auto &[b, step] : moveButtons)
        connect(b, &QPushButton::clicked, this, [this, step = step] {
            // Errors raised inside move, such as ErrOverflow or ErrInvalidArgument, are handed to
            // RunTrapped with the MainPanelButtons location.
            RunTrapped(loc::MainPanelButtons, [this, step] { move(step); });
        });
    connect(cmdPicture, &QPushButton::clicked, this, [this] { RunTrapped(loc::MainPanelButtons, [this] { choosePicture(); }); });
    connect(cmdNoPicture, &QPushButton::clicked, this, [this] {
        if (ucLed *a = target())
            edit(a, ProjectModel::AreaPicture, [&](ucLed &x) { x.setLoc(QString()); });
    });
    // The part controls start disabled to match their unchecked boxes; load enables them from the
    // area.
    for (int i = 0; i < 3; ++i)
        partControls[i]->setEnabled(false);
    ApplyTexts();
}

void AnalogClockPanel::ApplyTexts()
{
    const std::pair<QAbstractButton *, int> captions[] = {
        {fixedTextCheck, 581}, {dateCheck, 582}, {weekCheck, 583},  {boldCheck, 602},     {italicCheck, 603},
        {underlineCheck, 604}, {chkFZ, 577},     {cmdLeft, 606},    {cmdUp, 605},         {cmdDown, 608},
        {cmdRight, 607},       {cmdRestore, 609}, {cmdPicture, 610}, {cmdNoPicture, 612}};
    // Captions are looked up on each call, so running ApplyTexts again refreshes every caption.
    for (const auto &[b, slot] : captions)
        b->setText(Text(slot));
    frPicture->setTitle(Text(txt::DialBackground));
    const std::pair<QLabel *, int> labels[] = {{hourMarkRadiusLabel, 573}, {quarterMarkRadiusLabel, 574},
                                               {hourHandWidthLabel, 575}, {minuteHandWidthLabel, 576}};
    for (const auto &[label, slot] : labels)
        label->setText(Text(slot));
}

// Returns -1 when no unit is chosen; move turns that into ErrInvalidArgument.
int AnalogClockPanel::unit() const { return list(PanelList::AnalogUnit)->currentIndex(); }

// ---- dial string (PrtMsg) ------------------------------------------------------

void AnalogClockPanel::writeField(int field, int value)
{
    ucLed *a = target();
    if (!a)
        return;
    // A ten-field string comes back with its two shapes; a damaged one with
    // the default dial around the new value.
    settings::AnalogDial d = settings::parseAnalogDial(a->PrtMsg());
    d.hasShapes = true;
    // The field indices come from the constructor's connections: 0 to 4 for colours, 5 to 8 for
    // sizes, 9 for the flag and 10 to 11 for the shapes.
    d.f[size_t(field)] = value;
    edit(a, ProjectModel::AreaDial, [&](ucLed &x) { x.setPrtMsg(settings::formatAnalogDial(d)); });
}

// The colour list's text is stored as the code that ColorNameToCode gives for it.
void AnalogClockPanel::colourChosen(int field, QComboBox *box) { writeField(field, ColorNameToCode(box->currentText())); }

void AnalogClockPanel::sizeChanged(QLineEdit *box, int field)
{
    if (!target())
        return;
    const QString typed = box->text();
    // Example: "" reads as 0 and becomes 1. "25" becomes 20. "007" gives 7, shown as "7", which
    // differs from the typed text, so the box is reset and the second run stores 7.
    int v = boxNumber(typed);
    if (v == 0)
        v = 1;
    if (v > 20)
        v = 20;
    const QString shown = QString::number(v);
    if (shown != typed) {
        box->setText(shown); // runs this handler again, which stores the value
        return;
    }
    // This is reached only when the box already shows the clamped number, so each edit stores
    // once.
    writeField(field, v);
}

// ---- dial texts (DialStyle) ----------------------------------------------------

void AnalogClockPanel::readTexts(settings::DialText &d) const
{
    // The list texts are copied even when their checks are off, so the formats survive a part
    // being switched off.
    d.fixedOn = fixedTextCheck->isChecked();
    d.fixedText = txt0->text();
    d.dateOn = dateCheck->isChecked();
    d.dateFormat = list(PanelList::AnalogDateFormat)->currentText();
    d.weekOn = weekCheck->isChecked();
    d.weekStyle = list(PanelList::AnalogWeekFormat)->currentText();
}

void AnalogClockPanel::BuildDialStyle()
{
    ucLed *a = target();
    if (!a)
        return;
    // The stored string is parsed first, so the parts not shown on the panel, such as the other
    // unit's font and both units' offsets, are kept.
    settings::DialText d = settings::parseDialText(a->DialStyle());
    readTexts(d);
    const int u = unit();
    // Font, size and style go only to the chosen unit. An empty font or size list leaves the
    // stored value as it was.
    if (u == 0 || u == 1) {
        settings::DialUnit &f = d.units[size_t(u)];
        if (!list(PanelList::AnalogFont)->currentText().isEmpty())
            f.font = list(PanelList::AnalogFont)->currentText();
        if (!list(PanelList::AnalogFontSize)->currentText().isEmpty())
            f.size = list(PanelList::AnalogFontSize)->currentText();
        f.bold = boldCheck->isChecked();
        f.italic = italicCheck->isChecked();
        f.underline = underlineCheck->isChecked();
    }
    // Unit 0 takes the text colour as its fixed colour. Otherwise the colour choice index picks
    // which of the two date colours gets it, and a choice of -1 stores neither.
    const int code = ColorNameToCode(list(PanelList::AnalogTextColour)->currentText());
    const int option = list(PanelList::AnalogColourChoice)->currentIndex();
    if (u == 0)
        d.fixedColour = code;
    else if (option == 0 || option == 1)
        d.dateColours[size_t(option)] = code;
    // Any index other than 1, including -1, is saved as 0, for both colour mode and shape.
    d.colourMode = list(PanelList::AnalogColourMode)->currentIndex() == 1 ? 1 : 0;
    d.shape = list(PanelList::DialShape)->currentIndex() == 1 ? 1 : 0;
    edit(a, ProjectModel::AreaDial, [&](ucLed &x) { x.setDialStyle(settings::formatDialText(d)); });
}

void AnalogClockPanel::fixedTextChanged()
{
    if (!target())
        return;
    // A non-empty result means the text is refused. The box is put back to the last accepted text
    // without signals, and the message is shown.
    const QString problem = settings::dialTextProblem(txt0->text());
    if (!problem.isEmpty()) {
        setText(txt0, m_fixedText);
        message(problem);
        return;
    }
    m_fixedText = txt0->text();
    BuildDialStyle();
}

void AnalogClockPanel::fillOptions(int mode)
{
    // Mode 1 offers digit and character colours; any other mode offers date and week colours.
    KindPanel::fillOptions(list(PanelList::AnalogColourChoice), mode == 1 ? QStringList{Text(txt::DigitColour), Text(txt::CharColour)} : QStringList{Text(txt::DateColour), Text(txt::WeekColour)});
}

void AnalogClockPanel::showUnit(ucLed *a)
{
    const settings::DialText d = settings::parseDialText(a->DialStyle());
    const int u = unit();
    // Any unit but 0, including -1, counts as the date unit. Only that unit enables colour mode
    // and colour choice.
    const bool dateUnit = u != 0;
    list(PanelList::AnalogColourMode)->setEnabled(dateUnit);
    list(PanelList::AnalogColourChoice)->setEnabled(dateUnit);
    if (dateUnit) {
        const int option = list(PanelList::AnalogColourChoice)->currentIndex();
        // A choice of -1 or 0 shows date colour 0; only 1 shows the second colour.
        showColour(list(PanelList::AnalogTextColour), d.dateColours[size_t(option == 1 ? 1 : 0)]);
    } else {
        showColour(list(PanelList::AnalogTextColour), d.fixedColour);
    }
    // The font lists and style checks show unit 1 for the date unit and unit 0 otherwise, matching
    // where BuildDialStyle writes.
    const settings::DialUnit &f = d.units[size_t(dateUnit ? 1 : 0)];
    show(list(PanelList::AnalogFont), f.font);
    show(list(PanelList::AnalogFontSize), f.size);
    setChecked(boldCheck, f.bold);
    setChecked(italicCheck, f.italic);
    setChecked(underlineCheck, f.underline);
}

void AnalogClockPanel::selectUnit()
{
    ucLed *a = target();
    if (!a)
        return;
    // While the flag is false, the part checks and lists do not rebuild the dial text, so
    // half-refilled controls are never written back.
    m_dialReady = false;
    if (unit() != 0) {
        // The date unit shows the fixed text, date and weekday again.
        const settings::DialText d = settings::parseDialText(a->DialStyle());
        setChecked(fixedTextCheck, d.fixedOn);
        txt0->setEnabled(d.fixedOn);
        setText(txt0, d.fixedText);
        m_fixedText = d.fixedText;
        setChecked(dateCheck, d.dateOn);
        list(PanelList::AnalogDateFormat)->setEnabled(d.dateOn);
        show(list(PanelList::AnalogDateFormat), d.dateFormat);
        setChecked(weekCheck, d.weekOn);
        list(PanelList::AnalogWeekFormat)->setEnabled(d.weekOn);
        show(list(PanelList::AnalogWeekFormat), d.weekStyle);
    }
    showUnit(a);
    // The flag is set again only after showUnit, so the next user change rebuilds from fully
    // refilled controls.
    m_dialReady = true;
}

void AnalogClockPanel::colourMode()
{
    if (!target())
        return;
    // The options are refilled for the new mode and the choice is reset to its first entry. Its
    // colour is then shown, and only after that is the mode saved.
    fillOptions(list(PanelList::AnalogColourMode)->currentIndex());
    showIndex(list(PanelList::AnalogColourChoice), 0);
    colourOption();
    BuildDialStyle();
}

void AnalogClockPanel::colourOption()
{
    ucLed *a = target();
    if (!a)
        return;
    const settings::DialText d = settings::parseDialText(a->DialStyle());
    const int option = list(PanelList::AnalogColourChoice)->currentIndex();
    // The colour is only shown here, not stored; BuildDialStyle stores it when the colour list
    // itself changes.
    showColour(list(PanelList::AnalogTextColour), unit() == 0 ? d.fixedColour : d.dateColours[size_t(option == 1 ? 1 : 0)]);
}

void AnalogClockPanel::move(int step)
{
    ucLed *a = target();
    if (!a)
        return;
    const int u = unit();
    // -1 means no unit is selected; raised as an invalid argument.
    if (u < 0)
        raise(ErrInvalidArgument); // no dial text unit is chosen
    settings::DialText d = settings::parseDialText(a->DialStyle());
    // Unit 1 moves the second unit's offsets; unit 0 moves the first unit's offsets.
    settings::DialUnit &f = d.units[size_t(u == 1 ? 1 : 0)];
    int x = f.dx, y = f.dy;
    // Step 0 is left, 1 up, 2 down and 3 right. Any other step, 4 from the restore button, puts
    // the text back at 0,0. Example: dx 3 with step 0 becomes 2.
    switch (step) {
    case 0: --x; break;
    case 1: --y; break;
    case 2: ++y; break;
    case 3: ++x; break;
    default: x = y = 0; break;
    }
    // Offsets are held to the 16-bit range, so one step past 32767 or below -32768 raises
    // ErrOverflow.
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
        raise(ErrOverflow);
    f.dx = x;
    f.dy = y;
    // readTexts puts the panel's current texts into the same write, so a move also stores them.
    readTexts(d);
    edit(a, ProjectModel::AreaDial, [&](ucLed &x) { x.setDialStyle(settings::formatDialText(d)); });
}

void AnalogClockPanel::choosePicture()
{
    ucLed *a = target();
    if (!a)
        return;
    // Only .bmp and .jpg files are offered. An empty path means the dialog was cancelled, and a
    // path that RefusedAsNotRegular refuses is not stored.
    const QString path = m_h.fileDialog(false, QStringLiteral("*.bmp *.jpg"), QString());
    if (!path.isEmpty() && !RefusedAsNotRegular(m_w.window, path))
        edit(a, ProjectModel::AreaPicture, [&](ucLed &x) { x.setLoc(path); });
}

// ---- fill ------------------------------------------------------------------------

void AnalogClockPanel::load(ucLed *a)
{
    // Fields 0 to 4 are colours, 5 to 8 sizes and 9 the flag. Fields 10 and 11 are shown only when
    // the string carries shapes.
    const settings::AnalogDial dial = settings::parseAnalogDial(a->PrtMsg());
    for (int f = 0; f < 5; ++f)
        showColour(list(kColourLists[f]), dial.f[size_t(f)]);
    setChecked(chkFZ, dial.f[9] != 0);
    setText(txtZDBJ, QString::number(dial.f[5]));
    setText(txtBJ, QString::number(dial.f[6]));
    setText(txtSZKD, QString::number(dial.f[7]));
    setText(txtFZKD, QString::number(dial.f[8]));
    // Without shapes in the string, the shape lists keep whatever they already show.
    if (dial.hasShapes) {
        showIndex(list(PanelList::HourMarkShape), dial.f[10]);
        showIndex(list(PanelList::QuarterMarkShape), dial.f[11]);
    }

    const settings::DialText d = settings::parseDialText(a->DialStyle());
    setChecked(fixedTextCheck, d.fixedOn);
    txt0->setEnabled(d.fixedOn);
    // A part that is off keeps the box's current text. Either way, m_fixedText follows the box.
    if (d.fixedOn)
        setText(txt0, d.fixedText);
    m_fixedText = txt0->text();
    setChecked(dateCheck, d.dateOn);
    list(PanelList::AnalogDateFormat)->setEnabled(d.dateOn);
    if (d.dateOn)
        show(list(PanelList::AnalogDateFormat), d.dateFormat);
    setChecked(weekCheck, d.weekOn);
    list(PanelList::AnalogWeekFormat)->setEnabled(d.weekOn);
    if (d.weekOn)
        show(list(PanelList::AnalogWeekFormat), d.weekStyle);
    showIndex(list(PanelList::DialShape), d.shape);
    // The colour options follow the clock's own colour mode.
    showIndex(list(PanelList::AnalogColourMode), d.colourMode);
    // The options are filled before showUnit, so the choice index showUnit reads belongs to the
    // matching list.
    fillOptions(d.colourMode);
    showUnit(a);
}

// The filter is installed only on the four size boxes. Returning true eats the press, so the click
// does not place the cursor and clear the selection just made.
bool AnalogClockPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A press in a size box selects its whole text, so that typing replaces it.
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto *b = qobject_cast<QLineEdit *>(watched)) {
            b->setFocus(Qt::MouseFocusReason);
            b->selectAll();
            return true;
        }
    }
    return false;
}

} // namespace zx::panels
