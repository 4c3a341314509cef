/*
 * Upgrades a controller card's firmware over a serial link, a TCP socket or datagrams, and appends
 * each step to the update log. An Upgrade object serves one run: run() checks the image file,
 * readVersion() and matchCard() check the card, clsSetting::NeedUpdate decides whether to go on,
 * then paddedImage(), announceAndSend() and sendImage() move the image and run() waits for the
 * card's final answer. matchCard() may switch the shared Capabilities() settings to another
 * controller type; m_switched records this so that restore() on each return path of run() sets
 * them back. updateD2BU_Click starts a run from the menu, or copies image files to a folder,
 * depending on the screen's link.
 */
#include "app/errorlog.h"
#include "comm/Firmware.h"

#include "app/LinkType.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "comm/CardDetect.h"
#include "comm/CardSerial.h"
#include "comm/CommandFrame.h"
#include "comm/UsbExport.h"
#include "comm/clsComm.h"
#include "comm/clsSetting.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "project/ProjectModel.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace zx {

namespace {
using comm::commUi;
using comm::pollFor;

QString u8(const char *s) { return QString::fromUtf8(s); }

// Firmware images live in the Scanning folder under the program folder.
QString firmwarePath(const QString &name)
{
    return folder::inProgramFolder(QStringLiteral("Scanning/") + name);
}

// One upgrade run. m_rec is a reference, so the screen record must outlive the object. A non-empty
// file makes the run a file upgrade, which shows no failure boxes, waits 500 ms instead of 5000
// for the version, and skips the 5 s pause before sending.
class Upgrade {
public:
    Upgrade(const ScreenRecord &screen, const QString &address, const QString &file)
        : m_address(address), m_byFile(!file.isEmpty()), m_file(file), m_rec(screen)
    {
    }
    // Queries the card's version, checks its type, and sends the padded
    // firmware image when the card needs it; each failure is logged to the
    // update log and ends the run with the capabilities restored.
    void run();

private:
    // Each field holds one answer byte: the type, then the high and low parts of the version.
    struct CardVersion {
        qint16 type = 0, high = 0, low = 0;
    };
    // The card type and firmware version: the detected controller's on a
    // serial link, else the card's answer to the version query.
    bool readVersion(CardVersion &v);
    // Whether the card fits the screen; may switch `path` to the image of the
    // card actually found.
    bool matchCard(qint16 type, QString &path);
    // The firmware file with its tail of 0xFF bytes.
    QByteArray paddedImage(const QString &path);
    // Announces the upgrade and sends the image once the card is ready.
    bool announceAndSend(const QByteArray &image, const QString &path);
    // Sends the image in pieces of `chunk` bytes, `slp` ms apart, waiting
    // for each piece's acknowledgement when `acks`.
    bool sendImage(const QByteArray &image, const QString &path, qint32 chunk, qint64 slp, bool acks);
    // After a file upgrade: waits for the card to answer again.
    void awaitCardBack();
    bool isSerial() const { return isLink(m_rec, LinkType::Rs232); }
    // Datagram mode is a network link with NMODE 2; it sends with SockSendTo to the card's port at
    // m_address instead of on CurSocket.
    bool datagrams() const { return m_rec.NMODE == 2 && isLink(m_rec, LinkType::Network); }
    // Returns the count of bytes written; callers compare it with the piece's length.
    qint32 sendChunk(const QByteArray &c)
    {
        if (isSerial())
            return Serial().WriteComm(c);
        return datagrams() ? SockSendTo(c, m_address, Endpoints().cardPort) : SockSend(CurSocket, c);
    }
    // Reads one answer; returns its first byte or -1.
    int readAnswer()
    {
        // On serial, only a single waiting byte counts as an answer; any other count gives -1
        // without reading.
        if (isSerial()) {
            if (Serial().InCnt() != 1)
                return -1;
            const QByteArray b = Serial().ReadComm();
            return b.isEmpty() ? -1 : quint8(b[0]);
        }
        if (SockReadable() != 1)
            return -1;
        QByteArray b;
        const qint32 n = datagrams() ? SockRecvFrom(b, m_address, Endpoints().cardPort) : SockRecv(1, b);
        return n > 0 ? quint8(b[0]) : -2; // -2: the link is gone
    }
    void restore();
    // Pauses for `pause` ms before closing the progress window.
    void endWindow(qint64 pause)
    {
        comm::pauseMs(pause);
        commUi().upgradeWindow(false);
    }
    // A piece that did not go out: logged, the progress window closed.
    bool sendFailed()
    {
        AppendUpdateLog(u8("发送失败"));
        endWindow(1000);
        tell(ptext::UpgradeSendFailed);
        return false;
    }
    // A failure of an upgrade the user started from the menu is told in a
    // box in the user's language as well as logged; an upgrade by file runs
    // inside a send, which goes on and reports for itself.
    void tell(int textId)
    {
        if (!m_byFile)
            comm::message(comm::text(textId), MsgIcon::Information);
    }

    QString m_address;
    bool m_byFile;
    QString m_file;
    const ScreenRecord &m_rec;
    // Set by matchCard() while Capabilities() holds the switched controller type; cleared by
    // restore().
    bool m_switched = false;
};

void Upgrade::restore()
{
    // Does nothing unless matchCard() switched the settings, so it can be called on any exit.
    if (m_switched) {
        Capabilities().SetControllerType(m_rec.CurType);
        Capabilities().SetScanning(m_rec.LedSMFS);
        m_switched = false;
    }
}

void Upgrade::run()
{
    // With AutoMode 1 no upgrade runs and nothing is logged.
    if (AutoMode == 1)
        return;
    clsSetting &cs = Capabilities();
    QString path = m_byFile ? m_file : firmwarePath(cs.GetRomFile());
    // An empty ROM name in the settings counts as a missing file before the path built from it is
    // checked.
    if ((!m_byFile && cs.GetRomFile().isEmpty()) || !QFile::exists(path)) {
        AppendUpdateLog(u8("升级文件不存在，升级失败"));
        tell(ptext::UpgradeFileMissing);
        return;
    }
    CardVersion v;
    if (!readVersion(v) || !matchCard(v.type, path))
        return;
    bool need;
    {
        comm::ForeignScope f;
        need = cs.NeedUpdate(v.high, v.low);
    }
    // The card needs no update: the run ends without sending, after the settings are restored.
    if (!need) {
        restore();
        if (!m_byFile)
            comm::pauseMs(500);
        return;
    }
    if (m_byFile)
        comm::message(cs.GetUpdateDesc(), MsgIcon::Information);

    // paddedImage() raises a zx error when the file cannot be opened; updateD2BU_Click catches
    // such errors.
    const QByteArray image = paddedImage(path);
    if (!announceAndSend(image, path)) {
        restore();
        return;
    }
    // The card answers 136 once the whole image is in.
    if (!comm::pollMs(10000, [&] { return readAnswer() == ReplyDone; })) {
        // Timeout: the run is reported as unconfirmed rather than failed; the window closes and
        // the settings are restored.
        AppendUpdateLog(u8("升级后超过10秒未返回成功，升级可能失败!"));
        commUi().upgradeLabel(u8("升级后超过10秒未返回成功，升级可能失败，将继续发送数据!"));
        endWindow(1000);
        restore();
        tell(ptext::UpgradeUnconfirmed);
        return;
    }
    commUi().upgradeProgress(100);
    // A menu run finishes here. File runs never take matchCard()'s switch, so nothing needs
    // restoring on their path; they wait for the card to answer again.
    if (!m_byFile) {
        comm::message(u8("升级完成"), MsgIcon::Information);
        commUi().upgradeLabel(u8("升级完成"));
        commUi().upgradeWindow(false);
        restore();
        comm::pauseMs(500);
        return;
    }
    awaitCardBack();
}

bool Upgrade::readVersion(CardVersion &v)
{
    // On serial nothing is sent: the values come from DetectedController.
    if (isSerial()) {
        v.type = DetectedController.typeCode;
        v.high = DetectedController.versionHigh;
        v.low = DetectedController.versionLow;
        return true;
    }
    const QByteArray q = QByteArray::fromHex("AA55AA55000083");
    if (datagrams())
        SockSendTo(q, m_address, Endpoints().cardPort);
    else
        SockSend(CurSocket, q);
    AppendUpdateLog(u8("发送查询版本号命令"));
    // The version query must be answered within 500 ms on a file run or 5000 ms from the menu.
    const qint64 limit = m_byFile ? 500 : 5000;
    if (!comm::pollMs(limit, [] { return SockReadable() == 1; })) {
        AppendUpdateLog(u8("超过500毫秒未回复，升级失败"));
        tell(ptext::UpgradeNoAnswer);
        return false;
    }
    QByteArray b;
    const qint32 n = datagrams() ? SockRecvFrom(b, m_address, Endpoints().cardPort) : SockRecv(3, b);
    // Fewer than three answer bytes count as no answer.
    if (n < 3) {
        AppendUpdateLog(u8("超过500毫秒未回复，升级失败"));
        tell(ptext::UpgradeNoAnswer);
        return false;
    }
    v.type = quint8(b[0]);
    v.high = quint8(b[1]);
    v.low = quint8(b[2]);
    return true;
}

bool Upgrade::matchCard(qint16 type, QString &path)
{
    clsSetting &cs = Capabilities();
    if (!m_byFile && type == 104 && m_rec.CurType == 84) {
        // A type-84 screen whose card answers 104 takes the firmware of 104.
        cs.SetControllerType(104);
        cs.SetScanning(m_rec.LedSMFS);
        m_switched = true;
        path = firmwarePath(cs.GetRomFile());
        if (!QFile::exists(path)) {
            AppendUpdateLog(u8("升级文件不存在，升级失败"));
            restore();
            tell(ptext::UpgradeFileMissing);
            return false;
        }
        return true;
    }
    // Any other answer must equal the screen's own type; file runs never take the 104 switch.
    if (type != m_rec.CurType) {
        AppendUpdateLog(u8("卡类型不同，升级失败"));
        tell(ptext::UpgradeCardDiffers);
        return false;
    }
    return true;
}

QByteArray Upgrade::paddedImage(const QString &path)
{
    QFile f;
    if (const files::Fault fault = files::openForReading(f, path))
        zx::raise(fault.code == files::NotRegularFile ? zx::ErrNotRegularFile : zx::ErrFileNotFound, path);
    QByteArray image = f.readAll();
    // The padding length comes from the Comm/BCZJ setting, and a non-positive value uses 20.
    // Example: a 30000-byte file becomes 30020 bytes, the last 20 being FF.
    qint32 pad = comm::toInt(comm::readCfg(QStringLiteral("Comm"), QStringLiteral("BCZJ")));
    if (pad <= 0)
        pad = 20;
    image.append(QByteArray(pad, char(0xFF)));
    return image;
}

bool Upgrade::announceAndSend(const QByteArray &image, const QString &path)
{
    // The announcement ends with FrameClose; serial and socket links send the same bytes.
    const QByteArray cmd = QByteArray::fromHex("AA55AA55000070") + char(FrameClose);
    if (isSerial()) {
        clsComm &sc = Serial();
        sc.WriteComm(cmd);
        AppendUpdateLog(u8("发送升级命令"));
        // Serial: waits up to 20 s for ReplyUpgradeReady, pauses 1 s, then sends in COMBUFF-sized
        // pieces (512 by default) with no pause and no acknowledgements.
        if (!comm::pollMs(20000, [&] { return readAnswer() == ReplyUpgradeReady; })) {
            AppendUpdateLog(u8("超过20秒未回复，升级失败"));
            tell(ptext::UpgradeNoAnswer);
            return false;
        }
        comm::pauseMs(1000);
        commUi().upgradeWindow(true);
        const qint32 com = comm::readCfgNumber(QStringLiteral("COMBUFF"), 512);
        if (!sendImage(image, path, com, 0, false))
            return false;
        sc.ClearComm(1, 1);
        return true;
    }
    if (datagrams())
        SockSendTo(cmd, m_address, Endpoints().cardPort);
    else
        SockSend(CurSocket, cmd);
    AppendUpdateLog(u8("发送升级擦除命令"));
    // The card answers the announcement (3) before it erases its memory.
    int a = -1;
    // Any answer byte ends the wait. -2 ends it too but fails the run, as do 10 s without an
    // answer.
    if (!comm::pollMs(10000, [&] { a = readAnswer(); return a >= 0 || a == -2; }) || a == -2) {
        AppendUpdateLog(u8("超过10秒未回复，升级失败"));
        tell(ptext::UpgradeNoAnswer);
        return false;
    }
    // Only menu runs pause 5 s before sending.
    if (!m_byFile)
        comm::pauseMs(5000);
    commUi().upgradeWindow(true);
    const qint64 slp = comm::readCfgNumber(QStringLiteral("NetSlp"), 100);
    // NMODE 0 uses TCPBUFF, 1460 by default; any other mode uses UDPBUFF, 1458. Only datagram runs
    // wait for per-piece acknowledgements.
    const qint32 chunk = m_rec.NMODE == 0 ? comm::readCfgNumber(QStringLiteral("TCPBUFF"), 1460)
                                          : comm::readCfgNumber(QStringLiteral("UDPBUFF"), 1458);
    return sendImage(image, path, chunk, slp, datagrams());
}

bool Upgrade::sendImage(const QByteArray &image, const QString &path, qint32 chunk, qint64 slp, bool acks)
{
    clsComm &sc = Serial();
    const qint32 size = qint32(image.size());
    // An image that fits in one piece goes out at once; on serial the method then waits up to 5 s
    // for OutCnt() to reach 0.
    if (size <= chunk) {
        if (isSerial())
            sc.ClearComm(1, 1);
        if (sendChunk(image) != size) {
            return sendFailed();
        }
        comm::pauseMs(slp);
        if (isSerial())
            comm::pollMs(5000, [&] { return sc.OutCnt() == 0; });
        return true;
    }
    // n is the index of the last piece, so n + 1 pieces go out. Example: 3020 bytes in 1460-byte
    // pieces gives n = 2 and pieces of 1460, 1460 and 100.
    const qint32 n = (size - 1) / chunk;
    AppendUpdateLog(u8("升级文件为:") + path + u8(",大小为:") + QString::number(size) + u8(",发送") + QString::number(n)
                    + u8("次,每次") + QString::number(chunk) + u8("大小"));
    for (qint32 j = 0; j <= n; ++j) {
        const qint32 len = j < n ? chunk : ((size - 1) % chunk) + 1;
        const QByteArray piece = image.mid(j * chunk, len);
        if (isSerial()) {
            // Serial: before each piece, waits up to 5 s for OutCnt() to reach 0; a timeout fails
            // the same way as a short write.
            if (!comm::pollMs(5000, [&] { return sc.OutCnt() == 0; })) {
                return sendFailed();
            }
            sc.ClearComm(1, 1);
        }
        if (sendChunk(piece) != len) {
            return sendFailed();
        }
        comm::pauseMs(slp);
        // The last piece gets no ReplyChunkReceived wait; the card's answer to it is the ReplyDone
        // that run() waits for.
        if (acks && j < n) {
            const bool ok = comm::pollMs(2000, [&] { return readAnswer() == ReplyChunkReceived; });
            if (!ok) {
                AppendUpdateLog(u8("擦除未返回成功"));
                commUi().upgradeWindow(false);
                tell(ptext::UpgradeNoAnswer);
                return false;
            }
        }
        comm::pumpEvents();
        // Progress after piece j is (j + 1) * chunk / size * 100, rounded half to even; in the
        // example above it is 48, then 97. The last piece sets no progress; run() sets 100 on
        // success.
        if (j < n)
            commUi().upgradeProgress(int(zx::RoundHalfEven(double(j + 1) * chunk / size * 100)));
    }
    if (isSerial())
        comm::pollMs(5000, [&] { return sc.OutCnt() == 0; });
    return true;
}

void Upgrade::awaitCardBack()
{
    AppendUpdateLog(u8("升级完成，等待与下位机通讯"));
    commUi().upgradeLabel(u8("升级完成，等待与下位机通讯"));
    clsComm &sc = Serial();
    // Tries for up to 20 s. On serial, each try calls ClearComm, sends the version query, and
    // counts exactly three waiting bytes as an answer; on a network link, a ping of m_address
    // decides. Either outcome is logged and the run goes on.
    const bool back = comm::pollMs(20000, [&] {
        if (isSerial()) {
            sc.ClearComm(1, 1);
            sc.WriteComm(QByteArray::fromHex("AA55AA55000083") + char(FrameClose));
            comm::pauseMs(100);
            if (sc.InCnt() == 3)
                return true;
            comm::pauseMs(500);
            return false;
        }
        return PingHost(m_address);
    });
    AppendUpdateLog(back ? u8("找到卡") : u8("未找到卡"));
    commUi().upgradeLabel(back ? u8("通讯成功，继续发送节目") : u8("未找到卡，尝试发送数据"));
    endWindow(1000);
}
} // namespace

QString UpdateLogPath() { return folder::inProgramFolder(QStringLiteral("update")); }

// Each line is the short date, a tab, the text and CRLF, ANSI-encoded; if the file cannot be
// opened, the line is dropped.
void AppendUpdateLog(const QString &text)
{
    QFile f(UpdateLogPath());
    if (f.open(QIODevice::Append))
        f.write(ansi::encode(ansi::shortDate(zx::clock::now().date()) + u'\t' + text + QStringLiteral("\r\n")));
}

void UpdateController(const ScreenRecord &screen, const QString &address)
{
    comm::BusyScope busy;
    // Menu run: the image comes from the settings' ROM file and failures are also shown in boxes.
    Upgrade(screen, address, QString()).run();
}

void UpdateControllerByFile(const ScreenRecord &screen, const QString &path, const QString &address)
{
    comm::BusyScope busy;
    // An empty path is replaced by a non-empty name so that m_byFile stays true; the file check at
    // the start of run() then decides.
    Upgrade(screen, address, path.isEmpty() ? QStringLiteral("\x01missing") : path).run();
}

void updateD2BU_Click(ProjectModel &project)
{
    // While the link is busy, only a message is shown.
    if (comm::linkBusy()) {
        comm::message(comm::text(925), MsgIcon::Information);
        return;
    }
    comm::BusyScope busy;
    const ScreenRecord &r = project.currentScreenRecord();
    clsComm &sc = Serial();
    try {
        switch (linkType(r)) {
        case LinkType::Rs232: {
            const qint32 baud = comm::baudOfIndex(Settings.BT);
            // Serial: the port opens at the configured baud, the card is queried, and InitComm is
            // called again before the run; CloseComm follows whether or not the query or InitComm
            // succeeded.
            if (!OpenComOrTell(sc, Settings.Port, baud))
                return;
            if (QueryControllerSerial(r, sc.hWnd(), 0)) {
                if (sc.InitComm(Settings.Port, baud, -1)) {
                    UpdateController(r, QString());
                }
            } else {
                // No card answered the query: nothing was sent.
                comm::message(comm::text(ptext::UpgradeNoAnswer), MsgIcon::Information);
            }
            sc.CloseComm(-1);
            return;
        }
        case LinkType::Rs485:
        case LinkType::Network: comm::message(u8("该通讯方式无法升级,请使用RS-232模式通讯!"), MsgIcon::Information); return;
        case LinkType::Relay: comm::message(u8("该通讯方式请在发送窗口进行升级"), MsgIcon::Information); return;
        case LinkType::UsbDisk: {
            const QString dir = folder::inProgramFolder(QStringLiteral("Scanning"));
            // Types 84 and 104 take D2.bin, copied as rom.bin, together with D2X.bin; text 422 is
            // shown when either is absent.
            if (r.CurType == 84 || r.CurType == 104) {
                const QString d2 = dir + QStringLiteral("/D2.bin"), d2x = dir + QStringLiteral("/D2X.bin");
                if (!QFile::exists(d2) || !QFile::exists(d2x)) {
                    comm::message(comm::text(422), MsgIcon::Information);
                    return;
                }
                const QString target = BrowseFolder();
                if (target.isEmpty() || !QDir(target).exists())
                    return;
                // Existing files are removed first because QFile::copy does not overwrite.
                QFile::remove(target + QStringLiteral("/rom.bin"));
                QFile::copy(d2, target + QStringLiteral("/rom.bin"));
                QFile::remove(target + QStringLiteral("/D2X.bin"));
                QFile::copy(d2x, target + QStringLiteral("/D2X.bin"));
                comm::message(comm::text(421), MsgIcon::Information);
                return;
            }
            const QString target = BrowseFolder();
            const QString rom = Capabilities().GetRomFile();
            if (target.isEmpty() || !QDir(target).exists() || rom.isEmpty() || !QFile::exists(dir + u'/' + rom))
                return;
            // Other types copy the settings' ROM file; types 86, 91 and 92 keep its name, and all
            // others get ROM.bin. Nothing happens when the folder or the file is missing.
            const bool ownName = r.CurType == 86 || r.CurType == 91 || r.CurType == 92;
            const QString dest = target + u'/' + (ownName ? rom : QStringLiteral("ROM.bin"));
            QFile::remove(dest);
            QFile::copy(dir + u'/' + rom, dest);
            return;
        }
        case LinkType::Wifi:
            if (SockOpen(Endpoints().wifiIp, Endpoints().wifiPort, 1) != 0)
                return; // no card to talk to: nothing is sent into a dead socket
            // The card is reached at the screen's STIP address over the socket opened above.
            UpdateController(r, r.STIP);
            SockClose();
            return;
        default: return;
        }
    } catch (const zx::RuntimeError &e) {
        // Any zx::RuntimeError, such as the open failure raised by paddedImage(), closes both the
        // serial port and the socket before its description is shown.
        sc.CloseComm(-1);
        SockClose();
        comm::message(ErrorDescription(e), MsgIcon::Information);
    }
}

} // namespace zx
