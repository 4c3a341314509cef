#pragma once
// The links a program delivery goes over, one implementation per link type.
// A delivery (SendNewData) looks up the link of the screen's link type, opens
// it (which sends the start command), waits for the card's ready answer
// where the link has one, hands it the image and closes it on every way out.
// A screen reached through the relay server has no link here: the delivery
// hands it over to the relay windows.
#include "app/LinkType.h"
#include "comm/SendNewData.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace zx {

class ProjectModel;

namespace comm {
class CommKeys;
}

// The piece sizes of section Comm (COMBUFF, TCPBUFF, UDPBUFF), read when the
// delivery starts.
struct DeliveryChunks {
    qint16 serial = 512;
    qint16 tcp = 1460;
    qint16 udp = 1458;
};

// What the delivery lends its link: the screen, the start command, the
// settings and the status line with the texts that end a delivery.
class DeliverySession {
public:
    virtual const ScreenRecord &screen() const = 0;
    virtual ProjectModel &project() = 0;
    virtual QByteArray startCommand() = 0;
    virtual const comm::CommKeys &settings() const = 0;
    virtual DeliveryChunks chunks() const = 0;
    // The WiFi firmware file announced instead of a program (empty: none).
    virtual const QString &wifiFile() const = 0;
    // A status text after the screen's name; code "R" shows it red.
    virtual void status(const QString &text, const QString &code) = 0;
    // Closes the link and shows `text` red.
    virtual Delivery fail(const QString &text) = 0;
    // The end of a delivery that went out: Confirmed with its text and box
    // when `confirmed`, else Sent; Unconfirmed when the card never answered
    // the start command.
    virtual Delivery unconfirmedOr(bool confirmed) = 0;
    // The card did not answer the start command in time.
    virtual bool readyMissing() const = 0;

protected:
    ~DeliverySession() = default;
};

class DeliveryLink {
public:
    virtual ~DeliveryLink() = default;
    // Opens the link and sends the start command. false: nothing goes out,
    // *out says how the delivery ended (the user has been told where needed).
    virtual bool open(DeliverySession &d, Delivery *out) = 0;
    // Whether the card is waited for before the image goes out.
    virtual bool waitsForReady() const { return true; }
    // Whether the card answers the start command at all; one that does not
    // (a bus of cards) is waited for the whole time and gets the image.
    virtual bool cardAnswers() const { return true; }
    // One look for the card's ready answer; `round` counts the looks from 1.
    virtual bool readyAnswered(qint64 round) = 0;
    // Sends the image, closes the link and says how the delivery ended.
    virtual Delivery send(DeliverySession &d, const QByteArray &image) = 0;
    // Closes the link; again is harmless.
    virtual void close() = 0;
};

// RS-232 and RS-485: the image in pieces of COMBUFF bytes on the serial port.
class SerialLink final : public DeliveryLink {
public:
    explicit SerialLink(bool bus) : m_bus(bus) {}
    ~SerialLink() override { close(); }
    // RS-485: cards on a bus, addressed together; none of them answers.
    bool bus() const { return m_bus; }
    bool open(DeliverySession &d, Delivery *out) override;
    bool cardAnswers() const override { return !m_bus; }
    bool readyAnswered(qint64 round) override;
    Delivery send(DeliverySession &d, const QByteArray &image) override;
    void close() override;

private:
    bool held(qint64 size, qint64 firstMs, bool *done);

    bool m_bus;
    bool m_open = false;
};

// A link on a socket: the image in pieces on a connection or as datagrams,
// then the card's answers or the connection's end.
class SocketLink : public DeliveryLink {
public:
    ~SocketLink() override { close(); }
    bool readyAnswered(qint64 round) override;
    Delivery send(DeliverySession &d, const QByteArray &image) override;
    void close() override;

protected:
    // The link sends datagrams to m_broadcast (subnet broadcast).
    virtual bool datagrams() const = 0;
    // A quiet card is taken to have its program when its address answers a ping.
    virtual bool pingsCard() const = 0;
    // The card's answer 136 at the end confirms the image.
    virtual bool doneConfirms(const DeliverySession &d) const = 0;
    // Opens a connection to host:port and sends the start command on it.
    bool connectAndAnnounce(DeliverySession &d, const QString &host, const QString &port, Delivery *out);

    bool m_open = false;
    QString m_broadcast;

private:
    bool chunkAnswered();
    Delivery finish(DeliverySession &d, bool lastAnswered);
    enum class End;
    End watchConnection(const QString &address, qint64 wait, bool ping, bool *pinged);
};

// A network card: a connection to its address (NMODE 0) or the subnet
// broadcast (NMODE 2).
class NetworkLink final : public SocketLink {
public:
    bool open(DeliverySession &d, Delivery *out) override;

protected:
    bool datagrams() const override { return m_datagrams; }
    bool pingsCard() const override;
    bool doneConfirms(const DeliverySession &) const override { return false; }

private:
    bool m_datagrams = false;
};

// A WiFi card: a connection to its fixed address; it may take a firmware
// image instead of a program.
class WifiLink final : public SocketLink {
public:
    bool open(DeliverySession &d, Delivery *out) override;

protected:
    bool datagrams() const override { return false; }
    bool pingsCard() const override { return false; }
    bool doneConfirms(const DeliverySession &d) const override { return !d.wifiFile().isEmpty(); }
};

// The image written as LedRom on a removable drive the user picks.
class UsbDiskLink final : public DeliveryLink {
public:
    bool open(DeliverySession &d, Delivery *out) override;
    bool waitsForReady() const override { return false; }
    bool readyAnswered(qint64) override { return false; }
    Delivery send(DeliverySession &d, const QByteArray &image) override;
    void close() override {}

private:
    QString m_target;
};

// The link a delivery goes over, by the screen's link type: none for a relay
// module (the relay windows take it over) nor for a number outside the link
// types.
std::unique_ptr<DeliveryLink> deliveryLinkFor(LinkType type);

} // namespace zx
