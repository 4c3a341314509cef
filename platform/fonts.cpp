#include "platform/fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>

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

QStringList addFontFile(const QString &file)
{
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0)
        return {};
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

} // namespace zx::fonts
