// Program delivery on loopback: an image of 1 MB and of 4 MB (a large card's
// program) over TCP and over UDP to a
// receiver that only reads (it answers the start command with 3 and, over
// UDP, every datagram with 128, which the delivery waits for), and over a
// pseudo-terminal to the simulated card (1 MB). Over TCP and UDP each round also
// times a plain socket sender that speaks the same conversation with the same
// pieces to the same receiver, and prints delivery speed / raw speed as
// raw_ratio.
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "comm/SendNewData.h"
#include "comm/clsSetting.h"
#include "comm/commhost.h"
#include "peers/CommUiDoubles.h"
#include "peers/CompileEntryDoubles.h"
#include "comm/mdlSocketAPI.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/serial.h"
#include "platform/socket.h"

// The simulated card is a test peer; the benchmark builds it in.
#include "peers/PeerClock.cpp"
#include "peers/SimCard.cpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The project whose screen 0 the deliveries send.
zx::ProjectModel &project()
{
    static zx::ProjectModel *const model = new zx::ProjectModel;
    return *model;
}

QByteArray imageOf(int megabytes)
{
    QByteArray a(megabytes << 20, '\0');
    for (int i = 0; i < a.size(); ++i)
        a[i] = char((i * 131) >> 3);
    return a;
}

// The bench's stand-in for the compiler: hands out the image prepared.
zxpeer::FixedCompileEntry &benchCompiler()
{
    static zxpeer::FixedCompileEntry compiler;
    return compiler;
}

void prepare(const QByteArray &img)
{
    // Boxes and statuses are recorded, not shown.
    static zxpeer::RecordingCommUi ui;
    ui = zxpeer::RecordingCommUi{};
    zx::comm::setCommUi(&ui);
    benchCompiler().image = img;
    benchCompiler().memory = 0.0;
    zx::Settings = zx::LedSettings{};
    project().clearScreens();
    project().setCurrentScreen(0);
    auto &r = project().screen(0);
    r.InUse = 1;
    r.PC = 1;
    r.CurType = 86; // 4 MB of memory
    r.LedSM = 7.0f;
    zx::Settings.SendMode = 1; // no success box
}

// A receiver that only reads. It answers a start command (8 bytes starting
// AA 55 AA 55) with 3 and, over UDP, every other datagram with 128; over TCP
// it reads to the sender's end and closes. An image is complete when
// `expect` bytes after the start command are in (over TCP, at the sender's end).
class PlainReceiver {
public:
    explicit PlainReceiver(qint64 expect) : m_expect(expect) {}
    ~PlainReceiver()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 listen(bool udp, quint32 addr)
    {
        m_udp = udp;
        m_fd = ::socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(addr);
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || (!udp && ::listen(m_fd, 4) != 0))
            return 0;
        socklen_t len = sizeof sa;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len);
        m_thread = std::thread([this] { m_udp ? runUdp() : runTcp(); });
        return ntohs(sa.sin_port);
    }
    // Waits for the next complete image; false after ms.
    bool waitImage(int ms)
    {
        std::unique_lock<std::mutex> l(m_mx);
        const bool ok = m_cv.wait_for(l, std::chrono::milliseconds(ms), [this] { return m_images > 0; });
        if (ok)
            --m_images;
        return ok;
    }

private:
    static bool readable(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 50) == 1;
    }
    void complete()
    {
        {
            std::lock_guard<std::mutex> l(m_mx);
            ++m_images;
        }
        m_cv.notify_all();
    }
    void runTcp()
    {
        std::vector<char> buf(1 << 16);
        while (!m_stop) {
            if (!readable(m_fd))
                continue;
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                continue;
            qint64 got = 0;
            bool answered = false;
            for (;;) {
                const ssize_t n = ::recv(c, buf.data(), buf.size(), 0);
                if (n <= 0)
                    break;
                got += n;
                if (!answered && got >= 8) {
                    answered = true;
                    ::send(c, "\x03", 1, MSG_NOSIGNAL);
                }
            }
            ::close(c);
            if (got - 8 == m_expect)
                complete();
        }
    }
    void runUdp()
    {
        char buf[2048];
        qint64 got = 0;
        while (!m_stop) {
            if (!readable(m_fd))
                continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n <= 0)
                continue;
            const bool start = n == 8 && std::memcmp(buf, "\xAA\x55\xAA\x55", 4) == 0;
            if (start)
                got = 0;
            else
                got += n;
            const char a = start ? 3 : char(128);
            ::sendto(m_fd, &a, 1, 0, reinterpret_cast<sockaddr *>(&from), len);
            if (!start && got == m_expect)
                complete();
        }
    }

    const qint64 m_expect;
    bool m_udp = false;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mx;
    std::condition_variable m_cv;
    int m_images = 0;
};

// A plain socket sender: the start command, the receiver's ready answer,
// then the image in pieces of `chunk` bytes, each datagram waiting for its
// answer; a connection ends with the sender's close and the receiver's.
// Returns false on any failure.
bool rawSend(bool udp, quint32 addr, quint16 port, const QByteArray &start, const QByteArray &img, int chunk)
{
    const int fd = ::socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(addr);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0;
    auto sendAll = [&](const char *p, qsizetype n) {
        while (ok && n > 0) {
            const ssize_t k = ::send(fd, p, size_t(n), MSG_NOSIGNAL);
            if (k <= 0 || (udp && k != n)) {
                ok = false;
            } else {
                p += k;
                n -= k;
            }
        }
    };
    auto answer = [&] {
        char b[64];
        pollfd pf{fd, POLLIN, 0};
        ok = ok && ::poll(&pf, 1, 2000) == 1 && ::recv(fd, b, sizeof b, 0) > 0;
    };
    sendAll(start.constData(), start.size());
    answer();
    for (qsizetype at = 0; ok && at < img.size(); at += chunk) {
        const qsizetype n = qMin<qsizetype>(chunk, img.size() - at);
        sendAll(img.constData() + at, n);
        if (udp)
            answer();
    }
    if (ok && !udp) {
        ::shutdown(fd, SHUT_WR);
        char b[64];
        pollfd pf{fd, POLLIN, 0};
        ok = ::poll(&pf, 1, 5000) == 1 && ::recv(fd, b, sizeof b, 0) == 0;
    }
    ::close(fd);
    return ok;
}

// The delivery and the raw sender in turns, to the same plain receiver.
void deliverPlain(benchmark::State &state, PlainReceiver &rx, bool udp, quint32 addr, quint16 port, int chunk,
                  const QByteArray &img)
{
    const QByteArray start = QByteArray::fromHex("AA55AA5500007804");
    double deliverySecs = 0, rawSecs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const zx::Delivery d = zx::SendNewData(project(), benchCompiler(), QStringLiteral("bench"));
        const double secs = double(t.nsecsElapsed()) / 1e9;
        if ((d != zx::Delivery::Confirmed && d != zx::Delivery::Sent) || !rx.waitImage(3000)) {
            state.SkipWithError("delivery failed");
            break;
        }
        deliverySecs += secs;
        state.SetIterationTime(secs);
        t.restart();
        const bool ok = rawSend(udp, addr, port, start, img, chunk);
        const double raw = double(t.nsecsElapsed()) / 1e9;
        if (!ok || !rx.waitImage(3000)) {
            state.SkipWithError("raw sender failed");
            break;
        }
        rawSecs += raw;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * img.size());
    if (deliverySecs > 0)
        state.counters["raw_ratio"] = rawSecs / deliverySecs; // delivery speed / raw speed
}

// The simulated card (serial).
void deliver(benchmark::State &state, zxpeer::SimCard &card, const QByteArray &img)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const zx::Delivery d = zx::SendNewData(project(), benchCompiler(), QStringLiteral("bench"));
        if (d != zx::Delivery::Confirmed && d != zx::Delivery::Sent) {
            state.SkipWithError("delivery failed");
            break;
        }
        if (!card.waitImage(3000) || card.image().size() != img.size()) {
            state.SkipWithError("image incomplete");
            break;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * img.size());
}

zxpeer::CardBehaviour fastCard()
{
    zxpeer::CardBehaviour b;
    b.imageSize = 1 << 20; // the card knows the length and ends the image at once
    return b;
}

// The argument is the image's size in MB.
void BM_DeliverTcp(benchmark::State &state)
{
    const QByteArray img = imageOf(int(state.range(0)));
    prepare(img);
    PlainReceiver rx(img.size());
    const quint16 port = rx.listen(false, 0x7F000001u);
    auto &r = project().screen(0);
    r.Type = 2;
    r.NMODE = 0;
    r.STIP = QStringLiteral("127.0.0.1");
    r.STPORT = QString::number(port);
    deliverPlain(state, rx, false, 0x7F000001u, port, 1460, img);
}
BENCHMARK(BM_DeliverTcp)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_DeliverUdp(benchmark::State &state)
{
    const QByteArray img = imageOf(int(state.range(0)));
    prepare(img);
    PlainReceiver rx(img.size());
    zx::net::setLocalAddressSource([] { return QList<zx::net::LocalAddress>{{0x7F000009u, 0xFFFFFFFFu}}; });
    auto &r = project().screen(0);
    r.Type = 2;
    r.NMODE = 2;
    const quint16 port = rx.listen(true, 0x7F000009u);
    zx::Endpoints().cardPort = QString::number(port);
    deliverPlain(state, rx, true, 0x7F000009u, port, 1458, img);
}
BENCHMARK(BM_DeliverUdp)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_DeliverSerial1M(benchmark::State &state)
{
    const QByteArray img = imageOf(1);
    prepare(img);
    zxpeer::SimCard card(fastCard());
    zx::serial::setDeviceLister([] { return QStringList(); });
    zx::ini::write(zx::folder::inProgramFolder(QStringLiteral("LedCfg.ini")), QStringLiteral("Ports"),
                   QStringLiteral("COM1"), card.openSerial());
    zx::Settings.Port = 1;
    zx::AutoMode = 1;
    card.start();
    deliver(state, card, img);
}
BENCHMARK(BM_DeliverSerial1M)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    zx::folder::setProgramFolder(home.path());
    clsSetting::InstallFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
