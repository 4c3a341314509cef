/*
 * Writes one prepared command frame to the current screen's card over serial, network or WiFi, and
 * reads no reply. DeliverFrame refuses while another transfer holds the link, passes over relay
 * and USB-disk screens, and refuses screens reached through a server. It then holds a BusyScope
 * for the rest of the call. Each branch opens its link, writes the frame and closes the link. The
 * result is Sent only when every byte was accepted. A RuntimeError closes whatever is open and is
 * logged under 067. SendFrame folds the outcome into a -1/0 value.
 */
#include "app/errorlog.h"
#include "comm/SendFrame.h"

#include "app/LinkType.h"
#include "app/globals.h"
#include "app/owntexts.h"
#include "comm/CardDetect.h"
#include "comm/CardSerial.h"
#include "comm/clsComm.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "platform/errors.h"
#include "project/ProjectModel.h"

namespace zx {

qint16 SendFrame(ProjectModel &project, const QByteArray &frame, qint16 ask)
{
    // NothingToSend counts as success here, so only Failed gives 0.
    return DeliverFrame(project, frame, ask) == FrameOutcome::Failed ? 0 : -1;
}

FrameOutcome DeliverFrame(ProjectModel &project, const QByteArray &frame, qint16 ask)
{
    clsComm &sc = Serial();
    if (comm::linkBusy()) {
        // A delivery or an upgrade holds the link.
        comm::message(comm::text(925), MsgIcon::Information);
        return FrameOutcome::Failed;
    }
    {
        const ScreenRecord &s = project.currentScreenRecord();
        if (isLink(s, LinkType::Relay) || isLink(s, LinkType::UsbDisk))
            return FrameOutcome::NothingToSend;
        if (networkThroughServer(s)) {
            comm::message(Own(OwnText::WideAreaCommand), MsgIcon::Information);
            return FrameOutcome::Failed;
        }
    }
    comm::BusyScope busy;
    FrameOutcome result = FrameOutcome::Failed;
    bool socketOpen = false;
    try {
        const ScreenRecord &s = project.currentScreenRecord();
        // An RS-232 screen, unless its card type is 17, must first find a working port. When none
        // is found, the baud index is reset to 0 and the port closed.
        if (isLink(s, LinkType::Rs232) && s.CurType != 17) {
            if (GetWorkingComPort(project, ask) < 1) {
                Settings.BT = 0;
                sc.CloseComm(-1);
                return FrameOutcome::Failed;
            }
        }
        comm::pauseMs(100);
        switch (linkType(s)) {
        case LinkType::Rs232:
        case LinkType::Rs485: {
            if (!OpenComOrTell(sc, Settings.Port, comm::baudOfIndex(Settings.BT)))
                return FrameOutcome::Failed;
            comm::pauseMs(10);
            const qint32 n = sc.WriteComm(frame);
            // The transmit queue drains at line speed; two seconds is far
            // beyond any frame.
            comm::waitMs(2000, [&] { return sc.OutCnt() == 0; });
            comm::pauseMs(10);
            sc.CloseComm(-1);
            // A short write, e.g. 500 of 512 bytes, is Failed even though part of the frame went
            // out.
            result = n == frame.size() ? FrameOutcome::Sent : FrameOutcome::Failed;
            break;
        }
        case LinkType::Network: {
            QString target;
            QString port;
            // A nonzero NMODE that reaches this point targets the local broadcast address rather
            // than the screen's STIP.
            if (s.NMODE != 0) {
                // Direct connection: the one card of the local network.
                QString mask;
                GetLocalBroadcast(target, mask);
                port = Endpoints().cardPort;
                if (SockOpen(target, Endpoints().commandPort, 0) != 0)
                    return FrameOutcome::Failed;
            } else {
                // A fixed address must answer a ping before any socket is opened.
                if (!PingHost(s.STIP)) {
                    comm::message(comm::text(799), MsgIcon::Information);
                    return FrameOutcome::Failed;
                }
                target = s.STIP;
                port = Endpoints().commandPort;
                if (SockOpen(target, port, 0) != 0)
                    return FrameOutcome::Failed;
            }
            // socketOpen tells the catch block whether a socket is still open when an error is
            // raised between open and close.
            socketOpen = true;
            const qint32 n = SockSendTo(frame, target, port);
            SockClose();
            socketOpen = false;
            result = n == frame.size() ? FrameOutcome::Sent : FrameOutcome::Failed;
            break;
        }
        case LinkType::Wifi: {
            if (SockOpen(Endpoints().wifiIp, Endpoints().wifiPort, 1) != 0)
                return FrameOutcome::Failed;
            socketOpen = true;
            const qint32 n = SockSend(CurSocket, frame);
            SockClose();
            socketOpen = false;
            result = n == frame.size() ? FrameOutcome::Sent : FrameOutcome::Failed;
            break;
        }
        default:
            result = FrameOutcome::NothingToSend;
            break;
        }
    } catch (const zx::RuntimeError &e) {
        // Both kinds of link are closed on error, because the raise may come from either branch;
        // the serial port is closed even after a network failure.
        if (socketOpen)
            SockClose();
        sc.CloseComm(-1);
        comm::logError(QStringLiteral("067"), e.number(), ErrorDescription(e));
        result = FrameOutcome::Failed;
    }
    return result;
}

} // namespace zx
