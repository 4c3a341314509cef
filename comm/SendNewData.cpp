#include "comm/SendNewData.h"

#include "app/LinkType.h"
#include "app/globals.h"
#include "app/mdlLan.h"
#include "comm/CommandFrame.h"
#include "comm/DeliveryLink.h"
#include "comm/ModelTable.h"
#include "comm/clsSetting.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "compiler/CompileEntry.h"
#include "platform/errors.h"
#include "platform/programfolder.h"
#include "project/ProjectModel.h"

#include <QFile>

#include <memory>
#include <optional>

namespace zx {

namespace {

using comm::commUi;

QString notAnsweredText() { return comm::text(ptext::NotAnswered); }
QString noReadyText() { return comm::text(ptext::NoReadyAnswer); }
QString firmwareMissingText() { return comm::text(ptext::FirmwareUnsendable); }
QString busyText() { return comm::text(ptext::LinkBusy); }

qint16 chunkSize(const comm::CommKeys &cfg, const QString &key, qint32 def)
{
    const qint32 v = cfg.number(key, def);
    if (v > 32767 || v < 0)
        zx::raise(zx::ErrOverflow, QStringLiteral("%1=%2").arg(key).arg(v));
    return qint16(v);
}

// The one link a delivery opens; closed on every way out, IsSending cleared.
struct HeldLink {
    std::unique_ptr<DeliveryLink> link;
    ~HeldLink() { close(); IsSending = 0; }
    void close()
    {
        if (link)
            link->close();
    }
};

class Deliverer final : public DeliverySession {
public:
    Deliverer(ProjectModel &project, CompileEntry &compiler, const QString &name)
        : m_project(project), m_compiler(compiler), m_name(name), m_rec(project.currentScreenRecord()) {}
    Delivery run();

    const ScreenRecord &screen() const override { return m_rec; }
    ProjectModel &project() override { return m_project; }
    QByteArray startCommand() override;
    const comm::CommKeys &settings() const override { return m_cfg; }
    DeliveryChunks chunks() const override { return m_chunks; }
    const QString &wifiFile() const override { return m_wifiFile; }
    void status(const QString &t, const QString &code = QStringLiteral("b")) override
    {
        commUi().status().showStatus(QStringLiteral("【") + m_name + QStringLiteral("】") + t, code);
    }
    Delivery fail(const QString &t) override
    {
        m_link.close();
        status(t, QStringLiteral("R"));
        return Delivery::Failed;
    }
    Delivery unconfirmedOr(bool confirmed) override;
    bool readyMissing() const override { return m_readyMissing; }

private:
    bool openAndAnnounce(Delivery *out);
    Delivery relayHandOver();
    bool waitReady();
    bool arm();
    double rom();

    ProjectModel &m_project;
    CompileEntry &m_compiler;
    QString m_name;
    const ScreenRecord &m_rec;
    // Section Comm of the settings, read once when the delivery starts.
    comm::CommKeys m_cfg;
    std::optional<double> m_rom; // the card's memory in MB, once asked
    HeldLink m_link;
    DeliveryChunks m_chunks;
    QString m_wifiFile;
    bool m_readyMissing = false; // the card never answered the start command
};

QByteArray Deliverer::startCommand()
{
    quint8 cmd = CmdStartData;
    quint8 param = FrameClose;
    if (isLink(m_rec, LinkType::Wifi)) {
        cmd = m_wifiFile.isEmpty() ? CmdStartData : CmdFirmwareUpgrade;
        param = quint8(GetSMInt(m_rec));
    } else if (arm()) {
        const double m = m_compiler.countMem(-1);
        cmd = m > 2097152.0 ? CmdStartData3 : m > 1048576.0 ? CmdStartData2 : CmdStartData;
        param = quint8(GetSMInt(m_rec));
    }
    QByteArray f(8, '\0');
    BuildFrameHeader(f, m_rec, isLink(m_rec, LinkType::Rs485) ? qint16(-1) : qint16(0));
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

// Opens the screen's link and announces the image. A screen reached through
// the relay server is handed over to the relay windows (a network card in any
// mode but its address, 0, and the subnet broadcast, 2, goes there too);
// while the image is saved for them (DeliveryMode 5) a relay module's image
// is compiled without a link.
bool Deliverer::openAndAnnounce(Delivery *out)
{
    const bool network = isLink(m_rec, LinkType::Network);
    if (isLink(m_rec, LinkType::Relay) || (network && m_rec.NMODE != 0 && m_rec.NMODE != 2)) {
        if (isLink(m_rec, LinkType::Relay) && comm::DeliveryMode == 5)
            return true;
        *out = relayHandOver();
        return false;
    }
    m_link.link = deliveryLinkFor(linkType(m_rec));
    if (!m_link.link) {
        *out = Delivery::Ended;
        return false;
    }
    return m_link.link->open(*this, out);
}

bool Deliverer::waitReady()
{
    status(comm::text(472));
    const qint64 t = m_rec.CurType == 17 ? 10000 : arm() ? 20000 : 10000;
    qint64 k = 0;
    DeliveryLink &link = *m_link.link;
    auto poll = [&]() -> bool {
        commUi().status().progress(25 + double(k++) * 0.5 / double(t), true);
        return link.readyAnswered(k);
    };
    const bool ok = comm::waitMs(t, poll);
    return ok || !link.cardAnswers();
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
        comm::message(comm::text(623), MsgIcon::Information);
    }
    return Delivery::Confirmed;
}

Delivery Deliverer::run()
{
    m_chunks.serial = chunkSize(m_cfg, QStringLiteral("COMBUFF"), 512);
    m_chunks.tcp = chunkSize(m_cfg, QStringLiteral("TCPBUFF"), 1460);
    m_chunks.udp = chunkSize(m_cfg, QStringLiteral("UDPBUFF"), 1458);
    IsSending = -1;
    if (m_rec.PC == 0 || m_project.areaUpperBound() == 0)
        return Delivery::Ended;

    if (isLink(m_rec, LinkType::Wifi)) {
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
        m_compiler.makeBAData(image);
        if (image.isEmpty() || IsSending == 0)
            return Delivery::Ended; // the compiler refused the screen and said why
    } else if (isLink(m_rec, LinkType::Wifi) && !m_wifiFile.isEmpty()) {
        QFile f(m_wifiFile);
        if (!f.open(QIODevice::ReadOnly))
            zx::raise(zx::ErrFileNotFound, m_wifiFile);
        image = f.readAll();
    } else {
        m_compiler.makeNewData(image);
    }
    if (image.isEmpty())
        return fail(notAnsweredText());

    if (rom() * 1048576.0 < double(image.size() - 1)) {
        m_link.close();
        IsSending = 0;
        QString t = comm::text(622);
        t.replace(QStringLiteral("@C"), QString::number(m_project.currentScreen()));
        t.replace(QStringLiteral("@M"), QString::number(rom()));
        comm::message(t, MsgIcon::Information);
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
    if (!m_link.link)
        return Delivery::Ended;
    DeliveryLink &link = *m_link.link;
    // A card that does not answer in time gets the image all the same; the
    // delivery is then never reported as a success.
    if (link.waitsForReady())
        m_readyMissing = !waitReady();
    return link.send(*this, image);
}

} // namespace

Delivery SendNewData(ProjectModel &project, CompileEntry &compiler, const QString &name)
{
    if (comm::linkBusy()) {
        comm::commUi().status().showStatus(busyText(), QStringLiteral("R"));
        return Delivery::Ended;
    }
    comm::BusyScope busy;
    Deliverer d(project, compiler, name);
    return d.run();
}

qint16 GetSMInt(const ScreenRecord &s)
{
    return qint16(((s.LedJX & 1) << 5) | ((s.LedOE & 1) << 4) | (s.LedSMFS & 15));
}

} // namespace zx
