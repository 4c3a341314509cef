#include "common/childrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>

namespace zxtest {

namespace {
const char *const kChildFolder = "ZX_TEST_CHILD_DIR";
} // namespace

bool ChildRun::passed() const
{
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
    const QByteArray tail = output.size() > 4000 ? output.right(4000) : output;
    return (finished ? "the child ended with exit code " + std::to_string(exitCode) : std::string("the child did not end in time"))
         + "; its output ends:\n" + tail.toStdString();
}

ChildRun runChild(const QString &test, const QMap<QString, QString> &env, int timeoutMs)
{
    ChildRun run;
    run.folder = std::make_shared<QTemporaryDir>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // the parent's own virtual X server is not the child's
    e.remove(QStringLiteral("ZX_TEST_XVFB"));
    e.remove(QStringLiteral("ZX_TEST_NO_XVFB"));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QLatin1String(kChildFolder), run.folder->path());
    for (auto it = env.cbegin(); it != env.cend(); ++it) {
        if (it.value().isEmpty())
            e.remove(it.key());
        else
            e.insert(it.key(), it.value());
    }
    QProcess p;
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // the child never outlives the test program that started it
    p.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!p.waitForStarted(timeoutMs)) {
        run.output = p.errorString().toLocal8Bit();
        return run;
    }
    run.finished = p.waitForFinished(timeoutMs);
    if (!run.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.exitCode = run.finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = p.readAll();
    return run;
}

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
