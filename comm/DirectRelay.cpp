/*
 * Builds the byte packets the client sends to the relay server, cuts the server's received stream
 * back into reply pieces, and reads fields out of those pieces. Each outgoing packet starts from
 * packet(), which fills the six-byte head and the command at byte 6; fixed fields follow from byte
 * 7, and texts are appended ANSI-encoded after them. ReplyFramer keeps one partly received reply
 * in m_buf, m_count and m_total between calls to take(), so reads must be fed in arrival order and
 * reset() called when the stream starts over. The parsers expect pieces in the form take() hands
 * them out.
 */
#include "comm/DirectRelay.h"

#include "platform/ansi.h"

namespace zx::direct {

namespace {
// Zero-filled buffer of `size` bytes, so any field the caller does not set stays 0; size must be
// at least 7 to hold the command byte. Example: packet(ToServer, CmdLogin, 7) is AA 55 AA 55 FF FF
// 01.
QByteArray packet(quint8 address, quint8 command, int size)
{
    QByteArray b(size, '\0');
    WriteRelayHeader(b, address);
    b[6] = char(command);
    return b;
}

QByteArray withText(QByteArray head, const QString &text)
{
    head += ansi::encode(text);
    return head;
}

// Writes the low 24 bits of v big-endian into b[at..at+2] and drops any higher bits, so callers
// check against Max24 first. Example: 70000 (0x011170) gives 01 11 70.
void put24(QByteArray &b, int at, qint64 v)
{
    b[at] = char((v >> 16) & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
    b[at + 2] = char(v & 0xFF);
}

// Reads back what put24 writes; each byte goes through quint8 so a byte of 0x80 or more is not
// sign-extended into the result.
qint64 be24(const QByteArray &b, int at)
{
    return qint64(quint8(b[at])) << 16 | qint64(quint8(b[at + 1])) << 8 | quint8(b[at + 2]);
}
} // namespace

void WriteRelayHeader(QByteArray &buf, quint8 address)
{
    static const char head[4] = {char(0xAA), 0x55, char(0xAA), 0x55};
    for (int i = 0; i < 4; ++i)
        buf[i] = head[i];
    buf[4] = char(address);
    buf[5] = char(address);
}

QByteArray LoginPacket(const QString &loginText) { return withText(packet(ToServer, CmdLogin, 7), loginText); }

std::optional<QByteArray> FileSizePacket(qint64 size)
{
    // Negative sizes and sizes above Max24 give nothing, rather than a value wrapped to 24 bits.
    if (size < 0 || size > Max24)
        return std::nullopt;
    // Ten bytes: head, command, then the size at bytes 7..9.
    QByteArray b = packet(ToServer, CmdFileSize, 10);
    put24(b, 7, size);
    return b;
}

QByteArray FileDataPacket(const QByteArray &file) { return packet(ToServer, CmdFileData, 7) + file; }

std::optional<QByteArray> SendRequestPacket(qint64 targetBytes)
{
    if (targetBytes < 0 || targetBytes > Max24)
        return std::nullopt;
    // Eleven bytes: sub-command 10 at byte 7 and the target text's length at bytes 8..10.
    QByteArray b = packet(ToServer, CmdSend, 11);
    b[7] = 10;
    put24(b, 8, targetBytes);
    return b;
}

QByteArray SendTargetsPacket(const QString &targets)
{
    QByteArray b = packet(ToServer, CmdSend, 8);
    // The sub-command fills byte 7, so the targets text starts at byte 8.
    b[7] = 11;
    return withText(b, targets);
}

QByteArray ListModulesPacket(bool throughWideArea)
{
    QByteArray b = packet(ToServer, CmdListModules, 8);
    b[7] = throughWideArea ? 1 : 0;
    return b;
}

QByteArray ChangePasswordPacket(quint8 kind, const QString &text)
{
    QByteArray b = packet(ToServer, CmdChangePassword, 8);
    b[7] = char(kind);
    return withText(b, text);
}

QByteArray AddModulePacket(const QString &user, const QString &number)
{
    QByteArray b = packet(ToServer, CmdModule, 8);
    b[7] = 10;
    return withText(b, user + u'|' + number);
}

QByteArray RenameModulePacket(const QString &number, const QString &name)
{
    QByteArray b = packet(ToServer, CmdModule, 8);
    b[7] = 11;
    return withText(b, number + u'|' + name);
}

QByteArray DeleteModulePacket(const QString &number) { return withText(packet(ToServer, CmdDeleteModule, 7), number); }

QByteArray SecondPasswordPacket(const QString &user, const QString &password)
{
    QByteArray b = withText(packet(ToServer, CmdSecondPassword, 7), user + u'|' + password);
    b.append('\0');
    return b;
}

QByteArray CancelSendPacket() { return packet(ToServer, CmdCancelSend, 7); }

QByteArray HeartbeatIntervalPacket(int seconds)
{
    QByteArray b = packet(ToModule, CmdHeartbeatInterval, 8);
    // Only the low 8 bits of seconds go out: 300 becomes 44.
    b[7] = char(quint8(seconds));
    return b;
}

// ---- framing ---------------------------------------------------------------

bool IsLengthFramed(quint8 code)
{
    return code == 12 || code == 13 || code == 15 || code == 19 || code == 24 || code == 27;
}

bool IsCutAtFF(quint8 code) { return code == 4 || code == 8 || code == 20 || code == 21 || code == 25; }

// Drops any partial reply. m_total is left as it is; frame() only reads it while m_count is
// nonzero.
void ReplyFramer::reset()
{
    m_buf.clear();
    m_count = 0;
}

// Bytes of a reply that is still incomplete stay in the framer and come out of a later call.
QVector<QByteArray> ReplyFramer::take(const QByteArray &read)
{
    QVector<QByteArray> out;
    frame(read, out);
    return out;
}

namespace {
// Member-list replies (19) carry one more head byte before the 24-bit length, so their length sits
// at bytes 3..5 instead of 2..4.
int headerSize(quint8 code) { return code == RpMemberList ? 6 : 5; }
} // namespace

void ReplyFramer::frame(QByteArray read, QVector<QByteArray> &out)
{
    while (!read.isEmpty()) {
        if (read.size() >= 2 && IsLengthFramed(quint8(read[1]))) {
            const quint8 code = quint8(read[1]);
            const int header = headerSize(code);
            if (read.size() < header) {
                // The length field itself is cut: wait for the rest of it.
                m_buf = read;
                m_count = read.size();
                m_total = -1;
                return;
            }
            // The length field counts one byte more than the reply holds. Example: FF 0C 00 00 0B
            // gives 11 - 1 = 10 bytes, head included.
            const qint64 total = be24(read, code == RpMemberList ? 3 : 2) - 1;
            if (total < header)
                return; // malformed: nothing in this read can be trusted
            // With the whole reply present, it is handed out and the rest of this read is framed
            // again; otherwise the read waits until m_total bytes have arrived.
            if (read.size() >= total) {
                handOut(read.left(total), out);
                read = read.mid(total);
                continue;
            }
            m_buf = read;
            m_count = read.size();
            m_total = total;
            return;
        }
        const quint8 b0 = quint8(read[0]);
        // A read continues the pending reply when it is a single byte, does not start with FF or
        // AA, or the pending length field was cut. A read of two or more bytes that starts with FF
        // or AA while a length is known is framed as a new reply, and the pending bytes stay as
        // they are.
        if (m_count > 0 && (read.size() < 2 || (b0 != 0xFF && b0 != 0xAA) || m_total < 0)) {
            if (m_total < 0) {
                // Completing a cut length field: frame the joined bytes again.
                read = m_buf + read;
                m_buf.clear();
                m_count = 0;
                m_total = 0;
                continue;
            }
            // Takes only what the pending reply still lacks. Example: total 10 with 6 held, a
            // 7-byte read adds 4 and leaves 3 for the next loop.
            const qint64 take = std::min<qint64>(m_total - m_count, read.size());
            m_buf.append(read.left(take));
            m_count += take;
            read = read.mid(take);
            if (m_count < m_total)
                return;
            const QByteArray reply = m_buf;
            m_buf.clear();
            m_count = 0;
            handOut(reply, out);
            continue; // surplus bytes are the next reply
        }
        if (read.size() < 2) {
            // A lone reply mark: the rest of the reply comes with the next read.
            if (b0 == 0xFF) {
                m_buf = read;
                m_count = 1;
                m_total = -1;
            }
            return;
        }
        const quint8 code = quint8(read[1]);
        if (IsCutAtFF(code)) {
            // Every FF after byte 0 begins a new piece. Example: FF 08 61 FF 08 62 gives FF 08 61
            // and FF 08 62.
            qsizetype from = 0;
            for (qsizetype i = 1; i < read.size(); ++i)
                if (quint8(read[i]) == 0xFF) {
                    out.push_back(read.mid(from, i - from));
                    from = i;
                }
            out.push_back(read.mid(from));
        } else {
            out.push_back(read);
        }
        return;
    }
}

// Removes the length field by keeping the first header - 3 bytes and everything after the head.
// Example: for code 12 (head 5) bytes 0..1 stay and 2..4 go; for code 19 (head 6) bytes 0..2 stay
// and 3..5 go.
void ReplyFramer::handOut(const QByteArray &reply, QVector<QByteArray> &out)
{
    const quint8 code = quint8(reply[1]);
    const int header = headerSize(code);
    out.push_back(reply.left(header - 3) + reply.mid(header));
}

// ---- reading pieces ----------------------------------------------------------

QVector<QStringList> TextEntries(const QByteArray &piece, int from)
{
    QVector<QStringList> out;
    // A piece no longer than `from` gives no entries. Later, empty entries such as those from a
    // trailing or doubled "|" are skipped, while empty fields inside an entry are kept.
    if (piece.size() <= from)
        return out;
    for (const QString &e : ansi::decode(piece.mid(from)).split(u'|'))
        if (!e.isEmpty())
            out.push_back(e.split(u','));
    return out;
}

std::optional<ModuleListReply> ParseModuleList(const QByteArray &piece)
{
    // The text starts at byte 2, so a piece of two bytes or fewer has no "&". Only the first "&"
    // splits; both parts follow the same rules as TextEntries.
    const QString text = piece.size() > 2 ? ansi::decode(piece.mid(2)) : QString();
    const qsizetype amp = text.indexOf(u'&');
    if (amp < 0)
        return std::nullopt;
    ModuleListReply r;
    auto entries = [](const QString &part) {
        QVector<QStringList> v;
        for (const QString &e : part.split(u'|'))
            if (!e.isEmpty())
                v.push_back(e.split(u','));
        return v;
    };
    r.modules = entries(text.left(amp));
    r.properties = entries(text.mid(amp + 1));
    return r;
}

std::optional<QStringList> ModuleStatusNumbers(const QByteArray &b)
{
    QVector<qsizetype> starts;
    // Collects every offset where FF 14 is followed by 1, 2 or 3; each frame runs to the next such
    // offset or to the end of the piece.
    for (qsizetype i = 0; i + 2 < b.size(); ++i)
        if (quint8(b[i]) == 0xFF && b[i + 1] == 0x14 && b[i + 2] >= 1 && b[i + 2] <= 3)
            starts.push_back(i);
    if (starts.isEmpty())
        return std::nullopt;
    QStringList out;
    for (qsizetype k = 0; k < starts.size(); ++k) {
        const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : b.size();
        const qsizetype len = end - starts[k];
        // One frame shorter than five bytes spoils the whole result. Example: a frame at 0 with
        // the next at 9 has length 9, and its text is bytes 3..7.
        if (len < 5)
            return std::nullopt;
        out << ansi::decode(b.mid(starts[k] + 3, len - 4));
    }
    return out;
}

std::optional<Signal> ParseSignalStrength(const QByteArray &piece)
{
    // The search starts at byte 2, so a comma in the head is not found; a comma at byte 2 gives an
    // empty number. value is the piece's last byte, whatever comes before it.
    const qsizetype comma = piece.indexOf(',', 2);
    if (comma < 0)
        return std::nullopt;
    Signal s;
    s.number = ansi::decode(piece.mid(2, std::max<qsizetype>(0, comma - 3)));
    s.value = quint8(piece.back());
    return s;
}

QVector<QStringList> ProgressEntries(const QByteArray &piece)
{
    int from = 2;
    // When bytes 2..4 hold a 24-bit number equal to the piece's size plus one, they are skipped.
    // Example: a 20-byte piece whose bytes 2..4 read 21 gives text from byte 5.
    if (piece.size() >= 5 && be24(piece, 2) == piece.size() + 1)
        from = 5;
    return TextEntries(piece, from);
}

QString DeliveryNumber(const QByteArray &piece) { return ansi::decode(piece.mid(2)); }

} // namespace zx::direct
