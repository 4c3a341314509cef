#pragma once
// Ordered dithering of a picture into the card's pure colours: every pixel and
// colour plane is compared with a 16 x 16 threshold matrix, the decisions are
// packed into bit planes and drawn back as one of the eight pure colours.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>

class clsDD {
public:
    clsDD();
    // Dithers the top-left w x h pixels of img in place. planes: 0 red only,
    // 1 red and green, 2 red, green and blue. Returns the empty text.
    QString GetDDPic(QImage &img, qint32 w, qint32 h, qint16 planes);
    // The packed planes of the last call (plane 0 first; rows of ceil(w / 8) bytes).
    const QByteArray &planeBuffer() const { return m_planes; }

    static const std::array<quint8, 256> &matrix();

private:
    std::array<quint8, 8> m_mask{};
    QByteArray m_planes;
};
