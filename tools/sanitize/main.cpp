// Test entry of the sanitized relay client tests: a home folder of its own
// for the run (tests/common/privatehome.h), an application object on this
// thread, a fresh program folder and registry for the run.
#include "common/privatehome.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (!zxtest::usePrivateHome())
        return 2;
    QTemporaryDir home;
    qputenv("ZENTRIX_HOME", home.path().toLocal8Bit());
    qputenv("ZENTRIX_CONFIG_DIR", (home.path() + "/config").toLocal8Bit());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
