#pragma once
// The pure parts of sending programs through the relay: the memory check,
// the insert request and the names of fetched attachments.
#include <QByteArray>
#include <QString>

namespace zx::relay {

// Longest remark the relay server keeps, in ANSI bytes.
constexpr int kRemarkLimit = 1000;

// Whether an image of imageLength bytes fits a card memory of the given
// megabytes (one byte over is refused).
bool ImageFitsMemory(double romMegabytes, qint64 imageLength);

// Longest image an inserted program may have.
constexpr qint64 kInsertImageLimit = 262145;
// The 8-byte insert request: AA 55 AA 55, address 00 00, 0x76, the play count.
QByteArray InsertRequestFrame(int playCount);

// The file name a fetched attachment is stored under: the base name of the
// stored name, "" when nothing usable is left (separators, "..", control
// characters).
QString SafeAttachmentName(const QString &stored);

} // namespace zx::relay
