/*
 * Turns relay server reply frames into events and rebuilds those frames from received chunks.
 * decodeReply switches on the frame's command and reads the payload with Reader, a bounds-checked
 * big-endian cursor, so each reply yields one or more Event values built by make. FrameAssembler
 * sends each chunk one of two ways. With nothing pending it goes to fresh. Otherwise append and
 * resolve grow a pending frame in m_buf, and every frame head found inside it is indexed by where
 * its frame ends. A pending frame ends in one of three ways: it completes with valid sums, an
 * inner head whose whole frame is valid wins over it, or giveWay rescans the held bytes through
 * fresh.
 */
#include "libs/relayclient/RelayReplies.h"

#include "platform/ansi.h"

namespace zx::qvk {
namespace {

// Reads fields of a payload; reading past the end yields zeros and marks the
// reader short.
class Reader {
public:
    // Keeps a reference to the payload, so the QByteArray must outlive the reader; from sets the
    // first byte read.
    explicit Reader(const QByteArray &p, qsizetype from = 0) : m_p(p), m_pos(from) {}
    quint32 u8()
    {
        // Once short, the position sits at the end, so every later read also comes back short with
        // zeros.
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
        // Big-endian: bytes 0x01 0x02 give 0x0102, which is 258. hi is read in its own statement
        // because the two reads inside one expression would have no fixed order.
        return (hi << 8) | u8();
    }
    QString text(quint32 n)
    {
        // Compared as a remaining count rather than m_pos + n, so a huge n cannot overflow. A
        // string cut by the end gives an empty QString, and its partial bytes are dropped.
        if (qsizetype(n) > m_p.size() - m_pos) {
            m_short = true;
            m_pos = m_p.size();
            return QString();
        }
        // The n bytes are decoded with ansi::decode, not as UTF-8.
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

// Fills n and s from the front in list order. Callers pass at most four numbers and five strings,
// the sizes of Event's arrays. Example: make(Login, {1, 3}) leaves n[2] and n[3] at 0.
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

// A failure reads as OperateResult for the command with result 0, the same event a one-byte
// operate reply carrying 0 would raise.
Event failed(int command)
{
    return make(EventKind::OperateResult, {command, 0});
}

// Each record holds, in order: length bytes l0, l1, l2, two-byte l3 and l4, one-byte l5, a MOS
// byte, l0 skipped bytes, five strings of lengths l1 to l5, and a status byte. A record cut by the
// end of the payload is dropped and ends the list, while earlier records are kept. With no whole
// record, a single failed(4) is raised instead.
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
        // Checked once after all reads of a record, since a short read anywhere makes every later
        // field zero or empty.
        if (r.isShort())
            break;
        Event e = make(EventKind::DevList, {qint32(status), qint32(mos)}, {num, name, props, remark, attach});
        out->push_back(std::move(e));
        any = true;
    }
    if (!any)
        out->push_back(failed(4));
}

// Each record holds a two-byte day count, lengths la, lb and lc, a MOS byte, la skipped bytes,
// code and name, then privilege and status bytes. Cut records and the empty case are handled as in
// devList, with failed(5).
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
        // Each number is one length byte and then that many bytes. A zero length gives an empty
        // number that still raises an event.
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
    // Commands 4, 5 and 19 need at least two payload bytes before their lists are parsed; a
    // shorter payload gives a single failed event.
    switch (f.command) {
    case 1: {
        Reader r(p);
        // Four single bytes are read. A shorter payload still raises Login, with the missing
        // fields at 0.
        const quint32 result = r.u8(), priv = r.u8(), days = r.u8(), mos = r.u8();
        out.push_back(make(EventKind::Login, {qint32(result), qint32(priv), qint32(days), qint32(mos)}));
        break;
    }
    case 2: {
        Reader r(p);
        const quint32 status = r.u8();
        const quint32 n = r.u8();
        // Raises nothing when the number length is zero or when the payload is shorter than the
        // two header bytes plus the number.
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
        // The result is the first payload byte, or 0 for an empty payload.
        out.push_back(make(EventKind::OperateResult, {f.command, P > 0 ? quint8(p[0]) : 0}));
        break;
    case 18:
        // The first four payload bytes are passed over and the attachment is everything after
        // them. A payload of four bytes or fewer therefore has no attachment and fails.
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
        // A length byte, then the number. A number cut by the end fails the command instead of
        // raising a partial one.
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
        // Needs the two header bytes, the number, and at least one byte after it for the result.
        // Example: payload 07 02 xx xx 01 gives event 7, a two-byte number and result 1. With P =
        // 4 and n = 2 the command fails.
        if (r.isShort() || 3 + qsizetype(n) > P) {
            out.push_back(failed(100));
            break;
        }
        const QString num = r.text(n);
        // The result comes from the last payload byte, so any bytes between the number and the end
        // are ignored.
        out.push_back(make(EventKind::Lock, {qint32(ev), qint32(quint8(p[P - 1]))}, {num}));
        break;
    }
    default: {
        // Unknown commands pass the whole payload on unchanged, with its size, command, channel
        // and decoded sender.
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
    // Drops the cut head carried between chunks as well as any pending frame.
    m_carry.clear();
    clearPending();
}

void FrameAssembler::clearPending()
{
    m_buf.clear();
    m_expected = 0;
    m_heads.clear();
    m_byEnd = {};
    // Back to 1 because position 0 of the next pending buffer is the pending head itself, which
    // must not be indexed as an inner head.
    m_scanned = 1;
}

void FrameAssembler::feed(QByteArrayView chunk, const Sink &onFrame)
{
    // While a frame is pending, every byte goes to it. Otherwise the carried cut head is put in
    // front of the chunk, so a head split across chunks joins up.
    if (m_expected > 0) {
        append(chunk);
        resolve(onFrame);
        return;
    }
    QByteArray data = std::exchange(m_carry, QByteArray()) + chunk.toByteArray();
    fresh(std::move(data), onFrame);
}

void FrameAssembler::expire(const Sink &onFrame)
{
    // Does nothing when no frame is pending; a carried cut head stays in m_carry.
    if (m_expected > 0)
        giveWay(onFrame);
}

void FrameAssembler::fresh(QByteArray data, const Sink &onFrame)
{
    // Loops because a rescan below refills data and breaks out of the piece loop.
    while (!data.isEmpty()) {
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
            // A declared length shorter than the frame overhead cannot be a frame, so the piece is
            // dropped.
            if (L < quint32(kFrameOverhead))
                continue;
            if (qsizetype(L) > piece.size() && L <= kMaxReplyFrame) {
                // Cut by the end of the data: it takes what comes next.
                // splitFrames ran it to the end, so it is the last piece.
                m_expected = L;
                // The reserve is capped at 1 MiB, so a large declared length is not allocated in
                // full before its bytes arrive.
                m_buf.reserve(qsizetype(qMin<quint32>(L, 1u << 20)));
                append(piece);
                resolve(onFrame);
                return;
            }
            // A piece over kResyncLimit whose believable length still fails its checks falls
            // through this test and is dropped whole, so only short pieces are rescanned.
            if (piece.size() <= kResyncLimit || L > kMaxReplyFrame) {
                // A head whose frame fails its checks, or that claims more
                // than any reply holds: rescan from its second byte.
                data = piece.mid(1);
                for (qsizetype k = i + 1; k < pieces.size(); ++k)
                    data += pieces[k];
                // Taking m_carry into data leaves it empty, so the remaining bytes are split again
                // in order and none is held twice.
                data += std::exchange(m_carry, QByteArray());
                break;
            }
        }
    }
}

// Only positions from m_scanned up to size - 7 are checked, so each position is examined once
// across calls. A head is indexed only when its declared length lies between kFrameOverhead and
// kMaxReplyFrame. Example: a head at 10 with length 40 is queued in m_byEnd with end 50 and its
// index in m_heads.
void FrameAssembler::append(QByteArrayView data)
{
    m_buf.append(data.data(), data.size());
    // Heads whose length bytes are all in; the last six positions wait for more.
    const qsizetype last = m_buf.size() - 7;
    for (qsizetype p = m_scanned; p <= last; ++p) {
        if (!isFrameHead(m_buf, p))
            continue;
        const quint32 L = getFrameLength(QByteArrayView(m_buf).sliced(p));
        if (L >= quint32(kFrameOverhead) && L <= kMaxReplyFrame) {
            m_byEnd.push({p + qsizetype(L), m_heads.size()});
            m_heads.push_back({p, L, true});
        }
    }
    // qMax keeps m_scanned from moving back while the buffer is under seven bytes and last is
    // negative.
    m_scanned = qMax(m_scanned, last + 1);
}

void FrameAssembler::resolve(const Sink &onFrame)
{
    const qsizetype have = m_buf.size();
    // Copies the frame and the bytes after it before clearPending empties m_buf; bytes before pos
    // are dropped. The remainder goes through fresh, which may start a new pending frame.
    const auto win = [&](qsizetype pos, qsizetype len) {
        const QByteArray whole = m_buf.sliced(pos, len);
        QByteArray rest = m_buf.mid(pos + len);
        clearPending();
        onFrame(whole);
        fresh(std::move(rest), onFrame);
    };
    const bool complete = have >= qsizetype(m_expected);
    if (complete && checkFrame(QByteArrayView(m_buf).first(m_expected))) {
        win(0, m_expected);
        return;
    }
    // A whole valid frame among the bytes taken wins over a pending frame
    // that is still short or has failed its sums.
    // Heads are taken in the order their frames complete.
    while (!m_byEnd.empty() && m_byEnd.top().first <= have) {
        // The popped head is marked dead, so giveWay never restarts from a head that has already
        // failed.
        Head &h = m_heads[m_byEnd.top().second];
        m_byEnd.pop();
        h.alive = false;
        if (checkFrame(QByteArrayView(m_buf).sliced(h.pos, h.len))) {
            win(h.pos, h.len);
            return;
        }
    }
    // Still short with no inner winner: keep waiting for bytes. Full length with bad sums: give
    // way.
    if (complete)
        giveWay(onFrame);
}

void FrameAssembler::giveWay(const Sink &onFrame)
{
    // Heads already complete were tried when they completed; start again at
    // the first one that may still complete, or at the bytes not yet looked
    // at (the start of a head cut by the end of the data).
    qsizetype from = qMin(m_scanned, m_buf.size());
    // m_heads is in ascending position order, so the first alive head whose frame runs past the
    // buffer is the lowest restart point. Example: a 100-byte buffer with m_scanned 94, a dead
    // head at 30, and an alive head at 60 with length 80. Bytes 60 to 99 are rescanned, and the
    // head at 60 becomes pending again.
    for (const Head &h : m_heads) {
        if (h.alive && h.pos + qsizetype(h.len) > m_buf.size()) {
            from = qMin(from, h.pos);
            break;
        }
    }
    // Bytes before from are dropped, including the pending head itself.
    QByteArray rest = m_buf.mid(from);
    clearPending();
    fresh(std::move(rest), onFrame);
}

} // namespace zx::qvk
