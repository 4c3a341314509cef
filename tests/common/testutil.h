#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>
#include <functional>

namespace zxtest {

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

// How long a test waits in real time for something it expects to happen: a
// peer's answer, a window's reaction. Generous, since the wait ends as soon as
// the event arrives and a loaded machine can hold a thread back for seconds.
constexpr int kEventWait = 30000;
// How long a test waits in real time for a helper program (an interpreter, a
// daemon, an X server, a child run of a test) to start, come up or end. Far
// longer: a busy machine can hold a program back for minutes, and the guard
// (watchdog.h), which does not count that time, ends a test whose helper is
// stuck.
constexpr int kProgramWait = 300000;

// Processes the caller's events (real time) until done() or ms have passed.
inline bool waitFor(const std::function<bool()> &done, int ms = kEventWait)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(500);
    }
    return true;
}

// Bytes from a hex text with blanks, e.g. "AA 55 AA 55".
inline QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A report line written with "{" and "}" for the isolates (U+2068, U+2069)
// that set each value apart.
inline QString isolated(const QString &line)
{
    QString s = line;
    return s.replace(u'{', QChar(0x2068)).replace(u'}', QChar(0x2069));
}
// The line as Error.log holds it: without the isolates.
inline QString withoutIsolates(const QString &line)
{
    QString s = line;
    return s.remove(QChar(0x2068)).remove(QChar(0x2069));
}

} // namespace zxtest
