#pragma once
// Program-wide state: the record types of screens and programs, the settings
// block (link and send settings), the flags and the other globals every
// subsystem reaches directly. The screens themselves, their remarks and the
// current screen and program belong to the project model
// (project/ProjectModel.h).
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <memory>


namespace zx {

// One program slot of a screen. Field names are the project-file keys.
struct ProgramRecord {
    qint16 PT = 0;          // play type: 0 free slot, 1 sequential, 2 timed, 3 fixed length
    QString PK;             // the program's tree key
    QString PPK;            // the parent (screen) key
    QString PP;             // the schedule string
    qint16 PHB = 0;         // border on (1)
    qint16 PHBS = 0;        // border speed index
    qint16 PHBBC = 0;       // border step index
    qint16 PHBY = 0;        // border colour code
    qint16 PHBST = 0;       // border style index
    qint16 PHBH = 0;        // border height in pixels
    qint16 PHBT = 0;        // border pattern, counted from 1
    bool PBKGIF = false;    // background on
    QString PBKPATH;        // background file
    bool PBKFX = false;     // background as a negative
    bool PBKXH = false;     // background picture treatment flag
    qint16 PBKZSD = 0;      // frame delay of an animated background
    qint16 InnerTop = 0;    // inner bounds, canvas pixels (not stored in the project file)
    qint16 InnerLeft = 0;
    qint16 InnerRight = 0;
    qint16 InnerBottom = 0;
};

// One screen and its controller card.
struct ScreenRecord {
    qint16 InUse = 0;
    QString CtrName;        // NM
    qint16 CurType = 0;     // CURT
    qint16 Type = 0;        // CMOD: 0 RS-232, 1 RS-485, 2 network, 3 relay, 4 USB disk, 5 WiFi
    qint16 NMODE = 0;
    qint16 LedType = 0;     // CDP: 0 single, 1 two, 2 three colours
    float LedRL = 0;        // MEM
    qint32 Height = 0;      // H
    qint32 Width = 0;       // W
    qint16 LedJX = 0;       // SWRG
    qint16 LedSJ = 0;       // IRGB
    qint16 LedOE = 0;       // IOE
    qint16 LedH = 0;        // HSX
    float LedSM = 0;        // SMDP
    qint16 LedSMFS = 0;     // SMFS
    qint16 LedSMFSMX = 0;   // SMFSMX
    qint16 LedPnt = 0;      // CDZ
    qint16 CC = 0;
    qint16 PC = 0;
    qint32 MaxW = 0;
    qint32 MaxH = 0;
    qint16 MaxP = 0;
    qint16 MaxC = 0;
    qint16 Btns = 0;        // BTNS
    qint32 sAddr = 0;       // SADDR
    qint16 ZDKJ1 = 0;
    qint16 ZDKJ2 = 0;
    QString KJSJ1, GJSJ1, KJSJ2, GJSJ2;
    QString STIP;
    QString STPORT;
    qint32 GPRSBT = 0;
    qint32 RelayInterval = 0;
    qint16 TJS = 0, TBZ = 0, TSX = 0, TH = 0, TS = 0;
    QString TT;
    qint16 BR = 0;
    QString STRBR;
    qint16 SetPra = 0;
    QString GPRSMK;
    QVector<ProgramRecord> Programs; // slots 0..ProgramMax
    qint16 ProgramMax = 0;
    qint16 AreaMax = 0;
};

constexpr int ScreenCount = 214;

// Screens 0..213 of a project (the project model's table; LedCfg.ini lists
// the screens in use).
using ScreenTable = std::array<ScreenRecord, ScreenCount>;

// The settings block. Copies are deep (value semantics).
struct LedSettings {
    qint16 AutoUpdate = 0;
    qint16 Port = 0;
    qint32 BT = 0;
    qint16 Scs = 0;
    qint16 SendMode = 0;
};

struct ControllerModel {
    QString name;
    qint16 code = 0;
};

struct DetectedCard {
    QString model;
    qint16 versionHigh = 0;
    qint16 versionLow = 0;
    quint8 typeCode = 0;
};

// ---- the globals -------------------------------------------------------
extern LedSettings Settings;
extern LedSettings EditSettings;

extern QString ProjectPath;
extern QString ProgCap;
extern QString SubnetBroadcast;
extern QVector<qint16> Gp2CardTypes;
extern qint16 LanIndex;
extern qint16 MoveStepX;
extern QString MsgText;
extern qint16 ShowMsg;
extern qint16 AutoMode;
extern qint16 IsSending;
extern qint16 NoRedraw;
extern qint16 OpenFailed;
extern qint16 SilentOpen;
extern qint32 DebugMode;
extern qint16 FontSmoothing;
extern QStringList FontList;
extern QString InstalledFonts;
extern QString DefaultFont;
extern QVector<ControllerModel> ModelTable;
extern QString GprsServerIP;
extern qint32 GprsServerPort;
extern QString GprsServerIP2;
extern qint32 GprsServerPort2;
extern qint32 CurSocket;
extern QString ExportFolder;
extern qint16 ParamFormOpen;
extern DetectedCard DetectedController;

// The block the serial-port routines read: EditSettings while the
// screen-parameter window is loaded, else Settings.
LedSettings &ActiveSettings();

// Fills entry n (0..213) of `screens` with its defaults for card type
// cardType (name: text 453 of the current language and n; 256 x 64, a size
// the default card 83 drives at 64 rows; program and area limits from the
// option lists) and sets BT 2, Port 1, Scs 1 and ShowMsg 0. Another n raises
// 9 before anything changes.
void ResetScreenRecord(ScreenTable &screens, qint16 n, qint16 cardType);

// `count` empty program slots (none when count < 1). The screens given as
// many slots share one array until a slot of theirs is written, when the
// vector makes its own copy: a table of 214 screens of 1001 slots each costs
// one array until programs are placed.
QVector<ProgramRecord> EmptyProgramSlots(qsizetype count);

} // namespace zx
