// Component objects: GUID text, the registry file, self-registration,
// creation by class id through dlopen, events, error information, unloading.
#include "components/sample_component.h"
#include "platform/com/client.h"
#include "platform/com/registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zx::com;
using namespace zx::test;

namespace {

// Registration tests expect an absolute path here, since relative names are refused further down.
const QString kLibrary = QStringLiteral(ZX_SAMPLE_COMPONENT);

// Points the registry at a fresh folder for one test.
class ComTest : public ::testing::Test {
protected:
    // Redirecting the configuration folder makes every test start from an empty registry file
    // inside its own temporary folder, which is removed with m_dir.
    void SetUp() override
    {
        m_saved = qgetenv("ZENTRIX_CONFIG_DIR");
        qputenv("ZENTRIX_CONFIG_DIR", m_dir.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // Unloads any component library still loaded, so isLibraryLoaded starts false in the next
        // test.
        CoFreeUnusedLibraries();
        qputenv("ZENTRIX_CONFIG_DIR", m_saved);
    }
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// A stack-held sink: its count only goes up and down and never deletes the object, so a test can
// check that every reference taken by the connection point was given back.
class Sink final : public ISampleEvents {
public:
    HRESULT QueryInterface(const GUID &iid, void **out) override
    {
        if (iid == IUnknown::iid || iid == ISampleEvents::iid) {
            *out = static_cast<ISampleEvents *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    HRESULT Changed(int value) override
    {
        seen.push_back(value);
        return S_OK;
    }
    int refs = 0;
    std::vector<int> seen;
};

} // namespace

TEST(ComGuid, TextFormAndFields)
{
    constexpr GUID g = guid("{BFF78487-8B76-4C8D-84AD-C053F3A2B7C3}");
    static_assert(g.data1 == 0xBFF78487u && g.data2 == 0x8B76 && g.data3 == 0x4C8D);
    static_assert(g.data4[0] == 0x84 && g.data4[1] == 0xAD && g.data4[2] == 0xC0 && g.data4[7] == 0xC3);
    EXPECT_EQ(guidToString(g), QStringLiteral("{BFF78487-8B76-4C8D-84AD-C053F3A2B7C3}"));

    GUID back;
    ASSERT_TRUE(guidFromString(QStringLiteral("{bff78487-8b76-4c8d-84ad-c053f3a2b7c3}"), &back));
    EXPECT_TRUE(back == g);
    // Rejected forms in order: empty, no braces, too short, a misplaced hyphen, a non-hex digit,
    // and a sign in place of a digit.
    for (const char *bad : {"", "BFF78487-8B76-4C8D-84AD-C053F3A2B7C3", "{BFF78487-8B76-4C8D-84AD-C053F3A2B7C}",
                            "{BFF78487-8B76-4C8D-84ADC053F3A2B7C3-}", "{BFF7848G-8B76-4C8D-84AD-C053F3A2B7C3}",
                            "{+FF78487-8B76-4C8D-84AD-C053F3A2B7C3}"})
        EXPECT_FALSE(guidFromString(QString::fromLatin1(bad), &back)) << bad;
}

TEST_F(ComTest, RegistryKeysAreCaseBlindAndTreesRemoveOnlyTheirOwn)
{
    ASSERT_TRUE(registry::setValue(QStringLiteral("CLSID\\{A}"), QString(), QStringLiteral("A class")));
    ASSERT_TRUE(registry::setValue(QStringLiteral("CLSID\\{A}\\InprocServer32"), QStringLiteral("ThreadingModel"),
                                   QStringLiteral("Apartment")));
    ASSERT_TRUE(registry::setValue(QStringLiteral("CLSID\\{A}X"), QString(), QStringLiteral("neighbour")));
    EXPECT_EQ(registry::filePath(), m_dir.path() + QStringLiteral("/registry.ini"));
    EXPECT_EQ(registry::value(QStringLiteral("clsid\\{a}")), QStringLiteral("A class"));
    EXPECT_EQ(registry::value(QStringLiteral("CLSID\\{A}\\inprocserver32"), QStringLiteral("threadingmodel")),
              QStringLiteral("Apartment"));
    EXPECT_EQ(registry::subKeys(QStringLiteral("CLSID")), QStringList({QStringLiteral("{A}"), QStringLiteral("{A}X")}));

    // Removal covers the key and every key below it, but "{A}X" survives even though its text
    // starts with "{A}", because matching is by whole path segment.
    ASSERT_TRUE(registry::removeTree(QStringLiteral("CLSID\\{A}")));
    EXPECT_FALSE(registry::keyExists(QStringLiteral("CLSID\\{A}")));
    EXPECT_FALSE(registry::keyExists(QStringLiteral("CLSID\\{A}\\InprocServer32")));
    EXPECT_EQ(registry::value(QStringLiteral("CLSID\\{A}X")), QStringLiteral("neighbour"));
}

TEST_F(ComTest, UnregisteredClassIsNotCreated)
{
    ComPtr<ISampleCounter> c;
    EXPECT_EQ(createInstance(CLSID_SampleCounter, &c), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(c);
}

TEST_F(ComTest, RegistersCreatesByClassIdAndProgIdAndUnloads)
{
    ASSERT_EQ(registerServer(kLibrary), S_OK);
    const QString key = guidToString(CLSID_SampleCounter);
    EXPECT_EQ(registry::value(QStringLiteral("CLSID\\") + key + QStringLiteral("\\InprocServer32")), kLibrary);
    EXPECT_EQ(registry::value(QStringLiteral("CLSID\\") + key), QStringLiteral("Sample Counter Class"));
    EXPECT_FALSE(isLibraryLoaded(kLibrary)) << "registration must not keep the library loaded";

    GUID byProgId;
    // Looked up by the version-independent ProgID.
    ASSERT_EQ(CLSIDFromProgID(QStringLiteral("ZentrixSample.Counter"), &byProgId), S_OK); // through CurVer
    EXPECT_TRUE(byProgId == CLSID_SampleCounter);
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Nobody.Here"), &byProgId), CO_E_CLASSSTRING);

    {
        ComPtr<ISampleCounter> c;
        ASSERT_EQ(createInstance(CLSID_SampleCounter, &c), S_OK);
        EXPECT_TRUE(isLibraryLoaded(kLibrary));
        // The counter accumulates: 5 + 2 gives 7.
        ASSERT_EQ(c->Add(5), S_OK);
        ASSERT_EQ(c->Add(2), S_OK);
        int v = 0;
        ASSERT_EQ(c->Value(&v), S_OK);
        EXPECT_EQ(v, 7);

        // Identity and refusals of QueryInterface.
        ComPtr<IUnknown> u1, u2;
        ASSERT_EQ(c.as(&u1), S_OK);
        ComPtr<IConnectionPointContainer> cpc;
        ASSERT_EQ(c.as(&cpc), S_OK);
        ASSERT_EQ(cpc.as(&u2), S_OK);
        // Both IUnknown pointers are the same pointer, whichever interface they were asked from.
        EXPECT_EQ(u1.get(), u2.get());
        ComPtr<IClassFactory> notThere;
        EXPECT_EQ(c.as(&notThere), E_NOINTERFACE);
        EXPECT_FALSE(notThere);

        CoFreeUnusedLibraries(); // the object keeps its library
        EXPECT_TRUE(isLibraryLoaded(kLibrary));
    }
    // With the last object released, the library can now be unloaded.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(isLibraryLoaded(kLibrary));

    ASSERT_EQ(unregisterServer(kLibrary), S_OK);
    EXPECT_FALSE(registry::keyExists(QStringLiteral("CLSID\\") + key));
    // Unregistering removes the ProgID key as well as the CLSID key.
    EXPECT_FALSE(registry::keyExists(QStringLiteral("ZentrixSample.Counter")));
    ComPtr<ISampleCounter> c;
    EXPECT_EQ(createInstance(CLSID_SampleCounter, &c), REGDB_E_CLASSNOTREG);
}

TEST_F(ComTest, InstallRegistersAndUninstallRemoves)
{
    ASSERT_EQ(installServer(kLibrary, true, QStringLiteral("user")), S_OK);
    EXPECT_TRUE(registry::keyExists(QStringLiteral("CLSID\\") + guidToString(CLSID_SampleCounter)));
    // A second install at machine scope is refused. Passing false then removes the user
    // registration.
    EXPECT_EQ(installServer(kLibrary, true, QStringLiteral("machine")), E_INVALIDARG);
    ASSERT_EQ(installServer(kLibrary, false), S_OK);
    EXPECT_FALSE(registry::keyExists(QStringLiteral("CLSID\\") + guidToString(CLSID_SampleCounter)));
}

TEST_F(ComTest, LibraryPathMustBeAbsoluteAndPresent)
{
    const QString key = QStringLiteral("CLSID\\") + guidToString(CLSID_SampleCounter) + QStringLiteral("\\InprocServer32");
    ComPtr<ISampleCounter> c;
    for (const QString &path : {QStringLiteral("libZxSampleComponent.so"), QStringLiteral("./libZxSampleComponent.so"),
                                m_dir.path() + QStringLiteral("/missing.so")}) {
        // Each path is written straight into InprocServer32, bypassing registerServer. A bare
        // name, a relative path and a missing file are all refused as library-not-found.
        ASSERT_TRUE(registry::setValue(key, QString(), path));
        EXPECT_EQ(createInstance(CLSID_SampleCounter, &c), CO_E_DLLNOTFOUND) << qPrintable(path);
    }
    // A file that is not a component library.
    const QString junk = m_dir.path() + QStringLiteral("/junk.so");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();
    ASSERT_TRUE(registry::setValue(key, QString(), junk));
    EXPECT_EQ(createInstance(CLSID_SampleCounter, &c), CO_E_DLLNOTFOUND);
    EXPECT_EQ(registerServer(QStringLiteral("libZxSampleComponent.so")), CO_E_DLLNOTFOUND);
}

TEST_F(ComTest, AggregationAndUnknownClassAreRefused)
{
    ASSERT_EQ(registerServer(kLibrary), S_OK);
    ComPtr<ISampleCounter> outer;
    ASSERT_EQ(createInstance(CLSID_SampleCounter, &outer), S_OK);
    void *p = nullptr;
    // Any non-null outer object requests aggregation, which the class refuses, and p stays null.
    EXPECT_EQ(CoCreateInstance(CLSID_SampleCounter, outer.get(), ISampleCounter::iid, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);

    // A class id routed to a library that does not implement it.
    constexpr GUID other = guid("{00000000-1111-2222-3333-444444444444}");
    ASSERT_TRUE(registry::setValue(QStringLiteral("CLSID\\") + guidToString(other) + QStringLiteral("\\InprocServer32"),
                                   QString(), kLibrary));
    // The library loads but does not provide this class.
    EXPECT_EQ(CoCreateInstance(other, nullptr, IUnknown::iid, &p), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(ComTest, EventsReachAdvisedSinksOnly)
{
    ASSERT_EQ(registerServer(kLibrary), S_OK);
    ComPtr<ISampleCounter> c;
    ASSERT_EQ(createInstance(CLSID_SampleCounter, &c), S_OK);
    ComPtr<IConnectionPointContainer> cpc;
    ASSERT_EQ(c.as(&cpc), S_OK);
    ComPtr<IConnectionPoint> cp;
    // Only the event interface has a connection point.
    EXPECT_EQ(cpc->FindConnectionPoint(ISampleCounter::iid, cp.put()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(cpc->FindConnectionPoint(ISampleEvents::iid, cp.put()), S_OK);

    Sink a, b;
    std::uint32_t ca = 0, cb = 0;
    ASSERT_EQ(cp->Advise(&a, &ca), S_OK);
    ASSERT_EQ(cp->Advise(&b, &cb), S_OK);
    EXPECT_NE(ca, cb);
    // Both sinks receive the running total 3. After a is unadvised, Add(4) reaches only b, with 3
    // + 4 = 7.
    c->Add(3);
    ASSERT_EQ(cp->Unadvise(ca), S_OK);
    EXPECT_EQ(cp->Unadvise(ca), CONNECT_E_NOCONNECTION);
    c->Add(4);
    EXPECT_EQ(a.seen, std::vector<int>({3}));
    EXPECT_EQ(b.seen, std::vector<int>({3, 7}));
    // Unadvise gave back every reference that Advise took on a.
    EXPECT_EQ(a.refs, 0);

    // A sink without the event interface cannot connect.
    class Plain final : public IUnknown {
    public:
        HRESULT QueryInterface(const GUID &iid, void **out) override
        {
            *out = iid == IUnknown::iid ? this : nullptr;
            return *out ? S_OK : E_NOINTERFACE;
        }
        std::uint32_t AddRef() override { return 1; }
        std::uint32_t Release() override { return 1; }
    } plain;
    std::uint32_t cookie = 0;
    // Refused because the sink's QueryInterface has no event interface to offer.
    EXPECT_EQ(cp->Advise(&plain, &cookie), CONNECT_E_CANNOTCONNECT);

    // The object's teardown lets go of the sinks still advised.
    cp.reset();
    cpc.reset();
    c.reset();
    EXPECT_EQ(b.refs, 0);
}

TEST_F(ComTest, FailedCallLeavesErrorInformationOnce)
{
    ASSERT_EQ(registerServer(kLibrary), S_OK);
    ComPtr<ISampleCounter> c;
    ASSERT_EQ(createInstance(CLSID_SampleCounter, &c), S_OK);
    // The failing call returns DISP_E_EXCEPTION and leaves error information whose source is the
    // versioned ProgID.
    EXPECT_EQ(c->Refuse(), DISP_E_EXCEPTION);
    ErrorInfo e = takeErrorInfo(c.get());
    EXPECT_EQ(e.source, QStringLiteral("ZentrixSample.Counter.1"));
    EXPECT_EQ(e.description, QStringLiteral("counter refused"));
    EXPECT_TRUE(e.iid == ISampleCounter::iid);
    // Taking the error information consumes it, so a second take finds nothing.
    EXPECT_TRUE(takeErrorInfo(c.get()).description.isEmpty());
}
