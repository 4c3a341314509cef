#include "platform/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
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

#include <atomic>
#include <memory>

#include <fontconfig/fontconfig.h>

namespace zx::fonts {

QString defaultChineseFace() { return QStringLiteral("WenQuanYi Zen Hei"); }

void installSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QStringList song = {QStringLiteral("宋体"), QStringLiteral("宋體"), QStringLiteral("SimSun"),
                              QStringLiteral("新宋体"), QStringLiteral("NSimSun")};
    for (const QString &face : song)
        QFont::insertSubstitution(face, defaultChineseFace());
}

QFont ledFont(const QString &family, int pixelSize, bool bold, bool italic, bool underline)
{
    installSubstitutions();
    // A face that no installed family has ("System", a Song name, none at
    // all) is drawn in the shipped face: the face fontconfig would choose for
    // it depends on the desktop's language and on whatever else is installed.
    QFont f(isInstalledFamily(family) ? family : defaultChineseFace());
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
            name = base.isEmpty() ? family : base + u' ' + m.captured(2);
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
    static QMutex lock;
    static QHash<HintingQuery, QFont::HintingPreference> known;
    const HintingQuery key{family, pixelSize, bold, italic};
    QMutexLocker guard(&lock);
    const auto it = known.constFind(key);
    if (it != known.constEnd())
        return *it;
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
    known.insert(key, pref);
    return pref;
}

namespace {

double pixelsOf(const QFont &f) { return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0; }

QFont withHinting(QFont f, QFont::HintingPreference h)
{
    f.setHintingPreference(h);
    return f;
}

// The hinting of each character of a text: that of f's own face for a
// character the face holds, else that of the face the text layout falls
// back to for it where it stands in the text.
QVector<QFont::HintingPreference> characterHinting(const QFont &f, const QString &text)
{
    const QFont::HintingPreference own = configuredHinting(QFontInfo(f).family(), pixelsOf(f), f.bold(), f.italic());
    const QRawFont face = QRawFont::fromFont(f);
    QVector<QFont::HintingPreference> out(text.size(), own);
    std::unique_ptr<QTextLayout> layout;
    for (int i = 0; i < text.size();) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : char32_t(text.at(i).unicode());
        const int n = pair ? 2 : 1;
        if (!face.isValid() || !face.supportsCharacter(c)) {
            if (!layout) {
                layout = std::make_unique<QTextLayout>(text, f);
                QTextOption one;
                one.setWrapMode(QTextOption::NoWrap);
                layout->setTextOption(one);
                layout->beginLayout();
                layout->createLine();
                layout->endLayout();
            }
            const QList<QGlyphRun> runs = layout->glyphRuns(i, n);
            if (!runs.isEmpty() && !runs.first().rawFont().familyName().isEmpty()) {
                const QRawFont &drawn = runs.first().rawFont();
                const QFont::HintingPreference h = configuredHinting(drawn.familyName(), pixelsOf(f), f.bold(), f.italic());
                for (int k = 0; k < n; ++k)
                    out[i + k] = h;
            }
        }
        i += n;
    }
    return out;
}

} // namespace

QVector<HintedRun> hintedRuns(const QFont &f, const QString &text)
{
    installSubstitutions();
    if (f.hintingPreference() != QFont::PreferDefaultHinting)
        return {{0, int(text.size()), f}};
    // one character (the rich text is drawn character by character) is
    // looked up once per font
    static QMutex lock;
    static QHash<QString, QFont::HintingPreference> single;
    const QString key = text.size() <= 2 ? f.key() + u'|' + text : QString();
    if (!key.isEmpty()) {
        QMutexLocker guard(&lock);
        const auto it = single.constFind(key);
        if (it != single.constEnd())
            return {{0, int(text.size()), withHinting(f, *it)}};
    }
    const QVector<QFont::HintingPreference> hinting =
        characterHinting(f, text.isEmpty() ? QStringLiteral(" ") : text);
    QVector<HintedRun> runs;
    for (int i = 0; i < text.size(); ++i) {
        if (!runs.isEmpty() && runs.last().font.hintingPreference() == hinting[i])
            ++runs.last().length;
        else
            runs.append({i, 1, withHinting(f, hinting[i])});
    }
    if (runs.isEmpty())
        runs.append({0, 0, withHinting(f, hinting.first())});
    if (!key.isEmpty() && runs.size() == 1) {
        QMutexLocker guard(&lock);
        single.insert(key, runs.first().font.hintingPreference());
    }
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
    // Runs are drawn one after the other, each where the whole line would
    // have put it: the advances of the runs before it.
    qreal x = baseline.x();
    for (const HintedRun &r : hintedRuns(f, text)) {
        const QString part = text.mid(r.from, r.length);
        p.setFont(r.font);
        p.drawText(QPointF(x, baseline.y()), part);
        x += QFontMetricsF(r.font).horizontalAdvance(part);
    }
}

qreal hintedAdvance(const QFont &f, const QString &text)
{
    qreal w = 0;
    for (const HintedRun &r : hintedRuns(f, text))
        w += QFontMetricsF(r.font).horizontalAdvance(text.mid(r.from, r.length));
    return w;
}

void drawHintedText(QPainter &p, const QRectF &r, int flags, const QFont &f, const QString &text)
{
    const QVector<HintedRun> runs = hintedRuns(f, text);
    if (runs.size() == 1) {
        p.setFont(runs.first().font);
        p.drawText(r, flags, text);
        return;
    }
    // Laid out as QPainter lays out text in a rectangle: carriage returns and
    // tabs as blanks, line feeds as line breaks, lines on whole pixels and a
    // line-spacing apart, the block aligned in the rectangle, each line
    // aligned on its own; then every run takes its font.
    QString t = text;
    for (QChar &c : t) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    const bool wrap = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    QTextLayout layout(t, f);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    if (flags & Qt::TextWrapAnywhere)
        option.setWrapMode(QTextOption::WrapAnywhere);
    if (!wrap)
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const HintedRun &run : runs) {
        QTextLayout::FormatRange range;
        range.start = run.from;
        range.length = run.length;
        range.format.setFontHintingPreference(run.font.hintingPreference());
        formats.append(range);
    }
    layout.setFormats(formats);
    const qreal lineWidth = wrap ? qMax<qreal>(0, r.width()) : qreal(0x01000000);
    const qreal leading = QFontMetricsF(f).leading();
    qreal height = -leading, width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height += leading;
        height = qCeil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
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
    p.save();
    p.setFont(f);
    if (clip)
        p.setClipRect(r, Qt::IntersectClip);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = r.width() - advance;
        else if (flags & Qt::AlignHCenter)
            xoff = (r.width() - advance) / 2;
        line.draw(&p, QPointF(r.x() + xoff, r.y() + yoff));
    }
    p.restore();
}

} // namespace zx::fonts
