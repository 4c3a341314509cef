/*
 * Sends a program image to a phone over UDP and listens for phones on one socket bound to the
 * local port from the Comm settings. probe() sends the probe datagram to each configured address.
 * send() cuts the image into datagrams sized from UDPBUFF and records the target address.
 * readPending() emits transferDone when that address answers with the single byte 0x88, and
 * reports longer datagrams as found phones with their decoded text.
 */
#include "wifi/PhoneLink.h"

#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "wifi/CardFrames.h"

#include <QHostAddress>
#include <QNetworkDatagram>

namespace zx::wifi {

namespace {
QString setting(const char *key, const QString &dflt)
{
    // A missing or blank setting gives the default.
    const QString v = ReadIni(QStringLiteral("Comm"), QString::fromLatin1(key)).trimmed();
    return v.isEmpty() ? dflt : v;
}
} // namespace

PhoneLink::PhoneLink(QObject *parent) : QObject(parent)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, [this] { readPending(); });
}

quint16 PhoneLink::phonePort() { return quint16(ToLong(setting("PhonePort", QStringLiteral("38005")))); }

quint16 PhoneLink::pcPort() { return quint16(ToLong(setting("PhoneLocalPort", QStringLiteral("38105")))); }

bool PhoneLink::bind(QString *error)
{
    const quint16 local = pcPort();
    if (m_socket.bind(QHostAddress::AnyIPv4, local))
        return true;
    if (error)
        *error = QStringLiteral("UDP %1: %2").arg(local).arg(m_socket.errorString());
    return false;
}

void PhoneLink::probe(const QString &fallback)
{
    const QString targets = setting("PhoneProbeTo", fallback);
    // The setting may hold several addresses separated by commas. Empty entries are skipped.
    for (const QString &t : targets.split(QLatin1Char(','), Qt::SkipEmptyParts))
        m_socket.writeDatagram(PhoneProbe(), QHostAddress(t.trimmed()), phonePort());
}

bool PhoneLink::send(const QString &ip, const QByteArray &image, QString *error)
{
    const int c = PhoneChunkSize(ReadIni(QStringLiteral("Comm"), QStringLiteral("UDPBUFF")));
    // Example: a 5000-byte image with c = 1458 is sent as 1458, 1458 and 2084 bytes.
    const QList<int> sizes = PhoneChunkSizes(image.size(), c);
    // A reply counts only from this address, until the transfer ends or fails.
    m_target = ip;
    qsizetype at = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        if (m_socket.writeDatagram(image.mid(at, sizes[i]), QHostAddress(ip), phonePort()) < 0) {
            if (error)
                *error = m_socket.errorString();
            m_target.clear();
            return false;
        }
        at += sizes[i];
        // The 100 ms pause comes only between datagrams, not after the last one.
        if (i + 1 < sizes.size())
            clock::sleep(100);
    }
    return true;
}

void PhoneLink::readPending()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket.receiveDatagram();
        const QByteArray data = d.data();
        // Converting to IPv4 form lets the sender compare as a plain dotted string with m_target.
        const QString from = QHostAddress(d.senderAddress().toIPv4Address()).toString();
        if (data.size() == 1) {
            // "Received" counts only from the phone being sent to.
            if (quint8(data[0]) == 0x88 && !m_target.isEmpty() && from == m_target) {
                m_target.clear();
                emit transferDone();
            }
        } else if (data.size() >= 2) {
            emit phoneFound(from, zx::ansi::decode(data));
        }
    }
}

} // namespace zx::wifi
