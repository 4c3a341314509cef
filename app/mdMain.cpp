#include "app/mdMain.h"
#include "app/mdlLan.h"

#include "app/globals.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QThread>
#include <QTreeWidgetItem>
#include <QUrl>

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <signal.h>

namespace zx {
namespace {

// Parses a numeric text; false when it is not one.
bool parseNumber(const QString &text, double *out)
{
    // Plain whole numbers ("12", "-3"), most of what is read, skip the
    // pattern below; they read the same through it.
    {
        // Fast path: an optional sign, then at most 15 digits, which always fit qint64 and convert
        // to double exactly. A longer run or any other character leaves i short of n, and the text
        // falls through to the pattern.
        const qsizetype n = text.size();
        qsizetype i = n > 0 && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
        const qsizetype first = i;
        qint64 v = 0;
        while (i < n && i - first < 15 && text[i] >= u'0' && text[i] <= u'9')
            v = v * 10 + (text[i++].unicode() - u'0');
        // i > first rejects a lone sign or an empty text here; the pattern then fails them for
        // lack of a digit. Example: "-42" gives v = 42 and then -42.
        if (i == n && i > first) {
            *out = text[0] == u'-' ? -double(v) : double(v);
            return true;
        }
    }
    // Group 1 is the sign, group 2 the mantissa with digits, commas and one decimal mark, group 3
    // the exponent after e, E, d or D. Blanks may surround the whole text and may follow the sign.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+-]?)\\s*((?:\\d[\\d,]*)?(?:[.,]\\d*)?)(?:[eEdD]([+-]?\\d+))?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    QString mant = m.captured(2);
    // A comma is a decimal separator wherever a point would be one ("2,5",
    // ",5", "2,"), unless the text has a point or the comma groups
    // thousands ("1,000", "12,345,678").
    if (!mant.contains(u'.') && mant.count(u',') == 1) {
        const qsizetype at = mant.indexOf(u',');
        // Exactly three characters after a comma that is not first make it a thousands separator:
        // "1,000" reads 1000, while "2,5" and ",500" become 2.5 and 0.5.
        const bool grouping = at > 0 && mant.size() - at - 1 == 3;
        if (!grouping)
            mant[at] = u'.';
    }
    // Any comma left is a grouping mark and is dropped: "12,345,678" reads 12345678 and "1,234.5"
    // reads 1234.5.
    mant.remove(u',');
    bool anyDigit = false;
    for (QChar c : mant)
        anyDigit = anyDigit || c.isDigit();
    // The pattern also matches texts without any digit, such as "", "." or "+"; those are not
    // numbers.
    if (!anyDigit)
        return false;
    QString num = m.captured(1) + mant;
    // The exponent is rebuilt with "e" so a "d" exponent reads too: "1.5d2" becomes "1.5e2", which
    // is 150.
    if (!m.captured(3).isEmpty())
        num += u'e' + m.captured(3);
    bool ok = false;
    const double v = num.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool numericValue(const QVariant &value, double *out)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        *out = value.toBool() ? -1 : 0;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return false;
        *out = v;
        return true;
    }
    case QMetaType::QByteArray:
        // Bytes are taken one per character as Latin-1 before parsing.
        return parseNumber(QString::fromLatin1(value.toByteArray()), out);
    default:
        if (value.canConvert<QString>())
            return parseNumber(value.toString(), out);
        return false;
    }
}

} // namespace

double RoundHalfEven(double v)
{
    // std::nearbyint follows the current rounding mode. The mode is therefore set to nearest only
    // for this call and put back afterwards.
    const int old = std::fegetround();
    if (old == FE_TONEAREST)
        return std::nearbyint(v);
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(old);
    return r;
}

bool ReadDecimal(const QString &text, double *out) { return parseNumber(text, out); }

bool IsNumeric(const QVariant &value)
{
    double v;
    return numericValue(value, &v);
}

qint16 ToInt(const QVariant &value)
{
    double v;
    if (!numericValue(value, &v) || v > 30000)
        return 0;
    // Example: -32768.5 lies between -32768 and -32769 and rounds to the even -32768, so it
    // passes; -32769 raises.
    const double r = RoundHalfEven(v);
    if (r < -32768)
        raise(ErrOverflow);
    return qint16(r);
}
qint16 ToInt(const QString &value) { return ToInt(QVariant(value)); }
qint16 ToInt(const char *value) { return ToInt(QVariant(QString::fromUtf8(value))); }

qint32 ToLong(const QVariant &value)
{
    double v;
    if (!numericValue(value, &v))
        return 0;
    const double r = RoundHalfEven(v);
    // The bounds are compared as doubles before the cast, because converting an out-of-range
    // double to qint32 is undefined.
    if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        raise(ErrOverflow);
    return qint32(r);
}
qint32 ToLong(const QString &value) { return ToLong(QVariant(value)); }
qint32 ToLong(const char *value) { return ToLong(QVariant(QString::fromUtf8(value))); }

double ToDouble(const QVariant &value)
{
    double v;
    return numericValue(value, &v) ? v : 0.0;
}
double ToDouble(const QString &value) { return ToDouble(QVariant(value)); }
double ToDouble(const char *value) { return ToDouble(QVariant(QString::fromUtf8(value))); }

QString IntToBits8(int n)
{
    QString s;
    // Halving yields the bits lowest first, so each one is prepended. For 6 the loop gives 0 and
    // then 1, the final b adds 1, and "110" is padded to 8 characters.
    int b = n;
    while (b > 1) {
        s.prepend(QString::number(b % 2));
        b /= 2;
    }
    s.prepend(QString::number(b));
    if (s.size() > 8)
        raise(ErrInvalidArgument);
    return QString(8 - s.size(), u'0') + s;
}

qint16 BitsToInt(const QString &s)
{
    const qsizetype L = s.size();
    qint64 sum = 0;
    // The character at position i stands for 2^(L - i). Example: "101" adds 4 and then 1, giving
    // 5.
    for (qsizetype i = 1; i <= L; ++i) {
        if (s.at(i - 1) != u'1')
            continue;
        const qsizetype power = L - i;
        // A power of 15 would already add 32768, so it raises before shifting.
        if (power >= 15)
            raise(ErrOverflow);
        sum += qint64(1) << power;
        if (sum > 32767)
            raise(ErrOverflow);
    }
    return qint16(sum);
}

void CopyBytes(QByteArray &dst, const QByteArray &src, qint32 dstStart, qint32 srcStart, qint32 n)
{
    // The positions are 64-bit, so dstStart + n cannot wrap for arguments near the 32-bit limits.
    // The loop runs up to last inclusive, and each index is checked before its byte is copied.
    qint64 s = srcStart;
    const qint64 last = qint64(dstStart) + n;
    for (qint64 i = dstStart; i <= last; ++i) {
        if (s < 0 || s >= src.size() || i < 0 || i >= dst.size())
            raise(ErrSubscript);
        dst[qsizetype(i)] = src[qsizetype(s)];
        ++s;
    }
}

qint32 PreIncrement(qint32 &pos)
{
    // The check comes before the increment, so pos is left unchanged when it raises.
    if (pos == std::numeric_limits<qint32>::max())
        raise(ErrOverflow);
    return ++pos;
}

bool IsAreaControl(const QObject *obj) { return obj && obj->inherits("ucLed"); }

QString ParentPath(const QString &path)
{
    // Scanning from the end finds the last separator of either kind: "a/b\c" gives "a/b", and "/x"
    // gives an empty text.
    for (qsizetype p = path.size() - 1; p >= 0; --p) {
        if (path.at(p) == u'\\' || path.at(p) == u'/')
            return path.left(p);
    }
    return {};
}

QString InstallSimsun()
{
    const QString file = folder::inProgramFolder(QStringLiteral("simsun.ttc"));
    if (!QFile::exists(file)) {
        MsgInfo(nullptr, SysErrorText(ENOENT) + u'\n' + file);
        return {};
    }
    // A FIFO or a device of that name is never read: the font reader would
    // wait on it.
    const QStringList faces = files::isNotRegular(file) ? QStringList() : fonts::addFontFile(file);
    if (!faces.isEmpty())
        return faces.first();
    MsgInfo(nullptr, Text(ptext::FontFileUnusable).arg(QDir::toNativeSeparators(file)));
    return {};
}

QString SysErrorText(int code)
{
    if (code == 0)
        return {};
    // The system's own wording ("Broken pipe") is English whatever the
    // interface speaks: every code shows as a text of the current language.
    int n = ptext::ErrOther;
    switch (code) {
    case ECONNRESET:
    case EPIPE:
    case ECONNABORTED:
    case ENOTCONN:
        n = ptext::ErrClosed;
        break;
    case ECONNREFUSED:
        n = ptext::ErrRefused;
        break;
    case ETIMEDOUT:
    case EAGAIN:
        n = ptext::ErrTimedOut;
        break;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case EADDRNOTAVAIL:
        n = ptext::ErrUnreachable;
        break;
    case EADDRINUSE:
        n = ptext::ErrAddressInUse;
        break;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        n = ptext::ErrNoSuchFile;
        break;
    case EACCES:
    case EPERM:
        n = ptext::ErrAccess;
        break;
    case ENOSPC:
        n = ptext::ErrDiskFull;
        break;
    case EIO:
        n = ptext::ErrIo;
        break;
    case EINVAL:
        n = ptext::ErrInvalid;
        break;
    default:
        break;
    }
    QString t = Text(n);
    // Any "@N" in the message is replaced by the numeric code, so even the generic ErrOther text
    // can name it.
    t.replace(QStringLiteral("@N"), QString::number(code));
    return t;
}

bool NodeHasGrandchildren(const QTreeWidgetItem *node)
{
    if (!node)
        return false;
    for (int i = 0; i < node->childCount(); ++i) {
        if (node->child(i)->childCount() > 0)
            return true;
    }
    return false;
}

QString FontOrDefault(const QString &face)
{
    // A family named in another language (a project saved on a Chinese
    // desktop may name 文泉驿正黑) is taken by the name the font list gives it.
    const QString stored = fonts::storedFamilyName(face);
    const QString name = stored.isEmpty() ? face : stored;
    return InstalledFonts.contains(name, Qt::CaseSensitive) ? name : DefaultFont;
}

void WaitProcessExit(qint64 pid)
{
    // A pid of 0 or less returns at once, since kill would address process groups rather than one
    // process.
    if (pid <= 0)
        return;
    auto running = [pid] {
        // The state field follows the command name. The last ')' is used because the name itself
        // may contain parentheses or blanks.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        if (close < 0 || close + 2 >= line.size())
            return false;
        const char state = line.at(close + 2);
        // A zombie (Z) or dead (X) process has ended even though its entry remains.
        return state != 'Z' && state != 'X';
    };
    // Waits 20 ms before the first check and then polls every 10 ms; the calling thread is blocked
    // throughout.
    QThread::msleep(std::min<qint64>(200, 20));
    while (running())
        QThread::msleep(10);
}

qint16 WindowsMajorVersion() { return 10; }

bool IsHttpUrl(const QString &address)
{
    // Strict parsing refuses invalid characters, and an address without a host, such as "http:/x",
    // is refused too; the scheme is compared in lower case.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool OpenHttpUrl(const QString &address)
{
    if (!IsHttpUrl(address))
        return false;
    return QDesktopServices::openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
}

} // namespace zx
