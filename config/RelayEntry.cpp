#include "config/RelayEntry.h"

#include "platform/programfolder.h"

#include <QSaveFile>

namespace zx::config {

std::function<void(QWidget *)> openGprsSetup;
std::function<bool(const QByteArray &, bool)> relayCommand;

QString GprsCmdPath() { return zx::folder::inProgramFolder(QStringLiteral("GPRSCMD")); }

bool WriteGprsCmd(const QByteArray &frame)
{
    QSaveFile f(GprsCmdPath());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(frame);
    return f.commit();
}

} // namespace zx::config
