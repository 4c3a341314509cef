/*
 * Keeps one table, kKeys, that ties each stored key name to an AreaRecord member, its part (head,
 * content or tail), how its value is written and read, and its default. writeArea, readArea,
 * readMessage, areaValueText and areaKeyNames all walk that same table, so names, order and
 * defaults stay in step between saving and loading. valueText turns a member into file text, and
 * readValue turns file text back into a member, reporting any strict value that fails to convert.
 * storedPropertiesOf builds a record from a live area.
 */
#include "project/AreaRecord.h"

#include "app/colors.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"

#include <array>
#include <variant>

namespace zx {

namespace projectfile {

// The string lives in a function-local static, so every caller gets a reference to one instance
// built on first use.
const QString &defaultDialSettings()
{
    static const QString d = QStringLiteral("0,北京|0,YYYY-MM-DD|0,xq|0,0");
    return d;
}

namespace {

enum class Part { Head, Content, Tail };
// How a value is written and read.
enum class Kind {
    Whole,       // a number; read leniently (fractions rounded, junk 0)
    Position,    // written as a single-precision number, read as Whole; a
                 // value that is no number or out of that range is reported
    Long,        // a 32-bit number; a value that does not convert is reported
    Short,       // a 16-bit number; a value that does not convert is reported
    Flag,        // True / False; anything but True reads false
    StrictFlag,  // True / False or a number; anything else is reported
    Text,        // as it stands
    SpacedText,  // spaces written as _CHR(_32_)_ (the loader restores them)
};
using Member = std::variant<qint16 AreaRecord::*, qint32 AreaRecord::*, bool AreaRecord::*, QString AreaRecord::*>;

// How a subtitle message reads a content key: messages are read strictly and
// have defaults of their own (a new subtitle's look).
struct MessageRead {
    Kind kind;
    QString (*dflt)();
};

// messageOnly keys are skipped by readArea, areaValueText and areaKeyNames, and by writeArea when
// no messages are given. `message` is read only by readMessage, which visits content keys alone.
struct Key {
    const char *name;   // content keys without their leading "C"
    Part part;
    Kind kind;
    Member member;
    QString (*dflt)();
    bool messageOnly = false;
    // Head and tail keys keep this null default; readMessage never visits them, and every content
    // key in kKeys sets its own.
    MessageRead message = {Kind::Text, nullptr}; // content keys only
};

// Defaults are functions rather than strings, so newMessage and defaultFont are evaluated on each
// read instead of once when the table is built.
QString zero() { return QStringLiteral("0"); }
QString one() { return QStringLiteral("1"); }
QString twelve() { return QStringLiteral("12"); }
QString fifty() { return QStringLiteral("50"); }
QString no() { return QStringLiteral("False"); }
QString empty() { return QString(); }
QString five() { return QStringLiteral("5"); }
QString sixteen() { return QStringLiteral("16"); }
QString seventeen() { return QStringLiteral("17"); }
QString defaultFont() { return DefaultFont; }
QString newMessage() { return Text(zx::txt::NewMessageText); }
QString dial() { return defaultDialSettings(); }

using R = AreaRecord;
// Table order is file order. The content keys run unbroken from FC to SC, and writeArea writes the
// whole message block when it meets the first of them.
const std::array<Key, 29> kKeys{{
    {"CT", Part::Head, Kind::Whole, &R::CT, one},
    {"CPK", Part::Head, Kind::Text, &R::CPK, zero},
    {"CTP", Part::Head, Kind::Position, &R::CTP, zero},
    {"CLFT", Part::Head, Kind::Position, &R::CLFT, zero},
    {"CH", Part::Head, Kind::Position, &R::CH, zero},
    {"CW", Part::Head, Kind::Position, &R::CW, zero},
    {"FC", Part::Content, Kind::Long, &R::CFC, twelve, false, {Kind::Short, twelve}},
    {"TXT", Part::Content, Kind::SpacedText, &R::CTXT, empty, false, {Kind::SpacedText, newMessage}},
    {"LOC", Part::Content, Kind::Text, &R::CLOC, empty, false, {Kind::Text, empty}},
    {"FS", Part::Content, Kind::Whole, &R::CFS, twelve, false, {Kind::Short, sixteen}},
    {"FN", Part::Content, Kind::Text, &R::CFN, defaultFont, false, {Kind::Text, defaultFont}},
    {"FI", Part::Content, Kind::Flag, &R::CFI, no, false, {Kind::StrictFlag, no}},
    {"FB", Part::Content, Kind::Flag, &R::CFB, no, false, {Kind::StrictFlag, no}},
    {"FU", Part::Content, Kind::Flag, &R::CFU, no, false, {Kind::StrictFlag, no}},
    {"STOE", Part::Content, Kind::Whole, &R::CSTOE, one, false, {Kind::Long, seventeen}},
    {"TL", Part::Content, Kind::Whole, &R::CTL, fifty, false, {Kind::Whole, fifty}},
    {"SPOE", Part::Content, Kind::Whole, &R::CSPOE, one, false, {Kind::Short, one}},
    {"STOS", Part::Content, Kind::Whole, &R::CSTOS, one, false, {Kind::Long, seventeen}},
    {"TOS", Part::Content, Kind::Whole, &R::CTOS, one, false, {Kind::Short, five}},
    {"STOEX", Part::Content, Kind::Whole, &R::CSTOEX, one, false, {Kind::Long, one}},
    {"SPOEX", Part::Content, Kind::Whole, &R::CSPOEX, one, false, {Kind::Short, one}},
    {"HB", Part::Content, Kind::StrictFlag, &R::CHB, no, false, {Kind::StrictFlag, no}},
    {"HBYS", Part::Content, Kind::Short, &R::CHBYS, twelve, false, {Kind::Long, twelve}},
    {"HBYD", Part::Content, Kind::Short, &R::CHBYD, zero, false, {Kind::Short, zero}},
    {"SC", Part::Content, Kind::Flag, &R::CSC, no, true, {Kind::StrictFlag, no}},
    {"CFX", Part::Tail, Kind::Flag, &R::CFX, no},
    {"CSTRETCH", Part::Tail, Kind::Short, &R::CSTRETCH, zero},
    {"CXH", Part::Tail, Kind::Flag, &R::CXH, no},
    {"CDIAL", Part::Tail, Kind::Text, &R::CDIAL, dial},
}};

// A place or size as fileToInt reads it; none for a text that is no number
// or lies where fileToInt gives 0 in its place (above 30000, below -32768).
std::optional<qint16> readPosition(const QString &text)
{
    // The upper limit is tested on the raw number and the lower one only after rounding, so a
    // fraction just below -32768 can still be accepted.
    const auto v = parseNumber(text);
    if (!v || *v > 30000.0)
        return std::nullopt;
    const double r = RoundHalfEven(*v);
    if (r < -32768.0)
        return std::nullopt;
    return qint16(r);
}

// Strings and flags return early. Numbers of either width are widened to qint64. A Position is
// then written as a single-precision number through formatR4, and every other kind as a plain
// integer.
QString valueText(const Key &k, const AreaRecord &a)
{
    if (auto m = std::get_if<QString R::*>(&k.member))
        return k.kind == Kind::SpacedText ? encodeSpaces(a.**m) : a.**m;
    if (auto m = std::get_if<bool R::*>(&k.member))
        return formatBool(a.**m);
    qint64 v = 0;
    if (auto m = std::get_if<qint16 R::*>(&k.member))
        v = a.**m;
    else if (auto m = std::get_if<qint32 R::*>(&k.member))
        v = a.**m;
    if (k.kind == Kind::Position)
        return formatR4(float(v));
    return QString::number(v);
}

// Reads one value into `a`; false when a value read strictly does not
// convert (the default is taken).
bool readValue(Kind kind, const Member &member, const QString &dflt, const Document &doc, const QString &key,
               AreaRecord &a)
{
    // Only the strict kinds (Position, Long, Short, StrictFlag) can set this false; Text,
    // SpacedText, Flag and Whole always succeed.
    bool converted = true;
    switch (kind) {
    case Kind::Text:
    case Kind::SpacedText:
        a.*std::get<QString R::*>(member) = doc.text(key, dflt);
        return true;
    case Kind::Flag:
        a.*std::get<bool R::*>(member) = readIsTrue(doc.text(key, dflt));
        return true;
    case Kind::StrictFlag:
        return readOrDefault<bool>(doc, key, dflt, readBool, a.*std::get<bool R::*>(member));
    default:
        break;
    }
    // Every numeric kind passes through a qint32 and is then cast to the member's own width, so a
    // qint16 member such as CTL keeps only 16 bits of a Whole value.
    qint32 v = 0;
    if (kind == Kind::Position) {
        qint16 p = 0;
        converted = readOrDefault<qint16>(doc, key, dflt, readPosition, p);
        v = p;
    } else if (kind == Kind::Long) {
        converted = readOrDefault<qint32>(doc, key, dflt, readI4, v);
    } else if (kind == Kind::Short) {
        qint16 s = 0;
        converted = readOrDefault<qint16>(doc, key, dflt, readI2, s);
        v = s;
    } else {
        // Whole uses fileToInt, which yields a number for any text, so it never reports damage.
        v = fileToInt(doc.text(key, dflt));
    }
    if (auto m = std::get_if<qint16 R::*>(&member))
        a.**m = qint16(v);
    else
        a.*std::get<qint32 R::*>(member) = v;
    return converted;
}

// Head and tail names are stored in full; content names get their "C" here.
QString areaKeyName(const Key &k)
{
    return k.part == Part::Content ? QLatin1Char('C') + QLatin1String(k.name) : QLatin1String(k.name);
}

} // namespace

void writeArea(Writer &w, const QString &sk, const AreaRecord &area, const QVector<AreaRecord> *messages)
{
    // Ensures the message block replaces all of the record's content keys and is written only
    // once, at the first content key.
    bool contentDone = false;
    for (const Key &k : kKeys) {
        if (k.part != Part::Content) {
            w.add(areaKeyName(k) + sk, valueText(k, area));
            continue;
        }
        // Without messages, CSC (the only messageOnly key) is left out of the file.
        if (!messages) {
            if (!k.messageOnly)
                w.add(areaKeyName(k) + sk, valueText(k, area));
            continue;
        }
        if (contentDone)
            continue;
        contentDone = true;
        // For example, sk "3" with two messages writes CTXT3 = "3|2", then C0FC3 ... C0SC3 and
        // C1FC3 ... C1SC3.
        w.add(QStringLiteral("CTXT") + sk, sk + u'|' + QString::number(messages->size()));
        for (int m = 0; m < messages->size(); ++m)
            for (const Key &c : kKeys)
                if (c.part == Part::Content)
                    w.add(QLatin1Char('C') + QString::number(m) + QLatin1String(c.name) + sk, valueText(c, (*messages)[m]));
    }
}

AreaRecord readArea(const Document &doc, const QString &sk, QVector<DamagedValue> &damaged)
{
    AreaRecord a;
    for (const Key &k : kKeys) {
        if (k.messageOnly)
            continue;
        // The default is computed once per key, so a damaged entry records the file's text, or the
        // default when the key is absent.
        const QString name = areaKeyName(k), key = name + sk, dflt = k.dflt();
        if (!readValue(k.kind, k.member, dflt, doc, key, a))
            damaged.append({key, name, doc.text(key, dflt)});
    }
    return a;
}

// A linear search of the table. An unknown name, or CSC, gives an empty string.
QString areaValueText(const QString &name, const AreaRecord &a)
{
    for (const Key &k : kKeys)
        if (!k.messageOnly && areaKeyName(k) == name)
            return valueText(k, a);
    return QString();
}

// Uses each key's message kind and message default instead of the area's. For example, message 0
// with sk "3" reads font size from "C0FS3", and that key defaults to 16.
AreaRecord readMessage(const Document &doc, const QString &sk, int m, QStringList &report)
{
    AreaRecord a;
    const QString prefix = QLatin1Char('C') + QString::number(m);
    for (const Key &k : kKeys) {
        if (k.part != Part::Content)
            continue;
        // A failing value is reported together with the default that was taken in its place.
        const QString key = prefix + QLatin1String(k.name) + sk, dflt = k.message.dflt();
        if (!readValue(k.message.kind, k.member, dflt, doc, key, a))
            report << invalidValueLine(key, doc.text(key, dflt), dflt);
    }
    return a;
}

// Same filter and order as readArea, so index k here matches the k-th key readArea reads.
QStringList areaKeyNames()
{
    QStringList out;
    for (const Key &k : kKeys)
        if (!k.messageOnly)
            out << areaKeyName(k);
    return out;
}

} // namespace projectfile

AreaRecord storedPropertiesOf(const ucLed &a)
{
    AreaRecord r;
    r.CT = a.CtrlStyle();
    r.CPK = a.PKey();
    // Position comes from the widget geometry: CTP is y and CLFT is x.
    r.CTP = a.y();
    r.CLFT = a.x();
    r.CH = a.height();
    r.CW = a.width();
    // The foreground colour is stored as a colour code, not as RGB.
    r.CFC = RgbToColorCode(a.ForeColor());
    r.CTXT = a.PrtMsg();
    r.CLOC = a.Loc();
    r.CFS = a.FontSize();
    r.CFN = a.FontName();
    r.CFI = a.FontItalic();
    r.CFB = a.FontBold();
    r.CFU = a.FontUnderLine();
    r.CSTOE = a.StyleOfEnter();
    r.CTL = a.SteppedDelay();
    r.CSPOE = a.SpeedOfEnter();
    r.CSTOS = a.StyleOfShow();
    r.CTOS = a.TimeOfShow();
    r.CSTOEX = a.StyleOfExit();
    r.CSPOEX = a.SpeedOfExit();
    r.CHB = a.HasHB();
    r.CHBYS = a.HBYS();
    r.CHBYD = a.HBStyle();
    // SingleCenter is numeric on the area, so any non-zero value is stored as true.
    r.CSC = a.SingleCenter() != 0;
    r.CFX = a.IsFX();
    r.CSTRETCH = a.StretchPic();
    r.CXH = a.xh();
    r.CDIAL = a.DialStyle();
    return r;
}

} // namespace zx
