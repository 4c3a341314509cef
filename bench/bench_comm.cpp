// Program delivery against the simulated card on loopback: a 1 MB image over
// TCP and over UDP with its chunk answers, and over a pseudo-terminal. Over
// TCP and UDP each round also times a plain socket sender that speaks the same
// conversation with the same chunk sizes (start command, ready answer, the
// chunks, the chunk answers), and prints delivery / raw as raw_ratio.
#include "app/globals.h"
#include "project/CurrentProject.h"
#include "comm/SendNewData.h"
#include "comm/clsSetting.h"
#include "comm/commhost.h"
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
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QByteArray image1M()
{
    QByteArray a(1 << 20, '\0');
    for (int i = 0; i < a.size(); ++i)
        a[i] = char((i * 131) >> 3);
    return a;
}

void prepare(const QByteArray &img)
{
    zx::comm::resetHost();
    auto &h = zx::comm::host();
    h.message = [](const QString &, zx::comm::Icon) {};
    h.areaCount = [] { return 1; };
    zx::comm::compiler().MakeNewData = [img](QByteArray &a) { a = img; };
    zx::comm::compiler().CountMem = [](int) { return 0.0; };
    zx::Settings = zx::LedSettings{};
    zx::currentProject().clearScreens();
    zx::setCurScreen(0);
    auto &r = zx::projectScreen(0);
    r.InUse = 1;
    r.PC = 1;
    r.CurType = 86; // 4 MB of memory
    r.LedSM = 7.0f;
    zx::Settings.SendMode = 1; // no success box
}

// A plain socket sender: the start bytes the delivery sent, the card's ready
// answer, then the image in chunks of `chunk` bytes, each datagram chunk but
// the last waiting for its answer. Returns false on any failure.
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
            if (k <= 0)
                ok = false;
            else if (udp && k != n)
                ok = false;
            else {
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
        if (udp && at + n < img.size())
            answer();
    }
    ::close(fd);
    return ok;
}

struct Link {
    bool udp = false;
    quint32 addr = 0x7F000001u;
    quint16 port = 0;
    int chunk = 1460;
};

void deliver(benchmark::State &state, zxpeer::SimCard &card, const QByteArray &img, const Link *raw = nullptr)
{
    QByteArray start;
    double deliverySecs = 0, rawSecs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const zx::Delivery d = zx::SendNewData(QStringLiteral("bench"));
        if (d != zx::Delivery::Confirmed && d != zx::Delivery::Sent) {
            state.SkipWithError("delivery failed");
            break;
        }
        if (!card.waitImage(3000) || card.image().size() != img.size()) {
            state.SkipWithError("image incomplete");
            break;
        }
        const double secs = double(t.nsecsElapsed()) / 1e9;
        deliverySecs += secs;
        state.SetIterationTime(secs);
        if (!raw)
            continue;
        if (start.isEmpty()) {
            // what the delivery sent before the image
            const QByteArray all = card.received();
            start = raw->udp ? all.left(card.datagramSizes().value(0)) : all.left(all.size() - img.size());
        }
        t.restart();
        if (!rawSend(raw->udp, raw->addr, raw->port, start, img, raw->chunk) || !card.waitImage(3000)
            || card.image() != img) {
            state.SkipWithError("raw sender failed");
            break;
        }
        rawSecs += double(t.nsecsElapsed()) / 1e9;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * img.size());
    if (raw && deliverySecs > 0)
        state.counters["raw_ratio"] = rawSecs / deliverySecs; // delivery speed / raw speed
}

zxpeer::CardBehaviour fastCard()
{
    zxpeer::CardBehaviour b;
    b.imageSize = 1 << 20; // the card knows the length and ends the image at once
    return b;
}

void BM_DeliverTcp1M(benchmark::State &state)
{
    const QByteArray img = image1M();
    prepare(img);
    zxpeer::SimCard card(fastCard());
    auto &r = zx::projectScreen(0);
    r.Type = 2;
    r.NMODE = 0;
    r.STIP = QStringLiteral("127.0.0.1");
    const quint16 port = card.listenTcp();
    r.STPORT = QString::number(port);
    card.start();
    const Link raw{false, 0x7F000001u, port, 1460};
    deliver(state, card, img, &raw);
}
BENCHMARK(BM_DeliverTcp1M)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_DeliverUdp1M(benchmark::State &state)
{
    const QByteArray img = image1M();
    prepare(img);
    zxpeer::SimCard card(fastCard());
    zx::net::setLocalAddressSource([] { return QList<zx::net::LocalAddress>{{0x7F000009u, 0xFFFFFFFFu}}; });
    auto &r = zx::projectScreen(0);
    r.Type = 2;
    r.NMODE = 2;
    const quint16 port = card.listenUdp(QStringLiteral("127.0.0.9"));
    zx::Endpoints().cardPort = QString::number(port);
    card.start();
    const Link raw{true, 0x7F000009u, port, 1458};
    deliver(state, card, img, &raw);
}
BENCHMARK(BM_DeliverUdp1M)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_DeliverSerial1M(benchmark::State &state)
{
    const QByteArray img = image1M();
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
