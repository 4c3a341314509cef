#include "comm/commutil.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/socket.h"

#include <QFile>

namespace zx::comm {

qint16 toInt(const QString &v) { return zx::ToInt(v); }
qint32 toLong(const QString &v) { return zx::ToLong(v); }
double toDouble(const QString &v) { return zx::ToDouble(v); }

QString readCfg(const QString &section, const QString &key) { return zx::ReadIni(section, key); }

namespace {
qint32 numberOr(const QString &value, qint32 def)
{
    const qint32 v = toLong(value);
    return v == 0 ? def : v;
}
} // namespace

qint32 readCfgNumber(const QString &key, qint32 def) { return numberOr(readCfg(QStringLiteral("Comm"), key), def); }

CommKeys::CommKeys() : m_values(zx::ini::sectionValues(zx::LedCfgPath(), QStringLiteral("Comm"))) {}

QString CommKeys::value(const QString &key) const { return m_values.value(key.toLower()); }

qint32 CommKeys::number(const QString &key, qint32 def) const { return numberOr(value(key), def); }

void logError(const QString &where, int number, const QString &description)
{
    zx::LogError(where, number, description);
}

QString text(int slot) { return zx::Text(slot); }

qint32 baudOfIndex(qint32 index)
{
    static const qint32 list[] = {115200, 38400, 9600};
    if (index < 0)
        index = 0;
    return list[qMin<qint32>(index, 2)];
}

// ---- busy flag ----------------------------------------------------------
namespace {
int g_holders = 0;
bool g_foreign = false;
} // namespace

bool linkBusy() { return g_holders > 0 && g_foreign; }

BusyScope::BusyScope() : m_acquired(!linkBusy())
{
    if (m_acquired)
        ++g_holders;
}

BusyScope::~BusyScope()
{
    if (m_acquired)
        --g_holders;
}

ForeignScope::ForeignScope() : m_prev(g_foreign) { g_foreign = true; }
ForeignScope::~ForeignScope() { g_foreign = m_prev; }

bool waitMs(qint64 ms, const std::function<bool()> &done)
{
    ForeignScope f;
    return zx::clock::wait(ms, done);
}

namespace {
// Polls `done` on the program's clock until it answers true (true) or more
// than `ms` milliseconds have passed (false). With onSocket, each wait between
// polls waits up to a millisecond for data on the current socket first.
bool pollUntil(qint64 ms, const std::function<bool()> &done, bool onSocket)
{
    const qint64 start = zx::clock::ms();
    for (;;) {
        if (done())
            return true;
        if (zx::clock::ms() - start > ms)
            return false;
        if (onSocket && CurSocket > 0) {
            const qint64 before = zx::clock::ms();
            if (zx::net::readable(CurSocket - 1, 1000) != 0)
                continue;
            // The wait on the socket let a real clock move on; a test clock
            // moves only when asked to sleep.
            if (zx::clock::ms() != before)
                continue;
        }
        zx::clock::sleep(1);
    }
}
} // namespace

bool pollFor(qint64 ms, const std::function<bool()> &done) { return pollUntil(ms, done, true); }

void pauseMs(qint64 ms)
{
    if (ms > 0)
        zx::clock::sleep(ms);
}

bool pollMs(qint64 ms, const std::function<bool()> &done) { return pollUntil(ms, done, false); }

void pumpEvents()
{
    ForeignScope f;
    zx::clock::doEvents();
}

} // namespace zx::comm
