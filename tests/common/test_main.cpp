// Test entry: a QApplication on the offscreen platform, a fresh program
// folder for the whole run, and a guard that ends a test left hanging.
#include "common/watchdog.h"
#include "platform/fonts.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("ZENTRIX_HOME", home.path().toLocal8Bit());
    zx::folder::setProgramFolder(home.path());
    // Component registrations of the tests never reach the user's own registry.
    qputenv("ZENTRIX_CONFIG_DIR", (home.path() + "/config").toLocal8Bit());
    QApplication app(argc, argv);
    zx::fonts::installSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    zxtest::installWatchdog();
    return RUN_ALL_TESTS();
}
