/*
 * Defines the one table of screen keys and the conversions around it. Project files walk keys() in
 * table order, while LedCfg.ini uses iniKeys, which keeps the rows with an ini name and sorts them
 * by save or first-start position. iniText, setNumber and setText reach a row's record field
 * through its variant of member pointers, so one table serves every field type.
 * largestDrivenScreen reads the capability files once, and boundScreenSize checks a record's sides
 * against that result.
 */
#include "app/ScreenKeys.h"

#include "app/loadtexts.h"
#include "app/mdlLan.h"
#include "app/textids.h"

#include "platform/programfolder.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace zx::screenkeys {
namespace {

using R = ScreenRecord;
using P = ProjectKind;

// Default makers for keys a project file lacks; each takes the screen number, which only
// screenName uses (screen 3 gives the localized prefix followed by 3).
QString zero(int) { return QStringLiteral("0"); }
QString empty(int) { return QString(); }
QString screenName(int n) { return Text(zx::txt::ScreenNamePrefix) + QString::number(n); }
// Turns a char array with linkage into a plain function, so each fixed default fits
// Key::projectDefault as a function pointer; the arrays below exist for this template argument.
template <const char *V>
QString fixed(int)
{
    return QString::fromUtf8(V);
}
constexpr char kOne[] = "1", kTwo[] = "2", kFive[] = "5", k768[] = "768", k700[] = "7:00", k1200[] = "12:00",
               k1400[] = "14:00", k2200[] = "22:00", kBroadcast[] = "255.255.255.255", k8003[] = "8003",
               kR0[] = "R0";

// Project order; LedCfg.ini names with their positions in a save and in the
// section of a first start.
const std::array<Key, 44> kKeys{{
    {&R::CtrName, "NM", P::Text, screenName, "CtrName", 1, 0},
    {&R::sAddr, "SADDR", P::Long, zero, "sAddr", 18, 1},
    {&R::CurType, "CURT", P::Short, zero, "CurType", 0, 2},
    {&R::Type, "CMOD", P::Short, zero, "Type", 2, 3},
    {&R::LedType, "CDP", P::Short, zero, "LedType", 5, 6},
    {&R::LedPnt, "CDZ", P::Short, zero, "LedPnt", 6, 7},
    {&R::LedRL, "MEM", P::Single, fixed<kOne>, "LedRL", 11, 12},
    {&R::Height, "H", P::Long, zero, "Height", 4, 5},
    {&R::Width, "W", P::Long, fixed<k768>, "Width", 3, 4},
    {&R::LedJX, "SWRG", P::Short, zero, "LedJX", 8, 9},
    {&R::LedSJ, "IRGB", P::Short, zero, "LedSJ", 7, 8},
    {&R::LedOE, "IOE", P::Short, zero, "LedOE", 10, 11},
    {&R::LedH, "HSX", P::Short, fixed<kTwo>, "LedH", 9, 10},
    {&R::LedSM, "SMDP", P::Single, fixed<kFive>, "LedSM", 12, 13},
    {&R::CC, "CC", P::Short, zero},
    {&R::PC, "PC", P::Short, zero},
    {&R::Btns, "BTNS", P::Short, zero, "Btns", 17, 20},
    {&R::MaxH, "MaxH", P::Long, zero, "MaxH", 14, 16},
    {&R::MaxW, "MaxW", P::Long, zero, "MaxW", 13, 17},
    {&R::MaxP, "MaxP", P::Short, zero, "MaxP", 15, 18},
    {&R::MaxC, "MaxC", P::Short, zero, "MaxC", 16, 19},
    {&R::LedSMFS, "SMFS", P::Short, zero, "LedSMFS", 19, 14},
    {&R::LedSMFSMX, "SMFSMX", P::Short, zero, "LedSMFSMX", 20, 15},
    {&R::ZDKJ1, "ZDKJ1", P::Short, zero},
    {&R::ZDKJ2, "ZDKJ2", P::Short, zero},
    {&R::KJSJ1, "KJSJ1", P::Text, fixed<k700>},
    {&R::GJSJ1, "GJSJ1", P::Text, fixed<k1200>},
    {&R::KJSJ2, "KJSJ2", P::Text, fixed<k1400>},
    {&R::GJSJ2, "GJSJ2", P::Text, fixed<k2200>},
    {&R::TJS, "TJS", P::Short, zero},
    {&R::TBZ, "TBZ", P::Short, zero},
    {&R::TSX, "TSX", P::Short, zero},
    {&R::TH, "TH", P::Short, zero},
    {&R::TS, "TS", P::Short, zero},
    {&R::TT, "TT", P::Text, zero},
    {&R::STIP, "STIP", P::Text, fixed<kBroadcast>},
    {&R::STPORT, "STPORT", P::Text, fixed<k8003>},
    {&R::BR, "BR", P::LenientInt, zero},
    {&R::STRBR, "STRBR", P::Text, empty},
    {std::monostate{}, "SPK", P::Text, fixed<kR0>},
    {&R::NMODE, "NMODE", P::LenientInt, zero},
    {&R::GPRSBT, "GPRSBT", P::LenientLong, zero},
    {&R::GPRSMK, "GPRSMK", P::Text, empty},
    // A 16-bit field that older files wrote as a 32-bit number.
    {&R::SetPra, "SetPra", P::LenientLong, zero},
}};

} // namespace

std::span<const Key> keys() { return kKeys; }

QVector<const Key *> iniKeys(bool firstStart)
{
    QVector<const Key *> out;
    // Rows without an ini name, or with -1 at the requested position, are left out, so CC, PC or
    // ZDKJ1 never reach LedCfg.ini.
    for (const Key &k : kKeys)
        if (k.iniName && (firstStart ? k.firstStartOrder : k.iniSaveOrder) >= 0)
            out << &k;
    // Sorting by the stored positions gives a save the order CurType (0), CtrName (1), Type (2),
    // Width (3), Height (4), and a first start CtrName, sAddr, CurType, Type, Width, Height.
    std::sort(out.begin(), out.end(), [firstStart](const Key *a, const Key *b) {
        return firstStart ? a->firstStartOrder < b->firstStartOrder : a->iniSaveOrder < b->iniSaveOrder;
    });
    return out;
}

QString iniText(const ScreenRecord &r, const Key &key)
{
    return std::visit(
        [&r](auto member) -> QString {
            using M = decltype(member);
            // The branch is chosen at compile time from the held alternative: monostate gives an
            // empty text, text is returned as it is, a float uses 'g' with 7 significant digits
            // (0.1f gives "0.1"), and 16- and 32-bit fields give decimal.
            if constexpr (std::is_same_v<M, std::monostate>)
                return QString();
            else if constexpr (std::is_same_v<M, QString R::*>)
                return r.*member;
            else if constexpr (std::is_same_v<M, float R::*>)
                return QString::number(double(r.*member), 'g', 7);
            else
                return QString::number(r.*member);
        },
        key.field);
}

void setNumber(ScreenRecord &r, const Key &key, double value)
{
    std::visit(
        [&r, value](auto member) {
            using M = decltype(member);
            // Whole-number fields go through qint64 first, so 3.9 becomes 3 before narrowing; a
            // text field takes the number's decimal text, and a fieldless key is ignored.
            if constexpr (std::is_same_v<M, std::monostate>)
                return;
            else if constexpr (std::is_same_v<M, QString R::*>)
                r.*member = QString::number(value);
            else if constexpr (std::is_same_v<M, float R::*>)
                r.*member = float(value);
            else if constexpr (std::is_same_v<M, qint16 R::*>)
                r.*member = qint16(qint64(value));
            else
                r.*member = qint32(qint64(value));
        },
        key.field);
}

void setText(ScreenRecord &r, const Key &key, const QString &value)
{
    // Only a text field takes a text; a numeric or fieldless key leaves the record unchanged.
    if (auto member = std::get_if<QString R::*>(&key.field))
        r.**member = value;
}

namespace {

// The height*width pairs of every Size and MaxWH entry of a capability file.
void addDrivenSizes(const QByteArray &bytes, QSize &largest)
{
    // Each Size or MaxWH line (any case, leading blanks allowed) yields the text after "="; every
    // pair in it counts, height first, so "Size=64*128,32*256" offers 128 wide by 64 high and 256
    // by 32.
    static const QRegularExpression entry(QStringLiteral("^[ \\t]*(?:Size|MaxWH)[ \\t]*=(.*)$"),
                                          QRegularExpression::MultilineOption
                                              | QRegularExpression::CaseInsensitiveOption);
    // At most nine digits per side keeps toInt inside the int range.
    static const QRegularExpression pair(QStringLiteral("(\\d{1,9})\\*(\\d{1,9})"));
    const QString text = QString::fromLatin1(bytes);
    for (auto e = entry.globalMatch(text); e.hasNext();) {
        const QString value = e.next().captured(1);
        for (auto p = pair.globalMatch(value); p.hasNext();) {
            const auto m = p.next();
            // expandedTo keeps the larger width and the larger height separately, so the result
            // may join sides of different entries.
            largest = largest.expandedTo(QSize(m.captured(2).toInt(), m.captured(1).toInt()));
        }
    }
}

} // namespace

QSize largestDrivenScreen()
{
    QSize largest(0, 0);
    // The program folder's copy is preferred; the built-in resource is opened only when that
    // fails, and a name missing from both is skipped.
    for (const char *name : {"Scanning0.ini", "Scanning1.ini"}) {
        QFile f(folder::inProgramFolder(QLatin1String(name)));
        if (!f.open(QIODevice::ReadOnly)) {
            f.setFileName(QStringLiteral(":/") + QLatin1String(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
        }
        addDrivenSizes(f.readAll(), largest);
    }
    // A screen may be turned on its side: the longest side bounds both.
    const int side = std::max(largest.width(), largest.height());
    // No capability file at all: the largest side a screen may have.
    if (side <= 0)
        return QSize(32767, 32767);
    // A largest width of 1024 and height of 256 give 1024 by 1024.
    return QSize(side, side);
}

bool boundScreenSize(ScreenRecord &r, const QSize &largest, const QString &widthKey, const QString &heightKey,
                     QStringList &report)
{
    bool replaced = false;
    // Replaces one side in place; a side already within 0..most is left as it is and adds no
    // report line.
    auto bound = [&](qint32 &side, qint32 most, qint32 newSide, const QString &key) {
        if (side >= 0 && side <= most)
            return;
        // The text's placeholders take, in order, the key, the old side, the bound and the new
        // side, such as W, 5000, 1024, 256.
        report << Text(ptext::ScreenSideNotDriven).arg(key, QString::number(side), QString::number(most),
                                                         QString::number(newSide));
        side = newSide;
        replaced = true;
    };
    // Each side is checked on its own, so only the offending one is reset: 5000 x 32 under a bound
    // of 1024 becomes 256 x 32.
    bound(r.Width, largest.width(), NewScreenWidth, widthKey);
    bound(r.Height, largest.height(), NewScreenHeight, heightKey);
    return replaced;
}

} // namespace zx::screenkeys
