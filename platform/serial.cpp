/*
 * Reaches serial ports through raw POSIX file descriptors. A port number from 1 becomes a device
 * path, either from the COMn entry in the Ports section of LedCfg.ini or from its place in the
 * list of system devices. open() takes an exclusive non-blocking lock, configure() sets raw mode
 * with the chosen rate and framing, and read() and write() wait with poll(). The caller owns the
 * descriptor and passes it to close().
 */
#include "platform/serial.h"

#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace zx::serial {
namespace {

// Holds a lister that replaces the device scan; when it is empty, the /dev scan is used.
std::function<QStringList()> &lister()
{
    static std::function<QStringList()> l;
    return l;
}

// Lists ttyS, then ttyUSB, then ttyACM devices, each group sorted by number so ttyS10 comes after
// ttyS2. Names with anything after the digits are left out.
QStringList realDevices()
{
    QStringList out;
    const QDir dev(QStringLiteral("/dev"));
    for (const char *prefix : {"ttyS", "ttyUSB", "ttyACM"}) {
        const QString p = QString::fromLatin1(prefix);
        QList<QPair<int, QString>> found;
        const QRegularExpression re(QStringLiteral("^%1(\\d+)$").arg(p));
        for (const QString &name : dev.entryList({p + u'*'}, QDir::System | QDir::Files)) {
            const auto m = re.match(name);
            if (m.hasMatch())
                found.append({m.captured(1).toInt(), dev.filePath(name)});
        }
        std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &f : found)
            out << f.second;
    }
    return out;
}

// Only the listed rates are accepted. Any other rate sets ok to false and gives B0.
speed_t speedOf(qint32 baud, bool *ok)
{
    *ok = true;
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: *ok = false; return B0;
    }
}

} // namespace

QStringList systemDevices() { return lister() ? lister()() : realDevices(); }
void setDeviceLister(const std::function<QStringList()> &l) { lister() = l; }

// A COMn entry wins. Otherwise port n is the nth listed device, so port 1 with no entry is the
// first one found; a port past the list gives an empty path.
QString devicePath(int port)
{
    if (port < 1)
        return {};
    const QString mapped = zx::ini::read(zx::folder::inProgramFolder(QStringLiteral("LedCfg.ini")),
                                         QStringLiteral("Ports"), QStringLiteral("COM%1").arg(port));
    if (!mapped.isEmpty())
        return mapped;
    const QStringList devs = systemDevices();
    return port <= devs.size() ? devs[port - 1] : QString();
}

// The descriptor is opened non-blocking and never becomes a controlling terminal. While the lock
// is held, a second open of the same device fails with ErrPortInUse; other errno values are
// returned as they are.
int open(const QString &path, int *err)
{
    *err = 0;
    if (path.isEmpty()) {
        *err = ErrNoSuchPort;
        return -1;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *err = (errno == ENOENT || errno == ENODEV || errno == ENXIO) ? ErrNoSuchPort
               : (errno == EBUSY || errno == EACCES) ? ErrPortInUse
                                                     : errno;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        *err = ErrPortInUse;
        return -1;
    }
    return fd;
}

void close(int fd)
{
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
}

// Every check comes before tcsetattr, so invalid arguments change nothing. Parity 0 is none, 1 odd
// and 2 even; any stop-bit value but 2 means one stop bit.
int configure(int fd, qint32 baud, int byteSize, int parity, int stopBits)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return errno;
    bool ok = false;
    const speed_t sp = speedOf(baud, &ok);
    if (!ok)
        return EINVAL;
    ::cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    switch (byteSize) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    case 8: t.c_cflag |= CS8; break;
    default: return EINVAL;
    }
    if (parity == 1)
        t.c_cflag |= PARENB | PARODD;
    else if (parity == 2)
        t.c_cflag |= PARENB;
    else if (parity != 0)
        return EINVAL;
    if (stopBits == 2)
        t.c_cflag |= CSTOPB;
    t.c_cflag |= CLOCAL | CREAD;
    // With VMIN and VTIME at 0 a read returns at once; read() below does its waiting with poll().
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, sp);
    ::cfsetospeed(&t, sp);
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        return errno;
    return 0;
}

// Reports 0 for a negative descriptor or a failed ioctl; outQueue works the same way.
int inQueue(int fd)
{
    int n = 0;
    return fd >= 0 && ::ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

int outQueue(int fd)
{
    int n = 0;
    return fd >= 0 && ::ioctl(fd, TIOCOUTQ, &n) == 0 ? n : 0;
}

// Uses a zero-timeout poll. An interrupted poll counts as still connected, and a negative
// descriptor as hung up.
bool hungUp(int fd)
{
    if (fd < 0)
        return true;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) < 0)
        return errno != EINTR;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

namespace {
// The slave side of a pseudo-terminal has no transmit queue of its own: what
// it writes is already in the other end's receive buffer, which a purge
// would discard. Its transmit side is therefore never purged.
bool isPseudoTerminal(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}
} // namespace

// Purging only the input uses TCIFLUSH and only the output TCOFLUSH. When output purging is
// dropped for a pseudo-terminal, an input purge still happens.
void purge(int fd, bool in, bool out)
{
    if (out && fd >= 0 && isPseudoTerminal(fd))
        out = false;
    if (fd < 0 || (!in && !out))
        return;
    ::tcflush(fd, in && out ? TCIOFLUSH : in ? TCIFLUSH : TCOFLUSH);
}

// The first byte is awaited for timeoutMs and each later one for interByteMs. With 1000 and 50, it
// waits up to 1 s, then stops at the first 50 ms gap or at maxBytes, and returns what arrived.
QByteArray read(int fd, int maxBytes, int timeoutMs, int interByteMs)
{
    QByteArray out;
    if (fd < 0 || maxBytes <= 0)
        return out;
    out.resize(maxBytes);
    int got = 0;
    int wait = timeoutMs;
    while (got < maxBytes) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r <= 0 || !(p.revents & POLLIN))
            break;
        const ssize_t n = ::read(fd, out.data() + got, size_t(maxBytes - got));
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            break;
        got += int(n);
        wait = interByteMs;
    }
    out.resize(got);
    return out;
}

// Returns the count of bytes written. Each stall waits up to timeoutMs for room, and on a timeout
// or an error the partial count is returned.
qint64 write(int fd, const QByteArray &data, int timeoutMs)
{
    if (fd < 0)
        return 0;
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            break;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            break; // the line stayed blocked
    }
    return done;
}

} // namespace zx::serial
