#pragma once
// A date the program wrote into a file in the code page (LedCfg.ini,
// Error.log, the update log), judged by its bytes under any locale: the
// system's short form changes from one desktop to the next (4/3/2026,
// 3/4/26, 2026/3/4, 4 Mar 2026, 4.03.26 г.), so what is checked is what
// every form must keep: no '?' (a character the code page lacks), no damaged
// byte, no direction mark, every digit an ASCII one, and the day, the month
// (its number, or its English name) and the year (four digits or two) of
// the date, and no other number.
#include "platform/ansi.h"

#include <QByteArray>
#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace zxtest {

inline ::testing::AssertionResult holdsDate(const QByteArray &stored, const QDate &date)
{
    const auto fail = [&](const char *why) {
        return ::testing::AssertionFailure() << why << " in \"" << stored.toStdString() << "\" (hex "
                                             << stored.toHex(' ').toStdString() << ") for "
                                             << date.toString(Qt::ISODate).toStdString();
    };
    if (stored.isEmpty())
        return fail("no date");
    if (stored.contains('?'))
        return fail("a '?'");
    const QString text = zx::ansi::decode(stored);
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter)
            return fail("a byte of no character");
        if (c.category() == QChar::Other_Format)
            return fail("a direction mark");
        if (c.isDigit() && c.unicode() >= 0x80)
            return fail("a digit beyond ASCII");
    }
    std::vector<int> numbers;
    for (auto it = QRegularExpression(QStringLiteral("[0-9]+")).globalMatch(text); it.hasNext();)
        numbers.push_back(it.next().captured().toInt());
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const bool named = text.contains(QLatin1String(months[date.month() - 1]));
    std::sort(numbers.begin(), numbers.end());
    for (const int year : {date.year(), date.year() % 100}) {
        std::vector<int> want{date.day(), year};
        if (!named)
            want.push_back(date.month());
        std::sort(want.begin(), want.end());
        if (numbers == want)
            return ::testing::AssertionSuccess();
    }
    return fail("not the day, month and year");
}

} // namespace zxtest
