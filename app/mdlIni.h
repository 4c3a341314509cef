#pragma once
// The settings file LedCfg.ini in the program folder: key access, the loader
// that fills Settings and the globals at start, the default file, the
// card-model table (key ACS) and the relay-server keys SN / SN2.
#include "app/globals.h"

#include <QString>
#include <QVector>

namespace zx {

// Full path of LedCfg.ini.
QString LedCfgPath();

// Value of the key ("" when the file, section or key is absent), cut at 999
// bytes. An empty file means LedCfg.ini; any other value is a full path.
QString ReadIni(const QString &section, const QString &key, const QString &file = QString());
// Sets the key, creating file, section or key. A failed write goes unnoticed
// by the caller (the result tells it for those that care).
bool WriteIni(const QString &section, const QString &key, const QString &value,
              const QString &file = QString());

// Reads LedCfg.ini into Settings, the globals and the screens it lists into
// `screens` (writing the default file first when there is none). A damaged
// file never ends the program: every value that cannot be used is logged
// (location "070") and replaced by what the key gives when absent;
// everything else is read.
void LoadConfig(ScreenTable &screens);
// Writes the keys of a default file with one screen of card type c (screen
// 0 of `screens` gets its defaults).
void WriteDefaultConfig(ScreenTable &screens, qint16 cardType);

// The screens of LedCfg.ini: section "LedCfg" and the screen index per
// screen, and [Comm] Screens listing the indexes ("0|2"). The loader reads
// the listed sections; a file without the list (written before) gives the
// sections LedCfg0 .. LedCfg(Scs - 1).
QVector<int> ConfiguredScreens();
// Writes [Comm] Port, BT, Scs, AutoUpdate, ShowMsg and Screens from Settings
// and the 21 keys of each listed screen of `table` (a screen without a name
// gets its default name), and removes every screen section not listed.
// Refuses (false, nothing written) when a value holds a control character.
bool WriteScreenConfig(ScreenTable &table, const QVector<int> &screens);
// True when the text holds a control character (CR, LF, tab, ...).
bool HasControlCharacter(const QString &text);

// The built-in model table, as stored in ACS ("17,PL-A;80,KV-LITE;...").
QString BuiltInModelTable();
// Parses an ACS value into the model table; entries that are not "code,name"
// stay as empty slots (code 0). Problems are appended to *problems.
QVector<ControllerModel> ParseModelTable(const QString &acs, QStringList *problems = nullptr);

// The built-in relay server (one host for SN and SN2) and its ports. The
// address is a setting: $ZENTRIX_RELAY_SERVER, else 127.0.0.1; tests and
// installations set it with SetBuiltInRelayServer().
QString BuiltInRelayServer();
void SetBuiltInRelayServer(const QString &address);
constexpr qint32 DefaultRelayPort = 25601;
constexpr qint32 DefaultRelayPort2 = 36999;

// Built-in relay server into GprsServerIP/Port (SN) or GprsServerIP2/Port2 (SN2),
// written to the key as Base64 of "address&port".
void DefaultGprsServer();
void DefaultGprsServer2();

} // namespace zx
