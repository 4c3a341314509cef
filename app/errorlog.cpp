#include "app/errorlog.h"

#include "app/StatusView.h"
#include "app/loadtexts.h"
#include "app/mdlLan.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/picturefault.h"
#include "platform/programfolder.h"

#include <QDebug>
#include <QFile>
#include <QLocale>

#include <iterator>

namespace zx {
namespace {
StatusView *g_statusSink = nullptr;

// A line of Error.log in the code page. The code page has no replacement
// character (U+FFFD), which the program shows in place of damaged bytes
// (学校� in the box): it is written in GB18030, the superset of the code
// page that holds every character, as its four bytes 84 31 A4 37, so that
// the log shows what the box showed and not a '?'. Every other character is
// written as the code page has it.
QByteArray logLine(const QString &line)
{
    const QStringList parts = line.split(QChar::ReplacementCharacter);
    QByteArray out = ansi::encode(parts.first());
    for (qsizetype i = 1; i < parts.size(); ++i)
        out += QByteArrayLiteral("\x84\x31\xA4\x37") + ansi::encode(parts[i]);
    return out;
}

// The run-time error numbers that have a text of their own, in the order of
// their texts from ptext::ErrorNumberFirst, and those described later, in
// the order of their texts from ptext::ErrorNumberMore.
constexpr int DescribedNumbers[] = {ErrInvalidArgument, ErrOverflow,       ErrOutOfMemory,    ErrSubscript,
                                    ErrDivisionByZero,  ErrTypeMismatch,   ErrFileNotFound,   ErrFileAlreadyOpen,
                                    ErrDiskFull,        ErrBadFileName,    ErrPermissionDenied, ErrFileAccess,
                                    ErrPathNotFound,    91,                ErrObjectRequired, ErrInvalidPicture,
                                    ErrCancel,          ErrKeyNotUnique};
constexpr int MoreDescribedNumbers[] = {ErrWriteProtected, ErrFileAlreadyExists};
static_assert(ptext::ErrorNumberFirst + int(std::size(DescribedNumbers)) == ptext::ErrorNumberOther,
              "one text per described number, then the text of every other number");
static_assert(ptext::ErrorNumberMore + int(std::size(MoreDescribedNumbers)) == ptext::ErrorNumberMoreEnd,
              "one text per number described later");

// The text of `number` in a table whose texts start at `first`; 0 when the
// table does not hold it.
template <size_t N>
int textOf(const int (&numbers)[N], int first, int number)
{
    for (size_t i = 0; i < N; ++i)
        if (numbers[i] == number)
            return first + int(i);
    return 0;
}
} // namespace

QString ErrorNumberText(int number)
{
    int id = textOf(DescribedNumbers, ptext::ErrorNumberFirst, number);
    if (id == 0)
        id = textOf(MoreDescribedNumbers, ptext::ErrorNumberMore, number);
    if (id == 0 && number == ErrNotRegularFile)
        id = ptext::ErrorNumberNotRegular;
    if (id == 0)
        id = ptext::ErrorNumberOther;
    const QString text = Text(id);
    return text.isEmpty() ? RuntimeError::standardText(number) : text;
}

QString ErrorDescription(const RuntimeError &e)
{
    if (e.isTold())
        return e.description();
    const QString text = ErrorNumberText(e.number());
    return e.subject().isEmpty() ? text : text + u' ' + e.subject();
}

QString PictureRefusal(const QString &shown, const QString &file)
{
    const gdi::PictureFault f = gdi::pictureFault(file);
    switch (f.kind) {
    case gdi::PictureFault::TooLarge:
        return PictureTooLargeText(shown, f.size);
    case gdi::PictureFault::NotAPicture:
        return Text(ptext::PictureNotAPicture).arg(shown);
    case gdi::PictureFault::NotRegular:
        return Text(ptext::MediaNotRegular).arg(shown);
    case gdi::PictureFault::Damaged:
        break;
    }
    return Text(ptext::PictureDamaged).arg(shown);
}

QString PictureTooLargeText(const QString &shown, QSize size)
{
    // The rule that refused it: a side too long, or else too many pixels.
    const QLocale n(QLocale::English); // numbers grouped by thousands
    const QString w = n.toString(size.width()), h = n.toString(size.height());
    if (size.width() > gdi::MaxBitmapSide || size.height() > gdi::MaxBitmapSide)
        return Text(ptext::PictureSideTooLong).arg(shown, w, h, n.toString(gdi::MaxBitmapSide));
    return Text(ptext::PictureTooManyPixels)
        .arg(shown, w, h, n.toString(qint64(size.width()) * size.height()), n.toString(gdi::MaxLoadedPicturePixels));
}

void LogError(const QString &location, const RuntimeError &e) { LogError(location, e.number(), ErrorDescription(e)); }

QString ErrorStatusText(const QString &location, qint64 number, const QString &description)
{
    const qint64 magnitude = number < 0 ? -number : number;
    QString digits = QString::number(magnitude);
    if (digits.size() < 8)
        digits.prepend(QString(8 - digits.size(), u'0'));
    if (number < 0)
        digits.prepend(u'-');
    return location + u'-' + digits + QStringLiteral("  ") + description;
}

QString ErrorLogPath() { return folder::inProgramFolder(QStringLiteral("Error.log")); }

void SetErrorStatusSink(StatusView *s) { g_statusSink = s; }

void LogError(const QString &location, qint64 number, const QString &description)
{
    const QString text = ErrorStatusText(location, number, description);
    if (g_statusSink)
        g_statusSink->showStatus(text, QStringLiteral("R"));
    else
        qWarning().noquote() << text;
    AppendErrorLog(text);
}

void AppendErrorLog(const QString &text) { AppendErrorLog(QStringList{text}); }

void AppendErrorLog(const QStringList &texts)
{
    const QDateTime now = clock::now();
    const QString stamp = ansi::shortDate(now.date()) + u' ' + now.time().toString(QStringLiteral("HH:mm:ss"))
                          + QStringLiteral("   ");
    QByteArray lines;
    for (QString text : texts) {
        // The isolates that set a value apart on screen (U+2066..U+2069)
        // are left out: the code page has none, they would each be a "?".
        text.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
        lines += logLine(stamp + text) + "\r\n";
    }
    QFile f(ErrorLogPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // the status bar already shows the text
    f.write(lines);
    f.close();
}

bool RunTrapped(const QString &location, const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const RuntimeError &e) {
        LogError(location, e);
    } catch (const std::bad_alloc &) {
        LogError(location, RuntimeError(ErrOutOfMemory));
    } catch (const std::exception &e) {
        LogError(location, ErrInvalidArgument, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace zx
