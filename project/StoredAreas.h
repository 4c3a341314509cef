#pragma once
// An area stored in a project file read back into its properties, one reader
// per kind (1 subtitle, 2 picture, 3 analog clock, 4 digital clock,
// 5 animation, 6 timer, 7 lunar calendar, 8 table, 9 rich text). The readers
// set the area's own properties and size; its place, key, node and effects
// are the model's (ProjectModel::addStoredArea).
//
// Each media file is kept in both working folders of the project
// (Project/IMG and Project/TMP) and the area uses its copy in TMP; what is
// missing or unreadable is added to the report and kept as written, so a
// save writes it back unchanged.
#include "project/AreaFactory.h"

#include <QStringList>

class ucLed;

namespace zx {
struct AreaRecord;
namespace media {
class SavedCopies;
}
class RichTextRenderer;
namespace projectfile {
class Document;
}
} // namespace zx

namespace zx::areas {

// What a stored area's reader needs of its surroundings.
struct StoredRoom {
    // The project file being loaded: a subtitle reads its messages from it
    // (raises a RuntimeError when it is no readable document).
    const projectfile::Document &doc;
    // The canvas the area sits on and whether its card lays the screen out
    // itself (clocks then take the canvas height).
    Room room;
    // Where missing and unreadable media and damaged values are reported.
    QStringList &report;
    // Renders a rich-text area stored without page pictures (nothing: it
    // is not rendered).
    RichTextRenderer *richText = nullptr;
    // Notes the media copied into Project/IMG (the model's savedMedia), so
    // that a save finds them there without a read (nothing: not noted).
    media::SavedCopies *placed = nullptr;
};

// Gives `area` the properties of the stored record `stored` of its kind
// (stored.CT, 1..9; nothing for another kind). The content text is taken as
// given: spaces coded in it are the caller's to restore.
void readStoredArea(ucLed &area, const AreaRecord &stored, const StoredRoom &where);

// The reader of a stored area of `kind` (1..9); nothing for another kind.
using StoredReader = void (*)(ucLed &area, const AreaRecord &stored, const StoredRoom &where);
StoredReader storedReader(int kind);

} // namespace zx::areas
