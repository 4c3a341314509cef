/*
 * Builds, checks, parses and splits relay frames. buildFrame writes the head, length, fixed bytes,
 * both strings and both sums; checkFrame recomputes the length and sums, and parseFrame and
 * extractPayload read fields only after it passes. splitFrames cuts a received chunk at frame
 * heads by their declared length, optionally holding back a head whose length bytes the chunk cuts
 * off.
 */
#include "libs/relayclient/RelayFrame.h"

namespace zx::qvk {
namespace {

// The sum runs in 32 bits and only its low byte is kept: bytes FF and 02 add to 0x101 and give 01.
quint8 byteSum(QByteArrayView bytes)
{
    quint32 sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    return quint8(sum);
}

// Reads four bytes big-endian, the order buildFrame writes the length in.
quint32 readU32(const char *p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
         | quint32(quint8(p[3]));
}

const char kHead[3] = {0x02, char(0xAA), 0x20};

// Whether bytes from pos to the end are the beginning of a frame head and
// its length, cut short (fewer than seven bytes).
bool isCutPrefix(QByteArrayView bytes, qsizetype pos)
{
    // Head plus length take seven bytes, so with seven or more left the length is readable and
    // nothing is cut; only the head bytes present are compared, since the length bytes can hold
    // any value.
    const qsizetype left = bytes.size() - pos;
    if (left <= 0 || left >= 7)
        return false;
    for (qsizetype k = 0; k < left && k < 3; ++k)
        if (bytes[pos + k] != kHead[k])
            return false;
    return true;
}

} // namespace

QByteArray buildFrame(QByteArrayView payload, quint8 command, QByteArrayView sender, QByteArrayView destination,
                      quint8 channel)
{
    // Each string length is stored in one byte, at offsets 11 and 12.
    if (sender.size() > kMaxFrameString || destination.size() > kMaxFrameString)
        return QByteArray();
    // Sender of 4 bytes, no destination and a 10-byte payload give 16 + 4 + 0 + 10 = 30.
    const qint64 total = kFrameOverhead + sender.size() + destination.size() + payload.size();
    if (total > qint64(0xFFFFFFFFu))
        return QByteArray();
    QByteArray f;
    f.reserve(qsizetype(total));
    f.append(kHead, 3);
    const quint32 L = quint32(total);
    f.append(char(L >> 24)).append(char(L >> 16)).append(char(L >> 8)).append(char(L));
    f.append(char(0x01)).append(char(0x00)).append(char(channel)).append(char(command));
    f.append(char(sender.size())).append(char(destination.size()));
    f.append(sender.data(), sender.size());
    f.append(destination.data(), destination.size());
    // Sums every byte appended so far, offsets 0 to 12+U+D, the span checkFrame recomputes.
    f.append(char(byteSum(f)));
    f.append(payload.data(), payload.size());
    f.append(char(byteSum(payload)));
    f.append(char(0x04));
    return f;
}

bool isFrameHead(QByteArrayView bytes, qsizetype pos)
{
    return pos >= 0 && pos + 3 <= bytes.size() && bytes[pos] == kHead[0] && bytes[pos + 1] == kHead[1]
        && bytes[pos + 2] == kHead[2];
}

quint32 getFrameLength(QByteArrayView bytes)
{
    if (bytes.size() < 7 || !isFrameHead(bytes, 0))
        return 0;
    return readU32(bytes.data() + 3);
}

bool checkFrame(QByteArrayView f)
{
    const qsizetype len = f.size();
    if (!isFrameHead(f, 0))
        return false;
    if (len < kFrameOverhead)
        return false;
    // Offsets: head 0–2, length 3–6, fixed bytes 7–8, channel 9, command 10, then U and D.
    const int U = quint8(f[11]);
    const int D = quint8(f[12]);
    // Room must remain for the payload sum and closing byte at len-2 and len-1 before U and D are
    // used as offsets.
    if (14 + U + D > len - 2)
        return false;
    if (qint64(readU32(f.data() + 3)) != qint64(len))
        return false;
    if (byteSum(f.first(13 + U + D)) != quint8(f[13 + U + D]))
        return false;
    if (byteSum(f.sliced(14 + U + D, len - 2 - (14 + U + D))) != quint8(f[len - 2]))
        return false;
    return true;
}

bool parseFrame(QByteArrayView f, Frame *out)
{
    if (!checkFrame(f))
        return false;
    const int U = quint8(f[11]);
    const int D = quint8(f[12]);
    // A 30-byte frame with U 4 and D 0 has P = 30 - 4 - 0 - 16 = 10.
    const qsizetype P = f.size() - U - D - kFrameOverhead;
    out->channel = quint8(f[9]);
    out->command = quint8(f[10]);
    out->sender = f.sliced(13, U).toByteArray();
    out->destination = f.sliced(13 + U, D).toByteArray();
    out->payload = f.sliced(14 + U + D, P).toByteArray();
    return true;
}

bool extractPayload(QByteArrayView frame, QByteArray *payload, quint8 *command)
{
    Frame fr;
    if (!parseFrame(frame, &fr)) {
        payload->clear();
        *command = 0;
        return false;
    }
    *payload = fr.payload;
    *command = fr.command;
    return true;
}

QList<QByteArray> splitFrames(QByteArrayView chunk, QByteArray *cutPrefix)
{
    QList<QByteArray> pieces;
    if (cutPrefix)
        cutPrefix->clear();
    const qsizetype n = chunk.size();
    qsizetype looseFrom = -1; // start of the loose piece being collected
    auto endLoose = [&](qsizetype at) {
        if (looseFrom >= 0)
            pieces.append(chunk.sliced(looseFrom, at - looseFrom).toByteArray());
        looseFrom = -1;
    };
    qsizetype i = 0;
    while (i < n) {
        // Tested before the head test, which would otherwise treat a short head as loose bytes.
        if (cutPrefix && isCutPrefix(chunk, i)) {
            endLoose(i);
            *cutPrefix = chunk.sliced(i).toByteArray();
            return pieces;
        }
        if (isFrameHead(chunk, i) && i + 7 <= n) {
            const quint32 L = getFrameLength(chunk.sliced(i));
            // A length below 16 cannot be a frame, so the head falls through as a loose byte.
            if (L >= quint32(kFrameOverhead)) {
                endLoose(i);
                // A length past the chunk is cut at its end: L 100 at i 20 in a 50-byte chunk
                // gives a 30-byte piece.
                const qsizetype end = qint64(L) > n - i ? n : i + qsizetype(L);
                pieces.append(chunk.sliced(i, end - i).toByteArray());
                i = end;
                continue;
            }
        }
        if (looseFrom < 0)
            looseFrom = i;
        ++i;
    }
    endLoose(n);
    return pieces;
}

} // namespace zx::qvk
