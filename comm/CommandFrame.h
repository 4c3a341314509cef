#pragma once
// Command frames to controller cards: the sync AA 55 AA 55, the card address
// (high, low), the command code and its parameters; numbers are big-endian.
// Cards answer with single bytes (3 ready, 4 ready for firmware, 136 done),
// a datagram starting with 128 per received chunk, or their 3-byte identity.
#include <QByteArray>
#include <QDateTime>

#include "app/globals.h"

namespace zx {

enum CardCommand : quint8 {
    CmdTimeSync = 7,
    CmdPowerOn = 8,
    CmdPowerOff = 9,
    CmdBrightnessManual = 10,
    CmdBrightnessAuto = 11,
    CmdBrightnessTimed = 12,
    CmdTimedPower = 13,
    CmdSyncDisplay = 17,
    CmdStartDelay = 18,
    CmdFirmwareUpgrade = 112,
    CmdInsertProgram = 118,
    CmdWifiPassword = 119,
    CmdStartData = 120,
    CmdStartData2 = 121,
    CmdStartData3 = 122,
    CmdBaudApply = 124,
    CmdBaudSet = 125,
    CmdBaudLock = 126,
    CmdNetConfig = 127,
    CmdWifiRename = 128,
    CmdReadParamsNet = 129,
    CmdReadParams = 130,
    CmdQueryCard = 131,
    CmdWriteParams = 132,
    CmdDotFrequency = 134,
};

enum CardReply : quint8 {
    ReplyReady = 3,
    ReplyUpgradeReady = 4,
    ReplyChunkReceived = 128,
    ReplyDone = 136,
};

constexpr int FrameHeaderSize = 6;
constexpr quint8 FrameClose = 0x04;

// Writes offsets 0..5 of a frame the caller has sized: the sync and the card
// address. The address (SADDR of `screen`, the screen the frame goes to) is
// written only on an RS-485 screen, and there only outside the all-screens
// send mode unless `force` is non-zero; otherwise 00 00. An address above
// 65535 raises an overflow error; a frame shorter than the header raises a subscript error.
void BuildFrameHeader(QByteArray &frame, const ScreenRecord &screen, qint16 force);

// A whole frame: header, command, parameters and, when asked, the closing 04.
QByteArray CommandFrame(const ScreenRecord &screen, quint8 command, const QByteArray &params = {}, bool closing = false, qint16 force = 0);

// Clock synchronisation (15 bytes): second, minute, hour, day, month, weekday
// (Monday 1 .. Sunday 7), the year's digits after its first one, 04.
QByteArray TimeSyncFrame(const ScreenRecord &screen, const QDateTime &now);

} // namespace zx
