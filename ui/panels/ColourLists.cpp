/*
 * Keeps the panels' colour lists and the program's border-pattern list in step with a colour mode.
 * Each list is edited in place, so matching leading entries and the selected position survive.
 */
#include "ui/panels/ColourLists.h"

#include "app/mdlLan.h"
#include "app/textids.h"

#include <QSignalBlocker>
#include <algorithm>

namespace zx::panels {

const PanelList kColourLists[20] = {
    PanelList::TextColour,          PanelList::TimerTimeColour,     PanelList::DigitalColour,
    PanelList::LunarColour,         PanelList::HourMarkColour,      PanelList::QuarterMarkColour,
    PanelList::HourHandColour,      PanelList::MinuteHandColour,    PanelList::SecondHandColour,
    PanelList::AnalogTextColour,    PanelList::TimerCaptionColour,  PanelList::TextBorderColour,
    PanelList::AnalogBorderColour,  PanelList::PictureBorderColour, PanelList::LunarBorderColour,
    PanelList::TimerBorderColour,   PanelList::DigitalBorderColour, PanelList::AnimationBorderColour,
    PanelList::GridBorderColour,    PanelList::RichTextBorderColour};

namespace {

// Makes box hold exactly items, keeping its entries that already match. The
// selected position stays while the list still has it: a position names the
// same colour (or pattern) in every colour mode and every language.
void holdExactly(QComboBox *box, const QStringList &items)
{
    // Signals stay blocked, so trimming or refilling never runs a list's handlers or writes into
    // an area.
    const QSignalBlocker block(box);
    int same = 0;
    // Example: the box holds red, green and yellow and items is red only. same ends at 1, the two
    // later entries go, and a selection at 2 becomes -1.
    while (same < box->count() && same < items.size() && box->itemText(same) == items[same])
        ++same;
    const int selected = box->currentIndex();
    while (box->count() > same)
        box->removeItem(box->count() - 1);
    for (int i = same; i < items.size(); ++i)
        box->addItem(items[i]);
    box->setCurrentIndex(selected < box->count() ? selected : -1);
}

} // namespace

void UpdateColorCombox(const std::function<QComboBox *(PanelList)> &list, int mode)
{
    // A mode outside 0..2 is moved to the nearest end. The option string picked by the mode is
    // split at commas into the colour names.
    mode = std::clamp(mode, 0, 2);
    const QStringList colours = OptionList(26 + mode).split(u',');
    for (PanelList id : kColourLists)
        if (QComboBox *box = list(id))
            holdExactly(box, colours);
    // Mode 0 gives 9 patterns and modes 1 and 2 give 29. A list the lookup does not return is
    // skipped.
    if (QComboBox *patterns = list(PanelList::ProgramBorderPattern))
        holdExactly(patterns, BorderPatternItems(mode == 0 ? 9 : 29));
}

QStringList BorderPatternItems(int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items << Text(txt::BorderPattern) + QString::number(i);
    return items;
}

} // namespace zx::panels
