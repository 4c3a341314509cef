#include "common/watchdog.h"

#include "common/privatehome.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace zxtest {

int testTimeLimit()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("ZX_TEST_TIME_LIMIT", &ok);
    return ok && s >= 0 ? s : 30;
}

namespace {

using Clock = std::chrono::steady_clock;

// The time the thread `tid` of this process has spent ready to run but
// waiting for a processor, from the kernel's scheduler statistics (the
// second figure of its schedstat); zero where the kernel keeps none.
std::chrono::nanoseconds processorWait(long tid)
{
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/schedstat";
    std::FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return {};
    unsigned long long running = 0, waiting = 0;
    const bool read = std::fscanf(f, "%llu %llu", &running, &waiting) == 2;
    std::fclose(f);
    return read ? std::chrono::nanoseconds(waiting) : std::chrono::nanoseconds{};
}

QString describe(const QWidget *w)
{
    QString title = w->windowTitle();
    if (title.isEmpty())
        title = w->objectName();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), title);
}

// Hides rather than closes: a close handler could ask a question of its own
// and block again. A hidden dialog leaves its exec() with Rejected.
void hideWindow(QWidget *w)
{
    w->hide();
    if (w->testAttribute(Qt::WA_DeleteOnClose))
        w->deleteLater();
}

// Closes the open popups and modal windows, innermost first; returns what it closed.
QStringList closeModalWindows()
{
    QStringList closed;
    for (int guard = 0; guard < 50; ++guard) {
        QWidget *w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            break;
        closed << describe(w);
        hideWindow(w);
    }
    return closed;
}

class Watchdog : public ::testing::EmptyTestEventListener {
public:
    // Made on the thread that runs the tests.
    explicit Watchdog(int seconds) : m_limit(std::chrono::seconds(seconds)), m_testThread(::syscall(SYS_gettid))
    {
        m_thread = std::thread([this] { run(); });
    }

    void OnTestStart(const ::testing::TestInfo &info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_name = std::string(info.test_suite_name()) + '.' + info.name();
        m_started = Clock::now();
        m_waitedAtStart = processorWait(m_testThread);
        m_armed = true;
        ++m_generation;
        m_cv.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_armed = false;
            ++m_generation;
            m_cv.notify_all();
        }
        // Whatever the test left on screen goes, so the next test starts clean.
        closeModalWindows();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                hideWindow(w);
    }

    void OnTestProgramEnd(const ::testing::UnitTest &) override { stop(); }

    ~Watchdog() override { stop(); }

private:
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
            m_cv.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            if (!m_armed) {
                m_cv.wait(lock);
                continue;
            }
            const quint64 generation = m_generation;
            auto moved = [&] { return m_quit || m_generation != generation; };
            if (waitTestTime(lock, m_limit * 2 / 3, moved))
                continue;
            // Still the same test: the main thread closes what it waits on, if
            // it still runs its event loop.
            QMetaObject::invokeMethod(qApp, [this, generation] { closeStuck(generation); }, Qt::QueuedConnection);
            if (waitTestTime(lock, m_limit, moved))
                continue;
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(processorWait(m_testThread) - m_waitedAtStart);
            std::fflush(stdout);
            std::fprintf(stderr,
                         "\n[ WATCHDOG ] %s did not end within %lld s (and %.1f s more spent waiting for a processor): "
                         "ending the test program.\n",
                         m_name.c_str(), static_cast<long long>(m_limit.count()), double(waited.count()) / 1000.0);
            std::fflush(stderr);
            removePrivateHome();
            std::_Exit(EXIT_FAILURE);
        }
    }

    // The time the current test has had: since its start, less what its
    // thread spent waiting for a processor meanwhile.
    Clock::duration testTime() const
    {
        const auto waited = processorWait(m_testThread) - m_waitedAtStart;
        return Clock::now() - m_started - std::chrono::duration_cast<Clock::duration>(waited);
    }

    // Waits until the current test has had `time`; true when `moved` ended
    // the wait first. Each wait runs to the moment the test would reach
    // `time` were it never kept waiting, and is measured again then.
    template <class Moved>
    bool waitTestTime(std::unique_lock<std::mutex> &lock, Clock::duration time, Moved moved)
    {
        for (;;) {
            const Clock::duration had = testTime();
            if (had >= time)
                return moved();
            if (m_cv.wait_for(lock, time - had, moved))
                return true;
        }
    }

    // On the main thread, inside whatever loop the test is waiting in.
    void closeStuck(quint64 generation)
    {
        std::string name;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (generation != m_generation)
                return; // that test has ended meanwhile
            name = m_name;
        }
        const QStringList closed = closeModalWindows();
        const long long after = static_cast<long long>(m_limit.count() * 2 / 3);
        if (closed.isEmpty()) {
            std::fprintf(stderr, "[ WATCHDOG ] %s still runs after %lld s\n", name.c_str(), after);
            return;
        }
        ADD_FAILURE() << "[ WATCHDOG ] " << name << " still ran after " << after
                      << " s with a window open that nothing answered; closed: "
                      << closed.join(QStringLiteral(", ")).toStdString();
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::string m_name;
    Clock::time_point m_started;
    const long m_testThread;                    // the thread that runs the tests
    std::chrono::nanoseconds m_waitedAtStart{}; // its processor wait when the test started
    quint64 m_generation = 0;
    bool m_armed = false;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace

void installWatchdog()
{
    const int seconds = testTimeLimit();
    if (seconds <= 0)
        return;
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(seconds));
}

} // namespace zxtest
