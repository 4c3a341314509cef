#include "wifi/CardFrames.h"

#include "app/mdMain.h"
#include "comm/CommandFrame.h"
#include "platform/ansi.h"

namespace zx::wifi {

namespace {
QByteArray cardFrame(quint8 command, const QByteArray &payload)
{
    // The header for card address 0, written directly: a card on its own
    // access point has no bus address.
    QByteArray f = QByteArray::fromHex("AA55AA550000");
    f.append(char(command));
    f.append(char(quint8(payload.size())));
    f.append(payload);
    return f;
}
} // namespace

QByteArray CardNameFrame(const QString &name) { return cardFrame(CmdWifiRename, zx::ansi::encode(name)); }

QByteArray CardPasswordFrame(const QString &passphrase)
{
    return cardFrame(CmdWifiPassword, zx::ansi::encode(PadPassphrase(passphrase)));
}

QString PadPassphrase(const QString &passphrase)
{
    return passphrase.size() < 8 ? passphrase + QString(8 - passphrase.size(), QLatin1Char('~')) : passphrase;
}

bool ValidCardName(const QString &name)
{
    const QByteArray b = zx::ansi::encode(name);
    // One byte per character (no Chinese), and a character the code page
    // lacks does not pass as "?".
    return !name.isEmpty() && b.size() == name.size() && b.size() <= 20 && zx::ansi::decode(b) == name;
}

int PhoneChunkSize(const QString &udpbuff)
{
    const qint32 c = ToLong(udpbuff);
    if (c <= 0)
        return kDefaultPhoneChunk;
    return std::min<qint32>(c, kMaxPhoneChunk);
}

QList<int> PhoneChunkSizes(qsizetype length, int c)
{
    QList<int> out;
    if (length <= c) {
        out.append(int(length));
        return out;
    }
    const qsizetype full = std::max<qsizetype>(1, length / c - 1);
    for (qsizetype i = 0; i < full; ++i)
        out.append(c);
    out.append(int(length - full * c));
    return out;
}

QByteArray PhoneProbe() { return QByteArrayLiteral("wifi-qvk"); }

} // namespace zx::wifi
