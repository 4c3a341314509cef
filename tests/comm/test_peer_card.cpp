// What the delivery tests rely on in the simulated card itself: an image
// ends by its length or by the close of the link, not by a pause of the
// sender.
#include "common/testutil.h"
#include "peers/SimCard.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QByteArray image(int n)
{
    QByteArray a(n, '\0');
    for (int i = 0; i < n; ++i)
        a[i] = char((i * 37 + 11) & 0xFF);
    return a;
}

// A sender on the program's side of a serial line or a connection.
struct Sender {
    int fd = -1;
    bool send(const QByteArray &b) const { return ::write(fd, b.constData(), size_t(b.size())) == b.size(); }
    void close()
    {
        ::close(fd);
        fd = -1;
    }
    ~Sender()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

Sender toSerial(zxpeer::SimCard &card)
{
    const QString tty = card.openSerial();
    card.start();
    return {::open(QFile::encodeName(tty).constData(), O_RDWR | O_NOCTTY)};
}

Sender toTcp(zxpeer::SimCard &card)
{
    const quint16 port = card.listenTcp();
    card.start();
    Sender s{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s.fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
        s.close();
    return s;
}

TEST(SimulatedCard, APauseOfTheSenderDoesNotCutTheImage)
{
    const QByteArray start = zxtest::hex("AA 55 AA 55 00 00 78 04");
    const QByteArray img = image(3000);
    for (bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "serial" : "tcp");
        zxpeer::SimCard card;
        Sender s = serial ? toSerial(card) : toTcp(card);
        ASSERT_GE(s.fd, 0);
        ASSERT_TRUE(s.send(start + img.left(1000)));
        QThread::msleep(300); // far longer than any quiet gap a card could take for the end
        EXPECT_FALSE(card.waitImage(0));
        ASSERT_TRUE(s.send(img.mid(1000)));
        ASSERT_TRUE(card.waitReceived(int(start.size() + img.size()), zxtest::kEventWait));
        EXPECT_FALSE(card.waitImage(100)) << "the link is still open";
        s.close(); // the program's close ends it
        ASSERT_TRUE(card.waitImage(zxtest::kEventWait));
        EXPECT_EQ(card.image(), img);
    }
    // A card that knows the length ends the image at its last byte.
    zxpeer::CardBehaviour b;
    b.imageSize = img.size();
    zxpeer::SimCard card(b);
    Sender s = toSerial(card);
    ASSERT_TRUE(s.send(start + img));
    ASSERT_TRUE(card.waitImage(zxtest::kEventWait));
    EXPECT_EQ(card.image(), img);
}

} // namespace
