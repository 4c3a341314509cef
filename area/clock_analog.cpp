/*
 * Draws the analog clock of an area into a black RGB32 surface and copies it into pText. drawDial
 * first gets the background, either a cached copy or a fresh drawBackground pass (the centre
 * pixel, then the face picture or the marks and minute dots). It then draws the hands the mode
 * asks for through drawHand, copies the surface into m_pText, and while building data adds the
 * caption through printClockText. The twelve integers of DialSettings choose the colours, widths
 * and styles, while the '|'-separated dialStyle holds the oval flag and the face texts. Every
 * failure goes through fail, which stores m_error and makes the caller return false.
 */
#include "area/clock_analog.h"
#include "area/settingsstrings.h"

#include "app/colors.h"
#include "app/errorlog.h"
#include "app/mdMain.h"
#include "area/clock_digital.h"
#include "platform/errors.h"
#include "platform/gdi.h"

#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstring>

namespace zx::clocks {

// A seven-decimal pi; every angle in these drawings is computed with it.
static constexpr double kPi = 3.1415926;

DialSettings DialSettings::fromPrtMsg(const QString &prtMsg)
{
    // The dial is drawn from its twelve fields; any other string draws the defaults.
    const settings::AnalogDial d = settings::parseAnalogDial(prtMsg);
    DialSettings out;
    // Both flags must hold; otherwise out.f keeps the defaults 12,12,12,12,12,2,3,2,2,0,0,0.
    if (d.wellFormed && d.hasShapes)
        for (int i = 0; i < 12; ++i)
            out.f[i] = d.f[size_t(i)];
    return out;
}

QString formatDialDate(const QString &format, const QDate &date, const QString &separator)
{
    QString out;
    int i = 0;
    // Compares the text at position i with the token, ignoring case; near the end of the format
    // mid returns a shorter string, so the token cannot match there.
    auto is = [&](const char *tok) {
        const QString t = QString::fromLatin1(tok);
        return format.mid(i, t.size()).compare(t, Qt::CaseInsensitive) == 0;
    };
    while (i < format.size()) {
        const QChar c = format.at(i);
        // A trailing backslash adds nothing: i jumps past the end and the loop stops.
        if (c == QLatin1Char('\\')) {
            if (i + 1 < format.size())
                out += format.at(i + 1);
            i += 2;
        } else if (c == QLatin1Char('/')) {
            out += separator;
            ++i;
        } else if (is("YYYY")) {
            out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (is("YY")) {
            out += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
            i += 2;
        } else if (is("MM")) {
            out += QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
            i += 2;
        } else if (is("DD")) {
            out += QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
            i += 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString systemDateSeparator()
{
    // The first non-letter of the short format is taken: "dd.MM.yyyy" gives "." and "M/d/yy" gives
    // "/".
    const QString f = QLocale::system().dateFormat(QLocale::ShortFormat);
    for (QChar c : f)
        if (!c.isLetter())
            return QString(c);
    return QStringLiteral("/");
}

AnalogDial::AnalogDial(DialInput in) : m_in(std::move(in))
{
    // An empty family means no font was given, so the numerals get a font with an empty face at
    // size 12.
    if (m_in.numeralFont.family().isEmpty())
        m_in.numeralFont = AreaFont::fromSize(QString(), 12).qfont();
}

bool AnalogDial::fail(int number, const QString &what)
{
    // Returning false lets each caller write return fail(...) and stop at the first fault.
    m_error = zx::ErrorDescription(zx::RuntimeError(number, what));
    return false;
}

DialGeometry AnalogDial::geometry(const DialSettings &s) const
{
    DialGeometry g;
    g.W = m_in.textBox.width();
    g.H = m_in.textBox.height();
    // W and H are doubles, so a 64 x 48 box gives cx 31 and cy 23; a width or height of 2 would
    // put cx or cy at 0, and the ellipse helper divides by cx.
    g.cx = g.W / 2 - 1;
    g.cy = g.H / 2 - 1;
    if (g.cx == 0)
        g.cx = 1;
    if (g.cy == 0)
        g.cy = 1;
    // The radius comes from the smaller side minus the mark width f[5]: 48 / 2 - 1 - 2 = 21 with
    // the defaults, and 17 when the quarter marks are numerals (f[11] = 1).
    g.R = (g.W > g.H ? g.H / 2 - 1 : g.W / 2 - 1) - s.f[5];
    if (s.f[11] == 1)
        g.R -= 4;
    const QStringList items = m_in.dialStyle.split(QLatin1Char('|'));
    // The default dial style has six items with "0" as the sixth, so the default dial is round.
    g.oval = items.size() > 5 && items[5] == QLatin1String("1");
    if (g.oval) {
        g.rx = g.W / 2 - s.f[5] - 4;
        g.ry = g.H / 2 - s.f[5] - 3;
    } else {
        g.rx = g.ry = g.R;
    }
    // SH is the surface height; lower points of an oval are mirrored through it.
    g.SH = m_in.surface.height();
    return g;
}

// A filled disc of the given diameter around the pixel (x, y).
void AnalogDial::dot(double x, double y, int d, const QColor &c)
{
    const int px = zx::RoundHalfEvenInt(x), py = zx::RoundHalfEvenInt(y);
    // A diameter of 0 or 1 sets a single pixel, clipped to the surface.
    if (d <= 1) {
        if (px >= 0 && py >= 0 && px < m_surface.width() && py < m_surface.height())
            m_surface.setPixel(px, py, c.rgb());
        return;
    }
    const int x0 = px - (d - 1) / 2, y0 = py - (d - 1) / 2;
    // The disc is centred at x0 + d/2. For d = 4 at pixel 10, x0 is 9 and the centre is 11 with
    // radius 2; the corner pixel centred at 9.5 is 1.5 away on each axis, and 4.5 > 4 leaves it
    // out. The 1e-9 keeps pixels that lie exactly on the rim.
    const double ccx = x0 + d / 2.0, ccy = y0 + d / 2.0, r2 = (d / 2.0) * (d / 2.0);
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < d; ++i) {
            const double dx = x0 + i + 0.5 - ccx, dy = y0 + j + 0.5 - ccy;
            const int X = x0 + i, Y = y0 + j;
            if (dx * dx + dy * dy <= r2 + 1e-9 && X >= 0 && Y >= 0 && X < m_surface.width() && Y < m_surface.height())
                m_surface.setPixel(X, Y, c.rgb());
        }
}

static QPen makePen(const QColor &c, int width)
{
    QPen pen(c);
    pen.setWidth(qMax(1, width));
    // Widths of 0 or less give a one-pixel cosmetic flat-capped pen; wider pens get round caps.
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (width <= 1)
        pen.setCosmetic(true);
    return pen;
}

// Steps 1 to 5 of drawDial on a cleared surface; m_pText is left blank.
bool AnalogDial::drawBackground(int mode, const DialSettings &s, DialGeometry *geometryOut)
{
    // 1. Clear the surface.
    m_surface = blankSurface(m_in.surface.width(), m_in.surface.height());
    m_pText = m_surface;
    // A surface of zero or negative size draws nothing and counts as success.
    if (m_surface.isNull())
        return true;
    // The style is checked before anything is drawn, so a short style fails on a freshly cleared
    // surface.
    if (m_in.dialStyle.split(QLatin1Char('|')).size() < 6)
        return fail(zx::ErrSubscript, m_in.dialStyle);
    const DialGeometry g = geometry(s);
    *geometryOut = g;
    const double cx = g.cx, cy = g.cy, rx = g.rx, ry = g.ry, SH = g.SH;
    // 2. The centre pixel.
    {
        const int x = zx::RoundHalfEvenInt(cx), y = zx::RoundHalfEvenInt(cy);
        if (x >= 0 && y >= 0 && x < m_surface.width() && y < m_surface.height())
            m_surface.setPixel(x, y, qRgb(255, 0, 0));
    }
    // 3. The face picture.
    if ((mode == 0 || mode == 1) && !m_in.loc.isEmpty() && QFile::exists(m_in.loc)) {
        const QImage pic = zx::gdi::loadPicture(m_in.loc);
        if (pic.isNull())
            return fail(zx::ErrInvalidPicture, m_in.loc);
        {
            QPainter p(&m_surface);
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // The picture is stretched over the whole surface without smoothing, so only its own
            // colours reach the ditherer.
            p.drawImage(QRect(0, 0, m_surface.width(), m_surface.height()), pic);
        }
        if (m_in.dither && m_in.ditherer)
            m_in.ditherer(m_surface, m_in.doubleColor);
    }
    // 4. Marks.
    const bool marks = m_in.loc.isEmpty() && (mode == 0 || mode == 1 || mode == 2);
    auto ellipse = [&](double theta, double rX, double rY, bool upper, bool isDot, double *x, double *y) {
        const double phi = std::atan((cy * std::cos(theta)) / (cx * std::sin(theta)));
        *x = cx + rX * std::sin(phi);
        // Upper points take y from cy; lower points are mirrored through SH, and dots sit two
        // pixels further up than lines.
        if (upper)
            *y = cy - rY * std::cos(phi);
        else if (isDot)
            *y = SH - (cy - rY * std::cos(phi) + 2);
        else
            *y = SH - (cy - rY * std::cos(phi));
    };
    if (marks) {
        for (int i = 1; i <= 12; ++i) {
            // Marks 3, 6, 9 and 12 are quarter marks and use f[1], f[6] and f[11]; the others use
            // f[0], f[5] and f[10]. Each colour must be a palette code.
            const bool quarter = i % 3 == 0;
            const int width = quarter ? s.f[6] : s.f[5];
            QColor colour;
            if (!tryPaletteColor(QString::number(quarter ? s.f[1] : s.f[0]), &colour))
                return fail(zx::ErrSubscript, QString::number(quarter ? s.f[1] : s.f[0]));
            const int style = quarter ? s.f[11] : s.f[10];
            // Angles run clockwise from twelve o'clock, since x = cx + r sin θ and y = cy - r cos
            // θ; i = 3 lands at (cx + rx, cy).
            const double theta = i * 30 * kPi / 180;
            // Style 2 is a line from the rim inwards, 8 pixels for quarter marks and 6 for the
            // others; on an oval, non-quarter lines end on an ellipse 6 pixels smaller.
            if (style == 2) {
                const double L = quarter ? 8 : 6;
                double x1, y1, x2, y2;
                if (g.oval && !quarter) {
                    ellipse(theta, rx, ry, i < 6, false, &x1, &y1);
                    ellipse(theta, rx - 6, ry - 6, i < 6, false, &x2, &y2);
                } else {
                    x1 = cx + rx * std::sin(theta);
                    y1 = cy - ry * std::cos(theta);
                    x2 = cx + (rx - L) * std::sin(theta);
                    y2 = cy - (ry - L) * std::cos(theta);
                }
                QPainter p(&m_surface);
                p.setRenderHint(QPainter::Antialiasing, false);
                p.setPen(makePen(colour, width));
                p.drawLine(QPoint(zx::RoundHalfEvenInt(x1), zx::RoundHalfEvenInt(y1)), QPoint(zx::RoundHalfEvenInt(x2), zx::RoundHalfEvenInt(y2)));
            } else if (style == 1) {
                // Style 1 draws a space and the numeral, moved left by 9 for the two-digit 10 to
                // 12 and by 6 otherwise, and up by 6.
                const int d = i >= 10 ? 9 : 6;
                drawText(m_surface, m_in.numeralFont, colour, zx::RoundHalfEvenInt(cx + rx * std::sin(theta) - d),
                         zx::RoundHalfEvenInt(cy - ry * std::cos(theta) - 6), QLatin1Char(' ') + QString::number(i));
            } else {
                double x, y;
                if (g.oval) {
                    ellipse(theta, rx, ry, i <= 6, true, &x, &y);
                    dot(x, y, width, colour);
                    // The mark at six also gets a second dot mirrored across cx.
                    if (i == 6)
                        dot(2 * cx - x, y, width, colour);
                } else {
                    dot(cx + rx * std::sin(theta), cy - ry * std::cos(theta), width, colour);
                }
            }
        }
        // 5. Minute dots.
        if (s.f[9] == 1) {
            for (int j = 1; j <= 60; ++j) {
                if (j % 5 == 0)
                    continue;
                const double theta = j * 6 * kPi / 180;
                double x, y;
                if (g.oval)
                    ellipse(theta, rx, ry, j <= 30, true, &x, &y);
                else {
                    x = cx + rx * std::sin(theta);
                    y = cy - ry * std::cos(theta);
                }
                dot(x, y, s.f[5], QColor(255, 0, 0));
            }
        }
    }
    return true;
}

// The background of a mode is what steps 1 to 5 draw: the centre pixel, the
// face picture, the marks and the minute dots. It depends on the settings and
// on which of those parts the mode shows.
static int backgroundGroup(int mode) { return mode == 0 || mode == 1 ? 0 : mode == 2 ? 1 : 2; }

bool AnalogDial::drawDial(int mode, const DialSettings &s, int given1, int given2)
{
    m_error.clear();
    DialGeometry g;
    // A face picture is loaded and dithered again on every drawing and is never cached.
    const bool facePicture = (mode == 0 || mode == 1) && !m_in.loc.isEmpty();
    const int group = backgroundGroup(mode);
    // A cached copy is reused only for the same mode group and all twelve settings; input() drops
    // the cache whenever the input may change.
    if (!facePicture && m_background.has_value() && m_background->group == group && m_background->settings == s.f) {
        // The same background as the last drawing: copied, not drawn again.
        m_surface = m_background->image;
        m_pText = m_background->blank;
        g = m_background->geometry;
    } else {
        if (!drawBackground(mode, s, &g))
            return false;
        // An empty surface leaves nothing for the hands to draw on.
        if (m_surface.isNull())
            return true;
        if (!facePicture)
            m_background = Background{group, s.f, g, m_surface, m_pText};
    }
    const double cx = g.cx, cy = g.cy, R = g.R;
    // 6. Hands.
    const QTime now = m_in.now.time();
    // Only modes 2 to 4 read given1 and given2; modes 0 and 1 use now, and mode 1 draws no hand.
    const bool given = mode >= 2 && mode <= 4;
    const int g1 = given ? given1 : 0, g2 = given ? given2 : 0;
    auto tip = [&](double r, double v, double *x, double *y) {
        // v is in sixtieths of a turn: v = 15 gives a quarter turn, so the tip is (cx + r, cy).
        const double th = v * kPi / 30;
        *x = cx + r * std::sin(th);
        *y = cy - r * std::cos(th);
    };
    // At 10:20:30 this gives 20.5, so the minute and hour hands move smoothly.
    double minuteV = now.minute() + now.second() / 60.0;
    if (mode == 0 || mode == 4) {
        const double v = mode == 4 ? given1 : now.second();
        double x, y;
        tip(0.8 * R, v, &x, &y);
        // The second hand is always passed width 1, so it is drawn as a thin line at 0.8 R.
        if (!drawHand(cx, cy, x, y, s.f[4], v, 3, R, 1, given, g1, g2))
            return false;
    }
    if (mode == 0 || mode == 3) {
        // In mode 3, 20 minutes and 30 seconds give v = 20.5, the same as the live minute.
        const double v = mode == 3 ? given1 + given2 / 60.0 : minuteV;
        double x, y;
        tip(0.7 * R, v, &x, &y);
        if (!drawHand(cx, cy, x, y, s.f[3], v, 2, R, s.f[8], given, g1, g2))
            return false;
    }
    if (mode == 0 || mode == 2) {
        int h = mode == 2 ? given1 : now.hour();
        // 13 to 23 become 1 to 11, while 0 and 12 stay and point the same way. At 3:30, v = 15 +
        // 30 / 12 = 17.5.
        if (h > 12)
            h -= 12;
        const double minutes = mode == 2 ? double(given2) : minuteV;
        const double v = h * 5 + minutes / 12;
        double x, y;
        tip(0.5 * R, v, &x, &y);
        // The hour hand is drawn last, so it lies on top of the other two.
        if (!drawHand(cx, cy, x, y, s.f[2], v, 1, R, s.f[7], given, g1, g2))
            return false;
    }
    // 7. Copy into pText: at (0, 0), or at the text box's corner while building.
    // Both pictures are opaque RGB32 of one size, so the copy is the surface's
    // rows placed at the corner (what painting the surface there gives).
    const QPoint at = m_in.buildingData ? m_in.textBox.topLeft() : QPoint(0, 0);
    if (at.isNull()) {
        m_pText = m_surface;
    } else {
        m_pText = blankSurface(m_surface.width(), m_surface.height());
        // With the corner at (4, 2) and a 64 x 32 surface, the target is columns 4 to 63 and rows
        // 2 to 31. Source rows 0 to 29 are copied, and the parts shifted past the right and bottom
        // edges are dropped.
        const QRect to = QRect(at, m_surface.size()).intersected(m_pText.rect());
        for (int y = to.top(); y <= to.bottom(); ++y)
            std::memcpy(reinterpret_cast<QRgb *>(m_pText.scanLine(y)) + to.left(),
                        reinterpret_cast<const QRgb *>(m_surface.constScanLine(y - at.y())) + (to.left() - at.x()),
                        size_t(to.width()) * sizeof(QRgb));
    }
    // 8. The caption while building data.
    if ((mode == 0 || mode == 1) && m_in.buildingData)
        return printClockText(m_pText);
    return true;
}

bool AnalogDial::drawHand(double cx, double cy, double tipX, double tipY, int colour, double v, int kind, double R,
                          int width, bool useGiven, int given1, int given2)
{
    QColor pen;
    // The colour is checked even when the surface is empty, so a bad code fails either way.
    if (!tryPaletteColor(QString::number(colour), &pen))
        return fail(zx::ErrSubscript, QString::number(colour));
    if (m_surface.isNull())
        return true;
    const double th = v * kPi / 30;
    QPainter p(&m_surface);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A thin hand is one line from a tail R/3 behind the centre to the tip. Its last two recorded
    // points are (0, 0).
    if (width == 1) {
        const QPoint tail(zx::RoundHalfEvenInt(cx - (R / 3) * std::sin(th)), zx::RoundHalfEvenInt(cy + (R / 3) * std::cos(th)));
        const QPoint tipP(zx::RoundHalfEvenInt(tipX), zx::RoundHalfEvenInt(tipY));
        p.setPen(makePen(pen, 1));
        p.drawLine(tail, tipP);
        if (m_in.buildingData)
            m_handPoints = {tail, tipP, QPoint(0, 0), QPoint(0, 0)};
        return true;
    }
    // b is the half-width at the centre, divided as integers by kind, so the hour hand is widest.
    // With R = 20 and width 2, b is 2 for the hour hand and 1 for the minute hand.
    const int b = kind != 0 ? zx::RoundHalfEvenInt(R / 20 * width) / kind : 0;
    // 90 × 3.1415926 / 180, so P2 and P4 sit b pixels to each side of the centre, at right angles
    // to the hand.
    const double q = 282.743334 / 180;
    int hh, mm, ss;
    if (useGiven) {
        // the given times of the mode: hour hand (hours, minutes),
        // minute hand (minutes, seconds), second hand (seconds)
        hh = kind == 1 ? given1 : 0;
        mm = kind == 1 ? given2 : (kind == 2 ? given1 : 0);
        ss = kind == 2 ? given2 : (kind == 3 ? given1 : 0);
    } else {
        const QTime t = m_in.now.time();
        hh = t.hour();
        mm = t.minute();
        ss = t.second();
    }
    double t = 0;
    // The tail points half a turn from the reading: at hour 3 and minute 0, h becomes 9 and t
    // becomes 45, nine o'clock for a hand aimed at three.
    if (kind == 1) {
        int h = hh > 12 ? hh - 12 : hh;
        h = h > 6 ? h - 6 : h + 6;
        t = h * 5 + mm / 12.0;
    } else if (kind == 2) {
        t = (mm > 30 ? mm - 30 : mm + 30) + ss / 60.0;
    } else {
        t = ss > 30 ? ss - 30 : ss + 30;
    }
    const double tau = t * kPi / 30;
    const QPoint P1(zx::RoundHalfEvenInt(tipX), zx::RoundHalfEvenInt(tipY));
    const QPoint P2(zx::RoundHalfEvenInt(cx + b * std::sin(th + q)), zx::RoundHalfEvenInt(cy - b * std::cos(th + q)));
    const QPoint P3(zx::RoundHalfEvenInt(cx + (R / 5) * std::sin(tau)), zx::RoundHalfEvenInt(cy - (R / 5) * std::cos(tau)));
    const QPoint P4(zx::RoundHalfEvenInt(cx + b * std::sin(th - q)), zx::RoundHalfEvenInt(cy - b * std::cos(th - q)));
    // The four-point kite is tip, side, tail at R/5 and other side. It is outlined with a
    // one-pixel pen, then filled with the odd-even rule in the colour's code colour.
    const QPolygon poly({P1, P2, P3, P4});
    p.setPen(makePen(pen, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(poly);
    if (m_in.buildingData)
        m_handPoints = {P1, P2, P3, P4};
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(QPolygonF(poly));
    path.closeSubpath();
    p.fillPath(path, zx::ColorCodeToColor(qint16(colour)));
    return true;
}

bool AnalogDial::printClockText(QImage &target)
{
    const QStringList items = m_in.dialStyle.split(QLatin1Char('|'));
    if (items.size() < 6)
        return fail(zx::ErrSubscript, m_in.dialStyle);
    // Splits at the first comma only, so the text keeps any later commas; an item without a comma
    // fails.
    auto flagAndText = [](const QString &item, QString *flag, QString *text) {
        if (!item.contains(QLatin1Char(',')))
            return false;
        *flag = item.section(QLatin1Char(','), 0, 0);
        *text = item.section(QLatin1Char(','), 1);
        return true;
    };
    QString capFlag, caption, dateFlag, dateFormat, weekFlag, weekStyle;
    // fonts[0] is the caption font and fonts[1] the date and weekday font; fonts[2] to fonts[4]
    // are the caption, date and weekday colour codes. The default style has exactly these five
    // parts.
    const QStringList fonts = items[3].split(QLatin1Char('$'));
    if (!flagAndText(items[0], &capFlag, &caption) || !flagAndText(items[1], &dateFlag, &dateFormat) ||
        !flagAndText(items[2], &weekFlag, &weekStyle) || fonts.size() < 5)
        return fail(zx::ErrSubscript, m_in.dialStyle);
    const double SW = target.width(), SHt = target.height();
    const QDate today = m_in.now.date();
    // 1. The weekday text.
    const QString weekday = WeekdayName(weekStyle, today.dayOfWeek());
    // 2. The caption.
    if (capFlag == QLatin1String("1")) {
        AreaFont f;
        if (!AreaFont::fromFontText(fonts[0], &f))
            return fail(zx::ErrSubscript, fonts[0]);
        m_lastFont = f;
        QColor c;
        if (!tryPaletteColor(fonts[2], &c))
            return fail(zx::ErrSubscript, fonts[2]);
        const int n = ansiLength(caption);
        // The caption is centred by ANSI bytes times the cell width: 4 bytes at width 8 on a
        // 64-wide surface start at dx + 16. Vertically it is centred in the upper half.
        drawText(target, f.qfont(), c, zx::RoundHalfEvenInt(f.dx + (SW - n * f.width) / 2),
                 zx::RoundHalfEvenInt(f.dy + (SHt / 2 - f.height) / 2), caption);
    }
    // 3. The date and weekday font.
    AreaFont f;
    if (!AreaFont::fromFontText(fonts[1], &f))
        return fail(zx::ErrSubscript, fonts[1]);
    // lastFont now reports the date font, even when no date is drawn.
    m_lastFont = f;
    const QString date = formatDialDate(dateFormat, today, m_in.dateSeparator);
    // 4. For the card the date and weekday go as tokens and glyphs.
    if (m_in.buildingData)
        return true;
    const bool showDate = dateFlag == QLatin1String("1");
    const bool showWeek = weekFlag == QLatin1String("1");
    if (!showDate && !showWeek)
        return true;
    QColor c3, c4;
    if (!tryPaletteColor(fonts[3], &c3) || !tryPaletteColor(fonts[4], &c4))
        return fail(zx::ErrSubscript, QStringLiteral("a face-text colour is not a palette code"));
    const QFont qf = f.qfont();
    const int Hf = f.height, Wf = f.width;
    auto xOf = [&](const QString &t) { return zx::RoundHalfEvenInt(f.dx + (SW - maxLineWidth(qf, t)) / 2); };
    // A fifth item of "0" draws each text whole in one colour. Otherwise the date goes character
    // by character, with single-byte characters in the date colour and double-byte ones in the
    // weekday colour, each advancing by its byte count times Wf.
    const bool mode0 = items[4] == QLatin1String("0");
    auto drawDate = [&](int y) {
        int x = xOf(date);
        if (mode0) {
            drawText(target, qf, c3, x, y, date);
            return;
        }
        for (QChar ch : date) {
            const int len = ansiLength(QString(ch));
            drawText(target, qf, len == 1 ? c3 : c4, x, y, QString(ch));
            x += len * Wf;
        }
    };
    if (showDate && showWeek) {
        // The date and weekday form a two-line block centred in the lower half. With SHt 64 and Hf
        // 16, y1 = 32.5 rounds to 32 and y2 = 49.5 rounds to 50.
        const double y1 = f.dy + SHt / 2 + (SHt / 2 - 2 * Hf + 1) / 2;
        drawDate(zx::RoundHalfEvenInt(y1));
        const int y2 = zx::RoundHalfEvenInt(y1 + Hf + 1);
        const int x = xOf(weekday);
        if (mode0) {
            drawText(target, qf, c4, x, y2, weekday);
        } else {
            for (int k = 1; k <= weekday.size(); ++k) {
                const QString ch = weekday.mid(k - 1, 1);
                drawText(target, qf, c4, x + (k - 1) * (ansiLength(ch) * Wf), y2, ch);
            }
        }
    } else {
        // A single line is centred in the lower half: with SHt 64 and Hf 16, at dy + 40.
        const int y = zx::RoundHalfEvenInt(f.dy + SHt / 2 + (SHt / 2 - Hf) / 2);
        if (showDate)
            drawDate(y);
        else
            drawText(target, qf, c4, xOf(weekday), y, weekday);
    }
    return true;
}

} // namespace zx::clocks
