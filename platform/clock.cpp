/*
 * Replaceable clocks and waiting helpers. ms() and now() ask the installed Source first and fall
 * back to a monotonic timer and the system wall clock. sleep() and wait() both loop on ms(), so a
 * test clock that advances itself inside its sleeper ends them just as real time would. zoneKey()
 * needs no clock and builds its key from the environment and a stat of the zone file.
 */
#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sys/stat.h>

namespace zx::clock {
namespace {
// A function-local static, so install() and reset() overwrite one shared Source that every call
// reads.
Source &current()
{
    static Source s;
    return s;
}
QElapsedTimer &monotonic()
{
    // The timer starts on the first call, so the real ms() counts from the first use and not from
    // program start.
    static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
    return t;
}
} // namespace

qint64 ms()
{
    if (current().ms)
        return current().ms();
    return monotonic().elapsed();
}

QDateTime now()
{
    if (current().now)
        return current().now();
    return QDateTime::currentDateTime();
}

QByteArray zoneKey()
{
    const QByteArray tz = qgetenv("TZ");
    QByteArray file = QByteArrayLiteral("/etc/localtime");
    if (!tz.isEmpty()) {
        // A leading ':' is dropped, and a relative name is looked up under the zoneinfo folder:
        // TZ=":Europe/Berlin" stats /usr/share/zoneinfo/Europe/Berlin.
        const QByteArray name = tz.startsWith(':') ? tz.mid(1) : tz;
        file = name.startsWith('/') ? name : QByteArrayLiteral("/usr/share/zoneinfo/") + name;
    }
    QByteArray key = tz;
    key += '\n';
    struct stat st {};
    // When stat fails, the key is only TZ and a newline.
    if (::stat(file.constData(), &st) == 0) {
        for (const qint64 part : {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                                  qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)})
            key += QByteArray::number(part) + ':';
    }
    return key;
}

void install(const Source &s) { current() = s; }
void reset() { current() = Source{}; }

void doEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void sleep(qint64 duration)
{
    const qint64 start = ms();
    for (;;) {
        // Loops because a sleeper may advance time by less than it was asked; the remaining time
        // is worked out again on each pass.
        const qint64 left = duration - (ms() - start);
        if (left <= 0)
            return;
        if (current().sleep)
            current().sleep(left);
        else
            QThread::msleep(quint64(left));
    }
}

bool wait(qint64 duration, const std::function<bool()> &done)
{
    const qint64 start = ms();
    for (;;) {
        if (done && done())
            return true;
        const qint64 left = duration - (ms() - start);
        if (left <= 0)
            return false;
        doEvents();
        if (done && done())
            return true;
        // Sleeps at most 2 ms between polls, so a 5 ms wait sleeps 2, 2 and then 1.
        const qint64 step = qMin<qint64>(left, 2);
        if (current().sleep)
            current().sleep(step);
        else
            QThread::msleep(quint64(step));
    }
}

} // namespace zx::clock
