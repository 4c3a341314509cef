#pragma once
// Replies of the relay server: putting frames together from received chunks
// and turning each frame into the events it raises.
#include "libs/relayclient/RelayFrame.h"

#include <QString>

#include <functional>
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
// starts a partial frame that takes the next bytes received, up to its
// declared length and never more, whatever they hold; loose bytes with no
// partial frame pending are dropped. A frame that fails its checks is
// searched again from its second byte, so a false head cannot hide a real
// frame behind it.
class FrameAssembler {
public:
    void feed(QByteArrayView chunk, const std::function<void(const QByteArray &frame)> &onFrame);
    void reset();
    bool pending() const { return !m_partial.isEmpty() || !m_carry.isEmpty(); }

private:
    QByteArray m_carry;   // cut frame head kept for the next chunk
    QByteArray m_partial; // bytes of the frame being put together
    quint32 m_expected = 0;
};

} // namespace zx::qvk
