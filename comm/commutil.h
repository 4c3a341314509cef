#pragma once
// Small helpers of the communication code: conversions, the settings file,
// the error log, texts of the current language and the busy flag of the links.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

namespace zx::comm {

// Whole number of a text, halves to even; 0 when not numeric or above 30000.
qint16 toInt(const QString &v);
// Whole number of a text; 0 when not numeric; values beyond 32 bits raise an overflow.
qint32 toLong(const QString &v);
double toDouble(const QString &v);

// Value of a key of LedCfg.ini in the program folder ("" when missing).
QString readCfg(const QString &section, const QString &key);
// The key read through toLong, with `def` for 0, missing or not numeric.
qint32 readCfgNumber(const QString &key, qint32 def);

// The keys of section Comm of LedCfg.ini as one look at the file found them.
// A delivery takes every key it needs from one of these (made at its start)
// instead of reading the file again for each.
class CommKeys {
public:
    CommKeys(); // reads the file
    QString value(const QString &key) const;
    // As readCfgNumber: through toLong (which may raise), `def` for 0.
    qint32 number(const QString &key, qint32 def) const;

private:
    QHash<QString, QString> m_values; // lower-case key -> value
};

// Status bar text and the error log (location code, number, description).
void logError(const QString &where, int number, const QString &description);

// Text slot of the current language (the program's text table).
QString text(int slot);

// Entry `index` of the baud-rate list (past the end: the last entry).
qint32 baudOfIndex(qint32 index);

// ---- busy flag --------------------------------------------------------
// While a delivery or a firmware upgrade holds a link, the window's events
// still run (waits let them through); a command started from such an event
// must not open, write or close the same port. linkBusy() is true for
// exactly those commands (menus test it too).
bool linkBusy();
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    bool acquired() const { return m_acquired; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool m_acquired;
};
// Marks a stretch in which the holder of the link lets foreign events run
// (event processing, modal boxes).
class ForeignScope {
public:
    ForeignScope();
    ~ForeignScope();

private:
    bool m_prev;
};

// Waits on the program's millisecond clock, letting window events through.
bool waitMs(qint64 ms, const std::function<bool()> &done = {});
// Polls `done` on the program's clock without letting window events through,
// until it answers true (true) or more than `ms` milliseconds have passed
// (false). Between polls it waits up to a millisecond for data on the current
// socket, so an answer is taken the moment it arrives.
bool pollFor(qint64 ms, const std::function<bool()> &done);
// A pause that lets no events through (a Sleep).
void pauseMs(qint64 ms);
// Polls `done` on the program's clock for up to `ms` milliseconds without
// letting window events through; true when it became true.
bool pollMs(qint64 ms, const std::function<bool()> &done);
void pumpEvents();

} // namespace zx::comm
