#pragma once
// The relay client of the component library libQVK.so: one GPRSClient
// object holds one TCP connection to a relay server. The program creates it
// by class id (zx::com::createInstance(CLSID_GPRSClient, ...)) and never
// links the library. Requests never wait: each method sends one frame and
// returns; the server's answers arrive as events on the thread that created
// the object, which must run a Qt event loop.
#include "platform/com/com.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>

namespace zx::qvk {

using namespace zx::com;

// Automation date: days since 1899-12-30, the fraction the time of day.
using DATE = double;

constexpr GUID LIBID_QVKLib = guid("{3C950079-0652-452D-A3D5-BFBF5DA82C2D}");
constexpr GUID CLSID_GPRSClient = guid("{BFF78487-8B76-4C8D-84AD-C053F3A2B7C3}");
constexpr GUID CLSID_CompReg = guid("{F5D0EC47-AFF9-4A81-9C05-89BB226F2209}");

enum SET_TYPE : qint32 { DEV_Prop = 0, DEV_Name = 1, DEV_INTVL = 2 };
enum UPDATE_TYPE : qint32 { DT_DATA = 0, DT_UPDEVICE = 1, DT_UPCONTROLLER = 2 };

// Privilege bits of a relay account.
enum : quint8 { PR_SEND = 0x01, PR_UPDATE = 0x02, PR_SCR = 0x04, PR_DEV = 0x10, PR_USER = 0x20 };

// Failures come back as DISP_E_EXCEPTION with the description in the
// object's error information (zx::com::takeErrorInfo), source "GPRSClient.1".
// Byte arrays travel as a QByteArray inside the QVariant; anything else is
// not an array of one dimension.
struct IGPRSClient : IUnknown {
    static constexpr GUID iid = guid("{FF77C108-86E3-46A4-8843-BCAC557589ED}");

    virtual HRESULT SendData(const QVariant &data, qint32 len, const QString &DstNum, qint16 nCmdType = 16,
                             qint16 nChannel = 1) = 0;
    // The payload of the last data reply or attachment, as a QByteArray.
    virtual HRESULT GetData(QVariant *data) = 0;
    // Result: 0 when connected, else the socket error code (Windows numbering, e.g. 10061 refused).
    virtual HRESULT Connect(const QString &Server, qint32 Port, qint32 *Result) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT Login(const QString &UserCode, const QString &UserPwd) = 0;
    virtual HRESULT GetDevice() = 0;
    virtual HRESULT GetUser() = 0;
    virtual HRESULT ChangePWD(quint8 nPWDType, const QString &strOldPwd, const QString &strNewPwd) = 0;
    virtual HRESULT VerifyAdvPwd(const QString &strAdvPwd) = 0;
    virtual HRESULT SetDevStatus(quint8 nType, const QString &strNumber, quint8 nStatus) = 0;
    virtual HRESULT AddDevice(const QString &devNum, const QString &devName, const QString &strProperties) = 0;
    // A flag counts only when it is VARIANT_TRUE (-1).
    virtual HRESULT AddUser(const QString &UserCode, const QString &UserName, const QString &strPwd,
                            const QString &strAdvPwd, qint32 PR_USER, qint32 PR_DEV, qint32 PR_SCR, qint32 PR_UPDATE,
                            qint32 PR_SEND, qint32 availableDays) = 0;
    virtual HRESULT LockDev(const QString &devNum) = 0;
    virtual HRESULT UnlockDev(const QString &devNum) = 0;
    virtual HRESULT SetDevProperties(const QString &devNum, const QString &strProperties, SET_TYPE type) = 0;
    virtual HRESULT SetUserPrivilege(const QString &UserCode, qint32 PR_USER, qint32 PR_DEV, qint32 PR_SCR,
                                     qint32 PR_UPDATE, qint32 PR_SEND, quint8 MOS) = 0;
    virtual HRESULT DeleteUser(const QString &UserCode) = 0;
    virtual HRESULT DeleteDevice(const QString &devNum) = 0;
    // 1 ready, 2 not initialised, 3 not connected, 4 no login yet, 5 receive thread stopped, 6 no socket.
    virtual HRESULT GetState(qint16 *nState) = 0;
    virtual HRESULT GetDevAttachment(const QString &devNum, quint8 MOS) = 0;
    virtual HRESULT GetDevAttachmentData(const QString &strAttachmentFileName) = 0;
    virtual HRESULT ReleaseDLL() = 0;
    virtual HRESULT SetUserDevice(const QString &User, const QString &devNum) = 0;
    virtual HRESULT GetUserDevice(const QString &UserCode) = 0;
    virtual HRESULT UploadDeviceData(const QVariant &data, qint32 nLen, const QString &strDevNums, UPDATE_TYPE type,
                                     const QString &strRemark, const QString &strAttachmentFileName) = 0;
    virtual HRESULT SetUserAvailableDays(const QString &strUserCode, qint32 availableDays) = 0;
    virtual HRESULT GetUserData(const QString &strDevNum, DATE startDate) = 0;
    virtual HRESULT DelScreenData(const QString &strDevNum, quint8 MOS) = 0;
    virtual HRESULT GetLastUserData() = 0;

protected:
    ~IGPRSClient() = default;
};

// Events of a GPRSClient (advise through IConnectionPointContainer).
struct IGPRSClientEvents : IUnknown {
    static constexpr GUID iid = guid("{23D40A8E-C034-452F-8170-BA56B6F96EFD}");

    virtual HRESULT evtClosed() = 0;
    virtual HRESULT evtError(qint32 ErrNum) = 0;
    virtual HRESULT evtDataArrival(qint32 byteTotal, qint16 nCmdType, const QString &SrcNum, qint16 nChannel) = 0;
    virtual HRESULT evtOperateResult(qint32 OperateID, qint32 ResultCode) = 0;
    virtual HRESULT evtStatusChanged(const QString &Number, quint8 nStatus) = 0;
    virtual HRESULT evtDevList(const QString &strNum, const QString &strName, const QString &strProperties,
                               quint8 nStatus, const QString &strRemark, quint8 MOS,
                               const QString &strAttachmentName) = 0;
    // The five flags are 0 or 1.
    virtual HRESULT evtUserList(const QString &UserCode, const QString &UserName, quint8 nStatus, qint32 PR_USER,
                                qint32 PR_DEV, qint32 PR_SCR, qint32 PR_UPDATE, qint32 PR_SEND, qint32 availableDays,
                                quint8 MOS) = 0;
    virtual HRESULT evtAttachment() = 0;
    virtual HRESULT evtUserDevice(const QString &strNum) = 0;
    virtual HRESULT evtLock(const QString &strNum, qint16 nEvent, qint16 nResult) = 0;
    virtual HRESULT evtLogin(quint8 LoginResult, quint8 Privilege, quint8 LastDays, quint8 MOS) = 0;
    virtual HRESULT evtDelProgramSuccess(const QString &strNum, quint8 pType) = 0;

protected:
    ~IGPRSClientEvents() = default;
};

// The component registrar of the library (class CLSID_CompReg): registers
// and lists the library's creatable classes.
struct IComponentRegistrar : IUnknown {
    static constexpr GUID iid = guid("{A817E7A2-43FA-11D0-9E44-00AA00B6770A}");
    virtual HRESULT Attach(const QString &path) = 0;
    virtual HRESULT RegisterAll() = 0;
    virtual HRESULT UnregisterAll() = 0;
    virtual HRESULT GetComponents(QStringList *clsids, QStringList *descriptions) = 0;
    virtual HRESULT RegisterComponent(const QString &clsid) = 0;
    virtual HRESULT UnregisterComponent(const QString &clsid) = 0;

protected:
    ~IComponentRegistrar() = default;
};

// A sink to derive from: every event does nothing; the owner keeps it alive
// while it is advised (its reference count only guards against misuse).
class GPRSClientSink : public IGPRSClientEvents {
public:
    virtual ~GPRSClientSink() = default;
    HRESULT QueryInterface(const GUID &id, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (id == IUnknown::iid || id == IGPRSClientEvents::iid) {
            *out = static_cast<IGPRSClientEvents *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override { return --m_refs; }

    HRESULT evtClosed() override { return S_OK; }
    HRESULT evtError(qint32) override { return S_OK; }
    HRESULT evtDataArrival(qint32, qint16, const QString &, qint16) override { return S_OK; }
    HRESULT evtOperateResult(qint32, qint32) override { return S_OK; }
    HRESULT evtStatusChanged(const QString &, quint8) override { return S_OK; }
    HRESULT evtDevList(const QString &, const QString &, const QString &, quint8, const QString &, quint8,
                       const QString &) override { return S_OK; }
    HRESULT evtUserList(const QString &, const QString &, quint8, qint32, qint32, qint32, qint32, qint32, qint32,
                        quint8) override { return S_OK; }
    HRESULT evtAttachment() override { return S_OK; }
    HRESULT evtUserDevice(const QString &) override { return S_OK; }
    HRESULT evtLock(const QString &, qint16, qint16) override { return S_OK; }
    HRESULT evtLogin(quint8, quint8, quint8, quint8) override { return S_OK; }
    HRESULT evtDelProgramSuccess(const QString &, quint8) override { return S_OK; }

    std::uint32_t references() const { return m_refs.load(); }

private:
    std::atomic<std::uint32_t> m_refs{0};
};

} // namespace zx::qvk
