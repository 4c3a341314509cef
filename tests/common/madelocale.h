#pragma once
// A locale of the C library made for a child run (childrun.h) whatever the
// machine has: made with localedef into the build folder's locale/ once, as
// tools/test_desktops.sh makes its locales, and reached through LOCPATH.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zxtest {

// The folder for LOCPATH that holds `name` ("ar_EG" gives ar_EG.UTF-8);
// empty, with the reason in `why`, when localedef cannot make it (no
// localedef, or no sources of the locale: the package locales). It is made
// under a name of this process's own and then renamed, so that test programs
// run side by side never see half a locale.
inline QString madeLocale(const QString &name, QString &why)
{
    const QString folder = QStringLiteral(ZX_BUILD_DIR "/locale");
    const QString made = folder + u'/' + name + QStringLiteral(".UTF-8");
    if (QFileInfo::exists(made + QStringLiteral("/LC_CTYPE")))
        return folder;
    QDir().mkpath(folder);
    const QString partial = made + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    QProcess localedef;
    localedef.setProcessChannelMode(QProcess::MergedChannels);
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), name, QStringLiteral("-f"), QStringLiteral("UTF-8"), partial});
    localedef.waitForFinished(120000);
    // Exit status 1 means warnings about the locale's own sources; the
    // locale is made all the same (checked below).
    const bool ran = localedef.error() == QProcess::UnknownError && localedef.exitStatus() == QProcess::NormalExit
                     && localedef.exitCode() <= 1;
    if (ran && QFileInfo::exists(partial + QStringLiteral("/LC_CTYPE")) && !QDir().rename(partial, made))
        QDir(partial).removeRecursively(); // another program made it meanwhile
    QDir(partial).removeRecursively();
    if (QFileInfo::exists(made + QStringLiteral("/LC_CTYPE")))
        return folder;
    why = QStringLiteral("localedef could not make %1.UTF-8 in %2 (%3): %4")
              .arg(name, folder, localedef.errorString(), QString::fromLocal8Bit(localedef.readAll()).trimmed());
    return QString();
}

// The environment of a desktop under `locale` ("ar_EG.UTF-8") made in
// `folder`: every variable the C library and Qt read the locale from says
// the same.
inline QMap<QString, QString> localeEnvironment(const QString &locale, const QString &folder)
{
    return {{QStringLiteral("LANG"), locale},        {QStringLiteral("LC_ALL"), locale},
            {QStringLiteral("LOCPATH"), folder},     {QStringLiteral("LC_CTYPE"), QString()},
            {QStringLiteral("LC_TIME"), QString()},  {QStringLiteral("LC_MESSAGES"), QString()},
            {QStringLiteral("LANGUAGE"), QString()}};
}

} // namespace zxtest
