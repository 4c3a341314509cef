// The classes of generated files on which the project file reader's choice
// of encoding is measured (encoding_classes.h):
//  - the program's own Chinese texts (Simplified and Traditional) in GBK,
//    cut into strings of 1 to 50 characters, each the only text beyond
//    ASCII of a small project file; misread when the value reads back as
//    anything but its string. Also the strings whose GBK bytes are whole
//    UTF-8, strings with one byte 0xFF put between two characters, strings
//    whose last character is cut after its lead byte, and strings with one
//    character taken from the edges of GB2312 (leads B0 and F7, trails A1
//    and FE) or from just outside them (leads AF and F8, trail A0, which
//    are characters of GBK beyond GB2312);
//  - files of several values in GBK whose characters are all whole
//    two-byte UTF-8 by chance (通知, 学校), one value cut after a lead byte;
//    and names of such characters alone (展, 医院), followed by a character
//    of the program's texts cut after its lead, or by one byte 81..FF; and
//    files of two to five such names (2 to 20 characters in all), each a
//    value of its own, one with a character cut after its lead at its end
//    or inside it (学校 and 学校 D1); and the same of names that signs
//    carry (一楼, 东门, 1号站台, 前台, 会议室, 医院; kSignNames), those of
//    look-alikes alone and all of them, 4,000 files of each number of
//    names;
//    mixed names of signs (Chinese with Latin letters and digits, 门头LED
//    96x16) in GBK, 4,000 names of each length band;
//  - UTF-8 of Chinese (the same texts), Cyrillic, accented Latin and Greek
//    (the phrases below), cut the same way, with 0, 1 and 10 bytes of the
//    string made other bytes above ASCII at seeded random places, or one
//    of its bytes above ASCII lost, and Chinese with one byte made a byte
//    at or just outside an edge of GB2312; misread when the value read,
//    replacement marks aside, differs from the damaged bytes read as UTF-8
//    (the reader took the code page, or lost more than the damaged
//    characters);
//  - the same kind of mixed names in UTF-8 with one byte of a Chinese
//    character lost, or one byte of the name made another above ASCII,
//    4,000 names of each length band;
//  - the program's own texts without Chinese (Latin-1 signs, Latin-1 mixed
//    with ASCII at random, accented words, Greek, Cyrillic, kana, hangul,
//    symbols, emoji), each the only text beyond ASCII of a project that
//    the reader's own writer lays out, read back whole; as written, and
//    without the writer's XML declaration (as earlier versions wrote); and
//    without it with one byte of the text made another above ASCII, or
//    one of its bytes above ASCII lost (misread as the damaged UTF-8 above);
//  - names of the letters of every script Unicode gives letters to, as
//    Qt's tables tell them (QChar::script and QChar::category over every
//    code point; the letters of the basic plane where the script has any
//    there, none that NFKC replaces), words of four letters on average
//    between blanks, 1,000 names of each length band, in UTF-8 with one
//    byte above ASCII lost or one byte made FF, F7, F8, FE, B0, A1, A0 or
//    AF (misread as the damaged UTF-8 above); and the same of the letters
//    of every block of Unicode that holds any (bench/unicode_blocks.inc,
//    made by tools/gen_unicode_blocks.py from Unicode's Blocks.txt), so
//    that a block of a script (Latin Extended-A, the Coptic letters of the
//    Greek block) is not averaged away in its script.
// Each class is a job of its own (the classes of the letters of one script
// or block share one, which makes their names once for every kind of
// damage); the jobs of a measure run on as many threads as asked, their
// rows joined in the order of a whole run.
#include "encoding_classes.h"

#include "platform/ansi.h"
#include "project/ProjectFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace zx::encodingclasses {
namespace {

namespace pf = zx::projectfile;

// Sign texts as a shop, a station or a hall shows them.
const char *const kCyrillic[] = {
    "Добро пожаловать в наш магазин!", "Открыто ежедневно с 9 до 21 часа", "Скидки до 50% на всю обувь",
    "Свежий хлеб каждое утро", "Осторожно, скользкий пол", "Касса номер три не работает",
    "Приятного аппетита и хорошего дня", "Внимание! Поезд прибывает на первый путь", "Аптека работает круглосуточно",
    "Новая коллекция уже в продаже", "Бесплатная доставка при заказе от 1000 рублей", "Экран",
    "Температура воздуха +18 градусов", "Выход", "Вход только по пропускам", "Спасибо за покупку, приходите ещё",
    "Распродажа зимних курток", "Парковка для посетителей", "Обеденный перерыв с 13 до 14",
    "Ласкаво просимо до нашого міста", "Зачинено на обідню перерву", "Київ - Львів, відправлення о 7:45",
    "Добре дошли в Пловдив", "Часовете за посещение са от 10 до 18", "Добродошли у Београд",
    "ГОРЯЧИЕ ПИРОЖКИ И ЧАЙ", "Следующая остановка: Театральная площадь", "Мест нет",
};
const char *const kGreek[] = {
    "Καλώς ήρθατε στο κατάστημά μας", "Ανοιχτά καθημερινά από τις 9 το πρωί", "Εκπτώσεις έως 50% σε όλα τα παπούτσια",
    "Φρέσκο ψωμί κάθε πρωί", "Προσοχή, ολισθηρό δάπεδο", "Καλή όρεξη και καλή σας μέρα",
    "Προσοχή! Το τρένο φτάνει στην πλατφόρμα 1", "Φαρμακείο ανοιχτό όλο το εικοσιτετράωρο",
    "Νέα συλλογή τώρα στα καταστήματα", "Δωρεάν αποστολή για παραγγελίες άνω των 30 ευρώ", "Οθόνη",
    "Θερμοκρασία αέρα 18 βαθμοί", "Έξοδος", "Είσοδος μόνο για το προσωπικό", "Ευχαριστούμε για την αγορά σας",
    "ΠΡΟΣΦΟΡΑ ΤΗΣ ΕΒΔΟΜΑΔΑΣ", "Χώρος στάθμευσης επισκεπτών", "Διάλειμμα από 14:00 έως 15:00",
    "Αθήνα - Θεσσαλονίκη, αναχώρηση 7:45", "Ζεστός καφές και σπιτικά γλυκά", "Επόμενη στάση: Σύνταγμα",
    "Κλειστό την Κυριακή",
};
const char *const kLatin[] = {
    "Écran Café", "Bienvenue à la boulangerie", "Fermé le lundi", "Prochain départ à 14 h 30",
    "Soldes d'été : jusqu'à 50 % de réduction", "Crème brûlée maison", "Où est la gare ?",
    "Hôtel de ville, rue de l'Église", "Willkommen in Müllers Bäckerei", "Öffnungszeiten: Mo–Fr 8–18 Uhr",
    "Frühstück für 4,50 €", "Straße gesperrt, bitte Umleitung beachten", "Schöne Grüße aus München",
    "¡Bienvenidos a nuestra tienda!", "Mañana cerrado por inventario", "Próxima salida: andén 3",
    "Atención al cliente en la planta baja", "Promoção de verão em todas as lojas", "Não fumar",
    "Informações ao público", "Pão quente a toda a hora", "Zapraszamy do środka", "Uwaga! Śliska nawierzchnia",
    "Łódź Fabryczna, odjazd 12:15", "Gorąca kawa i świeże pączki", "Vítejte v Praze", "Příjezd vlaku na kolej č. 2",
    "Teplota vzduchu 18 °C", "Hoş geldiniz, bugün açığız", "İndirimli ürünler, çıkış sağda",
    "Üdvözöljük, nyitva hétfőtől péntekig", "Chào mừng quý khách", "Giảm giá cuối tuần",
};

// Texts of the program's users without Chinese: Latin-1 signs in short
// texts, accented words of several languages, kana, hangul, symbols and
// emoji (Greek and Cyrillic come from the phrases above).
const char *const kLatin1Signs[] = {
    "TEMP ±5°C", "Welcome to 10µs", "«Hi» ©®", "Price: °°", "§ 4", "½ price", "¼ off", "x² + y³", "Nº 5", "1ª planta",
    "25 °C", "±0.5 mm", "© 2024 Shop", "®", "«Sale»", "5 µA", "°", "¾", "Room ²", "3º piso", "«»", "±", "µs", "©",
    "¡Oferta!", "¿Qué?", "Total: 9,99 £", "¥ 500", "¢ 25", "× 2", "÷ 3", "¬", "¶ 2", "· · ·", "Mon–Fri ¦ 9–18",
    "¹ note", "Open 24 h ª", "-5 °F", "±10 %", "Km² 12",
};
const char *const kAccentedWords[] = {
    "Café", "crème", "brûlée", "Hôtel", "Noël", "façade", "naïve", "Müller", "Straße", "Grüße", "Bäckerei", "Öl",
    "mañana", "niño", "Año", "Perú", "jalapeño", "São Paulo", "Não", "ação", "Informações", "Łódź", "źródło",
    "Kraków", "Gdańsk", "Příjezd", "čaj", "Brno–Praha", "Ústí", "hétfő", "Győr", "İstanbul", "açık", "çıkış", "Göteborg",
    "smörgås", "Ærø", "Øresund", "København", "Þórsmörk", "Reykjavík", "Chào", "Việt Nam", "Hà Nội", "Tiếng Việt",
    "Ștefan", "Brașov", "Šibenik", "Đakovo", "Žilina", "Tallinn–Tõnu", "Jūrmala", "Vilnius–Kaunas", "Ärztin", "élève",
};
const char *const kOtherScripts[] = {
    "こんにちは", "ようこそ", "カタカナ", "セール", "ありがとう", "ラーメン", "メニュー", "おはよう", "テスト", "エレベーター",
    "안녕하세요", "환영합니다", "서울", "영업중", "할인", "감사합니다", "출구", "입구", "화장실", "커피",
    "✓ OK", "★★★", "→ Exit", "← 入口", "♥ Love", "☎ 110", "℃", "€ 5", "™", "• item", "…", "— end —", "“Hi”", "‘a’",
    "※ note", "☀ sunny", "♪ music", "✈ Gate 3", "⚠ Danger", "№ 7", "∞", "≈ 5", "≤ 10", "√2", "π", "Ω", "μ",
    "😀", "🎉 Party", "👍", "❤️", "🔥 Hot", "⚡ 220V", "👨‍👩‍👧", "🇨🇳", "👋🏽 Hi", "🍕 Pizza", "🚗 P", "☕ Coffee",
};

// Names that signs carry, as a hall, a station, a hospital or a school
// shows them over a door or a counter, each shown by a screen of its own:
// floors, gates, platforms, counters, rooms and places, Simplified and
// Traditional. About a quarter of them are of characters whose GBK pairs
// are whole two-byte UTF-8 (医院 D2 BD D4 BA, 一楼 D2 BB C2 A5, 学校, 站台,
// 前台).
const char *const kSignNames[] = {
    // floors
    "一楼", "二楼", "三楼", "五楼", "十楼", "顶楼", "1楼", "B1层", "B2层", "地下一层", "负一楼", "夹层",
    // gates
    "东门", "南门", "北门", "西门", "正门", "侧门", "后门", "大门", "东大门", "校门",
    // platforms and stations
    "站台", "1号站台", "2号站台", "月台", "车站", "候车室", "检票口", "售票处", "血站",
    // counters
    "前台", "收银台", "服务台", "问询处", "咨询台", "挂号处", "收费处", "取药处", "取药", "取票", "总服务台", "展台",
    // rooms
    "会议室", "办公室", "101室", "医务室", "值班室", "休息室", "阅览室", "实验室", "财务室", "母婴室", "更衣室", "配电室", "机房",
    // places, shops and buildings
    "医院", "学校", "食堂", "出口", "入口", "电梯", "楼梯", "卫生间", "洗手间", "停车场", "超市", "药店", "银行", "餐厅", "图书馆", "体育馆", "广场", "公园",
    "宿舍", "操场", "安全出口", "门诊", "急诊", "住院部", "药房", "小学", "学院", "医学院", "影院", "戏院", "庭院", "校园", "校医院", "平台", "山庄", "农庄",
    "庄园", "食品", "药品", "童装", "女装", "洗浴", "住宅",
    // the same kinds in Traditional characters
    "醫院", "學校", "車站", "站臺", "前臺", "服務臺", "詢問處", "收銀臺", "會議室", "辦公室", "電梯", "樓梯", "衛生間", "洗手間", "東門", "南門", "北門",
    "西門", "停車場", "圖書館", "餐廳", "一樓", "二樓", "售票處", "候車室", "醫務室", "藥房", "掛號處", "取藥",
};

template <size_t N>
QStringList phrases(const char *const (&list)[N])
{
    QStringList out;
    for (const char *p : list)
        out << QString::fromUtf8(p);
    return out;
}

// The Simplified (0) or Traditional (1) Chinese texts of the program: the
// interface texts, their lists and kinds, and the texts of the links.
QStringList chineseTexts(int which)
{
    QStringList out;
    QFile json(QStringLiteral(ZX_SOURCE_DIR "/resources/texts/texts.json"));
    if (json.open(QIODevice::ReadOnly)) {
        const QJsonObject o = QJsonDocument::fromJson(json.readAll()).object();
        for (const QJsonValue &v : o.value(QStringLiteral("texts")).toArray().at(which).toArray())
            out << v.toString();
        for (const QJsonValue &v : o.value(QStringLiteral("lists")).toArray().at(which).toArray())
            out << v.toString().split(u',');
        for (const QJsonValue &v : o.value(QStringLiteral("kinds")).toArray().at(which).toArray())
            out << v.toString();
    }
    QFile tsv(QStringLiteral(ZX_SOURCE_DIR "/resources/texts/program_texts.tsv"));
    if (tsv.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : tsv.readAll().split('\n')) {
            if (line.startsWith('#'))
                continue;
            const QList<QByteArray> cells = line.split('\t');
            if (cells.size() >= 3)
                out << QString::fromUtf8(cells[1 + which]);
        }
    }
    return out;
}

// Every text cut into strings of 1 to 50 characters (consecutive, the last
// shorter one left out), those that hold a character beyond ASCII and none
// that XML escapes.
QStringList strings(const QStringList &texts)
{
    QStringList out;
    for (int length = 1; length <= 50; ++length) {
        for (QString t : texts) {
            t.remove(u'\r').replace(u'\n', u' ');
            for (qsizetype at = 0; at + length <= t.size(); at += length) {
                const QString s = t.mid(at, length);
                const bool wide = std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() > 0x7F; });
                const bool escaped = s.contains(u'&') || s.contains(u'<') || s.contains(u'>');
                if (wide && !escaped)
                    out << s;
            }
        }
    }
    return out;
}

// The ASCII values of a small project: one screen, one program, one text.
const std::pair<const char *, const char *> kProjectValues[] = {
    {"VERSION", "3.1"}, {"Scs", "1"}, {"NM0", "hall"}, {"H0", "32"}, {"W0", "128"},
    {"SPK0", "R0"}, {"CT0", "1"}, {"CPK0", "cR00"}, {"CFN0", "Arial"},
};

// A small project whose texts beyond ASCII are the `values` (key, bytes).
QByteArray projectOf(const std::vector<std::pair<QByteArray, QByteArray>> &values)
{
    QByteArray b = "<VaDuv>\r\n";
    for (const auto &[key, value] : kProjectValues)
        b += "    <" + QByteArray(key) + ">" + value + "</" + key + ">\r\n";
    for (const auto &[key, value] : values)
        b += "    <" + key + ">" + value + "</" + key + ">\r\n";
    return b + "    <CMSGC>1</CMSGC>\r\n</VaDuv>\r\n";
}

// The same project as the reader's own writer lays it out, `text` its
// only text beyond ASCII; without `declared`, without the writer's XML
// declaration (as earlier versions wrote).
QByteArray writtenProject(const QString &text, bool declared = true)
{
    pf::Writer w;
    for (const auto &[key, value] : kProjectValues)
        w.add(QString::fromLatin1(key), QString::fromLatin1(value));
    w.add(QStringLiteral("CTXT0"), text);
    w.add(QStringLiteral("CMSGC"), QStringLiteral("1"));
    QByteArray bytes = w.bytes();
    if (!declared && bytes.startsWith("<?xml"))
        bytes.remove(0, bytes.indexOf('\n') + 1);
    return bytes;
}

// The byte at `at` made another byte above ASCII, picked at random.
void replaceWithWideByte(QByteArray &bytes, int at, std::mt19937 &random)
{
    const char old = bytes[at];
    while (bytes[at] == old)
        bytes[at] = char(std::uniform_int_distribution<int>(0x80, 0xFF)(random));
}

// The bytes with one of their bytes above ASCII, picked at random, lost.
void loseWideByte(QByteArray &bytes, std::mt19937 &random)
{
    std::vector<int> wide;
    for (int i = 0; i < int(bytes.size()); ++i)
        if (quint8(bytes[i]) >= 0x80)
            wide.push_back(i);
    bytes.remove(wide[std::uniform_int_distribution<int>(0, int(wide.size()) - 1)(random)], 1);
}

// The bytes with one of their bytes other than `value`, picked at random,
// made `value`; false when every byte is `value` already.
bool makeOneByte(QByteArray &bytes, int value, std::mt19937 &random)
{
    std::vector<int> places;
    for (int i = 0; i < int(bytes.size()); ++i)
        if (quint8(bytes[i]) != value)
            places.push_back(i);
    if (places.empty())
        return false;
    bytes[places[std::uniform_int_distribution<int>(0, int(places.size()) - 1)(random)]] = char(value);
    return true;
}

// A small project whose only text beyond ASCII is `value`.
QByteArray project(const QByteArray &value) { return projectOf({{"CTXT0", value}}); }

QString withoutMarks(QString s) { return s.remove(QChar::ReplacementCharacter); }

using Rows = std::vector<Row>;
using Bands = std::map<std::string, Tally>;

const char *band(qsizetype length) { return length <= 4 ? "1-4" : length <= 10 ? "5-10" : "11-50"; }

// One file: misread unless `right`; untold when a value of `keys` was read
// with a replacement mark and the reader counted no damaged byte.
void judge(Tally &t, const pf::Document &d, bool right, const QList<QByteArray> &keys = {"CTXT0"})
{
    ++t.files;
    if (!right)
        ++t.misread;
    const bool marked = std::any_of(keys.cbegin(), keys.cend(), [&](const QByteArray &k) {
        return d.text(QString::fromLatin1(k)).contains(QChar::ReplacementCharacter);
    });
    if (d.ok() && marked && d.damagedBytes() == 0)
        ++t.untold;
}

// The class's lines: all its files, then each length band.
Rows record(const std::string &what, const Bands &bands)
{
    Tally all;
    for (const auto &[name, t] : bands) {
        all.files += t.files;
        all.misread += t.misread;
        all.untold += t.untold;
    }
    Rows rows{{what, "all", all}};
    for (const char *b : {"1-4", "5-10", "11-50"})
        if (bands.count(b))
            rows.push_back({what, b, bands.at(b)});
    return rows;
}

// The UTF-8 reading a damaged value must get: the damaged bytes read as
// UTF-8, replacement marks aside.
bool readAsUtf8(const pf::Document &d, const QByteArray &bytes, const char *key = "CTXT0")
{
    return d.ok() && withoutMarks(d.text(QString::fromLatin1(key))) == withoutMarks(QString::fromUtf8(bytes));
}

// A small project of the values V0, V1, ... (their bytes): judged right when
// each value reads as `expected` says.
void judgeValues(Tally &t, const std::vector<QByteArray> &values, const QStringList &expected)
{
    std::vector<std::pair<QByteArray, QByteArray>> stored;
    QList<QByteArray> keys;
    for (size_t v = 0; v < values.size(); ++v) {
        keys << "V" + QByteArray::number(qsizetype(v));
        stored.emplace_back(keys.back(), values[v]);
    }
    const pf::Document d = pf::Document::parse(projectOf(stored));
    bool right = d.ok();
    for (qsizetype v = 0; right && v < keys.size(); ++v)
        right = d.text(QString::fromLatin1(keys[v])) == expected[v];
    judge(t, d, right, keys);
}

// The characters of GBK (one pair each) whose bytes `fits`.
template <typename Fits>
QString gbkCharacters(Fits fits)
{
    QString out;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F || !fits(lead, trail))
                continue;
            const char pair[2] = {char(lead), char(trail)};
            const QString c = zx::ansi::decode(QByteArray(pair, 2));
            if (c.size() == 1 && c != QChar(QChar::ReplacementCharacter))
                out += c;
        }
    return out;
}

bool ideograph(QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; }

// The runs of Chinese characters in the texts that `keep` accepts one by one.
template <typename Keep>
QStringList runsOf(const QStringList &texts, Keep keep)
{
    std::set<QString> runs;
    for (const QString &t : texts) {
        QString run;
        for (const QChar c : t) {
            if (ideograph(c) && keep(c)) {
                run += c;
            } else {
                if (!run.isEmpty())
                    runs.insert(run);
                run.clear();
            }
        }
        if (!run.isEmpty())
            runs.insert(run);
    }
    return QStringList(runs.cbegin(), runs.cend());
}

// Latin letters and digits as signs mix them with Chinese.
const char *const kSignTokens[] = {
    "LED", "P10", "P4.75", "96x16", "128x32", "64x32", "RGB", "A", "B1", "3#", "No.5", "Wi-Fi", "KTV", "VIP",
    "ATM", "24H", "OPEN", "SALE", "5F", "2", "08", "B2", "1F", "T3", "G7", "x", "2024", "CEO", "OK", "DIY",
    "7-11", "M", "S", "Tel:", "0571-88", "PM2.5", "30%", "NO.1", "4S", "Q3", "A/B", "USB", "IC",
};

// A name of `length` characters that mixes Chinese (runs of `words`) with
// Latin letters and digits, blanks between some of the parts; at least one
// of each kind.
QString mixedName(const QStringList &words, int length, std::mt19937 &random)
{
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (;;) {
        QString name;
        bool chinese = pick(2) == 0;
        while (name.size() < length) {
            if (chinese) {
                const QString &w = words[pick(int(words.size()))];
                const int n = 1 + pick(int(std::min<qsizetype>(w.size(), 6)));
                const int at = pick(int(w.size()) - n + 1);
                name += w.mid(at, n);
            } else {
                name += QString::fromLatin1(kSignTokens[pick(int(std::size(kSignTokens)))]);
            }
            if (pick(3) == 0)
                name += u' ';
            chinese = !chinese;
        }
        name.truncate(length);
        const bool hasChinese = std::any_of(name.cbegin(), name.cend(), ideograph);
        const bool hasLatin = std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 0x80; });
        if (hasChinese && hasLatin && !name.endsWith(u' '))
            return name;
    }
}

// The program's own texts without Chinese: the sign texts, accented words
// and phrases, Greek and Cyrillic phrases and their words, kana, hangul,
// symbols and emoji, and 2,000 seeded strings of 1 to 12 characters that
// mix Latin-1 beyond ASCII with ASCII (at least one of Latin-1).
QStringList ownTexts()
{
    QStringList out = phrases(kLatin1Signs) + phrases(kAccentedWords) + phrases(kLatin) + phrases(kOtherScripts);
    for (const QString &p : phrases(kGreek) + phrases(kCyrillic)) {
        out << p;
        for (const QString &w : p.split(u' ', Qt::SkipEmptyParts))
            if (std::any_of(w.cbegin(), w.cend(), [](QChar c) { return c.unicode() > 0x7F; }))
                out << w;
    }
    std::mt19937 random(0xA0);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int k = 0; k < 2000; ++k) {
        QString s;
        const int length = pick(1, 12);
        for (int i = 0; i < length; ++i)
            s += QChar(pick(0, 1) ? pick(0x20, 0x7E) : pick(0xA0, 0xFF));
        if (std::none_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() > 0x7F; }))
            s[pick(0, length - 1)] = QChar(pick(0xA0, 0xFF));
        out << s;
    }
    return out;
}

// The name of a script of QChar (the enum's name in Qt's header, its words
// apart: OldItalic is "Old Italic"), or its number where the header was
// not read.
std::string scriptName(QChar::Script script)
{
    static const char *const names[] = {
#if __has_include("qchar_scripts.inc")
#include "qchar_scripts.inc"
#endif
        nullptr};
    if (std::size(names) != size_t(QChar::ScriptCount) + 1)
        return "script " + std::to_string(int(script));
    std::string out;
    for (const char *c = names[script]; *c; ++c) {
        if (!out.empty() && std::isupper(uchar(*c)) && std::islower(uchar(c[-1])))
            out += ' ';
        out += *c;
    }
    return out;
}

// The letters of every script, as Qt's tables give them (a category of
// letter; the scripts Common, Inherited and Unknown are none): of the
// basic plane where the script has any there (its other letters are
// seldom written), none that normalization (NFKC) replaces (presentation
// forms, full-width and compatibility letters).
std::map<QChar::Script, std::vector<char32_t>> scriptLetters()
{
    std::map<QChar::Script, std::vector<char32_t>> all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const QChar::Script script = QChar::script(c);
        if (!QChar::isLetter(c) || script <= QChar::Script_Common)
            continue;
        const QString s = QString::fromUcs4(&c, 1);
        if (s.normalized(QString::NormalizationForm_KC) == s)
            all[script].push_back(c);
    }
    for (auto &[script, letters] : all)
        if (letters.front() <= 0xFFFF)
            letters.erase(std::find_if(letters.begin(), letters.end(), [](char32_t c) { return c > 0xFFFF; }), letters.end());
    return all;
}

// Unicode's blocks, as its Blocks.txt gives them (tools/gen_unicode_blocks.py).
struct Block {
    char32_t first, last;
    const char *name;
};
const Block kBlocks[] = {
#include "unicode_blocks.inc"
};

// The letters of block `b` of kBlocks, as Qt's tables give them (a
// category of letter, of any script), none that normalization (NFKC)
// replaces.
std::vector<char32_t> blockLetters(size_t b)
{
    std::vector<char32_t> letters;
    for (char32_t c = kBlocks[b].first; c <= kBlocks[b].last; ++c) {
        if (!QChar::isLetter(c))
            continue;
        const QString s = QString::fromUcs4(&c, 1);
        if (s.normalized(QString::NormalizationForm_KC) == s)
            letters.push_back(c);
    }
    return letters;
}

// A name of `length` characters: words of the letters given, one blank
// after a letter now and then (a word is 4 letters long on average), none
// at either end.
QString letterName(const std::vector<char32_t> &letters, int length, std::mt19937 &random)
{
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    std::u32string name;
    while (int(name.size()) < length) {
        if (!name.empty() && name.back() != U' ' && int(name.size()) < length - 1 && pick(4) == 0)
            name += U' ';
        else
            name += letters[size_t(pick(int(letters.size())))];
    }
    return QString::fromStdU32String(name);
}


// ---- what the classes share ------------------------------------------------

using GbkStrings = std::vector<std::pair<QString, QByteArray>>;

// The strings of the texts that GBK holds whole, with their bytes.
GbkStrings gbkStrings(const QStringList &texts)
{
    GbkStrings out;
    for (const QString &s : strings(texts)) {
        const QByteArray gbk = zx::ansi::encode(s);
        if (zx::ansi::decode(gbk) == s)
            out.emplace_back(s, gbk);
    }
    return out;
}

// Whether the GBK pair of `c` is whole two-byte UTF-8 by chance (lead
// C2..DF, trail 80..BF): 医 is D2 BD, 学 D1 A7.
bool lookAlike(QChar c)
{
    const QByteArray b = zx::ansi::encode(QString(c));
    return b.size() == 2 && quint8(b[0]) >= 0xC2 && quint8(b[0]) <= 0xDF && quint8(b[1]) >= 0x80 && quint8(b[1]) <= 0xBF;
}

// The languages of the UTF-8 classes: the program's Chinese texts, then the
// phrases above.
const char *const kLanguages[] = {"Chinese", "Cyrillic", "accented Latin", "Greek"};

// A value made by the first job that asks for it; the others wait for it.
template <typename T>
class Once {
public:
    template <typename Make>
    const T &get(Make make)
    {
        std::call_once(m_once, [&] { m_value = make(); });
        return m_value;
    }

private:
    std::once_flag m_once;
    T m_value;
};

// The program's Chinese texts, and what several classes make of them.
class Material {
public:
    QStringList simplified, traditional;

    // The strings of the Simplified or Traditional texts that GBK holds.
    const GbkStrings &gbk(bool ofTraditional)
    {
        return m_gbk[ofTraditional].get([&] { return gbkStrings(ofTraditional ? traditional : simplified); });
    }
    // Those of both, Simplified first.
    const GbkStrings &allGbk()
    {
        return m_allGbk.get([&] {
            GbkStrings all = gbk(false);
            all.insert(all.end(), gbk(true).cbegin(), gbk(true).cend());
            return all;
        });
    }
    // The strings of a language of kLanguages.
    const QStringList &languageStrings(int language)
    {
        return m_strings[language].get([&] {
            const QStringList texts[] = {simplified + traditional, phrases(kCyrillic), phrases(kLatin), phrases(kGreek)};
            return strings(texts[language]);
        });
    }
    // The runs of Chinese characters of the texts (the Chinese of mixed names).
    const QStringList &words()
    {
        return m_words.get([&] { return runsOf(simplified + traditional, [](QChar) { return true; }); });
    }
    // The runs of look-alike characters of the texts.
    const QStringList &lookAlikeWords()
    {
        return m_lookAlikeWords.get([&] { return runsOf(simplified + traditional, lookAlike); });
    }
    // Every character of two bytes in GBK of the texts, as often as they
    // write it: a lead of one of them is a character cut after its lead.
    const QString &characters()
    {
        return m_characters.get([&] {
            QString out;
            for (const QString &t : simplified + traditional)
                for (const QChar c : t)
                    if (c.unicode() > 0x7F && zx::ansi::encode(QString(c)).size() == 2)
                        out += c;
            return out;
        });
    }

private:
    Once<GbkStrings> m_gbk[2], m_allGbk;
    Once<QStringList> m_strings[std::size(kLanguages)], m_words, m_lookAlikeWords;
    Once<QString> m_characters;
};

// A part of a measure that runs on a thread of its own: usually one class.
struct Job {
    std::vector<std::string> classes;
    std::function<Rows()> run;
};
using Jobs = std::vector<Job>;

// Adds the class `what` to the jobs when it is wanted: `measure` judges its
// files into length bands.
void addClass(Jobs &jobs, const Wanted &wanted, const std::string &what, std::function<void(Bands &)> measure)
{
    if (wanted(what))
        jobs.push_back({{what}, [what, measure = std::move(measure)] {
                            Bands bands;
                            measure(bands);
                            return record(what, bands);
                        }});
}

// A value of GBK bytes: right when it reads as `expected`.
void judgeGbk(Tally &t, const QByteArray &bytes, const QString &expected)
{
    const pf::Document d = pf::Document::parse(project(bytes));
    judge(t, d, d.ok() && d.text(QStringLiteral("CTXT0")) == expected);
}

// A value of damaged UTF-8: right when it reads as the damaged bytes read
// as UTF-8 (readAsUtf8).
void judgeUtf8(Tally &t, const QByteArray &bytes)
{
    const pf::Document d = pf::Document::parse(project(bytes));
    judge(t, d, readAsUtf8(d, bytes));
}

// The length bands of generated names, the shortest and longest of each.
struct Band {
    const char *name;
    int low, high;
};
const Band kBands[] = {{"1-4", 1, 4}, {"5-10", 5, 10}, {"11-50", 11, 50}};
const Band kMixedBands[] = {{"1-4", 2, 4}, {"5-10", 5, 10}, {"11-50", 11, 50}};
const Band kSeveralNamesBands[] = {{"1-4", 2, 4}, {"5-10", 5, 10}, {"11-50", 11, 20}};

// `count` files of each band: `file(tally, low, high)` makes and judges one,
// or returns false when it made none (and is called again).
template <typename File>
void perBand(Bands &bands, const Band (&list)[3], int count, File file)
{
    for (const Band &b : list)
        for (int n = 0; n < count;)
            if (file(bands[b.name], b.low, b.high))
                ++n;
}

// The places where `name` can be cut after the lead of a character: after
// each of its characters of two bytes before its last (`inside`), or after
// its last.
std::vector<int> cutPlaces(const QString &name, bool inside)
{
    std::vector<int> places;
    const int size = int(name.size());
    for (int at = inside ? 1 : size; at <= size - (inside ? 1 : 0); ++at)
        if (name[at - 1].unicode() > 0x7F)
            places.push_back(at);
    return places;
}

// A file of the `names` in GBK, each a value of its own and nothing else
// beyond ASCII, one name with a character cut after its lead: at the
// name's end (its last character's trail lost, or a lead of one of the
// `characters` after it: 学校 and 学校 D1), or `inside` it (the trail of a
// character before its last lost, or a lead between two of its
// characters: 医 D1 院). Right when every value reads as GBK reads it.
// False, judging nothing, when no name can be cut so.
template <typename Pick>
bool judgeNamesCutOnce(Tally &t, const QStringList &names, bool inside, const QString &characters, Pick &pick)
{
    std::vector<int> cuttable;
    for (int v = 0; v < int(names.size()); ++v)
        if (!cutPlaces(names[v], inside).empty())
            cuttable.push_back(v);
    if (cuttable.empty())
        return false;
    const int cut = cuttable[size_t(pick(int(cuttable.size())))];
    std::vector<QByteArray> stored;
    QStringList expected;
    for (int v = 0; v < int(names.size()); ++v) {
        QByteArray bytes = zx::ansi::encode(names[v]);
        if (v == cut) {
            // the character cut: one of the name's (its trail lost) or one
            // more (its lead alone)
            const std::vector<int> places = cutPlaces(names[v], inside);
            const int at = inside ? places[size_t(pick(int(places.size())))] : places.back();
            const qsizetype end = zx::ansi::encode(names[v].left(at)).size();
            if (pick(2) == 0)
                bytes.remove(end - 1, 1);
            else
                bytes.insert(end, zx::ansi::encode(QString(characters[pick(int(characters.size()))])).left(1));
        }
        stored.push_back(bytes);
        // as GBK reads it in the file, the value's end tag after it (a lead
        // alone at the end is a character of none)
        QString gbk = zx::ansi::decode(bytes + '<');
        gbk.chop(1);
        expected << gbk;
    }
    judgeValues(t, stored, expected);
    return true;
}

// ---- the families of classes -------------------------------------------------

// The program's texts in GBK: whole, those whose bytes are whole UTF-8 too,
// with one byte FF among them, with the last character cut after its lead.
void gbkTexts(Material &m, const Wanted &wanted, Jobs &jobs)
{
    for (const bool traditional : {false, true})
        addClass(jobs, wanted, traditional ? "GBK, Traditional Chinese" : "GBK, Simplified Chinese",
                 [&m, traditional](Bands &bands) {
                     for (const auto &[s, gbk] : m.gbk(traditional))
                         judgeGbk(bands[band(s.size())], gbk, s);
                 });
    // Every byte both ways: as CP936 and as UTF-8 (通知 is CD A8 D6 AA).
    addClass(jobs, wanted, "GBK, bytes that are whole UTF-8", [&m](Bands &bands) {
        for (const auto &[s, gbk] : m.allGbk())
            if (QByteArrayView(gbk).isValidUtf8())
                judgeGbk(bands[band(s.size())], gbk, s);
    });
    // One byte that pairs with nothing: 0xFF between two characters (or at
    // an end), read as a replacement mark.
    addClass(jobs, wanted, "GBK, one byte FF between characters", [&m](Bands &bands) {
        std::mt19937 random(0xFF);
        for (const auto &[s, gbk] : m.allGbk()) {
            const int at = std::uniform_int_distribution<int>(0, int(s.size()))(random);
            const QByteArray bytes = zx::ansi::encode(s.left(at)) + '\xFF' + zx::ansi::encode(s.mid(at));
            judgeGbk(bands[band(s.size())], bytes, s.left(at) + QChar(QChar::ReplacementCharacter) + s.mid(at));
        }
    });
    // The last character cut after its lead byte (the value's end follows).
    addClass(jobs, wanted, "GBK, last character cut after its lead", [&m](Bands &bands) {
        for (const auto &[s, gbk] : m.allGbk())
            if (s.back().unicode() >= 0x80)
                judgeGbk(bands[band(s.size())], gbk.left(gbk.size() - 1),
                         s.left(s.size() - 1) + QChar(QChar::ReplacementCharacter));
    });
}

// The program's Simplified texts in GBK with one character made one at an
// edge of GB2312, or just outside it (characters of GBK beyond GB2312).
void gbkEdges(Material &m, const Wanted &wanted, Jobs &jobs)
{
    const auto inGb2312 = [](int lead) { return (lead >= 0xA1 && lead <= 0xA9) || (lead >= 0xB0 && lead <= 0xF7); };
    const std::pair<const char *, std::function<bool(int, int)>> edges[] = {
        {"lead B0", [](int l, int t) { return l == 0xB0 && t >= 0xA1; }},
        {"lead F7", [](int l, int t) { return l == 0xF7 && t >= 0xA1; }},
        {"trail A1", [=](int l, int t) { return inGb2312(l) && t == 0xA1; }},
        {"trail FE", [=](int l, int t) { return inGb2312(l) && t == 0xFE; }},
        {"lead AF (GBK)", [](int l, int) { return l == 0xAF; }},
        {"lead F8 (GBK)", [](int l, int) { return l == 0xF8; }},
        {"trail A0 (GBK)", [](int, int t) { return t == 0xA0; }},
    };
    for (const auto &[name, fits] : edges)
        addClass(jobs, wanted, std::string("GBK, one character of ") + name, [&m, fits = fits](Bands &bands) {
            const QString characters = gbkCharacters(fits);
            std::mt19937 random(0xB0);
            for (const auto &[original, gbk] : m.gbk(false)) {
                QString s = original;
                std::vector<int> wide;
                for (int i = 0; i < int(s.size()); ++i)
                    if (s[i].unicode() >= 0x80)
                        wide.push_back(i);
                const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
                // (the character is picked first: the right side of an
                // assignment is worked out before its left)
                s[wide[pick(int(wide.size()))]] = characters[pick(int(characters.size()))];
                judgeGbk(bands[band(s.size())], zx::ansi::encode(s), s);
            }
        });
}

// Several values of characters whose GBK pairs are whole two-byte UTF-8
// (lookAlike), one value cut after a lead byte: its last character's trail
// lost, or one more lead after it.
void lookAlikeValues(Material &m, const Wanted &wanted, Jobs &jobs)
{
    addClass(jobs, wanted, "GBK look-alikes of UTF-8, one value cut", [&m](Bands &bands) {
        const QStringList &words = m.lookAlikeWords();
        const QString leads = gbkCharacters([](int l, int t) { return l >= 0xC2 && l <= 0xDF && t >= 0xA1 && t <= 0xBF; });
        std::mt19937 random(0xD1);
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        perBand(bands, kBands, 4000, [&](Tally &t, int low, int high) {
            const int length = low + pick(high - low + 1);
            QStringList values;
            int total = 0;
            while (total < length) {
                const QString w = words[pick(int(words.size()))].left(length - total);
                if (values.isEmpty() || values.size() >= 6 || pick(2) == 0)
                    values << w;
                else
                    values.back() += w;
                total += int(w.size());
            }
            std::vector<QByteArray> stored;
            QStringList expected;
            const int cut = pick(int(values.size()));
            for (int v = 0; v < values.size(); ++v) {
                QByteArray bytes = zx::ansi::encode(values[v]);
                QString read = values[v];
                if (v == cut) {
                    if (pick(2) == 0) {
                        bytes.chop(1);
                        read.chop(1);
                    } else {
                        bytes += zx::ansi::encode(QString(leads[pick(int(leads.size()))])).left(1);
                    }
                    read += QChar(QChar::ReplacementCharacter);
                }
                stored.push_back(bytes);
                expected << read;
            }
            judgeValues(t, stored, expected);
            return true;
        });
    });
}

// A name of look-alike characters alone (展, 医院, 学校), then a character
// of the program's texts cut after its lead, or one byte 81..FF (a lead of
// GBK or FF) that pairs with nothing: the only damage and the only text
// beyond ASCII of the file. And files of two to five such names (学校,
// 医院前台; 2 to 20 characters in all), one cut at its end or inside it
// (judgeNamesCutOnce).
void lookAlikeNames(Material &m, const Wanted &wanted, Jobs &jobs)
{
    for (const bool cut : {true, false})
        addClass(jobs, wanted, cut ? "GBK look-alikes of UTF-8, then a character cut" : "GBK look-alikes of UTF-8, then a byte 81..FF",
                 [&m, cut](Bands &bands) {
                     const QStringList &words = m.lookAlikeWords();
                     const QString &characters = m.characters();
                     std::mt19937 random(cut ? 0xD2 : 0xD3);
                     const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
                     perBand(bands, kBands, 4000, [&](Tally &t, int low, int high) {
                         const int length = low + pick(high - low + 1);
                         QString s;
                         while (s.size() < length)
                             s += words[pick(int(words.size()))].left(length - s.size());
                         const QByteArray lone = cut ? zx::ansi::encode(QString(characters[pick(int(characters.size()))])).left(1)
                                                     : QByteArray(1, char(0x81 + pick(0xFF - 0x81 + 1)));
                         judgeGbk(t, zx::ansi::encode(s) + lone, s + QChar(QChar::ReplacementCharacter));
                         return true;
                     });
                 });
    for (const bool inside : {false, true})
        addClass(jobs, wanted, inside ? "GBK look-alike names, 2 to 5, one cut inside a name" : "GBK look-alike names, 2 to 5, one cut at a name's end",
                 [&m, inside](Bands &bands) {
                     const QStringList &words = m.lookAlikeWords();
                     std::mt19937 random(inside ? 0xD5 : 0xD4);
                     const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
                     perBand(bands, kSeveralNamesBands, 4000, [&](Tally &t, int low, int high) {
                         const int length = low + pick(high - low + 1);
                         const int count = 2 + pick(std::min(5, length) - 1);
                         std::vector<int> sizes(size_t(count), 1);
                         for (int k = count; k < length; ++k)
                             ++sizes[size_t(pick(count))];
                         QStringList names;
                         for (const int size : sizes) {
                             QString n;
                             while (n.size() < size)
                                 n += words[pick(int(words.size()))].left(size - n.size());
                             names << n;
                         }
                         return judgeNamesCutOnce(t, names, inside, m.characters(), pick);
                     });
                 });
}

// Files of two to five names that signs carry (kSignNames, not drawn from
// the program's texts), 4,000 of each number of names, each name a value of
// its own (a screen's), one cut after a lead at its end or inside it as
// judgeNamesCutOnce does, with a lead of a character of the list: of those
// names whose every character is a look-alike (医院, 学校, 站台, 前台, 一楼:
// read as UTF-8 their pairs are letters, 站 D5 BE Armenian վ, 小 D0 A1
// Cyrillic С, which a cut in another value may tip the reading to), and
// of every name of the list. Banded by the characters of all the names.
void signNames(Material &, const Wanted &wanted, Jobs &jobs)
{
    const QStringList all = phrases(kSignNames);
    QStringList lookAlikes;
    QString characters;
    for (const QString &name : all) {
        if (std::all_of(name.cbegin(), name.cend(), lookAlike))
            lookAlikes << name;
        for (const QChar c : name)
            if (c.unicode() > 0x7F)
                characters += c;
    }
    for (const bool onlyLookAlikes : {true, false})
        for (const bool inside : {false, true}) {
            const std::string what = std::string(onlyLookAlikes ? "GBK look-alike sign names" : "GBK sign names") + ", 2 to 5, "
                + (inside ? "one cut inside a name" : "one cut at a name's end");
            const QStringList names = onlyLookAlikes ? lookAlikes : all;
            addClass(jobs, wanted, what, [names, characters, inside, seed = 0xD6 + 2 * !onlyLookAlikes + inside](Bands &bands) {
                std::mt19937 random(seed);
                const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
                for (int count = 2; count <= 5; ++count)
                    for (int file = 0; file < 4000;) {
                        QStringList screens;
                        int length = 0;
                        for (int k = 0; k < count; ++k) {
                            screens << names[pick(int(names.size()))];
                            length += int(screens.back().size());
                        }
                        if (judgeNamesCutOnce(bands[band(length)], screens, inside, characters, pick))
                            ++file;
                    }
            });
        }
}

// Mixed names of signs (门头LED 96x16) in GBK, 4,000 of each length band:
// Chinese next to Latin letters and digits, whose pairs may take an ASCII
// byte as trail.
void gbkMixedNames(Material &m, const Wanted &wanted, Jobs &jobs)
{
    addClass(jobs, wanted, "GBK mixed names", [&m](Bands &bands) {
        const QStringList &words = m.words();
        std::mt19937 random(4002);
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        perBand(bands, kMixedBands, 4000, [&](Tally &t, int low, int high) {
            const QString s = mixedName(words, low + pick(high - low + 1), random);
            const QByteArray gbk = zx::ansi::encode(s);
            if (zx::ansi::decode(gbk) != s)
                return false;
            judgeGbk(t, gbk, s);
            return true;
        });
    });
}

// UTF-8 of each language with 0, 1 and 10 bytes of the string made other
// bytes above ASCII at seeded random places, or one byte above ASCII lost:
// a sequence cut short, or a stray continuation left (д о without the B4
// of д).
void utf8Languages(Material &m, const Wanted &wanted, Jobs &jobs)
{
    for (int language = 0; language < int(std::size(kLanguages)); ++language) {
        const std::string prefix = "UTF-8 " + std::string(kLanguages[language]) + ", ";
        for (const int damaged : {0, 1, 10})
            addClass(jobs, wanted, prefix + std::to_string(damaged) + " damaged", [&m, language, damaged](Bands &bands) {
                std::mt19937 random(936 + damaged);
                for (const QString &s : m.languageStrings(language)) {
                    QByteArray bytes = s.toUtf8();
                    if (bytes.size() < damaged)
                        continue;
                    std::vector<int> places(bytes.size());
                    for (int i = 0; i < int(places.size()); ++i)
                        places[i] = i;
                    std::shuffle(places.begin(), places.end(), random);
                    for (int k = 0; k < damaged; ++k)
                        replaceWithWideByte(bytes, places[k], random);
                    judgeUtf8(bands[band(s.size())], bytes);
                }
            });
        addClass(jobs, wanted, prefix + "one byte lost", [&m, language](Bands &bands) {
            std::mt19937 random(9360);
            for (const QString &s : m.languageStrings(language)) {
                QByteArray bytes = s.toUtf8();
                loseWideByte(bytes, random);
                judgeUtf8(bands[band(s.size())], bytes);
            }
        });
    }
}

// Chinese in UTF-8 with one byte made one at or just outside an edge of
// GB2312, where the code page's pairing of the damaged bytes turns.
void utf8ChineseEdges(Material &m, const Wanted &wanted, Jobs &jobs)
{
    for (const int edge : {0xA0, 0xA1, 0xAF, 0xB0, 0xF7, 0xF8, 0xFE, 0xFF}) {
        char what[64];
        std::snprintf(what, sizeof what, "UTF-8 Chinese, one byte made %02X", edge);
        addClass(jobs, wanted, what, [&m, edge](Bands &bands) {
            std::mt19937 random(edge);
            for (const QString &s : m.languageStrings(0)) {
                QByteArray bytes = s.toUtf8();
                makeOneByte(bytes, edge, random);
                judgeUtf8(bands[band(s.size())], bytes);
            }
        });
    }
}

// Mixed names of signs in UTF-8, 4,000 of each length band, one byte
// damaged: a byte of a Chinese character lost (门头LED 96x16 without the 97
// of 门), or any byte of the name made another above ASCII.
void utf8MixedNames(Material &m, const Wanted &wanted, Jobs &jobs)
{
    for (const bool lost : {true, false})
        addClass(jobs, wanted, lost ? "UTF-8 mixed names, one byte lost" : "UTF-8 mixed names, one byte replaced",
                 [&m, lost](Bands &bands) {
                     const QStringList &words = m.words();
                     std::mt19937 random(lost ? 4000 : 4001);
                     const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
                     perBand(bands, kMixedBands, 4000, [&](Tally &t, int low, int high) {
                         const QString s = mixedName(words, low + pick(high - low + 1), random);
                         QByteArray bytes = s.toUtf8();
                         if (lost)
                             loseWideByte(bytes, random);
                         else
                             replaceWithWideByte(bytes, pick(int(bytes.size())), random);
                         judgeUtf8(t, bytes);
                         return true;
                     });
                 });
}

// The program's own texts without Chinese as its writer lays them out, and
// without the writer's XML declaration (as earlier versions wrote); and
// without it, one byte of the text made another above ASCII, or one of its
// bytes above ASCII lost: damaged files of this program, which the reader
// must take for UTF-8.
void ownTextClasses(Material &, const Wanted &wanted, Jobs &jobs)
{
    const QStringList texts = ownTexts();
    for (const bool declared : {true, false})
        addClass(jobs, wanted, declared ? "own texts without Chinese, as written" : "own texts without Chinese, no declaration",
                 [texts, declared](Bands &bands) {
                     for (const QString &s : texts) {
                         const pf::Document d = pf::Document::parse(writtenProject(s, declared));
                         judge(bands[band(s.size())], d, d.ok() && d.text(QStringLiteral("CTXT0")) == s);
                     }
                 });
    for (const bool lost : {false, true})
        addClass(jobs, wanted, lost ? "own texts without Chinese, one byte lost" : "own texts without Chinese, one byte damaged",
                 [texts, lost](Bands &bands) {
                     std::mt19937 random(lost ? 0xA2 : 0xA1);
                     for (const QString &s : texts) {
                         QByteArray value = s.toUtf8();
                         QByteArray bytes = writtenProject(s, false);
                         const qsizetype at = bytes.indexOf("<CTXT0>" + value + "</CTXT0>");
                         if (at < 0)
                             continue; // a text the writer escapes
                         if (lost)
                             loseWideByte(value, random);
                         else
                             replaceWithWideByte(value, std::uniform_int_distribution<int>(0, int(value.size()) - 1)(random), random);
                         bytes.replace(at + 7, s.toUtf8().size(), value);
                         const pf::Document d = pf::Document::parse(bytes);
                         judge(bands[band(s.size())], d, readAsUtf8(d, value));
                     }
                 });
}

// The damage done to names of letters: one byte above ASCII lost (-1), or
// one byte made one at or beyond an edge of GB2312 (the lead and trail
// bytes where the code page's pairing of the damaged bytes turns).
const int kLetterDamages[] = {-1, 0xFF, 0xF7, 0xF8, 0xFE, 0xB0, 0xA1, 0xA0, 0xAF};

std::string letterClass(const std::string &label, int damage)
{
    char what[128];
    if (damage < 0)
        std::snprintf(what, sizeof what, "UTF-8 letters of %s, one byte lost", label.c_str());
    else
        std::snprintf(what, sizeof what, "UTF-8 letters of %s, one byte made %02X", label.c_str(), damage);
    return what;
}

// Whether a class of the letters of `label` is wanted.
bool lettersWanted(const Wanted &wanted, const std::string &label)
{
    return std::any_of(std::begin(kLetterDamages), std::end(kLetterDamages),
                       [&](int damage) { return wanted(letterClass(label, damage)); });
}

// The job of the wanted classes of the letters of a script or a block
// (`label`): names of its `letters`, 1,000 of each length band, each kind of
// damage done to the same names.
void addLetters(Jobs &jobs, const Wanted &wanted, const std::string &label, unsigned seed, std::vector<char32_t> letters)
{
    std::vector<std::string> classes;
    for (const int damage : kLetterDamages)
        if (wanted(letterClass(label, damage)))
            classes.push_back(letterClass(label, damage));
    if (classes.empty() || letters.empty())
        return;
    jobs.push_back({classes, [&wanted, label, seed, all = std::move(letters)] {
                        Rows rows;
                        std::vector<std::pair<const char *, std::vector<QString>>> names;
                        std::mt19937 random(0x5C0000 + seed);
                        for (const Band &b : kBands) {
                            names.emplace_back(b.name, std::vector<QString>());
                            for (int file = 0; file < 1000; ++file)
                                names.back().second.push_back(
                                    letterName(all, std::uniform_int_distribution<int>(b.low, b.high)(random), random));
                        }
                        for (const int damage : kLetterDamages) {
                            if (!wanted(letterClass(label, damage)))
                                continue;
                            std::mt19937 random(0x5D0000 + seed * 0x100 + unsigned(damage & 0x1FF));
                            Bands bands;
                            for (const auto &[name, list] : names)
                                for (const QString &s : list) {
                                    QByteArray bytes = s.toUtf8();
                                    if (damage < 0) {
                                        if (std::all_of(bytes.cbegin(), bytes.cend(), [](char b) { return quint8(b) < 0x80; }))
                                            continue; // a name of ASCII letters has no byte above ASCII to lose
                                        loseWideByte(bytes, random);
                                    } else if (!makeOneByte(bytes, damage, random)) {
                                        continue;
                                    }
                                    judgeUtf8(bands[name], bytes);
                                }
                            const Rows more = record(letterClass(label, damage), bands);
                            rows.insert(rows.end(), more.cbegin(), more.cend());
                        }
                        return rows;
                    }});
}

// Names of the letters of every script (scriptLetters), looked up only when
// a class of a script is wanted.
void scriptLetterClasses(Material &, const Wanted &wanted, Jobs &jobs)
{
    bool any = false;
    for (int script = QChar::Script_Common + 1; script < QChar::ScriptCount && !any; ++script)
        any = lettersWanted(wanted, scriptName(QChar::Script(script)));
    if (!any)
        return;
    for (auto &[script, letters] : scriptLetters())
        addLetters(jobs, wanted, scriptName(script), unsigned(script), std::move(letters));
}

// The same of every block of Unicode that holds letters, by its name: a
// script's class averages its blocks (the 14 Coptic letters of the Greek
// block, Latin Extended-A among the rest of Latin), a block's does not.
void blockLetterClasses(Material &, const Wanted &wanted, Jobs &jobs)
{
    for (size_t b = 0; b < std::size(kBlocks); ++b) {
        const std::string label = "block " + std::string(kBlocks[b].name);
        if (lettersWanted(wanted, label))
            addLetters(jobs, wanted, label, 0x1000 + unsigned(b), blockLetters(b));
    }
}

const struct {
    const char *name;
    void (*add)(Material &, const Wanted &, Jobs &);
} kFamilies[] = {
    {"GBK texts", gbkTexts},
    {"GBK edges", gbkEdges},
    {"look-alike values", lookAlikeValues},
    {"look-alike names", lookAlikeNames},
    {"sign names", signNames},
    {"GBK mixed names", gbkMixedNames},
    {"UTF-8 languages", utf8Languages},
    {"UTF-8 Chinese edges", utf8ChineseEdges},
    {"UTF-8 mixed names", utf8MixedNames},
    {"own texts", ownTextClasses},
    {"letters of scripts", scriptLetterClasses},
    {"letters of blocks", blockLetterClasses},
};

// The blocks whose letters all take two bytes in UTF-8, where the pairs of
// CP936 whose bytes are whole UTF-8 fall; their classes are guarded.
const char *const kGuardedBlocks[] = {
    "Latin-1 Supplement", "Latin Extended-A", "Latin Extended-B", "IPA Extensions", "Spacing Modifier Letters",
    "Greek and Coptic", "Cyrillic", "Cyrillic Supplement", "Armenian", "Hebrew", "Arabic", "Syriac",
    "Arabic Supplement", "Thaana", "NKo",
};

} // namespace

const std::vector<std::string> &families()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto &family : kFamilies)
            out.push_back(family.name);
        return out;
    }();
    return names;
}

bool guarded(const std::string &what)
{
    const std::string letters = "UTF-8 letters of ";
    if (what.rfind(letters, 0) != 0)
        return true;
    return std::any_of(std::begin(kGuardedBlocks), std::end(kGuardedBlocks), [&](const char *block) {
        return what.rfind(letters + "block " + block + ", ", 0) == 0;
    });
}

std::vector<std::string> classes(const Wanted &wanted, const std::string &family)
{
    Material material;
    Jobs jobs;
    for (const auto &f : kFamilies)
        if (family.empty() || family == f.name)
            f.add(material, wanted, jobs);
    std::vector<std::string> out;
    for (const Job &job : jobs)
        out.insert(out.end(), job.classes.cbegin(), job.classes.cend());
    return out;
}

bool measure(const Wanted &wanted, std::vector<Row> &rows, int threads, const std::string &family)
{
    Material material;
    material.simplified = chineseTexts(0);
    material.traditional = chineseTexts(1);
    if (material.simplified.isEmpty() || material.traditional.isEmpty()) {
        std::fprintf(stderr, "the program's texts are not found under %s\n", ZX_SOURCE_DIR);
        return false;
    }
    Jobs jobs;
    for (const auto &f : kFamilies)
        if (family.empty() || family == f.name)
            f.add(material, wanted, jobs);
    // Each thread takes the next job not taken; the rows join in job order.
    std::vector<Rows> done(jobs.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t k = next++; k < jobs.size(); k = next++)
            done[k] = jobs[k].run();
    };
    std::vector<std::thread> others;
    for (int t = 1; t < std::max(1, threads); ++t)
        others.emplace_back(work);
    work();
    for (std::thread &t : others)
        t.join();
    for (const Rows &r : done)
        rows.insert(rows.end(), r.cbegin(), r.cend());
    return true;
}

Tallies readTallies(const QByteArray &lines)
{
    Tallies tallies;
    for (const QByteArray &line : lines.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() == 5)
            tallies[{f[0].toStdString(), f[1].toStdString()}] = {f[2].toLong(), f[3].toLong(), f[4].toLong()};
    }
    return tallies;
}

double rate(const Tally &t) { return t.files ? double(t.misread) / double(t.files) : 0.0; }

double standardError(double a, double b, long files)
{
    return std::sqrt((a * (1 - a) + b * (1 - b)) / double(std::max(1L, files)));
}

} // namespace zx::encodingclasses
