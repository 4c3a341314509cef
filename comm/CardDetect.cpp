/*
 * Locates the serial port where a card answers, using the shared Serial() object.
 * QueryControllerSerial sends the query-card frame and records the reply in the global
 * DetectedController, closing the port on every path. ListComPorts gathers the candidate port
 * numbers and keeps those that open. ScanComPorts tries the configured port first and then walks
 * that list, asking the user about each other port that answers. GetWorkingComPort chooses between
 * the stored settings, a direct probe and the scan, and writes any port it finds back to
 * Settings.Port.
 */
#include "app/errorlog.h"
#include "comm/CardDetect.h"

#include "app/LinkType.h"
#include "app/globals.h"
#include "comm/CardReply.h"
#include "comm/CommandFrame.h"
#include "comm/ModelTable.h"
#include "project/ProjectModel.h"
#include "comm/clsComm.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/serial.h"

#include <algorithm>

#include <QStringList>

namespace zx {

bool QueryControllerSerial(const ScreenRecord &screen, qint32 hComm, qint16 mode)
{
    clsComm &sc = Serial();
    sc.setCommHandle(hComm);
    sc.ClearComm(1, 1);
    sc.WriteComm(CommandFrame(screen, CmdQueryCard));
    // The model is cleared on every call, but the version and type are reset only when IsSending
    // is 0; in other modes they keep their earlier values until a valid answer replaces them.
    DetectedController.model.clear();
    if (IsSending == 0) {
        DetectedController.versionHigh = 0;
        DetectedController.versionLow = 0;
        DetectedController.typeCode = 0;
    }
    QByteArray answer;
    // With IsSending at -1, any byte within 500 ms counts as an answer. A reply that is not
    // exactly 3 bytes gives an unknown model but still returns true, and mode is forced to 0 for
    // the name lookup.
    if (IsSending == -1) {
        if (!comm::waitMs(500, [&] { return sc.InCnt() >= 1; })) {
            sc.CloseComm(-1);
            DetectedController.model = UnknownText();
            return false;
        }
        answer = sc.ReadComm();
        if (answer.size() != 3) {
            DetectedController.model = UnknownText();
            sc.CloseComm(-1);
            return true;
        }
        mode = 0;
    } else {
        // Otherwise exactly 3 bytes must arrive within 500 ms, or the query fails with an unknown
        // model.
        if (!comm::waitMs(500, [&] { return sc.InCnt() == 3; })) {
            sc.CloseComm(-1);
            DetectedController.model = UnknownText();
            return false;
        }
        answer = sc.ReadComm();
        if (answer.size() < 3) {
            sc.CloseComm(-1);
            DetectedController.model = UnknownText();
            return false;
        }
    }
    // parseCardIdentity accepts only exactly 3 bytes, so left(3) still yields an identity when the
    // read returned more.
    const CardIdentity id = parseCardIdentity(answer.left(3));
    DetectedController.model = ModelName(qint16(id.type), mode);
    DetectedController.versionHigh = id.versionHigh;
    DetectedController.versionLow = id.versionLow;
    DetectedController.typeCode = id.type;
    sc.CloseComm(-1);
    return true;
}

QString ListComPorts(qint16 currentPort)
{
    // Only ports that name a device: the [Ports] map and the system's
    // serial devices; no number is opened blindly.
    QList<int> candidates;
    // Numbers 1..n stand for the n system serial devices; for example, 3 devices give 1, 2, 3.
    for (int n = 1; n <= int(serial::systemDevices().size()); ++n)
        candidates << n;
    // Keys of the [Ports] section such as "COM12" add 12; non-numeric keys, numbers outside
    // 1..30000 and duplicates are skipped.
    for (const QString &k : ini::keys(folder::inProgramFolder(QStringLiteral("LedCfg.ini")), QStringLiteral("Ports"))) {
        if (!k.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int n = k.mid(3).toInt(&ok);
        if (ok && n >= 1 && n <= 30000 && !candidates.contains(n))
            candidates << n;
    }
    if (currentPort >= 1 && !candidates.contains(currentPort))
        candidates << currentPort;
    std::sort(candidates.begin(), candidates.end());
    QStringList ports;
    clsComm &sc = Serial();
    for (int c : candidates) {
        const qint16 n = qint16(c);
        // The current port is listed without an open attempt; every other candidate is kept only
        // if it opens at 9600 and is closed again either way. The result is ascending and joined
        // by '|', e.g. "1|3|7".
        if (n == currentPort) {
            ports << QString::number(n);
            continue;
        }
        if (sc.InitComm(n, 9600, 0))
            ports << QString::number(n);
        sc.CloseComm(0);
    }
    return ports.join(u'|');
}

namespace {
// Takes the text of the given slot with @N replaced by the port number and @M by the reason (empty
// by default).
QString fill(int slot, qint16 port, const QString &reason = {})
{
    QString t = comm::text(slot);
    t.replace(QStringLiteral("@N"), QString::number(port));
    t.replace(QStringLiteral("@M"), reason);
    return t;
}
} // namespace

qint16 ScanComPorts(const ScreenRecord &screen, qint16 ask)
{
    clsComm &sc = Serial();
    qint16 result = 0;
    try {
        const qint32 baud = comm::baudOfIndex(Settings.BT);
        const qint16 port = Settings.Port;
        QString reason;
        // If the configured port opens and the card answers, it is returned at once with no
        // listing. If it does not open, its error message is kept for the later report.
        if (sc.InitComm(port, baud, -1)) {
            if (QueryControllerSerial(screen, sc.hWnd(), 0))
                return port;
        } else {
            reason = sc.ErrMsg();
        }
        const QString list = ListComPorts(qint16(sc.ComNum()));
        if (list.isEmpty()) {
            sc.CloseComm(-1);
            comm::message(comm::text(914), MsgIcon::Information);
            return 0;
        }
        qint16 declined = 0;
        bool decided = false;
        // Each listed port is opened at the configured baud and queried, and silent ports are
        // skipped. The configured port is taken without asking. For any other port the user
        // answers Yes (take it), Cancel (stop with -1) or No (go on, remembering it in declined).
        for (const QString &p : list.split(u'|')) {
            const qint16 n = qint16(p.toShort());
            if (!sc.InitComm(n, baud, -1) || !QueryControllerSerial(screen, sc.hWnd(), 0)) {
                sc.CloseComm(-1);
                continue;
            }
            if (p == QString::number(port)) {
                result = n;
                decided = true;
                break;
            }
            declined = n;
            const MsgResult a = comm::question(fill(915, n), MsgButtons::YesNoCancel);
            if (a == MsgResult::Yes) {
                result = n;
                decided = true;
                break;
            }
            if (a == MsgResult::Cancel) {
                result = -1;
                decided = true;
                break;
            }
        }
        // With no choice made: an unopenable configured port and nothing declined gives a message
        // with the reason and -1. Something declined leads to one more question about the last
        // such port. An ask of -1 gives a message and -1. Otherwise the configured port is
        // returned even though it did not answer.
        if (!decided) {
            if (!reason.isEmpty() && declined == 0) {
                comm::message(fill(916, port, reason), MsgIcon::Information);
                result = -1;
            } else if (declined != 0) {
                result = comm::question(fill(917, declined), MsgButtons::YesNo) == MsgResult::Yes
                             ? declined
                             : qint16(-1);
            } else if (ask == -1) {
                comm::message(comm::text(918), MsgIcon::Information);
                result = -1;
            } else {
                result = port;
            }
        }
        sc.CloseComm(-1);
    } catch (const zx::RuntimeError &e) {
        sc.CloseComm(-1);
        comm::logError(QStringLiteral("066"), e.number(), ErrorDescription(e));
    }
    return result;
}

qint16 GetWorkingComPort(ProjectModel &project, qint16 ask)
{
    // In AutoMode 1 nothing is probed; the port comes from EditSettings while the parameter form
    // is open, otherwise from Settings.
    if (AutoMode == 1)
        return (ParamFormOpen == 1 ? EditSettings : Settings).Port;
    // The block the screen-parameter window edits while it is open, else the
    // live settings (a stale working copy must not decide about the probe).
    const LedSettings &block = ActiveSettings();
    const ScreenRecord &rec = project.activeScreens()[size_t(project.currentScreen())];
    const ScreenRecord &screen = project.currentScreenRecord();
    // Screen type 17 and RS485 links take the port from the settings block without probing.
    if (rec.CurType == 17 || isLink(rec, LinkType::Rs485))
        return block.Port;
    clsComm &sc = Serial();
    qint16 result;
    // The probe uses Settings, not block. A scan result above 0 is stored in Settings.Port, while
    // 0 or -1 leaves it unchanged.
    if (sc.InitComm(Settings.Port, comm::baudOfIndex(Settings.BT), -1) && QueryControllerSerial(screen, sc.hWnd(), 0)) {
        result = Settings.Port;
    } else {
        result = ScanComPorts(screen, ask);
        if (result > 0)
            Settings.Port = result;
    }
    sc.CloseComm(-1);
    return result;
}

} // namespace zx
