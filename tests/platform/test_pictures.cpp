// Picture files read with size checks: a bitmap header that promises more
// rows than the file holds is refused before any decoding, whatever numbers
// a hostile header carries.
#include "platform/gdi.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace zx;

namespace {

// A 54-byte BITMAPFILEHEADER + BITMAPINFOHEADER.
QByteArray header(qint32 width, qint32 height, quint16 bits, quint32 offBits = 54, quint32 compression = 0)
{
    QByteArray h(54, '\0');
    h[0] = 'B';
    h[1] = 'M';
    auto u32 = [&](int o, quint32 v) { qToLittleEndian(v, h.data() + o); };
    auto u16 = [&](int o, quint16 v) { qToLittleEndian(v, h.data() + o); };
    u32(10, offBits);
    u32(14, 40);
    u32(18, quint32(width));
    u32(22, quint32(height));
    u16(26, 1);
    u16(28, bits);
    u32(30, compression);
    return h;
}

} // namespace

TEST(Pictures, BitmapRowsMustFitInTheFile)
{
    // Rows are padded to 4 bytes: 2 x 24-bit = 8 bytes a row; 3 x 1-bit = 4.
    const struct {
        QByteArray head;
        qint64 size;
        bool truncated;
    } cases[] = {
        {header(2, 2, 24), 54 + 16, false},
        {header(2, 2, 24), 54 + 15, true},
        {header(2, -2, 24), 54 + 15, true},             // top-down rows count the same
        {header(3, 1, 1), 54 + 4, false},
        {header(2, 2, 24, 0xFFFFFFF0u), 70, true},      // data offset beyond the end
        {header(2, 2, 24, 54, 1), 54, false},           // compressed: left to the decoder
        {header(0x7FFFFFFF, qint32(0x80000000u), 0xFFFF), 54, true}, // rows x size beyond 64 bits
        {header(0x7FFFFFFF, 0x7FFFFFFF, 0xFFFF), qint64(1) << 62, true},
        {header(2, 2, 24).left(30), 30, true},          // a bitmap with half a header
        {QByteArray("GIF89a"), 6, false},               // not a bitmap at all
    };
    int row = 0;
    for (const auto &c : cases)
        EXPECT_EQ(gdi::bitmapTruncated(c.head, c.size), c.truncated) << "case " << row++;
}

TEST(Pictures, HostileBitmapIsRefusedWithAReason)
{
    QFile f(QStringLiteral(ZX_SOURCE_DIR "/fuzz/regress/picture/bmp-size-overflow.bmp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString why;
    EXPECT_TRUE(gdi::decodePicture(f.readAll(), &why).isNull());
    EXPECT_TRUE(why.contains(QStringLiteral("truncated"))) << why.toStdString();
    const QImage ok = gdi::readPicture(QStringLiteral(ZX_SOURCE_DIR "/fuzz/corpus/picture/red2x2.bmp"), &why);
    ASSERT_EQ(ok.size(), QSize(2, 2));
    // rows are stored bottom row first: red (00 00 FF) then green
    EXPECT_EQ(ok.pixel(0, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ok.pixel(1, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST(Pictures, TooLargeIsToldFromTheHeaderBeforeTheRows)
{
    // 32 M pixels and 16383 a side are the most a picture file may hold.
    const struct {
        QSize size;
        bool tooLarge;
    } sizes[] = {{{4096, 8192}, false}, {{4097, 8192}, true}, {{8000, 8000}, true},
                 {{16383, 1}, false},   {{16384, 1}, true},   {{1, 16384}, true}};
    for (const auto &c : sizes)
        EXPECT_EQ(gdi::pictureTooLarge(c.size), c.tooLarge) << c.size.width() << "x" << c.size.height();

    // A header alone: an 8000 x 8000 picture is too large, not truncated; a
    // smaller one whose rows are missing is truncated.
    QString why;
    EXPECT_TRUE(gdi::decodePicture(header(8000, 8000, 24), &why).isNull());
    EXPECT_TRUE(why.contains(QStringLiteral("too large (8000 x 8000)"))) << why.toStdString();
    EXPECT_TRUE(gdi::decodePicture(header(4000, 4000, 24), &why).isNull());
    EXPECT_TRUE(why.contains(QStringLiteral("truncated"))) << why.toStdString();

    // pictureFileSize reads the header without the rows
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("big.bmp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(header(8000, 6000, 24));
    f.close();
    EXPECT_EQ(gdi::pictureFileSize(f.fileName()), QSize(8000, 6000));
    EXPECT_FALSE(gdi::pictureFileSize(dir.filePath(QStringLiteral("none.bmp"))).isValid());
}
