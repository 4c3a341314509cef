/*
 * Builds and runs the property panel that passes 7 to KindPanel. A font list, a size list, a
 * colour list and a bold box are laid out; the italic box, text box, three part boxes and two line
 * options are created but hidden. Each control writes its change into the target area through edit
 * or fontChanged. The part boxes and options each rewrite one field of the lunar settings parsed
 * from the area's PrtMsg. load fills every control from an area with their signals blocked, so
 * filling never writes back.
 */
#include "ui/panels/LunarPanel.h"

#include "app/colors.h"
#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/settingsstrings.h"
#include "area/ucLed.h"
#include "ui/panels/AreaPanels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace zx::panels {

LunarPanel::LunarPanel(const PanelWidgets &widgets, PanelHost &host, AreaPanels *areas) : KindPanel(widgets, host, areas, 7)
{
    setObjectName(QStringLiteral("LunarPanel"));
    chkNB = check("chkNB");
    chkNI = check("chkNI");
    NTxt = box("NTxt", 120);
    NC1 = check("NC1");
    NC2 = check("NC2");
    NC3 = check("NC3");
    std::tie(NO1, NO2) = options("NO1", "NO2");
    // Kept by the panel, never shown.
    for (QWidget *w : {static_cast<QWidget *>(chkNI), static_cast<QWidget *>(NTxt), static_cast<QWidget *>(NC1),
                       static_cast<QWidget *>(NC2), static_cast<QWidget *>(NC3), static_cast<QWidget *>(NO1),
                       static_cast<QWidget *>(NO2)})
        w->hide();
    // Editable lists let a font or size be typed; NoInsert keeps typed text out of the lists'
    // items.
    for (PanelList n : {PanelList::LunarFont, PanelList::LunarFontSize}) {
        list(n)->setEditable(true);
        list(n)->setInsertPolicy(QComboBox::NoInsert);
    }
    placeColumns({{captioned(PanelList::LunarFont), captioned(PanelList::LunarFontSize), captioned(PanelList::LunarColour), chkNB}});

    connect(list(PanelList::LunarFont), &QComboBox::activated, this, [this] {
        // Only the font-name change runs under RunTrapped, reported with loc::MainLunarFont.
        RunTrapped(loc::MainLunarFont, [this] {
            fontChanged([this](ucLed &a) { a.setFontName(list(PanelList::LunarFont)->currentText()); });
        });
    });
    connect(list(PanelList::LunarFontSize), &QComboBox::activated, this, [this] {
        fontChanged([this](ucLed &a) { a.setFontSize(ToInt(list(PanelList::LunarFontSize)->currentText())); });
    });
    connect(list(PanelList::LunarColour), &QComboBox::activated, this, [this] {
        if (ucLed *a = target())
            edit(a, ProjectModel::AreaColour, [&](ucLed &x) {
                // The colour name is turned into a colour code and then into RGB before it is
                // stored as the area's fore colour.
                x.setForeColor(ColorCodeToRgb(ColorNameToCode(list(PanelList::LunarColour)->currentText())));
            });
    });
    connect(chkNB, &QCheckBox::toggled, this, [this](bool on) { fontChanged([on](ucLed &a) { a.setFontBold(on); }); });
    connect(chkNI, &QCheckBox::toggled, this, [this](bool on) { fontChanged([on](ucLed &a) { a.setFontItalic(on); }); });
    connect(NTxt, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (ucLed *a = target()) {
            edit(a, ProjectModel::AreaContent, [&](ucLed &x) { x.setLoc(t); });
            // The area is redrawn once its text is stored.
            a->Refresh();
        }
    });
    connect(NC1, &QCheckBox::clicked, this, [this](bool on) { writeField(0, on); });
    connect(NC2, &QCheckBox::clicked, this, [this](bool on) { writeField(1, on); });
    connect(NC3, &QCheckBox::clicked, this, [this](bool on) { writeField(2, on); });
    // Both options write field 2: NO1 writes true when checked, and a click on NO2 checks it, so
    // that handler writes false.
    connect(NO1, &QRadioButton::clicked, this, [this] { writeField(2, NO1->isChecked()); });
    connect(NO2, &QRadioButton::clicked, this, [this] { writeField(2, !NO2->isChecked()); });
    ApplyTexts();
}

void LunarPanel::ApplyTexts()
{
    chkNB->setText(Text(txt::PanelBold));
    chkNI->setText(Text(txt::PanelItalic));
    NO1->setText(Text(txt::SingleLine));
    NO2->setText(Text(txt::MultiLine));
    NC1->setText(QStringLiteral("显示天干"));
    NC2->setText(QStringLiteral("农历显示"));
    NC3->setText(QStringLiteral("显示节气"));
}

void LunarPanel::writeField(int field, bool on)
{
    ucLed *a = target();
    if (!a)
        return;
    // The other two fields keep the values parsed from the current PrtMsg. For example, field 1
    // with on true sets monthDay and formats year and oneLine back as they were.
    settings::LunarSettings l = settings::parseLunar(a->PrtMsg());
    (field == 0 ? l.year : field == 1 ? l.monthDay : l.oneLine) = on;
    edit(a, ProjectModel::AreaContent, [&](ucLed &x) { x.setPrtMsg(settings::formatLunar(l)); });
    if (field == 2) {
        // The box and the two options that write field 2 show the same value.
        const QSignalBlocker b1(NC3), b2(NO1), b3(NO2);
        NC3->setChecked(on);
        (on ? NO1 : NO2)->setChecked(true);
    }
}


void LunarPanel::load(ucLed *a)
{
    QString text = a->Loc();
    // Trailing whitespace of the area's text is dropped before it is shown, e.g. "abc  " shows as
    // "abc"; the blocked box cannot write that back.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    const settings::LunarSettings l = settings::parseLunar(a->PrtMsg());
    // Every control set below is blocked, so loading an area never triggers an edit of it.
    const QSignalBlocker b1(NTxt), b2(chkNB), b3(chkNI), b4(NC1), b5(NC2), b6(NC3), b7(NO1), b8(NO2);
    NTxt->setText(text);
    show(list(PanelList::LunarFont), a->FontName());
    show(list(PanelList::LunarFontSize), QString::number(a->FontSize()));
    showColour(list(PanelList::LunarColour), RgbToColorCode(a->ForeColor()));
    chkNB->setChecked(a->FontBold());
    chkNI->setChecked(a->FontItalic());
    NC1->setChecked(l.year);
    NC2->setChecked(l.monthDay);
    NC3->setChecked(l.oneLine);
    (l.oneLine ? NO1 : NO2)->setChecked(true);
}

} // namespace zx::panels
