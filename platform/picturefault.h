#pragma once
// Why gdi::loadPicture refuses a picture file, worked out from its header.
#include <QSize>
#include <QString>

namespace zx::gdi {

struct PictureFault {
    // It cannot be opened or is no picture the reader knows; it is larger
    // than MaxBitmapSide or MaxLoadedPicturePixels (`size` its size); it is
    // no regular file (a FIFO, a device, a folder), which is never read; or
    // else its contents are damaged.
    enum Kind { NotAPicture, TooLarge, NotRegular, Damaged } kind = Damaged;
    QSize size;
};
PictureFault pictureFault(const QString &path);

} // namespace zx::gdi
