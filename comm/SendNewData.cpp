#include "comm/SendNewData.h"

#include "app/globals.h"
#include "project/CurrentProject.h"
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
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/programfolder.h"
#include "platform/socket.h"

#include <QDir>
#include <QFile>

namespace zx {

namespace {

using comm::host;
using comm::pollFor;

QString notAnsweredText() { return comm::text(ptext::NotAnswered); }
QString noReadyText() { return comm::text(ptext::NoReadyAnswer); }
QString notConfirmedText() { return comm::text(ptext::NotConfirmed); }
QString droppedText() { return comm::text(ptext::LinkLost); }
QString firmwareMissingText() { return comm::text(ptext::FirmwareUnsendable); }
QString busyText() { return comm::text(ptext::LinkBusy); }

qint16 chunkSize(const QString &key, qint32 def)
{
    const qint32 v = comm::readCfgNumber(key, def);
    if (v > 32767 || v < 0)
        zx::raise(zx::ErrOverflow, QStringLiteral("%1=%2").arg(key).arg(v));
    return qint16(v);
}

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
    explicit Deliverer(const QString &name) : m_name(name), m_rec(CurScreenRecord()) {}
    Delivery run();

private:
    void status(const QString &t, const QString &code = QStringLiteral("b"))
    {
        host().showStatus(QStringLiteral("【") + m_name + QStringLiteral("】") + t, code);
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
    bool connectionDrained();
    Delivery unconfirmedOr(bool confirmed);
    bool awaitDone(qint64 ms);

    QString m_name;
    const ScreenRecord &m_rec;
    Link m_link;
    qint16 m_com = 512, m_tcp = 1460, m_udp = 1458;
    QString m_bcast;
    QString m_usbTarget;
    QString m_wifiFile;
    bool m_dropped = false;
    bool m_lastAnswered = false; // subnet broadcast: the card answered the last piece
    bool m_readyMissing = false; // the card never answered the start command
};

QByteArray Deliverer::startCommand()
{
    quint8 cmd = CmdStartData;
    quint8 param = FrameClose;
    if (m_rec.Type == 5) {
        cmd = m_wifiFile.isEmpty() ? CmdStartData : CmdFirmwareUpgrade;
        param = quint8(GetSMInt());
    } else if (IsARMCard(m_rec.CurType)) {
        const double m = comm::compiler().CountMem ? comm::compiler().CountMem(-1) : 0.0;
        cmd = m > 2097152.0 ? CmdStartData3 : m > 1048576.0 ? CmdStartData2 : CmdStartData;
        param = quint8(GetSMInt());
    }
    QByteArray f(8, '\0');
    BuildFrameHeader(f, m_rec.Type == 1 ? qint16(-1) : qint16(0));
    f[6] = char(cmd);
    f[7] = char(param);
    return f;
}

Delivery Deliverer::relayHandOver()
{
    const bool gp2 = Gp2CardTypes.contains(m_rec.CurType);
    const qint16 sdmd = host().relayGrouped() ? 0 : 1;
    if (gp2 && host().relayAdaptive() && !host().canAdaptive())
        return Delivery::Ended;
    comm::ForeignScope f; // the relay window is modal and runs its own loop
    host().showRelayWindow(gp2, sdmd);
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
            if (host().question(comm::text(621), comm::ButtonsYesNo) == comm::AnswerYes)
                return false;
        }
    }
    m_usbTarget = QDir::cleanPath(folder + QStringLiteral("/LedRom"));
    if (comm::screenHasConRomSettings()) {
        comm::ForeignScope f;
        host().showTimeWindow();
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
            if (SockOpen(m_rec.STIP, m_rec.STPORT, curScreen(), 1) != 0) {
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
            if (SockOpen(m_bcast, Endpoints().cardPort, curScreen(), 0) != 0) {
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
        if (SockOpen(Endpoints().wifiIp, Endpoints().wifiPort, curScreen(), 1) != 0) {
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
        if (m_rec.Type == 0 && GetWorkingComPort(-1) < 1) {
            *out = Delivery::Ended;
            return false;
        }
        clsComm &sc = Serial();
        if (!sc.InitComm(Settings.Port, comm::baudOfIndex(Settings.BT), -1)) {
            host().message(sc.ErrMsg(), comm::IconInformation);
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
    const bool arm = IsARMCard(m_rec.CurType);
    const qint64 t = m_rec.CurType == 17 ? 10000 : arm ? 20000 : 10000;
    qint64 k = 0;
    clsComm &sc = Serial();
    auto poll = [&]() -> bool {
        host().progress(25 + double(k++) * 0.5 / double(t), true);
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

bool Deliverer::awaitDone(qint64 ms)
{
    clsComm &sc = Serial();
    bool done = false;
    pollFor(ms, [&]() -> bool {
        if (m_rec.Type == 0) {
            if (sc.InCnt() >= 1)
                done = sc.ReadComm().contains(char(ReplyDone));
            return done;
        }
        if (SockReadable() != 1)
            return false;
        QByteArray b;
        const qint32 n = m_rec.Type == 2 && m_rec.NMODE != 0 ? SockRecvFrom(b, m_bcast, Endpoints().cardPort)
                                                             : SockRecv(1, b);
        if (n <= 0) {
            m_dropped = true; // the card closed the connection: no confirmation
            return true;
        }
        done = quint8(b[0]) == ReplyDone;
        return done;
    });
    return done;
}

Delivery Deliverer::sendSerial(const QByteArray &image)
{
    clsComm &sc = Serial();
    const qint32 last = qint32(image.size()) - 1;
    const qint32 d = m_com;
    if (d <= 0)
        zx::raise(zx::ErrOverflow, QStringLiteral("COMBUFF"));
    auto drained = [&] { return pollFor(5000, [&] { return sc.OutCnt() == 0; }); };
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
            if (j < n) {
                host().progress(30 + 70.0 * (j + 1) / n, true);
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
        host().progress(100, true);
    }
    if (m_rec.Type == 1) {
        m_link.close();
        return Delivery::Sent; // cards on a bus do not answer
    }
    // RS-232: a card may close the delivery with 136; most do not answer at all.
    const bool done = !m_readyMissing && awaitDone(100);
    m_link.close();
    return unconfirmedOr(done);
}

// Subnet-broadcast mode: waits up to 2000 ms for the card's answer to the
// chunk just sent (a datagram starting with 128; others are dropped).
bool Deliverer::chunkAnswered()
{
    return pollFor(2000, [&] {
        if (SockReadable() != 1)
            return false;
        QByteArray b;
        return SockRecvFrom(b, m_bcast, Endpoints().cardPort) > 0 && quint8(b[0]) == ReplyChunkReceived;
    });
}

// A connection: the image counts as delivered only once the card has
// acknowledged every byte of it and the connection is still sound. Until
// then the bytes may sit in this computer's buffers while the card has
// already closed or reset the link.
bool Deliverer::connectionDrained()
{
    const qint64 wait = comm::readCfgNumber(QStringLiteral("NetWait"), 2000);
    bool gone = false;
    const bool empty = pollFor(wait, [&] {
        if (SockConnectionError() != 0) {
            gone = true;
            return true;
        }
        return SockUnacknowledged() == 0;
    });
    if (gone || !empty)
        return false;
    return SockConnectionError() == 0;
}

Delivery Deliverer::sendNet(const QByteArray &image)
{
    const qint64 slp = comm::readCfgNumber(QStringLiteral("NetSlp"), 0);
    const bool datagrams = m_rec.Type == 2 && m_rec.NMODE != 0;
    const qint32 q = m_rec.NMODE == 0 ? m_tcp : m_udp;
    if (q <= 0)
        zx::raise(zx::ErrOverflow, QStringLiteral("TCPBUFF/UDPBUFF"));
    const qint32 last = qint32(image.size()) - 1;
    auto send = [&](const QByteArray &chunk) {
        return datagrams ? SockSendTo(chunk, m_bcast, Endpoints().cardPort) : SockSend(CurSocket, chunk);
    };
    auto sendFailure = [&]() {
        const QString t = SockErrorText(SockLastError());
        m_link.close();
        host().message(t, comm::IconNone);
        return fail(droppedText());
    };
    if (image.size() > q) {
        status(comm::text(473));
        const qint32 n = last / q;
        for (qint32 j = 0; j < n; ++j) {
            if (send(image.mid(j * q, q)) < 0)
                return sendFailure();
            comm::pauseMs(slp);
            host().progress(30 + 70.0 * (j + 1) / n, true);
            if (m_rec.NMODE == 2 && !chunkAnswered()) {
                m_link.close();
                host().message(comm::text(645), comm::IconInformation);
                return fail(comm::text(645));
            }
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
        host().progress(100, true);
    }
    // The card answers the last piece like every other; that answer is the
    // confirmation of a subnet-broadcast delivery.
    m_lastAnswered = m_rec.NMODE == 2 && chunkAnswered();
    return finish();
}

Delivery Deliverer::finish()
{
    const bool connection = !(m_rec.Type == 2 && m_rec.NMODE != 0);
    if (connection && !connectionDrained()) {
        const QString t = SockErrorText(SockLastError());
        m_link.close();
        return fail(droppedText() + QStringLiteral(" (") + t + u')');
    }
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
    if (Settings.SendMode != 0 || m_rec.Type != 2) {
        // all-screens mode and WiFi cards: no ping; a WiFi card closes a
        // firmware image with 136
        const bool firmware = m_rec.Type == 5 && !m_wifiFile.isEmpty();
        const bool done =
            !m_readyMissing && firmware && awaitDone(comm::readCfgNumber(QStringLiteral("NetWait"), 2000));
        m_link.close();
        if (m_dropped)
            return fail(droppedText());
        return unconfirmedOr(done);
    }
    // A network card is taken to have its program when it answers a ping of
    // its address within NetWait (or closes the delivery with 136); a card
    // that closed the connection has not.
    const qint64 wait = comm::readCfgNumber(QStringLiteral("NetWait"), 2000);
    bool done = false;
    const qint64 start = zx::clock::ms();
    while (!done && !m_dropped && zx::clock::ms() - start <= wait) {
        if (awaitDone(1))
            done = true;
        else if (!m_dropped && PingHost(m_rec.STIP))
            done = true;
    }
    // The card may have dropped the link while it was being pinged.
    if (!m_dropped && SockConnectionError() != 0)
        m_dropped = true;
    m_link.close();
    if (m_dropped)
        return fail(droppedText());
    if (!done) {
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
        host().message(comm::text(623), comm::IconInformation);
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
    host().progress(100, true);
    if (!written) {
        host().message(QStringLiteral("保存节目数据失败，请重试!"), comm::IconInformation);
        return Delivery::Failed;
    }
    QString t = comm::text(883);
    t.replace(QStringLiteral("@F"), m_usbTarget);
    host().message(t, comm::IconInformation);
    return Delivery::Sent;
}

Delivery Deliverer::run()
{
    m_com = chunkSize(QStringLiteral("COMBUFF"), 512);
    m_tcp = chunkSize(QStringLiteral("TCPBUFF"), 1460);
    m_udp = chunkSize(QStringLiteral("UDPBUFF"), 1458);
    IsSending = -1;
    if (m_rec.PC == 0 || host().areaCount() == 0)
        return Delivery::Ended;

    if (m_rec.Type == 5) {
        m_wifiFile = host().wifiUpdateFile();
        // A firmware announcement must be followed by the firmware itself.
        if (!m_wifiFile.isEmpty() && (m_rec.CurType == 17 || !QFile::exists(m_wifiFile))) {
            status(firmwareMissingText(), QStringLiteral("R"));
            return Delivery::Failed;
        }
    }

    Delivery out = Delivery::Ended;
    if (!openAndAnnounce(&out))
        return out;

    host().progress(5, true);
    QByteArray image;
    if (m_rec.CurType == 17) {
        if (!comm::compiler().MakeBAData)
            zx::raise(zx::ErrObjectRequired, QStringLiteral("MakeBAData"));
        comm::compiler().MakeBAData(image);
        if (image.isEmpty() || IsSending == 0)
            return Delivery::Ended; // the compiler refused the screen and said why
    } else if (m_rec.Type == 5 && !m_wifiFile.isEmpty()) {
        QFile f(m_wifiFile);
        if (!f.open(QIODevice::ReadOnly))
            zx::raise(zx::ErrFileNotFound, m_wifiFile);
        image = f.readAll();
    } else {
        if (!comm::compiler().MakeNewData)
            zx::raise(zx::ErrObjectRequired, QStringLiteral("MakeNewData"));
        comm::compiler().MakeNewData(image);
    }
    if (image.isEmpty())
        return fail(notAnsweredText());

    const double rom = Capabilities().GetRomSize(m_rec.CurType);
    if (rom * 1048576.0 < double(image.size() - 1)) {
        m_link.close();
        IsSending = 0;
        QString t = comm::text(622);
        t.replace(QStringLiteral("@C"), QString::number(curScreen()));
        t.replace(QStringLiteral("@M"), QString::number(rom));
        host().message(t, comm::IconInformation);
        host().hideProgress();
        return Delivery::Ended;
    }

    if (comm::DeliveryMode == 5) {
        QFile f(zx::folder::inProgramFolder(QStringLiteral("GPRSData")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(image) != image.size())
            zx::raise(zx::ErrDiskFull, f.fileName());
        f.close();
        host().progress(100, false);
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

Delivery SendNewData(const QString &name)
{
    if (comm::linkBusy()) {
        comm::host().showStatus(busyText(), QStringLiteral("R"));
        return Delivery::Ended;
    }
    comm::BusyScope busy;
    Deliverer d(name);
    return d.run();
}

qint16 GetSMInt()
{
    const ScreenRecord &s = CurScreenRecord();
    return qint16(((s.LedJX & 1) << 5) | ((s.LedOE & 1) << 4) | (s.LedSMFS & 15));
}

} // namespace zx
