#pragma once
// Frames of the card set-up commands and the answers they get: the screen
// parameters (0x84, long and short), the type query (0x83) and parameter
// read (0x82), the dot frequency (0x86), the baud commands (0x7D, 0x7C,
// 0x7E), brightness (0x0A, 0x0B, 0x0C) and timed power (0x0D). Bytes 0..5
// are the frame header of the screen the frame goes to (`screen`,
// BuildFrameHeader, no forcing).
#include "app/globals.h"
#include "comm/CardReply.h"

#include <QByteArray>
#include <QString>
#include <QTime>
#include <QVector>
#include <optional>

namespace zx {

// ---- screen parameters -------------------------------------------------
// Long form (17 bytes): OE polarity, scanning, width and height (16-bit
// big-endian), colour mode, data polarity, row order, 04. Short form (10
// bytes): OE polarity, scanning, 04. A single-byte field keeps its low byte.
// The parameters are `r`'s; the header is `screen`'s.
QByteArray ScreenParamFrame(const ScreenRecord &screen, const ScreenRecord &r);
QByteArray ScreenParamFrameShort(const ScreenRecord &screen, const ScreenRecord &r);

// ---- queries -----------------------------------------------------------
// 7 bytes each, no closing byte (the read-back); the diagnosis sends them
// with the closing 04 (8 bytes).
QByteArray QueryCardFrame(const ScreenRecord &screen, bool closing = false);
QByteArray ReadParamsFrame(const ScreenRecord &screen, bool closing = false);

// The type answer (exactly 3 bytes: type, version high, version low), as
// parseCardIdentity reads it; nothing for any other answer.
std::optional<CardIdentity> ParseIdentity(const QByteArray &answer);
// "下位机版本：" and the version as cardVersionText shows it, e.g. 3.05.
QString CardVersionText(quint8 high, quint8 low);

// The parameter answer (exactly 9 bytes): width and height in pixels
// (big-endian), data polarity index, scanning number, row-order index.
struct CardParams {
    int width = 0, height = 0;
    int polarity = 0, scanning = 0, rowOrder = 0;
};
std::optional<CardParams> ParseCardParams(const QByteArray &answer);

// ---- dot frequency ---------------------------------------------------------
// 0x86 with the code of list entry 0..7 (DotFrequencyCode: 1 MHz .. 8 MHz
// give 0 2 4 5 6 8 10 12; another index 0).
QByteArray DotFrequencyFrame(const ScreenRecord &screen, int index);

// ---- baud ----------------------------------------------------------------
// code: 1 = 115200, 2 = 38400, 3 = 9600 (the baud list position + 1).
QByteArray BaudSetFrame(const ScreenRecord &screen, int code);
QByteArray BaudApplyFrame(const ScreenRecord &screen);
// mode: 1 lock, 2 unlock.
QByteArray BaudLockFrame(const ScreenRecord &screen, int mode);

// ---- brightness ------------------------------------------------------------
// 0x0A with the level byte of a slider position 0..16 (LevelCode: 0, then
// position * 16 - 1).
QByteArray BrightnessManualFrame(const ScreenRecord &screen, int position);
QByteArray BrightnessAutoFrame(const ScreenRecord &screen);
struct BrightnessEntry {
    int hour = 0, minute = 0;
    QString level; // the level as the list shows it ("0".."16")
};
// Up to four entries in list order; missing ones are 255 255 255.
QByteArray BrightnessTimedFrame(const ScreenRecord &screen, const QVector<BrightnessEntry> &entries);
// 19 bytes: 0x0C and twelve 255, no closing byte.
QByteArray BrightnessClearFrame(const ScreenRecord &screen);
// "7:5,12|18:30,4" for the entries (hour and minute without leading zeros).
QString BrightnessScheduleText(const QVector<BrightnessEntry> &entries);
// The entries of a stored schedule; parts that do not read as
// "hour:minute,level" with a time of day and a level 0..16 are skipped,
// and at most four are taken.
QVector<BrightnessEntry> ParseBrightnessSchedule(const QString &text);

// ---- timed power -------------------------------------------------------------
struct PowerPair {
    bool enabled = false;
    QTime on, off;
};
// The times of the enabled pairs sorted by time of day (equal times keep
// their order), missing times 255 255, and the flags byte: bit 3 for the
// first time down to bit 0 for the fourth, set for a power-on time. A time's
// flag follows its role in its pair, never its value.
QByteArray TimedPowerFrame(const ScreenRecord &screen, const PowerPair &first, const PowerPair &second);

} // namespace zx
