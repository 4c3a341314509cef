#pragma once
// A stand-in for the area control's data source (zx::AreaDataSource): while
// it lives it is the registered source; each conversion given a maker here
// answers for every area, the others go on to the source registered before
// (the real builders when areadata/ is linked, else nothing). The source
// registered before is put back when the stand-in goes.
#include "area/ucLed.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace zxpeer {

class AreaDataStandIn : public zx::AreaDataSource {
public:
    std::function<QByteArray(ucLed &)> points;
    std::function<QByteArray(ucLed &)> baPoints;
    std::function<QByteArray(ucLed &, const QString &)> picPoints;
    std::function<qint32(ucLed &)> bytesCnt;

    AreaDataStandIn() : m_previous(ucLed::dataSource()) { ucLed::setDataSource(this); }
    ~AreaDataStandIn() override { ucLed::setDataSource(m_previous); }
    AreaDataStandIn(const AreaDataStandIn &) = delete;
    AreaDataStandIn &operator=(const AreaDataStandIn &) = delete;

    QByteArray getPoints(ucLed &a) override
    {
        return points ? points(a) : m_previous ? m_previous->getPoints(a) : AreaDataSource::getPoints(a);
    }
    QByteArray getBAPoints(ucLed &a) override
    {
        return baPoints ? baPoints(a) : m_previous ? m_previous->getBAPoints(a) : AreaDataSource::getBAPoints(a);
    }
    QByteArray getPicPoints(ucLed &a, const QString &planes) override
    {
        return picPoints ? picPoints(a, planes)
               : m_previous ? m_previous->getPicPoints(a, planes)
                            : AreaDataSource::getPicPoints(a, planes);
    }
    qint32 getBytesCnt(ucLed &a) override
    {
        return bytesCnt ? bytesCnt(a) : m_previous ? m_previous->getBytesCnt(a) : AreaDataSource::getBytesCnt(a);
    }

private:
    zx::AreaDataSource *m_previous;
};

} // namespace zxpeer
