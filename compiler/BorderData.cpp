/*
 * Turns a border type PHBT and height PHBH into the byte strips of a program border, either as
 * fixed bit patterns or drawn from a shape table and packed by the area-data packers. A drawn
 * border looks its shape up by key, paints it in the pattern's colour, stretches it into a top
 * strip and turns that into the other three sides. MakeHBData returns strips in the order top,
 * bottom, left, right; MakeHBDataBA, for card type 17, in the order top, left, right, bottom. Each
 * set carries a reserve byte count beside its strips.
 */
#include "compiler/BorderData.h"

#include "app/mdMain.h"
#include "areadata/AreaBitmap.h"
#include "areadata/ScanPack.h"
#include "compiler/ImageWriter.h"
#include "compiler/NewDataImage.h"
#include "platform/errors.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

namespace zx {

namespace {

struct Shape {
    const char *key;
    int w, h;
    std::initializer_list<const char *> rows;
};

// The drawing loop reads w characters from each row string and fills one image row per string.
const Shape kShapes[] = {
#include "compiler/BorderPatterns.inc"
};

const Shape &shape(const char *key)
{
    for (const auto &s : kShapes)
        if (std::strcmp(s.key, key) == 0)
            return s;
    raise(ErrSubscript, QLatin1String(key)); // no such border shape
}

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kYellow = 0xFFFFFF00, kBlack = 0xFF000000;

QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kBlack);
    return img;
}

// Every lit pixel white, so it counts in whichever single plane is packed.
QImage litAsWhite(const QImage &src)
{
    QImage img = src.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) != 0)
                row[x] = 0xFFFFFFFF;
    }
    return img;
}

// The picture placed at the top left of a black surface of the given size.
QImage onSurface(const QImage &src, int w, int h)
{
    QImage img = blank(w, h);
    for (int y = 0; y < std::min(h, src.height()); ++y)
        std::memcpy(img.scanLine(y), src.constScanLine(y), sizeof(QRgb) * size_t(std::min(w, src.width())));
    return img;
}

} // namespace

QImage BorderPatternImage(int PHBT)
{
    BorderPatternFactor(PHBT); // range check
    const char *key;
    QRgb lit;
    // 1 to 9 use shapes 1 to 9 in red; 10 to 27 cycle those shapes with 5b for 5, green to 18 then
    // yellow, so 23 gives (23 - 10) % 9 = 4, shape 5b, yellow; 28 uses shape 28 and anything above
    // uses 29, both red.
    if (PHBT <= 9) {
        static const char *red[] = {"1", "2", "3", "4", "5a", "6", "7", "8", "9"};
        key = red[PHBT - 1];
        lit = kRed;
    } else if (PHBT <= 27) {
        static const char *other[] = {"1", "2", "3", "4", "5b", "6", "7", "8", "9"};
        key = other[(PHBT - 10) % 9];
        lit = PHBT <= 18 ? kGreen : kYellow;
    } else {
        key = PHBT == 28 ? "28" : "29";
        lit = kRed;
    }
    const Shape &s = shape(key);
    QImage img = blank(s.w, s.h);
    int y = 0;
    for (const char *row : s.rows) {
        auto *px = reinterpret_cast<QRgb *>(img.scanLine(y++));
        for (int x = 0; x < s.w; ++x) {
            // 'X' takes the pattern colour, R, G and Y fixed colours; any other character leaves
            // the pixel black.
            switch (row[x]) {
            case 'X': px[x] = lit; break;
            case 'R': px[x] = kRed; break;
            case 'G': px[x] = kGreen; break;
            case 'Y': px[x] = kYellow; break;
            default: break;
            }
        }
    }
    return img;
}

int BorderStripLength(int PHBT, int PHBH)
{
    qint64 q = zx::RoundHalfEvenInt(double(BorderPatternFactor(PHBT)) * PHBH / 8.0);
    // A product of 20 gives 2.5, rounded to 2, so 16 pixels; a quotient above 30000 becomes 0,
    // which the floor turns into 8.
    if (q > 30000)
        q = 0;
    return static_cast<int>(std::max<qint64>(8, q * 8));
}

BorderStripPictures DrawBorderStrips(int PHBT, int PHBH)
{
    if (PHBH < 1 || PHBH > 64)
        raise(ErrOverflow, QStringLiteral("PHBH=%1").arg(PHBH));
    const QImage pat = BorderPatternImage(PHBT);
    const int H = PHBH, W = BorderStripLength(PHBT, PHBH);
    BorderStripPictures p;
    // Top: the pattern stretched to W x H, nearest pixel.
    p.top = blank(W, H);
    for (int y = 0; y < H; ++y) {
        // Nearest pixel with integer division: row y reads pattern row y * ph / H, column x reads
        // x * pw / W.
        const auto *src = reinterpret_cast<const QRgb *>(pat.constScanLine(y * pat.height() / H));
        auto *dst = reinterpret_cast<QRgb *>(p.top.scanLine(y));
        for (int x = 0; x < W; ++x)
            dst[x] = src[x * pat.width() / W];
    }
    p.bottom = blank(W, H);
    p.left = blank(H, W);
    p.right = blank(H, W);
    // Bottom is the top turned 180 degrees; left and right, H wide and W tall, are the top turned
    // a quarter turn each way.
    for (int y = 0; y < H; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(p.top.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            reinterpret_cast<QRgb *>(p.bottom.scanLine(H - 1 - y))[W - 1 - x] = src[x];
            reinterpret_cast<QRgb *>(p.left.scanLine(W - 1 - x))[y] = src[x];  // counter-clockwise
            reinterpret_cast<QRgb *>(p.right.scanLine(x))[H - 1 - y] = src[x]; // clockwise
        }
    }
    return p;
}

BorderStripSet MakeGeneratedStrips(int PHBT, int CDP, int CDZ)
{
    if (CDP < 0 || CDP > 2)
        raise(ErrSubscript, QStringLiteral("CDP=%1").arg(CDP));
    // Top and bottom hold one byte per plane, left and right eight row bytes per plane, plane
    // after plane.
    const int planes = CDP + 1;
    QByteArray top(planes, '\0'), bottom(planes, '\0'), left(8 * planes, '\0'), right(8 * planes, '\0');
    std::array<bool, 3> chosen{};
    if (PHBT >= 1 && PHBT <= 9)
        chosen[0] = true;
    else if (PHBT >= 10 && PHBT <= 18)
        chosen[1] = true;
    else
        chosen[0] = chosen[1] = true;
    if (planes == 1 && chosen[1]) // a one-plane screen shows green and yellow patterns in its one colour
        chosen = {true, false, false};
    // c is PHBT mod 9 kept non-negative: 1, 2, 3, 4 and 7 light half bars, 5 the middle two bits
    // (PHBT 14 gives 5), 6 full bars, and 0 or 8 leave zeros.
    const int c = ((PHBT % 9) + 9) % 9;
    for (int j = 0; j < planes; ++j) {
        if (!chosen[j])
            continue;
        auto rows = [&](QByteArray &a, std::initializer_list<int> rs, char v) {
            for (int r : rs)
                a[8 * j + r] = v;
        };
        if (c == 1 || c == 2 || c == 3 || c == 4 || c == 7) {
            top[j] = char(0xF0);
            bottom[j] = char(0x0F);
            rows(left, {0, 1, 2, 3}, char(0x80));
            rows(right, {4, 5, 6, 7}, 0x01);
        } else if (c == 5) {
            top[j] = 0x18;
            bottom[j] = 0x18;
            rows(left, {3, 4}, char(0x80));
            rows(right, {4, 5}, 0x01);
        } else if (c == 6) {
            top[j] = char(0xFF);
            bottom[j] = char(0xFF);
            rows(left, {0, 1, 2, 3, 4, 5, 6, 7}, char(0x80));
            rows(right, {0, 1, 2, 3, 4, 5, 6, 7}, 0x01);
        }
    }
    // Two planes with CDZ 1 swap halves so the second plane comes first: top {F0, 00} becomes {00,
    // F0}.
    if (CDP == 1 && CDZ == 1)
        for (QByteArray *a : {&top, &bottom, &left, &right})
            *a = a->mid(a->size() / 2) + a->left(a->size() / 2);
    BorderStripSet s;
    s.strip[0] = top;
    s.strip[1] = bottom;
    s.strip[2] = left;
    s.strip[3] = right;
    s.reserve = 18 * planes + 24;
    return s;
}

BorderStripSet MakePictureStrips(int PHBT, int PHBH, int CDP, int CDZ)
{
    const BorderStripPictures p = DrawBorderStrips(PHBT, PHBH);
    areadata::PackSettings ps;
    ps.kind = KindPicture;
    ps.planesMinusOne = CDP;
    ps.dzData = CDZ;
    BorderStripSet s;
    const QImage *pics[4] = {&p.top, &p.bottom, &p.left, &p.right};
    for (int j = 0; j < 4; ++j) {
        // The border area renders at least 8 pixels wide: vertical strips
        // become one byte per row with the strip's pixels at the high end.
        const QImage &pic = *pics[j];
        const QImage img = onSurface(pic, std::max(8, pic.width()), pic.height());
        s.strip[j] = areadata::packAreaBitmap(img, ps);
        s.reserve += s.strip[j].size() + 5;
    }
    // The right strip hugs the right edge of its 8-pixel column.
    const int H = PHBH;
    // Pixels sit at the high end of each byte; dividing by 2^(8 - H) with half-even rounding moves
    // them low, so H 3 turns 0xE0 into 224 / 32 = 0x07.
    if (H < 8)
        for (char &b : s.strip[3])
            b = char(zx::RoundHalfEvenInt(quint8(b) / double(1 << (8 - H))));
    return s;
}

BorderStripSet MakeHBData(int PHBT, int PHBH, int CDP, int CDZ)
{
    BorderPatternFactor(PHBT);
    // A height of 1 takes the generated strips, any other height the drawn ones.
    return PHBH == 1 ? MakeGeneratedStrips(PHBT, CDP, CDZ) : MakePictureStrips(PHBT, PHBH, CDP, CDZ);
}

BorderStripSet MakeGeneratedStripsBA(int PHBH)
{
    QByteArray top(4, '\0'), left(8, '\0'), right(8, '\0'), bottom(4, '\0');
    const int rows = std::clamp(PHBH, 0, 4); // the top and bottom strips hold 4 rows
    for (int k = 0; k < rows; ++k) {
        top[k] = char(0xF0);
        bottom[k] = 0x0F;
    }
    const int bits = std::clamp(PHBH, 0, 8);
    // Lights the top bits of a byte, PHBH 3 giving (0xFF00 >> 3) & 0xFF = 0xE0; left fills rows 0
    // to 3, right rows 4 to 7.
    const char v = char((0xFF00 >> bits) & 0xFF);
    for (int r = 0; r < 4; ++r) {
        left[r] = v;
        right[4 + r] = v;
    }
    BorderStripSet s;
    s.strip[0] = top;
    s.strip[1] = left;
    s.strip[2] = right;
    s.strip[3] = bottom;
    s.reserve = 48;
    return s;
}

BorderStripSet MakePictureStripsBA(int PHBT, int PHBH, int CDP, int CDZ)
{
    const BorderStripPictures p = DrawBorderStrips(PHBT, PHBH);
    areadata::ScanSettings ss;
    ss.kind = KindPicture;
    ss.doubleColor = CDP;
    ss.dzData = CDZ == 1 ? 1 : 0;
    BorderStripSet s;
    // Layout order top, left, right, bottom; rows forced to 4 (top, bottom)
    // or 8 (left, right), at least 8 pixels wide.
    const QImage *pics[4] = {&p.top, &p.left, &p.right, &p.bottom};
    const int rows[4] = {4, 8, 8, 4};
    for (int j = 0; j < 4; ++j) {
        const QImage &pic = *pics[j];
        // onSurface crops or pads with black to the forced rows and a width of at least 8, and
        // litAsWhite lets every lit pixel count in the packed plane.
        const QImage img = litAsWhite(onSurface(pic, std::max(8, pic.width()), rows[j]));
        s.strip[j] = areadata::packRows(img, ss, false);
        s.reserve += s.strip[j].size() + 5;
    }
    return s;
}

BorderStripSet MakeHBDataBA(int PHBT, int PHBH, int CDP, int CDZ)
{
    BorderPatternFactor(PHBT);
    // This choice goes by PHBT, not height: type 1 takes the generated strips at any height.
    return PHBT == 1 ? MakeGeneratedStripsBA(PHBH) : MakePictureStripsBA(PHBT, PHBH, CDP, CDZ);
}

} // namespace zx
