#include "comm/SendNewData.h"

#include "app/globals.h"
#include "app/mdlLan.h"
#include "comm/CardDetect.h"
#include "comm/CommandFrame.h"
#include "comm/ModelTable.h"
#include "comm/UsbExport.h"
#include "comm/clsComm.h"
#include "comm/clsSetting.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "compiler/CompileEntry.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/programfolder.h"
#include "platform/socket.h"
#include "project/ProjectModel.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <utility>

namespace zx {

namespace {

using comm::commUi;
using comm::pollFor;

QString notAnsweredText() { return comm::text(ptext::NotAnswered); }
QString noReadyText() { return comm::text(ptext::NoReadyAnswer); }
QString notConfirmedText() { return comm::text(ptext::NotConfirmed); }
QString droppedText() { return comm::text(ptext::LinkLost); }
QString firmwareMissingText() { return comm::text(ptext::FirmwareUnsendable); }
QString busyText() { return comm::text(ptext::LinkBusy); }

qint16 chunkSize(const comm::CommKeys &cfg, const QString &key, qint32 def)
{
    const qint32 v = cfg.number(key, def);
    if (v > 32767 || v < 0)
        zx::raise(zx::ErrOverflow, QStringLiteral("%1=%2").arg(key).arg(v));
    return qint16(v);
}

// Progress drawing and event pumping while the pieces of an image go out:
// at most a few times a second, since per piece they would cost more than
// sending the bytes.
class Pacer {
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
constexpr qint64 kLineBuffer = 65536 + 4096;

// How a connection ended after its last byte.
enum class LinkEnd {
    Failed, // reset or failed: the card did not take the image
    Closed, // the card closed its side after taking every byte
    Done,   // the card answered 136
    Quiet,  // the wait passed with the connection sound
};

// The one link a delivery opens; closed on every way out, IsSending cleared.
struct Link {
    bool serial = false;
    bool socket = false;
    ~Link() { close(); IsSending = 0; }
    void close()
    {
        if (serial)
            Serial().CloseComm(-1);
        if (socket)
            SockClose();
        serial = socket = false;
    }
};

class Deliverer {
public:
    Deliverer(ProjectModel &project, const QString &name)
        : m_project(project), m_name(name), m_rec(project.currentScreenRecord()) {}
    Delivery run();

private:
    void status(const QString &t, const QString &code = QStringLiteral("b"))
    {
        commUi().status().showStatus(QStringLiteral("【") + m_name + QStringLiteral("】") + t, code);
    }
    Delivery fail(const QString &t)
    {
        m_link.close();
        status(t, QStringLiteral("R"));
        return Delivery::Failed;
    }
    QByteArray startCommand();
    bool openAndAnnounce(Delivery *out);
    Delivery relayHandOver();
    bool chooseUsbTarget();
    bool waitReady();
    Delivery sendSerial(const QByteArray &image);
    Delivery sendNet(const QByteArray &image);
    Delivery writeLedRom(const QByteArray &image);
    Delivery finish();
    bool chunkAnswered();
    bool arm();
    double rom();
    LinkEnd watchConnection(qint64 wait, bool ping, bool *pinged);
    bool serialHeld(qint64 size, qint64 firstMs, bool *done);
    Delivery unconfirmedOr(bool confirmed);

    ProjectModel &m_project;
    QString m_name;
    const ScreenRecord &m_rec;
    // Section Comm of the settings, read once when the delivery starts.
    comm::CommKeys m_cfg;
    std::optional<double> m_rom; // the card's memory in MB, once asked
    Link m_link;
    qint16 m_com = 512, m_tcp = 1460, m_udp = 1458;
    QString m_bcast;
    QString m_usbTarget;
    QString m_wifiFile;
    bool m_lastAnswered = false; // subnet broadcast: the card answered the last piece
    bool m_readyMissing = false; // the card never answered the start command
};

QByteArray Deliverer::startCommand()
{
    quint8 cmd = CmdStartData;
    quint8 param = FrameClose;
    if (m_rec.Type == 5) {
        cmd = m_wifiFile.isEmpty() ? CmdStartData : CmdFirmwareUpgrade;
        param = quint8(GetSMInt(m_rec));
    } else if (arm()) {
        const double m = compileEntry().countMem(-1);
        cmd = m > 2097152.0 ? CmdStartData3 : m > 1048576.0 ? CmdStartData2 : CmdStartData;
        param = quint8(GetSMInt(m_rec));
    }
    QByteArray f(8, '\0');
    BuildFrameHeader(f, m_rec, m_rec.Type == 1 ? qint16(-1) : qint16(0));
    f[6] = char(cmd);
    f[7] = char(param);
    return f;
}

// The card's memory, from the card capability file, read once per delivery.
double Deliverer::rom()
{
    if (!m_rom)
        m_rom = Capabilities().GetRomSize(m_rec.CurType);
    return *m_rom;
}

bool Deliverer::arm() { return clsSetting::IsARMSize(rom()); }

Delivery Deliverer::relayHandOver()
{
    const bool gp2 = Gp2CardTypes.contains(m_rec.CurType);
    const qint16 sdmd = commUi().relayGrouped() ? 0 : 1;
    if (gp2 && commUi().relayAdaptive() && !commUi().canAdaptive())
        return Delivery::Ended;
    comm::ForeignScope f; // the relay window is modal and runs its own loop
    commUi().showRelayWindow(gp2, sdmd);
    return Delivery::Sent;
}

bool Deliverer::chooseUsbTarget()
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
            if (comm::question(comm::text(621), comm::ButtonsYesNo) == comm::AnswerYes)
                return false;
        }
    }
    m_usbTarget = QDir::cleanPath(folder + QStringLiteral("/LedRom"));
    if (comm::screenHasConRomSettings(m_rec)) {
        comm::ForeignScope f;
        commUi().showTimeWindow();
    }
    return true;
}

bool Deliverer::openAndAnnounce(Delivery *out)
{
    switch (m_rec.Type) {
    case 4:
        if (!chooseUsbTarget()) {
            *out = Delivery::Ended;
            return false;
        }
        return true;
    case 2:
        if (m_rec.NMODE == 0) {
            if (SockOpen(m_rec.STIP, m_rec.STPORT, 1) != 0) {
                *out = Delivery::Ended;
                return false;
            }
            m_link.socket = true;
            if (SockSend(CurSocket, startCommand()) < 0) {
                *out = fail(droppedText());
                return false;
            }
            return true;
        }
        if (m_rec.NMODE == 2) {
            QString mask;
            GetLocalBroadcast(m_bcast, mask);
            if (SockOpen(m_bcast, Endpoints().cardPort, 0) != 0) {
                *out = Delivery::Ended;
                return false;
            }
            m_link.socket = true;
            SockSendTo(startCommand(), m_bcast, Endpoints().cardPort);
            return true;
        }
        [[fallthrough]];
    case 3:
        if (m_rec.Type == 3 && comm::DeliveryMode == 5)
            return true;
        *out = relayHandOver();
        return false;
    case 5:
        if (SockOpen(Endpoints().wifiIp, Endpoints().wifiPort, 1) != 0) {
            *out = Delivery::Ended;
            return false;
        }
        m_link.socket = true;
        if (SockSend(CurSocket, startCommand()) < 0) {
            *out = fail(droppedText());
            return false;
        }
        return true;
    case 0:
    case 1: {
        if (m_rec.Type == 0 && GetWorkingComPort(m_project, -1) < 1) {
            *out = Delivery::Ended;
            return false;
        }
        clsComm &sc = Serial();
        if (!sc.InitComm(Settings.Port, comm::baudOfIndex(Settings.BT), -1)) {
            comm::message(sc.ErrMsg(), comm::IconInformation);
            sc.CloseComm(-1);
            *out = Delivery::Ended;
            return false;
        }
        m_link.serial = true;
        sc.WriteComm(startCommand());
        return true;
    }
    default:
        *out = Delivery::Ended;
        return false;
    }
}

bool Deliverer::waitReady()
{
    status(comm::text(472));
    const qint64 t = m_rec.CurType == 17 ? 10000 : arm() ? 20000 : 10000;
    qint64 k = 0;
    clsComm &sc = Serial();
    auto poll = [&]() -> bool {
        commUi().status().progress(25 + double(k++) * 0.5 / double(t), true);
        switch (m_rec.Type) {
        case 0:
            // The card's ready answer may follow other bytes on the line (a
            // late answer to an earlier query): it is the last byte read.
            if (sc.InCnt() >= 1) {
                const QByteArray b = sc.ReadComm();
                return !b.isEmpty() && quint8(b.back()) == ReplyReady;
            }
            return false;
        case 1:
            return false; // a bus of cards: nobody answers, the whole time is waited
        default:
            // The first rounds wait on the link itself for a moment, so a
            // card that answers at once is not kept waiting by the pause
            // between rounds.
            if (k <= 20 && CurSocket > 0)
                zx::net::readable(CurSocket - 1, 1000);
            if (SockReadable() == 1) {
                QByteArray b;
                const qint32 n = m_rec.Type == 2 && m_rec.NMODE != 0 ? SockRecvFrom(b, m_bcast, Endpoints().cardPort)
                                                                     : SockRecv(1, b);
                return n > 0 && quint8(b[0]) == ReplyReady;
            }
            return false;
        }
    };
    const bool ok = comm::waitMs(t, poll);
    return ok || m_rec.Type == 1;
}

Delivery Deliverer::sendSerial(const QByteArray &image)
{
    clsComm &sc = Serial();
    const qint32 last = qint32(image.size()) - 1;
    const qint32 d = m_com;
    if (d <= 0)
        zx::raise(zx::ErrOverflow, QStringLiteral("COMBUFF"));
    auto drained = [&] { return pollFor(5000, [&] { return sc.OutCnt() == 0; }); };
    const qint64 first = zx::clock::ms();
    Pacer pace;
    if (last > d) {
        status(comm::text(473));
        const qint32 n = last / d;
        for (qint32 j = 0; j <= n; ++j) {
            const qint32 from = j * d;
            const qint32 len = j < n ? d : last - from + 1;
            if (!drained())
                return fail(comm::text(ptext::SerialCut));
            sc.ClearComm(1, 1);
            if (sc.WriteComm(image.mid(from, len)) != len)
                return fail(comm::text(ptext::SerialCut));
            if (j < n && (pace.due() || j == n - 1)) {
                commUi().status().progress(30 + 70.0 * (j + 1) / n, true);
                comm::pumpEvents();
            }
        }
        if (!drained())
            return fail(comm::text(ptext::SerialCut));
    } else {
        sc.ClearComm(1, 1);
        if (sc.WriteComm(image) != image.size() || !drained())
            return fail(comm::text(ptext::SerialCut));
        sc.ClearComm(0, 1);
        commUi().status().progress(100, true);
    }
    bool done = false;
    const bool held = serialHeld(image.size(), first, &done);
    m_link.close();
    if (!held)
        return fail(comm::text(ptext::SerialCut));
    if (m_rec.Type == 1)
        return Delivery::Sent; // cards on a bus do not answer
    // RS-232: a card may close the delivery with 136; most do not answer at all.
    return unconfirmedOr(done);
}

// After the last byte of a serial image: the system may still hold bytes the
// card has not taken, so the line is watched for as long as it needs to carry
// them (at most the buffers' worth) and 100 ms more for the card's closing
// answer 136 (RS-232). A line that hangs up in that time lost the image.
bool Deliverer::serialHeld(qint64 size, qint64 firstMs, bool *done)
{
    clsComm &sc = Serial();
    const qint64 baud = qMax<qint64>(comm::baudOfIndex(Settings.BT), 10);
    const qint64 carried = baud / 10 * (zx::clock::ms() - firstMs) / 1000;
    const qint64 onTheWay = qBound<qint64>(0, size - carried, kLineBuffer);
    const qint64 window = 100 + onTheWay * 10000 / baud;
    bool lost = false;
    comm::pollMs(window, [&] {
        if (sc.LineDropped()) {
            lost = true;
            return true;
        }
        if (m_rec.Type == 0 && sc.InCnt() >= 1 && sc.ReadComm().contains(char(ReplyDone)))
            *done = true;
        return *done;
    });
    return !lost;
}

// Subnet-broadcast mode: waits up to 2000 ms for the card's answer to the
// chunk just sent (a datagram starting with 128; others are dropped).
bool Deliverer::chunkAnswered()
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
LinkEnd Deliverer::watchConnection(qint64 wait, bool ping, bool *pinged)
{
    *pinged = false;
    QByteArray answers;
    if (SockShutdownSend() != 0) {
        SockPeerEnd(answers); // the reset that ended the connection, for the text
        return LinkEnd::Failed;
    }
    const qint64 start = zx::clock::ms();
    bool wokeBefore = false;
    int waitUs = 1000;
    for (;;) {
        const qint16 end = SockPeerEnd(answers);
        if (end < 0)
            return LinkEnd::Failed;
        if (answers.contains(char(ReplyDone)))
            return LinkEnd::Done;
        if (end > 0)
            return LinkEnd::Closed;
        if (zx::clock::ms() - start >= wait)
            return LinkEnd::Quiet;
        if (ping && !*pinged)
            *pinged = PingHost(m_rec.STIP);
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

Delivery Deliverer::sendNet(const QByteArray &image)
{
    const qint64 slp = m_cfg.number(QStringLiteral("NetSlp"), 0);
    const bool datagrams = m_rec.Type == 2 && m_rec.NMODE != 0;
    const qint32 q = m_rec.NMODE == 0 ? m_tcp : m_udp;
    if (q <= 0)
        zx::raise(zx::ErrOverflow, QStringLiteral("TCPBUFF/UDPBUFF"));
    const qint32 last = qint32(image.size()) - 1;
    // On a connection every piece but the last is marked as followed by more
    // (the same bytes, in fewer segments where the link allows).
    // The broadcast address and port are converted once for every datagram
    // (a text that is no address goes the long way and is refused each time).
    quint32 to = 0;
    const bool converted = datagrams && zx::net::parseIPv4(m_bcast, &to);
    const quint16 toPort = converted ? SockPortNumber(Endpoints().cardPort) : 0;
    auto send = [&](const QByteArray &chunk, bool more = false) {
        if (!datagrams)
            return SockSend(CurSocket, chunk, more);
        return converted ? SockSendTo(chunk, to, toPort) : SockSendTo(chunk, m_bcast, Endpoints().cardPort);
    };
    auto sendFailure = [&]() {
        const QString t = SockErrorText(SockLastError());
        m_link.close();
        comm::message(t, comm::IconNone);
        return fail(droppedText());
    };
    if (image.size() > q) {
        status(comm::text(473));
        const qint32 n = last / q;
        Pacer pace;
        QByteArray chunk; // one buffer for every piece
        for (qint32 j = 0; j < n; ++j) {
            chunk.setRawData(image.constData() + qsizetype(j) * q, uint(q));
            if (send(chunk, slp == 0) < 0)
                return sendFailure();
            comm::pauseMs(slp);
            const bool due = pace.due() || j == n - 1;
            if (due)
                commUi().status().progress(30 + 70.0 * (j + 1) / n, true);
            if (m_rec.NMODE == 2 && !chunkAnswered()) {
                m_link.close();
                comm::message(comm::text(645), comm::IconInformation);
                return fail(comm::text(645));
            }
            if (due)
                comm::pumpEvents();
        }
        if (send(image.mid(n * q)) < 0)
            return sendFailure();
        comm::pauseMs(slp);
        comm::pumpEvents();
    } else {
        if (send(image) < 0)
            return sendFailure();
        comm::pauseMs(slp);
        commUi().status().progress(100, true);
    }
    // The card answers the last piece like every other; that answer is the
    // confirmation of a subnet-broadcast delivery.
    m_lastAnswered = m_rec.NMODE == 2 && chunkAnswered();
    return finish();
}

Delivery Deliverer::finish()
{
    if (m_rec.Type == 2 && m_rec.NMODE != 0) {
        // Subnet broadcast: the card's answers to the chunks confirm the
        // image; nothing is pinged (the card's address is not used here).
        m_link.close();
        if (!m_lastAnswered && !m_readyMissing) {
            status(notConfirmedText(), QStringLiteral("R"));
            return Delivery::Unconfirmed;
        }
        return unconfirmedOr(m_lastAnswered);
    }
    // A connection (a network card over TCP, a WiFi card). A network card in
    // the one-screen mode is also taken to have its program when it answers
    // a ping of its address, once NetWait has passed without a reset.
    const qint64 wait = m_cfg.number(QStringLiteral("NetWait"), 2000);
    const bool ping = m_rec.Type == 2 && Settings.SendMode == 0;
    bool pinged = false;
    const LinkEnd end = watchConnection(wait, ping, &pinged);
    m_link.close();
    if (end == LinkEnd::Failed)
        return fail(droppedText() + QStringLiteral(" (") + SockErrorText(SockLastError()) + u')');
    if (!ping) {
        // all-screens mode and WiFi cards: no final text; a WiFi card closes
        // a firmware image with 136
        const bool firmware = m_rec.Type == 5 && !m_wifiFile.isEmpty();
        return unconfirmedOr(firmware && end == LinkEnd::Done);
    }
    if (end == LinkEnd::Quiet && !pinged) {
        status(notConfirmedText(), QStringLiteral("R"));
        return Delivery::Unconfirmed;
    }
    return unconfirmedOr(true);
}

Delivery Deliverer::unconfirmedOr(bool confirmed)
{
    if (m_readyMissing) {
        status(noReadyText(), QStringLiteral("R"));
        return Delivery::Unconfirmed;
    }
    if (!confirmed)
        return Delivery::Sent;
    if (Settings.SendMode == 0) {
        status(comm::text(623));
        comm::message(comm::text(623), comm::IconInformation);
    }
    return Delivery::Confirmed;
}

Delivery Deliverer::writeLedRom(const QByteArray &image)
{
    QFile::remove(m_usbTarget);
    bool written = false;
    int writes = 0;
    for (;;) {
        if (QFile::exists(m_usbTarget)) {
            written = true;
            break;
        }
        comm::pauseMs(500);
        if (writes == 4)
            break;
        ++writes;
        QFile f(m_usbTarget);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        if (f.write(image) != image.size() || !f.flush()) {
            f.close();
            f.remove(); // never leave a cut image for the card
            zx::raise(zx::ErrDiskFull, m_usbTarget);
        }
    }
    commUi().status().progress(100, true);
    if (!written) {
        comm::message(QStringLiteral("保存节目数据失败，请重试!"), comm::IconInformation);
        return Delivery::Failed;
    }
    QString t = comm::text(883);
    t.replace(QStringLiteral("@F"), m_usbTarget);
    comm::message(t, comm::IconInformation);
    return Delivery::Sent;
}

Delivery Deliverer::run()
{
    m_com = chunkSize(m_cfg, QStringLiteral("COMBUFF"), 512);
    m_tcp = chunkSize(m_cfg, QStringLiteral("TCPBUFF"), 1460);
    m_udp = chunkSize(m_cfg, QStringLiteral("UDPBUFF"), 1458);
    IsSending = -1;
    if (m_rec.PC == 0 || commUi().areaCount() == 0)
        return Delivery::Ended;

    if (m_rec.Type == 5) {
        m_wifiFile = commUi().wifiUpdateFile();
        // A firmware announcement must be followed by the firmware itself.
        if (!m_wifiFile.isEmpty() && (m_rec.CurType == 17 || !QFile::exists(m_wifiFile))) {
            status(firmwareMissingText(), QStringLiteral("R"));
            return Delivery::Failed;
        }
    }

    Delivery out = Delivery::Ended;
    if (!openAndAnnounce(&out))
        return out;

    commUi().status().progress(5, true);
    QByteArray image;
    if (m_rec.CurType == 17) {
        compileEntry().makeBAData(image);
        if (image.isEmpty() || IsSending == 0)
            return Delivery::Ended; // the compiler refused the screen and said why
    } else if (m_rec.Type == 5 && !m_wifiFile.isEmpty()) {
        QFile f(m_wifiFile);
        if (!f.open(QIODevice::ReadOnly))
            zx::raise(zx::ErrFileNotFound, m_wifiFile);
        image = f.readAll();
    } else {
        compileEntry().makeNewData(image);
    }
    if (image.isEmpty())
        return fail(notAnsweredText());

    if (rom() * 1048576.0 < double(image.size() - 1)) {
        m_link.close();
        IsSending = 0;
        QString t = comm::text(622);
        t.replace(QStringLiteral("@C"), QString::number(m_project.currentScreen()));
        t.replace(QStringLiteral("@M"), QString::number(rom()));
        comm::message(t, comm::IconInformation);
        commUi().status().hideProgress();
        return Delivery::Ended;
    }

    if (comm::DeliveryMode == 5) {
        QFile f(zx::folder::inProgramFolder(QStringLiteral("GPRSData")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(image) != image.size())
            zx::raise(zx::ErrDiskFull, f.fileName());
        f.close();
        commUi().status().progress(100, false);
        return Delivery::Sent;
    }
    if (m_rec.Type == 4)
        return writeLedRom(image);

    // A card that does not answer in time gets the image all the same; the
    // delivery is then never reported as a success.
    m_readyMissing = !waitReady();
    if (m_rec.Type == 0 || m_rec.Type == 1)
        return sendSerial(image);
    return sendNet(image);
}

} // namespace

Delivery SendNewData(ProjectModel &project, const QString &name)
{
    if (comm::linkBusy()) {
        comm::commUi().status().showStatus(busyText(), QStringLiteral("R"));
        return Delivery::Ended;
    }
    comm::BusyScope busy;
    Deliverer d(project, name);
    return d.run();
}

qint16 GetSMInt(const ScreenRecord &s)
{
    return qint16(((s.LedJX & 1) << 5) | ((s.LedOE & 1) << 4) | (s.LedSMFS & 15));
}

} // namespace zx
