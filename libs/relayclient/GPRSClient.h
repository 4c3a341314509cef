#pragma once
// CGPRSClient: the relay client object of libQVK.so.
#include "libs/relayclient/IGPRSClient.h"
#include "libs/relayclient/RelayReplies.h"
#include "libs/relayclient/RelayRequests.h"

#include "platform/com/server.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace zx::qvk {

// The objects, class factories and message windows the library has handed
// out; the library may be unloaded when none is left.
ModuleCount &module();

// Socket error codes are reported in the Windows numbering the callers know
// (10061 refused, 10054 reset, ...).
qint32 socketErrorCode(int posixError);

// One TCP connection with its receive thread. The receive thread reads only
// its own socket and hands replies to the caller's thread; Close (or a new
// Connect) stops it, shuts the socket down and joins it before the socket
// is closed, so no old thread ever touches a later socket.
struct Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> stop{false};      // set on the caller's thread when the connection is retired
    std::atomic<bool> connected{false}; // the socket is up and the receive thread reads it
    std::atomic<bool> loggedIn{false};
    std::atomic<quint8> privilege{0};
    // Handshake of a delivery to the caller's thread.
    std::mutex lock;
    std::condition_variable cv;
    bool delivered = false;
    FrameAssembler assembler; // receive thread only
};

class CGPRSClient;

// What the receive thread hands to the caller's thread: the events of one
// chunk, or the error that ended the connection.
struct Delivery {
    std::shared_ptr<Connection> conn;
    std::vector<Event> events;
    bool isError = false;
    qint32 error = 0;
};

// Lives on the caller's thread; the receive threads queue deliveries in its
// mailbox and have pump() called from the thread's event queue.
class MessageWindow final : public QObject {
    Q_OBJECT
public:
    explicit MessageWindow(CGPRSClient *owner);
    ~MessageWindow() override;
    // Receive thread: queues a delivery and has it raised on the caller's thread.
    void post(Delivery d);
    CGPRSClient *owner = nullptr; // cleared when the object is torn down
    int delivering = 0;           // events being raised from the queue right now

private slots:
    void pump();

private:
    std::mutex m_boxLock;
    std::vector<Delivery> m_box;
};

class CGPRSClient final : public ComObject<IGPRSClient, IConnectionPointContainer, ISupportErrorInfo> {
public:
    CGPRSClient();
    // Fails the creation when the creating thread has no application object.
    HRESULT finalConstruct();

    // IConnectionPointContainer
    HRESULT FindConnectionPoint(const GUID &eventIid, IConnectionPoint **out) override;
    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(const GUID &iid) override;
    HRESULT GetErrorInfo(ErrorInfo *out) override;

    // IGPRSClient
    HRESULT SendData(const QVariant &data, qint32 len, const QString &DstNum, qint16 nCmdType,
                     qint16 nChannel) override;
    HRESULT GetData(QVariant *data) override;
    HRESULT Connect(const QString &Server, qint32 Port, qint32 *Result) override;
    HRESULT Close() override;
    HRESULT Login(const QString &UserCode, const QString &UserPwd) override;
    HRESULT GetDevice() override;
    HRESULT GetUser() override;
    HRESULT ChangePWD(quint8 nPWDType, const QString &strOldPwd, const QString &strNewPwd) override;
    HRESULT VerifyAdvPwd(const QString &strAdvPwd) override;
    HRESULT SetDevStatus(quint8 nType, const QString &strNumber, quint8 nStatus) override;
    HRESULT AddDevice(const QString &devNum, const QString &devName, const QString &strProperties) override;
    HRESULT AddUser(const QString &UserCode, const QString &UserName, const QString &strPwd, const QString &strAdvPwd,
                    qint32 PR_USER, qint32 PR_DEV, qint32 PR_SCR, qint32 PR_UPDATE, qint32 PR_SEND,
                    qint32 availableDays) override;
    HRESULT LockDev(const QString &devNum) override;
    HRESULT UnlockDev(const QString &devNum) override;
    HRESULT SetDevProperties(const QString &devNum, const QString &strProperties, SET_TYPE type) override;
    HRESULT SetUserPrivilege(const QString &UserCode, qint32 PR_USER, qint32 PR_DEV, qint32 PR_SCR, qint32 PR_UPDATE,
                             qint32 PR_SEND, quint8 MOS) override;
    HRESULT DeleteUser(const QString &UserCode) override;
    HRESULT DeleteDevice(const QString &devNum) override;
    HRESULT GetState(qint16 *nState) override;
    HRESULT GetDevAttachment(const QString &devNum, quint8 MOS) override;
    HRESULT GetDevAttachmentData(const QString &strAttachmentFileName) override;
    HRESULT ReleaseDLL() override;
    HRESULT SetUserDevice(const QString &User, const QString &devNum) override;
    HRESULT GetUserDevice(const QString &UserCode) override;
    HRESULT UploadDeviceData(const QVariant &data, qint32 nLen, const QString &strDevNums, UPDATE_TYPE type,
                             const QString &strRemark, const QString &strAttachmentFileName) override;
    HRESULT SetUserAvailableDays(const QString &strUserCode, qint32 availableDays) override;
    HRESULT GetUserData(const QString &strDevNum, DATE startDate) override;
    HRESULT DelScreenData(const QString &strDevNum, quint8 MOS) override;
    HRESULT GetLastUserData() override;

    // Caller's thread: raises the events of one delivered batch.
    void raise(const std::shared_ptr<Connection> &conn, const std::vector<Event> &events);
    void raiseError(const std::shared_ptr<Connection> &conn, qint32 code);

private:
    ~CGPRSClient() override;
    void teardown();
    void retire(std::shared_ptr<Connection> conn);

    // The readiness checks every request runs; S_OK or the exception raised.
    HRESULT readyChecks(bool needLogin = true);
    HRESULT needPrivilege(quint8 bits);
    // Readiness, the privilege bits a request needs (0: none) and its
    // argument test: S_FALSE when the argument is missing and the failed
    // operation has been raised, which ends the request.
    HRESULT begin(quint8 privilege, bool argumentMissing = false, qint32 operation = 0);
    static HRESULT finished(HRESULT hr) { return failed(hr) ? hr : S_OK; }
    HRESULT fail(const QString &text);
    // Sends a request frame; false when the socket refused it (errorCode set).
    bool send(quint8 command, const QByteArray &payload, QByteArrayView destination = {}, quint8 channel = 1,
              qint32 *errorCode = nullptr);
    // Packs and sends a request whose payload may be impossible (string too long).
    HRESULT sendRequest(quint8 command, const Payload &payload, QByteArrayView destination = {});
    HRESULT fireOperateResult(qint32 op, qint32 result);
    // The first len bytes of a byte array argument of SendData and uploads.
    HRESULT takeArray(const QVariant &data, qint32 len, QByteArray *bytes);
    // Sends a whole frame; a socket error raises evtError at once.
    void sendReportingError(const QByteArray &frame);
    HRESULT fireEvent(const Event &e);

    ConnectionPoint<IGPRSClientEvents> m_events;
    ErrorInfoSlot m_errors;

    QByteArray m_strUserCode;
    QByteArray m_strServer;
    qint32 m_nPort = 0;
    bool m_bInitialized = false;
    QByteArray m_data; // last data payload or attachment; caller's thread only
    std::shared_ptr<Connection> m_conn;
    MessageWindow *m_window = nullptr;
};

} // namespace zx::qvk
