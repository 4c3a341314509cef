#pragma once
// The UI text tables of the four language slots (0 Simplified Chinese,
// 1 Traditional Chinese, 2 English, 3 a language file): 933 texts, 31
// comma-separated option lists and 9 name prefixes of new areas. Windows take
// their captions, messages and list entries from them by fixed number in the
// slot LanIndex. Slots 0..2 come from the resource texts/texts.json (the
// maintained text table); slot 3 from a language file.
#include <QString>
#include <QStringList>
#include <array>

namespace zx {

constexpr int TextCount = 933;
constexpr int OptionListCount = 31;
constexpr int ContentKindNameCount = 9;
constexpr int LanguageSlotCount = 4;
constexpr int OptionListIdCount = 27;

extern std::array<std::array<QString, TextCount>, LanguageSlotCount> TextTable;
extern std::array<std::array<QString, OptionListCount>, LanguageSlotCount> OptionLists;
extern std::array<std::array<QString, ContentKindNameCount>, LanguageSlotCount> ContentKindNames;

// Fills slots 0..2 from the resources once (every reader below does this
// itself, so tests and tools may read texts without BuildTexts).
void EnsureBuiltInTexts();

// Texts of the program itself (link and system-error messages) are numbered
// from ProgramTextBase; they come from the resource texts/program_texts.tsv
// and show in English for a language file.
constexpr int ProgramTextBase = 1000;
namespace ptext {
enum : int {
    NotAnswered = 1000, NoReadyAnswer, NotConfirmed, LinkLost, FirmwareUnsendable, LinkBusy, SerialCut,
    ErrClosed = 1010, ErrRefused, ErrTimedOut, ErrUnreachable, ErrAddressInUse, ErrNoSuchFile, ErrAccess,
    ErrDiskFull, ErrIo, ErrInvalid, ErrOther,
    // What a project open could not use (%1.. are keys, values and numbers).
    ValueNotValid = 1030, LimitOutOfRange, NotAProjectFile, NodeKeyReplaced, ProgramSlotSkipped,
    ProgramSlotKeyTaken, ProgramSlotNoPlayType, ProgramKeyReplaced, BackgroundMissing, AreaMissing,
    AreaSkipped, CountsCorrected, ProgramSlotTaken,
    // Why a project file could not be read as XML.
    XmlEmptyFile = 1043, XmlDoctype, XmlEntity, XmlNoRoot,
    // Problems of the controller model table in the settings.
    ModelCodeNotNumber = 1047, ModelEntrySkipped,
    // Areas and media of a project that could not be loaded.
    AreaKindUnknown = 1049, AreaProgramMissing, SubtitleCountMissing, PictureUnreadable, PictureMissing,
    DialPictureMissing, AnimationMissing, TableFileMissing, TablePictureUnreadable, TablePictureMissing,
    RichTextFileMissing, RichTextPageMissing,
    // A project file that could not be opened: what the user is told, and
    // why the file gave no project.
    ProjectNotOpened = 1070, ProjectLeftAsItWas, FileMissing, FileUnreadable, XmlCutShort, XmlNotWellFormed,
    XmlWrongRoot, FileNotRegular,
    // Why a firmware upgrade started from the menu failed.
    UpgradeFileMissing = 1080, UpgradeCardDiffers, UpgradeNoAnswer, UpgradeSendFailed, UpgradeUnconfirmed,
    // The timed-power window's close button while a USB-disk send runs; the
    // play time of a screen of cards 97 and 98 (%1 seconds); the toolbar
    // button that opens the web address of the settings.
    ClearSettings = 1300, PlayTimeAbout, OpenWebPage,
    // The texts of the run-time error numbers (app/errorlog.cpp lists which
    // number each describes); the last one describes every other number.
    // The numbers described later have their texts from ErrorNumberMore up
    // to ErrorNumberMoreEnd (not included).
    ErrorNumberFirst = 1200, ErrorNumberOther = 1218, ErrorNumberMore = 1226, ErrorNumberMoreEnd = 1228,
    // The text of the run-time error number of what is no regular file.
    ErrorNumberNotRegular = 1230,
    // A save that failed: what the user is told.
    ProjectNotSaved = 1220, SaveFailedFile, SaveFailedReason, SaveLeftAsItWas, SaveCopiesLeft,
    // What a card endpoint of [Comm] falls back to when its value cannot be used.
    AdapterBroadcast = 1225,
    // The save at exit failed: the question whether to exit all the same. A
    // simsun.ttc in the program folder that holds no font the program can
    // add (%1 the file).
    QuitWithoutSaving = 1260, FontFileUnusable,
    // The send: the heading of the box that tells the deliveries that failed
    // or went unconfirmed, a USB-disk image that could not be written, and
    // what an area lacks to give its data (%1 the area's name in the tree,
    // %2 a file).
    SendFailed = 1280, UsbImageNotSaved, AreaNoPage, AreaPageMissing, AreaPageUnreadable, AreaNoPicture,
    AreaNoTablePicture, AreaPictureMissing, AreaPictureUnreadable, AreaNoAnimation, AreaAnimationMissing,
    AreaNoFrames, AreaNothingSent, AreaGaveNoData,
    // The working copy of an area's file that could not be made (%2 the
    // file, %3 the copy, %4 why); an area's file that is no regular file.
    AreaCopyNotMade, AreaFileNotRegular,
    // The send of every screen: an area that lacks its data named with its
    // screen (%1 the screen's name in the tree, %2 what the area lacks); the
    // screens that were sent (%1, each name in 【】 as the lines of the
    // failed ones show it) in the box of a send where others failed; a
    // USB-disk image the system refused to write (%1 the file, %2 the reason).
    AreaOnScreen = 1310, ScreensSent, UsbImageNotWritten,
};
}

// Text n of the slot LanIndex ("" for n outside 0..932 and the program texts).
QString Text(int n);
// Text n of a given slot.
QString TextOf(int slot, int n);
// A caption as plain text shows it. The tables keep the texts of menus and
// buttons with their shortcut marks: "&&" for one ampersand, "&" before the
// shortcut letter. A label, a list entry or the status line shows the
// ampersand once and no mark.
QString PlainCaption(const QString &caption);
// Option list k of the slot LanIndex as one text, and split at ","; the
// items are plain text (PlainCaption), as every list, label and status line
// shows them.
QString OptionList(int list);
QStringList OptionItems(int list);
// Name prefix k (0..8, the name numbering, not the content kind) of slot LanIndex.
QString ContentKindName(int name);
// The name prefix of a content kind 1..9 ("" outside).
QString ContentKindPrefix(int contentKind);
// Name of entrance effect code 1..59 in slot LanIndex ("" when the list has none).
QString EffectName(int code);

// The option list an option-list id (0..26) names; -1 outside. Id 24, which
// no window passes, names list 28 (the seven colour names).
int OptionListOfId(int id);

// The items at the comma-separated positions of the list of that id, joined
// by ","; positions beyond the end give the last item; empty parts are
// skipped. A part that is negative, above 30000 or not a number raises an
// error (9, or 13 for a non-number), as does an unknown id when a part is given.
QString OptionTexts(qint16 cardType, int listId, const QString &positions);
// Position of name in the list of that id (exact comparison), 0 when absent.
// An unknown id raises 9.
qint16 OptionIndex(int listId, const QString &name);

// The language slot for a user locale: 0 for Chinese of mainland China, 1 for
// Chinese of Taiwan, 2 for every other locale (Hong Kong and Singapore too).
qint16 SlotForLocale(const QString &localeName);

// Start-up: creates FontList, sets LanIndex from CURLAN of LedCfg.ini (-1:
// by the user's locale; 3: the language file LANFILE, English when it does not
// load) and fills slots 0..2. A CURLAN that names no usable slot starts in
// Simplified Chinese and is logged.
void BuildTexts();

// Installs Qt's own translations (standard buttons, file and message
// dialogs) for a language slot: Simplified Chinese for 0, Traditional for 1,
// none (English) otherwise. False when the slot has a translation that is not
// installed on this system.
bool ApplyQtTranslations(int slot);

// One of Qt's own texts (context and source as Qt looks them up, e.g.
// "QPlatformTheme", "&Yes") in the language of a slot, whatever the
// interface speaks now: for a question asked in another language than the
// current one. The source itself for English, a language file, or a
// translation that is not installed.
QString QtTextIn(int slot, const char *context, const char *source);

// Fills slot 3 from a language file (ini format, GBK). False when no file
// exists at path or it cannot be read (then nothing changes). Keys that are
// missing leave empty texts. Never changes LanIndex.
bool LoadLanguageFile(const QString &path);

} // namespace zx
