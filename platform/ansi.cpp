#include "platform/ansi.h"

#include <QLocale>

#include <iconv.h>
#include <cerrno>
#include <mutex>
#include <vector>

namespace zx::ansi {
namespace {

// iconv descriptors are not thread-safe: one per direction, guarded.
struct Converter {
    iconv_t cd;
    std::mutex lock;
    Converter(const char *to, const char *from) : cd(iconv_open(to, from)) {}
    // Also runs when a component library that holds a copy is unloaded.
    ~Converter()
    {
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
};

Converter &encoder()
{
    static Converter c("CP936", "UTF-16LE");
    return c;
}

Converter &decoder()
{
    static Converter c("UTF-16LE", "CP936");
    return c;
}

} // namespace

QByteArray encode(const QString &text)
{
    QByteArray out;
    if (text.isEmpty())
        return out;
    Converter &c = encoder();
    std::lock_guard<std::mutex> g(c.lock);
    out.reserve(text.size() * 2);
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    char buf[8];
    for (qsizetype i = 0; i < n;) {
        // one code point at a time, so an unmappable one becomes a single '?'
        int len = (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) ? 2 : 1;
        char *in = reinterpret_cast<char *>(const_cast<char16_t *>(units + i));
        size_t inLeft = size_t(len) * 2;
        char *o = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(c.cd, &in, &inLeft, &o, &outLeft);
        if (r == size_t(-1)) {
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
            out.append('?');
        } else {
            out.append(buf, int(o - buf));
        }
        i += len;
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    QString out;
    if (bytes.isEmpty())
        return out;
    Converter &c = decoder();
    std::lock_guard<std::mutex> g(c.lock);
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    out.reserve(bytes.size());
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            out.append(QChar(p[i]));
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            // the last byte: 0x80 stands alone (the euro sign), 0xFF is no
            // character at all; a lead byte with nothing after it is dropped
            if (p[i] == 0x80)
                out.append(QChar(0x20AC));
            else if (p[i] == 0xFF)
                out.append(QChar(QChar::ReplacementCharacter));
            break;
        }
        char16_t u[2];
        char *in = reinterpret_cast<char *>(const_cast<unsigned char *>(p + i));
        size_t inLeft = 2;
        char *o = reinterpret_cast<char *>(u);
        size_t outLeft = sizeof u;
        size_t r = iconv(c.cd, &in, &inLeft, &o, &outLeft);
        if (r == size_t(-1) || inLeft != 0) {
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
            // a single byte (0x80 is the euro sign in CP936) or a bad pair
            inLeft = 1;
            in = reinterpret_cast<char *>(const_cast<unsigned char *>(p + i));
            o = reinterpret_cast<char *>(u);
            outLeft = sizeof u;
            r = iconv(c.cd, &in, &inLeft, &o, &outLeft);
            if (r == size_t(-1)) {
                iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
                out.append(QChar(QChar::ReplacementCharacter));
            } else {
                out.append(QString::fromUtf16(u, (reinterpret_cast<char16_t *>(o) - u)));
            }
            ++i;
            continue;
        }
        out.append(QString::fromUtf16(u, (reinterpret_cast<char16_t *>(o) - u)));
        i += 2;
    }
    return out;
}

bool isPair(unsigned char lead, unsigned char trail)
{
    if (lead < 0x81 || lead == 0xFF || trail < 0x40 || trail == 0x7F || trail == 0xFF)
        return false;
    // Asked of the conversion once, pair by pair: one bit each.
    static const std::vector<bool> pairs = [] {
        std::vector<bool> out(0x7F * 0xC0);
        Converter &c = decoder();
        std::lock_guard<std::mutex> g(c.lock);
        for (int l = 0x81; l <= 0xFE; ++l)
            for (int t = 0x40; t <= 0xFE; ++t) {
                iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
                char in[2] = {char(l), char(t)};
                char16_t u[2];
                char *i = in, *o = reinterpret_cast<char *>(u);
                size_t inLeft = 2, outLeft = sizeof u;
                out[(l - 0x81) * 0xC0 + (t - 0x40)] = iconv(c.cd, &i, &inLeft, &o, &outLeft) != size_t(-1) && inLeft == 0;
            }
        return out;
    }();
    return pairs[(lead - 0x81) * 0xC0 + (trail - 0x40)];
}

int byteLength(const QString &text)
{
    int n = 0;
    for (QChar ch : text)
        n += ch.unicode() < 0x80 ? 1 : 0;
    if (n == text.size())
        return n;
    return int(encode(text).size());
}

QString shortDate(const QDate &date)
{
    // The system's form, written by the C locale: its digits are ASCII.
    QString text = QLocale::c().toString(date, QLocale::system().dateFormat(QLocale::ShortFormat));
    // What the code page has no bytes for would be a '?' each: the marks
    // that keep a right-to-left date in order (U+200F), and any other.
    text.removeIf([](QChar c) {
        return c.category() == QChar::Other_Format || (c.unicode() >= 0x80 && encode(QString(c)) == "?");
    });
    return text;
}

} // namespace zx::ansi
