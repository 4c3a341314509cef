// The relay client library as the program uses it: registered, created by
// class id through dlopen, talking to the relay server on loopback, every
// event raised on the thread that created the object.
#include "libs/relayclient/IGPRSClient.h"
#include "peers/RelayServer.h"
#include "platform/com/client.h"
#include "platform/com/registry.h"
#include "common/testutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zx::com;
using namespace zx::qvk;
using zxpeer::RelayServer;

namespace {

// Exercises the GPRSClient component end to end, with kLibrary as the library path that
// registration and the registry checks compare against. Each fixture test starts a RelayServer on
// loopback with two accounts, two devices and a module. It then creates the client by class id and
// advises a Recorder sink on the client's event connection point. Tests call client methods, then
// wait for the Recorder's log lines or inspect the frames, accounts, devices and programs the
// server recorded. Recorder turns each event into one text line so expectations compare string
// lists, and TearDown reports any event raised off the main thread.
const QString kLibrary = QStringLiteral(ZX_QVK_LIBRARY);

using zxtest::waitFor;

// Writes every event as a line, and notes any event raised off the test's thread.
class Recorder final : public GPRSClientSink {
public:
    // One line per event, in arrival order; tests clear it before each step so a comparison sees
    // only that step's events.
    QStringList log;
    // Set by add() and never reset, so a single off-thread event fails the test in TearDown.
    bool offThread = false;
    // Holds the bytes GetData returned during the most recent data event, so it reflects the last
    // data event only.
    QByteArray dataInHandler;
    // Optional hook run after each line is logged; tests use it to call the client from inside a
    // handler (Close, Release, GetDevAttachmentData).
    std::function<void(const QString &)> onEvent;
    // Must be set before any data event arrives, because evtDataArrival dereferences it to call
    // GetData.
    IGPRSClient *client = nullptr;

    // Every event handler funnels through here, so the thread check, the log and the hook apply
    // alike to all of them.
    void add(const QString &line)
    {
        // The application object's thread is the thread that created the client in these tests, so
        // any other thread means the component raised an event from its receive thread.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offThread = true;
        log << line;
        if (onEvent)
            onEvent(line);
    }
    // Each handler returns S_OK and formats its arguments in declaration order, so the expected
    // strings in the tests mirror the parameter lists.
    HRESULT evtError(qint32 e) override { add(QStringLiteral("error %1").arg(e)); return S_OK; }
    HRESULT evtClosed() override { add(QStringLiteral("closed")); return S_OK; }
    // Reads the payload inside the handler rather than afterwards, because tests check what
    // GetData yields while the event is being raised.
    HRESULT evtDataArrival(qint32 n, qint16 cmd, const QString &src, qint16 ch) override
    {
        QVariant v;
        client->GetData(&v);
        dataInHandler = v.toByteArray();
        add(QStringLiteral("data %1 %2 %3 %4").arg(n).arg(cmd).arg(src).arg(ch));
        return S_OK;
    }
    HRESULT evtOperateResult(qint32 op, qint32 r) override { add(QStringLiteral("result %1 %2").arg(op).arg(r)); return S_OK; }
    HRESULT evtStatusChanged(const QString &num, quint8 st) override { add(QStringLiteral("status %1 %2").arg(num).arg(st)); return S_OK; }
    HRESULT evtDevList(const QString &num, const QString &name, const QString &props, quint8 st, const QString &remark,
                       quint8 mos, const QString &att) override
    {
        // An empty remark or attachment name leaves two spaces in a row, as in "dev 0702 two  0  0
        // ".
        add(QStringLiteral("dev %1 %2 %3 %4 %5 %6 %7").arg(num, name, props).arg(st).arg(remark).arg(mos).arg(att));
        return S_OK;
    }
    HRESULT evtUserList(const QString &code, const QString &name, quint8 st, qint32 u, qint32 d, qint32 s, qint32 up,
                        qint32 se, qint32 days, quint8 mos) override
    {
        // The five values u, d, s, up and se are joined with no separators, so all ones print as
        // "11111" and only the first set prints as "10000".
        add(QStringLiteral("user %1 %2 %3 %4%5%6%7%8 %9 %10").arg(code, name).arg(st).arg(u).arg(d).arg(s).arg(up).arg(se).arg(days).arg(mos));
        return S_OK;
    }
    HRESULT evtAttachment() override { add(QStringLiteral("attachment")); return S_OK; }
    HRESULT evtUserDevice(const QString &num) override { add(QStringLiteral("userdev %1").arg(num)); return S_OK; }
    HRESULT evtLock(const QString &num, qint16 ev, qint16 r) override { add(QStringLiteral("lock %1 %2 %3").arg(num).arg(ev).arg(r)); return S_OK; }
    HRESULT evtLogin(quint8 r, quint8 p, quint8 d, quint8 m) override { add(QStringLiteral("login %1 %2 %3 %4").arg(r).arg(p).arg(d).arg(m)); return S_OK; }
    HRESULT evtDelProgramSuccess(const QString &num, quint8 t) override { add(QStringLiteral("deleted %1 %2").arg(num).arg(t)); return S_OK; }
};

// Each test gets a fresh server and client; the registration done once in SetUpTestSuite is shared
// by every test in the suite.
class RelayClient : public ::testing::Test {
protected:
    // Registration writes registry entries that later createInstance calls depend on; a failure
    // here aborts the whole suite's setup.
    static void SetUpTestSuite() { ASSERT_EQ(registerServer(kLibrary), S_OK); }

    // The server must be started and populated before the client is created, because tests call
    // connect() with server.port() right away.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        RelayServer::Account a;
        a.code = QStringLiteral("abc");
        // The weak account copies this name, so both user-list lines show the same name.
        a.name = QStringLiteral("管理员");
        a.password = QStringLiteral("pw");
        a.advPassword = QStringLiteral("adv");
        // Reported back in the login event as 55, the decimal form of 0x37.
        a.privilege = 0x37;
        a.devices = QStringList{QStringLiteral("0701"), QStringLiteral("0702")};
        server.addAccount(a);
        // Copying a keeps the password "pw" and the device list, so the weak user logs in with the
        // same password and only its code, privilege and mos differ.
        RelayServer::Account weak = a;
        weak.code = QStringLiteral("weak");
        weak.privilege = 0x20; // users only, no sending
        weak.mos = 0;
        server.addAccount(weak);
        RelayServer::Device d;
        d.number = QStringLiteral("0701");
        d.name = QStringLiteral("一号屏");
        d.properties = QStringLiteral("83|64|32|1|0");
        server.addDevice(d);
        d.number = QStringLiteral("0702");
        d.name = QStringLiteral("two");
        // The same Device object is reused, so the properties and status left from 0701 must be
        // reset for 0702.
        d.properties.clear();
        d.status = 0;
        server.addDevice(d);
        // Gives 0701 a module, which the tests see answer a *read1 command with the single byte
        // 0x88.
        server.addModule(QStringLiteral("0701"));

        ASSERT_EQ(createInstance(CLSID_GPRSClient, &client), S_OK);
        // Set before Advise so that no data event can reach the sink while its client pointer is
        // still null.
        sink.client = client.get();
        ComPtr<IConnectionPointContainer> cpc;
        ASSERT_EQ(client.as(&cpc), S_OK);
        ASSERT_EQ(cpc->FindConnectionPoint(IGPRSClientEvents::iid, cp.put()), S_OK);
        // The cookie saved here is the one TearDown passes to Unadvise; tests that unadvise
        // themselves reset cp so it is not used twice.
        ASSERT_EQ(cp->Advise(&sink, &cookie), S_OK);
    }
    // Unadvising first stops events reaching a sink that is about to be destroyed, and releasing
    // the client afterwards ends the connection while the sink is no longer attached.
    void TearDown() override
    {
        if (cp)
            cp->Unadvise(cookie);
        cp.reset();
        client.reset();
        EXPECT_FALSE(sink.offThread) << "an event was raised off the caller's thread";
    }

    // Returns the connect result the client wrote, or -1 if it wrote none; 0 means connected.
    qint32 connect()
    {
        qint32 r = -1;
        EXPECT_EQ(client->Connect(QStringLiteral("127.0.0.1"), server.port(), &r), S_OK);
        return r;
    }
    // A failed ASSERT inside this helper returns only from the helper, so the calling test keeps
    // running unless it checks for failures itself.
    void login(const QString &code = QStringLiteral("abc"), const QString &pwd = QStringLiteral("pw"))
    {
        ASSERT_EQ(connect(), 0);
        sink.log.clear();
        ASSERT_EQ(client->Login(code, pwd), S_OK);
        // Waits for the first event, normally the login result; the log is cleared before Login so
        // that line is the only one present.
        ASSERT_TRUE(waitFor([&] { return !sink.log.isEmpty(); }));
    }
    // Returns -1 when GetState writes nothing; tests see 3 without a connection, 4 after a connect
    // before any login, 1 once logged in, and 2 after ReleaseDLL.
    qint16 state()
    {
        qint16 s = -1;
        client->GetState(&s);
        return s;
    }
    // Turns a call's outcome into text: an error raised through error info yields its description,
    // and any other HRESULT, including S_OK, yields "hr N" so a mismatch shows the actual code.
    QString failure(HRESULT hr)
    {
        if (hr != DISP_E_EXCEPTION)
            return QStringLiteral("hr %1").arg(hr);
        // Also checks the error source on every failure, so each refused call asserts that the
        // error info names this component.
        const ErrorInfo e = takeErrorInfo(client.get());
        EXPECT_EQ(e.source, QStringLiteral("GPRSClient.1"));
        return e.description;
    }
    // Succeeds once at least n lines are logged; more than n still passes, so tests compare the
    // whole log afterwards when the count matters.
    bool waitForLines(int n) { return waitFor([&] { return sink.log.size() >= n; }); }

    RelayServer server;
    ComPtr<IGPRSClient> client;
    ComPtr<IConnectionPoint> cp;
    // Filled in by Advise and used only for Unadvise in TearDown.
    std::uint32_t cookie = 0;
    Recorder sink;
};

// A request and the one event it raises.
struct CallCase {
    const char *name;
    std::function<HRESULT()> call;
    // Exactly one line that the call must log; the loops compare the whole log against a list
    // holding only this line.
    QString event;
};

// Returns a loopback port that was bound and then closed without listening, so a connect to it is
// expected to be refused.
int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len);
    ::close(fd);
    // Binding to port 0 lets the system choose the port; getsockname reads back the chosen number,
    // stored in network byte order.
    return ntohs(sa.sin_port);
}

} // namespace

// Checks the registry layout written by registration, the ProgID lookup and the error-info
// support, then unregisters and re-registers through the component registrar.
TEST_F(RelayClient, RegistersUnderItsIdentities)
{
    const QString key = QStringLiteral("CLSID\\{BFF78487-8B76-4C8D-84AD-C053F3A2B7C3}");
    EXPECT_EQ(registry::value(key), QStringLiteral("GPRSClient Class"));
    EXPECT_EQ(registry::value(key + QStringLiteral("\\InprocServer32")), kLibrary);
    EXPECT_EQ(registry::value(key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel")),
              QStringLiteral("Apartment"));
    EXPECT_EQ(registry::value(key + QStringLiteral("\\TypeLib")), QStringLiteral("{3C950079-0652-452D-A3D5-BFBF5DA82C2D}"));
    EXPECT_TRUE(registry::keyExists(key + QStringLiteral("\\Programmable")));
    EXPECT_EQ(registry::value(QStringLiteral("CLSID\\{F5D0EC47-AFF9-4A81-9C05-89BB226F2209}")), QStringLiteral("CompReg Class"));
    EXPECT_EQ(registry::value(QStringLiteral("TypeLib\\{3C950079-0652-452D-A3D5-BFBF5DA82C2D}\\1.0")), QStringLiteral("QVKLib"));
    GUID id;
    // Resolving the ProgID must give back the same class id that createInstance uses in SetUp.
    ASSERT_EQ(CLSIDFromProgID(QStringLiteral("GPRSClient"), &id), S_OK);
    EXPECT_TRUE(id == CLSID_GPRSClient);
    ComPtr<ISupportErrorInfo> sei;
    ASSERT_EQ(client.as(&sei), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IGPRSClient::iid), S_OK);

    // The component registrar lists the client class and registers it again.
    ComPtr<IComponentRegistrar> reg;
    ASSERT_EQ(createInstance(CLSID_CompReg, &reg), S_OK);
    QStringList ids, names;
    ASSERT_EQ(reg->GetComponents(&ids, &names), S_OK);
    EXPECT_EQ(ids, QStringList{QStringLiteral("{BFF78487-8B76-4C8D-84AD-C053F3A2B7C3}")});
    EXPECT_EQ(names, QStringList{QStringLiteral("GPRSClient Class")});
    // Removes the class key, so the re-registration below is needed for later tests in the same
    // process, which create the client again.
    ASSERT_EQ(reg->UnregisterComponent(ids.first()), S_OK);
    EXPECT_FALSE(registry::keyExists(key));
    // A class id the registrar does not list is refused with E_INVALIDARG instead of being written
    // to the registry.
    EXPECT_EQ(reg->RegisterComponent(QStringLiteral("{00000000-0000-0000-0000-000000000001}")), E_INVALIDARG);
    // Registering again restores the InprocServer32 value, which the next check confirms points at
    // kLibrary.
    ASSERT_EQ(reg->RegisterComponent(ids.first()), S_OK);
    EXPECT_EQ(registry::value(key + QStringLiteral("\\InprocServer32")), kLibrary);
}

// Walks through the failure descriptions GetDevice gives at each stage: no socket yet, a refused
// connection, a connection without login.
TEST_F(RelayClient, ConnectionStatesAndReadinessChecks)
{
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(failure(client->GetDevice()), QStringLiteral("初始化失败")); // no socket yet

    qint32 r = 0;
    ASSERT_EQ(client->Connect(QStringLiteral("127.0.0.1"), closedPort(), &r), S_OK);
    // The refused connect still returns S_OK; the failure is reported only through r.
    EXPECT_EQ(r, 10061);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(failure(client->GetDevice()), QStringLiteral("未连接成功"));
    ASSERT_EQ(client->Connect(QStringLiteral("localhost"), server.port(), &r), S_OK);
    EXPECT_NE(r, 0) << "host names are not resolved";

    ASSERT_EQ(connect(), 0);
    // A connect that has not yet been followed by any Login reports state 4; after a Login, later
    // connects report 1.
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(failure(client->GetDevice()), QStringLiteral("未登录"));
    // Calling Connect again with the same address and port must not open a second connection; the
    // server's single connection and empty frame list confirm it.
    ASSERT_EQ(connect(), 0); // the same server again keeps the connection
    ASSERT_TRUE(server.waitForConnections(1));
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_TRUE(server.frames().isEmpty());
}

// Logs in, then checks the login frame and the device, user and user-device lists each raise one
// event per entry.
TEST_F(RelayClient, LoginListsDevicesAndUsers)
{
    login();
    // The fields are result, privilege, days and mos; 55 is the 0x37 privilege given to abc in
    // SetUp.
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("login 1 55 30 1")});
    EXPECT_EQ(state(), 1);
    // The login frame: sender = user code, code and password as the payload.
    const auto logins = server.framesWith(1);
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].sender, QByteArray("abc"));
    // The payload begins with the lengths of code and password: 3 for "abc" and 2 for "pw", then
    // the two strings with no separator, 7 bytes in all.
    EXPECT_EQ(logins[0].payload, QByteArray("\x03\x02" "abcpw", 7));

    sink.log.clear();
    ASSERT_EQ(client->GetDevice(), S_OK);
    ASSERT_TRUE(waitForLines(2));
    EXPECT_EQ(sink.log, QStringList({QStringLiteral("dev 0701 一号屏 83|64|32|1|0 1  0 "),
                                     QStringLiteral("dev 0702 two  0  0 ")}));
    sink.log.clear();
    ASSERT_EQ(client->GetUser(), S_OK);
    ASSERT_TRUE(waitForLines(2));
    // Sorted because the test does not rely on the order in which the server lists users.
    sink.log.sort();
    EXPECT_EQ(sink.log, QStringList({QStringLiteral("user abc 管理员 1 11111 365 1"),
                                     QStringLiteral("user weak 管理员 1 10000 365 0")}));
    sink.log.clear();
    ASSERT_EQ(client->GetUserDevice(QStringLiteral("abc")), S_OK);
    ASSERT_TRUE(waitForLines(2));
    EXPECT_EQ(sink.log, QStringList({QStringLiteral("userdev 0701"), QStringLiteral("userdev 0702")}));
}

TEST_F(RelayClient, RefusedLoginAndMissingRights)
{
    login(QStringLiteral("abc"), QStringLiteral("wrong"));
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("login 2 0 0 0")});
    EXPECT_EQ(state(), 1); // the state does not look at the login
    EXPECT_EQ(failure(client->GetDevice()), QStringLiteral("未登录"));

    sink.log.clear();
    ASSERT_EQ(client->Login(QStringLiteral("weak"), QStringLiteral("pw")), S_OK);
    ASSERT_TRUE(waitForLines(1));
    // The weak account reports 32, the decimal form of its 0x20 privilege, and mos 0 as set in
    // SetUp.
    EXPECT_EQ(sink.log.last(), QStringLiteral("login 1 32 30 0"));
    // Counts frames before the refused calls, so the check below proves they sent nothing and only
    // GetUser reached the server.
    const int before = server.frames().size();
    EXPECT_EQ(failure(client->GetDevice()), QStringLiteral("无此权限"));
    EXPECT_EQ(failure(client->SendData(QByteArray("x"), 1, QStringLiteral("0701"))), QStringLiteral("无此权限"));
    EXPECT_EQ(failure(client->SetUserDevice(QStringLiteral("weak"), QStringLiteral("0701"))), QStringLiteral("无此权限"));
    EXPECT_EQ(client->GetUser(), S_OK); // PR_USER is there
    ASSERT_TRUE(server.waitForFrames(before + 1));
    // Exactly one new frame, from GetUser; the three refused calls were rejected before anything
    // was sent.
    EXPECT_EQ(server.frames().size(), before + 1);
}

// Two kinds of argument rejection: the table's cases return S_OK and raise a failed result event
// at once, and the calls below fail with error info; neither sends a frame.
TEST_F(RelayClient, ArgumentTestsAnswerAtOnceAndSendNothing)
{
    login();
    const CallCase cases[] = {
        {"Login", [&] { return client->Login(QStringLiteral("abc"), QString()); }, QStringLiteral("login 0 0 0 0")},
        {"ChangePWD", [&] { return client->ChangePWD(0, QStringLiteral("pw"), QString()); }, QStringLiteral("result 6 0")},
        {"VerifyAdvPwd", [&] { return client->VerifyAdvPwd(QString()); }, QStringLiteral("result 7 0")},
        {"SetDevStatus", [&] { return client->SetDevStatus(1, QString(), 1); }, QStringLiteral("result 8 0")},
        {"AddUser", [&] { return client->AddUser(QStringLiteral("u"), QStringLiteral("n"), QStringLiteral("p"), QStringLiteral("a"), -1, -1, -1, -1, -1, -1); }, QStringLiteral("result 9 0")},
        {"DeleteUser", [&] { return client->DeleteUser(QString()); }, QStringLiteral("result 10 0")},
        {"AddDevice", [&] { return client->AddDevice(QStringLiteral("0799"), QString(), QString()); }, QStringLiteral("result 11 0")},
        {"DeleteDevice", [&] { return client->DeleteDevice(QString()); }, QStringLiteral("result 12 0")},
        {"SetDevProperties", [&] { return client->SetDevProperties(QString(), QStringLiteral("p"), DEV_Prop); }, QStringLiteral("result 14 0")},
        {"SetUserPrivilege", [&] { return client->SetUserPrivilege(QString(), -1, -1, -1, -1, -1, 1); }, QStringLiteral("result 15 0")},
        {"GetDevAttachment", [&] { return client->GetDevAttachment(QString(), 1); }, QStringLiteral("result 18 0")},
        {"GetUserDevice", [&] { return client->GetUserDevice(QString()); }, QStringLiteral("result 19 0")},
        {"Upload without devices", [&] { return client->UploadDeviceData(QByteArray("x"), 1, QString(), DT_DATA, QString(), QString()); }, QStringLiteral("result 20 0")},
        {"Upload of nothing", [&] { return client->UploadDeviceData(QByteArray("x"), 0, QStringLiteral("0701"), DT_DATA, QString(), QString()); }, QStringLiteral("result 20 0")},
        {"SetUserAvailableDays", [&] { return client->SetUserAvailableDays(QStringLiteral("abc"), -1); }, QStringLiteral("result 25 0")},
        {"DelScreenData", [&] { return client->DelScreenData(QString(), 1); }, QStringLiteral("result 41 0")},
        {"GetUserData", [&] { return client->GetUserData(QString(), 41900.0); }, QStringLiteral("result 42 0")},
        {"LockDev", [&] { return client->LockDev(QString()); }, QStringLiteral("result 100 0")},
        {"UnlockDev", [&] { return client->UnlockDev(QString()); }, QStringLiteral("result 100 0")},
    };
    const int before = server.frames().size();
    // Each case is checked before the next starts, so a case that logs nothing or more than one
    // line is named in the failure message.
    for (const CallCase &c : cases) {
        sink.log.clear();
        EXPECT_EQ(c.call(), S_OK) << c.name;
        EXPECT_EQ(sink.log, QStringList{c.event}) << c.name; // raised before the call returned
    }
    // Arguments that cannot go on the wire are refused as errors.
    const QString tooLong(256, QLatin1Char('x'));
    // 256 characters is one more than a one-byte length field can hold, so the user code is
    // refused before it is sent.
    EXPECT_EQ(failure(client->DeleteUser(tooLong)), QStringLiteral("参数错误"));
    // An out-of-range date value is refused, while the table's case with a normal day value and an
    // empty device only raises a failed result.
    EXPECT_EQ(failure(client->GetUserData(QStringLiteral("0701"), 1e9)), QStringLiteral("参数错误"));
    // A length larger than the one-byte array, and below a negative length, both fail when the
    // data is read.
    EXPECT_EQ(failure(client->SendData(QByteArray("x"), 2, QStringLiteral("0701"))), QStringLiteral("读取数据失败!"));
    EXPECT_EQ(failure(client->SendData(QByteArray("x"), -1, QStringLiteral("0701"))), QStringLiteral("读取数据失败!"));
    // A variant holding an integer instead of bytes is rejected with its own description.
    EXPECT_EQ(failure(client->SendData(QVariant(5), 1, QStringLiteral("0701"))), QStringLiteral("data 参数错误"));
    // 20971521 is 20 × 1048576 + 1, one byte past the limit this call enforces.
    EXPECT_EQ(failure(client->SendData(QByteArray("x"), 20971521, QStringLiteral("0701"))), QStringLiteral("数据过大!"));
    // 501 copies of one CJK character are refused, while the upload test shows a 1000-character
    // ASCII remark is accepted.
    EXPECT_EQ(failure(client->UploadDeviceData(QByteArray("x"), 1, QStringLiteral("0701"), DT_DATA,
                                               QString(501, QChar(0x4E2D)), QString())),
              QStringLiteral("备注长度超过限制，最大字符数为1000(英文，中文减半)，请修改后重试!"));
    // The file-name part alone is 256 characters, which is refused; the directory prefix is not
    // the part that exceeds the limit.
    EXPECT_EQ(failure(client->UploadDeviceData(QByteArray("x"), 1, QStringLiteral("0701"), DT_DATA, QString(),
                                               QStringLiteral("/tmp/") + tooLong)),
              QStringLiteral("文件名长度超过限制，最大字符数为255，请修改后重试!"));
    // Gives any frame sent in error time to reach the server before the frame count is compared.
    QThread::msleep(50);
    EXPECT_EQ(server.frames().size(), before);
}

// Runs management commands in an order where later ones depend on earlier ones, then checks the
// server's stored state.
TEST_F(RelayClient, ManagementCommandsReachTheServer)
{
    login();
    // Order matters: the second AddDevice must fail as a duplicate, the properties and status need
    // 0799 to exist, and the user settings need "new" to be added first.
    const CallCase cases[] = {
        {"AddDevice", [&] { return client->AddDevice(QStringLiteral("0799"), QStringLiteral("新屏"), QString()); }, QStringLiteral("result 11 1")},
        {"AddDevice again", [&] { return client->AddDevice(QStringLiteral("0799"), QStringLiteral("x"), QString()); }, QStringLiteral("result 11 0")},
        {"SetDevProperties", [&] { return client->SetDevProperties(QStringLiteral("0799"), QStringLiteral("1|2|3|4|5"), DEV_Prop); }, QStringLiteral("result 14 1")},
        {"SetDevStatus", [&] { return client->SetDevStatus(2, QStringLiteral("0799"), 1); }, QStringLiteral("result 8 1")},
        {"AddUser", [&] { return client->AddUser(QStringLiteral("new"), QStringLiteral("用户"), QStringLiteral("p"), QStringLiteral("a"), 0, -1, 0, 0, -1, 30); }, QStringLiteral("result 9 1")},
        {"SetUserDevice", [&] { return client->SetUserDevice(QStringLiteral("new"), QStringLiteral("0701,0799")); }, QStringLiteral("result 13 1")},
        {"SetUserPrivilege", [&] { return client->SetUserPrivilege(QStringLiteral("new"), -1, 0, 0, 0, -1, 1); }, QStringLiteral("result 15 1")},
        {"SetUserAvailableDays", [&] { return client->SetUserAvailableDays(QStringLiteral("new"), 70000); }, QStringLiteral("result 25 1")},
        {"ChangePWD", [&] { return client->ChangePWD(0, QStringLiteral("pw"), QStringLiteral("pw2")); }, QStringLiteral("result 6 1")},
        {"VerifyAdvPwd", [&] { return client->VerifyAdvPwd(QStringLiteral("adv")); }, QStringLiteral("result 7 1")},
        {"LockDev", [&] { return client->LockDev(QStringLiteral("0701")); }, QStringLiteral("lock 0701 2 1")},
        {"UnlockDev", [&] { return client->UnlockDev(QStringLiteral("0701")); }, QStringLiteral("lock 0701 1 1")},
        {"DeleteUser", [&] { return client->DeleteUser(QStringLiteral("weak")); }, QStringLiteral("result 10 1")},
        {"DeleteDevice", [&] { return client->DeleteDevice(QStringLiteral("0702")); }, QStringLiteral("result 12 1")},
    };
    for (const CallCase &c : cases) {
        sink.log.clear();
        // ASSERT stops at the first failing case, because later cases depend on the state the
        // earlier ones built.
        ASSERT_EQ(c.call(), S_OK) << c.name;
        ASSERT_TRUE(waitForLines(1)) << c.name;
        EXPECT_EQ(sink.log, QStringList{c.event}) << c.name;
    }
    const RelayServer::Device d = server.device(QStringLiteral("0799"));
    EXPECT_EQ(d.name, QStringLiteral("新屏"));
    EXPECT_EQ(d.properties, QStringLiteral("1|2|3|4|5"));
    EXPECT_EQ(d.status, 1);
    const RelayServer::Account a = server.account(QStringLiteral("new"));
    EXPECT_EQ(a.name, QStringLiteral("用户"));
    // The value the server stores after the SetUserPrivilege call with the arguments -1, 0, 0, 0,
    // -1 and 1.
    EXPECT_EQ(a.privilege, 0x21);
    // The days value is kept as 16 bits: 70000 − 65536 leaves 4464.
    EXPECT_EQ(a.availableDays, 70000 - 65536);
    EXPECT_EQ(a.devices, QStringList({QStringLiteral("0701"), QStringLiteral("0799")}));
    EXPECT_EQ(server.account(QStringLiteral("abc")).password, QStringLiteral("pw2"));
    EXPECT_FALSE(server.hasAccount(QStringLiteral("weak")));
    EXPECT_FALSE(server.hasDevice(QStringLiteral("0702")));
    // Every frame the client sent carried the user code as sender.
    for (const auto &f : server.frames())
        EXPECT_EQ(f.sender, QByteArray("abc"));
}

// Covers data sent to a module, the SendData defaults, and replies the server sends itself, which
// have an empty source.
TEST_F(RelayClient, CommandsToModulesAndServerLists)
{
    login();
    sink.log.clear();
    // A text command to a module, answered by the module.
    ASSERT_EQ(client->SendData(QByteArray("*read1"), 6, QStringLiteral("0701"), 34), S_OK);
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("data 1 34 0701 1")});
    // The handler read the module's one-byte reply 0x88 through GetData while the event was being
    // raised.
    EXPECT_EQ(sink.dataInHandler, QByteArray("\x88"));
    const auto sent = server.framesWith(34);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].destination, QByteArray("0701"));
    EXPECT_EQ(sent[0].payload, QByteArray("*read1"));

    // Defaults: command 16 on channel 1; a longer array sends only len bytes.
    sink.log.clear();
    // With no command or channel given, command 16 and channel 1 are used, and only the first len
    // bytes (2 of 3) are sent.
    ASSERT_EQ(client->SendData(QByteArray("\x55\x66\x77", 3), 2, QStringLiteral("0701")), S_OK);
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("data 1 16 0701 1")});
    EXPECT_EQ(server.framesWith(16).at(0).payload, QByteArray("\x55\x66", 2));
    EXPECT_EQ(server.framesWith(16).at(0).channel, 1);

    // The server's own answers come with an empty sender.
    const QByteArray records = RelayServer::userDataRecord("2014-09-18 06:09:31", "0701", QByteArray("\x24\x07\x00\x00\x00\x00\x96\x00", 8));
    server.setUserData(QByteArray(1, '\0'), records);
    sink.log.clear();
    // The date is a day number plus a fraction of a day; the added fraction is 6×3600 + 9×60 + 31
    // = 22171 seconds over 86400, which gives 06:09:31 in the sent timestamp.
    ASSERT_EQ(client->GetUserData(QStringLiteral("0701"), 41900.0 + (6 * 3600 + 9 * 60 + 31) / 86400.0), S_OK);
    ASSERT_EQ(client->GetLastUserData(), S_OK);
    ASSERT_TRUE(waitForLines(2));
    // An empty source leaves two spaces in each line; the second line comes from GetLastUserData
    // with command 43.
    EXPECT_EQ(sink.log, QStringList({QStringLiteral("data 1 42  1"), QStringLiteral("data 35 43  1")}));
    EXPECT_EQ(sink.dataInHandler, records);
    // The payload starts with the length of "0701" (4) and of the 23-character timestamp (0x17),
    // then both strings.
    EXPECT_EQ(server.framesWith(42).at(0).payload, QByteArray("\x04\x17" "0701" "2014-09-18 06:09:31.000"));
    sink.log.clear();
    // With no destination, the device number goes in the payload with its length byte, and the
    // frame's destination stays empty.
    ASSERT_EQ(client->SendData(QByteArray("\x04" "0702", 5), 5, QString(), 17), S_OK);
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("data 1 17  1")});
    EXPECT_TRUE(server.framesWith(17).at(0).destination.isEmpty());
}

// Uploads a large program with an attachment to two devices, reads the attachment back from inside
// the event handler, then checks the cases with no program, no attachment file and the remark
// limit.
TEST_F(RelayClient, UploadWithAttachmentAndFetchItBack)
{
    login();
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("show.LED7z"));
    QByteArray attachment;
    // Every 251st byte is 0x02, the first byte of a frame head, so the receiver must not
    // resynchronise on bytes inside payload data.
    for (int i = 0; i < 70000; ++i)
        attachment.append(char(i % 251 == 0 ? 0x02 : (i * 7) & 0xFF)); // crosses many chunks
    attachment += QByteArray("\x02\xAA\x20\x00\x00\x00\x10", 7);      // a frame head inside the data
    {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(attachment);
    }
    // 200000 bytes is far more than one read, so the upload must be sent and reassembled in
    // pieces.
    QByteArray program(200000, 'P');
    sink.log.clear();
    ASSERT_EQ(client->UploadDeviceData(program, program.size(), QStringLiteral("0701,0702"), DT_DATA,
                                       QStringLiteral("主节目"), archive),
              S_OK);
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("result 20 1")});
    // A comma-separated device list stores the same program, remark and attachment on each listed
    // device.
    for (const QString &num : {QStringLiteral("0701"), QStringLiteral("0702")}) {
        const RelayServer::Program p = server.device(num).programs[1];
        EXPECT_TRUE(p.present);
        EXPECT_EQ(p.data, program);
        EXPECT_EQ(p.remark, QStringLiteral("主节目"));
        EXPECT_EQ(p.attachmentName, QStringLiteral("show.LED7z"));
        EXPECT_EQ(p.attachment, attachment);
    }

    // The device list now reports the stored program.
    sink.log.clear();
    ASSERT_EQ(client->GetDevice(), S_OK);
    ASSERT_TRUE(waitForLines(2));
    EXPECT_EQ(sink.log.at(0), QStringLiteral("dev 0701 一号屏 83|64|32|1|0 1 主节目 1 show.LED7z"));

    // Fetch it back and write it inside the handler.
    const QString target = dir.filePath(QStringLiteral("back.7z"));
    // The attachment data must be fetched while the attachment event is being raised; afterwards
    // GetData is empty.
    sink.onEvent = [&](const QString &line) {
        if (line == QStringLiteral("attachment"))
            EXPECT_EQ(client->GetDevAttachmentData(target), S_OK);
    };
    sink.log.clear();
    ASSERT_EQ(client->GetDevAttachment(QStringLiteral("0701"), 1), S_OK);
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("attachment")});
    QFile back(target);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), attachment);
    QVariant v;
    client->GetData(&v);
    EXPECT_TRUE(v.toByteArray().isEmpty()) << "the attachment is handed out once";

    // No program in the slave slot; a missing attachment file uploads without one.
    sink.onEvent = nullptr;
    sink.log.clear();
    // Slot 0 holds nothing, so the request fails with a result event instead of an attachment
    // event.
    ASSERT_EQ(client->GetDevAttachment(QStringLiteral("0701"), 0), S_OK);
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("result 18 0")});
    sink.log.clear();
    // The attachment file does not exist, yet the upload still succeeds; the stored program then
    // has no attachment name or data.
    ASSERT_EQ(client->UploadDeviceData(QByteArray("D"), 1, QStringLiteral("0701"), DT_UPDEVICE, QString(),
                                       dir.filePath(QStringLiteral("missing.7z"))), S_OK);
    ASSERT_TRUE(waitForLines(1));
    const RelayServer::Program p = server.device(QStringLiteral("0701")).programs[1];
    EXPECT_EQ(p.type, 1);
    EXPECT_TRUE(p.attachmentName.isEmpty());
    EXPECT_TRUE(p.attachment.isEmpty());
    // Nothing received: writing the attachment creates no file.
    EXPECT_EQ(client->GetDevAttachmentData(dir.filePath(QStringLiteral("none.7z"))), S_OK);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.7z"))));

    // A remark of exactly 1000 bytes is taken.
    sink.log.clear();
    // 1000 ASCII characters is the largest remark taken, in contrast to the 501 wide characters
    // refused in the argument test.
    ASSERT_EQ(client->UploadDeviceData(QByteArray("D"), 1, QStringLiteral("0701"), DT_DATA, QString(1000, QLatin1Char('r')),
                                       QString()), S_OK);
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("result 20 1")});
    EXPECT_EQ(server.device(QStringLiteral("0701")).programs[1].remark.size(), 1000);

    // Deleting the stored program.
    sink.log.clear();
    ASSERT_EQ(client->DelScreenData(QStringLiteral("0701"), 1), S_OK);
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("deleted 0701 1")});
    EXPECT_EQ(server.framesWith(41).at(0).destination, QByteArray("0701"));
    EXPECT_FALSE(server.device(QStringLiteral("0701")).programs[1].present);
}

// Feeds the client a frame with an empty number, stray bytes, embedded frame heads, merged frames
// and frames cut into 3-byte writes, and checks each valid event comes out once.
TEST_F(RelayClient, SurvivesSplitMergedAndStrayBytes)
{
    login();
    sink.log.clear();
    // A status push with no number raises nothing; the next one does.
    server.sendFrame(2, QByteArray("\x01\x00", 2));
    server.pushStatus(QStringLiteral("0701"), 0);
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("status 0701 0")});

    // Stray bytes, a frame with a frame head in its payload, frames merged in one write.
    sink.log.clear();
    // The payload itself starts with frame-head bytes, which the client must treat as data, as
    // dataInHandler confirms.
    const QByteArray tricky = RelayServer::frame(16, QByteArray("\x02\xAA\x20\x00\x00\x00\x20", 7), "0701");
    server.sendRaw(QByteArray("\x02\xAA junk") + tricky + RelayServer::frame(2, QByteArray("\x02\x04" "0702", 6))
                   + "\x01\x02" + RelayServer::frame(20, QByteArray(1, '\1')));
    ASSERT_TRUE(waitForLines(3));
    EXPECT_EQ(sink.log, QStringList({QStringLiteral("data 7 16 0701 1"), QStringLiteral("status 0702 2"),
                                     QStringLiteral("result 20 1")}));
    EXPECT_EQ(sink.dataInHandler, QByteArray("\x02\xAA\x20\x00\x00\x00\x20", 7));

    // Every frame cut into pieces of 3 bytes.
    sink.log.clear();
    // Cuts every following frame into 3-byte pieces, so even the frame head arrives over several
    // reads.
    server.setSplit(3, 1);
    for (int i = 0; i < 5; ++i)
        server.pushStatus(QStringLiteral("070%1").arg(i), quint8(i));
    ASSERT_TRUE(waitForLines(5));
    EXPECT_EQ(sink.log.first(), QStringLiteral("status 0700 0"));
    EXPECT_EQ(sink.log.last(), QStringLiteral("status 0704 4"));
    // After splitting ends, GetDevice must still get its two device lines, showing no leftover
    // bytes corrupted the stream.
    server.setSplit(0);
    sink.log.clear();
    ASSERT_EQ(client->GetDevice(), S_OK);
    ASSERT_TRUE(waitForLines(2));
}

// A frame head that promises more bytes than ever arrive must not keep the client from reading the
// complete frames that follow.
TEST_F(RelayClient, ACutReplyDoesNotSwallowWhatFollows)
{
    login();
    sink.log.clear();
    // A reply head declaring 1000 bytes, then only 13 of them.
    server.sendRaw(RelayServer::frame(16, QByteArray(984 - 4, 'c'), "0701").left(13));
    QThread::msleep(50);
    // A status push, each frame cut into reads of 8 bytes.
    server.setSplit(8, 15);
    server.pushStatus(QStringLiteral("0701"), 0);
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("status 0701 0")});
    server.setSplit(0);
    // The state is still 1: the partial frame did not drop the connection.
    EXPECT_EQ(state(), 1);
    // The device list and a module's answer to *read1 come through too.
    sink.log.clear();
    ASSERT_EQ(client->GetDevice(), S_OK);
    ASSERT_TRUE(waitForLines(2));
    const QByteArray read1("*read1");
    // The module's reply must arrive as a data event after the two device lines.
    ASSERT_EQ(client->SendData(QVariant(read1), qint32(read1.size()), QStringLiteral("0701"), 34, 1), S_OK);
    ASSERT_TRUE(waitForLines(3));
    EXPECT_TRUE(sink.log[0].startsWith(QStringLiteral("dev 0701 "))) << sink.log.join(u'\n').toStdString();
    EXPECT_EQ(sink.log[2], QStringLiteral("data 1 34 0701 1"));
    EXPECT_EQ(sink.dataInHandler, QByteArray(1, char(0x88)));
}

// A reset and a clean close from the server raise one event each; a local Close raises none;
// connecting to another server drops the old connection.
TEST_F(RelayClient, ResetCloseAndReconnect)
{
    login();
    // A reset raises evtError; the connection is gone.
    sink.log.clear();
    server.resetClients();
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("error 10054")});
    // After a reset the state goes back to 3 and GetDevice reports no connection, not missing
    // login.
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(failure(client->GetDevice()), QStringLiteral("未连接成功"));

    // Reconnect: the user code is kept, the login is not.
    ASSERT_EQ(connect(), 0);
    // The user code survives reconnecting, which is why the state reads 1, yet GetDevice still
    // reports no login.
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(failure(client->GetDevice()), QStringLiteral("未登录"));
    login();
    EXPECT_EQ(sink.log.last(), QStringLiteral("login 1 55 30 1"));

    // The server closing cleanly raises evtClosed, once.
    sink.log.clear();
    server.closeClients();
    // Waits for the state to change and for the event, so the duplicate check below has something
    // to compare against.
    ASSERT_TRUE(waitFor([&] { return state() == 3 && !sink.log.isEmpty(); }));
    // The short sleep and event processing let any second closed event arrive before the log is
    // compared.
    QThread::msleep(30);
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.log, QStringList{QStringLiteral("closed")});

    // Our own Close: no event, no socket.
    login();
    sink.log.clear();
    ASSERT_EQ(client->Close(), S_OK);
    EXPECT_EQ(state(), 3);
    // After Close, GetDevice gives the same description as before the first connect.
    EXPECT_EQ(failure(client->GetDevice()), QStringLiteral("初始化失败"));
    QThread::msleep(30);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.log.isEmpty());

    // Another server while connected: the old connection is dropped.
    login();
    RelayServer second;
    ASSERT_TRUE(second.start());
    qint32 r = -1;
    // Connecting elsewhere while connected must succeed, and the new server must see exactly one
    // connection.
    ASSERT_EQ(client->Connect(QStringLiteral("127.0.0.1"), second.port(), &r), S_OK);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(waitFor([&] { return second.connectionCount() == 1; }));
    EXPECT_EQ(failure(client->GetDevice()), QStringLiteral("未登录"));
}

// A Close called from the tenth handler must stop all remaining queued events, then the object
// must log in again normally.
TEST_F(RelayClient, CloseInsideAHandlerWhileEventsAreInFlight)
{
    login();
    sink.log.clear();
    int seen = 0;
    // Counts every event, not only status lines; the tenth is certain to be a status push because
    // the log was cleared after login.
    sink.onEvent = [&](const QString &) {
        if (++seen == 10)
            client->Close();
    };
    // 3000 pushes ensure many events are still queued when Close runs.
    for (int i = 0; i < 3000; ++i)
        server.pushStatus(QStringLiteral("0701"), quint8(i));
    ASSERT_TRUE(waitForLines(10));
    QThread::msleep(50);
    QCoreApplication::processEvents();
    // Exactly 10 lines: the event that called Close is logged, and nothing queued after it is.
    EXPECT_EQ(sink.log.size(), 10) << "nothing is raised after Close";
    EXPECT_EQ(state(), 3);
    sink.onEvent = nullptr;
    // The object is usable again.
    login();
    EXPECT_EQ(sink.log.last(), QStringLiteral("login 1 55 30 1"));
}

// While the test thread sleeps, the receive thread has events waiting for the caller's thread;
// Close and Connect must end that wait quickly and drop the waiting events.
TEST_F(RelayClient, CloseWhileTheReceiveThreadWaitsForTheCaller)
{
    login();
    sink.log.clear();
    // The caller's thread is busy: the receive thread waits with a delivery.
    for (int i = 0; i < 100; ++i)
        server.pushStatus(QStringLiteral("0701"), 1);
    // The test thread does not process events while sleeping, so deliveries pile up waiting for
    // it.
    QThread::msleep(100);
    QElapsedTimer t;
    t.start();
    ASSERT_EQ(client->Close(), S_OK);
    // Close must not wait on the blocked delivery; two seconds is the upper bound this test
    // accepts.
    EXPECT_LT(t.elapsed(), 2000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.log.isEmpty()) << "a closed connection raises nothing";

    // The same with a new connection replacing a waiting one.
    login();
    sink.log.clear();
    for (int i = 0; i < 100; ++i)
        server.pushStatus(QStringLiteral("0701"), 1);
    QThread::msleep(100);
    RelayServer second;
    ASSERT_TRUE(second.start());
    qint32 r = -1;
    // Replacing the connection must also drop the events the old connection had waiting.
    ASSERT_EQ(client->Connect(QStringLiteral("127.0.0.1"), second.port(), &r), S_OK);
    EXPECT_EQ(r, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.log.isEmpty());
}

// Releasing the last reference from inside an event handler must end the object without raising
// further events and must release the sink.
TEST_F(RelayClient, LastReleaseInsideAHandler)
{
    login();
    // Detaching the fixture's sink and resetting cp makes TearDown skip Unadvise, and detach
    // leaves client empty, so TearDown releases nothing.
    cp->Unadvise(cookie);
    cp.reset();
    // The handler lets go of the only reference while the receive thread waits.
    Recorder local;
    // Only raw holds the object now; the Release in the handler drops the last reference.
    IGPRSClient *raw = client.detach();
    local.client = raw;
    {
        ComPtr<IConnectionPointContainer> cpc;
        ASSERT_EQ(raw->QueryInterface(IConnectionPointContainer::iid, cpc.putVoid()), S_OK);
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(cpc->FindConnectionPoint(IGPRSClientEvents::iid, point.put()), S_OK);
        std::uint32_t c = 0;
        ASSERT_EQ(point->Advise(&local, &c), S_OK);
    }
    bool released = false;
    local.onEvent = [&](const QString &) {
        if (!released) {
            released = true;
            // Run from inside the first event handler, while further pushes are still arriving.
            raw->Release();
        }
    };
    for (int i = 0; i < 200; ++i)
        server.pushStatus(QStringLiteral("0701"), 1);
    ASSERT_TRUE(waitFor([&] { return released; }));
    QThread::msleep(30);
    QCoreApplication::processEvents();
    // Forces pending deferred deletions to run, so the object is destroyed before the sink's
    // reference count is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(local.log.size(), 1);
    // The sink's reference count falls to zero, so the destroyed object no longer holds the sink.
    EXPECT_EQ(local.references(), 0u);
}

// After ReleaseDLL the object refuses every further call with the same failure description, and a
// second ReleaseDLL still succeeds.
TEST_F(RelayClient, ReleaseDllEndsTheObject)
{
    login();
    ASSERT_EQ(client->ReleaseDLL(), S_OK);
    // ReleaseDLL leaves the object in state 2, unlike Close, which leaves state 3.
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(failure(client->GetDevice()), QStringLiteral("初始化失败"));
    qint32 r = 0;
    EXPECT_EQ(failure(client->Connect(QStringLiteral("127.0.0.1"), server.port(), &r)), QStringLiteral("初始化失败"));
    EXPECT_EQ(client->ReleaseDLL(), S_OK); // nothing left to free
}

// Not a fixture test: the object is created without a sink and must be the only thing keeping the
// library loaded.
TEST(RelayClientLibrary, UnloadsWhenTheLastObjectIsGone)
{
    // Registers again because this suite has no SetUpTestSuite.
    ASSERT_EQ(registerServer(kLibrary), S_OK);
    {
        ComPtr<IGPRSClient> c;
        ASSERT_EQ(createInstance(CLSID_GPRSClient, &c), S_OK);
        RelayServer server;
        ASSERT_TRUE(server.start());
        qint32 r = -1;
        ASSERT_EQ(c->Connect(QStringLiteral("127.0.0.1"), server.port(), &r), S_OK);
        ASSERT_EQ(r, 0);
        CoFreeUnusedLibraries();
        // The live object keeps the library loaded even when unused libraries are freed.
        EXPECT_TRUE(isLibraryLoaded(kLibrary));
    }
    // Destruction finishes through deferred deletion; without sending those events the library
    // could still look in use when unused libraries are freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(isLibraryLoaded(kLibrary));
}
