#pragma once
// The settings strings kept by programs and areas, each read and written by
// one pair of pure functions shared by the panels, the area drawing and the
// project file:
//   - a program's schedule (four "|"-joined segments led by 1..4),
//   - an analog clock's dial (12 or 10 numeric fields),
//   - an analog clock's dial texts (DialStyle, 6 fields),
//   - a digital clock (8 fields), a timer (14 fields), a lunar calendar (3).
// Readers never fail: a missing or malformed field takes its default, so a
// damaged stored string comes back complete.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVector>
#include <array>

namespace zx::settings {

// ---- program schedule -------------------------------------------------------
struct Schedule {
    bool dateOn = false;
    QDate dateStart, dateEnd;        // valid when dateOn
    std::array<bool, 7> days{true, true, true, true, true, true, true}; // Monday first
    bool timeOn = false;
    QTime timeStart, timeEnd;        // valid when timeOn
    QString playSeconds = QStringLiteral("300"); // digits of segment 4
    bool playSecondsRead = false;    // segment 4 was there and held digits
};
// A stored segment that cannot be used: its number (1..4 by its lead; 0
// for a segment led by no segment number) and its text. Its part of the
// schedule keeps its default: any date, every day, all day, 300 seconds.
struct ScheduleFault {
    int segment = 0;
    QString text;
};
// The segments of a stored schedule that cannot be used: the first few,
// in the order they stand, and how many there are in all. A damaged
// schedule may hold as many faults as the file is long; only those shown
// are kept.
struct ScheduleFaults {
    QVector<ScheduleFault> first;
    qsizetype count = 0;
};
// Reads a stored schedule; the segments it cannot use are told in `faults`
// (when given; the first `keep` of them kept), except one whose part a
// later segment gives.
Schedule parseSchedule(const QString &pp, ScheduleFaults *faults = nullptr, qsizetype keep = 3);
QString formatSchedule(const Schedule &s);
// Segment n (1..4) as stored.
QString scheduleSegment(const Schedule &s, int n);
// The schedule of a new program: today to tomorrow, every day, from now to an
// hour later, 300 seconds.
QString defaultSchedule(const QDateTime &now);
// Play seconds of segment 4 (0 when it holds no digits).
qint64 schedulePlaySeconds(const QString &pp);

// ---- analog clock dial ------------------------------------------------------
struct AnalogDial {
    // colours of hour marks, 3/6/9 marks, hour, minute, second hand; radii of
    // hour and 3/6/9 marks; widths of hour and minute hand; minute scale;
    // shapes of hour and 3/6/9 marks.
    std::array<int, 12> f{12, 12, 12, 12, 12, 2, 3, 2, 2, 0, 0, 0};
    bool hasShapes = true; // false: stored with ten fields
    bool wellFormed = true; // false: the string read was completed
};
AnalogDial parseAnalogDial(const QString &prtMsg);
QString formatAnalogDial(const AnalogDial &d);

// ---- analog clock dial texts (DialStyle) -------------------------------------
struct DialUnit {
    int dx = 0, dy = 0;
    QString font = QStringLiteral("System");
    QString size = QStringLiteral("16");
    bool bold = false, italic = false, underline = false;
};
struct DialText {
    bool fixedOn = false;
    QString fixedText;               // default "北京"
    bool dateOn = false;
    QString dateFormat = QStringLiteral("YYYY-MM-DD"); // "/" plain here
    bool weekOn = false;
    QString weekStyle = QStringLiteral("Mon");
    std::array<DialUnit, 2> units;   // 0 fixed text, 1 date
    int fixedColour = 12;
    std::array<int, 2> dateColours{12, 12};
    int colourMode = 0;
    int shape = 0;                   // 0 circle, 1 ellipse
    DialText();
};
DialText parseDialText(const QString &dialStyle);
QString formatDialText(const DialText &d);

// ---- digital clock ------------------------------------------------------------
struct DigitalClock {
    QString date = QStringLiteral("YYYY年MM月DD日"); // "-1": not shown
    QString week = QStringLiteral("-1");
    QString time = QStringLiteral("-1");
    bool oneLine = true;
    int colourMode = 0;
    std::array<int, 3> colours{12, 12, 12};
    DigitalClock();
};
DigitalClock parseDigitalClock(const QString &prtMsg);
QString formatDigitalClock(const DigitalClock &d);

// ---- timer --------------------------------------------------------------------
struct TimerSettings {
    QDateTime target;
    bool days = true, hours = false, minutes = false, seconds = false;
    bool units = true;
    int timeColour = 12, titleColour = 12;
    std::array<QString, 4> unitTexts;
    int layout = 0;                  // 0 one line, 1 several
    int align = 0;                   // 0 left, 1 centre, 2 right
};
// The settings of a new timer: target now + 30 days, unit texts of the
// language (0 Simplified Chinese, 1 Traditional Chinese, 2 English).
TimerSettings defaultTimer(const QDateTime &now, int lanIndex);
// Reads a timer string; fields that are missing or do not parse come from
// `defaults`. The target is read in every form the program ever wrote.
TimerSettings parseTimer(const QString &prtMsg, const TimerSettings &defaults);
// Writes the fourteen fields; the target as "yyyy-MM-dd HH:mm:ss".
QString formatTimer(const TimerSettings &t);
// A timer title as stored (each blank as "CHR13") and back.
QString timerTitleToStored(const QString &title);
QString timerTitleFromStored(const QString &stored);

// ---- lunar calendar -------------------------------------------------------------
struct LunarSettings {
    bool year = false, monthDay = true, oneLine = true;
};
LunarSettings parseLunar(const QString &prtMsg);
QString formatLunar(const LunarSettings &l);

// ---- texts that would break a stored field ---------------------------------------
// Each answers "" when the text can be stored, else a message for the user.
QString dialTextProblem(const QString &text);   // no "," "|" "$"
QString timerUnitProblem(const QString &text);  // no "|"
QString timerTitleProblem(const QString &text); // no literal "CHR13"

} // namespace zx::settings
