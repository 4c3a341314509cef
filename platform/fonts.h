#pragma once
// Font set-up: the Chinese faces named in projects and forms map to the
// installed WenQuanYi Zen Hei; LED-scale text is drawn without anti-aliasing;
// installed families go by one name whatever the desktop's language.
#include <QFont>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

#include <list>
#include <optional>
#include <utility>

class QPainter;
class QPointF;
class QRectF;

namespace zx::fonts {

// Installs the face substitutions once (safe to call again).
void installSubstitutions();
// A font for drawing at LED scale: no anti-aliasing, no hinting surprises;
// a family that is not installed gives the default Chinese face. Characters
// the face lacks are drawn as withLedFallback() says.
QFont ledFont(const QString &family, int pixelSize, bool bold = false, bool italic = false, bool underline = false);
// The default Chinese face of the program.
QString defaultChineseFace();
// The families LED-scale text in `family` is drawn with: the face, then the
// shipped Chinese face for the characters the face lacks. The face the font
// configuration would fall back to depends on the desktop's language and on
// whatever else is installed; this way a Latin face shows its Chinese the
// same on every desktop. Characters neither face holds still go to the font
// configuration's choice.
QStringList ledFamilies(const QString &family);
// f with the families ledFamilies() gives its family.
QFont withLedFallback(QFont f);

// The installed font families as the program lists and stores them, sorted,
// each once. Names that stand for whatever the desktop picks (Qt's "Sans
// Serif", "Serif" and "Monospace") are not families and are left out. A
// family with names in several languages goes by its English name (by the
// name of its first language when it has no English one), so
// the list is the same on a Chinese desktop, where Qt itself lists
// WenQuanYi Zen Hei as 文泉驿正黑, and on any other. Reads the installed
// fonts anew.
QStringList installedFamilies();
// The name installedFamilies() gives the installed family that is called
// `name` in some language ("文泉驛正黑" gives "WenQuanYi Zen Hei"); "" when
// no installed family has that name (names are compared exactly).
QString storedFamilyName(const QString &name);
// True when an installed family has that name in some language, also in the
// "Family [Foundry]" form of the font list.
bool isInstalledFamily(const QString &name);
// Adds the fonts of a file to the program's own fonts (not the system's) and
// returns the names installedFamilies() gives its families, in the file's
// order; empty when the file holds no font that could be added.
QStringList addFontFile(const QString &file);
// Counts the changes addFontFile made to the fonts there are: what was
// measured in an earlier count may measure otherwise now.
int fontSetVersion();

// A copy of f that equals f and shares nothing with it. A font holds the
// faces Qt loaded to measure or draw it for as long as it or a copy of it
// lives, and Qt goes through every face in use each time it loads another
// once a few hundred are loaded: a font kept in a store of answers (as a key
// or as an answer) is such a copy, and an answer handed out is one again, so
// the store keeps no face in use.
QFont unloadedCopy(const QFont &f);
// f as the key of answers about it: without faces (unloadedCopy) and without
// the lines under, over and through the text, which change no measure and
// load no face of their own, so that the fonts of a face, size and style
// share the answers whatever their lines. The keys of one font share one
// description, however many texts and stores they key (a key is never
// measured or drawn with, which would load faces into all of them).
QFont answerKey(const QFont &f);
// A text in a font as the key of answers about it (a width, where the
// hinting changes), shared like answerKey's.
struct TextInFont {
    TextInFont(const QFont &f, const QString &t) : font(answerKey(f)), text(t) {}
    QFont font;
    QString text;
    bool operator==(const TextInFont &) const = default;
};
inline size_t qHash(const TextInFont &key, size_t seed = 0) { return qHashMulti(seed, key.font, key.text); }

// Answers looked up once per question while the fonts there are stay the
// same: emptied when addFontFile changes them. At most `bound` answers are
// kept (a running clock asks about ever new texts): a new one takes the
// place of the answer used least recently, so the answers in use stay
// however many others come and go. Safe to use from several threads.
template <typename Key, typename Value>
class FontSetCache {
public:
    explicit FontSetCache(qsizetype bound) : m_bound(qMax<qsizetype>(1, bound)) {}
    std::optional<Value> find(const Key &key)
    {
        QMutexLocker guard(&m_lock);
        renew();
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return std::nullopt;
        m_order.splice(m_order.end(), m_order, *it);
        return (*it)->second;
    }
    void insert(const Key &key, const Value &value)
    {
        QMutexLocker guard(&m_lock);
        renew();
        if (const auto it = m_index.constFind(key); it != m_index.constEnd()) {
            (*it)->second = value;
            m_order.splice(m_order.end(), m_order, *it);
            return;
        }
        if (m_index.size() >= m_bound) {
            m_index.remove(m_order.front().first);
            m_order.pop_front();
        }
        m_order.emplace_back(key, value);
        m_index.insert(key, std::prev(m_order.end()));
    }
    // The answer kept for `key`, or the one `make()` gives, kept from then
    // on. `make` runs without the lock held (it may ask other stores), so two
    // threads asking the same at once may both make it.
    template <typename Make>
    Value value(const Key &key, Make &&make)
    {
        if (std::optional<Value> known = find(key))
            return std::move(*known);
        Value made = make();
        insert(key, made);
        return made;
    }

private:
    void renew()
    {
        if (m_version != fontSetVersion()) {
            m_index.clear();
            m_order.clear();
            m_version = fontSetVersion();
        }
    }
    using Order = std::list<std::pair<Key, Value>>;
    QMutex m_lock;
    Order m_order; // the answer used least recently first
    QHash<Key, typename Order::iterator> m_index;
    int m_version = fontSetVersion();
    qsizetype m_bound;
};

// LED-scale text must come out as the same picture whatever screen prepared
// it. Qt leaves the hinting of a font that has no preference of its own to
// the font configuration, face by face, but drops all hinting once any
// screen is scaled (a scale factor, or a font resolution other than 96 dots
// per inch), and the glyphs change shape. What follows gives every piece of
// such text the hinting the font configuration gives the face that draws
// it, as a fixed preference: the picture an unscaled screen draws, on any
// screen. A font with a hinting preference of its own keeps it.

// The hinting the font configuration gives a face at a pixel size (its
// hinting styles slight, medium and full; medium and full draw the same
// glyphs without anti-aliasing).
QFont::HintingPreference configuredHinting(const QString &family, double pixelSize, bool bold = false,
                                           bool italic = false);

// A stretch of a text that faces of one hinting draw, and the font to draw it
// with. A character is drawn by the first of f's families that holds it, any
// other by the face the text layout falls back to (or as a box, where no
// face can show it).
struct HintedRun {
    int from = 0;
    int length = 0;
    QFont font;
};
// The text cut where that hinting changes: one run for a text that one
// hinting draws, also for an empty one. Point sizes count at 96 dots per inch.
QVector<HintedRun> hintedRuns(const QFont &f, const QString &text);
// The font for a text that one hinting draws (a single character, say); for
// a text that needs two or more, the hinting of f's own face.
QFont hintedFont(const QFont &f, const QString &text = QString());

// One line of text with the left end of its baseline at `baseline`, each run
// in its own hinting: otherwise as QPainter::drawText draws it at a point
// (the text direction from the painter, the line laid out whole, each face's
// own underline).
void drawHintedLine(QPainter &p, const QPointF &baseline, const QFont &f, const QString &text);
// Its advance, as QFontMetricsF::horizontalAdvance measures it.
qreal hintedAdvance(const QFont &f, const QString &text);
// Text in a rectangle with the flags of QPainter::drawText (word wrap,
// horizontal and vertical alignment; clipped to the rectangle), each run in
// its own hinting: otherwise as QPainter::drawText draws it (the text
// direction from the painter, left and right alignment as it reads them).
void drawHintedText(QPainter &p, const QRectF &r, int flags, const QFont &f, const QString &text);

} // namespace zx::fonts
