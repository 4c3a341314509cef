#pragma once
// Program time for tests that talk to simulated peers running on their own
// threads. The program's waits pass at once, but program time moves on only
// after every live peer has taken all that was sent to it and sent every
// answer that is due: a peer held back by a busy machine is waited for, never
// raced against a time-out. Peers measure their late answers and timed gaps
// on the same program clock, so "late" means late in program time.
#include "platform/clock.h"

#include <QDateTime>
#include <atomic>
#include <functional>

namespace zxpeer {

class Peer {
public:
    virtual ~Peer() = default;
    // True when the peer has nothing left to read and no due answer unsent.
    virtual bool settled() const = 0;
};

// A peer takes part from attach() (its thread running) until detach(), which
// it calls before its thread stops.
void attach(const Peer *p);
void detach(const Peer *p);
// Waits (real time, up to ms) until every attached peer is settled.
bool settle(int ms);

// The program clock the peers read (nullptr: real time).
void setProgramClock(const std::atomic<qint64> *ms);
bool onProgramClock();
// Program milliseconds, or a steady real-time count without a program clock.
qint64 peerMs();

// Lets the peers settle, then moves program time on by d: the sleeper of a
// program clock.
void settledSleep(std::atomic<qint64> &ms, qint64 d);
// Installs a program clock on `ms` whose waits are settledSleep, and makes it
// the peers' clock; `now` is the wall clock (empty: the real one). With a
// scale, every wait moves program time on by that many times its length.
void installClock(std::atomic<qint64> &ms, std::function<QDateTime()> now = {}, int scale = 1);
// Removes the program clock from zx::clock and from the peers.
void resetClock();

// Processes window events and lets program time pass in steps (each once the
// peers have settled) until done(), for windows whose timers measure program
// time. False when done() never came within the real-time event wait.
bool passTimeUntil(std::atomic<qint64> &ms, const std::function<bool()> &done, qint64 step = 10);

} // namespace zxpeer
