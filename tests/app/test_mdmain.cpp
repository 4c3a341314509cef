/*
 * Tests the program's shared helpers: string-to-number conversions with half-even rounding and
 * overflow errors, 8-bit strings, byte copies, parent paths, font fallback, tree nodes, the web
 * address filter, waits on other processes and the check for area controls. Many helpers report
 * bad input by throwing RuntimeError, and errorOf turns that into the error number, or 0 when
 * nothing was thrown, so one EXPECT_EQ can check both the error and its absence. Some tests set
 * globals such as InstalledFonts or the floating-point rounding mode and put them back before they
 * end.
 */
#include "app/globals.h"
#include "area/ucLed.h"
#include "app/mdMain.h"
#include "common/testutil.h"
#include "platform/errors.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <unistd.h>
#include <sys/wait.h>
#include <future>
#include <QTreeWidgetItem>
#include <cfenv>
#include <gtest/gtest.h>
#include <limits>

using namespace zx;

namespace {
// Runs f and returns the number of the RuntimeError it throws, or 0 if it returns normally; any
// other exception passes through to the test.
template <class F>
int errorOf(F &&f)
{
    try {
        f();
    } catch (const RuntimeError &e) {
        return e.number();
    }
    return 0;
}
} // namespace

TEST(Conversions, ToIntTable)
{
    struct Case {
        QVariant in;
        qint16 want;
    };
    // Worked rounding: "2.5" gives 2 and "3.5" gives 4 (half to even). Values above 30000, such as
    // "30001" and "40000", give 0 without an error. A comma followed by three digits groups
    // thousands ("2,500" is 2500); otherwise it is a decimal comma ("2,5" rounds to 2).
    const Case cases[] = {
        {QString(), 0},          {QStringLiteral("abc"), 0},   {QStringLiteral("12abc"), 0},
        {QVariant(), 0},         {QStringLiteral("  42  "), 42}, {QStringLiteral("30000"), 30000},
        {QStringLiteral("30001"), 0}, {QStringLiteral("30000.4"), 0}, {QStringLiteral("2.5"), 2},
        {QStringLiteral("3.5"), 4}, {QStringLiteral("-2.5"), -2}, {QStringLiteral("-5"), -5},
        {QStringLiteral("-32768"), -32768}, {QStringLiteral("40000"), 0}, {QStringLiteral("1,000"), 1000},
        {QStringLiteral("1e3"), 1000}, {QStringLiteral("+7"), 7}, {QStringLiteral(".5"), 0},
        {QStringLiteral("-"), 0}, {QStringLiteral("."), 0}, {2.5, 2}, {QVariant(7), 7},
        // a decimal comma reads where a point does; three digits after it group thousands
        {QStringLiteral("2,5"), 2}, {QStringLiteral("3,5"), 4}, {QStringLiteral(",5"), 0}, {QStringLiteral("7,"), 7},
        {QStringLiteral("-3,6"), -4}, {QStringLiteral("12,345,678"), 0}, {QStringLiteral("2,500"), 2500},
        {QStringLiteral("1,234.5"), 1234}, {QStringLiteral(","), 0}, {QStringLiteral("2,5,1"), 251},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToInt(c.in), c.want) << c.in.toString().toStdString();
    // Unlike "40000", which gives 0, a value below -32768 raises ErrOverflow.
    EXPECT_EQ(errorOf([] { ToInt("-32769"); }), ErrOverflow);
    EXPECT_EQ(errorOf([] { ToInt("-32768.5"); }), 0); // rounds to the even -32768
}

TEST(Conversions, RoundHalfEvenInEveryRoundingMode)
{
    const struct {
        double in;
        double want;
    } cases[] = {
        {0.5, 0},   {1.5, 2},     {2.5, 2},   {3.5, 4},       {-0.5, 0},          {-1.5, -2},
        {-2.5, -2}, {2.4999, 2},  {2.5001, 3}, {-7.6, -8},    {7.0, 7},           {1e15 + 0.5, 1e15},
        {-32768.5, -32768},       {32767.5, 32768},           {2147483647.5, 2147483648.0},
    };
    // Every case is checked under each of the four rounding modes, so the result must not depend
    // on the mode the caller left set.
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (const auto &c : cases) {
            EXPECT_EQ(RoundHalfEven(c.in), c.want) << mode << ' ' << c.in;
            EXPECT_EQ(RoundHalfEvenInt(c.in), qint64(c.want)) << mode << ' ' << c.in;
        }
        EXPECT_EQ(std::fegetround(), mode); // the caller's mode is left as it was
    }
    // Puts the default mode back so later tests in this process round as usual.
    std::fesetround(FE_TONEAREST);
}

TEST(Conversions, ClampToZero)
{
    EXPECT_FLOAT_EQ(ClampToZero(-2.5f), 0.0f);
}

TEST(Conversions, ToLongAndToDouble)
{
    EXPECT_EQ(ToLong("70000"), 70000);
    EXPECT_EQ(ToLong(""), 0);
    EXPECT_EQ(ToLong("x1"), 0);
    EXPECT_EQ(ToLong("-2147483648"), std::numeric_limits<qint32>::min());
    EXPECT_EQ(errorOf([] { ToLong("3000000000"); }), ErrOverflow);
    EXPECT_DOUBLE_EQ(ToDouble(" 2.75 "), 2.75);
    EXPECT_DOUBLE_EQ(ToDouble(".05"), 0.05);
    EXPECT_DOUBLE_EQ(ToDouble("1e999"), 0.0); // not a finite number
    EXPECT_DOUBLE_EQ(ToDouble("1.2.3"), 0.0);
    EXPECT_DOUBLE_EQ(ToDouble("2,5"), 2.5);
    EXPECT_DOUBLE_EQ(ToDouble(" ,05 "), 0.05);
    EXPECT_DOUBLE_EQ(ToDouble("1,5e2"), 150.0);
    EXPECT_DOUBLE_EQ(ToDouble("2,5.1"), 25.1);
    EXPECT_TRUE(IsNumeric(QStringLiteral("2,5")));
}

TEST(BitStrings, IntToBits8AndBack)
{
    EXPECT_EQ(IntToBits8(0), QStringLiteral("00000000"));
    EXPECT_EQ(IntToBits8(1), QStringLiteral("00000001"));
    EXPECT_EQ(IntToBits8(6), QStringLiteral("00000110"));
    EXPECT_EQ(IntToBits8(128), QStringLiteral("10000000"));
    EXPECT_EQ(IntToBits8(255), QStringLiteral("11111111"));
    // A negative number is not rejected: its text "-5" is padded on the left with zeros to eight
    // characters. 256 needs a ninth bit and raises ErrInvalidArgument.
    EXPECT_EQ(IntToBits8(-5), QStringLiteral("000000-5"));
    EXPECT_EQ(errorOf([] { IntToBits8(256); }), ErrInvalidArgument);

    EXPECT_EQ(BitsToInt(QStringLiteral("00000110")), 6);
    EXPECT_EQ(BitsToInt(QStringLiteral("0000x1")), 1);
    EXPECT_EQ(BitsToInt(QString()), 0);
    // Fifteen 1s make 32767, the largest qint16. A leading 1 followed by fifteen 0s would be
    // 32768, so it overflows.
    EXPECT_EQ(BitsToInt(QString(15, u'1')), 32767);
    EXPECT_EQ(errorOf([] { BitsToInt(QStringLiteral("1") + QString(15, u'0')); }), ErrOverflow);
    EXPECT_EQ(BitsToInt(QString(200, u'0') + u'1'), 1); // long strings of zeros are fine
}

TEST(Bytes, CopyBytesCopiesNPlusOneAndStopsAtTheEdge)
{
    const QByteArray src("ABCDEF");
    QByteArray dst(6, '.');
    // Copies n+1 = 4 bytes, from src index 2 ("CDEF") into dst from index 1.
    CopyBytes(dst, src, 1, 2, 3);
    EXPECT_EQ(dst, QByteArray(".CDEF."));

    QByteArray none(3, '.');
    // n = -1 means zero bytes, so dst is left untouched.
    CopyBytes(none, src, 0, 0, -1);
    EXPECT_EQ(none, QByteArray("..."));

    QByteArray shortDst(3, '.');
    // Four bytes into a three-byte dst: "ABC" is written, then the fourth raises ErrSubscript.
    EXPECT_EQ(errorOf([&] { CopyBytes(shortDst, src, 0, 0, 3); }), ErrSubscript);
    EXPECT_EQ(shortDst, QByteArray("ABC")); // the bytes that fit stay copied

    QByteArray d2(4, '.');
    // Two bytes from src index 5: "F" is copied, then reading index 6 raises ErrSubscript.
    EXPECT_EQ(errorOf([&] { CopyBytes(d2, src, 0, 5, 1); }), ErrSubscript);
    EXPECT_EQ(d2, QByteArray("F..."));
}

TEST(Bytes, PreIncrement)
{
    qint32 p = -1;
    // Increments in place and returns the new value. At qint32 max it raises ErrOverflow.
    EXPECT_EQ(PreIncrement(p), 0);
    EXPECT_EQ(p, 0);
    qint32 top = std::numeric_limits<qint32>::max();
    EXPECT_EQ(errorOf([&] { PreIncrement(top); }), ErrOverflow);
}

TEST(Paths, ParentPath)
{
    // Both backslash and slash separate. A trailing separator is dropped, and a name with no
    // separator, or only a leading one, has no parent.
    EXPECT_EQ(ParentPath(QStringLiteral("C:\\a\\b.txt")), QStringLiteral("C:\\a"));
    EXPECT_EQ(ParentPath(QStringLiteral("C:\\a\\")), QStringLiteral("C:\\a"));
    EXPECT_EQ(ParentPath(QStringLiteral("b.txt")), QString());
    EXPECT_EQ(ParentPath(QStringLiteral("\\b.txt")), QString());
    EXPECT_EQ(ParentPath(QStringLiteral("/home/u/p/Last.LED")), QStringLiteral("/home/u/p"));
}

TEST(Fonts, FontOrDefaultIsASubstringTest)
{
    // The lookup is a case-sensitive substring test: "Arial" is found inside "Arial Black", while
    // "arial" falls back to DefaultFont. An empty name stays empty.
    InstalledFonts = QStringLiteral("Arial Black,WenQuanYi Zen Hei");
    DefaultFont = QStringLiteral("WenQuanYi Zen Hei");
    EXPECT_EQ(FontOrDefault(QStringLiteral("Arial")), QStringLiteral("Arial"));
    EXPECT_EQ(FontOrDefault(QString()), QString());
    EXPECT_EQ(FontOrDefault(QStringLiteral("arial")), DefaultFont);
    EXPECT_EQ(FontOrDefault(QStringLiteral("Courier")), DefaultFont);
    // A family named as a Chinese desktop lists it is taken by its own name.
    EXPECT_EQ(FontOrDefault(QStringLiteral("文泉驛正黑")), QStringLiteral("WenQuanYi Zen Hei"));
    InstalledFonts = QStringLiteral("Arial Black");
    EXPECT_EQ(FontOrDefault(QStringLiteral("文泉驿正黑")), DefaultFont);
    // Clears the globals so later tests do not see these fonts.
    InstalledFonts.clear();
    DefaultFont.clear();
}

TEST(Tree, NodeHasGrandchildren)
{
    // Items created with root as parent are owned and deleted by it.
    QTreeWidgetItem root;
    EXPECT_FALSE(NodeHasGrandchildren(&root));
    auto *a = new QTreeWidgetItem(&root);
    auto *b = new QTreeWidgetItem(&root);
    Q_UNUSED(a);
    EXPECT_FALSE(NodeHasGrandchildren(&root));
    new QTreeWidgetItem(b);
    EXPECT_TRUE(NodeHasGrandchildren(&root));
    EXPECT_FALSE(NodeHasGrandchildren(nullptr));
}

TEST(Urls, OnlyHttpAndHttpsAreOpened)
{
    EXPECT_TRUE(IsHttpUrl(QStringLiteral("http://example.com/help")));
    EXPECT_TRUE(IsHttpUrl(QStringLiteral(" HTTPS://example.com ")));
    EXPECT_FALSE(IsHttpUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(IsHttpUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(IsHttpUrl(QStringLiteral("/usr/bin/xterm")));
    EXPECT_FALSE(IsHttpUrl(QStringLiteral("http://")));
    EXPECT_FALSE(IsHttpUrl(QString()));
    EXPECT_FALSE(OpenHttpUrl(QStringLiteral("file:///etc/passwd")));
}

// No process, a process id nobody has, and a child that has ended (reaped,
// and one left as a zombie): the wait comes back for each instead of hanging.
TEST(Process, WaitProcessExitReturnsForEndedProcess)
{
    QProcess reaped;
    reaped.start(QStringLiteral("true"), {});
    ASSERT_TRUE(reaped.waitForFinished(zxtest::kProgramWait));
    // Falls back to a large id nobody is likely to hold when QProcess no longer reports the id.
    const qint64 reapedPid = reaped.processId() > 0 ? reaped.processId() : std::numeric_limits<qint32>::max() - 1;
    // The child exits at once, and the parent does not reap it, so it stays a zombie.
    const pid_t zombie = ::fork();
    ASSERT_GE(zombie, 0);
    if (zombie == 0)
        ::_exit(0);
    // The child has ended once its state shows it; it stays a zombie until reaped.
    siginfo_t info{};
    QElapsedTimer since;
    since.start();
    // WNOWAIT observes the exit without reaping, so the child stays a zombie. The loop polls until
    // waitid reports this child or kEventWait runs out.
    while (since.elapsed() < zxtest::kEventWait
           && (::waitid(P_PID, id_t(zombie), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != zombie))
        QThread::msleep(10);
    ASSERT_EQ(info.si_pid, zombie) << "the child never ended";
    // Each wait runs on its own thread, so a wait that hangs shows up as a timeout instead of
    // stalling the test.
    for (qint64 pid : {qint64(0), qint64(std::numeric_limits<qint32>::max()), reapedPid, qint64(zombie)}) {
        auto done = std::async(std::launch::async, [pid] { WaitProcessExit(pid); });
        EXPECT_EQ(done.wait_for(std::chrono::milliseconds(zxtest::kEventWait)), std::future_status::ready) << pid;
        done.wait();
    }
    ::waitpid(zombie, nullptr, 0);
}

TEST(Process, WaitProcessExitWaitsForARunningChild)
{
    QProcess p;
    p.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(p.waitForStarted());
    const qint64 pid = p.processId();
    auto done = std::async(std::launch::async, [pid] { WaitProcessExit(pid); });
    // The child lives until it is ended, so a wait that came back now would
    // be a fault however slow the machine.
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    ::kill(pid_t(pid), SIGTERM);
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(zxtest::kEventWait)), std::future_status::ready);
    done.wait();
    // Lets QProcess collect the child's exit status.
    EXPECT_TRUE(p.waitForFinished(zxtest::kProgramWait));
}

TEST(Areas, IsAreaControlOnlyForAreaControls)
{
    QObject plain;
    EXPECT_FALSE(IsAreaControl(nullptr));
    EXPECT_FALSE(IsAreaControl(&plain));
    // An ucLed counts as an area control; a null pointer and a plain QObject do not.
    ucLed area;
    EXPECT_TRUE(IsAreaControl(&area));
}
