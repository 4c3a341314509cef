#include "app/globals.h"

#include "comm/clsSetting.h"
#include "comm/clsComm.h"

namespace zx {

LedSettings Settings;
LedSettings EditSettings;

qint16 CurScreen = 0;
qint16 CurProgram = 0;
QString ProjectPath;
QString ProgCap;
QString SubnetBroadcast;
QVector<qint16> Gp2CardTypes;
qint16 LanIndex = 0;
qint16 MoveStepX = 0;
QString MsgText;
qint16 ShowMsg = 0;
qint16 AutoMode = 0;
qint16 IsSending = 0;
qint16 NoRedraw = 0;
qint16 OpenFailed = 0;
qint16 SilentOpen = 0;
qint32 DebugMode = 0;
qint16 FontSmoothing = 0;
QStringList FontList;
QString InstalledFonts;
QString DefaultFont;
QVector<ControllerModel> ModelTable;
QString GprsServerIP;
qint32 GprsServerPort = 0;
QString GprsServerIP2;
qint32 GprsServerPort2 = 0;
std::array<QString, ScreenCount> ScreenRemarks;
std::unique_ptr<clsSetting> CardSetting;
std::unique_ptr<clsComm> SerialComm;
qint32 CurSocket = 0;
QString ExportFolder;
qint16 ParamFormOpen = 0;
DetectedCard DetectedController;

LedSettings &ActiveSettings() { return ParamFormOpen == 1 ? EditSettings : Settings; }

ScreenRecord &CurScreenRecord()
{
    int i = CurScreen;
    if (i < 0 || i >= ScreenCount)
        i = 0;
    return Settings.ScreenTable[size_t(i)];
}

} // namespace zx
