// The WLAN helper component: registration, loading by class id, scans,
// joining networks and the connection notifications, against a simulated
// NetworkManager on a private bus.
#include "tests/wlan/wlantest.h"

#include "platform/com/registry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <thread>
#include <unistd.h>
#include <pwd.h>

using namespace wlantest;
using zxpeer::NmMock;

namespace {

// Path of the helper's library, taken from a build-time macro; the same string is registered,
// compared with the InprocServer32 entry and checked for being loaded.
const QString kLib = QStringLiteral(ZX_WLAN_LIBRARY);

// Each test gets a new helper and a new sink, but the simulated service is one shared instance, so
// every test begins by clearing it.
class Wlan : public ::testing::Test {
protected:
    // Registration runs once for the whole suite. The registration test unregisters the class and
    // then registers it again, so the tests that follow can still create it.
    static void SetUpTestSuite() { ASSERT_EQ(registerServer(kLib), S_OK); }

    void SetUp() override
    {
        // The mock's own failure text explains a service that did not come up. reset drops the
        // devices, access points and connections an earlier test left behind.
        ASSERT_TRUE(nm().ok()) << qPrintable(nm().failure());
        nm().reset();
    }
    void TearDown() override
    {
        // The helper is released first, and objects queued for deferred deletion are then
        // destroyed, so nothing from this test is still alive when the next one resets the
        // service.
        helper.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static NmMock &nm() { return NmMock::instance(); }

    void create()
    {
        // The sink is advised right after creation, before any scan or join, so the tests see
        // every list and state event the helper raises.
        ASSERT_EQ(CoCreateInstance(zx::wlan::CLSID_WlanHelper, nullptr, IWlanHelper::iid, helper.putVoid()), S_OK);
        advise(helper.get(), &sink);
    }
    int state()
    {
        // Stays -1 if State does not write. The tests expect 0 or 1.
        int s = -1;
        helper->State(&s);
        return s;
    }
    QString name()
    {
        QString n;
        helper->WiFiName(&n);
        return n;
    }
    // A device with two cards whose names share a beginning, and an office network.
    void cards()
    {
        // The strengths 90, 40 and 60 come back as the number after the slash in each list entry,
        // for example "QVK-12/90".
        dev = nm().addWifiDevice();
        nm().addAccessPoint(dev, QStringLiteral("ap1"), QStringLiteral("QVK-12"), 90);
        nm().addAccessPoint(dev, QStringLiteral("ap2"), QStringLiteral("QVK-1"), 40);
        nm().addAccessPoint(dev, QStringLiteral("ap3"), QStringLiteral("Office"), 60);
    }
    // Every stored connection whose SSID is ssid.
    QStringList connectionsFor(const QString &ssid)
    {
        // Matches on the raw SSID bytes against the UTF-8 form of ssid, so a connection's id or
        // name plays no part.
        QStringList out;
        for (const QString &c : nm().connections())
            if (nm().settings(c).value(QStringLiteral("802-11-wireless")).value(QStringLiteral("ssid")).toByteArray() == ssid.toUtf8())
                out.append(c);
        return out;
    }

    // Released in TearDown, or earlier in a test to drop the last reference.
    ComPtr<IWlanHelper> helper;
    Sink sink;
    // Object path of the WiFi device from addWifiDevice; access points are added to it and its
    // state changes are raised on it.
    QString dev;
};

TEST_F(Wlan, RegistersLoadsByClassIdAndUnloads)
{
    const QString clsKey = QStringLiteral("CLSID\\{C8C4BA13-76D9-4AA8-B286-5315199322F6}");
    EXPECT_EQ(zx::com::registry::value(clsKey), QStringLiteral("WlanHelper Class"));
    EXPECT_EQ(zx::com::registry::value(clsKey + QStringLiteral("\\ProgID")), QStringLiteral("WlanHelper.1"));
    EXPECT_EQ(zx::com::registry::value(clsKey + QStringLiteral("\\InprocServer32")), kLib);
    EXPECT_EQ(zx::com::registry::value(clsKey + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel")),
              QStringLiteral("Apartment"));
    EXPECT_EQ(zx::com::registry::value(clsKey + QStringLiteral("\\TypeLib")), QStringLiteral("{1B089770-A2B9-4CE7-8C23-6F91F19EE3CC}"));
    GUID byName;
    // The ProgID without a version resolves to the class, although the ProgID key itself holds
    // "WlanHelper.1".
    ASSERT_EQ(CLSIDFromProgID(QStringLiteral("WlanHelper"), &byName), S_OK);
    EXPECT_TRUE(byName == zx::wlan::CLSID_WlanHelper);

    create();
    ComPtr<ISupportErrorInfo> sei;
    ASSERT_EQ(helper.as(&sei), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IWlanHelper::iid), S_OK);
    // Rich error information is claimed for IWlanHelper only; any other interface answers S_FALSE.
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IConnectionPointContainer::iid), S_FALSE);
    EXPECT_TRUE(isLibraryLoaded(kLib));
    sei.reset();
    helper.reset();
    // held subtracts the Sink's own reference, so 0 means the helper gave up every reference it
    // took through Advise.
    EXPECT_EQ(sink.held(), 0) << "the helper gave back its sink";
    // The library is unloaded only once no object of it is alive. The next check therefore shows
    // that both the helper and its error-info interface were fully released.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(isLibraryLoaded(kLib));

    // Unregistered, the class cannot be created; registered again, it can.
    ASSERT_EQ(unregisterServer(kLib), S_OK);
    // After unregistering, creation fails with REGDB_E_CLASSNOTREG. The class must be registered
    // again because SetUpTestSuite does not run again for the later tests.
    EXPECT_EQ(CoCreateInstance(zx::wlan::CLSID_WlanHelper, nullptr, IWlanHelper::iid, helper.putVoid()), REGDB_E_CLASSNOTREG);
    ASSERT_EQ(registerServer(kLib), S_OK);
}

TEST_F(Wlan, ScanListsOnlyCardAccessPointsInListOrderWithState)
{
    dev = nm().addWifiDevice();
    // Pairs of SSID and strength. Entries are listed in the order they were added, not by
    // strength: QVK-12 (90) comes before qvk-9 (10), and the two QVK-1 entries keep 40 then 70.
    const char *aps[][2] = {{"QVK-12", "90"}, {"Qvk-3", "50"}, {"QVKX1", "50"}, {"qvk-9", "10"},
                            {"Office", "60"}, {"QVK-1", "40"}, {"QVK-1", "70"}, {"qVK-2", "80"}};
    int i = 0;
    for (auto &a : aps)
        nm().addAccessPoint(dev, QStringLiteral("ap%1").arg(i++), QString::fromLatin1(a[0]), QByteArray(a[1]).toUInt());
    // An active connection to Office exists before the helper is created. The helper therefore
    // starts in state 1 with the name Office, although Office is not a card.
    nm().activate(nm().addWifiConnection(dev, QStringLiteral("office"), QStringLiteral("Office")), dev);
    create();
    QList<int> seenState;
    QStringList seenName;
    // Reads state and name while each list event is being delivered, so the values seen are those
    // in force during the scan.
    sink.onList = [&](const QString &, int) {
        seenState.append(state());
        seenName.append(name());
    };
    ASSERT_EQ(helper->GetWlan(), S_OK);
    // Mixed-case prefixes and a missing hyphen are no cards; duplicates each count.
    EXPECT_EQ(sink.list, QStringList({"QVK-12/90", "qvk-9/10", "QVK-1/40", "QVK-1/70"}));
    EXPECT_EQ(seenState, QList<int>({1, 1, 1, 1}));
    EXPECT_EQ(seenName.value(0), QStringLiteral("Office"));
}

TEST_F(Wlan, ScanFailuresAndAnEmptyList)
{
    create();
    // No WiFi device at all, then one that is unavailable.
    EXPECT_EQ(helper->GetWlan(), DISP_E_EXCEPTION);
    EXPECT_EQ(errorText(helper.get()), QStringLiteral("本机无线网卡未准备好，无法使用该功能!"));
    // The mock is given device state 20 here; this device is the unavailable one.
    nm().addWifiDevice(QStringLiteral("wlan0"), 20);
    EXPECT_EQ(helper->GetWlan(), DISP_E_EXCEPTION);
    EXPECT_EQ(errorText(helper.get()), QStringLiteral("本机无线网卡未准备好，无法使用该功能!"));

    // A device with no access points: the scan succeeds and lists nothing.
    nm().reset();
    nm().addWifiDevice();
    EXPECT_EQ(helper->GetWlan(), S_OK);
    EXPECT_TRUE(sink.list.isEmpty());
    // Connect rescans, finds no QVK-1 and refuses the join with the network-not-found text.
    EXPECT_EQ(helper->Connect(QStringLiteral("QVK-1"), QStringLiteral("12345678")), DISP_E_EXCEPTION);
    EXPECT_EQ(errorText(helper.get()), QStringLiteral("未找到该网络，请重新搜索!"));
}

TEST_F(Wlan, JoinsTheCardWithExactlyItsNameThroughAConnectionOfThisUser)
{
    cards();
    create();
    // No scan yet: Connect scans first, so the list events come during it.
    const QString pass = QStringLiteral("a&b<c\"d'e;$(x)");
    ASSERT_EQ(helper->Connect(QStringLiteral("QVK-1"), pass), S_OK);
    // Only the two cards are listed, not Office. These list events come from the scan Connect runs
    // first.
    EXPECT_EQ(sink.list, QStringList({"QVK-12/90", "QVK-1/40"}));
    // The name is set when Connect returns, before the service reports that the connection is
    // complete.
    EXPECT_EQ(name(), QStringLiteral("QVK-1"));

    ASSERT_EQ(connectionsFor(QStringLiteral("QVK-1")).size(), 1);
    EXPECT_TRUE(connectionsFor(QStringLiteral("QVK-12")).isEmpty()) << "QVK-1 never joins QVK-12";
    const auto s = nm().settings(connectionsFor(QStringLiteral("QVK-1")).value(0));
    EXPECT_EQ(s.value("802-11-wireless-security").value("psk").toString(), pass) << "the pass phrase is one value, as typed";
    EXPECT_EQ(s.value("802-11-wireless-security").value("key-mgmt").toString(), QStringLiteral("wpa-psk"));
    // The new connection is limited to the effective user, in the form "user:" followed by the
    // login name.
    EXPECT_EQ(s.value("connection").value("permissions").toStringList(),
              QStringList({QStringLiteral("user:") + QString::fromLocal8Bit(getpwuid(geteuid())->pw_name)}));
    EXPECT_EQ(s.value("connection").value("id").toString(), QStringLiteral("QVK-1"));

    // The completed connection arrives later, on this thread, with the state set.
    int stateSeen = -1;
    sink.onState = [&](int) { stateSeen = state(); };
    // waitFor runs the event loop until the state event arrives. Exactly one event, with value 1,
    // is expected.
    ASSERT_TRUE(waitFor([&] { return !sink.states.isEmpty(); }));
    EXPECT_EQ(sink.states, QList<int>({1}));
    EXPECT_EQ(sink.threads.value(0), QThread::currentThread());
    EXPECT_EQ(stateSeen, 1);
    EXPECT_EQ(name(), QStringLiteral("QVK-1"));

    // Joined already: nothing is asked of the service.
    const int before = nm().managerCalls().count(QStringLiteral("ActivateConnection"));
    EXPECT_EQ(helper->Connect(QStringLiteral("QVK-1"), pass), S_OK);
    EXPECT_EQ(nm().managerCalls().count(QStringLiteral("ActivateConnection")), before);

    // A new pass phrase updates the same connection.
    ASSERT_EQ(helper->Disconnect(), S_OK);
    ASSERT_EQ(helper->Connect(QStringLiteral("QVK-1"), QStringLiteral("newpass99")), S_OK);
    // After a Disconnect, joining with a new pass phrase keeps one stored connection for QVK-1 and
    // overwrites its psk.
    ASSERT_EQ(connectionsFor(QStringLiteral("QVK-1")).size(), 1);
    EXPECT_EQ(nm().settings(connectionsFor(QStringLiteral("QVK-1")).value(0)).value("802-11-wireless-security").value("psk").toString(),
              QStringLiteral("newpass99"));
}

// A card's access point may announce any kind of security; the connection
// made for it must use the key management that kind needs, or the service
// never brings it up.
TEST_F(Wlan, EachSecurityKindOfACardGetsItsKeyManagement)
{
    // One row per security kind: the flags handed to the mock, the expected key-mgmt, and which
    // setting must hold the pass phrase.
    struct Case {
        const char *ssid;
        NmMock::ApSecurity sec;
        const char *keyMgmt; // "" : no security settings at all
        const char *secretKey;
    };
    const Case cases[] = {
        {"QVK-OPEN", {0, 0, 0}, "", ""},
        {"QVK-WEP", {1, 0, 0}, "none", "wep-key0"},
        {"QVK-WPA", {1, 0x144, 0}, "wpa-psk", "psk"},     // WPA only, TKIP
        {"QVK-WPA2", {1, 0, 0x188}, "wpa-psk", "psk"},    // RSN only, CCMP
        {"QVK-MIXED", {1, 0, 0x588}, "wpa-psk", "psk"},   // WPA2 and WPA3 side by side
        {"QVK-WPA3", {1, 0, 0x488}, "sae", "psk"},        // WPA3 personal alone
    };
    for (const Case &c : cases) {
        // A fresh service per kind: one card on the air.
        helper.reset();
        nm().reset();
        dev = nm().addWifiDevice();
        const QString ssid = QString::fromLatin1(c.ssid);
        nm().setAccessPointSecurity(nm().addAccessPoint(dev, QStringLiteral("sec"), ssid, 50), c.sec);
        create();
        ASSERT_EQ(helper->Connect(ssid, QStringLiteral("pass-1234")), S_OK) << c.ssid << " " << qPrintable(errorText(helper.get()));
        ASSERT_EQ(connectionsFor(ssid).size(), 1) << c.ssid;
        const QVariantMap sec = nm().settings(connectionsFor(ssid).value(0)).value(QStringLiteral("802-11-wireless-security"));
        EXPECT_EQ(sec.value(QStringLiteral("key-mgmt")).toString(), QString::fromLatin1(c.keyMgmt)) << c.ssid;
        // An empty secretKey marks the open network, where the whole security section must be
        // absent.
        if (*c.secretKey)
            EXPECT_EQ(sec.value(QString::fromLatin1(c.secretKey)).toString(), QStringLiteral("pass-1234")) << c.ssid;
        else
            EXPECT_TRUE(sec.isEmpty()) << c.ssid << ": an open network takes no key";
    }
}

TEST_F(Wlan, OtherNetworksOnlyThroughTheirStoredConnection)
{
    cards();
    nm().addAccessPoint(dev, QStringLiteral("ap4"), QStringLiteral("Cafe"), 30);
    // Office has a stored connection but Cafe has none. Neither of them is a card.
    const QString office = nm().addWifiConnection(dev, QStringLiteral("office"), QStringLiteral("Office"));
    create();
    ASSERT_EQ(helper->GetWlan(), S_OK);
    // The connection count and Office's settings are taken before the join, so the test can show
    // the join neither adds a connection nor edits one.
    const int stored = nm().connections().size();
    const auto officeBefore = nm().settings(office);
    // The pass phrase plays no part: the stored connection is used as it is.
    ASSERT_EQ(helper->Connect(QStringLiteral("Office"), QString()), S_OK);
    EXPECT_EQ(nm().connections().size(), stored);
    // The activation completes asynchronously, so the test waits for state 1 instead of reading it
    // at once.
    ASSERT_TRUE(waitFor([&] { return state() == 1; }));
    EXPECT_EQ(nm().settings(office), officeBefore);
    EXPECT_EQ(name(), QStringLiteral("Office"));

    // A network with no stored connection is refused with the "connect once in the system first"
    // text.
    EXPECT_EQ(helper->Connect(QStringLiteral("Cafe"), QStringLiteral("481")), DISP_E_EXCEPTION);
    EXPECT_EQ(errorText(helper.get()), QStringLiteral("本机没有保存该网络的连接，请先在系统中连接一次!"));
    EXPECT_EQ(nm().connections().size(), stored) << "no profile with a made-up pass phrase";
}

TEST_F(Wlan, ConnectRefusals)
{
    cards();
    create();
    ASSERT_EQ(helper->GetWlan(), S_OK);
    struct Case {
        const char *name, *pass, *error;
    };
    // An empty name or an empty pass phrase gives the parameter error. "QVK-" is only a prefix of
    // the cards, and "qvk-12" differs from "QVK-12" only in case, so both are not found: names
    // must match exactly, case included.
    for (const Case &c : {Case{"", "12345678", "参数错误"}, Case{"QVK-1", "", "参数错误"}, Case{"QVK-", "12345678", "未找到该网络，请重新搜索!"},
                          Case{"qvk-12", "12345678", "未找到该网络，请重新搜索!"}}) {
        EXPECT_EQ(helper->Connect(QString::fromUtf8(c.name), QString::fromUtf8(c.pass)), DISP_E_EXCEPTION) << c.name;
        EXPECT_EQ(errorText(helper.get()), QString::fromUtf8(c.error)) << c.name;
    }
    // What the service answers to the activation.
    const struct {
        const char *errorName, *text;
    } answers[] = {{"org.freedesktop.NetworkManager.PermissionDenied", "权限错误！"},
                   {"org.freedesktop.NetworkManager.UnknownDevice", "HANDLE错误！"},
                   {"org.freedesktop.DBus.Error.InvalidArgs", "参数错误！"},
                   {"org.freedesktop.NetworkManager.Failed", "连接错误:no radio"}};
    for (const auto &a : answers) {
        // The manager's ActivateConnection is replaced with mock code that raises the named D-Bus
        // exception. Each pass of the loop installs the next error.
        nm().addMethod(QStringLiteral("/org/freedesktop/NetworkManager"), QStringLiteral("org.freedesktop.NetworkManager"),
                       QStringLiteral("ActivateConnection"), QStringLiteral("ooo"), QStringLiteral("o"),
                       QStringLiteral("raise dbus.exceptions.DBusException('no radio', name='%1')").arg(QLatin1String(a.errorName)));
        EXPECT_EQ(helper->Connect(QStringLiteral("QVK-1"), QStringLiteral("12345678")), DISP_E_EXCEPTION);
        EXPECT_EQ(errorText(helper.get()), QString::fromUtf8(a.text));
        // A refused activation leaves the helper in state 0.
        EXPECT_EQ(state(), 0);
    }
}

TEST_F(Wlan, DisconnectionIsReportedBeforeTheStateIsCleared)
{
    cards();
    create();
    // The second sink is advised after the first, so each event reaches the first sink before the
    // second, as the order list checks.
    Sink second;
    advise(helper.get(), &second);
    ASSERT_EQ(helper->Connect(QStringLiteral("QVK-12"), QStringLiteral("12345678")), S_OK);
    // The join counts as complete once the second sink has its single state event.
    ASSERT_TRUE(waitFor([&] { return second.states.size() == 1; }));
    QString during;
    int stateDuring = -1;
    QStringList order;
    sink.onState = [&](int s) {
        stateDuring = state();
        during = name();
        order << QStringLiteral("first%1").arg(s);
    };
    second.onState = [&](int s) { order << QStringLiteral("second%1").arg(s); };
    // The machine leaves the network by itself.
    nm().setDeviceDisconnected(dev);
    ASSERT_TRUE(waitFor([&] { return second.states.size() == 2; }));
    EXPECT_EQ(order, QStringList({"first0", "second0"}));
    // Inside the first sink's disconnect event, state is still 1 and the name is still QVK-12.
    // Both are cleared only after every sink has been told.
    EXPECT_EQ(stateDuring, 1);
    EXPECT_EQ(during, QStringLiteral("QVK-12"));
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(name(), QString());

    // Disconnect: the helper's own state at once, the device's by the service.
    ASSERT_EQ(helper->Connect(QStringLiteral("QVK-12"), QStringLiteral("12345678")), S_OK);
    ASSERT_TRUE(waitFor([&] { return state() == 1; }));
    // Disconnect clears state and name before it returns. The service's own change of device state
    // arrives later as the fourth event on sink: 1, 0, 1, 0.
    ASSERT_EQ(helper->Disconnect(), S_OK);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(name(), QString());
    ASSERT_TRUE(waitFor([&] { return sink.states.size() == 4; }));
    // The device state the mock holds once the service has carried out the disconnect.
    EXPECT_EQ(nm().deviceState(dev), 30u);
    helper.reset(); // before the second sink goes
}

TEST_F(Wlan, NotificationsFromAnotherThreadArriveOnTheHelpersThread)
{
    cards();
    create();
    ASSERT_EQ(helper->GetWlan(), S_OK);
    // Another thread, with a bus connection of its own, drives the service.
    std::thread other([this] {
        // A separately named connection to the same private bus, so the signals are sent from this
        // thread and not through the test thread's connection.
        QDBusConnection c = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("other"));
        // Three StateChanged signals emitted on the device, each with new state s, the other of
        // 100/30 as the old state, and reason 1. The test expects 100 to arrive as 1 and 30 as 0,
        // so the sink sees 1, 0, 1.
        for (uint s : {100u, 30u, 100u}) {
            QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.NetworkManager"), dev,
                                                            QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
            m.setArguments({QStringLiteral("org.freedesktop.NetworkManager.Device"), QStringLiteral("StateChanged"),
                            QStringLiteral("uuu"), QVariantList{s, s == 100u ? 30u : 100u, 1u}});
            c.call(m);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));
    });
    // The thread has finished sending before the test waits. Delivery to the sink happens only
    // inside waitFor's event loop, on this thread.
    other.join();
    ASSERT_TRUE(waitFor([&] { return sink.states.size() == 3; }));
    EXPECT_EQ(sink.states, QList<int>({1, 0, 1}));
    for (QThread *t : sink.threads)
        EXPECT_EQ(t, QThread::currentThread());
    // Another device's changes (a second, wired one) are not the WLAN's.
    const QString wired = nm().call(QStringLiteral("/org/freedesktop/NetworkManager"), QStringLiteral("org.freedesktop.DBus.Mock"),
                                    QStringLiteral("AddEthernetDevice"), {QStringLiteral("eth9"), QStringLiteral("eth9"), 100})
                              .value(0)
                              .toString();
    ASSERT_FALSE(wired.isEmpty());
    nm().setDeviceState(wired, 30, 100);
    // Events run for 200 ms after the wired device's change, to show that nothing reached the
    // sink.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(sink.states.size(), 3);
}

TEST_F(Wlan, ReleaseDuringABurstOfNotificationsNeitherHangsNorCrashes)
{
    cards();
    create();
    ASSERT_EQ(helper->GetWlan(), S_OK);
    // The service raises a burst; the sink lets go of the helper in the middle.
    nm().addMethod(dev, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("Burst"), QString(), QString(),
                   QStringLiteral("for i in range(200):\n"
                                  "    self.EmitSignal('org.freedesktop.NetworkManager.Device', 'StateChanged', 'uuu', "
                                  "[dbus.UInt32(100 if i % 2 == 0 else 30), dbus.UInt32(30 if i % 2 == 0 else 100), dbus.UInt32(1)])\n"));
    // On the fifth event the sink drops the last reference to the helper, while the helper is
    // still delivering that event.
    sink.onState = [&](int) {
        if (sink.states.size() == 5)
            helper.reset(); // the last reference, from inside the event
    };
    nm().call(dev, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("Burst"));
    ASSERT_TRUE(waitFor([&] { return sink.states.size() >= 5; }));
    // Further signals and deferred deletions are then run. A helper that still delivered events
    // after the release would push the count past 5.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sink.states.size(), 5) << "no event after the release";
    EXPECT_EQ(sink.held(), 0);
    // Once every object has gone, the library can be unloaded.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(isLibraryLoaded(kLib));
}

} // namespace

namespace {

// A join that fails completes like any other: 1 with no name, and the
// service's step back to "disconnected" reports nothing more. A connection
// that fails once it is up is a lost connection.
TEST_F(Wlan, AFailedJoinCompletesWithoutAName)
{
    cards();
    create();
    ASSERT_EQ(helper->GetWlan(), S_OK);
    ASSERT_EQ(helper->Connect(QStringLiteral("QVK-12"), QStringLiteral("12345678")), S_OK);
    ASSERT_TRUE(waitFor([&] { return sink.states.size() == 1; }));
    ASSERT_EQ(state(), 1);
    // Earlier events are cleared, so only the events caused by the steps below are counted.
    sink.states.clear();
    int stateDuring = -1;
    // "?" differs from an empty name, so the check below proves name() really returned empty.
    QString nameDuring = QStringLiteral("?");
    sink.onState = [&](int) {
        stateDuring = state();
        nameDuring = name();
    };
    // Leaving QVK-12 for a network whose pass phrase is wrong.
    const QList<QPair<uint, uint>> steps{{110, 100}, {30, 110}, {40, 30}, {50, 40}, {60, 50}, {120, 60}, {30, 120}};
    for (const auto &[to, from] : steps)
        nm().setDeviceState(dev, to, from);
    ASSERT_TRUE(waitFor([&] { return sink.states.size() == 2; }));
    // Events keep running after the second event, to show that no third one follows.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(sink.states, QList<int>({0, 1}));
    EXPECT_EQ(stateDuring, 1);
    EXPECT_EQ(nameDuring, QString());
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(name(), QString());

    // Up, then failed: the connection is lost.
    sink.states.clear();
    // Coming up from 70 to 100 is reported as 1. Failing from 100 to 120 is then reported as 0.
    nm().setDeviceState(dev, 100, 70);
    nm().setDeviceState(dev, 120, 100);
    ASSERT_TRUE(waitFor([&] { return sink.states.size() == 2; }));
    EXPECT_EQ(sink.states, QList<int>({1, 0}));
    EXPECT_EQ(state(), 0);
}

} // namespace
