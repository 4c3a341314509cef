#include "ui/panels/ColourLists.h"

#include "app/mdlLan.h"
#include "app/textids.h"

#include <QSignalBlocker>
#include <algorithm>

namespace zx::panels {

const char *const kColourLists[20] = {"txtFntColor", "JFntColor", "TimeFntColor", "NFntColor", "CC1",
                                      "CC2",         "CCH",       "CCM",          "CCS",       "cmb5",
                                      "cmb15",       "cmb12",     "cmb18",        "cmb20",     "cmb22",
                                      "cmb24",       "cmb26",     "cmb28",        "cmb30",     "cmb32"};

namespace {

// Makes box hold exactly items, keeping its entries that already match.
void holdExactly(QComboBox *box, const QStringList &items)
{
    const QSignalBlocker block(box);
    int same = 0;
    while (same < box->count() && same < items.size() && box->itemText(same) == items[same])
        ++same;
    const int selected = box->currentIndex();
    while (box->count() > same)
        box->removeItem(box->count() - 1);
    for (int i = same; i < items.size(); ++i)
        box->addItem(items[i]);
    box->setCurrentIndex(selected < same ? selected : -1);
}

} // namespace

void UpdateColorCombox(const std::function<QComboBox *(const QString &)> &list, int mode)
{
    mode = std::clamp(mode, 0, 2);
    const QStringList colours = OptionList(26 + mode).split(u',');
    for (const char *name : kColourLists)
        if (QComboBox *box = list(QString::fromLatin1(name)))
            holdExactly(box, colours);
    if (QComboBox *patterns = list(QStringLiteral("cmbHB")))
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
