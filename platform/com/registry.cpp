/*
 * A registry kept in an INI file. Each key is a section and each value name is an entry, with the
 * default value stored under "@". There is no cache: every call reads or writes the file again.
 * Keys below a key are found by matching section names against the key followed by a backslash,
 * without regard to case.
 */
#include "platform/com/registry.h"

#include "platform/inifile.h"

#include <QDir>
#include <QStandardPaths>

namespace zx::com::registry {
namespace {

// The default value of a key is stored under this name (it cannot be a
// registry value name of its own, since those never hold "@" here).
const QString kDefaultName = QStringLiteral("@");

QString storedName(const QString &name)
{
    return name.isEmpty() ? kDefaultName : name;
}

// A backslash must follow the prefix. With key "CLSID\{A", the section "CLSID\{A}\InprocServer32"
// is not below it, because '}' follows the prefix.
bool isBelow(const QString &section, const QString &key)
{
    return section.size() > key.size() && section.startsWith(key, Qt::CaseInsensitive)
        && section.at(key.size()) == QLatin1Char('\\');
}

} // namespace

QString configFolder()
{
    // The environment variable overrides the standard location when it is set and non-empty.
    QString dir = qEnvironmentVariable("ZENTRIX_CONFIG_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Zentrix");
    return dir;
}

QString filePath()
{
    return configFolder() + QStringLiteral("/registry.ini");
}

bool setValue(const QString &key, const QString &name, const QString &value)
{
    if (key.isEmpty())
        return false;
    // The folder is created first, and nothing is written if that fails.
    if (!QDir().mkpath(configFolder()))
        return false;
    return ini::write(filePath(), key, storedName(name), value);
}

QString value(const QString &key, const QString &name)
{
    return ini::read(filePath(), key, storedName(name), 4096);
}

bool keyExists(const QString &key)
{
    const QStringList all = ini::sections(filePath());
    for (const QString &s : all)
        if (s.compare(key, Qt::CaseInsensitive) == 0 || isBelow(s, key))
            return true;
    return false;
}

bool removeTree(const QString &key)
{
    const QString file = filePath();
    bool ok = true;
    const QStringList all = ini::sections(file);
    for (const QString &s : all)
        if (s.compare(key, Qt::CaseInsensitive) == 0 || isBelow(s, key))
            ok = ini::remove(file, s) && ok;
    return ok;
}

QStringList subKeys(const QString &key)
{
    QStringList out;
    const QStringList all = ini::sections(filePath());
    for (const QString &s : all) {
        if (!isBelow(s, key))
            continue;
        // Keeps only the first component after the key. With key "CLSID" and section
        // "CLSID\{X}\InprocServer32", this gives "{X}". The first spelling seen of a name is kept,
        // and later copies differing only in case are dropped.
        const QString rest = s.mid(key.size() + 1).section(QLatin1Char('\\'), 0, 0);
        if (!out.contains(rest, Qt::CaseInsensitive))
            out << rest;
    }
    return out;
}

} // namespace zx::com::registry
