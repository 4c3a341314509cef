#include "comm/clsSetting.h"

#include "platform/inifile.h"
#include "platform/programfolder.h"

clsSetting::clsSetting() = default;
clsSetting::~clsSetting() = default;

double clsSetting::GetRomSize(qint16 code)
{
    const QString v = zx::ini::read(zx::folder::inProgramFolder(QStringLiteral("Scanning0.ini")),
                                    QStringLiteral("Controller") + QString::number(code), QStringLiteral("ROMSize"));
    bool ok = false;
    double d = v.trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}
