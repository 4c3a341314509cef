#include "platform/inifile.h"

#include "platform/ansi.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zx::ini {
namespace {

// A line split into its parts; raw keeps the original bytes for lines we do not touch.
struct Line {
    QByteArray raw;
    enum Kind { Other, Section, Key } kind = Other;
    QString name;  // section name or key name (trimmed)
    QString value; // key value as read
};

QString trimValue(const QString &v)
{
    QString t = v.trimmed();
    if (t.size() >= 2 && ((t.startsWith(u'"') && t.endsWith(u'"')) || (t.startsWith(u'\'') && t.endsWith(u'\''))))
        t = t.mid(1, t.size() - 2);
    return t;
}

// One line of the file (without its line break) as the readers see it.
Line parseLine(const QByteArray &raw)
{
    Line l;
    l.raw = raw;
    const QString text = ansi::decode(raw);
    const QString t = text.trimmed();
    if (t.startsWith(u'[')) {
        int close = t.indexOf(u']');
        l.kind = Line::Section;
        l.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    } else if (!t.startsWith(u';')) {
        int eq = text.indexOf(u'=');
        if (eq > 0 || (eq == 0)) {
            l.kind = Line::Key;
            l.name = text.left(eq).trimmed();
            l.value = text.mid(eq + 1);
        } else if (!t.isEmpty()) {
            l.kind = Line::Key; // a bare word is a key without a value
            l.name = t;
        }
    }
    return l;
}

// A value as a reader with a buffer of maxBytes sees it: cut to
// maxBytes - 1 bytes in the ANSI code page.
QString cut(const QString &v, int maxBytes)
{
    if (maxBytes <= 0)
        return v;
    QByteArray b = ansi::encode(v);
    if (b.size() <= maxBytes - 1)
        return v;
    b.truncate(maxBytes - 1);
    return ansi::decode(b);
}

QList<Line> parse(const QByteArray &data)
{
    QList<Line> lines;
    if (data.isEmpty())
        return lines;
    const QList<QByteArray> raws = data.split('\n');
    lines.reserve(raws.size());
    for (int i = 0; i < raws.size(); ++i) {
        QByteArray raw = raws[i];
        if (i == raws.size() - 1 && raw.isEmpty())
            break; // text after the last line break
        if (raw.endsWith('\r'))
            raw.chop(1);
        lines.append(parseLine(raw));
    }
    return lines;
}

// Reads a whole file into buf, reusing buf's memory: a file no larger than
// what buf held before costs no allocation. A file that cannot be read
// leaves buf empty.
void readInto(const QByteArray &name, QByteArray &buf)
{
    buf.truncate(0);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < (qint64(1) << 30))
        buf.resize(qsizetype(st.st_size));
    // Until the end of the file: into the buffer while it has room, then
    // through a small one on the stack (the file grew or its size was not
    // known), so a file of the size stat gave is read with no second step.
    qsizetype got = 0;
    char more[4096];
    for (;;) {
        const bool room = got < buf.size();
        const ssize_t n = room ? ::read(fd, buf.data() + got, size_t(buf.size() - got))
                               : ::read(fd, more, sizeof more);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (!room) {
            buf.truncate(got);
            buf.append(more, qsizetype(n));
        }
        got += n;
    }
    ::close(fd);
    buf.truncate(got);
}

// The lines of a file's content for the readers and writers. Callers that
// ask for one key at a time (the settings at start, hundreds of keys) read
// the file each time but parse it only when its content changed since the
// last call; a write keeps what it wrote, so the next read of that file
// parses nothing. The last few contents are kept, so readers that take turns
// between files (the settings and the card capability file during a
// delivery) do not parse each other's file away. (A plain static, not
// thread_local: a library holding thread-local objects with destructors can
// never be unloaded.)
struct ParsedEntry {
    QByteArray data;
    QList<Line> lines;
};
struct ParsedCache {
    QMutex lock;
    QList<ParsedEntry> entries; // the most recently used first
    QByteArray buffer;          // what linesOf read last (its memory is reused)
};
constexpr int kKept = 4;

ParsedCache &parsedCache()
{
    static ParsedCache cache;
    return cache;
}

// Keeps `lines` as the parsing of `data` (the caller's lock held).
void keep(ParsedCache &cache, const QByteArray &data, const QList<Line> &lines)
{
    cache.entries.prepend(ParsedEntry{data, lines});
    if (cache.entries.size() > kKept)
        cache.entries.removeLast();
}

// The lines of a file. The file is read on every call, into the cache's
// own buffer, so a content seen before costs neither an allocation nor a
// parse.
QList<Line> linesOf(const QString &file)
{
    const QByteArray name = QFile::encodeName(file);
    ParsedCache &cache = parsedCache();
    QMutexLocker hold(&cache.lock);
    readInto(name, cache.buffer);
    for (int i = 0; i < cache.entries.size(); ++i) {
        if (cache.entries[i].data == cache.buffer) {
            if (i > 0)
                cache.entries.move(i, 0);
            return cache.entries.first().lines;
        }
    }
    const QByteArray data(cache.buffer.constData(), cache.buffer.size()); // a copy of its own
    if (cache.buffer.capacity() > (qsizetype(1) << 20))
        cache.buffer = QByteArray(); // a large file's buffer is not kept
    keep(cache, data, parse(data));
    return cache.entries.first().lines;
}

// After a write: `lines` are what reading `data` back gives, unless a line
// holds a line break (a name or value written with one), which splits it in
// the file; such a content is parsed again when read.
void keepWritten(const QByteArray &data, const QList<Line> &lines)
{
    for (const Line &l : lines)
        if (l.raw.contains('\n'))
            return;
    ParsedCache &cache = parsedCache();
    QMutexLocker hold(&cache.lock);
    for (int i = 0; i < cache.entries.size(); ++i) {
        if (cache.entries[i].data == data) {
            cache.entries.move(i, 0);
            return;
        }
    }
    keep(cache, data, lines);
}

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool save(const QString &file, const QList<Line> &lines)
{
    QByteArray out;
    for (const Line &l : lines) {
        out += l.raw;
        out += "\r\n";
    }
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (f.write(out) != out.size())
        return false;
    if (!f.commit())
        return false;
    keepWritten(out, lines);
    return true;
}

} // namespace

void forgetParsed()
{
    ParsedCache &cache = parsedCache();
    QMutexLocker hold(&cache.lock);
    cache.entries.clear();
    cache.buffer = QByteArray();
}

QString read(const QString &file, const QString &section, const QString &key, int maxBytes)
{
    const QList<Line> lines = linesOf(file);
    bool in = false;
    for (const Line &l : lines) {
        if (l.kind == Line::Section) {
            in = same(l.name, section);
        } else if (in && l.kind == Line::Key && same(l.name, key)) {
            return cut(trimValue(l.value), maxBytes);
        }
    }
    return {};
}

namespace {

// Sets the key in the lines as write() does in the file: in place where the
// section holds it, else after the section's last line that is not blank, else
// in a new section at the end. The new lines read as they will from the file.
void setKey(QList<Line> &lines, const QString &section, const QString &key, const QString &value)
{
    const QByteArray keyLine = ansi::encode(key + u'=' + value);
    int sectionAt = -1, lastInSection = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const Line &l = lines[i];
        if (l.kind == Line::Section) {
            if (sectionAt >= 0)
                break;
            if (same(l.name, section)) {
                sectionAt = i;
                lastInSection = i;
            }
        } else if (sectionAt >= 0) {
            if (l.kind == Line::Key && same(l.name, key)) {
                lines[i] = parseLine(keyLine);
                return;
            }
            if (!l.raw.trimmed().isEmpty())
                lastInSection = i;
        }
    }
    if (sectionAt >= 0) {
        lines.insert(lastInSection + 1, parseLine(keyLine));
    } else {
        lines.append(parseLine(ansi::encode(u'[' + section + u']')));
        lines.append(parseLine(keyLine));
    }
}

bool hasLineBreak(const QString &text) { return text.contains(u'\n') || text.contains(u'\r'); }

} // namespace

bool write(const QString &file, const QString &section, const QString &key, const QString &value)
{
    QList<Line> lines = linesOf(file);
    setKey(lines, section, key, value);
    return save(file, lines);
}

bool writeKeys(const QString &file, const QString &section, const QList<std::pair<QString, QString>> &values)
{
    // A line break in a name or value splits the line in the file, so later
    // keys must see the file as written: those go one at a time.
    bool oneByOne = hasLineBreak(section);
    for (const auto &[key, value] : values)
        oneByOne = oneByOne || hasLineBreak(key) || hasLineBreak(value);
    if (oneByOne) {
        bool ok = true;
        for (const auto &[key, value] : values)
            ok = write(file, section, key, value) && ok;
        return ok;
    }
    QList<Line> lines = linesOf(file);
    for (const auto &[key, value] : values)
        setKey(lines, section, key, value);
    return save(file, lines);
}

bool remove(const QString &file, const QString &section, const QString &key)
{
    QList<Line> lines = linesOf(file);
    bool in = false, changed = false;
    for (int i = 0; i < lines.size();) {
        const Line &l = lines.at(i); // the copy is made only when a line goes
        if (l.kind == Line::Section)
            in = same(l.name, section);
        if (in && (key.isEmpty() || (l.kind == Line::Key && same(l.name, key)))) {
            lines.removeAt(i);
            changed = true;
            continue;
        }
        ++i;
    }
    return changed ? save(file, lines) : true;
}

QStringList sections(const QString &file)
{
    QStringList out;
    const QList<Line> lines = linesOf(file);
    for (const Line &l : lines)
        if (l.kind == Line::Section)
            out << l.name;
    return out;
}

QStringList keys(const QString &file, const QString &section)
{
    QStringList out;
    bool in = false;
    const QList<Line> lines = linesOf(file);
    for (const Line &l : lines) {
        if (l.kind == Line::Section)
            in = same(l.name, section);
        else if (in && l.kind == Line::Key)
            out << l.name;
    }
    return out;
}

QHash<QString, QString> sectionValues(const QString &file, const QString &section, int maxBytes)
{
    QHash<QString, QString> out;
    bool in = false;
    const QList<Line> lines = linesOf(file);
    for (const Line &l : lines) {
        if (l.kind == Line::Section) {
            in = same(l.name, section);
        } else if (in && l.kind == Line::Key) {
            const QString k = l.name.toLower();
            if (!out.contains(k))
                out.insert(k, cut(trimValue(l.value), maxBytes));
        }
    }
    return out;
}

bool Snapshot::load(const QString &file)
{
    m_values.clear();
    const QByteArray name = QFile::encodeName(file);
    struct stat st;
    if (::stat(name.constData(), &st) != 0 || S_ISDIR(st.st_mode) || ::access(name.constData(), R_OK) != 0)
        return false;
    const QList<Line> lines = linesOf(file);
    QString current;
    bool inSection = false;
    for (const Line &l : lines) {
        if (l.kind == Line::Section) {
            current = l.name.toLower();
            inSection = true;
        } else if (inSection && l.kind == Line::Key) {
            QHash<QString, QString> &keys = m_values[current];
            const QString k = l.name.toLower();
            if (!keys.contains(k))
                keys.insert(k, trimValue(l.value));
        }
    }
    return true;
}

QString Snapshot::value(const QString &section, const QString &key, int maxBytes) const
{
    const auto s = m_values.constFind(section.toLower());
    if (s == m_values.constEnd())
        return {};
    const auto k = s->constFind(key.toLower());
    if (k == s->constEnd())
        return {};
    return cut(*k, maxBytes);
}

} // namespace zx::ini
