// The load of the main window: its settings keys, fonts, captions in the
// current language, the lists of the property panels, the tree, the start
// project, the send-mode menus, the skin and the probe of an RS-232 card.
#include "app/LinkType.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"
#include "comm/CardReply.h"
#include "comm/CommandFrame.h"
#include "comm/clsComm.h"
#include "comm/mdlSocketAPI.h"
#include "platform/version.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/secrets.h"
#include "project/TreeView.h"
#include "ui/canvas/CanvasEditor.h"
#include "ui/main/frmMainParts.h"
#include "ui/main/mdlAutoSize.h"
#include "ui/panels/ColourLists.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

using namespace zx;
using zx::ui::PanelList;

namespace {

// Texts of the toolbar buttons: a text slot, or -(1 + k) for kind name k.
int buttonText(int index)
{
    // Each case maps a toolbar button number to a positive text slot for Text, or to -(1 + k) for
    // kind name k. For example, button 8 gives -4, which is kind 3, and button 1 gives a text
    // slot. Numbers not listed, such as 4, 5, 17, 24 and 27, give 0, and resolve turns 0 into an
    // empty caption.
    switch (index) {
    case 1: return 435;
    case 2: return 436;
    case 3: return 437;
    case 6: return 438;
    case 7: return -1;
    case 8: return -4;
    case 9: return -3;
    case 10: return -2;
    case 11: return -9;
    case 12: return -6;
    case 13: return -5;
    case 14: return -7;
    case 15: return -8;
    case 16: return 439;
    case 18: return 440;
    case 19: return 441;
    case 20: return 442;
    case 21: return 443;
    case 22: return 444;
    case 23: return 445;
    case 25: return 446;
    case 26: return 447;
    case 28: return 448;
    case 29: return 450;
    case 30: return 449;
    case 31: return 451;
    default: return 0;
    }
}

// A positive code goes through Text and a negative one through ContentKindName(-code - 1), so -1
// gives kind 0 and -9 gives kind 8. Zero gives an empty string.
QString resolve(int code) { return code > 0 ? Text(code) : code < 0 ? ContentKindName(-code - 1) : QString(); }

// Shows the checkpoint number n as the box's text, and only when DebugMode, read from the ini at
// load, is exactly 1. Any other value makes each call a no-op.
void debugBox(frmMain *w, int n)
{
    if (DebugMode == 1)
        MsgBox({w, QString::number(n), QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
}

// Builds 15 items, the numbers 1 to 15. Only the first and the last carry a word, in English when
// LanIndex is 2 and in the Chinese labels for every other index. The panels store the position, so
// position 0 is speed 1.
QStringList speedItems()
{
    QStringList out;
    const bool en = LanIndex == 2;
    out << QStringLiteral("1") + (en ? QStringLiteral("  Fast") : QStringLiteral("  最快"));
    for (int i = 2; i <= 14; ++i)
        out << QString::number(i);
    out << QStringLiteral("15") + (en ? QStringLiteral("  Slow") : QStringLiteral("  最慢"));
    return out;
}

// The order matters because the panels store a choice by its position, and four items give
// positions 0 to 3.
QStringList stretchModes()
{
    return {Text(txt::StretchNone), Text(txt::StretchAcross), Text(txt::StretchDown), Text(txt::StretchToArea)};
}

// The program border's four effects; an area's border moves in the first three.
QStringList borderStyles()
{
    // The program border list takes all four styles. The area movement lists take mid(0, 3), so
    // the last style appears only for the program border.
    return {Text(txt::BorderStatic), Text(txt::BorderClockwise), Text(txt::BorderAnticlockwise),
            Text(txt::BorderFlashing)};
}

// The digital clock's time formats: Traditional Chinese writes 時.
QStringList timeFormats()
{
    // LanIndex 1 gets the traditional character in the first two formats and every other index
    // gets the simplified one. The two colon formats follow in every language, so the list always
    // has four items.
    QStringList out;
    if (LanIndex == 1)
        out << QStringLiteral("HH時mm分ss秒") << QStringLiteral("HH時mm分");
    else
        out << QStringLiteral("HH时mm分ss秒") << QStringLiteral("HH时mm分");
    out << QStringLiteral("HH:mm:ss") << QStringLiteral("HH:mm");
    return out;
}

// LedType is clamped to 0..2 and picks option list 26, 27 or 28. For example, LedType 5 is clamped
// to 2 and reads list 28. A negative value reads list 26. The list's text is split at commas into
// items.
QStringList colourItems(const ScreenRecord &screen)
{
    const int mode = std::clamp<int>(screen.LedType, 0, 2);
    return OptionList(26 + mode).split(u',');
}

// Fills a list with new items. The list keeps the position it showed while
// that position still exists: the panels store a choice by its position, so
// a list filled again in another language shows the same choice in the new
// words. A list that showed nothing (an empty one at start-up) shows nothing
// (a combo box would pick its first item by itself). No handler runs: the
// choice has not changed.
void fill(QComboBox *cb, const QStringList &items)
{
    // A null list is skipped, so a panel without this list costs nothing.
    if (!cb)
        return;
    // The blocker covers clear, addItems and setCurrentIndex, so no currentIndexChanged handler
    // sees the list empty or half filled.
    const QSignalBlocker block(cb);
    const int shown = cb->currentIndex();
    cb->clear();
    cb->addItems(items);
    // For example, a list that showed position 3 and gets only two items shows nothing (-1). A
    // list at -1 stays at -1, because -1 is always below count.
    cb->setCurrentIndex(shown < cb->count() ? shown : -1);
}

// Giving a list a selection runs its handler, as a user's choice does.
void select(QComboBox *cb, int i)
{
    if (!cb)
        return;
    // setCurrentIndex emits nothing when the index does not change, so the signal is raised by
    // hand. Either way, the handler runs exactly once.
    if (cb->currentIndex() == i)
        emit cb->currentIndexChanged(i);
    else
        cb->setCurrentIndex(i);
}

// The lists whose items are fixed texts of the current language; filled at
// start and again when the language changes (each keeping its position).
void fillFixedTextLists(const frmMain &w)
{
    // A shorthand so each fill reads by panel id. Every id named below must have a list, because
    // fill only skips a null.
    auto list = [&w](PanelList id) { return w.list(id); };
    const QStringList marks{Text(txt::MarkPoint), Text(txt::MarkNumber), Text(txt::MarkLine)};
    fill(list(PanelList::HourMarkShape), marks);
    fill(list(PanelList::QuarterMarkShape), marks);
    const QStringList stretch = stretchModes();
    fill(list(PanelList::PictureStretch), stretch);
    fill(list(PanelList::GridStretch), stretch);
    fill(list(PanelList::AnalogUnit), {Text(txt::UnitFixedText), Text(txt::UnitDate)});
    fill(list(PanelList::AnalogColourMode), {Text(txt::DateTimeColours), Text(txt::DigitCharColours)});
    fill(list(PanelList::DigitalColourMode), {Text(txt::DateTimeColours), Text(txt::DigitCharColours)});
    fill(list(PanelList::AnalogColourChoice), {Text(txt::DateColour), Text(txt::WeekColour)});
    fill(list(PanelList::DigitalColourChoice), {Text(txt::DateColour), Text(txt::WeekColour), Text(txt::TimeColour)});
    fill(list(PanelList::DialShape), {Text(txt::DialRound), Text(txt::DialOval)});
    fill(list(PanelList::TimerAlignment), {Text(txt::AlignLeft), Text(txt::AlignCentre), Text(txt::AlignRight)});
    fill(list(PanelList::ProgramBorderStyle), borderStyles());
    // The first three styles serve every area's border movement list. Each of these lists keeps
    // its own position when it is filled again.
    const QStringList moves = borderStyles().mid(0, 3);
    for (PanelList id : {PanelList::TextBorderMovement, PanelList::AnalogBorderMovement,
                         PanelList::PictureBorderMovement, PanelList::LunarBorderMovement,
                         PanelList::TimerBorderMovement, PanelList::DigitalBorderMovement,
                         PanelList::AnimationBorderMovement, PanelList::GridBorderMovement,
                         PanelList::RichTextBorderMovement})
        fill(list(id), moves);
    // The same 15 speed items go to the five speed lists. The animation and lunar panels take none
    // of them here.
    const QStringList speeds = speedItems();
    for (PanelList id : {PanelList::TextSpeed, PanelList::PictureSpeed, PanelList::ProgramBorderSpeed,
                         PanelList::GridSpeed, PanelList::RichTextSpeed})
        fill(list(id), speeds);
    fill(list(PanelList::DigitalTimeFormat), timeFormats());
}

} // namespace

// Captions are set in the language they name, one row per language index. An index outside 0..2 (a
// language file) leaves the captions as they were and checks only the language file item.
void frmMain::SetLanguageMenu()
{
    struct Row {
        const char *lan, *sc, *e, *fc;
    };
    // Each row holds four UTF-8 literals: the menu title, then the simplified Chinese, English and
    // traditional Chinese items. Row order must match LanIndex 0, 1 and 2.
    static const Row rows[3] = {
        {"语言", "简体中文", "English", "繁体中文"},
        {"語言", "簡體中文", "English", "繁體中文"},
        {"Language", "Simplified Chinese", "English", "Traditional Chinese"},
    };
    // The three language items act like radio buttons: exactly one of the four items ends up
    // checked in each branch.
    if (LanIndex >= 0 && LanIndex <= 2) {
        const Row &r = rows[LanIndex];
        languageMenu->setTitle(QString::fromUtf8(r.lan));
        simplifiedChineseAction->setText(QString::fromUtf8(r.sc));
        englishAction->setText(QString::fromUtf8(r.e));
        traditionalChineseAction->setText(QString::fromUtf8(r.fc));
        simplifiedChineseAction->setChecked(LanIndex == 0);
        traditionalChineseAction->setChecked(LanIndex == 1);
        englishAction->setChecked(LanIndex == 2);
        languageFileAction->setChecked(false);
    } else {
        simplifiedChineseAction->setChecked(false);
        traditionalChineseAction->setChecked(false);
        englishAction->setChecked(false);
        languageFileAction->setChecked(true);
    }
}

// Titles and items of the menus, the toolbar's captions and tooltips, and the
// pictures of the send and link buttons.
void frmMain::applyMenuTexts()
{
    // Missing actions are skipped, so a build without some menu item still gets all its other
    // texts.
    auto set = [](QAction *a, int slot) {
        if (a)
            a->setText(Text(slot));
    };
    // Menus are handled the same way as actions: a null menu is skipped.
    auto title = [](QMenu *m, int slot) {
        if (m)
            m->setTitle(Text(slot));
    };
    title(fileMenu, 372);
    set(newAction, 373);
    set(saveAction, 374);
    set(openAction, 375);
    set(saveAsAction, 376);
    set(exitAction, 377);
    title(communicationMenu, 378);
    title(sendModeMenu, 379);
    set(sendCurrentScreenAction, 380);
    set(sendAllScreensAction, 381);
    set(broadcastAction, 382);
    set(syncClockAction, 383);
    set(nonIntelligentModeAction, 384);
    set(serialDiagnosisAction, 385);
    title(relaySendModeMenu, 429);
    set(sendByGroupAction, 430);
    set(adaptiveSizeAction, 431);
    title(setupMenu, 386);
    set(screenSettingsAction, 387);
    set(brightnessAction, 388);
    title(powerMenu, 389);
    set(powerOnAction, 390);
    set(powerOffAction, 391);
    set(timedPowerAction, 392);
    set(selectSkinAction, 393);
    set(noSkinAction, 394);
    set(firmwareUpgradeAction, 420);
    title(helpMenu, 395);
    set(helpAction, 396);
    set(aboutAction, 397);
    title(editMenu, 405);
    // Entries map to editActions by position. A 0 leaves that action's text untouched. Entries 14
    // to 17 reuse the alignment slots of toolbar buttons 28 to 31.
    static const int edit[18] = {406, 0, 407, 408, 409, 410, 411, 412, 413, 414, 415, 0, 416, 0, 448, 450, 449, 451};
    // The loop stops at whichever comes first, 18 entries or the real number of edit actions, so a
    // shorter action list is never indexed past its end.
    for (int i = 0; i < 18 && i < editActions.size(); ++i) {
        if (!edit[i])
            continue;
        // The last four edit actions get Text(txt::AlignmentSuffix) appended to the base text.
        editActions[i]->setText(i >= 14 ? Text(edit[i]) + Text(txt::AlignmentSuffix) : Text(edit[i]));
    }
    title(usbDiskMenu, 423);
    set(usbSaveAction, 424);
    set(usbTimingAction, 425);
    set(usbTimedPowerAction, 426);
    set(usbBrightnessAction, 427);
    set(usbScanAction, 428);
    // The canvas editor owns its own texts and is told to refresh them only once it exists.
    if (m_canvasEditor)
        m_canvasEditor->applyTexts();

    // Toolbar: icon-only in English, captions and tooltips otherwise.
    const bool english = LanIndex == 2;
    // Buttons 1 to 31 are visited. A button with no Key or no action is skipped before any text
    // lookup.
    for (int i = 1; i <= 31; ++i) {
        const ToolButton &b = toolButtons[i];
        if (b.Key.isEmpty() || !b.action)
            continue;
        const int code = buttonText(i);
        // Button 4 has no text slot (buttonText gives 0). In English its text is cleared;
        // otherwise it keeps whatever it had, and it gets no tooltip or accessible name.
        if (i == 4) {
            if (english)
                b.action->setText(QString());
            continue;
        }
        const QString t = resolve(code);
        // A button shown by its picture alone still has a name to be read out.
        QWidget *button = i == 23 ? sendButton : toolBar->widgetForAction(b.action);
        if (button)
            button->setAccessibleName(PlainCaption(t));
        // The send button's text and tooltip go on the button itself, and the loop then skips the
        // action setters below.
        if (i == 23) {
            sendButton->setText(english ? QString() : t);
            sendButton->setToolTip(t);
            continue;
        }
        // English shows icons only, with an empty text, while the tooltip always carries the
        // caption in every language.
        b.action->setText(english ? QString() : t);
        b.action->setToolTip(t);
    }
    linkButton->setAccessibleName(Text(ptext::OpenWebPage));
    // The send button's picture: btn<L>.bmp, or btn<L><L>.bmp on a USB-disk screen.
    const QString digit = QString::number(LanIndex);
    // For example, LanIndex 2 gives Images/btn2.bmp, and on a USB-disk screen Images/btn22.bmp.
    const QString pic = folder::inProgramFolder(
        QStringLiteral("Images/btn") + digit + (isLink(model.currentScreenRecord(), LinkType::UsbDisk) ? digit : QString()) + QStringLiteral(".bmp"));
    // If the file is missing or does not load as an icon, the button keeps the icon it already
    // had.
    if (QFileInfo::exists(pic)) {
        const QIcon icon(pic);
        if (!icon.isNull())
            sendButton->setIcon(icon);
    }
    const QString hb = folder::inProgramFolder(QStringLiteral("Images/hongbao.bmp"));
    if (QFileInfo::exists(hb)) {
        const QIcon icon(hb);
        if (!icon.isNull())
            linkButton->setIcon(icon);
    }
}

// The captions of the property panels' lists.
static void applyCaptions(frmMain *w)
{
    // Captions of the lists of the property panels.
    for (int id = 0; id < int(PanelList::Count); ++id) {
        // The caption label is found by the name "cap_" plus the list's objectName. This requires
        // every PanelList id to have a list, because the pointer is used unchecked.
        const QString name = w->list(PanelList(id))->objectName();
        if (auto *cap = w->findChild<QLabel *>(QStringLiteral("cap_") + name)) {
            // The text slot comes from the label's "slot" property. A missing property reads as 0,
            // which clears the caption.
            const int slot = cap->property("slot").toInt();
            cap->setText(slot ? Text(slot) : QString());
        }
    }
}

// The summary labels, the wait cover's text and the first three status panels.
void frmMain::applyPaneTexts()
{
    communicationLabel->setText(Text(txt::CommunicationMode));
    screenPropertiesLabel->setText(Text(txt::ScreenProperties));
    projectPathLabel->setText(Text(txt::ProjectFilePath));
    // Only the family changes, to DefaultFont; the size and style of the wait label stay.
    QFont f = waitLabel->font();
    f.setFamily(DefaultFont);
    waitLabel->setFont(f);
    waitLabel->setText(Text(txt::PreparingSend));
    // adjustSize lets the label grow or shrink to the new language's text.
    waitLabel->adjustSize();
    // Status panel 1 joins the caption with the running version. Panel 2 gets only the caption,
    // until a card probe appends the card's version.
    statusPanels[1]->setText(Text(txt::SoftwareVersion) + versionText());
    statusPanels[2]->setText(Text(txt::CardVersion));
    statusPanels[3]->setText(Text(txt::SystemStatus));
}

// Runs once at load, after the texts. Unlike fill, select runs each list's handler, so the panels'
// stored choices follow the positions picked here.
void frmMain::FillLists()
{
    // Fixed items of the text step.
    fillFixedTextLists(*this);
    // The mark shape lists already got their items from fillFixedTextLists; here they get position
    // 0.
    select(list(PanelList::HourMarkShape), 0);
    select(list(PanelList::QuarterMarkShape), 0);

    // A. font names.
    for (PanelList id : {PanelList::TextFont, PanelList::DigitalFont, PanelList::LunarFont, PanelList::TimerFont,
                         PanelList::AnalogFont})
        fill(list(id), FontList);
    // setCurrentText on a list that is not editable selects the matching item only if DefaultFont
    // is among the fonts. The analog font list is filled but not set here.
    for (PanelList id : {PanelList::TextFont, PanelList::DigitalFont, PanelList::LunarFont, PanelList::TimerFont})
        list(id)->setCurrentText(DefaultFont);
    // The debug checkpoints 7 and 8 in this method continue the numbering of Form_Load's
    // checkpoints 1 to 6; Form_Load then resumes at 9.
    debugBox(this, 7);
    // B. font sizes.
    QStringList sizes;
    // The sizes run from 5 to 300, which is 296 items. The text "16" is position 11.
    for (int i = 5; i <= 300; ++i)
        sizes << QString::number(i);
    for (PanelList id :
         {PanelList::TextFontSize, PanelList::DigitalFontSize, PanelList::LunarFontSize, PanelList::TimerFontSize}) {
        fill(list(id), sizes);
        list(id)->setCurrentText(QStringLiteral("16"));
    }
    // mid(0, 251) keeps sizes 5 to 255 for the analog clock.
    fill(list(PanelList::AnalogFontSize), sizes.mid(0, 251));
    // C.
    for (PanelList id : {PanelList::AnalogUnit, PanelList::PictureStretch, PanelList::GridStretch,
                         PanelList::AnalogColourMode, PanelList::AnalogColourChoice, PanelList::DigitalColourChoice,
                         PanelList::DigitalColourMode})
        select(list(id), 0);
    // D. border movement (the items came with the fixed texts).
    for (PanelList id : {PanelList::TextBorderMovement, PanelList::AnalogBorderMovement,
                         PanelList::PictureBorderMovement, PanelList::LunarBorderMovement,
                         PanelList::TimerBorderMovement, PanelList::DigitalBorderMovement,
                         PanelList::AnimationBorderMovement, PanelList::GridBorderMovement,
                         PanelList::RichTextBorderMovement})
        select(list(id), 1);
    // The dial and alignment lists come from the fixed texts; position 0 is the first item of
    // each.
    select(list(PanelList::DialShape), 0);
    select(list(PanelList::TimerAlignment), 0);
    debugBox(this, 8);
    // E. colours.
    const QStringList colours = colourItems(model.currentScreenRecord());
    for (PanelList id : {PanelList::TextColour, PanelList::DigitalColour, PanelList::LunarColour,
                         PanelList::TimerTimeColour, PanelList::HourMarkColour, PanelList::AnalogTextColour,
                         PanelList::TimerCaptionColour})
        fill(list(id), colours);
    for (PanelList id : {PanelList::TextBorderColour, PanelList::AnalogBorderColour, PanelList::PictureBorderColour,
                         PanelList::LunarBorderColour, PanelList::TimerBorderColour, PanelList::DigitalBorderColour,
                         PanelList::AnimationBorderColour, PanelList::GridBorderColour,
                         PanelList::RichTextBorderColour}) {
        // Each border colour list is filled and set to position 0 in one pass. The text colour
        // lists are selected later, with the program border.
        fill(list(id), colours);
        select(list(id), 0);
    }
    // F. effects.
    const QStringList effects = OptionList(30).split(u',');
    for (PanelList id : {PanelList::TextEffect, PanelList::PictureEffect, PanelList::GridEffect,
                         PanelList::RichTextEffect}) {
        fill(list(id), effects);
        select(list(id), 0);
    }
    // G. speeds (the items came with the fixed texts).
    if (auto *gif = findChild<QLineEdit *>(QStringLiteral("GifSpeed")))
        gif->setText(QStringLiteral("0"));
    select(list(PanelList::TextSpeed), 0);
    select(list(PanelList::PictureSpeed), 0);
    // H. program border.
    QStringList eight;
    for (int i = 1; i <= 8; ++i)
        eight << QString::number(i);
    // Both lists get the items 1 to 8, so position 0 stands for 1.
    fill(list(PanelList::ProgramBorderHeight), eight);
    fill(list(PanelList::ProgramBorderStep), eight);
    // The pattern list is built from BorderPatternItems(29) here. ApplyMainTexts chooses 10 or 29
    // by LedType.
    fill(list(PanelList::ProgramBorderPattern), panels::BorderPatternItems(29));
    select(list(PanelList::ProgramBorderPattern), 0);
    iHBPattern = 1;
    // Position 1 of the program border style is the second of the four border styles.
    select(list(PanelList::ProgramBorderStyle), 1);
    select(list(PanelList::ProgramBorderSpeed), 0);
    select(list(PanelList::ProgramBorderHeight), 0);
    select(list(PanelList::ProgramBorderStep), 0);
    for (PanelList id : {PanelList::TextColour, PanelList::DigitalColour, PanelList::LunarColour,
                         PanelList::TimerTimeColour, PanelList::HourMarkColour})
        select(list(id), 0);
    select(list(PanelList::PictureEffect), 0);
    // I. date and time formats.
    QComboBox *digitalDate = list(PanelList::DigitalDateFormat);
    // The date formats are fixed texts, the same in every language.
    fill(digitalDate, {QStringLiteral("YYYY年MM月DD日"), QStringLiteral("YY年MM月DD日"),
                       QStringLiteral("MM/DD/YYYY"), QStringLiteral("YYYY/MM/DD"), QStringLiteral("YYYY-MM-DD"),
                       QStringLiteral("YY.MM.DD")});
    QComboBox *analogDate = list(PanelList::AnalogDateFormat);
    fill(analogDate, {});
    // Each digital date item is selected in turn, running its handler, and its text is copied into
    // the analog list. The copy is kept at -1 and blocked so that the analog handler does not run
    // for each item. The digital list ends at its last item until it is reset to position 0 below.
    for (int i = 0; i < digitalDate->count(); ++i) {
        select(digitalDate, i);
        const QSignalBlocker block(analogDate);
        analogDate->addItem(digitalDate->currentText());
        analogDate->setCurrentIndex(-1);
    }
    // Only now does the analog date list show and handle a choice, with position 0.
    select(analogDate, 0);
    QComboBox *digitalWeek = list(PanelList::DigitalWeekFormat), *analogWeek = list(PanelList::AnalogWeekFormat);
    // Each week list starts with one Chinese item. "Mon" is appended after the analog list is
    // selected, so that select runs while only position 0 exists.
    fill(digitalWeek, {QStringLiteral("星期")});
    fill(analogWeek, {QStringLiteral("星期")});
    select(analogWeek, 0);
    // In English the digital week list is disabled, although it still gets both items.
    digitalWeek->setEnabled(LanIndex != 2);
    digitalWeek->addItem(QStringLiteral("Mon"));
    analogWeek->addItem(QStringLiteral("Mon"));
    QComboBox *digitalTime = list(PanelList::DigitalTimeFormat); // its items came with the fixed texts
    select(digitalDate, 0);
    select(digitalWeek, 0);
    select(digitalTime, 0);
    // The hand and mark colour lists copy the hour marks' list.
    QComboBox *hourMarks = list(PanelList::HourMarkColour);
    const PanelList copies[] = {PanelList::QuarterMarkColour, PanelList::HourHandColour, PanelList::MinuteHandColour,
                                PanelList::SecondHandColour};
    for (PanelList id : copies)
        fill(list(id), {});
    // The hour mark list ends at its last item after this loop, and nothing here selects it again.
    for (int i = 0; i < hourMarks->count(); ++i) {
        select(hourMarks, i);
        for (PanelList id : copies) {
            QComboBox *c = list(id);
            const QSignalBlocker block(c);
            c->addItem(hourMarks->currentText());
            c->setCurrentIndex(-1);
        }
    }
}

// Runs when the language changes. It refills lists and keeps each list's shown position, and
// unlike FillLists it runs no handlers.
void frmMain::ApplyMainTexts()
{
    applyCaptions(this);
    applyMenuTexts();
    applyPaneTexts();
    applyPanelTexts();
    // Every list whose items are texts speaks the new language and keeps
    // the position it showed.
    fillFixedTextLists(*this);
    // Colour lists and effect lists of the current screen.
    const QStringList colours = colourItems(model.currentScreenRecord());
    // This list covers more colour lists than FillLists fills, including the hand, quarter mark
    // and caption colours. All of them get the items of the current screen.
    for (PanelList id :
         {PanelList::TextColour, PanelList::DigitalColour, PanelList::LunarColour, PanelList::TimerTimeColour,
          PanelList::HourMarkColour, PanelList::QuarterMarkColour, PanelList::HourHandColour,
          PanelList::MinuteHandColour, PanelList::SecondHandColour, PanelList::AnalogTextColour,
          PanelList::TimerCaptionColour, PanelList::TextBorderColour, PanelList::AnalogBorderColour,
          PanelList::PictureBorderColour, PanelList::LunarBorderColour, PanelList::TimerBorderColour,
          PanelList::DigitalBorderColour, PanelList::AnimationBorderColour, PanelList::GridBorderColour,
          PanelList::RichTextBorderColour})
        fill(list(id), colours);
    QStringList effects;
    const QStringList all = OptionList(30).split(u',');
    // On a screen whose CurType is 17, effects 1, 6 to 11, 16 and 17 are left out. For example, 20
    // effects would shrink to 11. Because fill keeps positions, a stored position then points into
    // the shorter list.
    const bool ba = model.currentScreenRecord().CurType == 17;
    for (int i = 0; i < all.size(); ++i)
        if (!ba || !(i == 1 || (i >= 6 && i <= 11) || i == 16 || i == 17))
            effects << all[i];
    for (PanelList id : {PanelList::PictureEffect, PanelList::GridEffect, PanelList::TextEffect,
                         PanelList::RichTextEffect})
        fill(list(id), effects);
    // LedType 0 gets 10 border pattern items and every other type gets 29.
    fill(list(PanelList::ProgramBorderPattern),
         panels::BorderPatternItems(model.currentScreenRecord().LedType == 0 ? 10 : 29));
    m_statusBar->showStatus(Text(txt::StatusIdle), QStringLiteral("b"));
}

// Every step runs inside one try. A RuntimeError either stops the load with a COM status message
// or ends the process.
void frmMain::Form_Load()
{
    try {
        // 1-2. Live checks and debug boxes.
        const QString rfrn = ReadIni(QStringLiteral("Comm"), QStringLiteral("RFRN"));
        if (rfrn.isEmpty()) {
            WriteIni(QStringLiteral("Comm"), QStringLiteral("RFRN"), QStringLiteral("1"));
            model.liveChecks = true;
        } else {
            model.liveChecks = rfrn == QLatin1String("1");
        }
        // DebugMode decides whether the numbered debug boxes of the load appear.
        DebugMode = ToInt(ReadIni(QStringLiteral("Comm"), QStringLiteral("DEBUG")));
        // Card ports, the WiFi card's address and the broadcast target.
        LoadEndpointSettings();
        debugBox(this, 1);
        // 3-5. Fonts (the family list is complete when EnumFonts returns).
        WindowActivated = false;
        FontList.clear();
        EnumFonts(this, FontList);
        debugBox(this, 2);
        // A node left held from an earlier drag or copy is dropped before the project loads.
        m_areaCommands->forgetHeldNode();
        DefaultFont.clear();
        // The first of the three Song spellings in list order wins. toUpper makes the English name
        // match in any case.
        for (const QString &name : FontList) {
            if (DefaultFont.isEmpty()
                && (name == QStringLiteral("宋体") || name == QStringLiteral("宋體")
                    || name.toUpper() == QLatin1String("SIMSUN")))
                DefaultFont = name;
        }
        InstalledFonts = FontList.join(u',');
        debugBox(this, 3);
        if (DefaultFont.isEmpty()) {
            // No Song face: the one shipped in the program folder
            // (simsun.ttc), when it is there, joins the program's fonts and
            // the list, and its name is taken. Without it the shipped Chinese
            // face stands for it (the Song names are mapped to it), never the
            // name that happens to sort first, which depends on the fonts and
            // the desktop's language.
            if (QFile::exists(folder::inProgramFolder(QStringLiteral("simsun.ttc")))) {
                // An empty result from InstallSimsun leaves the font list as it was. A non-empty
                // one enumerates the fonts again, so that the list and InstalledFonts include the
                // new face.
                DefaultFont = InstallSimsun();
                if (!DefaultFont.isEmpty()) {
                    FontList.clear();
                    EnumFonts(this, FontList);
                    InstalledFonts = FontList.join(u',');
                }
            }
            // This is reached when the shipped file is absent or could not be installed.
            if (DefaultFont.isEmpty())
                DefaultFont = fonts::defaultChineseFace();
        }
        debugBox(this, 4);
        // 6. Texts.
        SetLanguageMenu();
        // The texts are applied before FillLists, so the fixed text lists that FillLists selects
        // already hold items in the current language.
        applyCaptions(this);
        applyMenuTexts();
        applyPaneTexts();
        applyPanelTexts();
        m_statusBar->showStatus(Text(txt::StatusIdle), QStringLiteral("b"));
        debugBox(this, 5);
        // 7. Caption.
        setWindowTitle(!ProgCap.isEmpty() ? ProgCap : QStringLiteral("Zentrix  v") + versionText());
        // 8. Area defaults.
        model.selectArea(nullptr);
        // The default area becomes the background's style before any project is opened.
        bDialReady = true;
        model.background->setCtrlStyle(KindAnimation);
        // 9. Folders.
        QDir base(folder::programFolder());
        // mkpath also makes a missing parent, so Project/IMG alone would create Project too.
        for (const char *sub : {"Project", "Project/IMG", "Project/TMP"})
            if (!base.exists(QLatin1String(sub)))
                base.mkpath(QLatin1String(sub));
        debugBox(this, 6);
        // 10-11. Tree.
        model.setCurrentScreen(0);
        // Item 1 is treated as the tree's root node, and its text is set only when it exists.
        if (TreeNode *root = model.tree->Item(1))
            root->setText(Text(txt::ProjectTreeRoot));
        // Each in-use screen not yet in the tree is added under the key R plus its index. For
        // example, screen 3 with a blank name shows the screen name prefix followed by 3.
        for (int i = 0; i < ScreenCount; ++i) {
            const ScreenRecord &s = model.screen(i);
            if (s.InUse != 1 || model.tree->Exists(QStringLiteral("R%1").arg(i)))
                continue;
            const QString name = s.CtrName.trimmed();
            model.tree->Add(QStringLiteral("Root"), QStringLiteral("R%1").arg(i),
                        name.isEmpty() ? Text(txt::ScreenNamePrefix) + QString::number(i) : name, 4, 4);
        }
        model.tree->setSelectedItem(model.tree->Item(1));
        // 12-14. Panels and lists.
        for (QWidget *p : propertyPanels)
            p->hide();
        // Sets the colour of the first area, areas[0], to 0x000080.
        model.areas[0]->setForeColor(0x000080);
        FillLists();
        // 15-16.
        model.canvas->resize(std::max(0, int(model.screen(0).Width)), std::max(0, int(model.screen(0).Height)));
        statusPanels[1]->setText(Text(txt::SoftwareVersion) + versionText());
        debugBox(this, 9);
        // 17. Start project.
        const QString cmd = CommandLine;
        // Quotes are stripped from the command line. Without one, Project/Last.LED in the program
        // folder is opened.
        ProjectPath = cmd.isEmpty() ? folder::inProgramFolder(QStringLiteral("Project/Last.LED"))
                                    : QString(cmd).remove(u'"');
        nonIntelligentModeAction->setChecked(AutoMode == 1);
        AutoProjectIO = true;
        if (!QFileInfo::exists(ProjectPath))
            saveCommand();
        openCommand();
        debugBox(this, 10);
        // 18-19.
        for (int i = 0; i < ScreenCount; ++i)
            if (model.screen(i).InUse == 1) {
                model.setCurrentScreen(i);
                break;
            }
        if (isLink(model.currentScreenRecord(), LinkType::Network)) {
            QString description;
            // A failed socket startup shows its description and the load goes on.
            if (!SockStartup(&description))
                MsgInfo(this, description);
        }
        AutoProjectIO = false;
        // 20-22.
        if (!model.selectedArea() && model.areas.size() > 2)
            model.selectArea(model.area(1));
        if (TreeNode *root = model.tree->Item(1))
            root->setExpanded(true);
        powerMenu->menuAction()->setVisible(true);
        model.borderStrips->setCtrlStyle(KindPicture);
        // Broadcast is offered only on a network link with Scs equal to 1, and sending all screens
        // only when Scs is above 1.
        broadcastAction->setEnabled(isLink(model.currentScreenRecord(), LinkType::Network) && Settings.Scs == 1);
        sendAllScreensAction->setEnabled(Settings.Scs > 1);
        // SendMode 1 checks sending all screens, 2 checks broadcast, and any other value checks
        // sending the current screen, so exactly one of the three is checked.
        sendAllScreensAction->setChecked(Settings.SendMode == 1);
        broadcastAction->setChecked(Settings.SendMode == 2);
        sendCurrentScreenAction->setChecked(Settings.SendMode != 1 && Settings.SendMode != 2);
        // 23-24. Skin and link button.
        const QString skin = ReadIni(QStringLiteral("Comm"), QStringLiteral("Skin"));
        if (!skin.isEmpty()) {
            // The skin password is read from the secret store first, and from the ini's Skinp key
            // only when the store gives nothing.
            QString pwd = secrets::load(QStringLiteral("Skinp"));
            if (pwd.isEmpty())
                pwd = ReadIni(QStringLiteral("Comm"), QStringLiteral("Skinp"));
            LoadSkin(skin, pwd);
            noSkinAction->setChecked(false);
        } else {
            noSkinAction->setChecked(true);
        }
        // The link button's action is visible only when the ini holds a non-empty URL.
        const bool url = !ReadIni(QStringLiteral("Comm"), QStringLiteral("URL")).isEmpty();
        for (QAction *a : toolBar->actions())
            if (toolBar->widgetForAction(a) == linkButton)
                a->setVisible(url);
        // 25. The card on an RS-232 link.
        if (isLink(model.currentScreenRecord(), LinkType::Rs232))
            ProbeCard();
    } catch (const RuntimeError &e) {
        // An open serial port is closed before the error is handled, so a later command does not
        // find it still held.
        if (Serial().CommHandle() != 0)
            Serial().CloseComm(-1);
        // Errors 8000 to 8021 are shown with the COM port number and end the load quietly, leaving
        // whatever steps were already done. Any other error is logged under "004", and then
        // endAfterLoadFailure ends the process (WindowDialogs exits with code 1).
        if (e.number() >= 8000 && e.number() <= 8021) {
            m_statusBar->showStatus(QStringLiteral("COM") + QString::number(Settings.Port) + QStringLiteral("   ") + ErrorDescription(e),
                       QStringLiteral("b"));
            return;
        }
        LogError(QStringLiteral("004"), e);
        dialogs().endAfterLoadFailure();
    }
}

// Starts the card query and returns at once. PollCardProbe or FinishCardProbe ends it later.
void frmMain::ProbeCard()
{
    // Seven bytes: BuildFrameHeader fills the header from the current screen, and byte 6 carries
    // the query command.
    QByteArray frame(7, '\0');
    BuildFrameHeader(frame, model.currentScreenRecord(), 0);
    frame[6] = char(CmdQueryCard);
    clsComm &port = Serial();
    // The baud rate is the option text that the screen's CurType gives for the stored setting
    // Settings.BT.
    const qint32 baud = ToLong(OptionTexts(model.currentScreenRecord().CurType, 1, QString::number(Settings.BT)));
    // When the port fails to open, its error goes to the status bar and the port is closed, and no
    // timer starts.
    if (!port.InitComm(qint16(ToInt(QString::number(Settings.Port))), baud, -1)) {
        m_statusBar->showStatus(port.ErrMsg(), QStringLiteral("b"));
        port.CloseComm(-1);
        return;
    }
    port.ClearComm(-1, -1);
    port.WriteComm(frame);
    // The window does not wait for the answer: the port is polled from the
    // event loop; a command that opens the port meanwhile ends the probe.
    m_probing = true;
    // Any other use of the port that yields while the probe runs calls FinishCardProbe, which
    // closes the port.
    port.setYieldHandler([this] { FinishCardProbe(); });
    m_probeStart = clock::ms();
    // The timer is made once, polls every 2 ms, and is started again for each probe.
    if (!m_probeTimer) {
        m_probeTimer = new QTimer(this);
        m_probeTimer->setInterval(2);
        connect(m_probeTimer, &QTimer::timeout, this, &frmMain::PollCardProbe);
    }
    m_probeTimer->start();
}

void frmMain::PollCardProbe()
{
    try {
        clsComm &port = Serial();
        // An answer is taken only when exactly three bytes are waiting. The probe is finished,
        // which closes the port, before the version is shown. An answer that does not parse as
        // valid leaves panel 2 unchanged.
        if (port.InCnt() == 3) {
            const CardIdentity id = parseCardIdentity(port.ReadComm());
            FinishCardProbe();
            if (id.valid)
                statusPanels[2]->setText(Text(txt::CardVersion) + cardVersionText(id));
            return;
        }
        // After more than 2000 ms without three bytes, the probe ends and the status bar says
        // there is no communication.
        if (clock::ms() - m_probeStart > 2000) {
            FinishCardProbe();
            m_statusBar->showStatus(Text(txt::NoCommunication), QStringLiteral("b"));
        }
    } catch (const RuntimeError &e) {
        FinishCardProbe();
        m_statusBar->showStatus(QStringLiteral("COM") + QString::number(Settings.Port) + QStringLiteral("   ") + ErrorDescription(e),
                   QStringLiteral("b"));
    }
}

// Each step can run again without harm. The timer stops, the yield handler is removed, and the
// port closes, whether the probe ended by an answer, a timeout, an error or another command.
void frmMain::FinishCardProbe()
{
    if (m_probeTimer)
        m_probeTimer->stop();
    m_probing = false;
    Serial().setYieldHandler({});
    Serial().CloseComm(-1);
}
