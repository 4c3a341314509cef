#pragma once
// Expected images are written out by hand, byte field by byte field, into a
// zero-filled array of the image's length.
#include "common/testutil.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <gtest/gtest.h>

namespace zxtest {

struct Expected {
    QByteArray b;
    explicit Expected(qsizetype n) : b(n, '\0') {}
    // Bytes from a hex text ("00 00 11") at index `at`.
    void at(qsizetype at, const char *hexText)
    {
        const QByteArray v = hex(hexText);
        ASSERT_LE(at + v.size(), b.size()) << "expected bytes at " << at << " run past the end";
        b.replace(at, v.size(), v);
    }
};

// The trailer of an ordinary image, its sums added up over the expected bytes.
inline void expectTrailer(Expected &e, const QDateTime &stamp)
{
    QByteArray &b = e.b;
    const qsizetype N = b.size();
    auto u = [&](qsizetype i) { return quint32(quint8(b[i])); };
    b[N - 17] = 4;
    quint32 s1 = 0;
    for (qsizetype i = 3; i <= N - 17; ++i)
        s1 += u(i);
    for (int k = 0; k < 4; ++k)
        b[N - 16 + k] = char(s1 >> (24 - 8 * k));
    const int ms = stamp.time().msec();
    const char t[] = {char(stamp.date().month()), char(stamp.date().day()), char(stamp.time().hour()),
                      char(stamp.time().minute()), char(stamp.time().second()), char(ms >> 8), char(ms & 0xFF)};
    for (int k = 0; k < 7; ++k)
        b[N - 12 + k] = t[k];
    quint32 s = 0;
    for (qsizetype i = 3; i <= N - 6; ++i)
        s += u(i);
    b[N - 5] = char(s & 0xFF);
    s += s & 0xFF;
    for (int k = 0; k < 4; ++k)
        b[N - 4 + k] = char(s >> (24 - 8 * k));
}

// Index of the first differing byte, or -1; reports a window around it.
inline ::testing::AssertionResult sameBytes(const QByteArray &want, const QByteArray &got)
{
    if (want.size() != got.size())
        return ::testing::AssertionFailure() << "length " << got.size() << ", expected " << want.size();
    for (qsizetype i = 0; i < want.size(); ++i)
        if (want[i] != got[i]) {
            const qsizetype from = std::max<qsizetype>(0, i - 4);
            return ::testing::AssertionFailure()
                   << "first difference at index " << i << ": got "
                   << got.mid(from, 12).toHex(' ').toStdString() << ", expected "
                   << want.mid(from, 12).toHex(' ').toStdString() << " (from index " << from << ")";
        }
    return ::testing::AssertionSuccess();
}

} // namespace zxtest
