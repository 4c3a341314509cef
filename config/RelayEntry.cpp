/*
 * Keeps the one registered relay entry in a file-local pointer, and writes command frames to
 * GPRSCMD in the program folder so that the file is replaced only when the whole write commits.
 */
#include "config/RelayEntry.h"

#include "platform/programfolder.h"

#include <QSaveFile>

namespace zx::config {

namespace {
RelayEntry *g_entry = nullptr;
}

RelayEntry *relayEntry() { return g_entry; }
void setRelayEntry(RelayEntry *entry) { g_entry = entry; }

// The path is GPRSCMD inside the program folder.
QString GprsCmdPath() { return zx::folder::inProgramFolder(QStringLiteral("GPRSCMD")); }

bool WriteGprsCmd(const QByteArray &frame)
{
    QSaveFile f(GprsCmdPath());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(frame);
    // Nothing replaces GPRSCMD until commit succeeds, so a failed open or write leaves the old
    // file as it was and returns false.
    return f.commit();
}

} // namespace zx::config
