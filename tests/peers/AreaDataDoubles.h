#pragma once
// A stand-in for the area control's data source (zx::AreaDataSource), handed
// to a compile host (CompilerHost::setAreaData) or to an area's GetPoints and
// GetBytesCnt: each conversion given a maker here answers for every area, the
// others go on to the source it was made over (the area-data builders, as a
// rule), or give nothing when there is none. Areas whose bytes are made here
// lack nothing.
#include "area/ucLed.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace zxpeer {

class AreaDataStandIn : public zx::AreaDataSource {
public:
    std::function<QByteArray(ucLed &)> points;
    std::function<qint32(ucLed &)> bytesCnt;

    AreaDataStandIn() = default;
    explicit AreaDataStandIn(zx::AreaDataSource &fallback) : m_fallback(&fallback) {}
    AreaDataStandIn(const AreaDataStandIn &) = delete;
    AreaDataStandIn &operator=(const AreaDataStandIn &) = delete;

    QByteArray getPoints(ucLed &a) override
    {
        return points ? points(a) : m_fallback ? m_fallback->getPoints(a) : QByteArray();
    }
    qint32 getBytesCnt(ucLed &a) override
    {
        return bytesCnt ? bytesCnt(a) : m_fallback ? m_fallback->getBytesCnt(a) : 0;
    }
    QString missingData(ucLed &a, const QString &name) override
    {
        return !points && m_fallback ? m_fallback->missingData(a, name) : QString();
    }

private:
    zx::AreaDataSource *m_fallback = nullptr;
};

} // namespace zxpeer
