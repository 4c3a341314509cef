#pragma once
// Gives controls their object names: the names tests and accessibility tools
// find them by, which stay when the members holding them are renamed.
#include <QObject>
#include <QString>

#include <initializer_list>
#include <utility>

namespace zx {

inline void setObjectNames(std::initializer_list<std::pair<QObject *, const char *>> controls)
{
    for (const auto &[control, name] : controls)
        control->setObjectName(QLatin1String(name));
}

} // namespace zx
