#include "platform/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cmath>
#include <memory>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

namespace zx::fonts {

namespace {

// HarfBuzz shapes all text in the language of the locale the process has
// the first time it is asked for its default language, and keeps it. The
// language picks among the forms a face has for a character: Noto Sans CJK
// SC draws 迎 and 临 in their Traditional forms under zh_TW. Asked while
// the program starts, before main() sets the desktop's locale, it is the C
// locale's, no language at all: each face draws its own forms, under every
// desktop language. (Looked up in the process, where Qt's text shaping
// brought HarfBuzz in.)
const bool shapingLanguageFixed = [] {
    using DefaultLanguage = const void *(*)();
    if (const auto language = reinterpret_cast<DefaultLanguage>(dlsym(RTLD_DEFAULT, "hb_language_get_default")))
        language();
    return true;
}();

} // namespace

QString defaultChineseFace() { return QStringLiteral("WenQuanYi Zen Hei"); }

void installSubstitutions()
{
    // once, also when fonts are made on several threads at a time
    static const bool done = [] {
        const QStringList song = {QStringLiteral("宋体"), QStringLiteral("宋體"), QStringLiteral("SimSun"),
                                  QStringLiteral("新宋体"), QStringLiteral("NSimSun")};
        for (const QString &face : song)
            QFont::insertSubstitution(face, defaultChineseFace());
        return true;
    }();
    Q_UNUSED(done);
}

QFont ledFont(const QString &family, int pixelSize, bool bold, bool italic, bool underline)
{
    installSubstitutions();
    // A face that no installed family has ("System", a Song name, none at
    // all) is drawn in the shipped face: the face fontconfig would choose for
    // it depends on the desktop's language and on whatever else is installed.
    QFont f;
    f.setFamilies(ledFamilies(isInstalledFamily(family) ? family : defaultChineseFace()));
    f.setPixelSize(qMax(1, pixelSize));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

namespace {

// Every family name of the installed fonts, in any language, to the name the
// program gives that family. Fontconfig puts the names of the desktop's
// language first (and Qt lists a family by its first name), so the stored
// name is chosen by language instead: a font's names come in groups, one per
// language, each group in the font's own order; the n-th name of a group
// stands for the same family as the n-th English name.
QHash<QString, QString> readFamilyNames()
{
    QHash<QString, QString> own;       // names that are stored as they are
    QHash<QString, QString> translated; // names of another language
    FcPattern *any = FcPatternCreate();
    FcObjectSet *fields = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, static_cast<char *>(nullptr));
    FcFontSet *set = any && fields ? FcFontList(nullptr, any, fields) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        QMap<QString, QStringList> byLanguage;
        FcChar8 *value = nullptr;
        for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &value) == FcResultMatch; ++k) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(value));
            FcChar8 *lang = nullptr;
            const QString language = FcPatternGetString(set->fonts[i], FC_FAMILYLANG, k, &lang) == FcResultMatch
                                         ? QString::fromUtf8(reinterpret_cast<const char *>(lang))
                                         : QString();
            byLanguage[language] << name;
        }
        if (byLanguage.isEmpty())
            continue;
        const QString base = byLanguage.contains(QStringLiteral("en")) ? QStringLiteral("en") : byLanguage.firstKey();
        const QStringList stored = byLanguage.value(base);
        for (auto it = byLanguage.cbegin(); it != byLanguage.cend(); ++it)
            for (qsizetype n = 0; n < it->size(); ++n) {
                if (it.key() == base)
                    own.insert(it->at(n), it->at(n));
                else if (!translated.contains(it->at(n)))
                    translated.insert(it->at(n), stored.at(std::min(n, stored.size() - 1)));
            }
    }
    if (set)
        FcFontSetDestroy(set);
    if (fields)
        FcObjectSetDestroy(fields);
    if (any)
        FcPatternDestroy(any);
    // A name that some family stores as it is never stands for another.
    for (auto it = translated.cbegin(); it != translated.cend(); ++it)
        if (!own.contains(it.key()))
            own.insert(it.key(), it.value());
    return own;
}

QMutex familyNameLock;
QHash<QString, QString> familyNameTable;
bool familyNameTableRead = false;

// The table read once, or anew when `fresh`.
QHash<QString, QString> familyNames(bool fresh)
{
    QMutexLocker lock(&familyNameLock);
    if (fresh || !familyNameTableRead) {
        familyNameTable = readFamilyNames();
        familyNameTableRead = true;
    }
    return familyNameTable;
}

// Qt tells apart families of one name from several foundries as
// "Family [Foundry]".
const QRegularExpression &withFoundry()
{
    static const QRegularExpression re(QStringLiteral("^(.*) (\\[[^\\]]*\\])$"));
    return re;
}

} // namespace

QStringList installedFamilies()
{
    const QHash<QString, QString> stored = familyNames(true);
    QStringList list;
    for (const QString &family : QFontDatabase::families()) {
        QString name = stored.value(family);
        if (name.isEmpty()) {
            const QRegularExpressionMatch m = withFoundry().match(family);
            const QString base = m.hasMatch() ? stored.value(m.captured(1)) : QString();
            // a name the font configuration does not list is one of Qt's
            // generic names, whose face follows the desktop
            if (base.isEmpty())
                continue;
            name = base + u' ' + m.captured(2);
        }
        list << name;
    }
    list.sort();
    list.removeDuplicates();
    return list;
}

QString storedFamilyName(const QString &name)
{
    if (name.isEmpty())
        return {};
    return familyNames(false).value(name);
}

bool isInstalledFamily(const QString &name)
{
    if (!storedFamilyName(name).isEmpty())
        return true;
    const QRegularExpressionMatch m = withFoundry().match(name);
    return m.hasMatch() && !storedFamilyName(m.captured(1)).isEmpty();
}

namespace {
std::atomic<int> fontSet{0};
} // namespace

int fontSetVersion() { return fontSet.load(); }

QFont unloadedCopy(const QFont &f)
{
    // A change gives the copy a description of its own, without the faces f
    // holds (a setter that changes nothing leaves it shared); the size, and
    // what counts as set, are then put back.
    QFont copy(f);
    if (f.pixelSize() > 0) {
        copy.setPixelSize(f.pixelSize() + 1);
        copy.setPixelSize(f.pixelSize());
    } else {
        copy.setPointSizeF(f.pointSizeF() + 1);
        copy.setPointSizeF(f.pointSizeF());
    }
    copy.setResolveMask(f.resolveMask());
    return copy;
}

QStringList addFontFile(const QString &file)
{
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0)
        return {};
    ++fontSet;
    // Qt hands the file's fonts to fontconfig too, so the names are read anew.
    const QHash<QString, QString> stored = familyNames(true);
    QStringList names;
    for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
        const QString name = stored.value(family, family);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

namespace {

// What a hinting query asks, as the key of the answers already had: every
// measure of clock, timer and lunar text asks, so the key is not text made
// for each question.
struct HintingQuery {
    QString family;
    double pixelSize = 0;
    bool bold = false;
    bool italic = false;
    bool operator==(const HintingQuery &) const = default;
};

size_t qHash(const HintingQuery &q, size_t seed = 0)
{
    return qHashMulti(seed, q.family, q.pixelSize, q.bold, q.italic);
}

} // namespace

QFont::HintingPreference configuredHinting(const QString &family, double pixelSize, bool bold, bool italic)
{
    static FontSetCache<HintingQuery, QFont::HintingPreference> known(4096);
    return known.value(HintingQuery{family, pixelSize, bold, italic}, [&] {
        // The query Qt's own font set-up makes: the face at its pixel size, the
        // configuration's substitutions and defaults, then the best match; a
        // match without a hinting style counts as full hinting.
        QFont::HintingPreference pref = QFont::PreferFullHinting;
        if (FcPattern *pattern = FcPatternCreate()) {
            const QByteArray name = family.toUtf8();
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData()));
            FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
            FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
                int style = FC_HINT_FULL;
                if (FcPatternGetInteger(match, FC_HINT_STYLE, 0, &style) != FcResultMatch)
                    style = FC_HINT_FULL;
                pref = style == FC_HINT_NONE   ? QFont::PreferNoHinting
                     : style == FC_HINT_SLIGHT ? QFont::PreferVerticalHinting
                                               : QFont::PreferFullHinting;
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        return pref;
    });
}

QStringList ledFamilies(const QString &family)
{
    installSubstitutions();
    if (family.isEmpty() || family == defaultChineseFace())
        return {defaultChineseFace()};
    return {family, defaultChineseFace()};
}

QFont withLedFallback(QFont f)
{
    f.setFamilies(ledFamilies(f.family()));
    return f;
}

namespace {

double pixelsOf(const QFont &f) { return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0; }

// f in that hinting. The fonts drawn lately are kept: a font that lives on
// keeps the faces Qt found for it, also those of the characters it falls
// back for, which Qt otherwise drops from its cache once no font holds them,
// and then looks up again face by face for the next text (with many faces
// installed, a tenth of a second for a letter no face holds). Only the
// sixteen drawn last (a screen of areas, each in a face and the shipped
// Chinese face) are kept, and no other store keeps a face loaded (the faces'
// stores keep what each face holds, not the face): once Qt's cache holds 256
// faces, Qt goes through all of them each time it loads another and lets go
// only of those no font holds, so every face kept in use makes each new
// font dearer and stays in memory with its file (a project whose every area
// has a font of its own).
QFont withHinting(const QFont &f, QFont::HintingPreference h)
{
    static FontSetCache<QFont, QFont> kept(16);
    QFont g(f);
    g.setHintingPreference(h);
    // A size in points measures after the resolution of the device the font
    // was made for, which fonts do not compare by: only sizes in pixels, as
    // the areas' are, are kept.
    if (g.pixelSize() <= 0)
        return g;
    return kept.value(g, [&] { return g; });
}

// The family of the face a glyph run of a text layout is drawn in; "" for
// the boxes Qt draws where no face can show a character. A box carries an
// empty font description (its pixel size is -1), and QRawFont::familyName()
// reads the first of its families without looking whether there is one.
QString drawnFamily(const QRawFont &raw)
{
    return raw.isValid() && raw.pixelSize() > 0 ? raw.familyName() : QString();
}

// Scripts that Qt draws only in a face with OpenType tables for them: a face
// that holds a character of one but cannot shape it leaves it to another face
// or to a box.
bool shapedByOpenType(char32_t c)
{
    const QChar::Script s = QChar::script(c);
    return (s >= QChar::Script_Syriac && s <= QChar::Script_Sinhala) || s == QChar::Script_Khmer
        || s == QChar::Script_Nko;
}

// f without the lines under, over and through the text, which are drawn
// apart (drawDecorations).
QFont undecorated(QFont f)
{
    f.setUnderline(false);
    f.setOverline(false);
    f.setStrikeOut(false);
    return f;
}

// The character at `i` of a text (a surrogate pair is one) and how many
// units of the text it takes.
char32_t codePointAt(const QString &text, qsizetype i, int &units)
{
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    units = pair ? 2 : 1;
    return pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : char32_t(text.at(i).unicode());
}

// A line separator in a text drawn at a point is a blank of no width that
// QPainter draws nothing for, and the text goes on on the same line; a text
// layout breaks the line there. A form feed is that same blank (drawn as
// nothing, of no width, white space between the directions around it)
// without the break.
QString asOneLine(QString text)
{
    text.replace(QChar::LineSeparator, QChar(0x0C));
    return text;
}

// Whether Qt draws in a family (an installed one, or one it substitutes),
// and whether every style of it scales smoothly; looked up once per name.
struct FamilyFacts {
    bool drawn = false;
    bool scalable = false;
};

FamilyFacts familyFacts(const QString &family)
{
    static FontSetCache<QString, FamilyFacts> known(1024);
    return known.value(family, [&] {
        FamilyFacts facts;
        facts.drawn = QFontDatabase::hasFamily(family) || !QFont::substitutes(family).isEmpty();
        const QStringList styles = QFontDatabase::styles(family);
        facts.scalable = !styles.isEmpty() && std::all_of(styles.cbegin(), styles.cend(), [&](const QString &style) {
            return QFontDatabase::isSmoothlyScalable(family, style);
        });
        return facts;
    });
}

// A face one of a font's families stands for: its family, and how to load
// it to tell the characters it holds (the font of the text for its first
// face, which Qt finds for that font; `alone`, the face without others to
// fall back to, for the others). It keeps no face loaded: every face kept
// loaded makes each face Qt loads after it dearer (see withHinting) and
// keeps its file mapped, and a project whose areas each have a face of their
// own meets hundreds. What it holds is kept per block of characters
// (holds()), tagged by `id`.
struct Face {
    QString family;
    quint64 id = 0;
    bool own = false;
    QFont alone;
};

quint64 newFaceId()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// The characters of a block of 256 that a face holds.
struct FaceBlock {
    quint64 face = 0;
    char32_t block = 0;
    bool operator==(const FaceBlock &) const = default;
};

size_t qHash(const FaceBlock &b, size_t seed = 0) { return qHashMulti(seed, b.face, b.block); }

// Whether `face` holds c, as QRawFont::supportsCharacter() of the face
// loaded says. The answers for the 256 characters of c's block are had at
// once and kept (those of the last 8192 blocks asked about), so a face is
// loaded only for a block not asked about lately, into `loaded` (the face,
// once loaded, for the other characters of the text: `f` is the font of
// the text).
bool holds(const Face &face, char32_t c, std::optional<QRawFont> &loaded, const QFont &f)
{
    static FontSetCache<FaceBlock, std::bitset<256>> known(8192);
    const FaceBlock key{face.id, c >> 8};
    const std::bitset<256> block = known.value(key, [&] {
        // (a copy of `alone`, which would hold the face it loads)
        if (!loaded)
            loaded = QRawFont::fromFont(face.own ? f : unloadedCopy(face.alone));
        std::bitset<256> held;
        for (char32_t k = 0; k < 256; ++k)
            held[k] = loaded->supportsCharacter(uint((key.block << 8) | k));
        return held;
    });
    return block[c & 0xFF];
}

// The face Qt finds for a font of one family (for a font none of whose
// families Qt draws in, the face it falls back to). It follows the family
// and the style; the size only where a face does not scale smoothly (bitmap
// sizes), so a face that does is looked up at one size for all: a new size
// costs no face of its own. The faces of the last 1024 styles are kept.
Face foundFace(const QFont &one, bool scalable)
{
    static FontSetCache<QFont, Face> known(1024);
    QFont probe = answerKey(one);
    if (scalable)
        probe.setPixelSize(16);
    return known.value(probe, [&] {
        // with no faces to fall back to, Qt finds the face without the list
        // of those; loaded here for its family only
        QFont alone = unloadedCopy(probe);
        alone.setStyleStrategy(QFont::StyleStrategy(alone.styleStrategy() | QFont::NoFontMerging));
        const QString family = QRawFont::fromFont(alone).familyName();
        return Face{family, newFaceId(), false, unloadedCopy(alone)};
    });
}

// The faces f's families stand for, in order (Qt passes over a family that is
// neither installed nor substituted). Like each face, they follow the
// families and the style, and the size only where a family does not scale
// smoothly: looked up once for all the sizes of a face (a project of a few
// faces at many sizes), those of the last 1024 faces and styles kept.
QVector<Face> facesOf(const QFont &f)
{
    static FontSetCache<QFont, QVector<Face>> known(1024);
    QVector<std::pair<QString, FamilyFacts>> drawn;
    bool scalable = true;
    for (const QString &family : f.families())
        if (const FamilyFacts facts = familyFacts(family); facts.drawn) {
            drawn.append({family, facts});
            scalable = scalable && facts.scalable;
        }
    QFont key = answerKey(f);
    if (scalable && !drawn.isEmpty())
        key.setPixelSize(16);
    if (const auto faces = known.find(key))
        return *faces;
    QVector<Face> faces;
    QStringList drawing;
    const auto add = [&](const Face &face) {
        if (drawing.contains(face.family))
            return;
        drawing << face.family;
        faces.append(face);
    };
    for (const auto &[family, facts] : std::as_const(drawn)) {
        if (faces.isEmpty()) {
            // the first family Qt draws in is the one of f's own first face
            add({QRawFont::fromFont(f).familyName(), newFaceId(), true, QFont()});
        } else {
            QFont one(f);
            one.setFamilies({family});
            add(foundFace(one, facts.scalable));
        }
    }
    if (faces.isEmpty())
        add(foundFace(f, false));
    known.insert(key, faces);
    return faces;
}

// A stretch of a text that one hinting draws.
struct HintingCut {
    int from = 0;
    int length = 0;
    QFont::HintingPreference hinting = QFont::PreferDefaultHinting;
};

// The hinting of each character of a text: that of the first of f's
// families that holds it, else that of the face the text layout falls back
// to for it where it stands in the text (f's own for a box). Characters of
// no script of their own (digits, blanks, punctuation, marks) go with the
// script before them, and after a script that only a face with OpenType
// tables for it draws, that face draws them too.
QVector<QFont::HintingPreference> characterHinting(const QFont &f, const QString &text)
{
    const QVector<Face> faces = facesOf(f);
    QVector<std::optional<QRawFont>> loaded(faces.size());
    // a face's hinting is looked up when a character is drawn in it (the
    // shipped Chinese face's, say, only for a text with Chinese in it)
    const auto hintingOf = [&](const QString &family) {
        return configuredHinting(family, pixelsOf(f), f.bold(), f.italic());
    };
    const QFont::HintingPreference own = hintingOf(faces.first().family);
    QVector<QFont::HintingPreference> out(text.size(), own);
    std::unique_ptr<QTextLayout> layout;
    // (those scripts are all in the Basic Multilingual Plane)
    const bool shaped = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return shapedByOpenType(c.unicode()); });
    for (int i = 0; i < text.size();) {
        int n = 1;
        const char32_t c = codePointAt(text, i, n);
        const Face *holder = nullptr;
        if (!shapedByOpenType(c) && !(shaped && QChar::script(c) <= QChar::Script_Common))
            for (qsizetype k = 0; k < faces.size() && !holder; ++k)
                if (holds(faces[k], c, loaded[k], f))
                    holder = &faces[k];
        QFont::HintingPreference h = own;
        if (holder) {
            h = holder == &faces.first() ? own : hintingOf(holder->family);
        } else {
            if (!layout) {
                // the face a character falls back to does not hang on the
                // hinting; in f's own the layout shares Qt's faces with the
                // drawing of f's own runs
                layout = std::make_unique<QTextLayout>(asOneLine(text), withHinting(f, own));
                QTextOption one;
                one.setWrapMode(QTextOption::NoWrap);
                layout->setTextOption(one);
                layout->beginLayout();
                layout->createLine();
                layout->endLayout();
            }
            const QList<QGlyphRun> runs = layout->glyphRuns(i, n);
            const QString drawn = runs.isEmpty() ? QString() : drawnFamily(runs.first().rawFont());
            if (!drawn.isEmpty())
                h = hintingOf(drawn);
        }
        for (int k = 0; k < n; ++k)
            out[i + k] = h;
        i += n;
    }
    return out;
}

// Formats that give each run its hinting, for a text layout in f.
QList<QTextLayout::FormatRange> hintingFormats(const QVector<HintedRun> &runs)
{
    QList<QTextLayout::FormatRange> formats;
    for (const HintedRun &run : runs) {
        QTextLayout::FormatRange range;
        range.start = run.from;
        range.length = run.length;
        range.format.setFontHintingPreference(run.font.hintingPreference());
        formats.append(range);
    }
    return formats;
}

// One line of text laid out whole, as QPainter lays out text it draws at a
// point: the direction from the painter, from the left end on. The layout's
// text is asOneLine() of the text. A character drawn as nothing (a line
// feed, form feed, carriage return or paragraph separator) ends a format,
// so that the glyphs after it start an item of the layout: the positions
// QTextLine::glyphRuns() gives glyphs after such a character in the same
// item are off by its glyph's advance. Without runs, the layout has no
// formats: Qt's own.
void layOutLine(QTextLayout &layout, const QVector<HintedRun> &runs, Qt::LayoutDirection direction)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    const QString &text = layout.text();
    for (QTextLayout::FormatRange range : hintingFormats(runs)) {
        const int end = range.start + range.length;
        for (int i = range.start; i + 1 < end; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c == u'\n' || c == 0x0C || c == u'\r' || c == QChar::ParagraphSeparator) {
                range.length = i + 1 - range.start;
                formats.append(range);
                range.start = i + 1;
            }
        }
        range.length = end - range.start;
        formats.append(range);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

// The lines under, over and through a line of text, drawn as QPainter draws
// them. Qt splits a line into items (runs of one script, one direction and
// one embedding level) and an item into stretches of the glyphs one face
// draws, in the order of the item's glyphs: from the left in a
// left-to-right item, from the right in a right-to-left one. Each stretch
// has a line from the pixel its pen starts in to the one it ends in, with
// its face's position and thickness, also a stretch of glyphs of no width
// (a blank of no width, a joiner, a mark of direction, which another face
// may draw; a soft hyphen within a line, which Qt draws as nothing). A line
// broken at a soft hyphen ends in a hyphen: the last glyph of its item, a
// stretch of its own where its face is not that of the glyphs before it.
// The line's origin is on a 64th of a pixel. Text in a rectangle joins
// underlines: an underline that starts where the one drawn before it ends
// is one with it, at the lowest of their positions and in the thickest of
// their thicknesses; text at a point draws each on its own.
//
// A line laid out in the faces' hinting has items of its own, cut where the
// hinting changes. So the items and stretches are read from `qts`, the line
// of Qt's own layout of the text (one format) that holds the same
// characters, and where their glyphs stand from `line`: the n-th stretch of
// Qt's line is the glyphs of the same face next in ours. Qt's unwrapped
// line shows no hyphen: the one that ours shows joins its stretch there.
struct DecorationLine {
    qreal x1, x2, y, width;
};

// A stretch of glyphs of one face in a line of a text layout, where its pen
// starts and ends, and the item it belongs to.
struct Stretch {
    qreal left = 0, right = 0;
    QRawFont face;
    qreal itemLeft = 0, itemRight = 0; // the extent of its item
    bool rightToLeft = false;
    QList<quint32> glyphs;
    Stretch() = default;
    // A run's face, glyphs and item; where it starts and ends is worked out
    // from its neighbours.
    explicit Stretch(const QGlyphRun &run)
        : face(run.rawFont()), itemLeft(run.boundingRect().left()), itemRight(run.boundingRect().right()),
          rightToLeft(run.isRightToLeft()), glyphs(run.glyphIndexes())
    {
    }
    bool sameItem(const Stretch &o) const
    {
        return itemLeft == o.itemLeft && itemRight == o.itemRight && rightToLeft == o.rightToLeft;
    }
};

// The stretches of a line as QTextLine::glyphRuns() gives them: items from
// the left, the stretches of each item from the left, the glyphs of each in
// the order of the text. A run's bounding rectangle spans its item from
// left to right, to the pen's positions (its height is the run's face's);
// within an item a stretch starts at its leftmost glyph that moves the pen
// (a mark stands over or under its letter, and may reach out left of it),
// the first at the item's left end, and ends where the next one starts. A
// run without glyphs is a stretch of glyphs Qt draws as nothing (a soft
// hyphen within a line), of no width, where the next one starts.
QVector<Stretch> stretchesOf(const QList<QGlyphRun> &runs)
{
    QVector<Stretch> out;
    out.reserve(runs.size());
    QVector<bool> afterGlyphs; // whether a stretch of its item before it has glyphs
    QVector<bool> marksAlone;  // whether its glyphs all leave the pen where it is
    for (const QGlyphRun &run : runs) {
        Stretch s(run);
        const bool after =
            !out.isEmpty() && out.last().sameItem(s) && (afterGlyphs.last() || !out.last().glyphs.isEmpty());
        s.left = s.itemLeft;
        const QList<QPointF> at = run.positions();
        bool marks = false;
        if (after && !at.isEmpty()) {
            // (a stretch of marks alone starts at its leftmost mark)
            const QList<QPointF> advances = s.face.advancesForGlyphIndexes(s.glyphs);
            marks = std::all_of(advances.cbegin(), advances.cend(), [](const QPointF &a) { return a.x() == 0; });
            qreal left = qInf(), anyLeft = qInf();
            for (qsizetype i = 0; i < at.size(); ++i) {
                anyLeft = qMin(anyLeft, at[i].x());
                if (i < advances.size() && advances[i].x() > 0)
                    left = qMin(left, at[i].x());
            }
            s.left = qIsInf(left) ? anyLeft : left;
        }
        out.append(s);
        afterGlyphs.append(after);
        marksAlone.append(marks);
    }
    // Qt gives a stretch the advances of its glyphs: one of marks alone has
    // no width, and in a left-to-right item the stretch after it starts
    // where it does, also where its first glyph stands further right.
    for (qsizetype k = 0; k + 1 < out.size(); ++k)
        if (marksAlone[k] && !out[k].rightToLeft && out[k + 1].sameItem(out[k]))
            out[k + 1].left = qMin(out[k + 1].left, out[k].left);
    for (qsizetype k = out.size(); k-- > 0;) {
        const bool last = k + 1 == out.size() || !out[k + 1].sameItem(out[k]);
        out[k].right = last ? out[k].itemRight : out[k + 1].left;
        if (out[k].glyphs.isEmpty() && afterGlyphs[k])
            out[k].left = out[k].right;
    }
    return out;
}

// The hyphen a line broken at a soft hyphen ends in: Qt draws it there,
// though its unwrapped line draws nothing for the soft hyphen. `at` is the
// stretch of ours that holds its glyphs (-1: the line shows none).
struct ShownHyphen {
    qsizetype at = -1;
    QList<quint32> glyphs;
};

// Qt's stretches of a line, each where ours puts its glyphs, in the order
// Qt draws them; empty when the two lines do not hold the same glyphs. The
// shown hyphen is the last glyph of its item in Qt's wrapped line: a
// stretch of its own where Qt's line has only the soft hyphen's stretch of
// nothing in its face, else one with the glyphs of its face before it.
QVector<Stretch> qtsStretches(const QVector<Stretch> &ours, const QList<QGlyphRun> &qts, const ShownHyphen &hyphen)
{
    QVector<Stretch> out;
    qsizetype k = 0;
    const auto sorted = [](QList<quint32> glyphs) {
        std::sort(glyphs.begin(), glyphs.end());
        return glyphs;
    };
    for (const QGlyphRun &run : qts) {
        Stretch s(run);
        const QString family = drawnFamily(s.face);
        if (s.glyphs.isEmpty() && k == hyphen.at && drawnFamily(ours[k].face) == family
            && sorted(ours[k].glyphs) == sorted(hyphen.glyphs)) {
            s.face = ours[k].face;
            s.glyphs = ours[k].glyphs;
            s.left = ours[k].left;
            s.right = ours[k++].right;
            out.append(s);
            continue;
        }
        // A stretch of glyphs Qt draws as nothing (a soft hyphen within a
        // line) is ours of the same face, or where our next one starts: our
        // layout may give it an item of its own, which has no run. Ours of
        // that kind that Qt's line does not have are passed over.
        if (s.glyphs.isEmpty()) {
            if (k < ours.size() && ours[k].glyphs.isEmpty() && drawnFamily(ours[k].face) == family) {
                s.face = ours[k].face;
                s.left = ours[k].left;
                s.right = ours[k++].right;
            } else {
                s.left = s.right = k < ours.size() ? ours[k].left : ours.isEmpty() ? 0 : ours.last().right;
                // the face in our hinting, where our line draws in it
                for (const Stretch &o : ours)
                    if (drawnFamily(o.face) == family) {
                        s.face = o.face;
                        break;
                    }
            }
            out.append(s);
            continue;
        }
        // the stretches of ours that hold its glyphs: the same face, as many
        // glyphs (a right-to-left stretch that our hinting cut comes in its
        // pieces from the left, so the glyphs are compared sorted)
        QList<quint32> held, want = s.glyphs;
        while (held.size() < want.size()) {
            while (k < ours.size() && ours[k].glyphs.isEmpty())
                ++k;
            if (k == ours.size() || drawnFamily(ours[k].face) != family)
                return {};
            if (k == hyphen.at)
                want += hyphen.glyphs;
            if (held.isEmpty()) {
                s.face = ours[k].face;
                s.left = ours[k].left;
                s.right = ours[k].right;
            }
            s.left = qMin(s.left, ours[k].left);
            s.right = qMax(s.right, ours[k].right);
            held += ours[k++].glyphs;
        }
        if (sorted(held) != sorted(want))
            return {};
        out.append(s);
    }
    while (k < ours.size() && ours[k].glyphs.isEmpty())
        ++k;
    if (k != ours.size())
        return {};
    // a right-to-left item's stretches in the order of its glyphs
    for (qsizetype i = 0; i < out.size();) {
        qsizetype j = i + 1;
        while (j < out.size() && out[j].sameItem(out[i]))
            ++j;
        if (out[i].rightToLeft)
            std::reverse(out.begin() + i, out.begin() + j);
        i = j;
    }
    return out;
}

// The lines of `line` (of a layout in the faces' hinting) from `from` on,
// `length` characters, drawn as Qt draws those of `qts`, which holds them
// in Qt's own layout: `x` where the line's own origin is on the painter,
// `baseline` its baseline.
void drawDecorations(QPainter &p, qreal x, qreal baseline, const QFont &f, const QTextLine &line, const QTextLine &qts,
                     int from, int length, bool joined, bool softHyphenEnds = false)
{
    const QVector<Stretch> ours = stretchesOf(line.glyphRuns(from, length));
    // A line that ends in a soft hyphen shows a hyphen there when it was
    // broken at it: its glyphs in our line, none in Qt's unwrapped one.
    ShownHyphen hyphen;
    if (softHyphenEnds) {
        const QList<QGlyphRun> shown = line.glyphRuns(from + length - 1, 1);
        const QList<QGlyphRun> unshown = qts.glyphRuns(from + length - 1, 1);
        if (shown.size() == 1 && !shown.first().glyphIndexes().isEmpty()
            && std::all_of(unshown.cbegin(), unshown.cend(),
                           [](const QGlyphRun &r) { return r.glyphIndexes().isEmpty(); })) {
            const QString family = drawnFamily(shown.first().rawFont());
            const qreal at = shown.first().positions().first().x();
            hyphen.glyphs = shown.first().glyphIndexes();
            for (qsizetype k = 0; k < ours.size() && hyphen.at < 0; ++k)
                if (drawnFamily(ours[k].face) == family && ours[k].left <= at && at <= ours[k].right
                    && std::all_of(hyphen.glyphs.cbegin(), hyphen.glyphs.cend(),
                                   [&](quint32 g) { return ours[k].glyphs.contains(g); }))
                    hyphen.at = k;
        }
    }
    QVector<Stretch> stretches = qtsStretches(ours, qts.glyphRuns(from, length), hyphen);
    if (stretches.isEmpty())
        stretches = ours; // not the same glyphs: each of our stretches on its own
    // Qt puts the line's origin on a 64th of a pixel, cutting off the rest
    // (towards zero: up, left of the painter's origin).
    const qreal x0 = std::trunc(x * 64) / 64;
    QVector<DecorationLine> under, over, through;
    for (const Stretch &s : std::as_const(stretches)) {
        const QRawFont &face = s.face;
        const qreal x1 = qFloor(x0 + s.left), x2 = qFloor(x0 + s.right);
        // below the text, within its descent
        const qreal offset = face.underlinePosition();
        qreal y = std::ceil(offset) + 0.5;
        if (offset <= face.descent())
            y = qMin(y, face.descent() - 0.5);
        under.append({x1, x2, baseline + y, face.lineThickness()});
        through.append({x1, x2, baseline - face.ascent() / 3, face.lineThickness()});
        over.append({x1, x2, baseline - face.ascent(), face.lineThickness()});
    }
    if (joined && !under.isEmpty()) {
        // each underline that starts where the one before it ended
        qsizetype first = 0;
        qreal y = under[0].y, width = under[0].width, end = under[0].x1;
        const auto settle = [&](qsizetype to) {
            for (qsizetype k = first; k < to; ++k) {
                under[k].y = y;
                under[k].width = width;
            }
        };
        for (qsizetype k = 0; k < under.size(); ++k) {
            if (qFuzzyCompare(end, under[k].x1)) {
                y = qMax(y, under[k].y);
                width = qMax(width, under[k].width);
            } else {
                settle(k);
                first = k;
                y = under[k].y;
                width = under[k].width;
            }
            end = under[k].x2;
        }
        settle(under.size());
    }
    const QPen oldPen = p.pen();
    const QBrush oldBrush = p.brush();
    p.setBrush(Qt::NoBrush);
    const auto draw = [&](const QVector<DecorationLine> &lines) {
        for (const DecorationLine &d : lines) {
            QPen pen = oldPen;
            pen.setStyle(Qt::SolidLine);
            pen.setWidthF(d.width);
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QLineF(d.x1, d.y, d.x2, d.y));
        }
    };
    if (f.underline())
        draw(under);
    if (f.strikeOut())
        draw(through);
    if (f.overline())
        draw(over);
    p.setPen(oldPen);
    p.setBrush(oldBrush);
}

} // namespace

QFont answerKey(const QFont &f)
{
    // (the last 256 fonts asked about; an older key keeps its own copy)
    static FontSetCache<QFont, QFont> shared(256);
    const QFont key = undecorated(unloadedCopy(f));
    return shared.value(key, [&] { return key; });
}

QVector<HintedRun> hintedRuns(const QFont &f, const QString &text)
{
    installSubstitutions();
    if (f.hintingPreference() != QFont::PreferDefaultHinting)
        return {{0, int(text.size()), f}};
    // The cuts of a text no longer than a cell's or a line's are looked up
    // once per font and text: a table or a page is drawn again after every
    // keystroke, mostly the same texts, and the rich text character by
    // character. The fonts of a face, size and style share them whatever
    // their lines (answerKey).
    static FontSetCache<TextInFont, QVector<HintingCut>> known(4096);
    const bool kept = text.size() <= 64;
    std::optional<QVector<HintingCut>> cuts;
    if (kept)
        cuts = known.find({f, text});
    if (!cuts) {
        const QVector<QFont::HintingPreference> hinting =
            characterHinting(f, text.isEmpty() ? QStringLiteral(" ") : text);
        cuts.emplace();
        for (int i = 0; i < text.size(); ++i) {
            if (!cuts->isEmpty() && cuts->last().hinting == hinting[i])
                ++cuts->last().length;
            else
                cuts->append({i, 1, hinting[i]});
        }
        if (cuts->isEmpty())
            cuts->append({0, 0, hinting.first()});
        if (kept)
            known.insert({f, text}, *cuts);
    }
    QVector<HintedRun> runs;
    runs.reserve(cuts->size());
    for (const HintingCut &cut : std::as_const(*cuts))
        runs.append({cut.from, cut.length, withHinting(f, cut.hinting)});
    return runs;
}

QFont hintedFont(const QFont &f, const QString &text)
{
    const QVector<HintedRun> runs = hintedRuns(f, text);
    if (runs.size() == 1)
        return runs.first().font;
    return hintedRuns(f, QString()).first().font;
}

void drawHintedLine(QPainter &p, const QPointF &baseline, const QFont &f, const QString &text)
{
    const QVector<HintedRun> runs = hintedRuns(f, text);
    if (runs.size() == 1) {
        p.setFont(runs.first().font);
        p.drawText(baseline, text);
        return;
    }
    // The whole line is laid out once, each run a format of its own, so that
    // the runs keep the order, direction and positions Qt gives the line.
    QTextLayout layout(asOneLine(text), undecorated(f));
    layOutLine(layout, runs, p.layoutDirection());
    const QTextLine line = layout.lineAt(0);
    line.draw(&p, QPointF(baseline.x(), baseline.y() - line.ascent()));
    if (f.underline() || f.overline() || f.strikeOut()) {
        QTextLayout qts(layout.text(), undecorated(f));
        layOutLine(qts, {}, p.layoutDirection());
        drawDecorations(p, baseline.x(), baseline.y(), f, line, qts.lineAt(0), 0, int(text.size()), false);
    }
}

qreal hintedAdvance(const QFont &f, const QString &text)
{
    const QVector<HintedRun> runs = hintedRuns(f, text);
    if (runs.size() == 1)
        return QFontMetricsF(runs.first().font).horizontalAdvance(text);
    QTextLayout layout(asOneLine(text), f);
    layOutLine(layout, runs, Qt::LeftToRight);
    return layout.lineAt(0).horizontalAdvance();
}

void drawHintedText(QPainter &p, const QRectF &r, int flags, const QFont &f, const QString &text)
{
    const QVector<HintedRun> runs = hintedRuns(f, text);
    if (runs.size() == 1) {
        p.setFont(runs.first().font);
        p.drawText(r, flags, text);
        return;
    }
    // Laid out as QPainter lays out text in a rectangle: the direction from
    // the painter, carriage returns and tabs as blanks, line feeds as line
    // breaks, lines on whole pixels and a line-spacing apart, the block
    // aligned in the rectangle, each line aligned on its own, the lines under,
    // over and through the text drawn line by line; every run a format of its
    // own.
    const Qt::LayoutDirection direction = flags & Qt::TextForceLeftToRight ? Qt::LeftToRight
                                        : flags & Qt::TextForceRightToLeft ? Qt::RightToLeft
                                                                           : p.layoutDirection();
    // left and right as the direction reads them
    if (direction == Qt::RightToLeft && !(flags & Qt::AlignAbsolute) && (flags & (Qt::AlignLeft | Qt::AlignRight)))
        flags ^= Qt::AlignLeft | Qt::AlignRight;
    QString t = text;
    for (QChar &c : t) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    const bool wrap = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    const bool rightToLeft = direction == Qt::RightToLeft || (direction == Qt::LayoutDirectionAuto && t.isRightToLeft());
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(flags & Qt::AlignJustify ? Qt::AlignJustify : Qt::AlignLeft);
    if (flags & Qt::TextWrapAnywhere)
        option.setWrapMode(QTextOption::WrapAnywhere);
    QTextLayout layout(t, undecorated(f));
    layout.setTextOption(option);
    layout.setFormats(hintingFormats(runs));
    // Qt gives a line the height of every face that a stretch of one script
    // touching the line uses, also on another line; the runs would cut those
    // stretches. The text without the runs, laid out a word to a line, gives
    // each word that height.
    QTextLayout words(t, f);
    words.setTextOption(option);
    words.beginLayout();
    for (QTextLine word = words.createLine(); word.isValid(); word = words.createLine())
        word.setLineWidth(0);
    words.endLayout();
    int word = 0;
    const qreal lineWidth = wrap ? qMax<qreal>(0, r.width()) : qreal(0x01000000);
    const qreal leading = QFontMetricsF(f).leading();
    qreal height = -leading, width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        qreal ascent = line.ascent(), descent = line.descent();
        const int end = line.textStart() + line.textLength();
        for (; word < words.lineCount() && words.lineAt(word).textStart() < end; ++word) {
            ascent = qMax(ascent, words.lineAt(word).ascent());
            descent = qMax(descent, words.lineAt(word).descent());
        }
        height += leading;
        height = qCeil(height);
        line.setPosition(QPointF(0, height + ascent - line.ascent()));
        height += ascent + descent;
        width = qMax(width, line.naturalTextWidth());
        if (!(flags & Qt::TextDontClip) && height >= r.height())
            break;
    }
    layout.endLayout();
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    qreal xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = r.width() - width;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - width) / 2;
    const QRectF bounds(r.x() + xoff, r.y() + yoff, width, height);
    const bool clip = !(flags & Qt::TextDontClip) && !r.contains(bounds);
    // The lines under, over and through the text follow the items of Qt's
    // own layout of it: the text unwrapped, in one format (a line feed still
    // breaks it).
    const bool decorated = f.underline() || f.overline() || f.strikeOut();
    std::optional<QTextLayout> qts;
    if (decorated) {
        qts.emplace(t, undecorated(f));
        QTextOption whole = option;
        whole.setWrapMode(QTextOption::NoWrap);
        qts->setTextOption(whole);
        qts->beginLayout();
        while (qts->createLine().isValid()) {
        }
        qts->endLayout();
    }
    int qtsLine = 0;
    p.save();
    if (clip)
        p.setClipRect(r, Qt::IntersectClip);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        // the blanks a line was broken at, which it does not draw; blanks
        // the text (or the line before a line feed) ends in are drawn and
        // counted in its advance
        const int from = line.textStart(), end = from + line.textLength();
        int blanks = end;
        if (decorated || (rightToLeft && (flags & Qt::AlignRight)))
            while (blanks > from && t.at(blanks - 1).isSpace() && line.glyphRuns(blanks - 1, 1).isEmpty())
                --blanks;
        xoff = 0;
        if (flags & Qt::AlignRight) {
            xoff = r.width() - advance;
            // a right-to-left line moves left by those blanks
            if (rightToLeft && blanks < end)
                xoff -= hintedAdvance(f, t.mid(from, end - from)) - hintedAdvance(f, t.mid(from, blanks - from));
        } else if (flags & Qt::AlignHCenter) {
            xoff = (r.width() - advance) / 2;
        }
        const QPointF origin(r.x() + xoff, r.y() + yoff);
        line.draw(&p, origin);
        if (decorated) {
            while (qtsLine + 1 < qts->lineCount() && qts->lineAt(qtsLine + 1).textStart() <= from)
                ++qtsLine;
            // the baseline as Qt puts it: the line's origin on 64ths of a
            // pixel, the rest cut off
            const qreal baseline = std::trunc(origin.y() * 64) / 64 + line.y() + line.ascent();
            drawDecorations(p, origin.x(), baseline, f, line, qts->lineAt(qtsLine), from, blanks - from, true,
                            blanks > from && t.at(blanks - 1) == QChar::SoftHyphen);
        }
    }
    p.restore();
}

} // namespace zx::fonts
