// Compiling a screen with the real area data: every content kind the area
// control draws by itself, in both layouts. The blocks in the image are the
// areas' own bytes, found through the image's tables.
#include "compilerhost.h"
#include "project/ProjectModel.h"

#include "area/ucLed.h"
#include "areadata/AreaData.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zx;
using zxtest::TestHost;

namespace {

int be24(const QByteArray &b, int at) { return quint8(b[at]) << 16 | quint8(b[at + 1]) << 8 | quint8(b[at + 2]); }

// The data block of message i of area j of program k in an ordinary image.
int newDataBlock(const QByteArray &b, int k, int j, int i)
{
    const int entry = be24(b, 19 + 4 * k + 1) + 1;
    const int area = be24(b, entry + 2 + 4 * j + 1) + 1;
    const int record = be24(b, area + 13 + 4 * i + 1) + 1;
    return be24(b, record + 9 + 1) + 1;
}

class RealAreas : public ::testing::Test {
protected:
    // Screen n of the project the fixture compiles.
    ScreenRecord &projectScreen(int n) { return host.project().screen(n); }
    void SetUp() override
    {
        Settings = LedSettings{};
        host.project().clearScreens();
        host.project().setCurrentScreen(0);
        IsSending = -1;
        ScreenRecord &s = projectScreen(0);
        s.InUse = 1;
        s.Width = 256;
        s.Height = 64;
        s.LedType = 1;
        s.Programs.resize(2);
        s.ProgramMax = 1;
        s.PC = 2;
        s.CC = 6;
        host.canvas.resize(256, 64);
        host.addNode(QStringLiteral("Root"), QStringLiteral("R0"));
        for (int p = 0; p < 2; ++p) {
            ProgramRecord &r = s.Programs[p];
            r.PK = QStringLiteral("c0%1").arg(p + 1);
            r.PT = 1;
            r.PHB = 1;
            r.PHBH = p == 0 ? 1 : 2;
            r.PHBT = p == 0 ? 1 : 10;
        }
        QImage pic(64, 32, QImage::Format_RGB32);
        pic.fill(Qt::black);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                if ((x + y) % 3 == 0)
                    pic.setPixel(x, y, qRgb(255, (x % 2) * 255, 0));
        picPath = dir.filePath(QStringLiteral("p.png"));
        pic.save(picPath);

        // Program 1: subtitle (two messages, the second exported as frames), picture, analog clock.
        ucLed *sub = host.addArea(1, 1, 0, 0, 64, 32);
        sub->setPrtMsg(QStringLiteral("AB"));
        sub->AddMsg(QStringLiteral("CD"));
        sub->currentMessage().effect = 31;
        sub->ShowMsg(0);
        sub->currentMessage().effect = 1;
        ucLed *picture = host.addArea(2, 2, 64, 0, 64, 32);
        picture->setStretchPic(0);
        picture->LoadPic(picPath);
        ucLed *dial = host.addArea(3, 3, 128, 0, 64, 64);
        dial->setPrtMsg(QStringLiteral("12|12|12|12|12|2|3|2|2|0|0|0"));
        // Program 2: digital clock, timer, lunar calendar.
        ucLed *clock = host.addArea(4, 4, 0, 0, 112, 16);
        clock->setPrtMsg(QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12"));
        clock->setFontSize(16);
        host.addArea(5, 6, 0, 16, 128, 16)->setFontSize(16);
        ucLed *lunar = host.addArea(6, 7, 0, 32, 128, 32);
        lunar->setPrtMsg(QStringLiteral("0|1|1"));
        lunar->setFontSize(16);
        host.addNode(QStringLiteral("R0"), QStringLiteral("c01"), QStringLiteral("1|2|3"));
        host.addNode(QStringLiteral("R0"), QStringLiteral("c02"), QStringLiteral("4|5|6"));
        for (int i = 1; i <= 6; ++i)
            host.addNode(i <= 3 ? QStringLiteral("c01") : QStringLiteral("c02"),
                         QStringLiteral("m_%1").arg(i), QString::number(i));
    }
    void TearDown() override
    {
        Settings = LedSettings{};
        host.project().clearScreens();
        IsSending = 0;
    }
    QTemporaryDir dir;
    QString picPath;
    TestHost host;
};

} // namespace

TEST_F(RealAreas, OrdinaryLayout)
{
    projectScreen(0).CurType = 83;
    const CompileResult r = MakeNewData(host);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray &b = r.image;
    const int N = int(b.size());
    EXPECT_EQ(be24(b, 0), N - 15);
    EXPECT_EQ(quint8(b[18]), 2);
    EXPECT_EQ(quint8(b[N - 17]), 4);
    quint32 s2 = 0;
    for (int i = 3; i <= N - 5; ++i)
        s2 += quint8(b[i]);
    EXPECT_EQ(quint32(quint8(b[N - 4])) << 24 | quint32(quint8(b[N - 3])) << 16 | quint32(quint8(b[N - 2])) << 8 | quint8(b[N - 1]), s2);
    // The picture's block and both subtitle messages are the areas' own bytes.
    ucLed *picture = host.areas[2], *sub = host.areas[1];
    const QByteArray pic = picture->GetPoints(zx::areadata::areaDataBuilders());
    EXPECT_EQ(b.mid(newDataBlock(b, 0, 1, 0), pic.size()), pic);
    for (int m = 0; m < 2; ++m) {
        sub->ShowMsg(qint16(m));
        const QByteArray own = sub->GetPoints(zx::areadata::areaDataBuilders());
        ASSERT_FALSE(own.isEmpty());
        EXPECT_EQ(b.mid(newDataBlock(b, 0, 0, m), own.size()), own) << m;
    }
    // The estimate covers the image.
    EXPECT_GE(CountMem(host, -1).value_or(0), N);
}

TEST_F(RealAreas, CardType17Layout)
{
    ScreenRecord &s = projectScreen(0);
    s.CurType = 17;
    host.rom = 8;
    const CompileResult r = MakeBAData(host);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray &b = r.image;
    const int N = int(b.size());
    EXPECT_EQ(be24(b, 0), N - 3);
    EXPECT_EQ(be24(b, 6), 21 + 8);
    EXPECT_EQ(quint8(b[30]), 2);
    EXPECT_EQ(quint8(b[N - 1]), 4);
    // The picture's data slot (second slot of the first section) names its own bytes.
    const int section = be24(b, 31 + 1) + 1;
    EXPECT_EQ(quint8(b[section]), 3);
    const int picAt = be24(b, section + 1 + 4 + 1) + 1;
    const QByteArray pic = host.areas[2]->GetPoints(zx::areadata::areaDataBuilders());
    EXPECT_EQ(b.mid(picAt, pic.size()), pic);
}
