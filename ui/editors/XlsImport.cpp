/*
 * Reads the first sheet of a BIFF8 workbook, kept as the Workbook stream of a compound file, into
 * a GridTable of text cells. Compound parses the container and pulls out that stream. readGlobals
 * walks the workbook globals for shared strings, number formats, cell formats, the date system and
 * the first sheet's offset. readSheet walks that sheet and hands each value cell, already turned
 * into text, to a callback; readXls runs it twice, once to size the table and once to fill it one
 * row and column in from the header. importXls wraps this for a path and a translated message.
 */
#include "ui/editors/XlsImport.h"

#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/files.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace zx::editors {

namespace {

// A failed read: the reason and an English detail.
struct Failure {
    // why goes back to the caller; detail is copied only into readXls's optional detail string.
    XlsError why;
    const char *detail;
};

// Every multi-byte field in the container and its records is little-endian; callers check bounds
// before each read.
quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }

// ---------------------------------------------------------------------------
// The compound-file container: a header, a sector allocation table (FAT), a
// directory of named streams and a mini stream for the small ones.

constexpr quint32 EndOfChain = 0xFFFFFFFEu;

class Compound {
public:
    explicit Compound(const QByteArray &file) : m_file(file) {}

    // Reads the header, the FAT and the directory; false on any damage.
    const char *open()
    {
        const qsizetype n = m_file.size();
        if (n < 512 || !m_file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
            return "not a compound file";
        const char *h = m_file.constData();
        const int shift = u16(h + 30), miniShift = u16(h + 32);
        // Only a sector shift of 9 or 12 (512- or 4096-byte sectors) and a mini shift of 6
        // (64-byte mini sectors, which miniStream relies on) are accepted.
        if ((shift != 9 && shift != 12) || miniShift != 6 || u16(h + 28) != 0xFFFE)
            return "unsupported compound-file header";
        m_sector = qsizetype(1) << shift;
        if (n <= m_sector)
            return "compound file without sectors";
        // The header fills the first sector-sized slot, so sectors are counted in the rest,
        // rounding up: a 1536-byte file with 512-byte sectors has (1024+511)/512 = 2.
        m_sectors = quint32((n - m_sector + m_sector - 1) / m_sector);
        m_miniCutoff = u32(h + 56);
        const quint32 fatCount = u32(h + 44);
        // Each FAT sector is itself a sector of the file, so more of them than the file has means
        // damage; this check also bounds the reserve below.
        if (fatCount == 0 || fatCount > m_sectors)
            return "FAT sector count out of range";

        // The FAT sector list: 109 entries in the header, then DIFAT sectors.
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(h + 76 + 4 * i));
        quint32 difat = u32(h + 68);
        // A DIFAT sector holds sector numbers in all but its last four bytes, which link to the
        // next DIFAT sector: 127 entries for 512-byte sectors.
        const quint32 perDifat = quint32(m_sector / 4 - 1);
        for (quint32 steps = 0; fatSectors.size() < fatCount; ++steps) {
            // A step count above the number of sectors means the chain loops.
            if (difat >= m_sectors || steps > m_sectors)
                return "broken DIFAT chain";
            const QByteArray s = sector(difat);
            if (s.size() < m_sector)
                return "truncated DIFAT sector";
            for (quint32 i = 0; i < perDifat && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(s.constData() + 4 * i));
            difat = u32(s.constData() + 4 * perDifat);
        }
        m_fat.reserve(size_t(fatCount) * size_t(m_sector / 4));
        for (quint32 sid : fatSectors) {
            if (sid >= m_sectors)
                return "FAT sector outside the file";
            const QByteArray s = sector(sid);
            for (qsizetype i = 0; i + 4 <= s.size(); i += 4)
                m_fat.push_back(u32(s.constData() + i));
        }
        QByteArray dir;
        // The directory is read to the end of its chain, and every 128-byte slice is one entry;
        // entry 0 must carry type byte 5, the root.
        if (!chain(m_fat, u32(h + 48), -1, dir))
            return "broken directory chain";
        for (qsizetype p = 0; p + 128 <= dir.size(); p += 128)
            m_entries.append(dir.mid(p, 128));
        if (m_entries.isEmpty() || quint8(m_entries[0][66]) != 5)
            return "no root entry";
        // Kept for miniStream, which loads the mini stream and its table only on first need.
        m_miniFatStart = u32(h + 60);
        m_miniFatCount = u32(h + 64);
        return nullptr;
    }

    // The content of the stream of that name (any case); false when missing
    // or damaged.
    const char *stream(const QString &name, QByteArray &out)
    {
        for (const QByteArray &e : std::as_const(m_entries)) {
            const int len = u16(e.constData() + 64);
            // Only entries with type byte 2 and an even name length of 2 to 64 bytes are compared;
            // that length counts a terminating character, which is dropped when the name is built.
            if (quint8(e[66]) != 2 || len < 2 || len > 64 || len % 2)
                continue;
            const QString n = QString::fromUtf16(reinterpret_cast<const char16_t *>(e.constData()), len / 2 - 1);
            if (n.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = u32(e.constData() + 116);
            const qint64 size = u32(e.constData() + 120);
            // With 4096-byte sectors the size has a high half as well; a non-zero high half is
            // refused rather than read.
            if (m_sector == 4096 && u32(e.constData() + 124) != 0)
                return "stream larger than 4 GB";
            if (size > m_file.size())
                return "stream larger than the file";
            // Streams at or above the cutoff live in ordinary sectors, and smaller ones in the
            // mini stream.
            if (size >= m_miniCutoff)
                return chain(m_fat, start, size, out) ? nullptr : "broken stream chain";
            return miniStream(start, size, out);
        }
        return "no workbook stream";
    }

private:
    // Sector sid starts one sector in, after the header; mid returns fewer bytes for a sector cut
    // short by the end of the file.
    QByteArray sector(quint32 sid) const { return m_file.mid((qsizetype(sid) + 1) * m_sector, m_sector); }

    // Follows a chain of the FAT from start; size -1 reads to the end of the
    // chain. Every sector is inside the file and visited at most once.
    bool chain(const std::vector<quint32> &fat, quint32 start, qint64 size, QByteArray &out) const
    {
        out.clear();
        quint32 sid = start;
        // The step bound stops a looping chain, since no chain can hold more sectors than the file
        // has.
        for (quint32 steps = 0; size < 0 || out.size() < size; ++steps) {
            // Only an unsized read may end at EndOfChain; in a sized read it fails the range check
            // on the next line.
            if (size < 0 && sid == EndOfChain)
                return true;
            if (sid >= m_sectors || sid >= fat.size() || steps >= m_sectors)
                return false;
            out.append(sector(sid));
            sid = fat[sid];
        }
        // The last sector may be cut short by the end of the file, so the total is checked before
        // it is cut to size.
        if (out.size() < size)
            return false;
        out.truncate(size);
        return true;
    }

    const char *miniStream(quint32 start, qint64 size, QByteArray &out)
    {
        // An empty stream needs no chain, so it reads even when the mini stream is damaged.
        if (size == 0) {
            out.clear();
            return nullptr;
        }
        // The flag is set before loading. After a failure m_mini stays empty, count below is 0,
        // and every later mini read fails its chain check.
        if (!m_miniLoaded) {
            m_miniLoaded = true;
            // The root entry's start and size locate the mini stream itself in ordinary sectors;
            // the mini FAT takes m_miniFatCount whole sectors.
            const QByteArray &root = m_entries[0];
            const qint64 rootSize = u32(root.constData() + 120);
            QByteArray fatBytes;
            if (rootSize > m_file.size() || !chain(m_fat, u32(root.constData() + 116), rootSize, m_mini)
                || m_miniFatCount > m_sectors
                || !chain(m_fat, m_miniFatStart, qint64(m_miniFatCount) * m_sector, fatBytes)) {
                m_mini.clear();
                return "broken mini stream";
            }
            for (qsizetype i = 0; i + 4 <= fatBytes.size(); i += 4)
                m_miniFat.push_back(u32(fatBytes.constData() + i));
        }
        // Mini sectors are 64 bytes, as open requires, and sid indexes them inside m_mini.
        const quint32 count = quint32(m_mini.size() / 64);
        out.clear();
        quint32 sid = start;
        for (quint32 steps = 0; out.size() < size; ++steps) {
            if (sid >= count || sid >= m_miniFat.size() || steps >= count)
                return "broken mini-stream chain";
            out.append(m_mini.mid(qsizetype(sid) * 64, 64));
            sid = m_miniFat[sid];
        }
        out.truncate(size);
        return nullptr;
    }

    // This is a reference, so the bytes given to the constructor must outlive the Compound.
    const QByteArray &m_file;
    qsizetype m_sector = 512;
    quint32 m_sectors = 0;
    // Replaced by the header's value in open.
    quint32 m_miniCutoff = 4096;
    quint32 m_miniFatStart = EndOfChain, m_miniFatCount = 0;
    std::vector<quint32> m_fat, m_miniFat;
    QList<QByteArray> m_entries;
    QByteArray m_mini;
    bool m_miniLoaded = false;
};

// ---------------------------------------------------------------------------
// Workbook records

enum : quint16 {
    RecBof = 0x0809,
    RecEof = 0x000A,
    RecFilePass = 0x002F,
    RecDateMode = 0x0022,
    RecFormat = 0x041E,
    RecXf = 0x00E0,
    RecBoundSheet = 0x0085,
    RecSst = 0x00FC,
    RecContinue = 0x003C,
    RecDimensions = 0x0200,
    RecLabelSst = 0x00FD,
    RecLabel = 0x0204,
    RecRString = 0x00D6,
    RecNumber = 0x0203,
    RecRk = 0x027E,
    RecMulRk = 0x00BD,
    RecBoolErr = 0x0205,
};

// data points into the stream, so a Record is usable only while that stream lives.
struct Record {
    quint16 type = 0;
    const char *data = nullptr;
    int size = 0;
    qsizetype offset = 0; // of the record header in the stream
};

// Walks the records of a stream from an offset.
class Records {
public:
    Records(const QByteArray &s, qsizetype from) : m_s(s), m_p(from) {}
    // false at the end of the stream; damaged sets when a record overruns it
    bool next(Record &r)
    {
        // Fewer than four bytes left ends the walk: cleanly if none are left, and as damage if a
        // stray tail remains.
        if (m_p + 4 > m_s.size()) {
            damaged = m_p != m_s.size();
            return false;
        }
        r.offset = m_p;
        r.type = u16(m_s.constData() + m_p);
        r.size = u16(m_s.constData() + m_p + 2);
        // A declared size running past the stream stops the walk without moving on.
        if (m_p + 4 + r.size > m_s.size()) {
            damaged = true;
            return false;
        }
        r.data = m_s.constData() + m_p + 4;
        m_p += 4 + r.size;
        return true;
    }
    bool damaged = false;

private:
    const QByteArray &m_s;
    qsizetype m_p;
};

// Characters of a string: one byte each (the low half of UTF-16) or two.
QString chars(const char *p, int count, bool wide)
{
    // A one-byte character widens to the UTF-16 unit of the same value, so those bytes are read as
    // Latin-1.
    QString s(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        s[i] = wide ? QChar(u16(p + 2 * i)) : QChar(uchar(p[i]));
    return s;
}

// A string inside one record: 16-bit count, option byte, optional rich-text
// and phonetic headers, characters.
bool recordString(const Record &r, int at, QString &out)
{
    // at points at the 16-bit character count. Option bit 0x08 adds a 2-byte run count and 0x04 a
    // 4-byte phonetic size, both skipped; bit 0x01 makes characters two bytes.
    if (at + 3 > r.size)
        return false;
    const int cch = u16(r.data + at);
    const quint8 flags = quint8(r.data[at + 2]);
    int p = at + 3;
    if (flags & 0x08)
        p += 2;
    if (flags & 0x04)
        p += 4;
    const int width = (flags & 0x01) ? 2 : 1;
    // The sum is computed in 64 bits, so a large count times two cannot overflow.
    if (p + qint64(cch) * width > r.size)
        return false;
    out = chars(r.data + p, cch, width == 2);
    return true;
}

// The shared string table: the SST record and its CONTINUE records. A
// string's characters may run on into the next record, which then begins
// with a new option byte saying whether they are one or two bytes wide.
class SharedStrings {
public:
    void addSegment(const Record &r)
    {
        // m_starts records where each CONTINUE's bytes begin in m_data. The SST record's own start
        // is not added, so isStart finds only record boundaries.
        if (!m_data.isEmpty() || m_started)
            m_starts.push_back(m_data.size());
        m_started = true;
        m_data.append(r.data, r.size);
    }
    bool parse(QList<QString> &out) const
    {
        // No SST record at all is an empty table; a few bytes without the count read at offset 4
        // are damage.
        if (m_data.size() < 8)
            return m_data.isEmpty();
        const quint32 unique = u32(m_data.constData() + 4);
        qsizetype p = 8;
        for (quint32 i = 0; i < unique; ++i) {
            if (p == m_data.size())
                return true; // fewer strings than announced: a cell naming a missing one is refused
            QString s;
            if (!one(p, s))
                return false;
            out.append(s);
        }
        return true;
    }

private:
    bool isStart(qsizetype p) const { return std::binary_search(m_starts.begin(), m_starts.end(), p); }
    qsizetype nextStart(qsizetype p) const
    {
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), p);
        return it == m_starts.end() ? m_data.size() : *it;
    }
    // Reads one string at p and moves p past it, skipping its rich-text runs (4 bytes each) and
    // phonetic data.
    bool one(qsizetype &p, QString &out) const
    {
        const qsizetype n = m_data.size();
        if (p + 3 > n)
            return false;
        const qsizetype head = p;
        const int cch = u16(m_data.constData() + p);
        const quint8 flags = quint8(m_data[p + 2]);
        p += 3;
        int runs = 0;
        qint64 ext = 0;
        if (flags & 0x08) {
            if (p + 2 > n)
                return false;
            runs = u16(m_data.constData() + p);
            p += 2;
        }
        if (flags & 0x04) {
            if (p + 4 > n)
                return false;
            ext = qint32(u32(m_data.constData() + p));
            p += 4;
        }
        out.clear();
        out.reserve(cch);
        bool wide = flags & 0x01;
        for (int left = cch; left > 0;) {
            if (p > head && isStart(p)) {
                // characters split over two records: the next one says their width
                if (p >= n)
                    return false;
                wide = quint8(m_data[p]) & 0x01;
                ++p;
            }
            // Characters are taken only up to the next record boundary, and the boundary is met at
            // the top of the loop. For example, 10 wide characters with 12 bytes left take 6; the
            // next record's option byte then decides the width of the other 4.
            const qsizetype end = nextStart(p);
            const int width = wide ? 2 : 1;
            // Integer division drops an odd last byte, so one wide character split across a
            // boundary gives take 0.
            const int take = int(qMin<qsizetype>(left, (end - p) / width));
            if (take == 0)
                return false; // the data ends, or half a wide character before a new record
            out.append(chars(m_data.constData() + p, take, wide));
            p += qsizetype(take) * width;
            left -= take;
        }
        // A negative phonetic size is refused, and skipping the runs and phonetic bytes may not
        // pass the end of the data.
        if (ext < 0)
            return false;
        p += qsizetype(runs) * 4 + ext;
        return p <= n;
    }

    QByteArray m_data;
    std::vector<qsizetype> m_starts;
    bool m_started = false;
};

// ---------------------------------------------------------------------------
// Values as text

QString numberText(double d)
{
    // Whole numbers below 1e15 print without a decimal point, so 3.0 gives 3. Other values keep 15
    // significant digits, so 0.1 gives 0.1.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

double rkValue(quint32 rk, bool *integer)
{
    double v;
    *integer = (rk & 2) && !(rk & 1);
    if (rk & 2) {
        // The shift is arithmetic, so the 30-bit value keeps its sign.
        v = double(qint32(rk) >> 2);
    } else {
        // Otherwise the upper 30 bits are the top of a double whose low 34 bits are zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    if (rk & 1)
        v /= 100;
    return v;
}

enum class Shown { Number, Date, DateTime, Time };

// What a number format shows: a date, a time, both, or a plain number.
Shown formatKind(const QString &format)
{
    bool date = false, time = false, month = false;
    // Only letters outside quotes, escapes and brackets count toward the kind.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar ch = format[i].toLower();
        if (ch == u';')
            break; // the first section decides
        if (ch == u'"') {
            while (++i < format.size() && format[i] != u'"') {
            }
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (ch == u'[') {
            const qsizetype close = format.indexOf(u']', i);
            if (close < 0)
                break;
            const QString in = format.mid(i + 1, close - i - 1).toLower();
            // Brackets holding only h, only m or only s mark elapsed time; any other bracket
            // content is skipped whole.
            if (!in.isEmpty() && (in.count(u'h') == in.size() || in.count(u'm') == in.size() || in.count(u's') == in.size()))
                time = true; // elapsed hours, minutes or seconds
            i = close;
        } else if (ch == u'y' || ch == u'd') {
            date = true;
        } else if (ch == u'h' || ch == u's') {
            time = true;
        } else if (ch == u'm') {
            month = true;
        }
    }
    // m alone counts as a month unless h or s appears, in which case it reads as minutes. So mm:ss
    // gives Time, mmm yyyy gives Date, and d/m/yy h:mm gives DateTime.
    if (month && !time)
        date = true;
    if (date && time)
        return Shown::DateTime;
    return date ? Shown::Date : time ? Shown::Time : Shown::Number;
}

Shown builtinKind(int id)
{
    if (id >= 14 && id <= 17)
        return Shown::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return Shown::Time;
    if (id == 22)
        return Shown::DateTime;
    return Shown::Number;
}

// A serial day number (with the time of day as its fraction) as text.
QString dateText(double v, Shown kind, bool base1904)
{
    // Negative, infinite or too-large serials stay plain numbers.
    if (!std::isfinite(v) || v < 0 || v >= 2958466.0)
        return numberText(v);
    // The value is rounded to whole seconds first, so a value a hair below the next day rolls over
    // to that day at 00:00:00.
    const qint64 secs = std::llround(v * 86400.0);
    const qint64 days = secs / 86400, rest = secs % 86400;
    QString date;
    // In the 1904 system day 0 is 1904-01-01. In the 1900 system serial 1 is 1899-12-31 plus 1,
    // which is 1900-01-01; serial 60 is the February day the system counts. From 61 on the base
    // moves back one day, so 61 gives 1900-03-01.
    if (base1904)
        date = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    else if (days == 60)
        date = QStringLiteral("1900-02-29"); // the day the 1900 date system counts but never was
    else
        date = (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(rest / 3600, 2, 10, QChar(u'0'))
                             .arg(rest / 60 % 60, 2, 10, QChar(u'0'))
                             .arg(rest % 60, 2, 10, QChar(u'0'));
    // readSheet never passes Number here; that kind falls back to the plain number.
    switch (kind) {
    case Shown::Date: return date;
    case Shown::Time: return time;
    case Shown::DateTime: return date + u' ' + time;
    case Shown::Number: break;
    }
    return numberText(v);
}

struct Globals {
    QList<QString> strings;
    // Indexed by the XF index each value record carries; each entry holds that format's number
    // format id.
    QVector<quint16> xfFormat; // number format of each cell format
    QHash<int, QString> formats;
    bool base1904 = false;
    // The offset in the Workbook stream of the first sheet's BOF, taken from the first BOUNDSHEET;
    // it stays -1 until one is seen.
    qint64 firstSheet = -1;
};

Failure readGlobals(const QByteArray &wb, Globals &g)
{
    Records recs(wb, 0);
    Record r;
    // The globals must open with a BOF record carrying the version and type words checked here.
    if (!recs.next(r) || r.type != RecBof || r.size < 4 || u16(r.data) != 0x0600 || u16(r.data + 2) != 0x0005)
        return {XlsError::Unreadable, "not a BIFF8 workbook stream"};
    SharedStrings sst;
    bool inSst = false;
    while (recs.next(r)) {
        // CONTINUE records extend the shared string table only right after the SST or another
        // CONTINUE; anywhere else they are ignored.
        if (r.type == RecContinue && inSst) {
            sst.addSegment(r);
            continue;
        }
        inSst = false;
        switch (r.type) {
        case RecEof:
            // Strings are parsed only once the whole table is gathered, since one string may span
            // several records.
            if (!sst.parse(g.strings))
                return {XlsError::Unreadable, "damaged shared string table"};
            if (g.firstSheet < 0)
                return {XlsError::Unreadable, "the workbook names no sheet"};
            return {XlsError::None, nullptr};
        case RecFilePass: return {XlsError::Protected, "the workbook is encrypted"};
        case RecDateMode:
            if (r.size >= 2)
                g.base1904 = u16(r.data) != 0;
            break;
        case RecFormat: {
            QString f;
            if (r.size >= 2 && recordString(r, 2, f))
                g.formats.insert(u16(r.data), f);
            break;
        }
        case RecXf:
            // XF records are appended in file order, so a record's position is the XF index cells
            // refer to.
            if (r.size >= 4)
                g.xfFormat.append(u16(r.data + 2));
            break;
        case RecBoundSheet:
            // Only the first sheet is ever read; its offset is the record's first four bytes.
            if (g.firstSheet < 0 && r.size >= 4)
                g.firstSheet = u32(r.data);
            break;
        case RecSst:
            sst.addSegment(r);
            inSst = true;
            break;
        default: break;
        }
    }
    return {XlsError::Unreadable, "the workbook globals have no end"};
}

// One cell value found in the sheet.
struct CellValue {
    int row = 0, col = 0;
    QString text;
};

// Calls visit for every value cell of the sheet at `from`; dims gets the
// sheet's declared size when it has one.
template <class Visit>
Failure readSheet(const QByteArray &wb, const Globals &g, qint64 from, int &dimRows, int &dimCols, Visit visit)
{
    // from is an offset read from the file, so it is range-checked before the walk.
    if (from < 0 || from >= wb.size())
        return {XlsError::Unreadable, "the first sheet lies outside the workbook"};
    Records recs(wb, from);
    Record r;
    if (!recs.next(r) || r.type != RecBof || r.size < 4 || u16(r.data) != 0x0600)
        return {XlsError::Unreadable, "the first sheet does not begin with BIFF8 BOF"};
    auto shown = [&](int xf, double v, bool integer) {
        // An XF index past the table falls back to format 0.
        const int fmt = xf < g.xfFormat.size() ? g.xfFormat[xf] : 0;
        // A format the workbook defines is judged by its text; only ids it does not define use
        // builtinKind's fixed list.
        const Shown kind = g.formats.contains(fmt) ? formatKind(g.formats.value(fmt)) : builtinKind(fmt);
        if (kind != Shown::Number)
            return dateText(v, kind, g.base1904);
        // An RK integer prints exactly; every other value goes through numberText.
        return integer ? QString::number(qint64(v)) : numberText(v);
    };
    int depth = 1; // charts and other substreams inside the sheet have their own BOF and EOF
    while (recs.next(r)) {
        const char *d = r.data;
        switch (r.type) {
        // Nested BOF and EOF pairs are counted, so an inner EOF does not end the sheet, and
        // records inside them are skipped.
        case RecBof: ++depth; continue;
        case RecEof:
            if (--depth == 0)
                return {XlsError::None, nullptr};
            continue;
        default: break;
        }
        if (depth != 1)
            continue;
        // Each value record starts with its row, column and XF index, two bytes each.
        switch (r.type) {
        case RecDimensions:
            if (r.size < 12)
                return {XlsError::Unreadable, "short DIMENSIONS record"};
            // Taken as the row count, capped at 2^30 to fit an int; the column count is the 16-bit
            // value at offset 10.
            dimRows = int(qMin<quint32>(u32(d + 4), 1u << 30));
            dimCols = u16(d + 10);
            break;
        case RecLabelSst: {
            if (r.size < 10)
                return {XlsError::Unreadable, "short LABELSST record"};
            const quint32 i = u32(d + 6);
            // The index comes from the file and is checked against the strings actually parsed,
            // which may be fewer than the table announced.
            if (i >= quint32(g.strings.size()))
                return {XlsError::Unreadable, "a cell names a string the table does not hold"};
            visit(CellValue{u16(d), u16(d + 2), g.strings[qsizetype(i)]});
            break;
        }
        case RecLabel:
        case RecRString: {
            QString s;
            if (r.size < 6 || !recordString(r, 6, s))
                return {XlsError::Unreadable, "damaged LABEL record"};
            visit(CellValue{u16(d), u16(d + 2), s});
            break;
        }
        case RecNumber: {
            if (r.size < 14)
                return {XlsError::Unreadable, "short NUMBER record"};
            double v;
            // The value is a little-endian double at offset 6, copied bit for bit.
            const quint64 bits = qFromLittleEndian<quint64>(d + 6);
            std::memcpy(&v, &bits, sizeof v);
            visit(CellValue{u16(d), u16(d + 2), shown(u16(d + 4), v, false)});
            break;
        }
        case RecRk: {
            if (r.size < 10)
                return {XlsError::Unreadable, "short RK record"};
            bool integer = false;
            const double v = rkValue(u32(d + 6), &integer);
            visit(CellValue{u16(d), u16(d + 2), shown(u16(d + 4), v, integer)});
            break;
        }
        case RecMulRk: {
            // Four bytes of row and first column lead the entries and two unread bytes follow
            // them; each entry in between is 6 bytes, XF index then RK value. An 18-byte record
            // holds (18-6)/6 = 2 entries.
            if (r.size < 6 || (r.size - 6) % 6 != 0)
                return {XlsError::Unreadable, "damaged MULRK record"};
            const int row = u16(d), first = u16(d + 2), n = (r.size - 6) / 6;
            for (int i = 0; i < n; ++i) {
                bool integer = false;
                const double v = rkValue(u32(d + 4 + 6 * i + 2), &integer);
                visit(CellValue{row, first + i, shown(u16(d + 4 + 6 * i), v, integer)});
            }
            break;
        }
        case RecBoolErr:
            if (r.size < 8)
                return {XlsError::Unreadable, "short BOOLERR record"};
            if (d[7] == 0) // a boolean; error values stay empty
                visit(CellValue{u16(d), u16(d + 2), quint8(d[6]) ? QStringLiteral("1") : QStringLiteral("0")});
            break;
        default: break;
        }
    }
    return {XlsError::Unreadable, "the first sheet has no end"};
}

} // namespace

XlsError readXls(const QByteArray &bytes, GridTable &out, QString *detail)
{
    // detail gets the English reason only when asked; the returned code is what importXls turns
    // into text.
    auto fail = [&](const Failure &f) {
        if (detail)
            *detail = QString::fromLatin1(f.detail);
        return f.why;
    };
    // The size cap applies to any caller of readXls, not only importXls.
    if (bytes.size() > MaxXlsBytes)
        return fail({XlsError::TooLarge, "the file is larger than a workbook may be"});
    Compound file(bytes);
    if (const char *why = file.open())
        return fail({XlsError::Unreadable, why});
    QByteArray wb;
    if (const char *why = file.stream(QStringLiteral("Workbook"), wb))
        return fail({XlsError::Unreadable, why});
    Globals g;
    if (const Failure f = readGlobals(wb, g); f.why != XlsError::None)
        return fail(f);

    // First pass: the sheet's size (declared, or from its cells).
    int dimRows = -1, dimCols = -1, maxRow = -1, maxCol = -1;
    // The first walk only tracks the largest row and column seen, for sheets without a DIMENSIONS
    // record.
    if (const Failure f = readSheet(wb, g, g.firstSheet, dimRows, dimCols, [&](const CellValue &c) {
            maxRow = qMax(maxRow, c.row);
            maxCol = qMax(maxCol, c.col);
        });
        f.why != XlsError::None)
        return fail(f);
    // A declared size wins over the cells; a sheet with no cells and no dimensions gives 0 rows
    // and 0 columns, so the table is just its header cell.
    const int rows = dimRows >= 0 ? dimRows : maxRow + 1;
    const int cols = dimCols >= 0 ? dimCols : maxCol + 1;
    // The table is the sheet plus a header row and column, so its size is checked with those
    // added.
    if (rows >= MaxGridRows || cols >= MaxGridCols || !GridTable::sizeAllowed(rows + 1, cols + 1))
        return fail({XlsError::TooLarge, "the sheet has too many cells"});

    // Second pass: the values inside that size.
    GridTable t(rows + 1, cols + 1);
    int ignored = 0;
    // The same walk again, now filling the table; cells past a declared size are dropped. Its
    // result is not checked because the first walk over the same bytes already succeeded.
    readSheet(wb, g, g.firstSheet, ignored, ignored, [&](const CellValue &c) {
        if (c.row < rows && c.col < cols)
            t.cell(c.row + 1, c.col + 1).text = c.text;
    });
    out = std::move(t);
    return XlsError::None;
}

bool importXls(const QString &path, GridTable &out, QString *error, const QString &shownName)
{
    // The message names shownName when given, else the path, in native separators.
    auto fail = [&](XlsError why) {
        if (error)
            *error = Text(why == XlsError::Protected  ? txt::XlsProtected
                          : why == XlsError::TooLarge ? txt::XlsTooLarge
                                                      : txt::XlsUnreadable)
                         .arg(QDir::toNativeSeparators(shownName.isEmpty() ? path : shownName));
        return false;
    };
    const QFileInfo fi(path);
    // A missing path or a directory is reported as unreadable.
    if (!fi.isFile())
        return fail(XlsError::Unreadable);
    if (fi.size() > MaxXlsBytes)
        return fail(XlsError::TooLarge);
    QFile f;
    if (files::openForReading(f, path))
        return fail(XlsError::Unreadable);
    // Reading one byte past the cap lets readXls report a file that grew past it after the size
    // check as too large.
    const XlsError why = readXls(f.read(MaxXlsBytes + 1), out);
    // On success out holds the table and error is left untouched.
    return why == XlsError::None || fail(why);
}

} // namespace zx::editors
