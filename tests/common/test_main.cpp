// Test entry: a home folder of its own for the run (privatehome.h), a
// QApplication on the offscreen platform, a fresh program folder for the
// whole run, and a guard that ends a test left hanging. With
// ZX_TEST_XVFB=1 in the environment the tests run on a virtual X server of
// their own instead (Xvfb, listening on its abstract local socket only); when no Xvfb
// program is installed they stay offscreen and find ZX_TEST_NO_XVFB set, so
// that they can skip.
#include "common/privatehome.h"
#include "common/testutil.h"
#include "common/watchdog.h"
#include "platform/fonts.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts Xvfb on a display number it picks itself and points DISPLAY at it;
// returns its process id (0 when it could not be started).
pid_t startXvfb()
{
    const QByteArray exe = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
    if (exe.isEmpty())
        return 0;
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid < 0)
        return 0;
    if (pid == 0) {
        close(fds[0]);
        prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlives the tests
        const std::string fd = std::to_string(fds[1]);
        // Clients reach it by its abstract socket alone: no socket file, and no
        // folder for one in /tmp.
        execl(exe.constData(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2560x1600x24", "-nolisten",
              "tcp", "-nolisten", "unix", "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string display;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, zxtest::kProgramWait) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        display += c;
    }
    close(fds[0]);
    if (display.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    qputenv("DISPLAY", QByteArray(":") + display.c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return pid;
}

} // namespace

int main(int argc, char **argv)
{
    if (!zxtest::usePrivateHome())
        return 2;
    pid_t xvfb = 0;
    if (qEnvironmentVariableIntValue("ZX_TEST_XVFB") == 1) {
        xvfb = startXvfb();
        if (!xvfb) {
            qputenv("ZX_TEST_NO_XVFB", "1");
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int rc = 0;
    {
        QTemporaryDir home;
        qputenv("ZENTRIX_HOME", home.path().toLocal8Bit());
        zx::folder::setProgramFolder(home.path());
        // Component registrations of the tests never reach the user's own registry.
        qputenv("ZENTRIX_CONFIG_DIR", (home.path() + "/config").toLocal8Bit());
        QApplication app(argc, argv);
        zx::fonts::installSubstitutions();
        ::testing::InitGoogleTest(&argc, argv);
        zxtest::installWatchdog();
        rc = RUN_ALL_TESTS();
    }
    if (xvfb) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return rc;
}
