#pragma once
// Running one test of this test program again in a child process, with an
// environment of its own that is in place before the child's QApplication
// starts (a display scale, a font resolution, a locale). The child finds a
// folder for what it hands back in childFolder(); the parent reads the files
// from there once the child has ended.
//
// A test meant only for the child is named DISABLED_...: a plain run of the
// program passes over it, and runChild() asks for it by name. Within a run
// that is not a child it skips (isChild() is false).
#include "common/testutil.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>
#include <memory>

class QTemporaryDir;

namespace zxtest {

struct ChildRun {
    bool finished = false; // ended by itself within the time allowed
    int exitCode = -1;
    QByteArray output;     // standard output and error, interleaved
    std::shared_ptr<QTemporaryDir> folder;

    // Finished with exit code 0 and gtest's report that the test passed.
    bool passed() const;
    // The contents of a file the child left in its folder (empty when none).
    QByteArray file(const QString &name) const;
    // What went wrong, for a failure message: the exit and the output's end.
    std::string report() const;
};

// Runs the test `test` ("Suite.Name") of this program in a child process.
// `env` is laid over this process's environment: a variable with an empty
// value is removed. The child runs offscreen on its own (no virtual X server)
// unless env says otherwise. A child that has not ended after timeoutMs is
// killed; a child also ends when this process ends.
ChildRun runChild(const QString &test, const QMap<QString, QString> &env, int timeoutMs = kProgramWait);
// The same once for each environment, the children running side by side;
// the runs in the order of `envs`.
QVector<ChildRun> runChildren(const QString &test, const QVector<QMap<QString, QString>> &envs,
                             int timeoutMs = kProgramWait);

// The same as runChildren(), each child on a screen of its own: the display
// settings (scale factors, font resolution) each of `envs` names, and none of
// this process's. An empty map is an unscaled screen at 96 dots per inch.
QVector<ChildRun> runOnScreens(const QString &test, QVector<QMap<QString, QString>> envs, int timeoutMs = 20000);
// The settings of a screen scaled by 2, and of one whose fonts are at 144
// dots per inch.
QMap<QString, QString> scaledByTwo();
QMap<QString, QString> fontsAt144Dpi();

// True in a process that runChild() started.
bool isChild();
// The folder a child writes what it hands back into (empty outside a child).
QString childFolder();
// Writes a file into the child's folder; false when it could not.
bool handBack(const QString &name, const QByteArray &data);

} // namespace zxtest
