/*
 * Keeps a mutex-guarded list of attached peers and a process-wide pointer to the program clock.
 * settle polls that list every 200 microseconds until each peer reports settled or a real-time
 * limit passes. settledSleep calls settle before it advances program time, and installClock routes
 * zx::clock's sleep through it, so a program wait moves the clock only once the peers have caught
 * up. Call resetClock before the atomic given to installClock goes away, since both the installed
 * source and peerMs keep reading it.
 */
#include "peers/PeerClock.h"

#include "common/testutil.h"

#include <QList>
#include <chrono>
#include <mutex>
#include <thread>

namespace zxpeer {

namespace {
std::mutex &registryLock()
{
    static std::mutex m;
    return m;
}
QList<const Peer *> &registry()
{
    static QList<const Peer *> r;
    return r;
}
// Atomic so that peer threads can read the pointer while the test thread installs or removes it;
// nullptr sends peerMs to steadyMs.
std::atomic<const std::atomic<qint64> *> g_clock{nullptr};

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void attach(const Peer *p)
{
    std::lock_guard<std::mutex> l(registryLock());
    // Attaching the same peer twice leaves a single entry.
    if (!registry().contains(p))
        registry().append(p);
}

void detach(const Peer *p)
{
    std::lock_guard<std::mutex> l(registryLock());
    registry().removeAll(p);
}

bool settle(int ms)
{
    // The deadline is in real time, so moving the program clock on cannot end the wait early.
    const qint64 end = steadyMs() + ms;
    for (;;) {
        {
            std::lock_guard<std::mutex> l(registryLock());
            bool all = true;
            for (const Peer *p : registry())
                all = all && p->settled();
            if (all)
                return true;
        }
        if (steadyMs() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void setProgramClock(const std::atomic<qint64> *ms) { g_clock = ms; }
bool onProgramClock() { return g_clock.load() != nullptr; }

qint64 peerMs()
{
    const std::atomic<qint64> *c = g_clock;
    return c ? c->load() : steadyMs();
}

void settledSleep(std::atomic<qint64> &ms, qint64 d)
{
    settle(zxtest::kEventWait);
    ms += d;
}

void installClock(std::atomic<qint64> &ms, std::function<QDateTime()> now, int scale)
{
    zx::clock::Source src;
    src.ms = [&ms] { return ms.load(); };
    src.now = std::move(now);
    // With scale 3, a 10 ms wait moves program time on by 30 ms.
    src.sleep = [&ms, scale](qint64 d) { settledSleep(ms, d * scale); };
    zx::clock::install(src);
    setProgramClock(&ms);
}

void resetClock()
{
    zx::clock::reset();
    setProgramClock(nullptr);
}

bool passTimeUntil(std::atomic<qint64> &ms, const std::function<bool()> &done, qint64 step)
{
    return zxtest::waitFor([&] {
        if (done())
            return true;
        settledSleep(ms, step);
        return false;
    });
}

} // namespace zxpeer
