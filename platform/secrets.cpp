#include "platform/secrets.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace zx::secrets {
namespace {

const QString kService = QStringLiteral("Zentrix");
bool g_enabled = true;

bool storeAvailable()
{
    // Every desktop secret store of this system is reached over the session bus.
    return g_enabled && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// Runs a job to its end, waiting at most 10 s for the store to answer.
bool runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, [&finished] { finished = true; });
    job.start();
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

} // namespace

void setEnabled(bool on) { g_enabled = on; }
bool enabled() { return g_enabled; }

bool store(const QString &key, const QString &secret)
{
    if (!storeAvailable())
        return false;
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job);
}

QString load(const QString &key)
{
    if (!storeAvailable())
        return {};
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    return runJob(job) ? job.textData() : QString();
}

void forget(const QString &key)
{
    if (!storeAvailable())
        return;
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    runJob(job);
}

} // namespace zx::secrets
