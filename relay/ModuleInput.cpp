/*
 * Validates the number and name typed for a relay module, returning either a refusal message from
 * the text table or the trimmed values, and builds the length-prefixed delete request the server
 * takes.
 */
#include "relay/ModuleInput.h"

#include "app/globals.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/ansi.h"

namespace zx::relay {

namespace {

QString unrecognisedCharHint()
{
    // Hint text for the bad-character message: language indexes 0 and 1 have their own text, and
    // every other index gets the English one.
    switch (zx::LanIndex) {
    case 0: return QStringLiteral("如各种不可识别字符,可能由输入法输入!");
    case 1: return QStringLiteral("如各種不可識別字符,可能由輸入法輸入!");
    default: return QStringLiteral("For example, a variety of unrecognizable characters");
    }
}

// Leading and trailing blanks only (other characters are checked).
QString trimBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

ModuleInput refuse(const QString &message)
{
    ModuleInput r;
    r.message = message;
    return r;
}

} // namespace

ModuleInput CheckModuleInput(const QString &numberIn, const QString &nameIn, bool rename)
{
    // Characters are tested on the untrimmed input, number before name for each character, so the
    // refusal names the first character of this list that is found in either field.
    for (const QChar c : {QLatin1Char('|'), QLatin1Char('^'), QLatin1Char('&'), QLatin1Char(',')}) {
        if (numberIn.contains(c))
            return refuse(zx::Text(txt::NumberHasBadChar).replace(QLatin1String("@C"), QString(c)));
        if (nameIn.contains(c))
            return refuse(zx::Text(txt::NameHasBadChar).replace(QLatin1String("@C"), QString(c)));
    }
    // Lengths are measured before blanks are trimmed.
    if (zx::ansi::byteLength(numberIn) > 230)
        return refuse(zx::Text(txt::NumberTooLong));
    if (zx::ansi::byteLength(nameIn) > 230)
        return refuse(zx::Text(txt::NameTooLong));
    ModuleInput r;
    r.number = trimBlanks(numberIn);
    r.name = trimBlanks(nameIn);
    const QByteArray bytes = zx::ansi::encode(r.number);
    // Only the number is checked for carriage returns and line feeds, after it is encoded to ANSI.
    if (bytes.contains('\r') || bytes.contains('\n'))
        return refuse(zx::Text(txt::NumberHasBadChar).replace(QLatin1String("@C"), unrecognisedCharHint()));
    if (rename) {
        if (r.name.isEmpty())
            return refuse(zx::Text(txt::NameEmpty));
    } else {
        if (r.number.isEmpty())
            return refuse(zx::Text(txt::NumberEmpty));
        if (r.name.isEmpty())
            r.name = r.number;
    }
    r.ok = true;
    return r;
}

QByteArray DeleteRequest(const QString &number)
{
    const QByteArray bytes = zx::ansi::encode(number);
    if (bytes.isEmpty() || bytes.size() > 255)
        return {};
    // Example: "A12" encodes to 3 bytes, giving the bytes 3, 'A', '1', '2'.
    return QByteArray(1, char(bytes.size())) + bytes;
}

} // namespace zx::relay
