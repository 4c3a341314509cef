#pragma once
// The settings file a card fed from a USB disk reads beside LedRom: ConRom,
// 81 bytes with a correction of the card's clock, up to two timed power
// on/off pairs, the brightness (a fixed level or a schedule of up to four
// levels) and the scan dot frequency. Built from the choices of the settings
// window, together with the screen-record fields that keep those choices.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace zx {

struct ScreenRecord;

constexpr int TimeConfigBlockSize = 81;

// What the settings window holds when the user saves.
struct TimeSettings {
    // Clock correction: a fixed date and time, or a shift by hours and minutes.
    bool timeCorrection = false;
    bool shift = false;           // false: fixed time
    QDateTime fixedTime;
    int direction = 0;            // 0 "+", 1 "-"
    QString shiftHours = QStringLiteral("0");
    QString shiftMinutes = QStringLiteral("0");
    // Timed power: two on/off pairs; a pair in use has its pickers enabled.
    bool pair1 = false, pair2 = false;
    bool pair1InUse = false, pair2InUse = false;
    QTime on1, off1, on2, off2;
    // Brightness: mode 0 none chosen, 1 a fixed level, 2 a schedule.
    bool brightness = false;
    int brightnessMode = 0;
    int level = 0;                // 0..16
    struct Row {
        QTime time;
        QString level;            // level text 0..16
    };
    QList<Row> schedule;          // at most four rows
    int dotIndex = 7;             // 0..7 (1 to 8 MHz), -1 none chosen
};

// The fields of a screen record the save writes, by their project-file keys.
struct TimeFields {
    qint16 ZDKJ1 = 0, ZDKJ2 = 0;
    QString KJSJ1, GJSJ1, KJSJ2, GJSJ2;
    qint16 TJS = 0, TBZ = 0, TSX = 0, TH = 0, TS = 0;
    QString TT;
    qint16 BR = 0;
    QString STRBR;
    float SMDP = 7.0f;
};
TimeFields ReadTimeFields(const ScreenRecord &r);
void StoreTimeFields(ScreenRecord &r, const TimeFields &f);

// Level code of a brightness level 0..16: 0 for 0, else level * 16 - 1.
quint8 LevelCode(int level);
// Code of dot frequency choice 0..7 in the block (0 for any other index).
quint8 DotFrequencyCode(int index);
// Text of an on/off time in the record ("7:00") and its reading ("7:00",
// "07:00" or "07:00:00"; an invalid time when it reads as none).
QString PowerTimeText(const QTime &t);
QTime ParsePowerTime(const QString &text);

struct TimeConfig {
    QByteArray block;   // the 81 bytes of ConRom
    TimeFields fields;  // the record fields after the save
};
// Builds the block and the record fields from the choices, starting from the
// record's current fields (an unticked clock correction keeps TJS and the
// others; a brightness without a chosen mode keeps BR and STRBR). `now` goes
// into TT. A value that does not fit its byte (a negative or too large shift,
// a year whose last three digits exceed 255, a level above 16, a fifth
// schedule row) refuses the whole save: nullopt and a description in *error.
std::optional<TimeConfig> BuildTimeConfig(const TimeSettings &s, const TimeFields &current, const QDateTime &now,
                                          QString *error = nullptr);

} // namespace zx
