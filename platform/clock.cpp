#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace zx::clock {
namespace {
Source &current()
{
    static Source s;
    return s;
}
QElapsedTimer &monotonic()
{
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
        const qint64 step = qMin<qint64>(left, 2);
        if (current().sleep)
            current().sleep(step);
        else
            QThread::msleep(quint64(step));
    }
}

} // namespace zx::clock
