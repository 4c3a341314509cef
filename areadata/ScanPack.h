#pragma once
// Packers of the scan layouts that cards of type 17 take: a 64-row picture read
// in groups of rows and pairs of columns (modes 0 and 1, mode 2 doubling 8-row
// bands first), and plain rows for glyphs and border strips. Pixels come in
// as an RGB32 picture; only the red plane, and the green plane on two-plane
// screens, are ever stored.
#include "app/ContentKind.h"

#include <QByteArray>
#include <QImage>

namespace zx::areadata {

struct ScanSettings {
    // CtrlStyle (chooses the lit threshold)
    int kind = KindPicture;
    int isFX = 0;        // -1 negative
    int doubleColor = 0; // 1: two planes (red and green); anything else: red only
    int dzData = 0;      // 0: red is the first plane string, 1: green; other: nothing
    int dataFX = 0;      // plain rows only: 1 takes each row right to left
    int iSMMX = 0;       // variant of scan mode 1
};

// Makes the render target 64 rows high and at least 8 wide (added parts black).
void prepareScanTarget(QImage &target);
// The mode-2 band doubling, done in place on the render target: its height is
// doubled (at most 64) and the 8-row bands copied so each stands twice.
void doubleScanBands(QImage &target);

// Mode 0: 8 x W bytes. The pixel source must be at least 64 rows high and of
// even width, else a subscript error (9).
QByteArray packScanMode0(const QImage &pixels, const ScanSettings &s);
// Mode 1: 8 x W bytes; width a multiple of 8 and 64 rows (variants 0 and 1).
QByteArray packScanMode1(const QImage &pixels, const ScanSettings &s);
// Plain rows, (W x H) div 8 bytes: one plane (red, or green first with dzData
// 1), or on two-plane screens the green plane when the foreground colour is
// pure green and the first plane otherwise.
QByteArray packRows(const QImage &pixels, const ScanSettings &s, bool foregroundPureGreen);

} // namespace zx::areadata
