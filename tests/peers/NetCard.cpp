/*
 * Simulates a network card on a loopback UDP socket. listen binds the socket, start launches run
 * on its own thread and registers the card with attach, and the destructor detaches it before
 * stopping the thread. run answers each datagram from a loopback sender according to its content,
 * copying the test's answers under m_mx and sending them outside the lock. m_busy is true while a
 * received datagram is being handled, which lets settled tell whether the card has anything
 * waiting or in hand.
 */
#include "peers/NetCard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace zxpeer {

namespace {
int boundUdp(const QString &addr, quint16 port, quint16 *bound)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (::inet_pton(AF_INET, addr.toLatin1().constData(), &sa.sin_addr) != 1
        || (ntohl(sa.sin_addr.s_addr) >> 24) != 127 // loopback only
        || ::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    if (bound)
        *bound = ntohs(sa.sin_port);
    return fd;
}
} // namespace

QByteArray SearchAnswer::bytes() const
{
    // Starts as 63 zero bytes; offsets 6 to 9 and 26 to 31 are never filled.
    QByteArray b(63, '\0');
    b.replace(0, 6, mac.left(6));
    b.replace(10, 4, mask.left(4));
    b.replace(14, 4, gate.left(4));
    b.replace(18, 4, dns1.left(4));
    b.replace(22, 4, dns2.left(4));
    // Replaces exactly as many bytes as it inserts, at most 24, so the domain keeps the buffer 63
    // bytes long.
    b.replace(32, qMin<int>(domain.size(), 24), domain.left(24));
    b.replace(56, 4, server.left(4));
    // Big-endian: port 8080 becomes 1F 90.
    b[60] = char(port >> 8);
    b[61] = char(port & 0xFF);
    // An explicit nameLength lets a test claim a length other than the name's, for example 5 with
    // a 2-byte name.
    b[62] = char(nameLength >= 0 ? nameLength : name.size());
    // Sizes 62 and 63 cut the answer short; any other size appends the name, so the name "AB"
    // gives 65 bytes.
    if (size == 62 || size == 63)
        return b.left(size);
    return b + name;
}

NetCard::NetCard() = default;

NetCard::~NetCard()
{
    // Detached before the thread stops, the reverse of start's order.
    detach(this);
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_fd, m_stranger})
        if (fd >= 0)
            ::close(fd);
}

quint16 NetCard::listen(const QString &addr, quint16 port)
{
    quint16 bound = 0;
    m_fd = boundUdp(addr, port, &bound);
    // 0 means the socket could not be bound.
    return m_fd < 0 ? 0 : bound;
}

void NetCard::start()
{
    m_thread = std::thread([this] { run(); });
    attach(this);
}

bool NetCard::settled() const
{
    pollfd p{m_fd, POLLIN, 0};
    if (m_fd >= 0 && ::poll(&p, 1, 0) > 0)
        return false;
    return !m_busy; // checked after the socket: set before the card reads
}

void NetCard::setProbeAnswers(const QList<QByteArray> &answers)
{
    std::lock_guard<std::mutex> l(m_mx);
    m_probeAnswers = answers;
}

void NetCard::setConfigAnswer(const QByteArray &answer)
{
    std::lock_guard<std::mutex> l(m_mx);
    m_configAnswer = answer;
}

void NetCard::setIdentity(quint8 type, quint8 versionHigh, quint8 versionLow)
{
    std::lock_guard<std::mutex> l(m_mx);
    m_identity = QByteArray() + char(type) + char(versionHigh) + char(versionLow);
}

bool NetCard::setStranger(const QString &addr, const QByteArray &answer)
{
    std::lock_guard<std::mutex> l(m_mx);
    // The stranger socket is made once, on a free port; later calls only change the answer, and
    // addr is then ignored.
    if (m_stranger < 0)
        m_stranger = boundUdp(addr, 0, nullptr);
    m_strangerAnswer = answer;
    return m_stranger >= 0;
}

int NetCard::probes() const
{
    std::lock_guard<std::mutex> l(m_mx);
    return m_probes;
}

QList<QByteArray> NetCard::configFrames() const
{
    std::lock_guard<std::mutex> l(m_mx);
    return m_configFrames;
}

bool NetCard::waitConfigFrames(int count, int ms) const
{
    std::unique_lock<std::mutex> l(m_mx);
    return m_cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_configFrames.size() >= count; });
}

void NetCard::run()
{
    char buf[2048];
    while (!m_stop) {
        // Cleared at each turn, so it is true only from the moment a datagram is ready until its
        // answers have gone out.
        m_busy = false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        m_busy = true;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n <= 0)
            continue;
        const QByteArray d(buf, int(n));
        // Answers go back only to loopback senders.
        if ((ntohl(from.sin_addr.s_addr) >> 24) != 127)
            continue;
        auto sendBack = [&](int fd, const QByteArray &a) {
            if (fd >= 0 && !a.isEmpty())
                ::sendto(fd, a.constData(), size_t(a.size()), 0, reinterpret_cast<const sockaddr *>(&from), sizeof from);
        };
        QList<QByteArray> answers;
        QByteArray config, stranger;
        int strangerFd = -1;
        bool isConfig = false;
        {
            std::lock_guard<std::mutex> l(m_mx);
            // Each probe counts toward probes() and gets every set answer in order, which may be
            // none at all.
            if (d == "qvk") {
                ++m_probes;
                answers = m_probeAnswers;
            } else if (d.size() >= 7 && d.startsWith(QByteArray::fromHex("AA55AA55")) && quint8(d[6]) == 127) {
                isConfig = true;
                config = m_configAnswer;
                stranger = m_strangerAnswer;
                strangerFd = m_stranger;
            } else if (d.size() >= 7 && d.startsWith(QByteArray::fromHex("AA55AA55")) && quint8(d[6]) == 131) {
                answers << m_identity;
            }
        }
        // The settings frame is recorded only after the answers are sent, so a waitConfigFrames
        // that returns knows the answer has already gone out.
        if (isConfig) {
            if (strangerFd >= 0) {
                sendBack(strangerFd, stranger);
                ::usleep(20000); // the stranger's datagram arrives first
            }
            // An empty m_configAnswer is skipped by sendBack, which keeps the card silent.
            sendBack(m_fd, config);
            {
                std::lock_guard<std::mutex> l(m_mx);
                m_configFrames << d;
            }
            m_cv.notify_all();
        }
        // Datagrams of any other kind get no answer.
        for (const QByteArray &a : answers)
            sendBack(m_fd, a);
    }
}

} // namespace zxpeer
