#include "apptest.h"

#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "platform/ansi.h"
#include "platform/errors.h"
#include "common/childrun.h"
#include "common/codepagedate.h"
#include "common/madelocale.h"
#include "common/testutil.h"
#include "peers/ErrorSinkDoubles.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

using namespace zx;

class ErrorLog : public AppTest {
protected:
    // Three errors logged at 2026-03-04 05:06:07: the status texts and the
    // lines of Error.log. Each line: the date in the system's short form,
    // whatever the locale, as bytes the code page holds (codepagedate.h),
    // then the time and the text; all three carry one date, which is given
    // back.
    QByteArray logsThreeErrors()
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

        EXPECT_EQ(shown, (QStringList{QStringLiteral("R:070-00000009  Subscript out of range"),
                                      QStringLiteral("R:013--00000005  文件损坏"), QStringLiteral("R:004--2147221504  x")}));
        const QList<QByteArray> lines = zxtest::readFile(ErrorLogPath()).split('\n');
        const QByteArray texts[] = {" 05:06:07   070-00000009  Subscript out of range\r",
                                    " 05:06:07   013--00000005  \xce\xc4\xbc\xfe\xcb\xf0\xbb\xb5\r",
                                    " 05:06:07   004--2147221504  x\r", ""};
        EXPECT_EQ(lines.size(), 4);
        const QByteArray date = lines[0].left(lines[0].indexOf(" 05:06:07"));
        EXPECT_TRUE(zxtest::holdsDate(date, t.date()));
        for (int i = 0; i < std::min<int>(4, int(lines.size())); ++i)
            EXPECT_EQ(lines[i], i < 3 ? date + texts[i] : QByteArray()) << i;
        return date;
    }
};

TEST_F(ErrorLog, StatusTextAndLogLines) { logsThreeErrors(); }

// The same under the locale the child was given, the date of the log handed
// back. The locale must be in force: its own short date holds no ASCII digit.
TEST_F(ErrorLog, DISABLED_LogLinesUnderTheDesktopsLocale)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "run by ArabicDesktopStampsTheDateInAsciiDigits";
    ASSERT_EQ(QLocale::system().language(), QLocale::Arabic);
    ASSERT_FALSE(QLocale::system().toString(QDate(2026, 3, 4), QLocale::ShortFormat).contains(QRegularExpression("[0-9]")));
    ASSERT_TRUE(zxtest::handBack(QStringLiteral("date"), logsThreeErrors()));
}

// Under an Arabic desktop the system's short date of 2026-03-04 is day,
// month and year in Arabic-Indic digits, a right-to-left mark after the day
// and after the month, none of which the code page holds: the log says
// 4/3/2026, the same order and separators in ASCII digits. Run in a child
// under ar_EG.UTF-8, the locale made for it.
TEST(ErrorLogLocale, ArabicDesktopStampsTheDateInAsciiDigits)
{
    QString why;
    const QString locales = zxtest::madeLocale(QStringLiteral("ar_EG"), why);
    if (locales.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const zxtest::ChildRun run = zxtest::runChild(QStringLiteral("ErrorLog.DISABLED_LogLinesUnderTheDesktopsLocale"),
                                                  zxtest::localeEnvironment(QStringLiteral("ar_EG.UTF-8"), locales));
    ASSERT_TRUE(run.passed()) << run.report();
    EXPECT_EQ(run.file(QStringLiteral("date")), QByteArray("4/3/2026"));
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
