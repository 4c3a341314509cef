/*
 * Holds the text tables of the language slots and the lookups the windows use. EnsureBuiltInTexts
 * fills slots 0..2, the option-list id map and the program-text map once from resources, and every
 * reader calls it first, so callers need no set order. BuildTexts chooses LanIndex from the
 * settings, may fill slot 3 through LoadLanguageFile, and installs Qt's own translations. Text,
 * OptionList, OptionItems and ContentKindName then read the slot LanIndex.
 */
#include "app/mdlLan.h"

#include "app/ContentKind.h"
#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/loadtexts.h"
#include "app/mdlIni.h"
#include "platform/errors.h"
#include "platform/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zx {

std::array<std::array<QString, TextCount>, LanguageSlotCount> TextTable;
std::array<std::array<QString, OptionListCount>, LanguageSlotCount> OptionLists;
std::array<std::array<QString, ContentKindNameCount>, LanguageSlotCount> ContentKindNames;

namespace {

// Per option-list id, the index of its list in OptionLists, or -1 when the resource gives none;
// filled by EnsureBuiltInTexts.
std::array<int, OptionListIdCount> g_listOfId{};
// Set only after every resource has been read, so a load that raised part way is tried again on
// the next call.
bool g_loaded = false;
// Program texts (numbers from ProgramTextBase): number -> wording of slots 0..2.
QHash<int, std::array<QString, 3>> g_programTexts;

// Reads a JSON resource whole. A resource that cannot be opened raises ErrFileNotFound and one
// that does not parse raises ErrInvalidArgument, so the built-in texts never come up silently
// empty.
QJsonDocument loadJson(const QString &resource)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        raise(ErrFileNotFound, resource);
    QJsonParseError err{};
    QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError)
        raise(ErrInvalidArgument, resource); // damaged
    return d;
}

// Copies the per-slot string arrays into slots 0..2 only, leaving slot 3 for a language file. A
// shorter array leaves the remaining entries as they were and extra entries are dropped; for
// example, 5 strings for a table of 9 set entries 0..4.
template <size_t N>
void fillSlots(std::array<std::array<QString, N>, LanguageSlotCount> &table, const QJsonArray &perSlot)
{
    for (int s = 0; s < 3 && s < perSlot.size(); ++s) {
        const QJsonArray a = perSlot.at(s).toArray();
        for (size_t i = 0; i < N && i < size_t(a.size()); ++i)
            table[size_t(s)][i] = a.at(qsizetype(i)).toString();
    }
}

// The slot the readers use; a LanIndex outside 0..3 reads slot 0.
int slot() { return (LanIndex >= 0 && LanIndex < LanguageSlotCount) ? LanIndex : 0; }

} // namespace

void EnsureBuiltInTexts()
{
    if (g_loaded)
        return;
    const QJsonObject o = loadJson(QStringLiteral(":/texts/texts.json")).object();
    fillSlots(TextTable, o.value(QLatin1String("texts")).toArray());
    fillSlots(OptionLists, o.value(QLatin1String("lists")).toArray());
    fillSlots(ContentKindNames, o.value(QLatin1String("kinds")).toArray());
    // An id that the listIds array lacks, or whose entry is not an integer, gets -1, which
    // OptionListOfId turns into list 28.
    const QJsonArray ids = o.value(QLatin1String("listIds")).toArray();
    for (int i = 0; i < OptionListIdCount; ++i)
        g_listOfId[size_t(i)] = i < ids.size() ? ids.at(i).toInt(-1) : -1;
    QFile f(QStringLiteral(":/texts/program_texts.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        raise(ErrFileNotFound, QStringLiteral(":/texts/program_texts.tsv"));
    // Each line holds a number, then the Simplified Chinese, Traditional Chinese and English
    // wording, separated by tabs. Blank lines and lines starting with "#" are skipped, a line with
    // another field count raises, and a number given twice keeps the later line.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList p = line.split(u'\t');
        if (p.size() != 4)
            raise(ErrInvalidArgument, QStringLiteral(":/texts/program_texts.tsv: ") + line); // damaged
        g_programTexts.insert(p[0].toInt(), {p[1], p[2], p[3]});
    }
    g_loaded = true;
}

QString TextOf(int s, int n)
{
    EnsureBuiltInTexts();
    // Program texts do not live in the slot tables. Slot 3 reads the English wording (index 2),
    // and a number between TextCount and ProgramTextBase, or one the file lacks, gives an empty
    // text.
    if (n >= ProgramTextBase) {
        const auto it = g_programTexts.constFind(n);
        if (it == g_programTexts.constEnd() || s < 0 || s >= LanguageSlotCount)
            return {};
        return (*it)[size_t(s == 3 ? 2 : s)];
    }
    if (s < 0 || s >= LanguageSlotCount || n < 0 || n >= TextCount)
        return {};
    return TextTable[size_t(s)][size_t(n)];
}

QString Text(int n) { return TextOf(slot(), n); }

QString PlainCaption(const QString &caption)
{
    QString plain;
    plain.reserve(caption.size());
    // Worked: "&&Save" gives "&Save", "&File" gives "File", and "A&" stays "A&".
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A mark takes the character after it as it stands; a last "&" is kept.
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        plain += caption.at(i);
    }
    return plain;
}

QString OptionList(int list)
{
    EnsureBuiltInTexts();
    if (list < 0 || list >= OptionListCount)
        return {};
    return PlainCaption(OptionLists[size_t(slot())][size_t(list)]);
}

QStringList OptionItems(int list)
{
    const QString v = OptionList(list);
    return v.isEmpty() ? QStringList() : v.split(u',');
}

QString ContentKindName(int name)
{
    EnsureBuiltInTexts();
    if (name < 0 || name >= ContentKindNameCount)
        return {};
    return ContentKindNames[size_t(slot())][size_t(name)];
}

QString ContentKindPrefix(int contentKind)
{
    const ContentKindInfo *row = ContentKindRow(contentKind);
    return row ? ContentKindName(row->prefixSlot) : QString();
}

QString EffectName(int code)
{
    // List 30 holds the effect names in code order, so code 1 is its first item; 0 or a code past
    // the end gives "".
    const QStringList items = OptionItems(30);
    return (code >= 1 && code <= items.size()) ? items.at(code - 1) : QString();
}

int OptionListOfId(int id)
{
    EnsureBuiltInTexts();
    if (id < 0 || id >= OptionListIdCount)
        return -1;
    const int l = g_listOfId[size_t(id)];
    // Unmapped ids inside the range fall back to list 28, so -1 only comes back for an id outside
    // 0..OptionListIdCount-1.
    return l < 0 ? 28 : l;
}

QString OptionTexts(qint16 cardType, int listId, const QString &positions)
{
    Q_UNUSED(cardType);
    const int list = OptionListOfId(listId);
    // Traced with items "a,b,c" and positions "0,,5": "0" adds ",a", the empty part is skipped,
    // "5" is clamped to the last index 2 and adds ",c", and the leading comma is removed, giving
    // "a,c".
    const QStringList items = list < 0 ? QStringList() : OptionItems(list);
    const qsizetype last = items.size() - 1;
    QString result;
    for (const QString &part : positions.split(u',')) {
        if (part.isEmpty())
            continue;
        // The checks run per non-empty part, so an unknown id with empty positions returns ""
        // without raising.
        if (list < 0)
            raise(ErrSubscript);
        if (!IsNumeric(part))
            raise(ErrTypeMismatch);
        // The size is tested on the double before the integer conversion, so a very long number
        // raises ErrSubscript instead of reaching ToInt.
        if (ToDouble(part) > 30000)
            raise(ErrSubscript);
        qsizetype pos = ToInt(part);
        if (pos > last)
            pos = last;
        // Also reached for an empty list: last is -1, so every position clamps to -1 and raises.
        if (pos < 0)
            raise(ErrSubscript);
        result += u',' + items.at(pos);
    }
    if (result.startsWith(u','))
        result.remove(0, 1);
    return result;
}

// Compares against the plain items, so a name is matched without its shortcut marks. The first of
// equal items wins, and 0 is the answer both for the first item and for a name not found.
qint16 OptionIndex(int listId, const QString &name)
{
    const int list = OptionListOfId(listId);
    if (list < 0)
        raise(ErrSubscript);
    const QStringList items = OptionList(list).split(u',');
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i) == name)
            return qint16(i);
    return 0;
}

qint16 SlotForLocale(const QString &localeName)
{
    // Only the two locales the built-in Chinese slots are written for choose
    // them: Chinese of mainland China (2052) and of Taiwan (1028). Every other
    // locale, other Chinese ones included, starts in English.
    const QLocale loc(localeName);
    // Worked: "zh_CN" gives 0, "zh_TW" gives 1, and "zh_HK" and "en_US" give 2.
    if (loc.language() != QLocale::Chinese)
        return 2;
    switch (loc.territory()) {
    case QLocale::China:
        return 0;
    case QLocale::Taiwan:
        return 1;
    default:
        return 2;
    }
}

namespace {

// Qt's own texts in Chinese. The file-type names of the file dialogs moved
// to another context than the one the translation files carry them under;
// they are looked up there too.
class QtTexts : public QTranslator {
public:
    // When the normal lookup gives nothing under the file-icon provider context, the same source
    // is looked up under "QFileDialog"; every other context gets the plain result.
    QString translate(const char *context, const char *source, const char *disambiguation, int n) const override
    {
        QString t = QTranslator::translate(context, source, disambiguation, n);
        if (t.isEmpty() && context && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            t = QTranslator::translate("QFileDialog", source, disambiguation, n);
        return t;
    }
};

} // namespace

namespace {
// The file of Qt's own translations for a slot (none for English and a
// language file).
const char *qtTranslationName(int slot)
{
    return slot == 0 ? "qtbase_zh_CN" : slot == 1 ? "qtbase_zh_TW" : nullptr;
}
} // namespace

QString QtTextIn(int slot, const char *context, const char *source)
{
    const QString plain = QString::fromUtf8(source);
    const char *name = qtTranslationName(slot);
    if (!name)
        return plain;
    // Loaded once per slot and kept for the life of the program; not
    // installed, so the interface's own language stays as it is.
    static QHash<int, QtTexts *> loaded;
    // A slot whose file failed to load is stored as null, so the load is tried only once and later
    // calls return the source unchanged.
    auto it = loaded.find(slot);
    if (it == loaded.end()) {
        auto *t = new QtTexts;
        if (!t->load(QString::fromLatin1(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete t;
            t = nullptr;
        }
        it = loaded.insert(slot, t);
    }
    if (!*it)
        return plain;
    // An n of -1 asks for no plural form; an empty translation falls back to the English source.
    const QString t = (*it)->translate(context, source, nullptr, -1);
    return t.isEmpty() ? plain : t;
}

bool ApplyQtTranslations(int slot)
{
    // The translator this function installed last. It is removed and deleted first, so switching
    // to English leaves no Chinese translator behind.
    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    // Dates, numbers and file types of Qt's dialogs follow the language too.
    QLocale::setDefault(slot == 0   ? QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China)
                        : slot == 1 ? QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan)
                                    : QLocale::system());
    const char *name = qtTranslationName(slot);
    // Slots 2 and 3 have no Qt translation: only the default locale changes, and the result is
    // true.
    if (!name)
        return true;
    auto *t = new QtTexts;
    // On a failed load nothing is installed and the previous translator is already gone, so Qt's
    // texts show in English and false is returned.
    if (!t->load(QString::fromLatin1(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    return true;
}

void BuildTexts()
{
    FontList.clear();
    const QString curlan = ReadIni(QStringLiteral("Comm"), QStringLiteral("CURLAN"));
    qint16 lan = 0;
    try {
        // A CURLAN that is not a number makes ToInt throw; 99 then falls outside 0..3 and takes
        // the logged path below.
        lan = ToInt(curlan);
    } catch (const RuntimeError &) {
        lan = 99; // below -32768: no usable slot
    }
    // -1 asks for the locale's slot, which is always 0, 1 or 2, so it passes the check below.
    if (lan == -1)
        lan = SlotForLocale(QLocale::system().name());
    EnsureBuiltInTexts();
    // Slot 3 counts only when written exactly as "3", since only then is LANFILE read. Any other
    // value that converts to 3, or anything outside 0..3, is logged and gives slot 0.
    if (lan < 0 || lan > 3 || (lan == 3 && curlan != QLatin1String("3"))) {
        // Said in the language the program then speaks.
        LogError(loc::StartUp, ErrInvalidArgument,
                 QStringLiteral("LedCfg.ini: ") + TextOf(0, ptext::IniNoLanguage).arg(curlan.left(40)));
        lan = 0;
    }
    LanIndex = lan;
    if (curlan == QLatin1String("3")) {
        const QString path = ReadIni(QStringLiteral("Comm"), QStringLiteral("LANFILE"));
        // A LANFILE that is empty, is not a file or does not load falls back to English, slot 2;
        // slot 3 is used only after LoadLanguageFile has filled it.
        if (path.isEmpty() || !QFileInfo(path).isFile() || !LoadLanguageFile(path))
            LanIndex = 2;
        else
            LanIndex = 3;
    }
    // Skipped when no application object exists, as in tests and tools. A missing Qt translation
    // is logged with the translations folder, and start-up goes on.
    if (QCoreApplication::instance() && !ApplyQtTranslations(LanIndex))
        LogError(loc::StartUp, RuntimeError(ErrFileNotFound, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

namespace {
// One key of a language file and where its value goes: kind picks the table, index the entry in
// slot 3, and fixed holds a text used in place of the file's value.
struct KeyEntry {
    QString section, key, fixed;
    enum Kind { Name, List, FixedList, Text, FixedText } kind;
    int index;
};

// Built once from the resource and kept. An entry's kind is chosen by the first field present, in
// the order kind, list, fixedList, fixed; otherwise it is a plain text numbered by "t".
const QVector<KeyEntry> &languageKeys()
{
    static QVector<KeyEntry> keys;
    if (!keys.isEmpty())
        return keys;
    const QJsonArray a = loadJson(QStringLiteral(":/texts/langkeys.json")).array();
    for (const QJsonValue &v : a) {
        const QJsonObject o = v.toObject();
        KeyEntry e;
        e.section = o.value(QLatin1String("s")).toString();
        e.key = o.value(QLatin1String("k")).toString();
        if (o.contains(QLatin1String("kind"))) {
            e.kind = KeyEntry::Name;
            e.index = o.value(QLatin1String("kind")).toInt();
        } else if (o.contains(QLatin1String("list"))) {
            e.kind = KeyEntry::List;
            e.index = o.value(QLatin1String("list")).toInt();
        } else if (o.contains(QLatin1String("fixedList"))) {
            e.kind = KeyEntry::FixedList;
            e.index = o.value(QLatin1String("fixedList")).toInt();
        } else if (o.contains(QLatin1String("fixed"))) {
            e.kind = KeyEntry::FixedText;
            e.fixed = o.value(QLatin1String("fixed")).toString();
            e.index = o.value(QLatin1String("t")).toInt();
        } else {
            e.kind = KeyEntry::Text;
            e.index = o.value(QLatin1String("t")).toInt();
        }
        keys.append(e);
    }
    return keys;
}
} // namespace

bool LoadLanguageFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // Needed before the loop because FixedList entries copy the lists of slot 0. Slot 3 changes
    // only after the file has loaded, so a failed load leaves it as it was.
    EnsureBuiltInTexts();
    ini::Snapshot file;
    if (!file.load(path))
        return false;
    auto &texts = TextTable[3];
    auto &lists = OptionLists[3];
    auto &names = ContentKindNames[3];
    for (const KeyEntry &e : languageKeys()) {
        // A negative index turns into a huge size_t and fails each bound check below, so such a
        // key is ignored like one past the end.
        const size_t i = size_t(e.index);
        switch (e.kind) {
        case KeyEntry::Name:
            if (i < names.size())
                names[i] = file.value(e.section, e.key);
            break;
        case KeyEntry::List:
            if (i < lists.size())
                lists[i] = file.value(e.section, e.key);
            break;
        case KeyEntry::FixedList:
            if (i < lists.size())
                lists[i] = OptionLists[0][i];
            break;
        case KeyEntry::Text:
            if (i < texts.size())
                texts[i] = file.value(e.section, e.key);
            break;
        case KeyEntry::FixedText:
            if (i < texts.size())
                texts[i] = e.fixed;
            break;
        }
    }
    return true;
}

} // namespace zx
