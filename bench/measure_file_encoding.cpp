// How often the project file reader takes a file's encoding wrongly, on
// generated files (a plain program, not a timed benchmark):
//  - the program's own Chinese texts (Simplified and Traditional) in GBK,
//    cut into strings of 1 to 50 characters, each the only text beyond
//    ASCII of a small project file; misread when the value reads back as
//    anything but its string;
//  - UTF-8 of Chinese (the same texts), Cyrillic, accented Latin and Greek
//    (the phrases below), cut the same way, with 0, 1 and 10 bytes of the
//    string made other bytes above ASCII at seeded random places; misread
//    when the value read, replacement marks aside, differs from the damaged
//    bytes read as UTF-8 (the reader took the code page, or lost more than
//    the damaged characters).
// Prints the misread rate of each class, in all and by length of string.
//
// Other versions of the reader are measured by building this program
// against their project/ProjectFile.h and .cpp (bench/CMakeLists.txt,
// ZX_MEASURE_READERS); it uses only Document::parse and Document::text.
#include "platform/ansi.h"
#include "project/ProjectFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>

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

// A small project whose only text beyond ASCII is `value`.
QByteArray project(const QByteArray &value)
{
    return "<VaDuv>\r\n    <VERSION>3.1</VERSION>\r\n    <Scs>1</Scs>\r\n    <NM0>hall</NM0>\r\n    <H0>32</H0>\r\n"
           "    <W0>128</W0>\r\n    <SPK0>R0</SPK0>\r\n    <CT0>1</CT0>\r\n    <CPK0>cR00</CPK0>\r\n"
           "    <CFN0>Arial</CFN0>\r\n    <CTXT0>"
           + value + "</CTXT0>\r\n    <CMSGC>1</CMSGC>\r\n</VaDuv>\r\n";
}

QString withoutMarks(QString s) { return s.remove(QChar::ReplacementCharacter); }

struct Tally {
    long files = 0, misread = 0;
};

const char *band(qsizetype length) { return length <= 4 ? "1-4" : length <= 10 ? "5-10" : "11-50"; }

void print(const char *what, const std::map<std::string, Tally> &bands)
{
    Tally all;
    for (const auto &[name, t] : bands) {
        all.files += t.files;
        all.misread += t.misread;
    }
    const auto row = [&](const std::string &name, const Tally &t) {
        std::printf("| %-30s | %-5s | %6ld | %6ld | %6.2f %% |\n", what, name.c_str(), t.files, t.misread,
                    t.files ? 100.0 * double(t.misread) / double(t.files) : 0.0);
    };
    row("all", all);
    for (const char *b : {"1-4", "5-10", "11-50"})
        if (bands.count(b))
            row(b, bands.at(b));
}

} // namespace

int main()
{
    std::printf("| class                          | chars | files  | misread | rate     |\n");
    std::printf("|--------------------------------|-------|--------|---------|----------|\n");
    const QStringList simplified = chineseTexts(0), traditional = chineseTexts(1);
    if (simplified.isEmpty() || traditional.isEmpty()) {
        std::fprintf(stderr, "the program's texts are not found under %s\n", ZX_SOURCE_DIR);
        return 1;
    }
    for (const auto &[what, texts] : {std::pair{"GBK, Simplified Chinese", simplified},
                                      std::pair{"GBK, Traditional Chinese", traditional}}) {
        std::map<std::string, Tally> bands;
        for (const QString &s : strings(texts)) {
            const QByteArray gbk = zx::ansi::encode(s);
            if (zx::ansi::decode(gbk) != s)
                continue; // a character GBK lacks
            Tally &t = bands[band(s.size())];
            ++t.files;
            const pf::Document d = pf::Document::parse(project(gbk));
            if (!d.ok() || d.text(QStringLiteral("CTXT0")) != s)
                ++t.misread;
        }
        print(what, bands);
    }
    const struct {
        const char *name;
        QStringList texts;
    } languages[] = {
        {"Chinese", simplified + traditional},
        {"Cyrillic", phrases(kCyrillic)},
        {"accented Latin", phrases(kLatin)},
        {"Greek", phrases(kGreek)},
    };
    for (const auto &language : languages) {
        const QStringList cut = strings(language.texts);
        for (const int damaged : {0, 1, 10}) {
            std::mt19937 random(936 + damaged);
            std::map<std::string, Tally> bands;
            for (const QString &s : cut) {
                QByteArray bytes = s.toUtf8();
                if (bytes.size() < damaged)
                    continue;
                std::vector<int> places(bytes.size());
                for (int i = 0; i < int(places.size()); ++i)
                    places[i] = i;
                std::shuffle(places.begin(), places.end(), random);
                for (int k = 0; k < damaged; ++k) {
                    const char old = bytes[places[k]];
                    char now = old;
                    while (now == old)
                        now = char(std::uniform_int_distribution<int>(0x80, 0xFF)(random));
                    bytes[places[k]] = now;
                }
                Tally &t = bands[band(s.size())];
                ++t.files;
                const pf::Document d = pf::Document::parse(project(bytes));
                if (!d.ok() || withoutMarks(d.text(QStringLiteral("CTXT0"))) != withoutMarks(QString::fromUtf8(bytes)))
                    ++t.misread;
            }
            const std::string what = "UTF-8 " + std::string(language.name) + ", " + std::to_string(damaged) + " damaged";
            print(what.c_str(), bands);
        }
    }
    return 0;
}
