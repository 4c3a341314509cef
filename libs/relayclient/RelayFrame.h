#pragma once
// The relay frame: every message between the relay client and the relay
// server. Layout (integers big-endian):
//   02 AA 20 | L (4) | 01 00 | channel | command | U | D | sender (U) |
//   destination (D) | header sum | payload (P) | payload sum | 04
// with L = 16 + U + D + P the whole frame, the header sum the low byte of the
// sum of every byte before it, the payload sum that of the payload bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace zx::qvk {

constexpr int kFrameOverhead = 16;
// Sender and destination carry one length byte each.
constexpr int kMaxFrameString = 255;

// The frame around a payload; empty when the sender or the destination is
// longer than 255 bytes (an empty destination means none).
QByteArray buildFrame(QByteArrayView payload, quint8 command, QByteArrayView sender, QByteArrayView destination,
                      quint8 channel);

// 02 AA 20 at pos, all three bytes inside bytes.
bool isFrameHead(QByteArrayView bytes, qsizetype pos = 0);
// L of a frame that begins bytes, 0 when bytes do not begin with a frame
// head followed by the four length bytes.
quint32 getFrameLength(QByteArrayView bytes);
// Whether bytes are exactly one valid frame (the closing byte is not examined).
bool checkFrame(QByteArrayView frame);

struct Frame {
    quint8 channel = 0;
    quint8 command = 0;
    QByteArray sender;
    QByteArray destination;
    QByteArray payload;
};
// The fields of a frame that passes checkFrame; false otherwise.
bool parseFrame(QByteArrayView bytes, Frame *out);
// Command and payload of a valid frame; on failure both are emptied.
bool extractPayload(QByteArrayView frame, QByteArray *payload, quint8 *command);

// Cuts one received chunk into pieces: a frame head starts a piece that
// runs for the frame's declared length (or to the end of the chunk), other
// bytes form loose pieces cut at the next head. A head that declares a
// length below 16 is an ordinary byte. When cutPrefix is given, a frame
// head (or the start of one) whose length bytes are cut by the end of the
// chunk is handed back there instead of as a piece, to be put before the
// next chunk; without it such bytes end the list as a loose piece.
QList<QByteArray> splitFrames(QByteArrayView chunk, QByteArray *cutPrefix = nullptr);

} // namespace zx::qvk
