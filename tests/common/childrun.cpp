/*
 * Runs a test of this same program again in child processes and gathers, for each child, its exit,
 * its merged output and a temporary folder of its own. runChildren starts every child before it
 * waits on any, so they run side by side, and all the waits share one deadline. The folder's path
 * reaches the child through one environment variable, which isChild, childFolder and handBack read
 * on the child's side.
 */
#include "common/childrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <vector>
#include <sys/prctl.h>

namespace zxtest {

namespace {
const char *const kChildFolder = "ZX_TEST_CHILD_DIR";
} // namespace

bool ChildRun::passed() const
{
    // Exit code 0 alone is not enough: a skipped test also exits with 0, so gtest's line for one
    // passed test must be there and its skip marker must not.
    return finished && exitCode == 0 && output.contains("[  PASSED  ] 1 test.") && !output.contains("[  SKIPPED ]");
}

QByteArray ChildRun::file(const QString &name) const
{
    if (!folder)
        return {};
    QFile f(QDir(folder->path()).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string ChildRun::report() const
{
    // Only the last 4000 bytes are kept, so a long log does not flood the failure message.
    const QByteArray tail = output.size() > 4000 ? output.right(4000) : output;
    return (finished ? "the child ended with exit code " + std::to_string(exitCode) : std::string("the child did not end in time"))
         + "; its output ends:\n" + tail.toStdString();
}

ChildRun runChild(const QString &test, const QMap<QString, QString> &env, int timeoutMs)
{
    return runChildren(test, {env}, timeoutMs).first();
}

QVector<ChildRun> runChildren(const QString &test, const QVector<QMap<QString, QString>> &envs, int timeoutMs)
{
    QVector<ChildRun> runs(envs.size());
    std::vector<std::unique_ptr<QProcess>> procs;
    for (qsizetype i = 0; i < envs.size(); ++i) {
        ChildRun &run = runs[i];
        // The folder lives as long as any copy of this ChildRun, so file() still works after
        // runChildren returns.
        run.folder = std::make_shared<QTemporaryDir>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // the parent's own virtual X server is not the child's
        e.remove(QStringLiteral("ZX_TEST_XVFB"));
        e.remove(QStringLiteral("ZX_TEST_NO_XVFB"));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QLatin1String(kChildFolder), run.folder->path());
        for (auto it = envs[i].cbegin(); it != envs[i].cend(); ++it) {
            // The caller's entries are applied after the defaults above, so an empty value can
            // also take away QT_QPA_PLATFORM.
            if (it.value().isEmpty())
                e.remove(it.key());
            else
                e.insert(it.key(), it.value());
        }
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(e);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // the child never outlives the test program that started it
        p->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
        procs.push_back(std::move(p));
    }
    QElapsedTimer clock;
    // The clock starts once every child is running; each wait gets what is left of one timeout,
    // but at least 1 ms. For example, with 20000 ms and a first child that took 12000 ms, the
    // second child gets 8000 ms.
    clock.start();
    for (size_t i = 0; i < procs.size(); ++i) {
        QProcess &p = *procs[i];
        ChildRun &run = runs[qsizetype(i)];
        const int left = int(std::max<qint64>(1, timeoutMs - clock.elapsed()));
        // For a child that never started, the error text stands in as its output; finished stays
        // false and exitCode stays -1.
        if (p.state() == QProcess::NotRunning && p.error() == QProcess::FailedToStart) {
            run.output = p.errorString().toLocal8Bit();
            continue;
        }
        run.finished = p.waitForFinished(left);
        if (!run.finished) {
            p.kill();
            p.waitForFinished(5000);
        }
        // A child that crashed counts as exit code -1 even though it ended.
        run.exitCode = run.finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.output = p.readAll();
    }
    return runs;
}

QVector<ChildRun> runOnScreens(const QString &test, QVector<QMap<QString, QString>> envs, int timeoutMs)
{
    // Every display variable that an entry does not name gets an empty value, and runChildren then
    // removes it from the child's environment.
    for (QMap<QString, QString> &env : envs)
        for (const char *name : {"QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                                 "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QT_AUTO_SCREEN_SCALE_FACTOR"})
            if (!env.contains(QLatin1String(name)))
                env.insert(QLatin1String(name), QString());
    return runChildren(test, envs, timeoutMs);
}

QMap<QString, QString> scaledByTwo() { return {{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}}; }

QMap<QString, QString> fontsAt144Dpi() { return {{QStringLiteral("QT_FONT_DPI"), QStringLiteral("144")}}; }

bool isChild() { return !qEnvironmentVariableIsEmpty(kChildFolder); }

QString childFolder() { return qEnvironmentVariable(kChildFolder); }

bool handBack(const QString &name, const QByteArray &data)
{
    if (!isChild())
        return false;
    QFile f(QDir(childFolder()).filePath(name));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace zxtest
