// A program compiled by the real compiler reaches the simulated card byte for byte.
#include "commfixture.h"
#include "compiler/compilerhost.h"
#include "comm/SendNewData.h"
#include "peers/SimCard.h"
#include "peers/AreaDataDoubles.h"

using namespace zxtest;

namespace {

TEST_F(CommTest, CompiledProgramReachesTheCardOverTcpAndSerial)
{
    // The area's own bytes come from a small maker (the area data builders are
    // not part of this); the image around them is the compiler's.
    zxpeer::AreaDataStandIn areaData;
    areaData.points = [](ucLed &) { return QByteArray(700, char(0x5A)); };
    areaData.bytesCnt = [](ucLed &) { return qint32(700); };
    for (int link : {2, 0}) {
        TestHost host(project); // the project the card routines send
        host.setAreaData(&areaData);
        auto &s = screen();
        s.Width = 64;
        s.Height = 16;
        s.Programs.resize(4);
        s.ProgramMax = 3;
        s.Programs[0].PK = QStringLiteral("c01");
        s.Programs[0].PT = 1;
        host.addNode(QStringLiteral("Root"), QStringLiteral("R0"));
        host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1"));
        host.addNode(QStringLiteral("c01"), QStringLiteral("m_c01_1"), QStringLiteral("1"));
        ucLed *a = host.addArea(1, 1, 0, 0, 64, 16);
        a->ShowMsg(0);
        const zx::CompileResult expected = zx::MakeNewData(host);
        ASSERT_TRUE(expected.ok) << expected.error.toStdString();
        ASSERT_FALSE(expected.image.isEmpty());

        zx::HostCompileEntry entry(host);
        zxpeer::SimCard card;
        if (link == 2) {
            s.Type = 2;
            s.NMODE = 0;
            s.STIP = QStringLiteral("127.0.0.1");
            s.STPORT = QString::number(card.listenTcp());
        } else {
            s.Type = 0;
            mapPort(1, card.openSerial());
        }
        card.start();
        // a network card is confirmed by answering its ping; a serial card never answers
        EXPECT_EQ(zx::SendNewData(project, entry, QStringLiteral("S")),
                  link == 2 ? zx::Delivery::Confirmed : zx::Delivery::Sent);
        // the close of the connection or the port ends the image
        EXPECT_TRUE(card.waitImage(zxtest::kEventWait));
        EXPECT_EQ(card.image(), expected.image);
    }
}

} // namespace
