#include "app/errorlog.h"

#include "app/StatusView.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/programfolder.h"

#include <QDebug>
#include <QFile>
#include <QLocale>

namespace zx {
namespace {
StatusView *g_statusSink = nullptr;
} // namespace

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

void AppendErrorLog(const QString &text)
{
    const QDateTime now = clock::now();
    const QLocale loc = QLocale::system();
    const QString stamp = loc.toString(now.date(), QLocale::ShortFormat) + u' '
                          + now.time().toString(QStringLiteral("HH:mm:ss"));
    QFile f(ErrorLogPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // the status bar already shows the text
    f.write(ansi::encode(stamp + QStringLiteral("   ") + text) + "\r\n");
    f.close();
}

bool RunTrapped(const QString &location, const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const RuntimeError &e) {
        LogError(location, e.number(), e.description());
    } catch (const std::bad_alloc &) {
        LogError(location, ErrOutOfMemory, RuntimeError::standardText(ErrOutOfMemory));
    } catch (const std::exception &e) {
        LogError(location, ErrInvalidArgument, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace zx
