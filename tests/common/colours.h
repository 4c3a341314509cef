#pragma once
// Pixel colours the drawing tests compare with.
#include <QRgb>

namespace zxtest {

inline constexpr QRgb kBlack = qRgb(0, 0, 0);
inline constexpr QRgb kRed = qRgb(255, 0, 0);
inline constexpr QRgb kGreen = qRgb(0, 255, 0);

} // namespace zxtest
