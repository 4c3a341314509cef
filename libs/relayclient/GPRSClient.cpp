/*
 * Implements a client that exchanges framed requests and replies with a relay server over one TCP
 * connection. Each Connect makes a shared Connection that holds the socket, flags and lock, and
 * starts a receive thread. That thread cuts incoming bytes into frames, decodes them into event
 * batches and posts each batch to a MessageWindow on the creating thread, then waits until the
 * window's pump has raised them through the owner. The command methods run readyChecks or begin
 * first, build a payload and send a frame. Failures are recorded through fail, and retire or
 * teardown stops the thread before anything it uses goes away.
 */
#include "libs/relayclient/GPRSClient.h"

#include "platform/ansi.h"
#include "platform/programfolder.h"
#include "platform/socket.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace zx::qvk {
namespace {

// The source name recorded with every error that fail raises.
const QString kSource = QStringLiteral("GPRSClient.1");

// Texts of the exceptions the checks raise.
const QString kInitFailed = QStringLiteral("初始化失败");
const QString kNotConnected = QStringLiteral("未连接成功");
const QString kNotRunning = QStringLiteral("已退出运行");
const QString kNotLoggedIn = QStringLiteral("未登录");
const QString kNoRight = QStringLiteral("无此权限");
const QString kBadArgument = QStringLiteral("参数错误");
const QString kBadData = QStringLiteral("data 参数错误");
const QString kTooLarge = QStringLiteral("数据过大!");
const QString kReadFailed = QStringLiteral("读取数据失败!");
const QString kBuildFailed = QStringLiteral("处理数据失败");
const QString kRemarkTooLong = QStringLiteral("备注长度超过限制，最大字符数为1000(英文，中文减半)，请修改后重试!");
const QString kNameTooLong = QStringLiteral("文件名长度超过限制，最大字符数为255，请修改后重试!");
const QString kNoFileName = QStringLiteral("请输入保存文件名!");
const QString kFileFailed = QStringLiteral("获取文件失败");

// Size of the receive buffer: one recv reads at most this many bytes, and the events decoded from
// them form one posted batch.
constexpr int kChunk = 8192;
// Silence after which a frame still waiting for bytes gives way.
constexpr int kQuietMs = 5000;

// The bytes of a QByteArray variant, or false for anything that is not one
// array of bytes.
bool arrayOf(const QVariant &v, QByteArray *out)
{
    // Only a variant that already holds a byte array is accepted; no conversion is tried, so a
    // string variant is refused.
    if (v.typeId() != QMetaType::QByteArray)
        return false;
    *out = v.toByteArray();
    return true;
}

// Body of each connection's receive thread. It shares conn with the caller's thread through the
// shared pointer, and it stops when retire sets stop or when recv reports a close or an error.
void receiveLoop(MessageWindow *window, std::shared_ptr<Connection> conn)
{
    char buf[kChunk];
    std::vector<Event> batch;
    qint32 code = 0;
    // Frames that fail to parse are dropped silently; the events of a good frame are appended to
    // the current batch.
    const auto takeFrame = [&](const QByteArray &bytes) {
        Frame f;
        if (!parseFrame(bytes, &f))
            return;
        for (Event &e : decodeReply(f)) {
            if (e.kind == EventKind::Login) {
                // Set before the event is raised, so the handler sees it.
                const bool accepted = e.n[0] == 1;
                conn->privilege = accepted ? quint8(e.n[1]) : quint8(0);
                conn->loggedIn = accepted;
            }
            batch.push_back(std::move(e));
        }
    };
    // stop is read afresh on every turn, so a retire between turns ends the loop.
    while (!conn->stop.load()) {
        // pending means the assembler holds the start of a frame whose remaining bytes have not
        // come in.
        if (conn->assembler.pending()) {
            // A frame cut short by a server that then goes quiet gives way,
            // so that it cannot swallow the replies that come later.
            pollfd p{conn->fd, POLLIN, 0};
            // A poll error other than EINTR falls through to recv, which then reports the socket's
            // state.
            const int ready = ::poll(&p, 1, kQuietMs);
            if (ready < 0 && errno == EINTR)
                continue;
            // After 5000 ms of silence, expire hands whatever the assembler can still use to
            // takeFrame. If that yields no event, the thread goes back to polling.
            if (ready == 0) {
                conn->assembler.expire(takeFrame);
                if (batch.empty())
                    continue;
            }
        }
        ssize_t n = 0;
        // recv blocks until bytes come in; retire's shutdown wakes it with 0 or an error.
        if (batch.empty()) {
            n = ::recv(conn->fd, buf, sizeof buf, 0);
            if (n > 0)
                conn->assembler.feed(QByteArrayView(buf, n), takeFrame);
        }
        if (n > 0 || !batch.empty()) {
            // Bytes that completed no frame yet produce no batch, so reading simply goes on.
            if (batch.empty())
                continue;
            // The caller's thread raises the chunk's events in order while
            // this thread waits; retiring the connection ends the wait.
            {
                std::lock_guard<std::mutex> g(conn->lock);
                // delivered is cleared before posting, not after. Otherwise the pump could set it
                // first, this line would overwrite it, and the wait would last until stop.
                conn->delivered = false;
            }
            // exchange hands the batch over and leaves an empty vector for the next chunk.
            window->post(Delivery{conn, std::exchange(batch, {}), false, 0});
            std::unique_lock<std::mutex> lk(conn->lock);
            // The predicate guards against spurious wake-ups; retire's stop plus notify_all ends
            // the wait even if the pump never runs.
            conn->cv.wait(lk, [&] { return conn->delivered || conn->stop.load(); });
            continue;
        }
        // An interrupted recv is retried rather than treated as a lost connection.
        if (n < 0 && errno == EINTR)
            continue;
        // recv returning 0 means an orderly close and gives code 0; a failure is mapped, e.g.
        // ECONNRESET becomes 10054.
        code = n == 0 ? 0 : socketErrorCode(errno);
        break;
    }
    // Both flags drop before the error or Closed event is posted, so a handler that checks state
    // already sees the connection as down.
    conn->loggedIn = false;
    conn->connected = false;
    ::shutdown(conn->fd, SHUT_RDWR);
    // The error is posted: this thread does not wait for it.
    if (!conn->stop.load() && code != 0 && code != 10053)
        window->post(Delivery{conn, {}, true, code});
    // The server closed the connection: the caller learns it at once rather
    // than from the next request that fails.
    if (!conn->stop.load() && code == 0) {
        // Closed goes out as an ordinary one-event batch, so the pump marks it delivered even
        // though no thread waits for it.
        Event closed;
        closed.kind = EventKind::Closed;
        window->post(Delivery{conn, {closed}, false, 0});
    }
}

} // namespace

// Function-local static shared by every client and window; each constructor and destructor updates
// its counts.
ModuleCount &module()
{
    static ModuleCount m;
    return m;
}

// Maps an errno value to a code in the 10000 range. Unlisted values become 10000 + e, so errno 2
// gives 10002. Both ECONNRESET and EPIPE give 10054, and 0 stays 0, which callers read as success.
// The receive loop skips reporting 10053, the ECONNABORTED code.
qint32 socketErrorCode(int e)
{
    switch (e) {
    case 0: return 0;
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    case EAGAIN: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EMSGSIZE: return 10040;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case EPIPE: return 10054;
    case ENOBUFS: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    default: return 10000 + e;
    }
}

// The window lives on the thread that creates it, and that is the thread on which pump later
// raises events.
MessageWindow::MessageWindow(CGPRSClient *o) : owner(o)
{
    setObjectName(QStringLiteral("GPRSClientWnd"));
    module().objectCreated();
}

MessageWindow::~MessageWindow()
{
    module().objectDestroyed();
}

// Called from the receive thread. The queued invocation runs pump on the window's thread. Since
// pump drains the whole box, later queued calls may find it empty and return at once.
void MessageWindow::post(Delivery d)
{
    {
        std::lock_guard<std::mutex> g(m_boxLock);
        m_box.push_back(std::move(d));
    }
    QMetaObject::invokeMethod(this, "pump", Qt::QueuedConnection);
}

// Deliveries are taken in FIFO order. The box lock is released before any handler runs, so the
// receive thread and handlers can post meanwhile.
void MessageWindow::pump()
{
    for (;;) {
        Delivery d;
        {
            std::lock_guard<std::mutex> g(m_boxLock);
            if (m_box.empty())
                return;
            d = std::move(m_box.front());
            m_box.erase(m_box.begin());
        }
        // A retired connection (closed, replaced, object gone) raises nothing.
        if (owner && !d.conn->stop.load()) {
            // The counter shows teardown that a handler is still on this stack, so the window must
            // not be deleted outright.
            ++delivering;
            if (d.isError)
                owner->raiseError(d.conn, d.error);
            else
                owner->raise(d.conn, d.events);
            --delivering;
        }
        // Error deliveries skip the notify because the receive thread posts them only after
        // leaving its loop and never waits on them.
        if (!d.isError) {
            {
                std::lock_guard<std::mutex> g(d.conn->lock);
                // Set under the lock the receive thread waits on, so the wake-up cannot fall
                // between its predicate check and its sleep.
                d.conn->delivered = true;
            }
            d.conn->cv.notify_all();
        }
    }
}

// The event source keeps a reference to this object seen as IGPRSClient.
CGPRSClient::CGPRSClient() : m_events(*static_cast<IGPRSClient *>(this))
{
    module().objectCreated();
}

// The receive thread is stopped and joined before the event sinks are cleared, so no delivery
// reaches a cleared sink list.
CGPRSClient::~CGPRSClient()
{
    teardown();
    m_events.clear();
    module().objectDestroyed();
}

// Must succeed before any command: it marks the object initialized and creates the window on the
// calling thread. On E_UNEXPECTED the object stays uninitialized and commands fail with
// kInitFailed.
HRESULT CGPRSClient::finalConstruct()
{
    // Events are raised from the creating thread's event queue: without an
    // application object there is none.
    if (!QCoreApplication::instance())
        return E_UNEXPECTED;
    m_bInitialized = true;
    m_window = new MessageWindow(this);
    return S_OK;
}

HRESULT CGPRSClient::FindConnectionPoint(const GUID &eventIid, IConnectionPoint **out)
{
    return m_events.offer(eventIid, out);
}

// Only IGPRSClient reports rich error information.
HRESULT CGPRSClient::InterfaceSupportsErrorInfo(const GUID &iid)
{
    return iid == IGPRSClient::iid ? S_OK : S_FALSE;
}

// Hands back the error that the last fail recorded.
HRESULT CGPRSClient::GetErrorInfo(ErrorInfo *out)
{
    return m_errors.take(out);
}

// Records the text under GUID_NULL and kSource and returns whatever the error store returns as the
// method's result.
HRESULT CGPRSClient::fail(const QString &text)
{
    return m_errors.raise(GUID_NULL, kSource, text);
}

// ---- connection ---------------------------------------------------------

void CGPRSClient::retire(std::shared_ptr<Connection> conn)
{
    // Close with no connection, or a failed Connect that never stored one, ends here.
    if (!conn)
        return;
    {
        std::lock_guard<std::mutex> g(conn->lock);
        // stop is set under the lock so that a receive thread inside its condition wait sees it
        // when notified.
        conn->stop = true;
    }
    conn->cv.notify_all();
    // shutdown wakes a thread blocked in recv or poll so that the join below can finish.
    if (conn->fd >= 0)
        ::shutdown(conn->fd, SHUT_RDWR);
    // The join comes before the close, so the descriptor is never closed, and its number never
    // reused, while the thread still reads it.
    if (conn->thread.joinable())
        conn->thread.join();
    conn->connected = false;
    conn->loggedIn = false;
    if (conn->fd >= 0)
        net::close(conn->fd);
    conn->fd = -1;
}

// Socket failures come back through *Result as codes from socketErrorCode; the HRESULT stays S_OK
// for them.
HRESULT CGPRSClient::Connect(const QString &Server, qint32 Port, qint32 *Result)
{
    if (!Result)
        return E_POINTER;
    if (!m_window) // released: the object is no longer usable
        return fail(kInitFailed);
    const QByteArray server = ansi::encode(Server);
    // Asking again for the server and port already connected is a no-op that reports 0.
    if (m_conn && m_conn->connected.load()) {
        if (server == m_strServer && Port == m_nPort) {
            *Result = 0;
            return S_OK;
        }
    }
    // Drop the previous connection (or the socket of a failed attempt).
    retire(std::exchange(m_conn, nullptr));

    // Each attempt gets a fresh Connection, so an old thread still holding its pointer sees only
    // its own stop flag.
    auto conn = std::make_shared<Connection>();
    int err = 0;
    conn->fd = net::tcpSocket(&err);
    if (conn->fd < 0) {
        *Result = socketErrorCode(err);
        return S_OK;
    }
    // Stored before address parsing and connecting, so the socket of a failed attempt is released
    // by the next Connect or Close; GetState reports 3 for it.
    m_conn = conn;
    // A host name or other non-dotted text gives EADDRNOTAVAIL, reported as 10049.
    quint32 addr = 0;
    // Dotted addresses only: no name resolution.
    if (!net::parseIPv4(Server, &addr)) {
        *Result = socketErrorCode(EADDRNOTAVAIL);
        return S_OK;
    }
    // rc is an errno value; any nonzero value is mapped into *Result.
    const int rc = net::connectTo(conn->fd, addr, quint16(Port), -1);
    if (rc != 0) {
        *Result = socketErrorCode(rc);
        return S_OK;
    }
    // Keepalive lets a silently dead peer eventually surface as a recv error in the receive
    // thread.
    const int on = 1;
    ::setsockopt(conn->fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    m_strServer = server;
    m_nPort = Port;
    // connected is set before the thread starts, because the thread's exit clears it.
    conn->connected = true;
    // The thread gets its own copy of the shared pointer and the window pointer.
    conn->thread = std::thread(receiveLoop, m_window, conn);
    *Result = 0;
    return S_OK;
}

HRESULT CGPRSClient::Close()
{
    retire(std::exchange(m_conn, nullptr));
    return S_OK;
}

// The first check that fails decides the state, so a connected socket with no user code gives 4.
// Login stores the user code before any reply, so state 4 ends when the login is sent, not when it
// is accepted.
HRESULT CGPRSClient::GetState(qint16 *nState)
{
    if (!nState)
        return E_POINTER;
    if (!m_bInitialized)
        *nState = 2;
    else if (!m_conn || !m_conn->connected.load())
        *nState = 3;
    else if (m_strUserCode.isEmpty())
        *nState = 4;
    else if (!m_conn->thread.joinable())
        *nState = 5;
    else if (m_conn->fd < 0)
        *nState = 6;
    else
        *nState = 1;
    return S_OK;
}

// Shared by the destructor and ReleaseDLL. Afterwards m_window is null, so Connect fails with
// kInitFailed and readyChecks fails too.
void CGPRSClient::teardown()
{
    retire(std::exchange(m_conn, nullptr));
    if (m_window) {
        // With owner cleared, deliveries still queued raise nothing when the pump runs.
        m_window->owner = nullptr;
        // Inside a delivery the window is still processing its queue.
        if (m_window->delivering > 0)
            m_window->deleteLater();
        else
            delete m_window;
        m_window = nullptr;
    }
    m_data.clear();
    m_strServer.clear();
    m_strUserCode.clear();
    m_bInitialized = false;
}

HRESULT CGPRSClient::ReleaseDLL()
{
    teardown();
    return S_OK;
}

// The checks run in order and the first failure names the error. Login passes false so it can run
// before any login.
HRESULT CGPRSClient::readyChecks(bool needLogin)
{
    if (!m_bInitialized)
        return fail(kInitFailed);
    if (!m_conn || m_conn->fd < 0)
        return fail(kInitFailed);
    if (!m_conn->connected.load())
        return fail(kNotConnected);
    if (!m_conn->thread.joinable())
        return fail(kNotRunning);
    if (needLogin && !m_conn->loggedIn.load())
        return fail(kNotLoggedIn);
    return S_OK;
}

// Returns S_OK to go on, a failure from the checks or privileges, or S_FALSE after firing
// evtOperateResult(operation, 0) for a missing argument. For example, DeleteUser with an empty
// code fires that event and sends nothing.
HRESULT CGPRSClient::begin(quint8 privilege, bool argumentMissing, qint32 operation)
{
    if (HRESULT hr = readyChecks(); failed(hr))
        return hr;
    if (privilege != 0)
        if (HRESULT hr = needPrivilege(privilege); failed(hr))
            return hr;
    if (argumentMissing) {
        fireOperateResult(operation, 0);
        return S_FALSE;
    }
    return S_OK;
}

HRESULT CGPRSClient::needPrivilege(quint8 bits)
{
    // Every requested bit must be held: PR_USER | PR_DEV fails when only one of them is set.
    return (m_conn->privilege.load() & bits) == bits ? S_OK : fail(kNoRight);
}

// errorCode is optional. The result is false when the frame cannot be built or the send fails or
// reports an error.
bool CGPRSClient::send(quint8 command, const QByteArray &payload, QByteArrayView destination, quint8 channel,
                       qint32 *errorCode)
{
    const QByteArray frame = buildFrame(payload, command, m_strUserCode, destination, channel);
    if (frame.isEmpty())
        return false;
    int err = 0;
    const qint64 sent = net::sendAll(m_conn->fd, frame, INT_MAX, &err);
    if (errorCode)
        *errorCode = socketErrorCode(err);
    return sent > 0 && err == 0;
}

// A null payload means its builder refused the arguments. The send result is ignored, so S_OK
// follows even when sending fails.
HRESULT CGPRSClient::sendRequest(quint8 command, const Payload &payload, QByteArrayView destination)
{
    if (!payload)
        return fail(kBadArgument);
    send(command, *payload, destination);
    return S_OK;
}

HRESULT CGPRSClient::fireOperateResult(qint32 op, qint32 result)
{
    return m_events.fire([&](IGPRSClientEvents *s) { return s->evtOperateResult(op, result); });
}

// ---- events ---------------------------------------------------------------

void CGPRSClient::raise(const std::shared_ptr<Connection> &conn, const std::vector<Event> &events)
{
    // The extra reference keeps the object alive while handlers run. references() == 1 then means
    // the caller has let go, and the remaining events are dropped.
    AddRef(); // a handler may let go of the object
    for (const Event &e : events) {
        // Closed by a handler, or the caller let go of the object: the rest is dropped.
        if (conn->stop.load() || references() == 1)
            break;
        fireEvent(e);
    }
    Release();
}

void CGPRSClient::raiseError(const std::shared_ptr<Connection> &conn, qint32 code)
{
    // A connection retired before the pump reached this error raises nothing.
    if (conn->stop.load())
        return;
    AddRef();
    m_events.fire([&](IGPRSClientEvents *s) { return s->evtError(code); });
    Release();
}

// Which slots of n and s each kind fills is fixed by decodeReply. A kind not listed here raises
// nothing and returns S_OK.
HRESULT CGPRSClient::fireEvent(const Event &e)
{
    const qint32 *n = e.n;
    const QString *s = e.s;
    switch (e.kind) {
    case EventKind::OperateResult:
        return fireOperateResult(n[0], n[1]);
    case EventKind::Closed:
        return m_events.fire([&](IGPRSClientEvents *k) { return k->evtClosed(); });
    case EventKind::Error:
        return m_events.fire([&](IGPRSClientEvents *k) { return k->evtError(n[0]); });
    case EventKind::DataArrival:
        // Stored before the event fires, so the handler can fetch the bytes with GetData.
        m_data = e.data;
        return m_events.fire([&](IGPRSClientEvents *k) {
            return k->evtDataArrival(n[0], qint16(n[1]), s[0], qint16(n[2]));
        });
    case EventKind::StatusChanged:
        return m_events.fire([&](IGPRSClientEvents *k) { return k->evtStatusChanged(s[0], quint8(n[0])); });
    case EventKind::DevList:
        return m_events.fire([&](IGPRSClientEvents *k) {
            return k->evtDevList(s[0], s[1], s[2], quint8(n[0]), s[3], quint8(n[1]), s[4]);
        });
    case EventKind::UserList: {
        // The privilege byte is split into five 0/1 flags, one per privilege bit.
        const quint8 p = quint8(n[1]);
        return m_events.fire([&](IGPRSClientEvents *k) {
            return k->evtUserList(s[0], s[1], quint8(n[0]), (p & PR_USER) ? 1 : 0, (p & PR_DEV) ? 1 : 0,
                                  (p & PR_SCR) ? 1 : 0, (p & PR_UPDATE) ? 1 : 0, (p & PR_SEND) ? 1 : 0, n[2],
                                  quint8(n[3]));
        });
    }
    case EventKind::Attachment:
        m_data = e.data;
        return m_events.fire([&](IGPRSClientEvents *k) { return k->evtAttachment(); });
    case EventKind::UserDevice:
        return m_events.fire([&](IGPRSClientEvents *k) { return k->evtUserDevice(s[0]); });
    case EventKind::Lock:
        return m_events.fire([&](IGPRSClientEvents *k) { return k->evtLock(s[0], qint16(n[0]), qint16(n[1])); });
    case EventKind::Login:
        return m_events.fire([&](IGPRSClientEvents *k) {
            return k->evtLogin(quint8(n[0]), quint8(n[1]), quint8(n[2]), quint8(n[3]));
        });
    case EventKind::DelProgramSuccess:
        return m_events.fire([&](IGPRSClientEvents *k) { return k->evtDelProgramSuccess(s[0], quint8(n[0])); });
    }
    return S_OK;
}

// ---- account, user and device commands -----------------------------------

HRESULT CGPRSClient::Login(const QString &UserCode, const QString &UserPwd)
{
    // Empty credentials fire a failed evtLogin locally without sending anything.
    if (HRESULT hr = readyChecks(false); failed(hr))
        return hr;
    if (UserCode.isEmpty() || UserPwd.isEmpty()) {
        m_events.fire([](IGPRSClientEvents *k) { return k->evtLogin(0, 0, 0, 0); });
        return S_OK;
    }
    const QByteArray code = ansi::encode(UserCode);
    const Payload p = loginPayload(code, ansi::encode(UserPwd));
    if (!p)
        return fail(kBadArgument);
    // The user code is kept before the server answers. Every frame built afterwards carries it,
    // and GetDevice and GetLastUserData send it as their payload.
    m_strUserCode = code;
    // S_FALSE means the frame could not be built or sent.
    return send(CMD_LOGIN, *p) ? S_OK : S_FALSE;
}

HRESULT CGPRSClient::GetDevice()
{
    // Needs PR_SEND; the request names the logged-in user.
    if (HRESULT hr = begin(PR_SEND); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_GETDEVICE, lengthPrefixed(m_strUserCode));
}

HRESULT CGPRSClient::GetUser()
{
    if (HRESULT hr = begin(PR_USER); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_GETUSER, getUserPayload(m_strUserCode));
}

HRESULT CGPRSClient::ChangePWD(quint8 nPWDType, const QString &strOldPwd, const QString &strNewPwd)
{
    if (HRESULT hr = begin(0, strOldPwd.isEmpty() || strNewPwd.isEmpty(), CMD_CHANGEPWD); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_CHANGEPWD,
                       changePwdPayload(nPWDType, m_strUserCode, ansi::encode(strOldPwd), ansi::encode(strNewPwd)));
}

HRESULT CGPRSClient::VerifyAdvPwd(const QString &strAdvPwd)
{
    if (HRESULT hr = begin(0, strAdvPwd.isEmpty(), CMD_VERIFYADVPWD); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_VERIFYADVPWD, verifyAdvPwdPayload(m_strUserCode, ansi::encode(strAdvPwd)));
}

HRESULT CGPRSClient::SetDevStatus(quint8 nType, const QString &strNumber, quint8 nStatus)
{
    if (HRESULT hr = begin(PR_DEV, strNumber.isEmpty(), CMD_SETDEVSTATUS); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_SETDEVSTATUS, setDevStatusPayload(nType, ansi::encode(strNumber), nStatus));
}

HRESULT CGPRSClient::AddDevice(const QString &devNum, const QString &devName, const QString &strProperties)
{
    if (HRESULT hr = begin(PR_SEND, devName.isEmpty() || devNum.isEmpty(), CMD_ADDDEVICE); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_ADDDEVICE,
                       addDevicePayload(ansi::encode(devNum), ansi::encode(devName), ansi::encode(strProperties)));
}

HRESULT CGPRSClient::AddUser(const QString &UserCode, const QString &UserName, const QString &strPwd,
                             const QString &strAdvPwd, qint32 PR_USER_, qint32 PR_DEV_, qint32 PR_SCR_,
                             qint32 PR_UPDATE_, qint32 PR_SEND_, qint32 availableDays)
{
    // A negative availableDays counts as a missing argument, just like an empty string.
    if (HRESULT hr = begin(PR_USER, UserCode.isEmpty() || UserName.isEmpty() || strPwd.isEmpty() || strAdvPwd.isEmpty() || availableDays < 0, CMD_ADDUSER); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_ADDUSER,
                       addUserPayload(privilegeByte(PR_USER_, PR_DEV_, PR_SCR_, PR_UPDATE_, PR_SEND_), availableDays,
                                      ansi::encode(UserCode), ansi::encode(UserName), ansi::encode(strPwd),
                                      ansi::encode(strAdvPwd)));
}

HRESULT CGPRSClient::DeleteUser(const QString &UserCode)
{
    if (HRESULT hr = begin(PR_USER, UserCode.isEmpty(), CMD_DELETEUSER); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_DELETEUSER, lengthPrefixed(ansi::encode(UserCode)));
}

HRESULT CGPRSClient::DeleteDevice(const QString &devNum)
{
    if (HRESULT hr = begin(PR_DEV, devNum.isEmpty(), CMD_DELETEDEVICE); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_DELETEDEVICE, lengthPrefixed(ansi::encode(devNum)));
}

HRESULT CGPRSClient::SetUserDevice(const QString &User, const QString &devNum)
{
    // Needs both PR_USER and PR_DEV, and has no missing-argument case.
    if (HRESULT hr = begin(PR_USER | PR_DEV); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_SETUSERDEVICE, setUserDevicePayload(ansi::encode(User), ansi::encode(devNum)));
}

HRESULT CGPRSClient::SetDevProperties(const QString &devNum, const QString &strProperties, SET_TYPE type)
{
    if (HRESULT hr = begin(PR_SEND, devNum.isEmpty(), CMD_SETDEVPROPERTIES); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_SETDEVPROPERTIES,
                       setDevPropertiesPayload(type, ansi::encode(devNum), ansi::encode(strProperties)));
}

HRESULT CGPRSClient::SetUserPrivilege(const QString &UserCode, qint32 PR_USER_, qint32 PR_DEV_, qint32 PR_SCR_,
                                      qint32 PR_UPDATE_, qint32 PR_SEND_, quint8 MOS)
{
    if (HRESULT hr = begin(PR_USER, UserCode.isEmpty(), CMD_SETUSERPRIVILEGE); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_SETUSERPRIVILEGE,
                       setUserPrivilegePayload(ansi::encode(UserCode),
                                               privilegeByte(PR_USER_, PR_DEV_, PR_SCR_, PR_UPDATE_, PR_SEND_), MOS));
}

HRESULT CGPRSClient::GetUserDevice(const QString &UserCode)
{
    if (HRESULT hr = begin(PR_USER, UserCode.isEmpty(), CMD_GETUSERDEVICE); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_GETUSERDEVICE, lengthPrefixed(ansi::encode(UserCode)));
}

HRESULT CGPRSClient::SetUserAvailableDays(const QString &strUserCode, qint32 availableDays)
{
    if (HRESULT hr = begin(PR_USER, strUserCode.isEmpty() || availableDays < 0, CMD_SETUSERAVAILABLEDAYS); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_SETUSERAVAILABLEDAYS, setUserAvailableDaysPayload(availableDays, ansi::encode(strUserCode)));
}

HRESULT CGPRSClient::DelScreenData(const QString &strDevNum, quint8 MOS)
{
    if (HRESULT hr = begin(PR_SEND, strDevNum.isEmpty(), CMD_DELSCREENDATA); hr != S_OK)
        return finished(hr);
    const QByteArray num = ansi::encode(strDevNum);
    // The device number also goes in as the frame's destination.
    return sendRequest(CMD_DELSCREENDATA, mosAndNumberPayload(MOS, num), num);
}

HRESULT CGPRSClient::GetUserData(const QString &strDevNum, DATE startDate)
{
    if (HRESULT hr = begin(PR_SEND, strDevNum.isEmpty(), CMD_GETUSERDATA); hr != S_OK)
        return finished(hr);
    QByteArray time;
    // A date that cannot be turned into the request's time text is refused with kBadArgument.
    if (!userDataTimeText(startDate, &time))
        return fail(kBadArgument);
    return sendRequest(CMD_GETUSERDATA, getUserDataPayload(ansi::encode(strDevNum), time));
}

HRESULT CGPRSClient::GetLastUserData()
{
    if (HRESULT hr = begin(PR_SEND); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_GETLASTUSERDATA, lengthPrefixed(m_strUserCode));
}

HRESULT CGPRSClient::LockDev(const QString &devNum)
{
    if (HRESULT hr = begin(PR_SEND, devNum.isEmpty(), CMD_LOCK); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_LOCK, lockPayload(true, ansi::encode(devNum)));
}

HRESULT CGPRSClient::UnlockDev(const QString &devNum)
{
    // Unlocking uses the lock command and differs from LockDev only in the flag passed to
    // lockPayload.
    if (HRESULT hr = begin(PR_SEND, devNum.isEmpty(), CMD_LOCK); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_LOCK, lockPayload(false, ansi::encode(devNum)));
}

// ---- data transfer, upload and attachments --------------------------------

HRESULT CGPRSClient::SendData(const QVariant &data, qint32 len, const QString &DstNum, qint16 nCmdType,
                              qint16 nChannel)
{
    // The caller's bytes go out as the raw payload, with the caller's command type and channel; an
    // empty DstNum gives an empty destination.
    if (HRESULT hr = begin(PR_SEND); hr != S_OK)
        return finished(hr);
    QByteArray bytes;
    if (HRESULT hr = takeArray(data, len, &bytes); failed(hr))
        return hr;
    const QByteArray dst = DstNum.isEmpty() ? QByteArray() : ansi::encode(DstNum);
    // Only len bytes are sent: a 10-byte array with len 4 sends its first 4 bytes.
    const QByteArray frame = buildFrame(QByteArrayView(bytes).first(len), quint8(nCmdType), m_strUserCode, dst,
                                        quint8(nChannel));
    if (frame.isEmpty())
        return fail(kBuildFailed);
    sendReportingError(frame);
    return S_OK;
}

// Checks run in this order: not a byte array gives kBadData, over kMaxSendData gives kTooLarge,
// and a negative len or one longer than the array gives kReadFailed. So len 20 against a 10-byte
// array fails as a read.
HRESULT CGPRSClient::takeArray(const QVariant &data, qint32 len, QByteArray *bytes)
{
    if (!arrayOf(data, bytes))
        return fail(kBadData);
    if (len > kMaxSendData)
        return fail(kTooLarge);
    // Nothing is read outside the caller's array.
    if (len < 0 || len > bytes->size())
        return fail(kReadFailed);
    return S_OK;
}

void CGPRSClient::sendReportingError(const QByteArray &frame)
{
    int err = 0;
    // A send error reaches the caller as a synchronous evtError, while the method itself still
    // returns S_OK.
    if (net::sendAll(m_conn->fd, frame, INT_MAX, &err) < 0 || err != 0) {
        const qint32 code = socketErrorCode(err);
        m_events.fire([&](IGPRSClientEvents *k) { return k->evtError(code); });
    }
}

HRESULT CGPRSClient::GetData(QVariant *data)
{
    // Returns the bytes of the last DataArrival or Attachment event; a null buffer is handed back
    // as an empty but non-null array.
    if (!data)
        return E_POINTER;
    *data = QVariant(m_data.isNull() ? QByteArray("") : m_data);
    return S_OK;
}

HRESULT CGPRSClient::UploadDeviceData(const QVariant &data, qint32 nLen, const QString &strDevNums, UPDATE_TYPE type,
                                      const QString &strRemark, const QString &strAttachmentFileName)
{
    // A zero nLen counts as a missing argument. A negative one passes here and is refused later by
    // takeArray.
    if (HRESULT hr = begin(PR_SEND, strDevNums.isEmpty() || nLen == 0, CMD_UPLOADDEVICEDATA); hr != S_OK)
        return finished(hr);
    const QByteArray devices = ansi::encode(strDevNums);
    QByteArray remark;
    if (!strRemark.isEmpty()) {
        remark = ansi::encode(strRemark);
        // The limit applies to the encoded bytes, not to the character count.
        if (remark.size() > kMaxRemark)
            return fail(kRemarkTooLong);
    }
    // The 255 limit is also measured on the encoded name, and it is checked even when the file
    // later turns out unreadable.
    if (!strAttachmentFileName.isEmpty() && ansi::encode(strAttachmentFileName).size() > 255)
        return fail(kNameTooLong);
    QByteArray bytes;
    if (HRESULT hr = takeArray(data, nLen, &bytes); failed(hr))
        return hr;

    UploadParts parts;
    parts.type = type;
    parts.data = QByteArrayView(bytes).first(nLen);
    parts.remark = remark;
    parts.devices = devices;
    QByteArray name, attachment;
    if (!strAttachmentFileName.isEmpty()) {
        QFile f(strAttachmentFileName);
        // A file that cannot be read goes without attachment.
        if (f.open(QIODevice::ReadOnly)) {
            attachment = f.readAll();
            // The name and the bytes are attached together, only after a read without error.
            if (f.error() == QFileDevice::NoError) {
                name = ansi::encode(folder::storedFileName(strAttachmentFileName));
                parts.attachmentName = name;
                parts.attachment = attachment;
            }
        }
    }
    const Payload p = uploadPayload(parts);
    if (!p)
        return fail(kBuildFailed);
    // Uploads always go on channel 1 with an empty destination; the target devices travel inside
    // the payload.
    const QByteArray frame = buildFrame(*p, CMD_UPLOADDEVICEDATA, m_strUserCode, {}, 1);
    if (frame.isEmpty())
        return fail(kBuildFailed);
    sendReportingError(frame);
    return S_OK;
}

HRESULT CGPRSClient::GetDevAttachment(const QString &devNum, quint8 MOS)
{
    if (HRESULT hr = begin(0, devNum.isEmpty(), CMD_GETDEVATTACHMENT); hr != S_OK)
        return finished(hr);
    return sendRequest(CMD_GETDEVATTACHMENT, mosAndNumberPayload(MOS, ansi::encode(devNum)));
}

// Writes the held bytes to the named file. Nothing held, or no name given, returns S_OK without
// doing anything.
HRESULT CGPRSClient::GetDevAttachmentData(const QString &strAttachmentFileName)
{
    if (HRESULT hr = readyChecks(); failed(hr))
        return hr;
    if (m_data.isEmpty() || strAttachmentFileName.isEmpty())
        return S_OK;
    // A name that encodes to no bytes at all is refused.
    if (ansi::encode(strAttachmentFileName).isEmpty())
        return fail(kNoFileName);
    // The held bytes are taken out here, so a later call finds m_data empty.
    const QByteArray data = std::exchange(m_data, QByteArray());
    QFile f(strAttachmentFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return S_OK;
    // A short write or a failed flush is reported as kFileFailed.
    if (f.write(data) != data.size() || !f.flush())
        return fail(kFileFailed);
    return S_OK;
}

} // namespace zx::qvk
