/*
 * Carries out serial exchanges with a card through the shared Serial() object. FindCardPort
 * searches ports and bauds with QueryControllerSerial. ChgBaudRate and LockBaud send a frame and
 * expect the two-byte acknowledgement A5 5A. ChgBABaudRate writes two zero bytes with pauses
 * between them. ReadBackSerial reads the identity and then the parameters. Every path that opens a
 * port closes it before returning.
 */
#include "comm/CardSerial.h"

#include "app/globals.h"
#include "comm/CardDetect.h"
#include "comm/ModelTable.h"
#include "comm/clsComm.h"
#include "comm/commhost.h"
#include "comm/commutil.h"

#include <QStringList>

namespace zx {

// FindCardPort tries these rates in this order.
const qint32 SearchBauds[3] = {9600, 38400, 115200};

namespace {
const QByteArray kAck = QByteArray::fromHex("A55A");
} // namespace

bool OpenComOrTell(clsComm &sc, qint16 port, qint32 baud, QString *why)
{
    if (sc.InitComm(port, baud, -1))
        return true;
    const QString reason = sc.ErrMsg();
    sc.CloseComm(-1);
    // The reason goes to *why when given, otherwise it is shown as a message; the port is closed
    // either way.
    if (why)
        *why = reason;
    else
        comm::message(reason, MsgIcon::Information);
    return false;
}

void FindCardPort(const ScreenRecord &screen, const QString &comList, qint16 &port, qint32 &baud)
{
    // An empty list zeroes the port and baud without probing.
    if (comList.isEmpty()) {
        port = 0;
        baud = 0;
        return;
    }
    if (AutoMode == 1) {
        port = EditSettings.Port;
        baud = comm::baudOfIndex(EditSettings.BT);
        return;
    }
    clsComm &sc = Serial();
    bool givenOpens = false;
    // If the given port and baud get an answer, they stay unchanged. givenOpens records that the
    // port opened even when nothing answered.
    if (port != 0 && baud != 0) {
        if (sc.InitComm(port, baud, -1)) {
            givenOpens = true;
            if (QueryControllerSerial(screen, sc.hWnd(), -1)) {
                sc.CloseComm(-1);
                return;
            }
        }
        sc.CloseComm(-1);
    }
    // The loop tries every port at 9600, then at 38400, then at 115200. With no port given, or a
    // given port that opened, the first answering port is taken. Otherwise the user is asked:
    // Cancel returns with the given values left in place.
    const bool take = port == 0 || baud == 0;
    for (qint32 b : SearchBauds) {
        for (const QString &p : comList.split(u'|', Qt::SkipEmptyParts)) {
            const qint16 n = comm::toInt(p);
            if (!sc.InitComm(n, b, -1)) {
                sc.CloseComm(-1);
                continue;
            }
            if (!QueryControllerSerial(screen, sc.hWnd(), -1)) {
                sc.CloseComm(-1);
                continue;
            }
            sc.CloseComm(-1);
            if (take || givenOpens) {
                port = n;
                baud = b;
                return;
            }
            QString q = comm::text(915);
            q.replace(QStringLiteral("@N"), QString::number(n));
            const MsgResult a = comm::question(q, MsgButtons::YesNoCancel);
            if (a == MsgResult::Yes) {
                port = n;
                baud = b;
                return;
            }
            if (a == MsgResult::Cancel)
                return;
        }
    }
    // Nothing found or everything declined: both are zeroed.
    port = 0;
    baud = 0;
}

bool ChgBaudRate(const ScreenRecord &screen, qint16 port, qint32 baud, int code)
{
    clsComm &sc = Serial();
    if (!OpenComOrTell(sc, port, baud))
        return false;
    sc.ClearComm(-1, -1);
    sc.WriteComm(BaudSetFrame(screen, code));
    // Only an exact A5 5A within 500 ms leads to sending the apply frame and waiting up to 500 ms
    // for the output to drain; anything else shows text 796.
    comm::pollMs(500, [&] { return sc.InCnt() == 2; });
    const QByteArray a = sc.InCnt() == 2 ? sc.ReadComm() : QByteArray();
    if (a == kAck) {
        sc.WriteComm(BaudApplyFrame(screen));
        comm::pollMs(500, [&] { return sc.OutCnt() == 0; });
        sc.CloseComm(-1);
        return true;
    }
    sc.CloseComm(-1);
    comm::message(comm::text(796), MsgIcon::Information);
    return false;
}

bool LockBaud(const ScreenRecord &screen, qint16 port, qint32 baud, int mode)
{
    clsComm &sc = Serial();
    if (!OpenComOrTell(sc, port, baud))
        return false;
    sc.WriteComm(BaudLockFrame(screen, mode));
    // Only 50 ms is allowed for the acknowledgement, and no message is shown on failure.
    comm::pollMs(50, [&] { return sc.InCnt() == 2; });
    const bool ok = sc.InCnt() == 2 && sc.ReadComm() == kAck;
    sc.CloseComm(-1);
    return ok;
}

void ChgBABaudRate(qint16 port, qint32 baud)
{
    clsComm &sc = Serial();
    // The port always opens at 115200. The pause between the zero bytes depends on the target
    // rate: 5 ms for 115200, 490 ms for 9600, none otherwise; 1500 ms follow before closing.
    if (!OpenComOrTell(sc, port, 115200))
        return;
    const qint64 pause = baud == 115200 ? 5 : baud == 9600 ? 490 : 0;
    sc.WriteComm(QByteArray(1, '\0'));
    comm::pauseMs(pause);
    sc.WriteComm(QByteArray(1, '\0'));
    comm::pauseMs(1500);
    sc.CloseComm(-1);
}

SerialReadBackResult ReadBackSerial(const ScreenRecord &screen, qint16 port, qint32 baud, const std::function<void(const CardIdentity &)> &onIdentity)
{
    SerialReadBackResult r;
    clsComm &sc = Serial();
    if (!sc.InitComm(port, baud, -1)) {
        r.status = SerialReadBackResult::OpenFailed;
        r.error = sc.ErrMsg();
        sc.CloseComm(-1);
        return r;
    }
    // Writes the frame, waits up to 2 s for the output to drain, then up to 1 s for exactly
    // `expect` bytes; otherwise the parser receives an empty array.
    auto ask = [&](const QByteArray &frame, int expect) -> QByteArray {
        sc.WriteComm(frame);
        comm::pollMs(2000, [&] { return sc.OutCnt() == 0; });
        if (!comm::pollMs(1000, [&] { return sc.InCnt() == expect; }))
            return {};
        return sc.ReadComm();
    };
    sc.ClearComm(-1, -1);
    const auto id = ParseIdentity(ask(QueryCardFrame(screen), 3));
    if (!id) {
        sc.CloseComm(-1);
        r.status = SerialReadBackResult::NoAnswer;
        return r;
    }
    // The identity is kept even for an unknown type, so the caller sees its type code.
    r.identity = *id;
    if (!IsKnownModel(id->type)) {
        sc.CloseComm(-1);
        r.status = SerialReadBackResult::UnknownType;
        return r;
    }
    // Called only for known models, while the port is still open and before the parameters are
    // read.
    if (onIdentity)
        onIdentity(*id);
    comm::pauseMs(1);
    // The parameters need 9 bytes. The port is closed before the result is checked, and Done
    // requires both reads to succeed.
    const auto params = ParseCardParams(ask(ReadParamsFrame(screen), 9));
    sc.CloseComm(-1);
    if (!params) {
        r.status = SerialReadBackResult::NoParams;
        return r;
    }
    r.params = *params;
    r.status = SerialReadBackResult::Done;
    return r;
}

} // namespace zx
