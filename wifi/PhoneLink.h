#pragma once
// The PC's side of the phone transfer: a UDP socket on the PC's phone port
// that probes for phones, collects their names and sends them a program
// image in datagrams. Only the phone being sent to can report the transfer
// complete, and only while that transfer is the last one sent.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUdpSocket>

namespace zx::wifi {

// Settings (section Comm): PhonePort (38005), PhoneLocalPort (38105),
// PhoneProbeTo (probe targets, comma-separated), UDPBUFF (datagram size).
class PhoneLink : public QObject {
    Q_OBJECT
public:
    explicit PhoneLink(QObject *parent = nullptr);
    // Binds the PC's phone port; false with the reason.
    bool bind(QString *error);
    // Sends the probe to every target of PhoneProbeTo, or to `fallback`
    // (comma-separated) when the setting is empty.
    void probe(const QString &fallback);
    // Sends the image to the phone at ip: datagrams of the configured size
    // with 100 ms after each full one. False with the reason.
    bool send(const QString &ip, const QByteArray &image, QString *error);
    quint16 localPort() const { return m_socket.localPort(); }
    void close() { m_socket.close(); }
    // The ports the settings name: the phones' (PhonePort) and the PC's
    // (PhoneLocalPort; 0 takes a free one).
    static quint16 phonePort();
    static quint16 pcPort();

Q_SIGNALS:
    // A phone answered the probe with its name.
    void phoneFound(const QString &ip, const QString &name);
    // The phone being sent to has the whole image.
    void transferDone();

private:
    void readPending();
    QUdpSocket m_socket;
    QString m_target;
};

} // namespace zx::wifi
