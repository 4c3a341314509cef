/*
 * Defines the program-wide globals with zero or empty starting values, and picks the settings
 * block the serial routines use. It also hands out shared empty program-slot vectors and resets
 * one screen record to its defaults, which writes some globals too.
 */
#include "app/globals.h"

#include "app/ScreenKeys.h"

#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/clock.h"
#include "platform/errors.h"

#include <QLocale>
#include <QMutex>


namespace zx {

LedSettings Settings;
LedSettings EditSettings;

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
qint32 CurSocket = 0;
QString ExportFolder;
qint16 ParamFormOpen = 0;
DetectedCard DetectedController;

// Only ParamFormOpen equal to 1 selects EditSettings; any other value, such as 2, gives Settings.
LedSettings &ActiveSettings() { return ParamFormOpen == 1 ? EditSettings : Settings; }

QVector<ProgramRecord> EmptyProgramSlots(qsizetype count)
{
    if (count < 1)
        return {};
    // The static vector is guarded by the mutex. Calls with the same count return implicitly
    // shared copies of one array, while a different count replaces it: 1001, then 10, then 1001
    // builds a new array at each change.
    static QMutex lock;
    static QVector<ProgramRecord> kept;
    QMutexLocker hold(&lock);
    if (kept.size() != count)
        kept = QVector<ProgramRecord>(count);
    return kept;
}

void ResetScreenRecord(ScreenTable &screens, qint16 n, qint16 cardType)
{
    // The range check comes before any write, so a bad n leaves the table unchanged.
    if (n < 0 || n >= ScreenCount)
        raise(ErrSubscript);
    ScreenRecord &r = screens[size_t(n)];
    r.CurType = cardType;
    r.Type = r.LedType = r.LedPnt = r.LedJX = r.LedOE = r.LedSMFS = r.LedSMFSMX = 0;
    r.MaxP = r.MaxC = r.Btns = r.TBZ = r.TSX = r.TH = r.TS = 0;
    r.LedSJ = r.LedH = 1;
    r.Height = screenkeys::NewScreenHeight;
    r.Width = screenkeys::NewScreenWidth;
    r.LedRL = 0;
    r.LedSM = 7;
    r.MaxW = 1;
    r.MaxH = 0;
    r.sAddr = 0;
    r.GPRSBT = 0;
    r.KJSJ1 = QStringLiteral("7:00");
    r.GJSJ1 = QStringLiteral("12:00");
    r.KJSJ2 = QStringLiteral("14:00");
    r.GJSJ2 = QStringLiteral("22:00");
    r.STIP = QStringLiteral("255.255.255.255");
    r.STPORT = QStringLiteral("8003");
    r.GPRSMK.clear();
    r.CtrName = Text(zx::txt::ScreenNamePrefix) + QString::number(n);
    const QDateTime now = clock::now();
    const QLocale loc = QLocale::system();
    r.TT = loc.toString(now.date(), QLocale::ShortFormat) + u' ' + loc.toString(now.time(), QLocale::ShortFormat);
    // These write the global Settings, not the table passed in and not ActiveSettings().
    Settings.BT = 2;
    Settings.Port = 1;
    Settings.Scs = 1;
    // MaxP and MaxC were zeroed above, so "0" is passed as the third argument for both limits.
    r.ProgramMax = ToInt(OptionTexts(cardType, 19, QString::number(r.MaxP)));
    r.AreaMax = ToInt(OptionTexts(cardType, 20, QString::number(r.MaxC)));
    ShowMsg = 0;
}

} // namespace zx
