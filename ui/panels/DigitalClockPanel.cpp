/*
 * Runs the digital clock area panel. On a fill, its controls read the clock's settings string from
 * the selected area. On each user action, a handler parses that string, changes one field and
 * writes it back through the model. Writes go through target(), so changes made while a fill is
 * loading the controls write nothing. A date format chosen on card 17, or a time format on a
 * simple model, also lays the program's other areas out beside the clock with SideBySideLayout. On
 * card 17 the colour goes to the area's foreground colour instead of the string, and most controls
 * are disabled.
 */
#include "ui/panels/DigitalClockPanel.h"

#include "app/colors.h"
#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/settingsstrings.h"
#include "area/ucLed.h"
#include "comm/ModelTable.h"
#include "project/TreeView.h"
#include "ui/panels/AreaPanels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <functional>

namespace zx::panels {

QVector<SideBySidePlace> SideBySideLayout(const QVector<int> &widths, int selected, int screenWidth, int step)
{
    QVector<SideBySidePlace> out;
    const int W = screenWidth;
    // With two areas, the other one starts at the selected one's width and fills to the screen
    // edge, never below 0 wide. A selected of -1 counts as 1 here and as 0 with three areas.
    if (widths.size() == 2) {
        // The other area takes what the first one leaves.
        const int own = selected == 0 ? 0 : 1, other = 1 - own;
        out.push_back({other, widths[own], std::max(0, W - widths[own])});
    } else if (widths.size() == 3) {
        // The selected area first, the other two in their order.
        int s = 0, x = 1, y = 2;
        if (selected == 1) {
            s = 1;
            x = 0;
            y = 2;
        } else if (selected == 2) {
            s = 2;
            x = 0;
            y = 1;
        }
        const int left = W - widths[s];
        const int sum = widths[x] + widths[y];
        // Two areas of no width share the rest equally.
        const double share = sum == 0 ? left / 2.0 : double(left) * widths[x] / sum;
        // The first other width is rounded to whole steps and the second takes what remains. The
        // three widths add up to the screen width unless one is clipped at 0.
        const int xw = std::max(0, int(RoundHalfEvenInt(share / step)) * step);
        const int yw = std::max(0, W - widths[s] - xw);
        out.push_back({x, widths[s], xw});
        out.push_back({y, widths[s] + xw, yw});
    }
    return out;
}

namespace {

// A part box acts when a mouse button is released on it; toggling it from
// the keyboard leaves the area's settings as they are.
class PartCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    std::function<void()> released;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QCheckBox::mouseReleaseEvent(e);
        // Only a release inside the box counts, so dragging off it before letting go leaves the
        // area unchanged. The box has already toggled when released runs.
        if (released && rect().contains(e->position().toPoint()))
            released();
    }
};

} // namespace

DigitalClockPanel::DigitalClockPanel(const PanelWidgets &widgets, PanelHost &host, AreaPanels *areas) : KindPanel(widgets, host, areas, 4)
{
    setObjectName(QStringLiteral("DigitalClockPanel"));
    for (const char *n : {"TC1", "TC2", "TC3"}) {
        auto *c = new PartCheckBox(panel());
        c->setObjectName(QLatin1String(n));
        TC << c;
    }
    // TO1 and TO2 form one exclusive group, with TO1 checked until the first fill.
    std::tie(TO1, TO2) = options("TO1", "TO2");
    chkTB = check("chkTB");
    chkTI = check("chkTI");
    chkTI->hide();
    for (PanelList n : {PanelList::DigitalFont, PanelList::DigitalFontSize}) {
        // Editable with no insert: a typed font or size becomes the current text without being
        // added to the list.
        list(n)->setEditable(true);
        list(n)->setInsertPolicy(QComboBox::NoInsert);
    }
    placeColumns({
        {row({TC[0], list(PanelList::DigitalDateFormat)}), row({TC[1], list(PanelList::DigitalWeekFormat)}), row({TC[2], list(PanelList::DigitalTimeFormat)}), row({TO1, TO2})},
        {captioned(PanelList::DigitalFont), captioned(PanelList::DigitalFontSize), row({chkTB, chkTI}), captioned(PanelList::DigitalColourMode), captioned(PanelList::DigitalColourChoice),
         captioned(PanelList::DigitalColour)},
    });

    for (int part = 0; part < 3; ++part) {
        // The part boxes use the release hook rather than a signal. The format lists use
        // activated, which fires only on a user's choice, not on the settings made by load.
        static_cast<PartCheckBox *>(TC[part])->released = [this, part] { partBox(part); };
        connect(formatList(part), &QComboBox::activated, this, [this, part] { formatChosen(part); });
    }
    // Field 3 holds the line choice: "1" for one line, "0" for several.
    connect(TO1, &QRadioButton::clicked, this, [this] { writeField(3, QStringLiteral("1")); });
    connect(TO2, &QRadioButton::clicked, this, [this] { writeField(3, QStringLiteral("0")); });
    connect(list(PanelList::DigitalFont), &QComboBox::activated, this, [this] {
        RunTrapped(loc::MainClockFont, [this] {
            fontChanged([this](ucLed &a) { a.setFontName(list(PanelList::DigitalFont)->currentText()); });
        });
    });
    connect(list(PanelList::DigitalFontSize), &QComboBox::activated, this, [this] {
        fontChanged([this](ucLed &a) { a.setFontSize(ToInt(list(PanelList::DigitalFontSize)->currentText())); });
    });
    // toggled also fires on changes made in code. load blocks these boxes' signals, and
    // fontChanged writes nothing without a target.
    connect(chkTB, &QCheckBox::toggled, this, [this](bool on) { fontChanged([on](ucLed &a) { a.setFontBold(on); }); });
    connect(chkTI, &QCheckBox::toggled, this, [this](bool on) { fontChanged([on](ucLed &a) { a.setFontItalic(on); }); });
    connect(list(PanelList::DigitalColour), &QComboBox::activated, this, [this] { colourChosen(); });
    connect(list(PanelList::DigitalColourMode), &QComboBox::activated, this, [this] { colourMode(); });
    connect(list(PanelList::DigitalColourChoice), &QComboBox::activated, this, [this] { colourOption(); });
    ApplyTexts();
}

void DigitalClockPanel::ApplyTexts()
{
    TO1->setText(Text(txt::SingleLine));
    TO2->setText(Text(txt::MultiLine));
    chkTB->setText(Text(txt::PanelBold));
    chkTI->setText(Text(txt::PanelItalic));
}

QComboBox *DigitalClockPanel::formatList(int part) const
{
    static const PanelList ids[3] = {PanelList::DigitalDateFormat, PanelList::DigitalWeekFormat, PanelList::DigitalTimeFormat};
    return list(ids[part]);
}

void DigitalClockPanel::writeField(int field, const QString &value)
{
    ucLed *a = target();
    if (!a)
        return;
    // A short string (as card types 17 and 80 give a wide clock) comes back
    // with its colour mode and colours.
    settings::DigitalClock d = settings::parseDigitalClock(a->PrtMsg());
    // Fields 0 to 2 are the date, weekday and time texts. Any other field number leaves the parsed
    // settings as they were but still rewrites the string.
    switch (field) {
    case 0: d.date = value; break;
    case 1: d.week = value; break;
    case 2: d.time = value; break;
    case 3: d.oneLine = value == QLatin1String("1"); break;
    default: break;
    }
    edit(a, ProjectModel::AreaContent, [&](ucLed &x) { x.setPrtMsg(settings::formatDigitalClock(d)); });
}

void DigitalClockPanel::partBox(int part)
{
    if (!target())
        return;
    QCheckBox *b = TC[part];
    // At least one part stays shown.
    if (!TC[0]->isChecked() && !TC[1]->isChecked() && !TC[2]->isChecked())
        b->setChecked(true);
    QComboBox *l = formatList(part);
    l->setEnabled(b->isChecked());
    // "-1" marks a hidden part, and load reads it back as an unchecked box with a disabled format
    // list.
    writeField(part, b->isChecked() ? l->currentText() : QStringLiteral("-1"));
}

void DigitalClockPanel::formatChosen(int part)
{
    if (!target())
        return;
    writeField(part, formatList(part)->currentText());
    const qint16 card = m_w.model->currentScreenRecord().CurType;
    // Only a date format on card 17, or a time format on a simple model, lays the program out
    // again.
    if ((part == 0 && card == 17) || (part == 2 && IsSimpleModel(card)))
        SideBySide();
}

void DigitalClockPanel::SideBySide()
{
    ucLed *a = target();
    if (!a || !m_w.tree || !m_w.canvas)
        return;
    TreeNode *n = m_w.tree->SelectedItem();
    if (!n)
        return;
    // A selected node whose key starts with c is taken as the program itself. A key starting with
    // m is an area, and its parent is the program. Any other key ends here.
    TreeNode *program = n->Key().startsWith(u'c') ? n : n->Key().startsWith(u'm') ? n->Parent() : nullptr;
    if (!program)
        return;
    QVector<ucLed *> members;
    for (int e : m_w.model->areasOf(program->Key()))
        members << m_w.model->area(e);
    // A missing area stops the layout before any width is read.
    if (members.contains(nullptr))
        return;
    QVector<int> widths;
    for (ucLed *m : members)
        widths << m->width();
    // indexOf gives -1 when the selected area is not among the program's areas. The step falls
    // back to 8 when MoveStepX is not positive.
    const QVector<SideBySidePlace> places =
        SideBySideLayout(widths, int(members.indexOf(a)), m_w.canvas->width(), MoveStepX > 0 ? MoveStepX : 8);
    for (const SideBySidePlace &p : places) {
        ucLed *m = members[p.index];
        // Only the left edge and width change; each moved area keeps its top and height.
        m->setGeometry(p.left, m->y(), p.width, m->height());
    }
}


// ---- colours ------------------------------------------------------------------

void DigitalClockPanel::SetDateStyle()
{
    ucLed *a = target();
    if (!a)
        return;
    settings::DigitalClock d = settings::parseDigitalClock(a->PrtMsg());
    // Any mode index other than 1 is written as mode 0.
    d.colourMode = list(PanelList::DigitalColourMode)->currentIndex() == 1 ? 1 : 0;
    const int option = list(PanelList::DigitalColourChoice)->currentIndex();
    // The colour option picks which of the three colour slots gets the shown colour. With no valid
    // option, only the mode changes.
    if (option >= 0 && option < 3)
        d.colours[size_t(option)] = ColorNameToCode(list(PanelList::DigitalColour)->currentText());
    edit(a, ProjectModel::AreaContent, [&](ucLed &x) { x.setPrtMsg(settings::formatDigitalClock(d)); });
}

void DigitalClockPanel::colourChosen()
{
    ucLed *a = target();
    if (!a)
        return;
    // On card 17 the chosen colour becomes the area's foreground colour, and the settings string
    // stays as it was.
    if (m_w.model->currentScreenRecord().CurType == 17)
        edit(a, ProjectModel::AreaColour, [&](ucLed &x) {
            x.setForeColor(ColorCodeToRgb(ColorNameToCode(list(PanelList::DigitalColour)->currentText())));
        });
    else
        SetDateStyle();
}

void DigitalClockPanel::fillOptions(int mode)
{
    // Mode 1 offers two colour options and any other mode offers three. The refill keeps the
    // chosen option where it still exists, otherwise it selects the first.
    KindPanel::fillOptions(list(PanelList::DigitalColourChoice), mode == 1 ? QStringList{Text(txt::DigitColour), Text(txt::CharColour)} : QStringList{Text(txt::DateColour), Text(txt::WeekColour), Text(txt::TimeColour)});
}

void DigitalClockPanel::colourMode()
{
    if (!target())
        return;
    fillOptions(list(PanelList::DigitalColourMode)->currentIndex());
    // After a mode change the first option is selected and its stored colour shown, then the mode
    // is written.
    showIndex(list(PanelList::DigitalColourChoice), 0);
    colourOption();
    SetDateStyle();
}

void DigitalClockPanel::colourOption()
{
    ucLed *a = target();
    if (!a)
        return;
    const settings::DigitalClock d = settings::parseDigitalClock(a->PrtMsg());
    const int option = list(PanelList::DigitalColourChoice)->currentIndex();
    if (option >= 0 && option < 3)
        showColour(list(PanelList::DigitalColour), d.colours[size_t(option)]);
}

// ---- fill -------------------------------------------------------------------------

void DigitalClockPanel::load(ucLed *a)
{
    show(list(PanelList::DigitalFont), a->FontName());
    {
        const QSignalBlocker b1(chkTB), b2(chkTI);
        chkTB->setChecked(a->FontBold());
        chkTI->setChecked(a->FontItalic());
    }
    show(list(PanelList::DigitalFontSize), QString::number(a->FontSize()));
    const settings::DigitalClock d = settings::parseDigitalClock(a->PrtMsg());
    // Card 17 has a fixed layout: the colour comes from the foreground colour, and the part, line,
    // size and colour-option controls are disabled.
    const bool fixedLayout = m_w.model->currentScreenRecord().CurType == 17;
    // The colour options follow the clock's own colour mode.
    showIndex(list(PanelList::DigitalColourMode), d.colourMode);
    fillOptions(d.colourMode);
    if (fixedLayout) {
        showColour(list(PanelList::DigitalColour), RgbToColorCode(a->ForeColor()));
    } else {
        const int option = list(PanelList::DigitalColourChoice)->currentIndex();
        // With no valid option selected, the clamp reads slot 0 or 2 instead of indexing past the
        // array.
        showColour(list(PanelList::DigitalColour), d.colours[size_t(std::clamp(option, 0, 2))]);
    }
    const QString fields[3] = {d.date, d.week, d.time};
    for (int part = 0; part < 3; ++part) {
        QComboBox *l = formatList(part);
        const bool on = fields[part] != QLatin1String("-1");
        l->setEnabled(on);
        // A format list is set only for a part that is on. A hidden part's list keeps its previous
        // text, disabled.
        if (on)
            show(l, fields[part]);
        const QSignalBlocker block(TC[part]);
        TC[part]->setChecked(on);
    }
    for (QWidget *w : {static_cast<QWidget *>(TC[0]), static_cast<QWidget *>(TC[1]), static_cast<QWidget *>(TC[2]),
                       static_cast<QWidget *>(TO1), static_cast<QWidget *>(TO2),
                       static_cast<QWidget *>(list(PanelList::DigitalFontSize)), static_cast<QWidget *>(list(PanelList::DigitalColourMode)),
                       static_cast<QWidget *>(list(PanelList::DigitalColourChoice))})
        w->setEnabled(!fixedLayout);
    chkTB->setVisible(!fixedLayout);
    chkTI->hide(); // italic is kept, not shown
    {
        const QSignalBlocker b1(TO1), b2(TO2);
        (d.oneLine ? TO1 : TO2)->setChecked(true);
    }
}

} // namespace zx::panels
