#pragma once
// The stored fields of a screen: one key table that the project file (keys
// <name><screen>) and LedCfg.ini (section [LedCfg<screen>]) are written and
// read through. A new field of the screen record is one row here.
#include "app/globals.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <span>
#include <variant>

namespace zx::screenkeys {

// A field of the record; monostate for a key whose value is not a field (the
// project file's SPK, the screen's node key, which its writer supplies).
using Field = std::variant<std::monostate, qint16 ScreenRecord::*, qint32 ScreenRecord::*, float ScreenRecord::*,
                           QString ScreenRecord::*>;

// How a project file holds the value.
enum class ProjectKind {
    Short,       // 16-bit number; a value that does not convert is reported
    Long,        // 32-bit number; reported likewise
    Single,      // single-precision number; reported likewise
    Text,        // as it stands
    LenientInt,  // read as the program's tolerant whole number (junk is 0)
    LenientLong, // likewise, 32 bits
};

struct Key {
    Field field;
    const char *projectName;      // key in a project file, in writing order
    ProjectKind projectKind;
    QString (*projectDefault)(int screen); // when a project file lacks the key
    const char *iniName = nullptr; // key in [LedCfg<n>]; nullptr: not kept there
    int iniSaveOrder = -1;         // position when the screen parameters are saved
    int firstStartOrder = -1;      // position in the section of a first start; -1: not written
};

// Every key, in the order a project file holds them.
std::span<const Key> keys();

// The keys of LedCfg.ini in the order of a save of the screen parameters
// (firstStart false) or of the default section of a first start.
QVector<const Key *> iniKeys(bool firstStart);

// The value of `key`'s field of r as a ini or project text (numbers in
// decimal, single-precision values with up to seven significant digits as the
// settings file holds them); empty for a key without a field.
QString iniText(const ScreenRecord &r, const Key &key);

// Sets `key`'s field of r from a whole number or a text.
void setNumber(ScreenRecord &r, const Key &key, double value);
void setText(ScreenRecord &r, const Key &key, const QString &value);

// The size of a new screen (ResetScreenRecord).
constexpr qint32 NewScreenWidth = 256, NewScreenHeight = 64;

// The largest screen a project may hold: as wide and as high as the longest
// side of any size a card of the capability files (Scanning0.ini and
// Scanning1.ini in the program folder, else the built-in copies: the sizes
// each card offers, as Size and MaxWH entries) drives.
QSize largestDrivenScreen();

// A screen width or height read from a file beyond what any card drives
// (below 0 or above `largest`, the caller's largestDrivenScreen, read once
// for all its screens) is replaced by that of a new screen (NewScreenWidth x
// NewScreenHeight), with one line in `report` naming `widthKey` or
// `heightKey`; a side that is driven is kept. Returns whether anything was
// replaced.
bool boundScreenSize(ScreenRecord &r, const QSize &largest, const QString &widthKey, const QString &heightKey,
                     QStringList &report);

} // namespace zx::screenkeys
