#pragma once
// Named pipes (FIFOs) that tell whether the program opened them to read.
// An open for reading of a FIFO waits until a writer comes, and a read then
// waits for bytes: a program that reads one hangs. A watching thread opens
// each FIFO for writing without waiting, every few milliseconds; that open
// succeeds only while a reader has the FIFO open. It then closes it at
// once, so that the reader is let go (its open returns, its read finds the
// end), and counts the reader. A test that asserts no reader came so fails
// at once instead of hanging, and one that never opens them passes.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zxtest {

class FifoWatch {
public:
    // Makes a FIFO at each path (ok() tells whether all were made) and
    // starts watching them.
    explicit FifoWatch(const QStringList &paths)
    {
        for (const QString &p : paths) {
            m_paths.push_back(QFile::encodeName(p));
            m_ok = ::mkfifo(m_paths.back().constData(), 0600) == 0 && m_ok;
        }
        m_thread = std::thread([this] { watch(); });
    }
    ~FifoWatch()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        for (const QByteArray &p : m_paths)
            ::unlink(p.constData());
    }
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    bool ok() const { return m_ok; }
    // How many times a reader was found holding one of the FIFOs open.
    int readers() const { return m_readers.load(); }

private:
    void watch()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        while (!m_wake.wait_for(guard, std::chrono::milliseconds(5), [this] { return m_stop; }))
            for (const QByteArray &p : m_paths) {
                const int fd = ::open(p.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) { // ENXIO while no reader has it open
                    ++m_readers;
                    ::close(fd);
                }
            }
    }

    std::vector<QByteArray> m_paths;
    bool m_ok = true;
    std::atomic<int> m_readers{0};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace zxtest
