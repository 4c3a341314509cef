// How often LED-scale text is the very picture QPainter::drawText gives, on
// random cases (a plain program, not a timed benchmark): lines drawn at a
// point (zx::fonts::drawHintedLine, the clocks, timers and lunar calendars)
// and text in a rectangle (zx::fonts::drawHintedText, the table cells),
// word-wrapped or not, in every alignment (left, centre, right; top,
// middle, bottom), each drawn beside Qt's own picture of the same text in
// the same font, into an image of the same size, and compared pixel by
// pixel. The texts are words of the scripts Unicode knows (the common ones
// more often), mixes of them, digits and punctuation, combining marks,
// invisible format characters (blanks of no width, joiners, direction
// marks, embeddings and isolates), emoji sequences and Latin ligature
// pairs; the faces are the installed ones (a few of those the program and
// its tests use more often), at 8 to 48 pixels, with no decoration or with
// underline, strike-out, overline or several of them, bold or italic or
// both. Every case comes from the seed and its number alone, and nothing
// but Qt and the drawing functions goes into it, so a build of this source
// against another version of platform/fonts draws the same cases.
//
// Prints the share of cases equal to Qt's picture by path and decoration,
// over the cases of every seed given (--seed, any number of times; 1
// unless told). --results FILE writes how many pixels differ in each case,
// each line as soon as the case is drawn, so that the file of a drawing
// that fails holds the cases it reached. --drawn FILE (any number of times)
// reads this build's results from such files instead of drawing them.
// --earlier NAME=FILE (any number of times; the files of one name, one for
// each seed say, make one build) reads another build's results, adds its
// column to the table and lists each case equal there but not here. A case
// a build did not draw counts in none of its shares: the cases each build
// lost are named, with the line "# failed: ..." of its file that says how
// its drawing ended.
//
//   compare_text_pictures [--cases N] [--seed S ...] [--results FILE]
//                         [--drawn FILE ...] [--earlier NAME=FILE ...]
//                         [--list N] [--unequal N]
//   compare_text_pictures --case I [--seed S] [--pictures FOLDER]
//
// --list N lists at most N of the cases equal at an earlier build but not
// here (200), --unequal N the first N cases that differ from Qt's picture
// here (none); --case I describes one case and how many pixels differ, and
// --pictures writes its two pictures (I.ours.png, I.qt.png) into a folder.
// Exits with 3 when a case equal at an earlier build is not equal here,
// else with 1 when this build's results lack cases.
//
// The pictures are Qt's on an unscaled screen (the variables that scale a
// screen are cleared before Qt starts), where LED-scale text must be
// exactly Qt's own.
#include "platform/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace {

// Draws from a generator started at the seed and the case's number. The
// draws are done here, not by the standard distributions, whose results
// may differ between standard libraries.
class Draw {
public:
    Draw(quint64 seed, quint64 index) : m_gen(seed * 0x9E3779B97F4A7C15ull + index) {}
    int below(int n) { return n <= 1 ? 0 : int(m_gen() % quint64(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, size_t N>
    const T &pick(const T (&items)[N]) { return items[below(int(N))]; }
    template <typename T>
    const T &pick(const std::vector<T> &items) { return items[size_t(below(int(items.size())))]; }

private:
    std::mt19937_64 m_gen;
};

// Letters and combining marks of each script, from Qt's Unicode tables.
struct ScriptPool {
    std::vector<char32_t> letters, marks;
};

const std::map<int, ScriptPool> &scriptPools()
{
    static const std::map<int, ScriptPool> pools = [] {
        std::map<int, ScriptPool> out;
        for (char32_t c = 0x80; c <= 0x3FFFF; ++c) {
            const QChar::Script s = QChar::script(c);
            if (s <= QChar::Script_Common)
                continue;
            const QChar::Category cat = QChar::category(c);
            if (cat >= QChar::Letter_Uppercase && cat <= QChar::Letter_Other)
                out[int(s)].letters.push_back(c);
            else if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining)
                out[int(s)].marks.push_back(c);
        }
        for (auto it = out.begin(); it != out.end();)
            it = it->second.letters.empty() ? out.erase(it) : std::next(it);
        return out;
    }();
    return pools;
}

// Scripts of many signs, drawn more often than the others (Han twice).
const QChar::Script kCommonScripts[] = {
    QChar::Script_Latin,    QChar::Script_Han,      QChar::Script_Han,        QChar::Script_Arabic,
    QChar::Script_Hebrew,   QChar::Script_Cyrillic, QChar::Script_Greek,      QChar::Script_Devanagari,
    QChar::Script_Thai,     QChar::Script_Hangul,   QChar::Script_Hiragana,   QChar::Script_Katakana,
    QChar::Script_Bengali,  QChar::Script_Tamil,    QChar::Script_Malayalam,  QChar::Script_Khmer,
    QChar::Script_Armenian, QChar::Script_Georgian, QChar::Script_Ethiopic,   QChar::Script_Syriac,
};

// Characters of no width that a text may hold: blanks and joiners, marks of
// direction, embeddings, overrides and isolates and their ends, a soft
// hyphen, variation selectors, the combining grapheme joiner.
const char32_t kFormat[] = {0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D,
                            0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0x00AD, 0x2060, 0xFEFF, 0xFE0F,
                            0xFE0E, 0x034F, 0x061C, 0x180E};

const char *const kEmoji[] = {"👨‍👩‍👧", "👍🏽", "🇨🇳", "1️⃣", "❤️", "🏳️‍🌈", "😀", "👩🏿‍🔬", "☕", "✈️"};
const char *const kLigatures[] = {"fi", "fl", "ff", "ffi", "ffl", "ft", "Th", "st", "fj", "tt"};
const char *const kSymbols[] = {"¥", "€", "【", "】", "(", ")", "«", "»", "—", "…", "°C", "™", "%", ":", "-", ",",
                                "。", "，", "!", "?", "℃", "№", "§", "·"};
const char *const kLatinWords[] = {"Temp", "Wifi", "Office", "Hello", "OK", "Mon", "Total", "under", "price",
                                   "first", "flat", "Effect", "AV", "To", "Wave", "LED"};
const char *const kHanWords[] = {"价格", "温度", "星期三", "欢迎光临", "中文", "表", "十月", "折扣", "年月日"};

QString ucs4(char32_t c) { return QString::fromUcs4(&c, 1); }

QString word(Draw &d)
{
    const auto &pools = scriptPools();
    if (d.chance(15))
        return QString::fromUtf8(d.pick(kLatinWords));
    if (d.chance(10))
        return QString::fromUtf8(d.pick(kHanWords));
    QChar::Script script = d.pick(kCommonScripts);
    if (d.chance(40) || !pools.count(int(script))) {
        auto it = pools.begin();
        std::advance(it, d.below(int(pools.size())));
        script = QChar::Script(it->first);
    }
    const ScriptPool &pool = pools.at(int(script));
    QString w;
    const int n = d.between(1, 7);
    for (int i = 0; i < n; ++i) {
        if (script == QChar::Script_Latin && d.chance(80))
            w += QChar(char16_t((d.chance(20) ? u'A' : u'a') + d.below(26)));
        else
            w += ucs4(d.pick(pool.letters));
        if (d.chance(12))
            w += ucs4(!pool.marks.empty() && d.chance(70) ? d.pick(pool.marks) : char32_t(0x0301));
    }
    return w;
}

QString chunk(Draw &d)
{
    const int kind = d.below(100);
    if (kind < 45)
        return word(d);
    if (kind < 57) {
        QString digits;
        for (int i = d.between(1, 4); i > 0; --i)
            digits += QChar(char16_t(u'0' + d.below(10)));
        return digits;
    }
    if (kind < 67)
        return QString::fromUtf8(d.pick(kLigatures));
    if (kind < 79)
        return ucs4(d.pick(kFormat));
    if (kind < 87)
        return QString::fromUtf8(d.pick(kEmoji));
    return QString::fromUtf8(d.pick(kSymbols));
}

enum class Path { Line, WrappedCell, Cell };
const char *pathName(Path p) { return p == Path::Line ? "line" : p == Path::WrappedCell ? "cell wrapped" : "cell"; }

enum Decoration { Under = 1, Strike = 2, Over = 4 };
const char *decorationName(int d)
{
    static const char *const names[] = {"none",     "underline",          "strike-out",          "underline+strike-out",
                                        "overline", "underline+overline", "strike-out+overline", "all three"};
    return names[d & 7];
}

struct Case {
    int index = 0;
    Path path = Path::Line;
    QString family;
    int pixels = 12;
    int decoration = 0;
    bool bold = false, italic = false;
    int align = 0;
    QRect box;
    QString text;
};

const char *alignName(int a)
{
    const int h = a & Qt::AlignHorizontal_Mask, v = a & Qt::AlignVertical_Mask;
    static char buf[32];
    std::snprintf(buf, sizeof buf, "%s-%s", h == Qt::AlignLeft ? "left" : h == Qt::AlignRight ? "right" : "centre",
                  v == Qt::AlignTop ? "top" : v == Qt::AlignBottom ? "bottom" : "middle");
    return buf;
}

// The installed families as Qt names them, sorted.
QStringList installedFaces()
{
    QStringList faces;
    for (const QString &family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family))
            faces << family;
    faces.sort();
    return faces;
}

Case makeCase(quint64 seed, int index, const QStringList &faces)
{
    Draw d(seed, quint64(index));
    Case c;
    c.index = index;
    const int path = d.below(3);
    c.path = path == 0 ? Path::Line : path == 1 ? Path::WrappedCell : Path::Cell;
    // the faces the program and its tests draw in most, more often
    static const char *const favourites[] = {"WenQuanYi Zen Hei", "DejaVu Sans", "DejaVu Serif", "AR PL UKai CN",
                                             "DejaVu Sans Mono"};
    c.family = d.chance(40) ? QString::fromUtf8(d.pick(favourites)) : faces.value(d.below(int(faces.size())));
    c.pixels = d.between(8, 48);
    const int deco = d.below(100);
    c.decoration = deco < 25 ? 0 : deco < 50 ? Under : deco < 65 ? Strike : deco < 75 ? Over : 1 + d.below(7);
    c.bold = d.chance(30);
    c.italic = d.chance(20);
    static const int horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const int vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    c.align = d.pick(horizontal) | d.pick(vertical);
    const int chunks = d.between(1, 5);
    for (int i = 0; i < chunks; ++i) {
        if (i > 0) {
            const int sep = d.below(100);
            if (sep < 55)
                c.text += u' ';
            else if (sep < 60)
                c.text += QStringLiteral("  ");
            else if (sep < 63)
                c.text += c.path == Path::Line ? QChar(QChar::LineSeparator) : QChar(u'\n');
        }
        c.text += chunk(d);
    }
    // the cell's rectangle: from narrower than a word to wider than the text
    const int w = d.between(c.pixels, 14 * c.pixels), h = d.between(c.pixels, 5 * c.pixels);
    c.box = QRect(2 + d.below(3), 3 + d.below(3), w, h);
    return c;
}

QFont fontOf(const Case &c)
{
    QFont f(c.family);
    f.setPixelSize(c.pixels);
    f.setBold(c.bold);
    f.setItalic(c.italic);
    f.setUnderline(c.decoration & Under);
    f.setStrikeOut(c.decoration & Strike);
    f.setOverline(c.decoration & Over);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    return zx::fonts::withLedFallback(f);
}

// The number of pixels in which the picture differs from Qt's; the two
// pictures into `folder` when one is named.
int differing(const Case &c, const QString &folder = QString())
{
    const QFont f = fontOf(c);
    QImage ours, qts;
    if (c.path == Path::Line) {
        const qreal advance = QFontMetricsF(f).horizontalAdvance(c.text);
        const int w = qBound(40, int(advance) + 16, 3000), h = 3 * c.pixels + 8;
        const QPointF at(4, c.pixels * 2);
        ours = QImage(w, h, QImage::Format_RGB32);
        ours.fill(Qt::black);
        qts = ours.copy();
        QPainter a(&ours);
        a.setPen(Qt::green);
        zx::fonts::drawHintedLine(a, at, f, c.text);
        QPainter b(&qts);
        b.setPen(Qt::green);
        b.setFont(f);
        b.drawText(at, c.text);
    } else {
        const int flags = c.align | (c.path == Path::WrappedCell ? Qt::TextWordWrap : 0);
        ours = QImage(c.box.right() + 4, c.box.bottom() + 4, QImage::Format_RGB32);
        ours.fill(Qt::black);
        qts = ours.copy();
        QPainter a(&ours);
        a.setPen(Qt::green);
        a.setClipRect(c.box);
        zx::fonts::drawHintedText(a, c.box, flags, f, c.text);
        QPainter b(&qts);
        b.setPen(Qt::green);
        b.setClipRect(c.box);
        b.setFont(f);
        b.drawText(c.box, flags, c.text);
    }
    if (!folder.isEmpty()) {
        ours.save(QStringLiteral("%1/%2.ours.png").arg(folder).arg(c.index));
        qts.save(QStringLiteral("%1/%2.qt.png").arg(folder).arg(c.index));
    }
    int n = 0;
    for (int y = 0; y < ours.height(); ++y) {
        const auto *x = reinterpret_cast<const QRgb *>(ours.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(qts.constScanLine(y));
        for (int i = 0; i < ours.width(); ++i)
            n += x[i] != q[i];
    }
    return n;
}

QString escaped(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : char32_t(text.at(i).unicode());
        if (c > 0xFFFF)
            ++i;
        const QChar::Category cat = QChar::category(c);
        if (c < 0x20 || cat == QChar::Other_Format || cat == QChar::Separator_Line || cat == QChar::Mark_NonSpacing
            || cat == QChar::Other_NotAssigned)
            out += QStringLiteral("\\u{%1}").arg(quint32(c), 0, 16);
        else
            out += ucs4(c);
    }
    return out;
}

QString describe(const Case &c)
{
    QString s = QStringLiteral("#%1 %2, %3 %4 px%5%6, %7")
                    .arg(c.index)
                    .arg(QLatin1String(pathName(c.path)), c.family)
                    .arg(c.pixels)
                    .arg(c.bold ? QStringLiteral(" bold") : QString(), c.italic ? QStringLiteral(" italic") : QString(),
                         QLatin1String(decorationName(c.decoration)));
    if (c.path != Path::Line)
        s += QStringLiteral(", %1, %2x%3")
                 .arg(QLatin1String(alignName(c.align)))
                 .arg(c.box.width())
                 .arg(c.box.height());
    return s + QStringLiteral(": \"") + escaped(c.text) + u'"';
}

// One build's results: how many pixels differ in each case of each seed
// (-1: not drawn), and how its program ended where it failed.
struct Drawn {
    QString name;
    std::map<quint64, std::vector<int>> diff;
    std::map<quint64, QString> failed;
    int at(quint64 seed, int i) const { return diff.at(seed)[size_t(i)]; }
};

Drawn notDrawn(const QString &name, const std::vector<quint64> &seeds, int cases)
{
    Drawn d{name, {}, {}};
    for (quint64 seed : seeds)
        d.diff[seed].assign(size_t(cases), -1);
    return d;
}

// Reads a file --results wrote (any number of seeds, each from its "# seed"
// line on) into d: cases of other seeds or beyond `cases` are passed over.
// A line "# failed: ..." (tools/compare_text_pictures.sh adds one when the
// program failed) says how the drawing of that seed ended.
bool readResults(const QString &file, int cases, Drawn &d)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream s(&in);
    std::vector<int> *current = nullptr;
    quint64 seed = 0;
    bool seeds = false;
    while (!s.atEnd()) {
        const QString line = s.readLine();
        if (line.startsWith(QStringLiteral("# seed "))) {
            seed = line.mid(7).toULongLong();
            const auto it = d.diff.find(seed);
            current = it == d.diff.end() ? nullptr : &it->second;
            seeds = true;
        } else if (line.startsWith(QStringLiteral("# failed: "))) {
            if (current)
                d.failed[seed] = line.mid(10);
        } else if (current) {
            const QStringList f = line.split(u' ');
            bool ok = false, okDiff = false;
            const int i = f.value(0).toInt(&ok);
            const int n = f.value(1).toInt(&okDiff);
            if (ok && okDiff && i >= 0 && i < cases)
                (*current)[size_t(i)] = n;
        }
    }
    if (!seeds)
        std::fprintf(stderr, "%s: no \"# seed\" line\n", qPrintable(file));
    return seeds;
}

// The cases of a seed a build did not draw, as ranges ("9431-19999").
QString undrawn(const std::vector<int> &diff, int *count)
{
    QStringList ranges;
    *count = 0;
    for (size_t i = 0; i < diff.size();) {
        if (diff[i] >= 0) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < diff.size() && diff[j + 1] < 0)
            ++j;
        *count += int(j - i + 1);
        ranges << (i == j ? QStringLiteral("#%1").arg(i) : QStringLiteral("#%1 to #%2").arg(i).arg(j));
        i = j + 1;
    }
    return ranges.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char **argv)
{
    // an unscaled screen, whatever the environment says
    for (const char *v : {"QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                          "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QT_AUTO_SCREEN_SCALE_FACTOR"})
        qunsetenv(v);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes on faces without the tables of a script, once per face and
    // script drawn, say nothing about the comparison
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtWarningMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QGuiApplication app(argc, argv);
    int cases = 20000, list = 200, unequal = 0, only = -1;
    QString pictures;
    std::vector<quint64> seeds;
    QString resultsFile;
    QStringList drawnFiles;
    std::vector<std::pair<QString, QString>> earlierFiles; // name, file
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString a = args.at(i), next = args.value(i + 1);
        if (a == QStringLiteral("--cases") && i + 1 < args.size()) {
            cases = qMax(1, next.toInt());
            ++i;
        } else if (a == QStringLiteral("--seed") && i + 1 < args.size()) {
            if (const quint64 seed = next.toULongLong(); std::find(seeds.begin(), seeds.end(), seed) == seeds.end())
                seeds.push_back(seed);
            ++i;
        } else if (a == QStringLiteral("--results") && i + 1 < args.size()) {
            resultsFile = next;
            ++i;
        } else if (a == QStringLiteral("--drawn") && i + 1 < args.size()) {
            drawnFiles << next;
            ++i;
        } else if (a == QStringLiteral("--list") && i + 1 < args.size()) {
            list = next.toInt();
            ++i;
        } else if (a == QStringLiteral("--unequal") && i + 1 < args.size()) {
            unequal = next.toInt();
            ++i;
        } else if (a == QStringLiteral("--case") && i + 1 < args.size()) {
            only = qMax(0, next.toInt());
            ++i;
        } else if (a == QStringLiteral("--pictures") && i + 1 < args.size()) {
            pictures = next;
            ++i;
        } else if (a == QStringLiteral("--earlier") && i + 1 < args.size() && next.contains(u'=')) {
            earlierFiles.emplace_back(next.section(u'=', 0, 0), next.section(u'=', 1));
            ++i;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--cases N] [--seed S ...] [--results FILE] [--drawn FILE ...]"
                         " [--earlier NAME=FILE ...] [--list N] [--unequal N]\n"
                         "       %s --case I [--seed S] [--pictures FOLDER]\n",
                         argv[0], argv[0]);
            return 2;
        }
    }
    if (seeds.empty())
        seeds.push_back(1);
    // the earlier builds, in the order first named; the files of one name
    // (one for each seed, say) make one build's results
    std::vector<Drawn> earlier;
    for (const auto &[name, file] : earlierFiles) {
        auto it = std::find_if(earlier.begin(), earlier.end(), [&](const Drawn &d) { return d.name == name; });
        if (it == earlier.end())
            it = earlier.insert(earlier.end(), notDrawn(name, seeds, cases));
        if (!readResults(file, cases, *it)) {
            std::fprintf(stderr, "cannot read the results %s\n", qPrintable(file));
            return 1;
        }
    }

    const QStringList faces = installedFaces();
    if (only >= 0) {
        const Case c = makeCase(seeds.front(), only, faces);
        std::printf("%s: %d pixels differ\n", qPrintable(describe(c)), differing(c, pictures));
        return 0;
    }
    // this tree's results: drawn here, or read from the files of a drawing
    // before
    Drawn now = notDrawn(QStringLiteral("now"), seeds, cases);
    if (!drawnFiles.isEmpty()) {
        for (const QString &file : std::as_const(drawnFiles))
            if (!readResults(file, cases, now)) {
                std::fprintf(stderr, "cannot read the results %s\n", qPrintable(file));
                return 1;
            }
    } else {
        QFile out(resultsFile);
        if (!resultsFile.isEmpty() && !out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(resultsFile));
            return 1;
        }
        // each case is written once drawn, so that the file of a drawing
        // that fails holds the cases it reached
        const auto write = [&](const QByteArray &line) {
            if (resultsFile.isEmpty())
                return;
            out.write(line);
            out.flush();
        };
        for (quint64 seed : seeds) {
            write("# seed " + QByteArray::number(seed) + '\n');
            std::vector<int> &diff = now.diff[seed];
            for (int i = 0; i < cases; ++i) {
                diff[size_t(i)] = differing(makeCase(seed, i, faces));
                write(QByteArray::number(i) + ' ' + QByteArray::number(diff[size_t(i)]) + '\n');
            }
        }
    }

    // the table: cases and the share equal, per path and decoration, over
    // the cases each build drew
    struct Tally {
        int cases = 0;
        std::vector<int> equal, drawn; // now, then each earlier build
    };
    std::vector<const Drawn *> builds{&now};
    for (const Drawn &e : earlier)
        builds.push_back(&e);
    std::map<std::pair<int, int>, Tally> tallies;
    const auto count = [&](int path, int decoration, quint64 seed, int i) {
        Tally &t = tallies[{path, decoration}];
        t.equal.resize(builds.size());
        t.drawn.resize(builds.size());
        ++t.cases;
        for (size_t k = 0; k < builds.size(); ++k)
            if (const int n = builds[k]->at(seed, i); n >= 0) {
                ++t.drawn[k];
                t.equal[k] += n == 0;
            }
    };
    for (quint64 seed : seeds)
        for (int i = 0; i < cases; ++i) {
            const Case c = makeCase(seed, i, faces);
            count(int(c.path), c.decoration, seed, i);
            count(int(c.path), 8, seed, i);
            count(3, 8, seed, i);
        }
    QStringList seedNames;
    for (quint64 seed : seeds)
        seedNames << QString::number(seed);
    const bool severalSeeds = seeds.size() > 1;
    std::printf("%d cases from seed%s %s, %lld installed faces; the share equal to QPainter::drawText\n",
                cases * int(seeds.size()), severalSeeds ? "s" : "", qPrintable(seedNames.join(QStringLiteral(", "))),
                static_cast<long long>(faces.size()));
    std::printf("%-13s %-21s %6s", "path", "decoration", "cases");
    for (const Drawn *b : builds)
        std::printf(" %9s", qPrintable(b->name.left(9)));
    std::printf("\n");
    for (const auto &[key, t] : tallies) {
        const char *path = key.first == 3 ? "all" : pathName(Path(key.first));
        std::printf("%-13s %-21s %6d", path, key.second == 8 ? "all" : decorationName(key.second), t.cases);
        for (size_t k = 0; k < builds.size(); ++k)
            if (t.drawn[k] > 0)
                std::printf(" %8.2f%%", 100.0 * t.equal[k] / t.drawn[k]);
            else
                std::printf(" %9s", "-");
        std::printf("\n");
    }
    // the cases a build did not draw, and why
    bool nowFailed = false;
    for (const Drawn *b : builds)
        for (quint64 seed : seeds) {
            int lost = 0;
            const QString which = undrawn(b->diff.at(seed), &lost);
            const auto failed = b->failed.find(seed);
            if (lost == 0 && failed == b->failed.end())
                continue;
            nowFailed = nowFailed || b == &now;
            std::printf("\n%s, seed %llu: %s; %d cases lost (not drawn)%s%s\n", qPrintable(b->name),
                        static_cast<unsigned long long>(seed),
                        failed != b->failed.end() ? qPrintable(failed->second)
                        : lost == cases            ? "no results"
                                                   : "its results end early",
                        lost,
                        lost ? ": " : "", qPrintable(which));
        }
    const auto named = [&](quint64 seed, int i) {
        const QString d = describe(makeCase(seed, i, faces));
        return severalSeeds ? QStringLiteral("seed %1 %2").arg(seed).arg(d) : d;
    };
    if (unequal > 0) {
        std::printf("\nunequal now:\n");
        int shown = 0;
        for (quint64 seed : seeds)
            for (int i = 0; i < cases && shown < unequal; ++i)
                if (now.at(seed, i) > 0) {
                    std::printf("  %s (%d pixels differ)\n", qPrintable(named(seed, i)), now.at(seed, i));
                    ++shown;
                }
    }
    int worseTotal = 0;
    for (const Drawn &e : earlier) {
        std::vector<std::pair<quint64, int>> worse;
        int gained = 0;
        for (quint64 seed : seeds)
            for (int i = 0; i < cases; ++i) {
                if (e.at(seed, i) == 0 && now.at(seed, i) > 0)
                    worse.emplace_back(seed, i);
                gained += e.at(seed, i) > 0 && now.at(seed, i) == 0;
            }
        worseTotal += int(worse.size());
        std::printf("\nequal at %s but not now: %zu\n", qPrintable(e.name), worse.size());
        for (size_t k = 0; k < worse.size() && int(k) < list; ++k)
            std::printf("  %s (%d pixels differ)\n", qPrintable(named(worse[k].first, worse[k].second)),
                        now.at(worse[k].first, worse[k].second));
        std::printf("equal now but not at %s: %d\n", qPrintable(e.name), gained);
    }
    return worseTotal > 0 ? 3 : nowFailed ? 1 : 0;
}
