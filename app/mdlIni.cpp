/*
 * Reads and writes LedCfg.ini in the program folder and turns it into the global settings and the
 * screen table. ReadIni and WriteIni are the way in and out. While LoadConfig runs, a
 * SnapshotScope holds the file in memory for the loading thread, and every write or removal made
 * here marks that copy stale. LoadConfig writes a default file when none exists, then moves old
 * passwords out. It then parses GP2, ACS, the Comm keys, the relay addresses and each listed
 * [LedCfgN] section. WriteScreenConfig goes the other way. Damaged values are logged through
 * complain and replaced by 0 or a default.
 */
#include "app/mdlIni.h"

#include "app/ScreenKeys.h"
#include "app/base64.h"
#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/mdMain.h"
#include "app/loadtexts.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/secrets.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <utility>

namespace zx {
namespace {

// The section holding the global communication keys.
const QString kComm = QStringLiteral("Comm");

// Empty until SetBuiltInRelayServer is called; a non-empty value takes precedence in
// BuiltInRelayServer.
QString &relayOverride()
{
    static QString s;
    return s;
}

// While LoadConfig runs, the settings file is read once into memory and its
// thousands of keys are looked up there instead of reading the file for each
// one. Every write and removal during the load goes to the file first and
// marks the copy stale; the next read takes the file into memory again, so a
// key reads back exactly as the file holds it. Other threads, and every other
// time, read the file itself.
struct LoadSnapshot {
    // The exact path text; a lookup under another spelling of the same file reads the file
    // directly.
    QString path;
    // Only this thread uses the snapshot; other threads read the file.
    const QThread *thread = nullptr;
    ini::Snapshot values;
    // Set by each write or removal of the file; ReadIni reloads and clears it.
    bool stale = false;
};

// Points at the snapshot of the running LoadConfig, which lives on its stack, or is null when no
// load runs.
LoadSnapshot *&activeSnapshot()
{
    static LoadSnapshot *s = nullptr;
    return s;
}

LoadSnapshot *snapshotFor(const QString &file)
{
    LoadSnapshot *s = activeSnapshot();
    // A snapshot is used only when it exists, belongs to the current thread and has the identical
    // path text.
    return s && s->thread == QThread::currentThread() && file == s->path ? s : nullptr;
}

void markSnapshotStale(const QString &file)
{
    if (LoadSnapshot *s = snapshotFor(file))
        s->stale = true;
}

class SnapshotScope {
public:
    // Loads the file first and then installs this snapshot, keeping the one that was active so the
    // destructor can restore it; nested scopes therefore unwind in order.
    explicit SnapshotScope(const QString &file)
    {
        m_snapshot.path = file;
        m_snapshot.thread = QThread::currentThread();
        m_snapshot.values.load(file);
        m_previous = std::exchange(activeSnapshot(), &m_snapshot);
    }
    ~SnapshotScope() { activeSnapshot() = m_previous; }
    // Copying is forbidden because activeSnapshot points at this object's own member.
    SnapshotScope(const SnapshotScope &) = delete;
    SnapshotScope &operator=(const SnapshotScope &) = delete;

private:
    LoadSnapshot m_snapshot;
    LoadSnapshot *m_previous = nullptr;
};

// The file is changed first and the copy marked stale afterwards; a failed removal marks it stale
// too.
bool removeIni(const QString &file, const QString &section, const QString &key = QString())
{
    const bool ok = ini::remove(file, section, key);
    markSnapshotStale(file);
    return ok;
}

// Several keys of one section of LedCfg.ini, written in one go.
bool writeSection(const QString &section, const QList<std::pair<QString, QString>> &values)
{
    const QString file = LedCfgPath();
    const bool ok = ini::writeKeys(file, section, values);
    markSnapshotStale(file);
    return ok;
}

// A damaged value is logged and the loader goes on with what the key gives
// when absent.
void complain(int number, const QString &what)
{
    LogError(loc::StartUp, number, QStringLiteral("LedCfg.ini: ") + what);
}

QString shown(const QString &value)
{
    // Long values are cut to 40 characters plus "...", so a damaged value of 50 characters appears
    // in the log as 43.
    return value.size() > 40 ? value.left(40) + QStringLiteral("...") : value;
}

qint16 intKey(const QString &section, const QString &key)
{
    const QString v = ReadIni(section, key);
    try {
        // A text that is not a number gives 0 without a log entry; only a value ToInt raises on is
        // reported, and 0 is used instead.
        return ToInt(v);
    } catch (const RuntimeError &e) {
        complain(e.number(), Text(ptext::IniValueOutOfRange).arg(section, key, shown(v)));
        return 0;
    }
}

qint32 longKey(const QString &section, const QString &key)
{
    const QString v = ReadIni(section, key);
    try {
        return ToLong(v);
    } catch (const RuntimeError &e) {
        complain(e.number(), Text(ptext::IniValueOutOfRange).arg(section, key, shown(v)));
        return 0;
    }
}

// Reads SN / SN2; false when the key is unusable.
bool readRelayKey(const QString &key, QString *ip, qint32 *port)
{
    // The value is Base64 of "address&port", in the form DefaultGprsServer writes.
    const QString v = ReadIni(kComm, key);
    if (v.trimmed().isEmpty())
        return false;
    const QStringList parts = Base64DecodeString(v).split(u'&');
    // A missing "&", or more than one, makes the key unusable without a log entry.
    if (parts.size() != 2)
        return false;
    const QString p = parts.at(1);
    double d = 0;
    bool ok = IsNumeric(p);
    if (ok) {
        // The port must be numeric and must round, half to even, into the 32-bit range: "80.5"
        // gives 80.
        d = RoundHalfEven(ToDouble(p));
        ok = d >= -2147483648.0 && d <= 2147483647.0;
    }
    if (!ok) {
        complain(ErrTypeMismatch, Text(ptext::IniRelayPortNotNumber).arg(key, shown(p)));
        return false;
    }
    *ip = parts.at(0);
    *port = qint32(d);
    return true;
}

qint16 limitFromList(qint16 cardType, int listId, qint16 index, int screen, const char *key)
{
    try {
        // The limit is the option text at position index in the card type's list. If ToInt raises
        // on it, the text at "0" is used; if that raises too, the error leaves this function.
        return ToInt(OptionTexts(cardType, listId, QString::number(index)));
    } catch (const RuntimeError &e) {
        complain(e.number(), Text(ptext::IniLimitNoChoice)
                                 .arg(QString::number(screen), QLatin1String(key), QString::number(index)));
        return ToInt(OptionTexts(cardType, listId, QStringLiteral("0")));
    }
}

// Passwords that a settings file from an older version still holds in
// readable form move to the secret store (or are dropped where none runs)
// and leave the file.
void moveSecretsOut()
{
    const struct {
        const char *key;
        bool encoded;
    } keys[] = {{"GPWD", true}, {"GPWD2", true}, {"Skinp", false}};
    for (const auto &k : keys) {
        const QString key = QLatin1String(k.key);
        const QString v = ReadIni(kComm, key);
        // An empty value is skipped only when the key is absent; a key present with an empty value
        // is still removed from the file.
        if (v.isEmpty() && !ini::keys(LedCfgPath(), kComm).contains(key, Qt::CaseInsensitive))
            continue;
        if (!v.isEmpty())
            secrets::store(key, k.encoded ? DecodeText(v) : v);
        removeIni(LedCfgPath(), kComm, key);
    }
}

} // namespace

QString LedCfgPath() { return folder::inProgramFolder(QStringLiteral("LedCfg.ini")); }


QString ReadIni(const QString &section, const QString &key, const QString &file)
{
    // (the loader's copy is of LedCfg.ini: no need to work out its path)
    const LoadSnapshot *active = activeSnapshot();
    if (active && active->thread != QThread::currentThread())
        active = nullptr;
    // With no file named, the loading thread uses its snapshot's path, while any other thread
    // computes LedCfgPath.
    const QString path = file.isEmpty() ? (active ? active->path : LedCfgPath()) : file;
    if (LoadSnapshot *s = snapshotFor(path)) {
        // A copy marked stale by a write is reloaded from the file once, before this read.
        if (s->stale) {
            s->values.load(s->path);
            s->stale = false;
        }
        return s->values.value(section, key, 1000);
    }
    // Outside a load, or for any other file, each read goes to the file itself.
    return ini::read(path, section, key, 1000);
}

bool WriteIni(const QString &section, const QString &key, const QString &value, const QString &file)
{
    // An empty file name means LedCfg.ini. Any snapshot of the file is marked stale afterwards,
    // even when the write failed.
    const QString path = file.isEmpty() ? LedCfgPath() : file;
    const bool ok = ini::write(path, section, key, value);
    markSnapshotStale(path);
    return ok;
}

QString BuiltInModelTable()
{
    return QStringLiteral("17,PL-A;80,KV-LITE;81,KV-C1;82,KV-C2;83,KV-D1;84,KV-D2;85,KV-D3;88,KV-D4;"
                          "89,KV-E1;86,KV-E2;87,KV-E3;92,KV-F1;91,KV-G1;93,KV-H1;94,KV-F2;95,KV-G2;90,KV-J1");
}

QVector<ControllerModel> ParseModelTable(const QString &acs, QStringList *problems)
{
    const QStringList entries = acs.split(u';');
    // One record per entry, in order: a skipped entry leaves a default record at its index instead
    // of shifting the rest.
    QVector<ControllerModel> table(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &e = entries.at(i);
        const qsizetype p = e.indexOf(u',') + 1; // position from 1, 0 when none
        // p < 2 covers no comma (p = 0) and a leading comma (p = 1); p >= size covers a final
        // comma with nothing after it. Example: "17,PL-A" gives p = 3, code "17" and name "PL-A".
        if (p < 2 || p >= e.size())
            continue;
        const QString code = e.left(p - 1);
        bool ok = IsNumeric(code);
        double d = 0;
        if (ok) {
            d = RoundHalfEven(ToDouble(code));
            // The code must round into the 16-bit signed range, or the entry is reported and
            // skipped.
            ok = d >= -32768 && d <= 32767;
        }
        if (!ok) {
            if (problems)
                problems->append(Text(ptext::ModelCodeNotNumber).arg(shown(code)));
            continue;
        }
        const QString rest = e.mid(p);
        const qsizetype next = rest.indexOf(u',');
        // The name ends at a second comma if there is one: "85,KV-D3,x" is named KV-D3.
        table[i].name = next < 0 ? rest : rest.left(next);
        table[i].code = qint16(d);
    }
    return table;
}

QString BuiltInRelayServer()
{
    if (!relayOverride().isEmpty())
        return relayOverride();
    // The variable is used trimmed; when it is unset or blank, the loopback address is used.
    const QString env = qEnvironmentVariable("ZENTRIX_RELAY_SERVER").trimmed();
    return env.isEmpty() ? QStringLiteral("127.0.0.1") : env;
}

void SetBuiltInRelayServer(const QString &address) { relayOverride() = address; }

void DefaultGprsServer()
{
    // The same address and port are stored under SN, so the next load reads them back.
    GprsServerIP = BuiltInRelayServer();
    GprsServerPort = DefaultRelayPort;
    WriteIni(kComm, QStringLiteral("SN"),
             Base64EncodeString(GprsServerIP + u'&' + QString::number(DefaultRelayPort)));
}

void DefaultGprsServer2()
{
    GprsServerIP2 = BuiltInRelayServer();
    GprsServerPort2 = DefaultRelayPort2;
    WriteIni(kComm, QStringLiteral("SN2"),
             Base64EncodeString(GprsServerIP2 + u'&' + QString::number(DefaultRelayPort2)));
}

namespace {

// The section [LedCfg0] of a first start, from the default record r.
void writeDefaultScreenSection(const ScreenRecord &r)
{
    QList<std::pair<QString, QString>> values;
    // Uses the key list screenkeys::iniKeys gives for true, where loading and WriteScreenConfig
    // use the list for false.
    for (const screenkeys::Key *k : screenkeys::iniKeys(true))
        values.append({QLatin1String(k->iniName), screenkeys::iniText(r, *k)});
    writeSection(QStringLiteral("LedCfg0"), values);
}

} // namespace

void WriteDefaultConfig(ScreenTable &screens, qint16 cardType)
{
    DefaultGprsServer();
    // Screen 0 is reset for the given card type before its section is written; ProgCap is emptied
    // both in memory and in the file.
    ResetScreenRecord(screens, 0, cardType);
    ProgCap.clear();
    const ScreenRecord &r = screens[0];
    auto comm = [](const char *k, const QString &v) { WriteIni(kComm, QLatin1String(k), v); };
    comm("Port", QString::number(Settings.Port));
    // The same GP2 value that LoadConfig assumes when the key is empty.
    comm("GP2", QStringLiteral("97"));
    comm("BT", QString::number(Settings.BT));
    comm("Scs", QString::number(Settings.Scs));
    comm("ProgCap", QString());
    comm("ShowMsg", QStringLiteral("1"));
    comm("CURLAN", QStringLiteral("0"));
    writeDefaultScreenSection(r);
}

QVector<int> ConfiguredScreens()
{
    QVector<int> out;
    // Screens holds indexes separated by "|", such as "0|2|5"; when it is present, it alone
    // decides the list.
    const QString list = ReadIni(kComm, QStringLiteral("Screens")).trimmed();
    if (!list.isEmpty()) {
        for (const QString &part : list.split(u'|', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int n = part.trimmed().toInt(&ok);
            // Non-numbers, indexes outside 0 to ScreenCount - 1 and repeats are logged and
            // skipped: "2|x|2" gives {2} with two log entries.
            if (!ok || n < 0 || n >= ScreenCount || out.contains(n)) {
                complain(ErrSubscript, Text(ptext::IniScreenNotListed).arg(shown(part)));
                continue;
            }
            out << n;
        }
        // When every entry is bad, the list is empty; Scs is not consulted then.
        return out;
    }
    // Without Screens, screens 0 to Scs - 1 are used, with Scs capped at ScreenCount; a missing or
    // non-numeric Scs gives no screens.
    const qint16 scs = qMin<qint16>(intKey(kComm, QStringLiteral("Scs")), ScreenCount);
    for (int n = 0; n < scs; ++n)
        out << n;
    return out;
}

bool HasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

bool WriteScreenConfig(ScreenTable &table, const QVector<int> &screens)
{
    // Every listed screen is checked before anything is written, so a refused call leaves the file
    // as it was.
    for (int n : screens) {
        if (n < 0 || n >= ScreenCount)
            return false;
        const ScreenRecord &r = table[size_t(n)];
        if (HasControlCharacter(r.CtrName))
            return false;
    }
    auto comm = [](const char *k, const QString &v) { WriteIni(kComm, QLatin1String(k), v); };
    comm("Port", QString::number(Settings.Port));
    comm("BT", QString::number(Settings.BT));
    comm("Scs", QString::number(Settings.Scs));
    comm("AutoUpdate", QString::number(Settings.AutoUpdate));
    comm("ShowMsg", QString::number(ShowMsg));
    QStringList list;
    for (int n : screens)
        list << QString::number(n);
    comm("Screens", list.join(u'|'));
    const QVector<const screenkeys::Key *> keys = screenkeys::iniKeys(false);
    for (int n : screens) {
        ScreenRecord &r = table[size_t(n)];
        // An unnamed screen gets the prefix text followed by its index, and the table keeps that
        // name too.
        if (r.CtrName.isEmpty())
            r.CtrName = Text(zx::txt::ScreenNamePrefix) + QString::number(n);
        QList<std::pair<QString, QString>> values;
        for (const screenkeys::Key *k : keys)
            values.append({QLatin1String(k->iniName), screenkeys::iniText(r, *k)});
        writeSection(QStringLiteral("LedCfg") + QString::number(n), values);
    }
    // Sections of screens no longer listed go, so no deleted screen returns.
    static const QRegularExpression section(QStringLiteral("^LedCfg(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &sec : ini::sections(LedCfgPath())) {
        const auto m = section.match(sec);
        // The index text is read as a number, so "LedCfg07" counts as screen 7; the match ignores
        // case.
        if (m.hasMatch() && !screens.contains(m.captured(1).toInt()))
            removeIni(LedCfgPath(), sec);
    }
    return true;
}

namespace {

bool hasScreenSection(const QString &file, const QVector<int> &screens)
{
    static const QRegularExpression section(QStringLiteral("^LedCfg(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &sec : ini::sections(file)) {
        const auto m = section.match(sec);
        if (m.hasMatch() && screens.contains(m.captured(1).toInt()))
            return true;
    }
    return false;
}

// Screen 0 with the values of a first start, written to [LedCfg0] and
// listed as the only screen; the port, baud and message settings read from
// the file stay as they are.
void useDefaultScreen(ScreenTable &screens)
{
    // These are put back after ResetScreenRecord: Port and BT only when the file held those keys,
    // ShowMsg always.
    const qint16 port = Settings.Port, showMsg = ShowMsg;
    const qint32 bt = Settings.BT;
    const bool keepPort = !ReadIni(kComm, QStringLiteral("Port")).isEmpty();
    const bool keepBt = !ReadIni(kComm, QStringLiteral("BT")).isEmpty();
    // 83 is the card type that a first start in LoadConfig also uses.
    ResetScreenRecord(screens, 0, 83);
    if (keepPort)
        Settings.Port = port;
    if (keepBt)
        Settings.BT = bt;
    ShowMsg = showMsg;
    writeDefaultScreenSection(screens[0]);
    WriteIni(kComm, QStringLiteral("Scs"), QStringLiteral("1"));
    WriteIni(kComm, QStringLiteral("Screens"), QStringLiteral("0"));
    Settings.Scs = 1;
}

} // namespace

void LoadConfig(ScreenTable &table)
{
    const QString file = LedCfgPath();
    bool writtenDefault = false;
    // After the defaults are written, the file is checked again so that a file that could not be
    // created is logged.
    if (!QFile::exists(file)) {
        WriteDefaultConfig(table, 83);
        writtenDefault = true;
        if (!QFile::exists(file))
            complain(ErrPermissionDenied, Text(ptext::IniDefaultNotWritten).arg(file));
    }
    // Taken after any default writing, so the snapshot holds those keys; it ends when this
    // function returns.
    const SnapshotScope snapshot(file);

    moveSecretsOut();

    // GP2: card types sent through the relay client library.
    const QString gp2 = ReadIni(kComm, QStringLiteral("GP2"));
    // An empty GP2 means "97". Each comma-separated entry is converted, and an entry that is not a
    // number, or that ToInt raises on, is stored as 0.
    const QStringList gp2Parts = gp2.isEmpty() ? QStringList{QStringLiteral("97")} : gp2.split(u',');
    Gp2CardTypes.clear();
    for (const QString &part : gp2Parts) {
        qint16 v = 0;
        try {
            v = ToInt(part);
        } catch (const RuntimeError &e) {
            complain(e.number(), Text(ptext::IniValueOutOfRange).arg(kComm, QStringLiteral("GP2"), shown(part)));
        }
        Gp2CardTypes.append(v);
    }

    // ACS: the card-model table.
    QString acs = ReadIni(kComm, QStringLiteral("ACS"));
    // A trailing ";" is dropped so split gives no empty last entry. An empty table is replaced by
    // the built-in one and written back.
    if (acs.endsWith(u';'))
        acs.chop(1);
    if (acs.trimmed().isEmpty()) {
        acs = BuiltInModelTable();
        WriteIni(kComm, QStringLiteral("ACS"), acs);
    }
    QStringList problems;
    ModelTable = ParseModelTable(acs, &problems);
    for (const QString &p : problems)
        complain(ErrTypeMismatch, Text(ptext::ModelEntrySkipped).arg(p));

    // Each of these keys reads from the snapshot and falls back to 0 when it is absent or damaged.
    Settings.Port = intKey(kComm, QStringLiteral("Port"));
    Settings.BT = longKey(kComm, QStringLiteral("BT"));
    Settings.Scs = intKey(kComm, QStringLiteral("Scs"));
    ProgCap = ReadIni(kComm, QStringLiteral("ProgCap"));
    Settings.AutoUpdate = intKey(kComm, QStringLiteral("AutoUpdate"));
    ShowMsg = intKey(kComm, QStringLiteral("ShowMsg"));
    AutoMode = intKey(kComm, QStringLiteral("AutoMode"));

    // An unusable SN or SN2 is replaced by the built-in relay address, which is also written back.
    if (!readRelayKey(QStringLiteral("SN"), &GprsServerIP, &GprsServerPort))
        DefaultGprsServer();
    if (!readRelayKey(QStringLiteral("SN2"), &GprsServerIP2, &GprsServerPort2))
        DefaultGprsServer2();

    // Scs is capped here, before ConfiguredScreens uses it.
    if (Settings.Scs > ScreenCount) {
        complain(ErrSubscript, Text(ptext::IniScreenCountAbove)
                                   .arg(QString::number(Settings.Scs), QString::number(ScreenCount)));
        Settings.Scs = ScreenCount;
    }
    QVector<int> screens = ConfiguredScreens();
    // When Screens is set, the screen count follows the list actually read.
    if (!ReadIni(kComm, QStringLiteral("Screens")).trimmed().isEmpty())
        Settings.Scs = qint16(screens.size());
    bool defaultInMemory = false;
    // Checked only when the file already existed: a freshly written default already holds
    // [LedCfg0].
    if (!writtenDefault && !hasScreenSection(file, screens)) {
        // No screen to load (a file holding only the language, say): the
        // default screen of a first start, without touching the other keys.
        useDefaultScreen(table);
        screens = {0};
        // It stays in memory when its section could not be written.
        defaultInMemory = !hasScreenSection(file, screens);
    }
    const QVector<const screenkeys::Key *> screenKeys = screenkeys::iniKeys(false);
    const QSize largestScreen = screenkeys::largestDrivenScreen();
    for (int n : screens) {
        const QString sec = QStringLiteral("LedCfg") + QString::number(n);
        ScreenRecord &r = table[size_t(n)];
        r.InUse = 1;
        if (defaultInMemory) {
            // A default kept only in memory has no section to read, so it only gets its program
            // slots.
            r.Programs = EmptyProgramSlots(r.ProgramMax + 1);
            continue;
        }
        for (const screenkeys::Key *k : screenKeys) {
            const QString name = QLatin1String(k->iniName);
            // The type of the record field picks the reader: text fields take the raw value,
            // 32-bit fields go through longKey and the rest through intKey.
            if (std::holds_alternative<QString ScreenRecord::*>(k->field))
                screenkeys::setText(r, *k, ReadIni(sec, name));
            else if (std::holds_alternative<qint32 ScreenRecord::*>(k->field))
                screenkeys::setNumber(r, *k, longKey(sec, name));
            else
                screenkeys::setNumber(r, *k, intKey(sec, name));
        }
        // A size no card drives would cost all memory to show.
        QStringList lines;
        screenkeys::boundScreenSize(r, largestScreen, u'[' + sec + QStringLiteral("] Width"), u'[' + sec + QStringLiteral("] Height"),
                                    lines);
        for (const QString &line : std::as_const(lines))
            complain(ErrInvalidArgument, line);
        // Both limits come from the card type's option lists, chosen by the stored index; a
        // negative ProgramMax still gets one slot.
        r.ProgramMax = limitFromList(r.CurType, 19, r.MaxP, n, "MaxP");
        r.Programs = EmptyProgramSlots(r.ProgramMax < 0 ? 1 : r.ProgramMax + 1);
        r.AreaMax = limitFromList(r.CurType, 20, r.MaxC, n, "MaxC");
    }

    // Reached only when even the default file could not be created: screen 0 goes on with fixed
    // values.
    if (writtenDefault && !QFile::exists(file)) {
        // Nothing could be written: go on with the defaults in memory.
        table[0].InUse = 1;
        table[0].Programs = EmptyProgramSlots(table[0].ProgramMax + 1);
        Settings.Port = 1;
        Settings.BT = 2;
        Settings.Scs = 1;
        ShowMsg = 1;
    }
}

} // namespace zx
