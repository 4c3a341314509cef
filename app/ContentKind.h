#pragma once
// The content kinds of an area (its CtrlStyle) and one row per kind saying
// what the kind is. Every layer names a kind through ContentKind and asks
// about a kind through its row; the stored value stays a plain int (project
// files, the area's property), so the enum converts to and from int.
//
// What lives in higher layers is kept there in tables indexed by the kind:
// the defaults of a new area (project/AreaFactory), the reader of a stored
// area (project/StoredAreas) and the property panel (ui/panels).

#include <array>
#include <cstddef>

namespace zx {

enum ContentKind : int {
    KindNone = 0, // a new area before its kind is given: no row
    KindSubtitle = 1,
    KindPicture = 2,
    KindAnalogClock = 3,
    KindDigitalClock = 4,
    KindAnimation = 5,
    KindTimer = 6,
    KindLunar = 7,
    KindTable = 8,
    KindRichText = 9,
};

constexpr int ContentKindFirst = KindSubtitle;
constexpr int ContentKindLast = KindRichText;
constexpr int ContentKindCount = ContentKindLast - ContentKindFirst + 1;

struct ContentKindInfo {
    ContentKind kind;
    // Position of the kind's name prefix (and tool tip) in the kind-name table.
    int prefixSlot;
    // Image of the kind's node in the program tree.
    int treeImage;
    // Key of the main window's toolbar button that adds an area of the kind.
    const char *toolbarKey;

    // Its picture follows from its settings alone: its drawing can be owed
    // until it is shown or sent (subtitle, clocks, timer, lunar calendar).
    bool drawsFromSettings;
    // Shows the current time or date: redrawn as the time passes.
    bool showsTime;
    // A clock face (analog or digital).
    bool clock;
    // Its drawing decides its size.
    bool sizesItself;
    // The user cannot resize it: no resize handles, no size boxes, no
    // right-press menu.
    bool fixedSize;
    // Its content is a picture page the entrance effects cut up (picture,
    // table, rich text).
    bool picturePage;
    // Its picture page is a picture file scaled into the area (picture, table).
    bool scaledPicture;
    // Plays entrance effects page after page (subtitle and the picture pages).
    bool playsPages;
    // Drawn from a picture that may be shown negative or dithered; lit by
    // the picture threshold (picture, analog clock face, animation).
    bool pictureLook;
    // Keeps its own text measures: the size of its drawn text picture is not
    // taken as its content size (subtitle, animation, rich text).
    bool ownTextMeasures;
    // Its location names a file that travels with the project (media folder,
    // relay archive, stored as a media name).
    bool locationIsMedia;
    // Its location file is its own media: shown on the media panel, deleted
    // with the area.
    bool ownsMedia;
    // Its content text names files as well, a "|" list (the table's
    // picture, the rich-text pages).
    bool contentNamesFiles;
    // Its project entry names the files the main window last gave it
    // (TmpFileLoc, TmpFileMsg: their copies at the last save, or the files
    // the last load found), not the ones it is being edited with: a text
    // and pages made again since are named once a save has copied them
    // (rich text).
    bool storesSavedFiles;
    // Has a border block on its panel.
    bool hasBorder;
};

// clang-format off
inline constexpr std::array<ContentKindInfo, ContentKindCount> ContentKinds{{
//   kind              prefix image key     settings time   clock  sizes  fixed  page   scaled pages  look   own    media  owns   files  saved  border
    {KindSubtitle,     0,     7,    "zm",   true,    false, false, false, false, false, false, true,  false, true,  false, false, false, false, true},
    {KindPicture,      1,     8,    "tp",   false,   false, false, false, false, true,  true,  true,  true,  false, true,  true,  false, false, true},
    {KindAnalogClock,  5,     11,   "bp",   true,    true,  true,  false, false, false, false, false, true,  false, true,  false, false, false, true},
    {KindDigitalClock, 4,     10,   "time", true,    true,  true,  true,  false, false, false, false, false, false, false, false, false, false, true},
    {KindAnimation,    8,     9,    "ani",  false,   false, false, false, false, false, false, false, true,  true,  true,  true,  false, false, false},
    {KindTimer,        6,     13,   "djs",  true,    true,  false, true,  true,  false, false, false, false, false, false, false, false, false, true},
    {KindLunar,        7,     11,   "nl",   true,    true,  false, true,  true,  false, false, false, false, false, false, false, false, false, true},
    {KindTable,        2,     29,   "bg",   false,   false, false, false, false, true,  true,  true,  false, false, true,  true,  true,  false, true},
    {KindRichText,     3,     28,   "wb",   false,   false, false, false, false, true,  false, true,  false, true,  true,  true,  true,  true,  true},
}};
// clang-format on

constexpr bool IsContentKind(int kind) { return kind >= ContentKindFirst && kind <= ContentKindLast; }

// The row of `kind`; nullptr for a value that is no content kind.
constexpr const ContentKindInfo *ContentKindRow(int kind)
{
    return IsContentKind(kind) ? &ContentKinds[std::size_t(kind - ContentKindFirst)] : nullptr;
}

// A column of `kind`'s row; false for a value that is no content kind.
constexpr bool KindHas(int kind, bool ContentKindInfo::*column)
{
    const ContentKindInfo *row = ContentKindRow(kind);
    return row && row->*column;
}

} // namespace zx
