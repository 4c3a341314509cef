// Program delivery against the simulated card on loopback: a 1 MB image over
// TCP and over UDP with its chunk answers, and over a pseudo-terminal.
#include "app/globals.h"
#include "comm/SendNewData.h"
#include "comm/clsSetting.h"
#include "comm/commhost.h"
#include "comm/mdlSocketAPI.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/serial.h"
#include "platform/socket.h"

// The simulated card is a test peer; the benchmark builds it in.
#include "peers/SimCard.cpp"

#include <QCoreApplication>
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
    zx::CurScreen = 0;
    auto &r = zx::Settings.ScreenTable[0];
    r.InUse = 1;
    r.PC = 1;
    r.CurType = 86; // 4 MB of memory
    r.LedSM = 7.0f;
    zx::Settings.SendMode = 1; // no success box
}

void deliver(benchmark::State &state, zxpeer::SimCard &card, const QByteArray &img)
{
    for (auto _ : state) {
        const zx::Delivery d = zx::SendNewData(QStringLiteral("bench"));
        if (d != zx::Delivery::Confirmed && d != zx::Delivery::Sent) {
            state.SkipWithError("delivery failed");
            break;
        }
        if (!card.waitImage(3000) || card.image().size() != img.size()) {
            state.SkipWithError("image incomplete");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * img.size());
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
    auto &r = zx::Settings.ScreenTable[0];
    r.Type = 2;
    r.NMODE = 0;
    r.STIP = QStringLiteral("127.0.0.1");
    r.STPORT = QString::number(card.listenTcp());
    card.start();
    deliver(state, card, img);
}
BENCHMARK(BM_DeliverTcp1M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeliverUdp1M(benchmark::State &state)
{
    const QByteArray img = image1M();
    prepare(img);
    zxpeer::SimCard card(fastCard());
    zx::net::setLocalAddressSource([] { return QList<zx::net::LocalAddress>{{0x7F000009u, 0xFFFFFFFFu}}; });
    auto &r = zx::Settings.ScreenTable[0];
    r.Type = 2;
    r.NMODE = 2;
    zx::Endpoints().cardPort = QString::number(card.listenUdp(QStringLiteral("127.0.0.9")));
    card.start();
    deliver(state, card, img);
}
BENCHMARK(BM_DeliverUdp1M)->Unit(benchmark::kMillisecond)->UseRealTime();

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
BENCHMARK(BM_DeliverSerial1M)->Unit(benchmark::kMillisecond)->UseRealTime();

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
