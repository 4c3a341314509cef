/*
 * Simulates a card reached over a pseudo-terminal, a UDP socket and a TCP listener, all served by
 * one thread that run() drives with poll. Bytes from each link go to feed() with that link's
 * Session, which finds frames by the sync marker, records some, answers queries and baud commands,
 * and on a start command switches the session into image mode, collecting bytes until a size, an
 * idle gap or a cut point. Answers go through reply(), either at once or queued in m_due with a
 * due time that sendDue() flushes on each pass of the loop. State read by the test thread is
 * guarded by m_mx, and m_cv wakes waitImage and waitFrames. run() reads the descriptors and
 * sessions without the lock, so openSerial, listenUdp and listenTcp set them up before start(),
 * and the destructor stops and joins the thread before it closes them.
 */
#include "peers/SimCard.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace zxpeer {

namespace {
// Real time, for the quiet gaps that end an image or a set-up frame.
qint64 nowMs()
{
    // Steady clock, so wall-clock changes cannot stretch or shrink the quiet gaps; answer due
    // times use peerMs() instead.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
// Maps a termios speed constant to bits per second, for example B9600 to 9600; any speed not
// listed gives 0.
qint32 speedValue(speed_t sp)
{
    switch (sp) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}
// Commands whose whole frame is kept in m_frames, running up to the next sync marker or a quiet
// gap, instead of being parsed to a fixed length.
bool recorded(quint8 cmd) { return cmd == 132 || cmd == 134 || (cmd >= 10 && cmd <= 13); }
const QByteArray kSync = QByteArray::fromHex("AA55AA55");
sockaddr_in addrOf(const QString &a, quint16 port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, a.toLatin1().constData(), &sa.sin_addr);
    return sa;
}
// Reads back the port the kernel assigned, so binding port 0 still reports the ephemeral port
// actually in use.
quint16 boundPort(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    return ntohs(sa.sin_port);
}
} // namespace

// Parse state of one link: buf holds bytes not yet consumed as frames, inImage switches feed()
// from frame parsing to image collection, skipClose swallows one 4 byte after a 130 or 131 query,
// lastData drives the idle timeouts, dgramIndex counts the UDP pieces of the current image, and
// peer is the last UDP sender, which answers go to.
struct SimCard::Session {
    enum Kind { Serial, Tcp, Udp } kind;
    QByteArray buf;
    bool inImage = false;
    bool firmware = false;
    bool skipClose = false;
    qint64 lastData = 0;
    qint64 imageBytes = 0;
    int dgramIndex = 0;
    sockaddr_in peer{};
    explicit Session(Kind k) : kind(k) {}
};

// The pipe is nonblocking so run() can drain it completely and a wake write never blocks; on
// failure both ends are -1, and poll skips the negative descriptor.
SimCard::SimCard(const CardBehaviour &b) : m_b(b), m_baud(b.baud)
{
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
}

// The order matters: stop is set and the poll woken, the thread joined, and only then are the
// descriptors closed and the sessions deleted, because run() uses them until it returns.
SimCard::~SimCard()
{
    detach(this);
    m_stop = true;
    if (m_wake[1] >= 0)
        (void)::write(m_wake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_master, m_udp, m_listen, m_tcp, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
    delete m_serialS;
    delete m_tcpS;
    delete m_udpS;
}

// m_baud is reset only when the configured baud changes, so a speed the card switched to by
// command survives a setBehaviour call that keeps the same baud.
void SimCard::setBehaviour(const CardBehaviour &b)
{
    std::lock_guard<std::mutex> l(m_mx);
    if (b.baud != m_b.baud)
        m_baud = b.baud;
    m_b = b;
}

qint32 SimCard::lineSpeed() const
{
    // The master end reports the settings of the program's end.
    std::lock_guard<std::mutex> l(m_mx);
    // Returns 0 once the line has been dropped (m_master is -1) or its attributes cannot be read.
    termios t{};
    if (m_master < 0 || ::tcgetattr(m_master, &t) != 0)
        return 0;
    return speedValue(::cfgetospeed(&t));
}

// Nothing is sent while the card is silent, and an empty answer is ignored.
void SimCard::reply(Session &s, const QByteArray &bytes, qint64 after)
{
    {
        std::lock_guard<std::mutex> l(m_mx);
        if (m_b.silent || bytes.isEmpty())
            return;
        const qint64 delay = m_b.lateMs + after;
        // An answer is queued when it has a delay or when earlier answers are still queued, so
        // order is kept: a first answer due in 100 ms and a second with no delay go out together,
        // the second behind the first, because sendDue only takes from the head.
        if (delay > 0 || !m_due.isEmpty()) {
            m_due.append({&s, bytes, peerMs() + delay}); // sent by the card's loop when its time has come
            return;
        }
    }
    deliver(s, bytes);
}

// Writes directly on the card thread; MSG_NOSIGNAL keeps a peer that has closed from raising
// SIGPIPE, and m_wroteSerial tells settled() that answer bytes may still be in the line.
void SimCard::deliver(Session &s, const QByteArray &bytes)
{
    switch (s.kind) {
    case Session::Serial:
        (void)::write(m_master, bytes.constData(), size_t(bytes.size()));
        m_wroteSerial = true;
        break;
    case Session::Tcp:
        if (m_tcp >= 0)
            (void)::send(m_tcp, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        break;
    case Session::Udp:
        ::sendto(m_udp, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<const sockaddr *>(&s.peer),
                 sizeof s.peer);
        break;
    }
}

// Frames shorter than the 7-byte header are ignored. The address is big-endian in bytes 4 and 5,
// so bytes 01 02 give 258. Waiters are notified after the lock is released.
void SimCard::record(const QByteArray &frame)
{
    if (frame.size() < 7)
        return;
    CardFrame f;
    f.command = quint8(frame[6]);
    f.address = quint8(frame[4]) * 256 + quint8(frame[5]);
    f.bytes = frame;
    {
        std::lock_guard<std::mutex> l(m_mx);
        m_frames.append(f);
    }
    m_cv.notify_all();
}

// The type-17 baud switch: two lone 0x00 bytes at 115200, a short gap for
// 115200 and a long one for 9600.
bool SimCard::zeroPattern(Session &s, const char *data, int n)
{
    // Only a serial type-17 card, with no partial frame buffered and a read made of zero bytes
    // alone, takes this path; anything else goes on to frame parsing.
    if (s.kind != Session::Serial || m_b.type != 17 || n <= 0 || !s.buf.isEmpty())
        return false;
    for (int i = 0; i < n; ++i)
        if (data[i] != 0)
            return false;
    // Zeros arriving while the line is at another speed are consumed without effect.
    if (lineSpeed() != 115200)
        return true; // garbled at another speed: ignored
    const qint64 now = peerMs();
    qint32 to = 0;
    // Two zeros in one read count as the short gap. A single zero starts the timing, and a second
    // within 5 s picks the speed by the gap: with switchGapMs 100, a 40 ms gap gives 115200 and a
    // 300 ms gap gives 9600. A lone zero after 5 s restarts the timing.
    if (n >= 2) {
        to = 115200;
    } else if (m_lastZero >= 0 && now - m_lastZero < 5000) {
        to = now - m_lastZero < m_b.switchGapMs ? 115200 : 9600;
    } else {
        m_lastZero = now;
        return true;
    }
    // Cleared so the next pair of zeros is timed afresh.
    m_lastZero = -1;
    std::lock_guard<std::mutex> l(m_mx);
    m_baud = to;
    ++m_switches;
    return true;
}

// Puts the program's end of the pseudo-terminal into raw mode so bytes pass unchanged, then closes
// it so the program opens it by name; the master is nonblocking so run() never stalls on it. Until
// a program has that end open, reads on the master fail with EIO, which readSerial treats as a
// closed line. Returns an empty string if no pair can be opened.
QString SimCard::openSerial()
{
    char name[256] = {};
    int slave = -1;
    if (::openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
        return {};
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    ::close(slave);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_tty = name;
    m_serialS = new Session(Session::Serial);
    return QString::fromLocal8Bit(name);
}

// Returns the bound port, or 0 if binding fails; the session's peer is overwritten by each
// datagram received.
quint16 SimCard::listenUdp(const QString &addr, quint16 port)
{
    m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_udp, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in sa = addrOf(addr, port);
    if (::bind(m_udp, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0)
        return 0;
    m_udpS = new Session(Session::Udp);
    return boundPort(m_udp);
}

// Returns 0 if bind or listen fails. Only one connection is served at a time: each accept replaces
// the previous one.
quint16 SimCard::listenTcp(const QString &addr, quint16 port)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // A card's network stack takes a few kilobytes at a time, not a whole
    // image: the sender learns the card took a byte only when it read it.
    const int rcvbuf = 4096;
    ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    const sockaddr_in sa = addrOf(addr, port);
    if (::bind(m_listen, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0 || ::listen(m_listen, 4) != 0)
        return 0;
    m_tcpS = new Session(Session::Tcp);
    return boundPort(m_listen);
}

void SimCard::start()
{
    m_thread = std::thread([this] { run(); });
    attach(this);
}

bool SimCard::settled() const
{
    std::lock_guard<std::mutex> l(m_mx);
    // Bytes for the card still unread (a poll of the pseudo-terminal also
    // moves bytes still on their way through the line into it).
    // A due drop is an answer not yet given; a link the card no longer reads
    // holds nothing for it.
    if (m_dropAt >= 0 && m_dropAt <= peerMs())
        return false;
    QList<pollfd> fds;
    for (int fd : {m_wake[0], m_serialStalled ? -1 : m_master, m_udp, m_listen, m_tcpStalled ? -1 : m_tcp})
        if (fd >= 0)
            fds.append({fd, POLLIN, 0});
    if (::poll(fds.data(), nfds_t(fds.size()), 0) > 0)
        for (const pollfd &p : fds)
            // (a closed program end of the line alone is no input)
            if (p.revents & (p.fd == m_master ? POLLIN : POLLIN | POLLHUP | POLLERR))
                return false;
    // Checked after the links: the card sets it before it reads.
    if (m_busy || m_framePending)
        return false;
    // Answers written to the line may still be on their way to the program's
    // end; a poll of that end moves them into it.
    if (m_wroteSerial.exchange(false) && !m_tty.isEmpty()) {
        // Opening and polling the program's end by name makes the kernel move pending master
        // output into it; exchange(false) limits this to once per batch of writes.
        const int fd = ::open(m_tty.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 0);
            ::close(fd);
        }
    }
    // An answer queued for later does not keep the card from being settled; run() sends it when
    // its time comes.
    return m_due.isEmpty() || m_due.first().at > peerMs();
}

// Lets a ready answer held back by holdReady go out: the wake byte makes run() send m_held on its
// next pass. m_released stays set, so later starts are answered at once.
void SimCard::releaseReady()
{
    m_released = true;
    if (m_wake[1] >= 0)
        (void)::write(m_wake[1], "r", 1);
}

void SimCard::answer(Session &s, quint8 byte, qint64 after) { reply(s, QByteArray(1, char(byte)), after); }

// Sends due answers from the head of the queue, delivering each outside the lock. An entry due
// later at the head keeps all entries behind it waiting.
void SimCard::sendDue()
{
    for (;;) {
        Due d;
        {
            std::lock_guard<std::mutex> l(m_mx);
            if (m_due.isEmpty() || m_due.first().at > peerMs())
                return;
            d = m_due.takeFirst();
        }
        deliver(*d.s, d.bytes);
    }
}

// Marks the image finished for waitImage. Passing confirm false suppresses the 136, as for a
// program that has hung up.
void SimCard::endImage(Session &s, bool confirm)
{
    s.inImage = false;
    {
        std::lock_guard<std::mutex> l(m_mx);
        m_imageDone = true;
    }
    m_cv.notify_all();
    // a card closes a firmware image with 136 once it has stored it; a program
    // image gets no answer
    if (confirm && (m_b.confirm || s.firmware))
        answer(s, 136, m_b.storeMs);
}

// Every byte is first added to m_received. In image mode the bytes go to m_image until imageSize
// ends the image or closeAfter cuts the link. Otherwise frames are parsed from s.buf in a loop,
// each branch removing what it used, and the method returns whenever more bytes are needed.
void SimCard::feed(Session &s, const char *data, int n)
{
    {
        std::lock_guard<std::mutex> l(m_mx);
        m_received.append(data, n);
    }
    s.lastData = nowMs();
    if (s.inImage) {
        {
            std::lock_guard<std::mutex> l(m_mx);
            m_image.append(data, n);
        }
        s.imageBytes += n;
        // With imageSize 1000, an image holding 990 bytes that receives a 20-byte read ends
        // holding 1010, because the read is appended before the check.
        if (m_b.imageSize > 0 && s.imageBytes >= m_b.imageSize) {
            endImage(s);
            return;
        }
        // The readers never take bytes past closeAfter, so imageBytes lands on it exactly. UDP has
        // no link to drop and only stops collecting. With closeDelayMs the link is stalled (no
        // longer polled) and run() drops it at m_dropAt.
        if (m_b.closeAfter >= 0 && s.imageBytes >= m_b.closeAfter) {
            s.inImage = false;
            if (s.kind == Session::Udp)
                return;
            if (m_b.closeDelayMs > 0) {
                // The card stops reading and drops the link later.
                std::lock_guard<std::mutex> l(m_mx);
                (s.kind == Session::Tcp ? m_tcpStalled : m_serialStalled) = true;
                m_dropAt = peerMs() + m_b.closeDelayMs;
            } else {
                drop(s);
            }
        }
        return;
    }
    if (zeroPattern(s, data, n))
        return;
    s.buf.append(data, n);
    for (;;) {
        // After a 130 or 131 query, one 4 byte that follows is swallowed, whether it comes in this
        // read or a later one.
        if (s.skipClose && !s.buf.isEmpty()) {
            if (s.buf[0] == char(4))
                s.buf.remove(0, 1);
            s.skipClose = false;
        }
        // With no marker, only the last three bytes are kept, which is enough for a marker split
        // across reads: a read ending AA 55 AA keeps those three bytes, and a next read starting
        // with 55 completes it.
        const int sync = s.buf.indexOf(QByteArray::fromHex("AA55AA55"));
        if (sync < 0) {
            if (s.buf.size() > 3)
                s.buf = s.buf.right(3);
            return;
        }
        s.buf.remove(0, sync);
        // The header is 7 bytes: the four marker bytes, two address bytes and the command.
        if (s.buf.size() < 7)
            return;
        const int addr = quint8(s.buf[4]) * 256 + quint8(s.buf[5]);
        // A negative address makes the card accept every address; frames for other addresses are
        // consumed but neither answered nor recorded.
        const bool forMe = m_b.address < 0 || addr == m_b.address;
        const quint8 cmd = quint8(s.buf[6]);
        qint32 cardBaud;
        {
            std::lock_guard<std::mutex> l(m_mx);
            cardBaud = m_baud;
        }
        // When the line speed differs from the card's speed, only the marker is dropped and the
        // search resumes, except for the start commands 120 to 122 and 112, which are parsed at
        // any speed; cardBaud 0 turns the check off.
        if (s.kind == Session::Serial && cardBaud != 0 && lineSpeed() != cardBaud && cmd != 120 && cmd != 121
            && cmd != 122 && cmd != 112) {
            // Sent at another speed: the card sees noise.
            s.buf.remove(0, 4);
            continue;
        }
        if (recorded(cmd)) {
            // A recorded frame runs to the next marker. On serial or TCP a frame with no following
            // marker waits, and run() records it after 15 ms of quiet; a UDP datagram is complete,
            // so the rest of buf is the frame.
            const int next = s.buf.indexOf(kSync, 4);
            if (next < 0 && s.kind != Session::Udp)
                return; // the rest may still come; an idle line ends the frame
            const QByteArray frame = next < 0 ? s.buf : s.buf.left(next);
            s.buf.remove(0, int(frame.size()));
            if (forMe)
                record(frame);
            continue;
        }
        if (cmd == 130) {
            s.buf.remove(0, 7);
            s.skipClose = true;
            if (forMe) {
                QByteArray a;
                {
                    std::lock_guard<std::mutex> l(m_mx);
                    ++m_paramQueries;
                    a = m_b.params;
                    // With 10 parameter bytes and shortAnswer 4, only the first 4 are sent.
                    if (m_b.shortAnswer > 0)
                        a = a.left(m_b.shortAnswer);
                }
                reply(s, a);
            }
            continue;
        }
        // 125 stores a speed code that a later 124 applies, and 126 sets the lock when its
        // argument is 1; both are acknowledged with baudAck.
        if (cmd == 125 || cmd == 126) {
            if (s.buf.size() < 8)
                return;
            const quint8 arg = quint8(s.buf[7]);
            s.buf.remove(0, 8);
            if (!forMe)
                continue;
            {
                std::lock_guard<std::mutex> l(m_mx);
                if (cmd == 125)
                    m_pendingCode = arg;
                else
                    m_locked = arg == 1;
            }
            reply(s, m_b.baudAck);
            continue;
        }
        if (cmd == 124) {
            s.buf.remove(0, 7);
            if (!forMe)
                continue;
            std::lock_guard<std::mutex> l(m_mx);
            // Pending code 1 gives 115200, 2 gives 38400 and 3 gives 9600; other codes change
            // nothing. The code is cleared either way, so a second 124 needs a new 125.
            static const qint32 bauds[4] = {0, 115200, 38400, 9600};
            if (m_pendingCode >= 1 && m_pendingCode <= 3) {
                m_baud = bauds[m_pendingCode];
                ++m_switches;
            }
            m_pendingCode = 0;
            continue;
        }
        if (cmd == 131) {
            s.buf.remove(0, 7);
            s.skipClose = true;
            if (forMe) {
                {
                    std::lock_guard<std::mutex> l(m_mx);
                    ++m_queries;
                }
                QByteArray id;
                // Identity is type, versionHigh, versionLow: type 17 with version 2.5 gives 17 2
                // 5, and shortAnswer 2 cuts that to 17 2. A non-empty queryAnswer replaces the
                // whole answer, truncated or not.
                id.append(char(m_b.type)).append(char(m_b.versionHigh)).append(char(m_b.versionLow));
                if (m_b.shortAnswer > 0)
                    id = id.left(m_b.shortAnswer);
                if (!m_b.queryAnswer.isEmpty())
                    id = m_b.queryAnswer;
                reply(s, id);
            }
            continue;
        }
        if (cmd == 120 || cmd == 121 || cmd == 122 || cmd == 112) {
            if (s.buf.size() < 8)
                return;
            // The 8-byte start frame carries a parameter byte; m_header keeps its marker and
            // address. Whatever followed in the buffer is image data and is fed back through
            // feed() in image mode; for another address it is discarded.
            const QByteArray frame = s.buf.left(8);
            const QByteArray rest = s.buf.mid(8);
            s.buf.clear();
            if (!forMe)
                continue;
            {
                std::lock_guard<std::mutex> l(m_mx);
                m_cmd = cmd;
                ++m_starts;
                m_param = quint8(frame[7]);
                m_header = frame.left(6);
                m_image.clear();
                m_imageDone = false;
            }
            s.inImage = true;
            s.firmware = cmd == 112;
            s.imageBytes = 0;
            s.dgramIndex = 0;
            // readyAnswer is used if it is nonzero; otherwise a firmware start over serial gets 4
            // and any other start gets 3. With holdReady, the byte waits for releaseReady.
            quint8 ready = m_b.readyAnswer ? m_b.readyAnswer : quint8(s.firmware && s.kind == Session::Serial ? 4 : 3);
            if (m_b.holdReady && !m_released) {
                m_held = &s;
                m_heldByte = ready;
            } else {
                answer(s, ready);
            }
            if (!rest.isEmpty())
                feed(s, rest.constData(), int(rest.size()));
            return;
        }
        if (cmd == 128 || cmd == 119) {
            // WiFi card rename / pass phrase: length byte, text; confirmed with 136.
            if (s.buf.size() < 8 || s.buf.size() < 8 + quint8(s.buf[7]))
                return;
            s.buf.remove(0, 8 + quint8(s.buf[7]));
            if (forMe)
                answer(s, 136);
            continue;
        }
        // Any other command: kept in received(), nothing answered.
        s.buf.remove(0, 7);
    }
}

// The card drops the link: bytes still on their way are never read, so a
// connection is reset and a serial line goes dead.
void SimCard::drop(Session &s)
{
    std::lock_guard<std::mutex> l(m_mx);
    // With resetLink, a zero linger makes close send a reset instead of a clean end. Closing the
    // master ends the serial line, and the -1 keeps every later read away from it. Both branches
    // clear the stall, and the due drop is cleared too.
    if (s.kind == Session::Tcp && m_tcp >= 0) {
        if (m_b.resetLink) {
            const linger lg{1, 0};
            ::setsockopt(m_tcp, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
        }
        ::close(m_tcp);
        m_tcp = -1;
        m_tcpStalled = false;
    } else if (s.kind == Session::Serial && m_master >= 0) {
        ::close(m_master);
        m_master = -1;
        m_serialStalled = false;
    }
    m_dropAt = -1;
}

// A read takes what the link carries in 20 ms, between 1 byte and the amount wanted: 9600 bytes/s
// allows 192 bytes per read. Rate 0 reads everything wanted.
qint64 SimCard::pacedRead(qint64 want) const
{
    const int rate = m_b.bytesPerSecond;
    return rate > 0 ? qBound<qint64>(1, qint64(rate / 50), want) : want; // what the link carries in 20 ms
}

// Sleeps for the time n bytes take at the rate, so 192 bytes at 9600 bytes/s means 20 ms; the
// whole card loop is blocked meanwhile.
void SimCard::pace(ssize_t n) const
{
    if (m_b.bytesPerSecond > 0 && n > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(n) * 1000000 / m_b.bytesPerSecond));
}

// During an image with closeAfter, the read is limited so no byte past the cut is taken: with
// closeAfter 500 and 480 already in, at most 20 are read. After EIO, m_hungUp takes the master out
// of the poll set, and run() reads it directly every few milliseconds to notice when the program
// opens it again.
void SimCard::readSerial(char *buf, size_t size)
{
    if (m_master < 0)
        return;
    qint64 want = qint64(size);
    if (m_b.closeAfter >= 0 && m_serialS->inImage)
        want = qBound<qint64>(1, m_b.closeAfter - m_serialS->imageBytes, want);
    const ssize_t n = ::read(m_master, buf, size_t(pacedRead(want)));
    if (n > 0) {
        m_hungUp = false;
        if (m_b.echo) {
            // the line hands every byte straight back, before the card answers
            (void)::write(m_master, buf, size_t(n));
            m_wroteSerial = true;
        }
        feed(*m_serialS, buf, int(n));
        pace(n);
    } else if (n < 0 && errno == EIO) {
        // The program has closed the port and everything it wrote before is
        // read: an image in progress is complete (nobody is left to confirm
        // it to).
        if (m_serialS->inImage && m_serialS->imageBytes > 0)
            endImage(*m_serialS, false);
        m_serialS->inImage = false;
        m_hungUp = true;
    } else {
        m_hungUp = false; // open, nothing to read
    }
}

// Each pass builds the poll set from links that are not stalled or hung up and shortens the 200 ms
// timeout for a due drop, an image's idle end, a buffered frame, queued answers or a hung-up line.
// It then drops a stalled link, reads, sends due answers, closes a finished TCP link, ends idle
// images and records quiet frames. m_busy spans the pass so settled() never reports idle halfway
// through.
void SimCard::run()
{
    char buf[65536];
    while (!m_stop) {
        QList<pollfd> fds;
        fds.append({m_wake[0], POLLIN, 0});
        if (m_master >= 0 && !m_hungUp && !m_serialStalled)
            fds.append({m_master, POLLIN, 0});
        if (m_udp >= 0)
            fds.append({m_udp, POLLIN, 0});
        if (m_listen >= 0)
            fds.append({m_listen, POLLIN, 0});
        if (m_tcp >= 0 && !m_tcpStalled)
            fds.append({m_tcp, POLLIN, 0});
        int timeout = 200;
        if (m_dropAt >= 0)
            timeout = int(qBound<qint64>(0, m_dropAt - peerMs(), qint64(timeout)));
        for (Session *s : {m_serialS, m_tcpS, m_udpS})
            if (s && s->inImage && s->imageBytes > 0)
                timeout = qMin<int>(timeout, qMax<qint64>(1, s->lastData + m_b.idleMs - nowMs()));
        for (Session *s : {m_serialS, m_tcpS})
            if (s && !s->inImage && s->buf.size() >= 7)
                timeout = qMin(timeout, 5);
        {
            std::lock_guard<std::mutex> l(m_mx);
            if (!m_due.isEmpty())
                timeout = 1; // late answers wait for program time
        }
        if (m_hungUp)
            timeout = qMin(timeout, 2); // a closed end reports itself without end: looked at now and then
        ::poll(fds.data(), nfds_t(fds.size()), timeout);
        m_busy = true;
        if (m_dropAt >= 0 && peerMs() >= m_dropAt)
            drop(m_tcpStalled ? *m_tcpS : *m_serialS);
        if (m_hungUp)
            readSerial(buf, sizeof buf);
        for (const pollfd &p : fds) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // The wake pipe is drained completely; if releaseReady has been called, the held ready
            // answer goes out now.
            if (p.fd == m_wake[0]) {
                char drain[16];
                while (::read(m_wake[0], drain, sizeof drain) > 0) {
                }
                if (m_released && m_held) {
                    answer(*m_held, m_heldByte);
                    m_held = nullptr;
                }
                continue;
            } else if (p.fd == m_master) {
                readSerial(buf, sizeof buf);
            } else if (p.fd == m_udp) {
                socklen_t len = sizeof m_udpS->peer;
                const ssize_t n = ::recvfrom(m_udp, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&m_udpS->peer), &len);
                if (n <= 0)
                    continue;
                {
                    std::lock_guard<std::mutex> l(m_mx);
                    m_dgrams.append(int(n));
                }
                if (m_udpS->inImage) {
                    feed(*m_udpS, buf, int(n));
                    const int idx = m_udpS->dgramIndex++;
                    // The piece that completes a firmware image is answered
                    // only by the 136 that closes the image (endImage).
                    const bool firmwareDone = m_udpS->firmware && !m_udpS->inImage && m_b.imageSize > 0
                                              && m_udpS->imageBytes >= m_b.imageSize;
                    // During an image each datagram is answered with 128 by default; chunkAnswerAt
                    // overrides by piece index, a negative value meaning no answer. The piece at
                    // dropChunkAnswer and the piece completing a firmware image get none unless
                    // mapped: with chunkAnswerAt mapping 2 to 129, pieces 0 and 1 get 128 and
                    // piece 2 gets 129.
                    const int reply = m_b.chunkAnswerAt.value(idx, idx == m_b.dropChunkAnswer || firmwareDone ? -1 : 128);
                    if (reply >= 0) {
                        answer(*m_udpS, quint8(reply));
                        std::lock_guard<std::mutex> l(m_mx);
                        ++m_chunkAnswers;
                    }
                } else {
                    // Outside an image each datagram is parsed on its own, and bytes left over
                    // from an earlier one are discarded.
                    m_udpS->buf.clear();
                    feed(*m_udpS, buf, int(n));
                }
            } else if (p.fd == m_listen) {
                // A new connection replaces the current one with a fresh session, so a partial
                // frame or image on the old one is lost.
                const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) {
                    std::lock_guard<std::mutex> l(m_mx);
                    if (m_tcp >= 0)
                        ::close(m_tcp);
                    m_tcp = c;
                    m_tcpStalled = m_closeWhenAnswered = false;
                    *m_tcpS = Session(Session::Tcp);
                    ++m_connections;
                }
            } else if (p.fd == m_tcp) {
                // A card that will drop the link reads no byte beyond that point.
                qint64 want = sizeof buf;
                if (m_b.closeAfter >= 0 && m_tcpS->inImage)
                    want = qBound<qint64>(1, m_b.closeAfter - m_tcpS->imageBytes, want);
                const ssize_t n = ::recv(m_tcp, buf, size_t(pacedRead(want)), 0);
                if (n > 0) {
                    feed(*m_tcpS, buf, int(n));
                    pace(n);
                } else {
                    // The peer has closed (0) or failed (negative); an image already under way
                    // ends without any confirmation. On a clean end with keepOpen, or with an
                    // answer still queued for TCP, the socket is kept but no longer read;
                    // otherwise it is closed at once.
                    std::lock_guard<std::mutex> l(m_mx);
                    if (m_tcpS->inImage && m_tcpS->imageBytes > 0) {
                        m_tcpS->inImage = false;
                        m_imageDone = true;
                        m_cv.notify_all();
                    }
                    const bool answerDue = std::any_of(m_due.begin(), m_due.end(), [this](const Due &d) { return d.s == m_tcpS; });
                    if (n == 0 && (m_b.keepOpen || answerDue)) {
                        // The program's end of the data: the card stays
                        // connected, or closes once its answers are out.
                        m_tcpStalled = true;
                        m_closeWhenAnswered = !m_b.keepOpen;
                    } else {
                        ::close(m_tcp);
                        m_tcp = -1;
                    }
                }
            }
        }
        sendDue();
        // The stalled connection is closed only once no queued answer for it remains, so a delayed
        // answer still goes out before the close.
        if (m_closeWhenAnswered) {
            std::lock_guard<std::mutex> l(m_mx);
            if (std::none_of(m_due.begin(), m_due.end(), [this](const Due &d) { return d.s == m_tcpS; })) {
                if (m_tcp >= 0)
                    ::close(m_tcp);
                m_tcp = -1;
                m_tcpStalled = m_closeWhenAnswered = false;
            }
        }
        // An image that has had data and then idleMs of quiet is ended through endImage.
        for (Session *s : {m_serialS, m_tcpS, m_udpS})
            if (s && s->inImage && s->imageBytes > 0 && nowMs() - s->lastData >= m_b.idleMs)
                endImage(*s);
        // A recorded frame with no following marker waits while data came in under 15 ms ago, then
        // is recorded whole; m_framePending keeps settled() false until then.
        bool pending = false;
        for (Session *s : {m_serialS, m_tcpS})
            if (s && !s->inImage && s->buf.size() >= 7 && s->buf.startsWith(kSync) && recorded(quint8(s->buf[6]))) {
                if (nowMs() - s->lastData < 15) {
                    pending = true;
                    continue;
                }
                const int addr = quint8(s->buf[4]) * 256 + quint8(s->buf[5]);
                if (m_b.address < 0 || addr == m_b.address)
                    record(s->buf);
                s->buf.clear();
            }
        m_framePending = pending;
        m_busy = false;
    }
}

// m_imageDone is reset only by a start command, so an image that has already finished satisfies
// the wait at once.
bool SimCard::waitImage(int ms)
{
    std::unique_lock<std::mutex> l(m_mx);
    return m_cv.wait_for(l, std::chrono::milliseconds(ms), [this] { return m_imageDone; });
}

// Checks every millisecond instead of waiting on m_cv, since feed() sends no notification when
// bytes arrive; the count covers all bytes in m_received from every link.
bool SimCard::waitReceived(int bytes, int ms)
{
    const qint64 end = nowMs() + ms;
    while (nowMs() < end) {
        {
            std::lock_guard<std::mutex> l(m_mx);
            if (m_received.size() >= bytes)
                return true;
        }
        ::usleep(1000);
    }
    return false;
}

// Each accessor copies under the lock, so the test thread reads consistent values while the card
// thread runs.
QByteArray SimCard::image() const { std::lock_guard<std::mutex> l(m_mx); return m_image; }
QByteArray SimCard::received() const { std::lock_guard<std::mutex> l(m_mx); return m_received; }
quint8 SimCard::startCommand() const { std::lock_guard<std::mutex> l(m_mx); return m_cmd; }
quint8 SimCard::startParameter() const { std::lock_guard<std::mutex> l(m_mx); return m_param; }
QByteArray SimCard::startHeader() const { std::lock_guard<std::mutex> l(m_mx); return m_header; }
int SimCard::queries() const { std::lock_guard<std::mutex> l(m_mx); return m_queries; }
int SimCard::chunkAnswers() const { std::lock_guard<std::mutex> l(m_mx); return m_chunkAnswers; }
QList<int> SimCard::datagramSizes() const { std::lock_guard<std::mutex> l(m_mx); return m_dgrams; }
int SimCard::connections() const { std::lock_guard<std::mutex> l(m_mx); return m_connections; }
int SimCard::startCommands() const { std::lock_guard<std::mutex> l(m_mx); return m_starts; }
QList<CardFrame> SimCard::frames() const { std::lock_guard<std::mutex> l(m_mx); return m_frames; }
qint32 SimCard::baud() const { std::lock_guard<std::mutex> l(m_mx); return m_baud; }
int SimCard::baudSwitches() const { std::lock_guard<std::mutex> l(m_mx); return m_switches; }
bool SimCard::baudLocked() const { std::lock_guard<std::mutex> l(m_mx); return m_locked; }
int SimCard::paramQueries() const { std::lock_guard<std::mutex> l(m_mx); return m_paramQueries; }

// Woken by record(); returns once m_frames holds at least count frames, or false after ms
// milliseconds.
bool SimCard::waitFrames(int count, int ms) const
{
    std::unique_lock<std::mutex> l(m_mx);
    return m_cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_frames.size() >= count; });
}

} // namespace zxpeer
