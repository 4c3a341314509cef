// The guard of the test programs, seen from outside: this program runs its
// own probes (disabled in a normal run) in a child with a short limit and
// reads what the child reports.
#include "common/watchdog.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

// ---- probes: each misbehaves the way a broken window test does --------------------------

TEST(DISABLED_Probe, QuestionNobodyAnswers)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Unanswered probe"), QStringLiteral("Keep the changes?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.exec(); // returns only when the guard closes the box
}

TEST(DISABLED_Probe, BlockedOutsideTheEventLoop)
{
    std::this_thread::sleep_for(std::chrono::hours(1));
}

// Runs 4 s by the clock on the wall, twice the 2 s limit the runs below
// give it. Run on one processor that other threads spin on (CrowdedProcessor),
// it spends most of that time waiting for the processor.
TEST(DISABLED_Probe, KeptWaitingForAProcessor)
{
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 4000) {
    }
}

// Spins on twice as many threads as the machine has processors: its threads
// keep one another waiting for a processor all the time. The guard ends it
// after a second of its own time, however busy the machine is; a guard that
// does not is seen when the probe gives up, half a minute on, and passes.
TEST(DISABLED_Probe, SpinsOnMoreThreadsThanProcessors)
{
    QElapsedTimer spun;
    spun.start();
    std::vector<std::thread> spinners;
    for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
        spinners.emplace_back([&spun] {
            while (!spun.hasExpired(30000)) {
            }
        });
    for (std::thread &t : spinners)
        t.join();
}

// Waits, blocked, on a helper program (this one, running the probe above
// without a guard of its own) that is kept waiting for a processor, as a
// test waits on a bus or a simulated service that a busy machine holds back.
TEST(DISABLED_Probe, WaitsOnAHelperKeptWaitingForAProcessor)
{
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZX_TEST_TIME_LIMIT"), QStringLiteral("0"));
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=DISABLED_Probe.KeptWaitingForAProcessor")});
    ASSERT_TRUE(helper.waitForFinished(-1));
    EXPECT_EQ(helper.exitCode(), 0);
}

TEST(DISABLED_Probe, LeavesWindowsOpen)
{
    auto *plain = new QWidget;
    plain->setWindowTitle(QStringLiteral("left open"));
    plain->show();
    auto *dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

TEST(DISABLED_Probe, StartsWithNoWindowOpen)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " " << w->windowTitle().toStdString();
    EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST(DISABLED_Probe, Passes)
{
    SUCCEED();
}

// ---- the runs -----------------------------------------------------------------------------

struct ProbeRun {
    bool ended = false;
    int exitCode = -1;
    qint64 ms = 0;
    QString output;
};

// The calling thread, and the threads and programs it starts after, run on
// processor `cpu` alone.
void runOnlyOn(int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// Seven threads of this program that spin on one processor while it lives,
// as a machine busy with other work: a probe run on that processor alone
// gets about an eighth of it. They are no threads of the probe's program,
// as other work on a machine is not.
class CrowdedProcessor {
public:
    CrowdedProcessor() : m_cpu(sched_getcpu())
    {
        for (int i = 0; i < 7; ++i)
            m_spinners.emplace_back([this] {
                runOnlyOn(m_cpu);
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~CrowdedProcessor()
    {
        m_stop = true;
        for (std::thread &t : m_spinners)
            t.join();
    }
    int cpu() const { return m_cpu; }

private:
    const int m_cpu;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_spinners;
};

// Runs the probes matching `filter` in a child with a guard of `limitSeconds`;
// with `cpu` (>= 0) the child runs on that processor alone.
ProbeRun runProbes(const QString &filter, int limitSeconds, int cpu = -1)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZX_TEST_TIME_LIMIT"), QString::number(limitSeconds));
    p.setProcessEnvironment(env);
    if (cpu >= 0)
        p.setChildProcessModifier([cpu] { runOnlyOn(cpu); }); // its helper programs inherit it
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
    ProbeRun r;
    // Far above the limit: a child the guard did not end is a failure here,
    // not a hang. A busy machine may hold the child back a long time; this
    // program's own guard does not count that time (the child is its helper).
    r.ended = p.waitForFinished((limitSeconds + 120) * 1000);
    r.ms = t.elapsed();
    if (!r.ended) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

// The child starts a Qt application too; a loaded machine may take seconds for that.
constexpr qint64 kStartSlack = 8000;

TEST(Watchdog, UnansweredQuestionIsClosedAndFailsOnlyItsTest)
{
    const ProbeRun r = runProbes(QStringLiteral("DISABLED_Probe.QuestionNobodyAnswers:DISABLED_Probe.Passes"), 3);
    ASSERT_TRUE(r.ended) << qPrintable(r.output);
    EXPECT_EQ(r.exitCode, 1) << qPrintable(r.output);
    EXPECT_LT(r.ms, 3000 + kStartSlack);
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  FAILED  ] DISABLED_Probe.QuestionNobodyAnswers ")))
        << qPrintable(r.output);
    // The failure names the test and the window it closed.
    EXPECT_TRUE(r.output.contains(QStringLiteral("DISABLED_Probe.QuestionNobodyAnswers still ran after 2 s")))
        << qPrintable(r.output);
    EXPECT_TRUE(r.output.contains(QStringLiteral("QMessageBox \"Unanswered probe\""))) << qPrintable(r.output);
    // The run went on with the next test, which passed.
    EXPECT_TRUE(r.output.contains(QStringLiteral("[       OK ] DISABLED_Probe.Passes"))) << qPrintable(r.output);
    EXPECT_TRUE(r.output.contains(QStringLiteral("1 FAILED TEST"))) << qPrintable(r.output);
}

TEST(Watchdog, TestBlockedOutsideTheEventLoopEndsTheProgramNamingIt)
{
    const ProbeRun r = runProbes(QStringLiteral("DISABLED_Probe.BlockedOutsideTheEventLoop"), 2);
    ASSERT_TRUE(r.ended) << qPrintable(r.output);
    EXPECT_NE(r.exitCode, 0) << qPrintable(r.output);
    EXPECT_LT(r.ms, 2000 + kStartSlack);
    EXPECT_TRUE(r.output.contains(QStringLiteral(
        "[ WATCHDOG ] DISABLED_Probe.BlockedOutsideTheEventLoop did not end within 2 s")))
        << qPrintable(r.output);
}

// A busy machine slows a test down without failing it: the time the test,
// or a helper program it waits on, waits for a processor is not counted
// against its limit.
TEST(Watchdog, ATestKeptWaitingForAProcessorIsNotEnded)
{
    if (!QFile::exists(QStringLiteral("/proc/self/schedstat")))
        GTEST_SKIP() << "this kernel keeps no scheduler statistics: the guard counts the time on the wall";
    for (const char *probe : {"KeptWaitingForAProcessor", "WaitsOnAHelperKeptWaitingForAProcessor"}) {
        SCOPED_TRACE(probe);
        const QString name = QStringLiteral("DISABLED_Probe.") + QLatin1String(probe);
        const CrowdedProcessor crowded;
        const ProbeRun r = runProbes(name, 2, crowded.cpu());
        ASSERT_TRUE(r.ended) << qPrintable(r.output);
        EXPECT_EQ(r.exitCode, 0) << qPrintable(r.output);
        EXPECT_TRUE(r.output.contains(QStringLiteral("[       OK ] ") + name)) << qPrintable(r.output);
        EXPECT_FALSE(r.output.contains(QStringLiteral("WATCHDOG"))) << qPrintable(r.output);
        // The probe did run past the limit by the clock on the wall.
        EXPECT_GT(r.ms, 4000);
    }
}

// A test whose own threads outnumber the processors keeps them waiting for
// one another, not for other work: it is ended as any other. (Their waits,
// each taken off, would add up to more than the time that passed.)
TEST(Watchdog, ATestWhoseThreadsOutnumberTheProcessorsIsEnded)
{
    const ProbeRun r = runProbes(QStringLiteral("DISABLED_Probe.SpinsOnMoreThreadsThanProcessors"), 1);
    ASSERT_TRUE(r.ended) << qPrintable(r.output);
    EXPECT_NE(r.exitCode, 0) << qPrintable(r.output);
    EXPECT_TRUE(r.output.contains(
        QStringLiteral("[ WATCHDOG ] DISABLED_Probe.SpinsOnMoreThreadsThanProcessors did not end within 1 s")))
        << qPrintable(r.output);
}

// The guard's own clock, worked out by hand: the waits for a processor are
// taken off the time that passed, but never more than that time less the
// time the test's threads ran all together, shared out over the processors
// (the probes above run on one processor, where sharing out changes
// nothing). Whatever machine the run is on, the figures are these.
TEST(Watchdog, TheWaitTakenOffIsBoundedByTheRunSharedOverTheProcessors)
{
    using ms = std::chrono::milliseconds;
    const struct {
        const char *what;
        ms wall, waited, ran;
        int processors;
        ms had;
    } cases[] = {
        {"no wait", ms(10000), ms(0), ms(10000), 1, ms(10000)},
        {"one thread kept waiting on one processor", ms(8000), ms(7000), ms(1000), 1, ms(1000)},
        {"two threads kept waiting, each on a processor of its own", ms(8000), ms(7000), ms(2000), 2, ms(1000)},
        {"four threads kept waiting on four processors", ms(10000), ms(9000), ms(4000), 4, ms(1000)},
        {"a wait told late, longer than the time that passed", ms(2000), ms(5000), ms(0), 1, ms(0)},
        {"four threads spinning on two processors", ms(4000), ms(2000), ms(8000), 2, ms(4000)},
        {"one thread kept waiting while another ran, on two processors", ms(6000), ms(5000), ms(4000), 2, ms(2000)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zxtest::timeHad(c.wall, c.waited, c.ran, c.processors), c.had) << c.what;
}

TEST(Watchdog, WindowsLeftOpenAreClosedBeforeTheNextTest)
{
    const ProbeRun r = runProbes(QStringLiteral("DISABLED_Probe.LeavesWindowsOpen:DISABLED_Probe.StartsWithNoWindowOpen"), 30);
    ASSERT_TRUE(r.ended) << qPrintable(r.output);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.output);
    EXPECT_TRUE(r.output.contains(QStringLiteral("[       OK ] DISABLED_Probe.StartsWithNoWindowOpen")))
        << qPrintable(r.output);
}

TEST(Watchdog, LimitComesFromTheEnvironment)
{
    const QByteArray old = qgetenv("ZX_TEST_TIME_LIMIT");
    const struct {
        const char *value;
        int seconds;
    } cases[] = {{"", 30}, {"45", 45}, {"0", 0}, {"abc", 30}, {"-4", 30}};
    for (const auto &c : cases) {
        qputenv("ZX_TEST_TIME_LIMIT", c.value);
        EXPECT_EQ(zxtest::testTimeLimit(), c.seconds) << c.value;
    }
    if (old.isNull())
        qunsetenv("ZX_TEST_TIME_LIMIT");
    else
        qputenv("ZX_TEST_TIME_LIMIT", old);
}

} // namespace
