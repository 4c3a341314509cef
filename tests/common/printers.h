#pragma once
// How googletest prints Qt texts in a failure: as the text itself, in
// quotes, instead of the object's bytes ("2-byte object <67-00>"). A
// QStringList needs nothing of its own: googletest prints it as a container,
// each text through this PrintTo: { "a", "b" }. The compiler puts this
// header in front of every test source (tests/CMakeLists.txt), so each test
// program sees the same inline functions.
#include <QString>

#include <ostream>

// The text as UTF-8 between double quotes; quotes, backslashes and control
// characters are escaped as in C, so that a line feed shows as \n and the
// quotes show where blanks end.
inline void PrintTo(const QString &s, std::ostream *os)
{
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            out += u'\\';
            out += c;
        } else if (u == u'\n') {
            out += QLatin1String("\\n");
        } else if (u == u'\r') {
            out += QLatin1String("\\r");
        } else if (u == u'\t') {
            out += QLatin1String("\\t");
        } else if (u < 0x20 || u == 0x7F) {
            out += QLatin1String("\\x") + QString::number(u, 16).toUpper().rightJustified(2, u'0');
        } else {
            out += c; // a pair of surrogates stays whole: the text is converted at once
        }
    }
    out += u'"';
    *os << out.toStdString();
}
