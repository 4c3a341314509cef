// The relay client library on loopback: an upload of 1 MB reaching the relay
// server, and 10,000 status pushes raised as events on the caller's thread.
#include "libs/relayclient/IGPRSClient.h"
#include "peers/RelayServer.h"
#include "platform/com/client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zx::com;
using namespace zx::qvk;
using zxpeer::RelayServer;

namespace {

// Counts the client's events, which pumpUntil polls. loggedIn becomes true only when the login
// result code is 1, and it turns false again on any later login event.
class Counter final : public GPRSClientSink {
public:
    int statuses = 0;
    int results = 0;
    bool loggedIn = false;
    HRESULT evtStatusChanged(const QString &, quint8) override { ++statuses; return S_OK; }
    HRESULT evtOperateResult(qint32, qint32) override { ++results; return S_OK; }
    HRESULT evtLogin(quint8 r, quint8, quint8, quint8) override { loggedIn = r == 1; return S_OK; }
};

// Processes Qt events until pred holds or 20,000 ms pass. It returns the same way in both cases,
// so callers must check the condition again themselves.
template <class Pred>
void pumpUntil(Pred pred)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A logged-in client of a fresh relay server.
struct Session {
    RelayServer server;
    ComPtr<IGPRSClient> client;
    ComPtr<IConnectionPoint> cp;
    std::uint32_t cookie = 0;
    Counter sink;

    // The account and its device 0701 are registered before the client logs in. The sink is
    // advised before Connect so that the login event reaches it. Returns false if the server does
    // not start, the instance cannot be created, Connect reports a nonzero r, or no successful
    // login arrives within 20 s.
    bool open()
    {
        if (!server.start())
            return false;
        RelayServer::Account a;
        a.code = QStringLiteral("bench");
        a.password = QStringLiteral("pw");
        a.devices = QStringList{QStringLiteral("0701")};
        server.addAccount(a);
        RelayServer::Device d;
        d.number = QStringLiteral("0701");
        server.addDevice(d);
        if (failed(createInstance(CLSID_GPRSClient, &client)))
            return false;
        ComPtr<IConnectionPointContainer> cpc;
        client.as(&cpc);
        cpc->FindConnectionPoint(IGPRSClientEvents::iid, cp.put());
        cp->Advise(&sink, &cookie);
        qint32 r = -1;
        client->Connect(QStringLiteral("127.0.0.1"), server.port(), &r);
        client->Login(QStringLiteral("bench"), QStringLiteral("pw"));
        pumpUntil([&] { return sink.loggedIn; });
        return r == 0 && sink.loggedIn;
    }
    // Unadvises only when a connection point was obtained, using the cookie Advise filled in.
    ~Session()
    {
        if (cp)
            cp->Unadvise(cookie);
    }
};

void BM_Upload1M(benchmark::State &state)
{
    Session s;
    if (!s.open()) {
        state.SkipWithError("no session");
        return;
    }
    const QByteArray program(1 << 20, 'P');
    // Starts from the frames already recorded during login, so each iteration waits for the count
    // to rise by one more.
    int frames = s.server.frames().size();
    for (auto _ : state) {
        s.client->UploadDeviceData(program, program.size(), QStringLiteral("0701"), DT_DATA, QString(), QString());
        s.server.waitForFrames(++frames, 20000); // recorded by the server
    }
    // Each iteration sends 1 << 20 = 1,048,576 bytes, so three iterations report 3,145,728 bytes.
    state.SetBytesProcessed(state.iterations() * program.size());
}
BENCHMARK(BM_Upload1M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StatusPushes10k(benchmark::State &state)
{
    Session s;
    if (!s.open()) {
        state.SkipWithError("no session");
        return;
    }
    // Built once, outside the timed loop: 10,000 frames of type 2, each with the 6-byte payload
    // 0x01 0x04 followed by "0701", sent with one sendRaw.
    QByteArray pushes;
    for (int i = 0; i < 10000; ++i)
        pushes += RelayServer::frame(2, QByteArray("\x01\x04" "0701", 6));
    for (auto _ : state) {
        // Reset so that the predicate counts only this iteration's events.
        s.sink.statuses = 0;
        s.server.sendRaw(pushes);
        pumpUntil([&] { return s.sink.statuses >= 10000; });
    }
    // A timeout on the last iteration leaves fewer than 10,000 statuses, and extra events leave
    // more; either is reported.
    if (s.sink.statuses != 10000)
        state.SkipWithError("pushes lost");
}
BENCHMARK(BM_StatusPushes10k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // pumpUntil's processEvents needs this application object to exist.
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("ZENTRIX_CONFIG_DIR", home.path().toLocal8Bit());
    // Session::open creates the client with createInstance, so the library must be registered
    // before any benchmark runs.
    if (failed(registerServer(QStringLiteral(ZX_QVK_LIBRARY))))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
