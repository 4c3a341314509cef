#pragma once
// Card set-up over a serial port: finding the port and baud at which a card
// answers, changing and locking its baud, the timed baud switch of type-17
// cards, and the read-back of its type and parameters. Each operation opens
// the port, does its exchange and closes the port again. The frames carry the
// header of `screen`, the screen being set up.
#include "comm/ConfigFrames.h"

#include <QString>
#include <functional>

class clsComm;

namespace zx {

// The bauds a search tries, in order.
extern const qint32 SearchBauds[3];

// Opens `sc` on port at baud; a port that does not open is closed again and
// its error shown in a box, or, when `why` is given, written there instead.
// True when it opened.
bool OpenComOrTell(clsComm &sc, qint16 port, qint32 baud, QString *why = nullptr);

// Tries every port of `comList` ("1|3") at 9600, 38400 and 115200 (each baud
// over all ports before the next) until a card answers the type query.
// port and baud in: a port and baud to try first (0 and 0: none); out: where
// a card answered, 0 and 0 when none did, or the values passed in when the
// user cancels a question. An empty list gives 0 and 0; AutoMode 1 gives the
// working copy's port and baud without opening anything.
void FindCardPort(const ScreenRecord &screen, const QString &comList, qint16 &port, qint32 &baud);

// Tells the card on port at baud to switch to the baud of `code` (1 115200,
// 2 38400, 3 9600): 0x7D, the answer A5 5A within 500 ms, then 0x7C. A port
// that does not open shows its error; a missing or other answer shows
// "波特率修改失败". True when the card accepted.
bool ChgBaudRate(const ScreenRecord &screen, qint16 port, qint32 baud, int code);
// 0x7E with mode (1 lock, 2 unlock) over port at baud; true when A5 5A
// arrives within 50 ms. Only an open failure is shown.
bool LockBaud(const ScreenRecord &screen, qint16 port, qint32 baud, int mode);
// The type-17 switch: at 115200 one 0x00, a pause (5 ms to reach 115200,
// 490 ms to reach 9600, none otherwise), a second 0x00, 1.5 s; nothing read.
void ChgBABaudRate(qint16 port, qint32 baud);

// The serial read-back: the type query, then (for a known type) the
// parameter read, each answer awaited up to 1000 ms. onIdentity runs as soon
// as a known type has answered, before the parameters are asked for.
struct SerialReadBackResult {
    enum Status { OpenFailed, NoAnswer, UnknownType, NoParams, Done } status = NoAnswer;
    CardIdentity identity;
    CardParams params;
    QString error; // the port's error text for OpenFailed
};
SerialReadBackResult ReadBackSerial(const ScreenRecord &screen, qint16 port, qint32 baud,
                                    const std::function<void(const CardIdentity &)> &onIdentity = {});

} // namespace zx
