#pragma once
// A guard over every test of a test program: windows a test leaves open are
// closed when it ends, and a test that does not end in time is ended with a
// failure that names it, instead of running into the suite's time-out.
//
// At two thirds of the limit the guard closes the modal windows and popups
// left open (a question nobody answers, a dialog whose test callback never
// ran) and fails the test; at the limit it names the test and ends the
// program (a test blocked outside the event loop).
//
// The limit is ZX_TEST_TIME_LIMIT seconds (default 30, 0 turns it off). It
// is counted on the test's own clock: the time during which a thread of the
// test program, or of a program it started (a bus, a simulated service, the
// X server, a child run), was ready to run but waiting for a processor (a
// machine busy with other work) is not counted, so a busy machine slows a
// test down without failing it, while a test that waits on something that
// never comes is ended as before. What is not counted never exceeds the
// time that passed less the time those threads ran, shared out over the
// processors: a test whose own threads outnumber the processors keeps them
// waiting for one another, and is ended as any other.

#include <chrono>

namespace zxtest {

// Seconds a single test may run, from ZX_TEST_TIME_LIMIT.
int testTimeLimit();

// The time a test has had on its own clock: `wall` since it started, less
// `waited` (the longest wait for a processor of its threads), but less no
// more than `wall` less the time its threads `ran` all together shared out
// over the `processors`.
std::chrono::nanoseconds timeHad(std::chrono::nanoseconds wall, std::chrono::nanoseconds waited,
                                 std::chrono::nanoseconds ran, int processors);

// Installs the guard as a listener of the test run; call after
// InitGoogleTest and once a QApplication exists.
void installWatchdog();

} // namespace zxtest
