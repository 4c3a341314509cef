/*
 * Simulates a modem on a pseudo-terminal that the program opens by path. The constructor makes the
 * terminal raw and starts a thread that polls the master side, appends what it reads to one buffer
 * and lets handle() take whole commands off its front. Each command is answered only when the
 * output speed the program set on the line equals the modem's own baud. Otherwise it is consumed
 * unanswered. The command list and module number are shared with the test under m_mx, while
 * counters and flags are atomics. settled() reads the line first and m_busy second, matching the
 * order in which run() sets them.
 */
#include "peers/SimModem.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace zxpeer {

namespace {
// Maps a termios speed constant to bits per second. Any rate outside these five gives 0.
qint32 speedOf(speed_t sp)
{
    switch (sp) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}
} // namespace

SimModem::SimModem(qint32 baud) : m_baud(baud)
{
    char name[256] = {};
    // On failure m_master stays -1, the path stays empty and no thread starts, so settled()
    // returns true and the destructor closes nothing.
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        return;
    // Raw mode on the program's end passes every byte through unchanged, with no echo, line
    // editing or CR/LF translation that would alter the binary probe.
    termios t{};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(m_slave, TCSANOW, &t);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_path = QString::fromLocal8Bit(name);
    m_thread = std::thread([this] { run(); });
    attach(this);
}

SimModem::~SimModem()
{
    // Stops and joins the thread before closing the descriptors it polls and writes, so it never
    // touches a closed descriptor.
    detach(this);
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void SimModem::setNumber(const QByteArray &n)
{
    std::lock_guard<std::mutex> l(m_mx);
    m_number = n;
}

QStringList SimModem::commands() const
{
    std::lock_guard<std::mutex> l(m_mx);
    return m_commands;
}

bool SimModem::settled() const
{
    if (m_master < 0)
        return true;
    // A poll of the pseudo-terminal also moves bytes on their way into it.
    pollfd p{m_master, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0)
        return false;
    if (m_busy) // checked after the line: set before the modem reads
        return false;
    // This result is ignored: answers the program has not yet read do not make the modem
    // unsettled.
    pollfd answers{m_slave, POLLIN, 0};
    ::poll(&answers, 1, 0);
    return true;
}

// Reads the speed the program set on its end of the line. A failing tcgetattr or an unlisted rate
// yields 0, which never equals a nonzero modem baud.
qint32 SimModem::lineSpeed() const
{
    termios t{};
    if (::tcgetattr(m_slave, &t) != 0)
        return 0;
    return speedOf(::cfgetospeed(&t));
}

// The buffer outlives each read, so a command split across reads is joined before handle() parses
// it.
void SimModem::run()
{
    QByteArray buf;
    while (!m_stop) {
        // Cleared only when the thread is back to waiting, and set again once poll has seen data
        // but before the read takes it off the line.
        m_busy = false;
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        m_busy = true;
        char data[512];
        const ssize_t n = ::read(m_master, data, sizeof data);
        // A failed or empty read is skipped and the loop polls again.
        if (n <= 0)
            continue;
        buf.append(data, int(n));
        handle(buf);
    }
}

void SimModem::handle(QByteArray &buf)
{
    auto answer = [this](const QByteArray &a) {
        if (!m_silent && !a.isEmpty())
            (void)::write(m_master, a.constData(), size_t(a.size()));
    };
    while (!buf.isEmpty()) {
        // Checked again for every command, because the program may change the line speed between
        // two commands in the same buffer.
        const bool atRate = lineSpeed() == m_baud;
        if (buf.startsWith(QByteArray::fromHex("553377"))) {
            buf.remove(0, 3);
            if (atRate) {
                ++m_probes;
                answer(QByteArray::fromHex("BBCC"));
            } else {
                // A probe at the wrong rate is counted, while the text commands below are dropped
                // at the wrong rate with no record.
                ++m_ignored;
            }
            continue;
        }
        const bool setip = buf.startsWith("*setip:"), service = buf.startsWith("*service:");
        if (setip || service) {
            // The command is kept up to and including its ';', so a recorded entry reads like
            // "*setip:...;".
            const qsizetype end = buf.indexOf(';');
            if (end < 0)
                return; // the rest is still coming
            const QByteArray cmd = buf.left(end + 1);
            buf.remove(0, end + 1);
            if (!atRate)
                continue;
            {
                std::lock_guard<std::mutex> l(m_mx);
                m_commands << QString::fromLatin1(cmd);
            }
            // The server answer is that many 'K' bytes: 2 gives "KK", and 0 gives an empty answer,
            // which the answer lambda does not write.
            answer(setip ? QByteArray(m_serverAnswer, 'K') : QByteArray("OK"));
            continue;
        }
        if (buf.startsWith("%getnum")) {
            buf.remove(0, 7);
            if (!atRate)
                continue;
            QByteArray number;
            {
                std::lock_guard<std::mutex> l(m_mx);
                m_commands << QStringLiteral("%getnum");
                number = m_number;
            }
            answer(number);
            continue;
        }
        // A buffer that is still the start of a known command is left to grow. For example, "*se"
        // matches the first seven bytes of "*setip:" and waits, while "%getnux" matches nothing
        // and loses one byte.
        if (QByteArray::fromHex("553377").startsWith(buf.left(3)) || QByteArray("*setip:").startsWith(buf.left(7)) || QByteArray("*service:").startsWith(buf.left(9))
            || QByteArray("%getnum").startsWith(buf.left(7)))
            return; // a command cut short: wait for the rest
        // Dropping a single byte and trying again lets the parser pick up a valid command that
        // starts inside the noise.
        buf.remove(0, 1); // noise at another rate
    }
}

} // namespace zxpeer
