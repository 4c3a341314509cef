#pragma once
// Expected images are written out by hand, byte field by byte field, into a
// zero-filled array of the image's length.
#include "common/testutil.h"

#include <QByteArray>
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
