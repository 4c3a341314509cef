// Test entry of the sanitized relay client tests: an application object on
// this thread, a fresh program folder and registry for the run.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("ZENTRIX_HOME", home.path().toLocal8Bit());
    qputenv("ZENTRIX_CONFIG_DIR", (home.path() + "/config").toLocal8Bit());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
