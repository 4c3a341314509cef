#include "common/watchdog.h"

#include "common/privatehome.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <sched.h>
#include <unistd.h>

namespace zxtest {

int testTimeLimit()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("ZX_TEST_TIME_LIMIT", &ok);
    return ok && s >= 0 ? s : 30;
}

std::chrono::nanoseconds timeHad(std::chrono::nanoseconds wall, std::chrono::nanoseconds waited,
                                 std::chrono::nanoseconds ran, int processors)
{
    return wall - std::min(waited, std::max(wall - ran / std::max(1, processors), std::chrono::nanoseconds::zero()));
}

namespace {

using Clock = std::chrono::steady_clock;

// What the kernel's scheduler statistics of a thread say (its schedstat,
// e.g. /proc/self/task/<tid>/schedstat): the time it has run on a processor
// and the time it has spent ready to run but waiting for one; false where
// the kernel keeps none.
struct SchedTimes {
    long long ran = 0, waited = 0;
};
bool schedTimes(const std::string &path, SchedTimes &times)
{
    std::FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    unsigned long long running = 0, waiting = 0;
    const bool read = std::fscanf(f, "%llu %llu", &running, &waiting) == 2;
    std::fclose(f);
    times = {(long long)running, (long long)waiting};
    return read;
}

// The numeric entries of a folder of /proc (process or thread ids), in
// ascending order.
std::vector<long> ids(const std::string &folder)
{
    std::vector<long> out;
    if (DIR *d = ::opendir(folder.c_str())) {
        while (const dirent *e = ::readdir(d)) {
            char *end = nullptr;
            const long id = std::strtol(e->d_name, &end, 10);
            if (id > 0 && end && !*end)
                out.push_back(id);
        }
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The parent of process `pid` (0 when it is gone).
long parentOf(long pid)
{
    std::FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return 0;
    char line[512];
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    // pid (name) state ppid ...: the name may hold blanks and parentheses.
    const char *close = std::strrchr(line, ')');
    long ppid = 0;
    char state = 0;
    return close && std::sscanf(close + 1, " %c %ld", &state, &ppid) == 2 ? ppid : 0;
}

// How long some thread of this program, or of a program it started (and so
// on down), was kept waiting for a processor: between two looks, the
// longest such wait of any one thread (not their sum: threads held back
// together count once). A test that waits on a helper program (a bus, a
// simulated service, an X server, a child run) that a busy machine holds
// back is held back as much as one whose own thread waits. Also the time
// those threads ran, all together.
class ProcessorWait {
public:
    struct Totals {
        std::chrono::nanoseconds waited{}, ran{};
    };
    // Looks again; the totals so far.
    Totals look()
    {
        const Clock::time_point now = Clock::now();
        findPrograms(m_first || now - m_scanned > std::chrono::seconds(10));
        std::unordered_map<std::string, SchedTimes> times;
        auto add = [&times](const std::string &tasks) {
            for (const long tid : ids(tasks)) {
                const std::string path = tasks + '/' + std::to_string(tid) + "/schedstat";
                SchedTimes t;
                if (schedTimes(path, t))
                    times.emplace(path, t);
            }
        };
        add("/proc/self/task");
        for (const long pid : m_programs)
            add("/proc/" + std::to_string(pid) + "/task");
        long long longest = 0, ran = 0;
        if (!m_first) {
            for (const auto &[path, t] : times) {
                // A thread seen for the first time began since the last look.
                const auto before = m_times.find(path);
                const SchedTimes was = before == m_times.end() ? SchedTimes{} : before->second;
                longest = std::max(longest, t.waited - was.waited);
                ran += std::max(0LL, t.ran - was.ran);
            }
        }
        // Not capped at the time since the last look: the kernel adds a wait
        // to a thread's figure only once the thread gets a processor again.
        m_totals.waited += std::chrono::nanoseconds(longest);
        m_totals.ran += std::chrono::nanoseconds(ran);
        m_times = std::move(times);
        m_first = false;
        return m_totals;
    }

private:
    // The programs started from this one, found the moment they start: each
    // look reads the parents of the processes begun since the last one, and
    // every ten seconds those of all of them again.
    void findPrograms(bool all)
    {
        const std::vector<long> pids = ids("/proc");
        std::unordered_set<long> present(pids.begin(), pids.end());
        const auto ours = [this](long parent) {
            return parent == ::getpid() || std::find(m_programs.begin(), m_programs.end(), parent) != m_programs.end();
        };
        if (all) {
            std::unordered_map<long, std::vector<long>> children;
            for (const long pid : pids)
                children[parentOf(pid)].push_back(pid);
            m_programs.clear();
            std::vector<long> todo{long(::getpid())};
            while (!todo.empty()) {
                const long pid = todo.back();
                todo.pop_back();
                for (const long child : children[pid]) {
                    m_programs.push_back(child);
                    todo.push_back(child);
                }
            }
            m_scanned = Clock::now();
        } else {
            std::erase_if(m_programs, [&](long pid) { return !present.count(pid); }); // ended
            std::vector<std::pair<long, long>> newcomers; // (id, parent)
            for (const long pid : pids)
                if (!m_present.count(pid))
                    newcomers.emplace_back(pid, parentOf(pid));
            // A newcomer may be the child of another one.
            for (bool found = true; found;) {
                found = false;
                for (auto &[pid, parent] : newcomers) {
                    if (parent && ours(parent)) {
                        m_programs.push_back(pid);
                        parent = 0;
                        found = true;
                    }
                }
            }
        }
        m_present = std::move(present);
    }

    bool m_first = true;
    Clock::time_point m_scanned;
    std::unordered_set<long> m_present; // the processes there at the last look
    std::vector<long> m_programs;
    std::unordered_map<std::string, SchedTimes> m_times; // per schedstat file, its figures at the last look
    Totals m_totals;
};

// The processors this program may run on.
int processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1;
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
    explicit Watchdog(int seconds) : m_limit(std::chrono::seconds(seconds))
    {
        m_thread = std::thread([this] { run(); });
    }

    void OnTestStart(const ::testing::TestInfo &info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_name = std::string(info.test_suite_name()) + '.' + info.name();
        m_started = Clock::now();
        m_atStart = m_wait.look();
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
            const Clock::duration had = testTime();
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_started - had);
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

    // The time the current test has had: since its start, less what it spent
    // waiting for a processor meanwhile (ProcessorWait). What is taken off
    // is bounded by the time on the wall: where the test has more threads
    // that want to run than there are processors, the waits of threads held
    // back in turn add up to as much as the time that passed, or more, and
    // the test would never be ended. It had its time at least while one of
    // its threads ran, and that was no shorter than the time they ran, all
    // together, shared out over the processors: only the rest is taken off.
    Clock::duration testTime()
    {
        const ProcessorWait::Totals now = m_wait.look();
        return std::chrono::duration_cast<Clock::duration>(
            timeHad(Clock::now() - m_started, now.waited - m_atStart.waited, now.ran - m_atStart.ran, m_processors));
    }

    // Waits until the current test has had `time`; true when `moved` ended
    // the wait first. The time is measured again every tenth of a second, so
    // that the waits of the test's helper programs are seen while they last.
    template <class Moved>
    bool waitTestTime(std::unique_lock<std::mutex> &lock, Clock::duration time, Moved moved)
    {
        for (;;) {
            const Clock::duration had = testTime();
            if (had >= time)
                return moved();
            const Clock::duration step = std::min<Clock::duration>(time - had, std::chrono::milliseconds(100));
            if (m_cv.wait_for(lock, step, moved))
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
    ProcessorWait m_wait;
    ProcessorWait::Totals m_atStart; // the processor wait and run when the test started
    const int m_processors = processors();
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
