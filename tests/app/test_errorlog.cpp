#include "apptest.h"

#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "platform/ansi.h"
#include "platform/errors.h"
#include "common/testutil.h"
#include "peers/ErrorSinkDoubles.h"

#include <QLocale>

using namespace zx;

class ErrorLog : public AppTest {};

TEST_F(ErrorLog, StatusTextAndLogLines)
{
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
    clock::Source s;
    s.now = [t] { return t; };
    clock::install(s);
    QStringList shown;
    zxpeer::ErrorSinkStandIn sink([&](const QString &text, const QString &colour) { shown << colour + u':' + text; });
    SetErrorStatusSink(&sink);

    EXPECT_FALSE(QFile::exists(ErrorLogPath()));
    LogError(QStringLiteral("070"), 9, QStringLiteral("Subscript out of range"));
    LogError(QStringLiteral("013"), -5, QStringLiteral("文件损坏"));
    LogError(QStringLiteral("004"), -2147221504, QStringLiteral("x"));
    SetErrorStatusSink(nullptr);

    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("R:070-00000009  Subscript out of range"));
    EXPECT_EQ(shown[1], QStringLiteral("R:013--00000005  文件损坏"));
    EXPECT_EQ(shown[2], QStringLiteral("R:004--2147221504  x"));

    const QString stamp = QLocale::system().toString(t.date(), QLocale::ShortFormat) + QStringLiteral(" 05:06:07");
    const QByteArray want = ansi::encode(stamp + QStringLiteral("   070-00000009  Subscript out of range")) + "\r\n"
                            + ansi::encode(stamp) + "   013--00000005  \xce\xc4\xbc\xfe\xcb\xf0\xbb\xb5\r\n"
                            + ansi::encode(stamp) + "   004--2147221504  x\r\n";
    EXPECT_EQ(zxtest::readFile(ErrorLogPath()), want);
}

TEST_F(ErrorLog, TrapLogsRuntimeErrorsAndGoesOn)
{
    QString seen;
    zxpeer::ErrorSinkStandIn sink([&](const QString &text, const QString &) { seen = text; });
    SetErrorStatusSink(&sink);
    EXPECT_FALSE(RunTrapped(QStringLiteral("018"), [] { zx::raise(ErrSubscript); }));
    EXPECT_EQ(seen, QStringLiteral("018-00000009  Subscript out of range"));
    EXPECT_TRUE(RunTrapped(QStringLiteral("018"), [] {}));
    SetErrorStatusSink(nullptr);
}

TEST_F(ErrorLog, UnwritableLogStillShowsTheText)
{
    QDir().mkpath(ErrorLogPath()); // a folder where the file should be
    QString seen;
    zxpeer::ErrorSinkStandIn sink([&](const QString &text, const QString &) { seen = text; });
    SetErrorStatusSink(&sink);
    LogError(QStringLiteral("005"), 70, QStringLiteral("Permission denied"));
    SetErrorStatusSink(nullptr);
    EXPECT_EQ(seen, QStringLiteral("005-00000070  Permission denied"));
}

// The codes in use are 001-022, 025-032, 034, 036-052 and 054-074; the list
// callers get holds each of them once and nothing else.
TEST(ErrorLocations, EveryCodeInUseIsNamed)
{
    QStringList want;
    for (auto [from, to] : {std::pair{1, 22}, {25, 32}, {34, 34}, {36, 52}, {54, 74}})
        for (int c = from; c <= to; ++c)
            want << QStringLiteral("%1").arg(c, 3, 10, QChar(u'0'));
    QStringList got;
    for (QLatin1String c : loc::AllCodes)
        got << QString(c);
    EXPECT_EQ(got, want);
    EXPECT_EQ(ErrorStatusText(loc::StartUp, 9, QStringLiteral("d")), QStringLiteral("070-00000009  d"));
    EXPECT_EQ(ErrorStatusText(loc::MainLoad, 6, QStringLiteral("d")), QStringLiteral("004-00000006  d"));
}
