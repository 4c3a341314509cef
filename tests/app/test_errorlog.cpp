#include "apptest.h"

#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "platform/ansi.h"
#include "platform/errors.h"
#include "common/testutil.h"
#include "peers/ErrorSinkDoubles.h"

#include <QLocale>
#include <functional>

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

// A trapped error keeps its location and number; its description is the
// number's text in the user's language followed by the file or value it
// concerns; a description worded by the program itself stands as it is.
TEST_F(ErrorLog, TrapLogsRuntimeErrorsInTheUsersLanguageAndGoesOn)
{
    QString seen;
    zxpeer::ErrorSinkStandIn sink([&](const QString &text, const QString &) { seen = text; });
    SetErrorStatusSink(&sink);
    const struct {
        int language;
        std::function<void()> fault;
        const char *line;
    } cases[] = {
        {0, [] { zx::raise(ErrSubscript); }, "018-00000009  下标越界"},
        {0, [] { zx::raise(ErrFileNotFound, QStringLiteral("/p/店 招 logo.png")); }, "018-00000053  文件未找到 /p/店 招 logo.png"},
        {1, [] { zx::raise(ErrPermissionDenied, QStringLiteral("/ro/IMG")); }, "018-00000070  沒有權限 /ro/IMG"},
        {2, [] { zx::raise(ErrDiskFull, QStringLiteral("/full/IMG/a.bmp")); }, "018-00000061  Disk full /full/IMG/a.bmp"},
        {3, [] { zx::raise(ErrInvalidPicture, QStringLiteral("x.bmp")); }, "018-00000481  Invalid picture x.bmp"},
        {1, [] { zx::raise(ErrWriteProtected, QStringLiteral("/disk/IMG")); }, "018-00000019  磁碟防寫保護（唯讀） /disk/IMG"},
        {2, [] { zx::raise(ErrFileAlreadyExists, QStringLiteral("/show/IMG")); },
         "018-00000058  File already exists with the name of a folder needed /show/IMG"},
        {0, [] { zx::raise(12345, QStringLiteral("v")); }, "018-00012345  应用程序定义的错误 v"},
        {0, [] { zx::raiseTold(ErrPermissionDenied, QStringLiteral("无法写入 a.xls。")); }, "018-00000070  无法写入 a.xls。"},
    };
    for (const auto &c : cases) {
        LanIndex = c.language;
        seen.clear();
        EXPECT_FALSE(RunTrapped(QStringLiteral("018"), c.fault));
        EXPECT_EQ(seen, QString::fromUtf8(c.line));
        EXPECT_TRUE(ansi::decode(zxtest::readFile(ErrorLogPath())).endsWith(QString::fromUtf8(c.line) + QStringLiteral("\r\n")))
            << c.line;
    }
    LanIndex = 0;
    EXPECT_TRUE(RunTrapped(QStringLiteral("018"), [] {}));
    SetErrorStatusSink(nullptr);
    // Below the texts, the English description names the subject too.
    EXPECT_EQ(RuntimeError(ErrFileNotFound, QStringLiteral("/a")).description(), QStringLiteral("File not found /a"));
    EXPECT_STREQ(RuntimeError(ErrDiskFull).what(), "Disk full");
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
