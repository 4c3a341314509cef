#include "comm/SendFrame.h"

#include "app/globals.h"
#include "comm/CardDetect.h"
#include "comm/clsComm.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "platform/errors.h"

namespace zx {

qint16 SendFrame(const QByteArray &frame, qint16 ask)
{
    clsComm &sc = Serial();
    if (comm::linkBusy()) {
        // A delivery or an upgrade holds the link.
        comm::host().message(comm::text(925), comm::IconInformation);
        return 0;
    }
    comm::BusyScope busy;
    qint16 result = 0;
    bool socketOpen = false;
    try {
        const ScreenRecord &s = CurScreenRecord();
        if (s.Type == 0 && s.CurType != 17) {
            if (GetWorkingComPort(ask) < 1) {
                Settings.BT = 0;
                sc.CloseComm(-1);
                return 0;
            }
        }
        comm::pauseMs(100);
        switch (s.Type) {
        case 0:
        case 1: {
            if (!sc.InitComm(Settings.Port, comm::baudOfIndex(Settings.BT), -1)) {
                comm::host().message(sc.ErrMsg(), comm::IconInformation);
                sc.CloseComm(-1);
                return 0;
            }
            comm::pauseMs(10);
            const qint32 n = sc.WriteComm(frame);
            // The transmit queue drains at line speed; two seconds is far
            // beyond any frame.
            comm::waitMs(2000, [&] { return sc.OutCnt() == 0; });
            comm::pauseMs(10);
            sc.CloseComm(-1);
            result = n == frame.size() ? -1 : 0;
            break;
        }
        case 2: {
            QString target;
            QString port;
            if (s.NMODE != 0) {
                QString mask;
                GetLocalBroadcast(target, mask);
                port = Endpoints().cardPort;
                if (SockOpen(target, Endpoints().commandPort, CurScreen, 0) != 0)
                    return 0;
            } else {
                if (!PingHost(s.STIP)) {
                    comm::host().message(comm::text(799), comm::IconInformation);
                    return 0;
                }
                target = s.STIP;
                port = Endpoints().commandPort;
                if (SockOpen(target, port, CurScreen, 0) != 0)
                    return 0;
            }
            socketOpen = true;
            const qint32 n = SockSendTo(frame, target, port);
            SockClose();
            socketOpen = false;
            result = n == frame.size() ? -1 : 0;
            break;
        }
        case 5: {
            if (SockOpen(Endpoints().wifiIp, Endpoints().wifiPort, CurScreen, 1) != 0)
                return 0;
            socketOpen = true;
            const qint32 n = SockSend(CurSocket, frame);
            SockClose();
            socketOpen = false;
            result = n == frame.size() ? -1 : 0;
            break;
        }
        default:
            result = -1;
            break;
        }
    } catch (const zx::RuntimeError &e) {
        if (socketOpen)
            SockClose();
        sc.CloseComm(-1);
        comm::logError(QStringLiteral("067"), e.number(), e.description());
    }
    return result;
}

} // namespace zx
