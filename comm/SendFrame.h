#pragma once
// Sends one finished command frame to the card of the project's current
// screen over the screen's link; reads no answer.
#include <QByteArray>

namespace zx {

class ProjectModel;

// What became of a command frame.
enum class FrameOutcome {
    Sent,          // written to the serial port, socket or WiFi card
    NothingToSend, // relay and USB-disk links take no frame here
    Failed,        // not written (the user has been told why)
};
// Delivers the frame over the link of the current screen. A screen on a
// wide-area network link (network mode 1) is refused with a message: its
// card is reached through a server, never by a local broadcast.
FrameOutcome DeliverFrame(ProjectModel &project, const QByteArray &frame, qint16 ask);

// -1 when the frame was handed to the link (or the link has nothing to
// send), 0 when it did not go out.
qint16 SendFrame(ProjectModel &project, const QByteArray &frame, qint16 ask);

} // namespace zx
