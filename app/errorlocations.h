#pragma once
// The three-digit location codes that the error traps pass to LogError. Each
// names the window (or routine) and the event whose trap logged the line, so
// an Error.log line says where the program failed without further context.
// Codes not listed here are not used. Codes 043 to 045 and 055 to 062 are
// each passed from two places; both names are given. Two traps end the
// program after logging: StartUp (070) and MainLoad (004).
#include <QLatin1String>
#include <array>

namespace zx::loc {

// frmMain, the main window
inline constexpr QLatin1String MainPanelButtons{"001"};      // cmd of the subtitle and analog-clock panels
inline constexpr QLatin1String MainPictureFile{"002"};       // Command1: picture file of a picture area
inline constexpr QLatin1String MainGifFile{"003"};           // Command2: GIF file of an animation area
inline constexpr QLatin1String MainLoad{"004"};              // load of the main window; ends the program
inline constexpr QLatin1String MainUnload{"005"};            // unload (exit)
inline constexpr QLatin1String MainGifPathKeyUp{"006"};      // key release in GifPath
inline constexpr QLatin1String MainTimerFont{"007"};         // JFntName
inline constexpr QLatin1String MainSaveAs{"008"};            // menu lcw
inline constexpr QLatin1String MainSetClock{"009"};          // menu mentime
inline constexpr QLatin1String MainPowerOff{"010"};          // menu menutoff
inline constexpr QLatin1String MainPowerOn{"011"};           // menu menuton
inline constexpr QLatin1String MainEditMenu{"012"};          // mnu_edit_a
inline constexpr QLatin1String MainFileOpen{"013"};          // mnuFileOpen
inline constexpr QLatin1String MainFileSave{"014"};          // mnuFileSave
inline constexpr QLatin1String MainAreaDoubleClick{"015"};   // double click on an area (ucLed)
inline constexpr QLatin1String MainLunarFont{"016"};         // NFntName
inline constexpr QLatin1String MainPicPathChange{"017"};     // change of PicPath
inline constexpr QLatin1String MainToolbar{"018"};           // tbToolBar (runToolCommand)
inline constexpr QLatin1String MainClockFont{"019"};         // TimeFntName
inline constexpr QLatin1String MainSubtitleFont{"020"};      // txtFntName
inline constexpr QLatin1String MainSubtitleFontSize{"021"};  // txtFntSize
inline constexpr QLatin1String MainSubtitleText{"022"};      // change of txtStr
inline constexpr QLatin1String MainActivate{"074"};          // activation of the main window

// frmbr, brightness
inline constexpr QLatin1String BrightnessSend{"025"};        // Command2
inline constexpr QLatin1String BrightnessCancel{"026"};      // Command5
inline constexpr QLatin1String BrightnessAuto{"027"};        // Option3
inline constexpr QLatin1String BrightnessSlider{"028"};      // mouse release on Slider1

// frmEdit, text-area properties
inline constexpr QLatin1String EditFont{"029"};              // txtFntName
inline constexpr QLatin1String EditFontSize{"030"};          // txtFntSize
inline constexpr QLatin1String EditText{"031"};              // change of txtStr

// ucLed, the area control
inline constexpr QLatin1String AreaBytesCount{"032"};        // reading GetBytesCnt

// Frmst, screen parameters
inline constexpr QLatin1String ScreenParamsLists{"034"};     // Click of the lists cmb
inline constexpr QLatin1String ScreenParamsReadBack{"036"};  // Command5
inline constexpr QLatin1String ScreenParamsSearch{"037"};    // Command8
inline constexpr QLatin1String ScreenParamsScreenList{"038"}; // ItemClick of lv
inline constexpr QLatin1String ScreenParamsSocketData{"039"}; // data arrival on sck
inline constexpr QLatin1String ScreenParamsSendFrame{"040"}; // sending the screen-parameter frame
inline constexpr QLatin1String ScreenParamsSave{"071"};      // Command3
inline constexpr QLatin1String ScreenParamsLoad{"072"};      // load

// frmNet, network search
inline constexpr QLatin1String NetSearchSocketData{"041"};   // data arrival on c
inline constexpr QLatin1String NetSearchFind{"042"};         // cmdFind
inline constexpr QLatin1String NetSearchTakeCard{"043"};     // Command2
inline constexpr QLatin1String NetSearchLoad{"044"};         // load

// frmTxtS, rich text with complex scripts (codes shared with frmNet and frmTime)
inline constexpr QLatin1String ScriptTextLoad{"043"};        // load
inline constexpr QLatin1String ScriptTextToolbar{"044"};     // ButtonClick of Toolbar1
inline constexpr QLatin1String ScriptTextSelection{"045"};   // selection change of txt

// frmTime, time, brightness and power settings
inline constexpr QLatin1String TimeSettingsSave{"045"};      // SaveData

// frmGrid, table editor
inline constexpr QLatin1String GridToolbar{"046"};           // ButtonClick of Toolbar1
inline constexpr QLatin1String GridLoad{"047"};              // load

// frmTxt, rich-text editor
inline constexpr QLatin1String RichTextLoad{"048"};          // load
inline constexpr QLatin1String RichTextToolbar{"049"};       // ButtonClick of Toolbar1
inline constexpr QLatin1String RichTextSelection{"050"};     // selection change of txt
inline constexpr QLatin1String RichTextPrintToPic{"051"};    // PrintToPic

// frmCHGIP, card network settings
inline constexpr QLatin1String CardNetworkSave{"052"};       // Command1

// frmGPRS and frmGPRSN, the relay send windows (055 to 062 shared)
inline constexpr QLatin1String RelaySocketData{"054"};       // frmGPRS: data arrival on c
inline constexpr QLatin1String RelaySendCommand{"055"};      // cmd
inline constexpr QLatin1String RelayAddNumber{"056"};        // cmdAdd
inline constexpr QLatin1String RelaySignalStrength{"057"};   // frmGPRS: cmdCK
inline constexpr QLatin1String RelayRefresh{"058"};          // cmdGet
inline constexpr QLatin1String RelayRename{"059"};           // cmdSave
inline constexpr QLatin1String RelaySendData{"060"};         // cmdSend
inline constexpr QLatin1String RelaySignalInterval{"061"};   // cmdXT
inline constexpr QLatin1String RelayLoad{"062"};             // load

// frmClose, timed power on and off
inline constexpr QLatin1String PowerTimerSet{"063"};         // Command1

// frmGPRSSet, GPRS modem set-up
inline constexpr QLatin1String ModemReadNumber{"064"};       // Command13
inline constexpr QLatin1String ModemSet{"065"};              // Command3
inline constexpr QLatin1String ModemSetCommand12{"069"};     // Command12

// Routines
inline constexpr QLatin1String ScanComPorts{"066"};          // scanning the serial ports for a card
inline constexpr QLatin1String SendFrame{"067"};             // sending one command frame
inline constexpr QLatin1String RenderRichText{"068"};        // drawing rich text into pictures
inline constexpr QLatin1String StartUp{"070"};               // Main, the start-up; ends the program

// frmCKZD, serial diagnosis
inline constexpr QLatin1String SerialDiagnosisKeyPress{"073"}; // key press in Text1

// Every code in use, each once, in ascending order.
inline constexpr std::array<QLatin1String, 69> AllCodes{
    MainPanelButtons, MainPictureFile, MainGifFile, MainLoad, MainUnload, MainGifPathKeyUp,
    MainTimerFont, MainSaveAs, MainSetClock, MainPowerOff, MainPowerOn, MainEditMenu, MainFileOpen,
    MainFileSave, MainAreaDoubleClick, MainLunarFont, MainPicPathChange, MainToolbar, MainClockFont,
    MainSubtitleFont, MainSubtitleFontSize, MainSubtitleText, BrightnessSend, BrightnessCancel,
    BrightnessAuto, BrightnessSlider, EditFont, EditFontSize, EditText, AreaBytesCount,
    ScreenParamsLists, ScreenParamsReadBack, ScreenParamsSearch, ScreenParamsScreenList,
    ScreenParamsSocketData, ScreenParamsSendFrame, NetSearchSocketData, NetSearchFind,
    NetSearchTakeCard, NetSearchLoad, TimeSettingsSave, GridToolbar, GridLoad, RichTextLoad,
    RichTextToolbar, RichTextSelection, RichTextPrintToPic, CardNetworkSave, RelaySocketData,
    RelaySendCommand, RelayAddNumber, RelaySignalStrength, RelayRefresh, RelayRename, RelaySendData,
    RelaySignalInterval, RelayLoad, PowerTimerSet, ModemReadNumber, ModemSet, ScanComPorts, SendFrame,
    RenderRichText, ModemSetCommand12, StartUp, ScreenParamsSave, ScreenParamsLoad,
    SerialDiagnosisKeyPress, MainActivate};

} // namespace zx::loc
