#include "comm/DeliveryLink.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdlLan.h"
#include "comm/CardDetect.h"
#include "comm/CardSerial.h"
#include "comm/CommandFrame.h"
#include "comm/UsbExport.h"
#include "comm/clsComm.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/socket.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace zx {

namespace {

using comm::commUi;
using comm::pollFor;

QString linkDroppedText() { return comm::text(ptext::LinkLost); }
QString linkNotConfirmedText() { return comm::text(ptext::NotConfirmed); }

// Progress drawing and event pumping while the pieces of an image go out:
// at most a few times a second, since per piece they would cost more than
// sending the bytes.
class PiecePacer {
public:
    bool due()
    {
        const qint64 now = zx::clock::ms();
        if (m_last >= 0 && now - m_last < kStepMs)
            return false;
        m_last = now;
        return true;
    }

private:
    static constexpr qint64 kStepMs = 200;
    qint64 m_last = -1;
};

// What the system may hold of a serial image on its way to the card without
// reporting it as waiting: the tty layer's 64 KB of buffers and the 4 KB of
// the line discipline (a pseudo-terminal reports none of it).
constexpr qint64 kSerialLineBuffer = 65536 + 4096;

} // namespace

std::unique_ptr<DeliveryLink> deliveryLinkFor(LinkType type)
{
    switch (type) {
    case LinkType::Rs232: return std::make_unique<SerialLink>(false);
    case LinkType::Rs485: return std::make_unique<SerialLink>(true);
    case LinkType::Network: return std::make_unique<NetworkLink>();
    case LinkType::UsbDisk: return std::make_unique<UsbDiskLink>();
    case LinkType::Wifi: return std::make_unique<WifiLink>();
    case LinkType::Relay: break;
    }
    return nullptr;
}

// ---- serial -------------------------------------------------------------

bool SerialLink::open(DeliverySession &d, Delivery *out)
{
    if (!m_bus && GetWorkingComPort(d.project(), -1) < 1) {
        *out = Delivery::Ended;
        return false;
    }
    // A port that does not open fails the delivery: its reason is the red
    // text, and the send tells it in its box.
    clsComm &sc = Serial();
    QString why;
    if (!OpenComOrTell(sc, Settings.Port, comm::baudOfIndex(Settings.BT), &why)) {
        *out = d.fail(why);
        return false;
    }
    m_open = true;
    sc.WriteComm(d.startCommand());
    return true;
}

void SerialLink::close()
{
    if (m_open)
        Serial().CloseComm(-1);
    m_open = false;
}

bool SerialLink::readyAnswered(qint64)
{
    if (m_bus)
        return false; // a bus of cards: nobody answers, the whole time is waited
    // The card's ready answer may follow other bytes on the line (a late
    // answer to an earlier query): it is the last byte read.
    clsComm &sc = Serial();
    if (sc.InCnt() >= 1) {
        const QByteArray b = sc.ReadComm();
        return !b.isEmpty() && quint8(b.back()) == ReplyReady;
    }
    return false;
}

Delivery SerialLink::send(DeliverySession &d, const QByteArray &image)
{
    clsComm &sc = Serial();
    const qint32 last = qint32(image.size()) - 1;
    const qint32 n0 = d.chunks().serial;
    if (n0 <= 0)
        zx::raise(zx::ErrOverflow, QStringLiteral("COMBUFF"));
    auto drained = [&] { return pollFor(5000, [&] { return sc.OutCnt() == 0; }); };
    const qint64 first = zx::clock::ms();
    PiecePacer pace;
    if (last > n0) {
        d.status(comm::text(473), QStringLiteral("b"));
        const qint32 n = last / n0;
        for (qint32 j = 0; j <= n; ++j) {
            const qint32 from = j * n0;
            const qint32 len = j < n ? n0 : last - from + 1;
            if (!drained())
                return d.fail(comm::text(ptext::SerialCut));
            sc.ClearComm(1, 1);
            if (sc.WriteComm(image.mid(from, len)) != len)
                return d.fail(comm::text(ptext::SerialCut));
            if (j < n && (pace.due() || j == n - 1)) {
                commUi().status().progress(30 + 70.0 * (j + 1) / n, true);
                comm::pumpEvents();
            }
        }
        if (!drained())
            return d.fail(comm::text(ptext::SerialCut));
    } else {
        sc.ClearComm(1, 1);
        if (sc.WriteComm(image) != image.size() || !drained())
            return d.fail(comm::text(ptext::SerialCut));
        sc.ClearComm(0, 1);
        commUi().status().progress(100, true);
    }
    bool done = false;
    const bool isHeld = held(image.size(), first, &done);
    close();
    if (!isHeld)
        return d.fail(comm::text(ptext::SerialCut));
    if (m_bus)
        return Delivery::Sent; // cards on a bus do not answer
    // RS-232: a card may close the delivery with 136; most do not answer at all.
    return d.unconfirmedOr(done);
}

// After the last byte of a serial image: the system may still hold bytes the
// card has not taken, so the line is watched for as long as it needs to carry
// them (at most the buffers' worth) and 100 ms more for the card's closing
// answer 136 (RS-232). A line that hangs up in that time lost the image.
bool SerialLink::held(qint64 size, qint64 firstMs, bool *done)
{
    clsComm &sc = Serial();
    const qint64 baud = qMax<qint64>(comm::baudOfIndex(Settings.BT), 10);
    const qint64 carried = baud / 10 * (zx::clock::ms() - firstMs) / 1000;
    const qint64 onTheWay = qBound<qint64>(0, size - carried, kSerialLineBuffer);
    const qint64 window = 100 + onTheWay * 10000 / baud;
    bool lost = false;
    comm::pollMs(window, [&] {
        if (sc.LineDropped()) {
            lost = true;
            return true;
        }
        if (!m_bus && sc.InCnt() >= 1 && sc.ReadComm().contains(char(ReplyDone)))
            *done = true;
        return *done;
    });
    return !lost;
}

// ---- sockets ------------------------------------------------------------

// How a connection ended after its last byte.
enum class SocketLink::End {
    Failed, // reset or failed: the card did not take the image
    Closed, // the card closed its side after taking every byte
    Done,   // the card answered 136
    Quiet,  // the wait passed with the connection sound
};

bool SocketLink::connectAndAnnounce(DeliverySession &d, const QString &host, const QString &port, Delivery *out)
{
    // An address that cannot be reached fails the delivery with its reason.
    QString why;
    if (SockOpen(host, port, 1, &why) != 0) {
        *out = d.fail(why);
        return false;
    }
    m_open = true;
    if (SockSend(CurSocket, d.startCommand()) < 0) {
        *out = d.fail(linkDroppedText());
        return false;
    }
    return true;
}

void SocketLink::close()
{
    if (m_open)
        SockClose();
    m_open = false;
}

bool SocketLink::readyAnswered(qint64 round)
{
    // The first rounds wait on the link itself for a moment, so a card that
    // answers at once is not kept waiting by the pause between rounds.
    if (round <= 20 && CurSocket > 0)
        zx::net::readable(CurSocket - 1, 1000);
    if (SockReadable() == 1) {
        QByteArray b;
        const qint32 n = datagrams() ? SockRecvFrom(b, m_broadcast, Endpoints().cardPort) : SockRecv(1, b);
        return n > 0 && quint8(b[0]) == ReplyReady;
    }
    return false;
}

// Subnet-broadcast mode: waits up to 2000 ms for the card's answer to the
// chunk just sent (a datagram starting with 128; others are dropped).
bool SocketLink::chunkAnswered()
{
    bool first = true;
    return pollFor(2000, [&] {
        // Just after the chunk the first look is the wait on the socket
        // itself (pollFor's, which wakes when a datagram arrives); after that
        // each look takes a waiting datagram without waiting.
        if (std::exchange(first, false))
            return false;
        char b[256];
        return SockRecvFromNow(b, sizeof b) > 0 && quint8(b[0]) == ReplyChunkReceived;
    });
}

// The end of a delivery on a connection. The bytes handed to the system only
// say that this computer holds them: a card that stops reading, closes with
// bytes unread or resets does so after them. So the sending side is closed
// after the last byte and the connection watched for `wait` ms: the card
// closing its side after taking every byte confirms the image, an answer 136
// does too, and a reset or error in that time is a failure. With `ping` the
// card's address is pinged until it answers (*pinged), each round looking at
// the connection again.
SocketLink::End SocketLink::watchConnection(const QString &address, qint64 wait, bool ping, bool *pinged)
{
    *pinged = false;
    QByteArray answers;
    if (SockShutdownSend() != 0) {
        SockPeerEnd(answers); // the reset that ended the connection, for the text
        return End::Failed;
    }
    const qint64 start = zx::clock::ms();
    bool wokeBefore = false;
    int waitUs = 1000;
    for (;;) {
        const qint16 end = SockPeerEnd(answers);
        if (end < 0)
            return End::Failed;
        if (answers.contains(char(ReplyDone)))
            return End::Done;
        if (end > 0)
            return End::Closed;
        if (zx::clock::ms() - start >= wait)
            return End::Quiet;
        if (ping && !*pinged)
            *pinged = PingHost(address);
        // Wakes at once on an answer, a close or a reset; a close whose
        // acknowledgements are still due stays readable, so the next round
        // after a wake-up pauses. While the clock moves with the wait on the
        // socket, each wait is longer than the last (up to 50 ms): the card
        // is never kept waiting, and a quiet card does not wake the program
        // every millisecond. A test clock moves only when asked to sleep.
        const qint64 before = zx::clock::ms();
        const bool woke = zx::net::readable(CurSocket - 1, waitUs) == 1;
        if (woke) {
            if (wokeBefore)
                zx::clock::sleep(1);
        } else if (zx::clock::ms() == before) {
            zx::clock::sleep(5);
        } else {
            const qint64 left = wait - (zx::clock::ms() - start);
            waitUs = int(qBound(qint64(1000), qMin(qint64(waitUs) * 2, left * 1000), qint64(50000)));
        }
        wokeBefore = woke;
    }
}

Delivery SocketLink::send(DeliverySession &d, const QByteArray &image)
{
    const ScreenRecord &rec = d.screen();
    const qint64 slp = d.settings().number(QStringLiteral("NetSlp"), 0);
    const bool toBroadcast = datagrams();
    const qint32 q = rec.NMODE == 0 ? d.chunks().tcp : d.chunks().udp;
    if (q <= 0)
        zx::raise(zx::ErrOverflow, QStringLiteral("TCPBUFF/UDPBUFF"));
    const qint32 last = qint32(image.size()) - 1;
    // On a connection every piece but the last is marked as followed by more
    // (the same bytes, in fewer segments where the link allows).
    // The broadcast address and port are converted once for every datagram
    // (a text that is no address goes the long way and is refused each time).
    quint32 to = 0;
    const bool converted = toBroadcast && zx::net::parseIPv4(m_broadcast, &to);
    const quint16 toPort = converted ? SockPortNumber(Endpoints().cardPort) : 0;
    auto sendPiece = [&](const QByteArray &chunk, bool more = false) {
        if (!toBroadcast)
            return SockSend(CurSocket, chunk, more);
        return converted ? SockSendTo(chunk, to, toPort) : SockSendTo(chunk, m_broadcast, Endpoints().cardPort);
    };
    auto sendFailure = [&]() {
        const QString t = SockErrorText(SockLastError());
        close();
        return d.fail(linkDroppedText() + QStringLiteral(" (") + t + u')');
    };
    if (image.size() > q) {
        d.status(comm::text(473), QStringLiteral("b"));
        const qint32 n = last / q;
        PiecePacer pace;
        QByteArray chunk; // one buffer for every piece
        for (qint32 j = 0; j < n; ++j) {
            chunk.setRawData(image.constData() + qsizetype(j) * q, uint(q));
            if (sendPiece(chunk, slp == 0) < 0)
                return sendFailure();
            comm::pauseMs(slp);
            const bool due = pace.due() || j == n - 1;
            if (due)
                commUi().status().progress(30 + 70.0 * (j + 1) / n, true);
            if (rec.NMODE == 2 && !chunkAnswered()) {
                close();
                return d.fail(comm::text(645));
            }
            if (due)
                comm::pumpEvents();
        }
        if (sendPiece(image.mid(n * q)) < 0)
            return sendFailure();
        comm::pauseMs(slp);
        comm::pumpEvents();
    } else {
        if (sendPiece(image) < 0)
            return sendFailure();
        comm::pauseMs(slp);
        commUi().status().progress(100, true);
    }
    // The card answers the last piece like every other; that answer is the
    // confirmation of a subnet-broadcast delivery.
    const bool lastAnswered = rec.NMODE == 2 && chunkAnswered();
    return finish(d, lastAnswered);
}

Delivery SocketLink::finish(DeliverySession &d, bool lastAnswered)
{
    if (datagrams()) {
        // Subnet broadcast: the card's answers to the chunks confirm the
        // image; nothing is pinged (the card's address is not used here).
        close();
        if (!lastAnswered && !d.readyMissing()) {
            d.status(linkNotConfirmedText(), QStringLiteral("R"));
            return Delivery::Unconfirmed;
        }
        return d.unconfirmedOr(lastAnswered);
    }
    // A connection (a network card over TCP, a WiFi card). A network card in
    // the one-screen mode is also taken to have its program when it answers
    // a ping of its address, once NetWait has passed without a reset.
    const qint64 wait = d.settings().number(QStringLiteral("NetWait"), 2000);
    const bool ping = pingsCard();
    bool pinged = false;
    const End end = watchConnection(d.screen().STIP, wait, ping, &pinged);
    close();
    if (end == End::Failed)
        return d.fail(linkDroppedText() + QStringLiteral(" (") + SockErrorText(SockLastError()) + u')');
    if (!ping) {
        // all-screens mode and WiFi cards: no final text; a WiFi card closes
        // a firmware image with 136
        return d.unconfirmedOr(doneConfirms(d) && end == End::Done);
    }
    if (end == End::Quiet && !pinged) {
        d.status(linkNotConfirmedText(), QStringLiteral("R"));
        return Delivery::Unconfirmed;
    }
    return d.unconfirmedOr(true);
}

bool NetworkLink::open(DeliverySession &d, Delivery *out)
{
    const ScreenRecord &rec = d.screen();
    m_datagrams = rec.NMODE != 0;
    if (rec.NMODE == 0)
        return connectAndAnnounce(d, rec.STIP, rec.STPORT, out);
    if (rec.NMODE == 2) {
        QString mask;
        GetLocalBroadcast(m_broadcast, mask);
        QString why;
        if (SockOpen(m_broadcast, Endpoints().cardPort, 0, &why) != 0) {
            *out = d.fail(why);
            return false;
        }
        m_open = true;
        SockSendTo(d.startCommand(), m_broadcast, Endpoints().cardPort);
        return true;
    }
    *out = Delivery::Ended; // the relay mode goes to the relay windows, not here
    return false;
}

bool NetworkLink::pingsCard() const { return Settings.SendMode == 0; }

bool WifiLink::open(DeliverySession &d, Delivery *out)
{
    return connectAndAnnounce(d, Endpoints().wifiIp, Endpoints().wifiPort, out);
}

// ---- USB disk -----------------------------------------------------------

bool UsbDiskLink::open(DeliverySession &d, Delivery *out)
{
    if (!comm::onRemovableDrive(ExportFolder))
        ExportFolder.clear();
    QString folder;
    if (!ExportFolder.isEmpty() && QDir(ExportFolder).exists()) {
        folder = ExportFolder;
    } else {
        for (;;) {
            folder = BrowseFolder();
            if (!folder.isEmpty()) {
                if (comm::onRemovableDrive(folder))
                    ExportFolder = folder;
                break;
            }
            if (comm::question(comm::text(621), MsgButtons::YesNo) == MsgResult::Yes) {
                *out = Delivery::Ended;
                return false;
            }
        }
    }
    m_target = QDir::cleanPath(folder + QStringLiteral("/LedRom"));
    if (comm::screenHasConRomSettings(d.screen())) {
        comm::ForeignScope f;
        commUi().showTimeWindow();
    }
    return true;
}

Delivery UsbDiskLink::send(DeliverySession &d, const QByteArray &image)
{
    // A disk that refuses the image (write-protected, no access, full) ends
    // the delivery at once with its reason, told as a failed save tells it;
    // writing again would meet the same refusal.
    auto refused = [&](const files::Fault &f) {
        commUi().status().progress(100, true);
        return d.fail(comm::text(ptext::UsbImageNotWritten).arg(f.file, ErrorNumberText(errorNumberOfSystemCode(f.code))));
    };
    // The new image is written beside the old one and renamed over it once
    // it is whole: a write that fails (a full disk) leaves the card's last
    // good image as it was, and the card never finds a cut one.
    bool written = false;
    for (int writes = 0; writes < 4 && !written; ++writes) {
        comm::pauseMs(500);
        if (const files::Fault f = files::writeAtomically(m_target, image))
            return refused(f);
        written = QFile::exists(m_target);
    }
    commUi().status().progress(100, true);
    if (!written)
        return d.fail(comm::text(ptext::UsbImageNotSaved));
    QString t = comm::text(883);
    t.replace(QStringLiteral("@F"), m_target);
    comm::message(t, MsgIcon::Information);
    return Delivery::Sent;
}

} // namespace zx
