#include "libs/relayclient/RelayReplies.h"

#include "platform/ansi.h"

namespace zx::qvk {
namespace {

// Reads fields of a payload; reading past the end yields zeros and marks the
// reader short.
class Reader {
public:
    explicit Reader(const QByteArray &p, qsizetype from = 0) : m_p(p), m_pos(from) {}
    quint32 u8()
    {
        if (m_pos + 1 > m_p.size()) {
            m_short = true;
            m_pos = m_p.size();
            return 0;
        }
        return quint8(m_p[m_pos++]);
    }
    quint32 u16()
    {
        const quint32 hi = u8();
        return (hi << 8) | u8();
    }
    QString text(quint32 n)
    {
        if (qsizetype(n) > m_p.size() - m_pos) {
            m_short = true;
            m_pos = m_p.size();
            return QString();
        }
        const QString t = ansi::decode(m_p.mid(m_pos, n));
        m_pos += n;
        return t;
    }
    void skip(quint32 n)
    {
        if (qsizetype(n) > m_p.size() - m_pos) {
            m_short = true;
            m_pos = m_p.size();
        } else {
            m_pos += n;
        }
    }
    bool isShort() const { return m_short; }
    bool atEnd() const { return m_pos >= m_p.size(); }
    qsizetype pos() const { return m_pos; }

private:
    const QByteArray &m_p;
    qsizetype m_pos;
    bool m_short = false;
};

Event make(EventKind k, std::initializer_list<qint32> n = {}, std::initializer_list<QString> s = {})
{
    Event e;
    e.kind = k;
    int i = 0;
    for (qint32 v : n)
        e.n[i++] = v;
    i = 0;
    for (const QString &t : s)
        e.s[i++] = t;
    return e;
}

Event failed(int command)
{
    return make(EventKind::OperateResult, {command, 0});
}

void devList(const QByteArray &p, std::vector<Event> *out)
{
    Reader r(p);
    bool any = false;
    while (!r.atEnd()) {
        const quint32 l0 = r.u8(), l1 = r.u8(), l2 = r.u8(), l3 = r.u16(), l4 = r.u16(), l5 = r.u8();
        const quint32 mos = r.u8();
        r.skip(l0);
        const QString num = r.text(l1), name = r.text(l2), props = r.text(l3), remark = r.text(l4),
                      attach = r.text(l5);
        const quint32 status = r.u8();
        if (r.isShort())
            break;
        Event e = make(EventKind::DevList, {qint32(status), qint32(mos)}, {num, name, props, remark, attach});
        out->push_back(std::move(e));
        any = true;
    }
    if (!any)
        out->push_back(failed(4));
}

void userList(const QByteArray &p, std::vector<Event> *out)
{
    Reader r(p);
    bool any = false;
    while (!r.atEnd()) {
        const quint32 days = r.u16();
        const quint32 la = r.u8(), lb = r.u8(), lc = r.u8(), mos = r.u8();
        r.skip(la);
        const QString code = r.text(lb), name = r.text(lc);
        const quint32 priv = r.u8(), status = r.u8();
        if (r.isShort())
            break;
        out->push_back(make(EventKind::UserList, {qint32(status), qint32(priv), qint32(days), qint32(mos)}, {code, name}));
        any = true;
    }
    if (!any)
        out->push_back(failed(5));
}

void userDevices(const QByteArray &p, std::vector<Event> *out)
{
    Reader r(p);
    bool any = false;
    while (!r.atEnd()) {
        const QString num = r.text(r.u8());
        if (r.isShort())
            break;
        out->push_back(make(EventKind::UserDevice, {}, {num}));
        any = true;
    }
    if (!any)
        out->push_back(failed(19));
}

} // namespace

std::vector<Event> decodeReply(const Frame &f)
{
    std::vector<Event> out;
    const QByteArray &p = f.payload;
    const qsizetype P = p.size();
    switch (f.command) {
    case 1: {
        Reader r(p);
        const quint32 result = r.u8(), priv = r.u8(), days = r.u8(), mos = r.u8();
        out.push_back(make(EventKind::Login, {qint32(result), qint32(priv), qint32(days), qint32(mos)}));
        break;
    }
    case 2: {
        Reader r(p);
        const quint32 status = r.u8();
        const quint32 n = r.u8();
        if (n != 0 && 2 + qsizetype(n) <= P)
            out.push_back(make(EventKind::StatusChanged, {qint32(status)}, {r.text(n)}));
        break;
    }
    case 4:
        if (P < 2)
            out.push_back(failed(4));
        else
            devList(p, &out);
        break;
    case 5:
        if (P < 2)
            out.push_back(failed(5));
        else
            userList(p, &out);
        break;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 20: case 25:
        out.push_back(make(EventKind::OperateResult, {f.command, P > 0 ? quint8(p[0]) : 0}));
        break;
    case 18:
        if (P > 4) {
            Event e = make(EventKind::Attachment);
            e.data = p.mid(4);
            out.push_back(std::move(e));
        } else {
            out.push_back(failed(18));
        }
        break;
    case 19:
        if (P < 2)
            out.push_back(failed(19));
        else
            userDevices(p, &out);
        break;
    case 41: {
        Reader r(p);
        const quint32 type = r.u8();
        const QString num = r.text(r.u8());
        if (r.isShort())
            out.push_back(failed(41));
        else
            out.push_back(make(EventKind::DelProgramSuccess, {qint32(type)}, {num}));
        break;
    }
    case 100: {
        // event, N, number, and the result as the last byte of the payload
        Reader r(p);
        const quint32 ev = r.u8();
        const quint32 n = r.u8();
        if (r.isShort() || 3 + qsizetype(n) > P) {
            out.push_back(failed(100));
            break;
        }
        const QString num = r.text(n);
        out.push_back(make(EventKind::Lock, {qint32(ev), qint32(quint8(p[P - 1]))}, {num}));
        break;
    }
    default: {
        Event e = make(EventKind::DataArrival, {qint32(P), f.command, f.channel}, {ansi::decode(f.sender)});
        e.data = p;
        out.push_back(std::move(e));
        break;
    }
    }
    return out;
}

void FrameAssembler::reset()
{
    m_carry.clear();
    m_partial.clear();
    m_expected = 0;
}

void FrameAssembler::feed(QByteArrayView chunk, const std::function<void(const QByteArray &)> &onFrame)
{
    QByteArray data = m_carry + chunk.toByteArray();
    m_carry.clear();
    for (;;) {
        // The bytes a pending frame still lacks are its own, whatever they
        // hold: a payload may carry 02 AA 20 anywhere.
        if (m_expected > 0) {
            const qsizetype take = qMin(qsizetype(m_expected) - m_partial.size(), data.size());
            m_partial.append(data.constData(), take);
            data.remove(0, take);
            if (m_partial.size() < qsizetype(m_expected))
                return;
            QByteArray whole = std::exchange(m_partial, QByteArray());
            m_expected = 0;
            if (checkFrame(whole)) {
                onFrame(whole);
            } else if (whole.size() <= kResyncLimit) {
                // Not a frame after all: look for a head after its first byte.
                data.prepend(whole.constData() + 1, whole.size() - 1);
            }
        }
        const QList<QByteArray> pieces = splitFrames(data, &m_carry);
        data.clear();
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const QByteArray &piece = pieces[i];
            if (checkFrame(piece)) {
                onFrame(piece);
                continue;
            }
            if (!isFrameHead(piece, 0))
                continue; // loose bytes with no frame to join
            const quint32 L = getFrameLength(piece);
            if (L < quint32(kFrameOverhead))
                continue;
            if (qsizetype(L) > piece.size() && L <= kMaxReplyFrame) {
                m_expected = L; // runs to the end of the chunk
                m_partial = piece;
                m_partial.reserve(qsizetype(qMin<quint32>(L, 1u << 20)));
                return;
            }
            if (piece.size() <= kResyncLimit || L > kMaxReplyFrame) {
                // A head whose frame fails its checks, or that claims more
                // than any reply holds: rescan from its second byte.
                data = piece.mid(1);
                for (qsizetype k = i + 1; k < pieces.size(); ++k)
                    data += pieces[k];
                data = m_carry.isEmpty() ? data : data + std::exchange(m_carry, QByteArray());
                break;
            }
        }
        if (data.isEmpty())
            return;
    }
}

} // namespace zx::qvk
