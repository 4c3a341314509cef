#pragma once
// The listing the archiver prints for an archive (technical form, one
// "Path = ..." line per entry), read before anything is unpacked.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zx {

// The entry paths of a listing, in order.
QStringList archiveListingPaths(const QByteArray &listing);
// True when the path names a place inside the folder it is unpacked to: not
// empty, not absolute, no drive, no ".." part.
bool entryStaysInside(const QString &path);
// True when every entry of the listing stays inside.
bool listingStaysInside(const QByteArray &listing);

} // namespace zx
