#pragma once
// Sends one finished command frame to the card of the current screen over
// the screen's link; reads no answer.
#include <QByteArray>

namespace zx {

// -1 when the frame was handed to the link (or the link has nothing to
// send), 0 when it did not go out.
qint16 SendFrame(const QByteArray &frame, qint16 ask);

} // namespace zx
