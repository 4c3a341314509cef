/*
 * Answers questions about controller cards from a Scanning ini file chosen by LanIndex. Each card
 * type has a "Controller<code>" section whose list keys give supported scan modes, sizes, ROM
 * files and size limits; each mode has a "Scan<n>" section and a text under "Scannings".
 * SetControllerType and then SetScanning set m_type and m_scanning, which most getters read;
 * SetScanning also caches the mode's colours, OE, polarity, unit size and ROM details. A missing
 * list element raises ErrSubscript through need, for the caller to trap.
 */
#include "comm/clsSetting.h"

#include "app/globals.h"
#include "app/mdMain.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <cmath>

namespace {
using zx::comm::toDouble;
using zx::comm::toInt;

QStringList split(const QString &text, QChar sep)
{
    // QString::split turns "" into one empty element; an absent key here gives an empty list.
    if (text.isEmpty())
        return {};
    return text.split(sep);
}

// Element i of a list; a missing one is an error for the caller's trap.
QString need(const QStringList &l, int i)
{
    // Raises ErrSubscript rather than returning an empty string for a missing element.
    if (i >= l.size())
        zx::raise(zx::ErrSubscript);
    return l[i];
}

// Gives the index of the first element whose integer value equals n, or -1 when none does.
int firstMatch(const QStringList &l, qint16 n)
{
    for (int i = 0; i < l.size(); ++i)
        if (toInt(l[i]) == n)
            return i;
    return -1;
}
} // namespace

clsSetting::clsSetting() = default;
clsSetting::~clsSetting() = default;

void clsSetting::InstallFiles()
{
    // Both language variants are extracted, so either LanIndex finds its file.
    zx::folder::extractResource(QStringLiteral("Scanning0.ini"), QStringLiteral("Scanning0.ini"));
    zx::folder::extractResource(QStringLiteral("Scanning1.ini"), QStringLiteral("Scanning1.ini"));
}

QString clsSetting::ScanningIniPath() const
{
    return zx::folder::inProgramFolder(zx::LanIndex == 0 ? QStringLiteral("Scanning0.ini")
                                                         : QStringLiteral("Scanning1.ini"));
}

QString clsSetting::ReadScanningIni(const QString &section, const QString &key) const
{
    return zx::ini::read(ScanningIniPath(), section, key);
}

QString clsSetting::card(qint16 code, const QString &key) const
{
    return ReadScanningIni(QStringLiteral("Controller") + QString::number(code), key);
}

QStringList clsSetting::GetAllScanning()
{
    const QStringList support = split(card(m_type, QStringLiteral("Support")), u',');
    // A card without a Support key gives a one-element list holding a fixed error text, not an
    // empty list.
    if (support.isEmpty())
        return {QStringLiteral("配置文件错误")};
    QStringList out;
    for (const QString &s : support)
        out << ClearString(ReadScanningIni(QStringLiteral("Scannings"), s));
    return out;
}

QStringList clsSetting::GetSupportScanning(qint16 code)
{
    // A code of -1 means the current card type.
    return split(card(code == -1 ? m_type : code, QStringLiteral("Support")), u',');
}

QString clsSetting::GetAreaDesc() { return card(m_type, QStringLiteral("Size")); }

bool clsSetting::SetControllerType(qint16 code)
{
    // A code without a Support key leaves m_type unchanged.
    if (card(code, QStringLiteral("Support")).isEmpty())
        return false;
    m_type = code;
    return true;
}

bool clsSetting::SetScanning(qint16 scanning)
{
    // An unsupported mode leaves every cached value unchanged.
    if (firstMatch(split(card(m_type, QStringLiteral("Support")), u','), scanning) < 0)
        return false;
    m_scanning = scanning;
    // the scan mode's keys with one look at the file
    const QHash<QString, QString> scan =
        zx::ini::sectionValues(ScanningIniPath(), QStringLiteral("Scan") + QString::number(scanning));
    m_colors = toInt(scan.value(QStringLiteral("colors")));
    m_oe = toInt(scan.value(QStringLiteral("oe")));
    m_polarity = toInt(scan.value(QStringLiteral("polarity")));
    m_perW = toInt(scan.value(QStringLiteral("perwidth")));
    m_perH = toInt(scan.value(QStringLiteral("perheight")));
    GetRomDetail(m_type, scanning, m_romFile, m_autoUpdate, m_version, m_desc);
    return true;
}

void clsSetting::GetRomDetail(qint16 code, qint16 scanning, QString &file, bool &autoUpdate, double &version,
                              QString &desc)
{
    // Entries read "file,version,mode.mode..."; each entry whose mode list holds the scanning
    // overwrites the outputs, so the last match wins. With no match, the outputs keep what the
    // caller passed in. An entry with fewer than three parts raises ErrSubscript.
    for (const QString &entry : split(card(code, QStringLiteral("ROMFile")), u';')) {
        const QStringList e = entry.split(u',');
        const QStringList scans = split(need(e, 2), u'.');
        if (firstMatch(scans, scanning) < 0)
            continue;
        file = e[0];
        version = toDouble(e[1]);
        // The ROM's section is the file name up to its first dot, e.g. "ABC.bin" reads section
        // "ABC".
        const QHash<QString, QString> rom = zx::ini::sectionValues(ScanningIniPath(), file.section(u'.', 0, 0));
        // An update value of 0 makes autoUpdate true.
        autoUpdate = toInt(rom.value(QStringLiteral("update"))) == 0;
        desc = rom.value(QStringLiteral("desc"));
    }
}

namespace {
// The MaxWH entry of the current scanning as (height limit, width) pairs.
QList<QPair<qint16, qint16>> maxPairs(const QString &maxWH, qint16 scanning, bool *found)
{
    QList<QPair<qint16, qint16>> pairs;
    *found = false;
    for (const QString &entry : split(maxWH, u';')) {
        // Entries read "mode,h*w.h*w..."; only the first entry for the mode is used.
        if (toInt(entry.section(u',', 0, 0)) != scanning)
            continue;
        *found = true;
        const QStringList parts = entry.split(u',');
        for (const QString &p : split(need(parts, 1), u'.')) {
            const QStringList hw = p.split(u'*');
            pairs.append({toInt(hw.value(0)), toInt(hw.value(1))});
        }
        break;
    }
    return pairs;
}

// The largest other side among the pairs of the scanning whose given side
// (the height when givenIsHeight, else the width) reaches `given`; the last
// pair's other side when none is larger than 0; 0 when the scanning has no pairs.
qint16 largestFitting(const QString &maxWH, qint16 scanning, qint32 given, bool givenIsHeight)
{
    bool found = false;
    const auto pairs = maxPairs(maxWH, scanning, &found);
    if (!found || pairs.isEmpty())
        return 0;
    auto givenOf = [givenIsHeight](const QPair<qint16, qint16> &p) { return givenIsHeight ? p.first : p.second; };
    auto otherOf = [givenIsHeight](const QPair<qint16, qint16> &p) { return givenIsHeight ? p.second : p.first; };
    qint16 r = 0;
    // E.g. pairs 16*256 and 32*128 with height 20: only 32 reaches 20, so GetMaxW gives 128; with
    // height 40 none reaches it, r stays 0, and the last pair's 128 is returned.
    for (const auto &p : pairs)
        if (givenOf(p) >= given && otherOf(p) > r)
            r = otherOf(p);
    return r == 0 ? otherOf(pairs.last()) : r;
}
} // namespace

qint16 clsSetting::GetMaxW(qint32 height)
{
    return largestFitting(card(m_type, QStringLiteral("MaxWH")), m_scanning, height, true);
}

qint16 clsSetting::GetMaxH(qint32 width)
{
    return largestFitting(card(m_type, QStringLiteral("MaxWH")), m_scanning, width, false);
}

// The stored version is rounded to a whole number.
qint16 clsSetting::GetVer() const { return qint16(zx::RoundHalfEven(m_version)); }

bool clsSetting::NeedUpdate(qint16 high, qint16 low)
{
    // A card reporting a version below 2 never gets an update.
    if (high < 2)
        return false;
    const QStringList entries = split(card(m_type, QStringLiteral("ROMFILE")), u';');
    QString file;
    qint16 major = 0, minor = 0;
    bool found = false;
    for (const QString &entry : entries) {
        const QStringList e = entry.split(u',');
        const QString ver = need(e, 1);
        // From 129 up, the entry whose major part equals high matches; below that, the first entry
        // whose version is under 129 matches.
        const bool match = high >= 129 ? toInt(ver.section(u'.', 0, 0)) == high : toDouble(ver) < 129;
        if (!match)
            continue;
        const QStringList mm = ver.split(u'.');
        major = toInt(mm[0]);
        minor = toInt(need(mm, 1));
        file = e[0];
        found = true;
        break;
    }
    if (!found)
        return false;
    // A ROM file other than the current scanning's needs an update without asking.
    if (file != GetRomFile())
        return true;
    // From 129 up, only the minor part is compared, because the major part already equals high; an
    // equal or older version falls through to asking the user.
    if (high >= 129 ? minor > low : (major > high || (major == high && minor > low)))
        return true;
    return zx::comm::question(QStringLiteral("升级文件版本与下位机当前版本相同或较低，是否强制升级？"),
                                     zx::MsgButtons::YesNo)
           == zx::MsgResult::Yes;
}

QString clsSetting::GetAllCommMode() { return card(m_type, QStringLiteral("CommMode")); }

bool clsSetting::IsARM(qint16 code) { return IsARMSize(GetRomSize(code)); }

// E.g. 1.4 MB rounds to 1 and is not ARM, while 2 MB is.
bool clsSetting::IsARMSize(double romMB) { return zx::RoundHalfEven(romMB) > 1; }

double clsSetting::GetRomSize(qint16 code) { return toDouble(card(code, QStringLiteral("ROMSize"))); }

qint16 clsSetting::GetFrequency() { return toInt(card(m_type, QStringLiteral("Frequency"))); }

QString clsSetting::GetCurrentWH(qint32 width, qint32 height)
{
    // Size lists "h*w" pairs and the result is "w*h"; e.g. with "16*64,32*128", width 100 and
    // height 20, the first pair fails and "128*32" comes back. When no pair covers both sides, the
    // first pair is used.
    const QStringList pairs = split(card(m_type, QStringLiteral("Size")), u',');
    if (pairs.isEmpty())
        return QStringLiteral("0*0");
    for (const QString &p : pairs) {
        const QStringList hw = p.split(u'*');
        if (toInt(hw.value(1)) >= width && toInt(hw.value(0)) >= height)
            return hw.value(1) + u'*' + hw.value(0);
    }
    const QStringList hw = pairs.first().split(u'*');
    return hw.value(1) + u'*' + hw.value(0);
}

QString clsSetting::GetScanningText(qint16 code, qint16 scanning)
{
    const QStringList support = GetSupportScanning(code);
    const qint16 s = scanning == -1 ? m_scanning : scanning;
    if (firstMatch(support, s) >= 0)
        return ClearString(ReadScanningIni(QStringLiteral("Scannings"), QString::number(s)));
    // An unsupported mode falls back to the first supported one; an empty Support list raises
    // ErrSubscript.
    return ClearString(ReadScanningIni(QStringLiteral("Scannings"), need(support, 0)));
}

QString clsSetting::GetScanningTextByScan(qint16 scanning)
{
    const QStringList nums = split(ReadScanningIni(QStringLiteral("Scannings"), QStringLiteral("Nums")), u',');
    const int i = firstMatch(nums, scanning);
    // Only modes listed under Nums get a text; any other gives "".
    return i < 0 ? QString() : ClearString(ReadScanningIni(QStringLiteral("Scannings"), nums[i]));
}

QString clsSetting::ClearString(const QString &text)
{
    // The text is cut at the first NUL character, if any.
    const int i = text.indexOf(QChar(0));
    return i < 0 ? text : text.left(i);
}

namespace zx {
std::unique_ptr<clsSetting> CardSetting;

clsSetting &Capabilities()
{
    // Creates the object on first use, and again whenever CardSetting is empty.
    if (!CardSetting)
        CardSetting = std::make_unique<clsSetting>();
    return *CardSetting;
}
} // namespace zx
