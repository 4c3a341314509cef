#pragma once
// Replies of the relay server: putting frames together from received chunks
// and turning each frame into the events it raises.
#include "libs/relayclient/RelayFrame.h"

#include <QString>

#include <functional>
#include <queue>
#include <vector>

namespace zx::qvk {

enum class EventKind {
    OperateResult,   // n0 operation, n1 result
    Closed,
    Error,           // n0 error code
    DataArrival,     // n0 byte total, n1 command, s0 source, n2 channel; data
    StatusChanged,   // s0 number, n0 status
    DevList,         // s0 number, s1 name, s2 properties, n0 status, s3 remark, n1 MOS, s4 attachment name
    UserList,        // s0 code, s1 name, n0 status, n1 privilege byte, n2 available days, n3 MOS
    Attachment,      // data
    UserDevice,      // s0 number
    Lock,            // s0 number, n0 event, n1 result
    Login,           // n0 result, n1 privilege, n2 last days, n3 MOS
    DelProgramSuccess, // s0 number, n0 type
};

struct Event {
    EventKind kind = EventKind::OperateResult;
    qint32 n[4] = {0, 0, 0, 0};
    QString s[5];
    QByteArray data;
};

// Largest frame taken from a server; a head declaring more is dropped.
constexpr quint32 kMaxReplyFrame = 256u * 1024 * 1024;
// A frame that fails its checks and is at most this long is searched again
// for a frame head after its first byte.
constexpr qsizetype kResyncLimit = 65536;

// The events one valid reply frame raises, in order. Nothing outside the
// payload is read: missing fixed fields read as 0, a string or record that
// runs past the payload ends its list (an answer with nothing usable is
// reported as a failed operation, as a short list is).
std::vector<Event> decodeReply(const Frame &frame);

// Puts frames together from the chunks of one connection. Pieces that are
// whole valid frames pass at once; a frame head that is not a whole frame
// starts a pending frame that takes the next bytes received up to its
// declared length (a payload may hold 02 AA 20 anywhere, so a head inside
// it does not cut it). A pending frame gives way when it cannot be a frame:
// - a frame head among the bytes it took whose whole frame is there and
//   valid wins, and the pending frame is dropped;
// - once its declared length is in and its sums fail, the bytes after its
//   head are looked at again from the first head that may still complete;
// - expire() (the link has gone quiet) drops it the same way.
// Loose bytes with no pending frame are dropped.
class FrameAssembler {
public:
    void feed(QByteArrayView chunk, const std::function<void(const QByteArray &frame)> &onFrame);
    // No bytes came for a while: a pending frame will not complete.
    void expire(const std::function<void(const QByteArray &frame)> &onFrame);
    void reset();
    bool pending() const { return m_expected > 0 || !m_carry.isEmpty(); }
    // Bytes held for a frame not yet complete.
    qsizetype held() const { return m_buf.size() + m_carry.size(); }

private:
    using Sink = std::function<void(const QByteArray &)>;
    struct Head {
        qsizetype pos;
        quint32 len;
        bool alive;
    };
    // Bytes with nothing pending: whole frames pass, a cut frame becomes pending.
    void fresh(QByteArray data, const Sink &onFrame);
    void append(QByteArrayView data);
    void resolve(const Sink &onFrame);
    void giveWay(const Sink &onFrame);
    void clearPending();

    QByteArray m_carry; // cut frame head kept for the next chunk
    QByteArray m_buf;   // the pending frame from its head on, and the bytes after it
    quint32 m_expected = 0; // declared length of the pending frame; 0 when none
    std::vector<Head> m_heads; // frame heads found in m_buf after its first byte
    // Indexes into m_heads by the end of their frames, the nearest first.
    std::priority_queue<std::pair<qsizetype, std::size_t>, std::vector<std::pair<qsizetype, std::size_t>>,
                        std::greater<>>
        m_byEnd;
    qsizetype m_scanned = 1;   // positions of m_buf below this were looked at for heads
};

} // namespace zx::qvk
