#pragma once
// The data side of the area control: how an area (ucLed) turns into its
// controller bytes. The builders below and the steps they share; the
// compiler hands them to ucLed's GetPoints and GetBytesCnt as the area's
// data source (areaDataBuilders). Each takes the area it works on.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

class ucLed;

namespace zx {
class AreaDataSource;
}

namespace zx::areadata {

class DialDrawer;

// The area control's data source: GetPoints and GetBytesCnt below, one
// instance.
zx::AreaDataSource &areaDataBuilders();

// ---- the builders -------------------------------------------------------------
QByteArray GetPoints(ucLed &a);
QByteArray GetBAPoints(ucLed &a);
QByteArray GetPicPoints(ucLed &a, const QString &planesMinusOne);
qint32 GetBytesCnt(ucLed &a);
// What the area, named `name`, lacks to give its bytes (no picture or page,
// a file that is missing or cannot be read, an animation without frames), in
// the user's language; empty when it has what it needs.
QString MissingData(ucLed &a, const QString &name);

// ---- shared steps -------------------------------------------------------------
// GetPicPoints with the threshold of `kind` instead of the area's own kind.
QByteArray picPointsAs(ucLed &a, int planesMinusOne, int kind);
// The pixels the packers read: the subtitle strip for a subtitle whose effect
// the card plays, the render target otherwise.
QImage AreaPixels(ucLed &a, int kind);
// The current subtitle message laid out as one strip.
QImage RasteriseSubtitle(ucLed &a);

// Scan-layout packers working on the area's render target. PackScanMode
// packs in scan mode 0 or 1 (`mode`; any other value packs as 0).
QByteArray PackScanMode(ucLed &a, int mode);
QByteArray PackScanMode2(ucLed &a, bool pack);
QByteArray PackRows(ucLed &a);
// The packer the area's scan mode chooses (empty for an unknown mode).
QByteArray ScanPack(ucLed &a);
// The bytes of one frame: the scan packer on card type 17, else one AreaBitmap.
QByteArray FrameToBytes(ucLed &a);

// Analog clocks.
QByteArray BuildDialData(ucLed &a, const QStringList &settings);
QByteArray BuildDialFramesScan(ucLed &a, const QStringList &settings);
// The drawer BuildDialData reads an area's dial with: the face and hand
// pictures (and hand corner points) the area's DrawDial leaves in pText and
// HandPoints, the hands drawn by one dial kept for all of them.
std::unique_ptr<DialDrawer> areaDialDrawer(ucLed &a, const QStringList &settings);

// Frames per page of the area's entrance effect (the size estimate's count).
double effectFramesPerPage(ucLed &a);
// Entrance effects exported as frames (scan: the card-type-17 variant).
QByteArray ExportEffectFrames(ucLed &a, bool scan);

} // namespace zx::areadata
