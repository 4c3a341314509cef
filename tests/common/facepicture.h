// Text in a face at 16 pixels, as an area draws it: the picture two faces
// are told apart by.
#pragma once

#include "platform/fonts.h"

#include <QImage>
#include <QPainter>

namespace zxtest {

inline QImage drawnInFace(const QString &face)
{
    QImage img(96, 20, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setFont(zx::fonts::ledFont(face, 16));
    p.setPen(Qt::red);
    p.drawText(0, 16, QStringLiteral("宋体永和Ab"));
    return img;
}

} // namespace zxtest
