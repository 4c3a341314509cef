// The text conversions applied to outside text: numbers as files and
// settings hold them, Base64, IPv4 addresses and the clock format tokens.
// The input's first byte picks the conversion; the rest is the text.
#include "app/base64.h"
#include "area/clock_tokens.h"
#include "fuzz/fuzzcommon.h"
#include "platform/errors.h"
#include "platform/socket.h"
#include "project/ProjectFile.h"

#include <cmath>

ZXFUZZ_INIT

namespace {

void numbers(const QString &t)
{
    namespace pf = zx::projectfile;
    if (const auto d = pf::parseNumber(t))
        (void)pf::formatR4(float(*d));
    if (const auto v = pf::readI2(t))
        ZXFUZZ_CHECK(pf::readI2(QString::number(*v)) == v);
    if (const auto v = pf::readI4(t))
        ZXFUZZ_CHECK(pf::readI4(QString::number(*v)) == v);
    if (const auto v = pf::readR4(t); v && std::isfinite(*v))
        ZXFUZZ_CHECK(pf::readR4(pf::formatR4(*v)).has_value());
    (void)pf::readBool(t);
    (void)pf::readIsTrue(t);
    const qint16 i = pf::fileToInt(t);
    ZXFUZZ_CHECK(i >= -32768 && i <= 30000);
    (void)pf::fileToLong(t);
    ZXFUZZ_CHECK(pf::decodeSpaces(pf::encodeSpaces(t)) == t || t.contains(QStringLiteral("_CHR(_32_)_")));
}

void base64(const QByteArray &b)
{
    QByteArray enc = b;
    zx::Base64Encode(enc);
    QByteArray dec = enc;
    zx::Base64Decode(dec);
    ZXFUZZ_CHECK(dec == b);
    QByteArray any = b;
    zx::Base64Decode(any); // never fails, whatever the characters
    ZXFUZZ_CHECK(any.size() <= b.size());
    (void)zx::Base64DecodeString(QString::fromLatin1(b));
    (void)zx::EncodedFileName(QString::fromUtf8(b));
}

void address(const QString &t)
{
    quint32 a = 0;
    if (zx::net::parseIPv4(t, &a)) {
        quint32 again = 0;
        ZXFUZZ_CHECK(zx::net::parseIPv4(zx::net::ipv4Text(a), &again) && again == a);
    }
}

void clockTokens(const QString &t)
{
    namespace c = zx::clocks;
    (void)c::dateFormatTokens(t);
    for (int lan = 0; lan < 4; ++lan)
        (void)c::timeFormatTokens(t, lan);
    (void)c::weekdayTokens(t);
    (void)c::SwapRedGreenCode(t);
    for (int kind : {3, 4}) {
        try {
            (void)c::GetDateTokens(kind, t, t);
            (void)c::GetTimeTokens(kind, t, 2);
        } catch (const zx::RuntimeError &) {
            // a style or message lacking the parts read raises, as documented
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = zxfuzz::bytes(data + 1, size - 1);
    const QString text = QString::fromUtf8(rest);
    switch (data[0] % 4) {
    case 0: numbers(text); break;
    case 1: base64(rest); break;
    case 2: address(text); break;
    default: clockTokens(text); break;
    }
    return 0;
}
