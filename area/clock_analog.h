#pragma once
// The analog clock of kind-3 areas: face (marks, minute dots or a face
// picture), hands, and the face texts (caption, date, weekday).
#include "area/clock_common.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class ucLed;

namespace zx::clocks {

// The twelve integers of a kind-3 PrtMsg (colours, pen widths, hand widths,
// minute dots, mark styles).
struct DialSettings {
    std::array<int, 12> f{12, 12, 12, 12, 12, 2, 3, 2, 2, 0, 0, 0};
    static DialSettings defaults() { return {}; }
    // Exactly twelve integer fields, else the defaults.
    static DialSettings fromPrtMsg(const QString &prtMsg);
};

inline const char *kDefaultDialStyle =
    "0,北京|0,YYYY-MM-DD|0,Mon|0,0,System,16,0,0,0$0,0,System,16,0,0,0$12$12$12|0|0";

// Formats today's date with a face-text date format: YYYY, YY, MM, DD (either
// case), "\" makes the next character literal, an unescaped "/" becomes the
// system's date separator; every other character is literal.
QString formatDialDate(const QString &format, const QDate &date, const QString &separator);

// The separator of the system's short date format ("/" when it has none).
QString systemDateSeparator();

struct DialInput {
    QSize surface;          // the control's inner size (the drawing surface)
    QRect textBox;          // the text box (left, top, width, height)
    QString dialStyle = QString::fromUtf8(kDefaultDialStyle);
    QString loc;            // face picture path ("" for none)
    bool dither = false;    // xh: dither the face picture
    int doubleColor = 0;    // planes minus one, for the dithering
    std::function<void(QImage &, int planes)> ditherer; // ordered dithering in place
    QFont numeralFont;      // the control's own font (numerals)
    bool buildingData = false;
    QDateTime now;
    QString dateSeparator = QStringLiteral("/");
};

// The dial input of an area as the area's own dial drawing fills it in
// (defined with the area's clock kinds).
DialInput dialInputOf(ucLed &a);

struct DialGeometry {
    double W = 0, H = 0, cx = 0, cy = 0, R = 0, rx = 0, ry = 0, SH = 0;
    bool oval = false;
};

class AnalogDial {
public:
    explicit AnalogDial(DialInput in);

    // Modes: 0 face and hands for `now`, 1 face only, 2 hour hand (given
    // hours, minutes) with the marks, 3 minute hand (given minutes, seconds),
    // 4 second hand (given seconds). False (with error()) when the face texts,
    // a colour or the face picture cannot be read; the surface then holds what
    // was drawn before the fault.
    bool drawDial(int mode, const DialSettings &s, int given1 = 0, int given2 = 0);
    // One hand on the surface. v is the angle in sixtieths of a turn; kind 1
    // hour, 2 minute, 3 second; the tail of a wide hand comes from the given
    // times when useGiven, else from `now`.
    bool drawHand(double cx, double cy, double tipX, double tipY, int colour, double v, int kind, double R,
                  int width, bool useGiven = false, int given1 = 0, int given2 = 0);
    // The face texts on `target` (pText while building data, else the visible
    // picture): while building, the caption only.
    bool printClockText(QImage &target);

    DialGeometry geometry(const DialSettings &s) const;
    const QImage &surface() const { return m_surface; }
    const QImage &pText() const { return m_pText; }
    // Corner points of the last hand drawn while building data (1..4 -> 0..3).
    const std::array<QPoint, 4> &handPoints() const { return m_handPoints; }
    // The font of the last face-text font selected (the area font
    // after printClockText).
    std::optional<AreaFont> lastFont() const { return m_lastFont; }
    QString error() const { return m_error; }
    // The input may be changed through this: the kept background is dropped.
    DialInput &input()
    {
        m_background.reset();
        return m_in;
    }

private:
    // What steps 1 to 5 of drawDial drew last (the face picture excepted):
    // the next drawing of the same group of modes with the same settings
    // starts from a copy instead of drawing the marks again.
    struct Background {
        int group = 0;
        std::array<int, 12> settings{};
        DialGeometry geometry;
        QImage image;
        QImage blank;
    };
    bool drawBackground(int mode, const DialSettings &s, DialGeometry *geometryOut);
    bool fail(int number, const QString &what);
    void dot(double x, double y, int diameter, const QColor &c);
    DialInput m_in;
    QImage m_surface;
    QImage m_pText;
    std::array<QPoint, 4> m_handPoints{};
    std::optional<AreaFont> m_lastFont;
    QString m_error;
    std::optional<Background> m_background;
};

} // namespace zx::clocks
