#pragma once
// Millisecond and wall clocks that tests can replace, and the one helper that
// waits while window events go on being processed (long operations keep the
// window alive this way).
#include <QDateTime>
#include <functional>

namespace zx::clock {

// Milliseconds since an arbitrary start (a tick count).
qint64 ms();
// The wall clock.
QDateTime now();
// Names the local time zone in force: the TZ setting and the identity of
// the zone file it names, or of the system's (device, inode, size and time
// of change). Another setting or a changed file gives another key, so what
// was worked out for one zone is worked out again for the next.
QByteArray zoneKey();

struct Source {
    std::function<qint64()> ms;
    std::function<QDateTime()> now;
    // Called by wait(); a fake clock advances itself here instead of sleeping.
    std::function<void(qint64)> sleep;
};
// Replace the clocks (an empty member keeps the real one); reset() restores them.
void install(const Source &s);
void reset();

// Waits until `ms` milliseconds have passed or `done` returns true, letting
// window events through. Returns true when `done` ended the wait.
bool wait(qint64 ms, const std::function<bool()> &done = {});
// Lets pending window events through once.
void doEvents();
// Pauses `ms` milliseconds without letting window events through (the
// installed sleeper of a test clock advances its time instead).
void sleep(qint64 ms);

} // namespace zx::clock
