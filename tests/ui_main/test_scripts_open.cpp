// A project whose texts are in scripts the faces lack (an analog clock's
// caption in Devanagari, rich text and complex-script pages in Malayalam and
// Thaana) opens and draws, whichever way the user opens it: 文件 ▸ 打开, a
// file named on the command line, or Project/Last.LED at the start. Each way
// runs in a child process, so that a crash fails the test instead of ending
// the test program.
#include "mainwin.h"

#include "common/childrun.h"

#include <QDir>
#include <QFile>

using namespace zx;
using zxtest::MainWin;

namespace {

const char *const kFixture = ZX_FIXTURES "/project/scripts/";

} // namespace

TEST_F(MainWin, DISABLED_OpenAProjectInScriptsTheFacesLack)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs in the children of MainWin.AProjectInScriptsTheFacesLackOpensEveryWay";
    const QString fixture = QString::fromUtf8(kFixture);
    const QString img = pf(QStringLiteral("Project/IMG"));
    ASSERT_TRUE(QDir().mkpath(img));
    for (const char *name : {"text.rtf", "script.rtf"})
        ASSERT_TRUE(QFile::copy(fixture + QLatin1String(name), img + u'/' + QLatin1String(name)));
    const QString project = pf(QStringLiteral("Scripts.LED"));
    ASSERT_TRUE(QFile::copy(fixture + QStringLiteral("Scripts.LED"), project));

    const QString way = qEnvironmentVariable("ZX_TEST_OPEN_WAY");
    if (way == QLatin1String("menu")) {
        open();
        answers = {MsgResult::No}; // the empty project open before is not saved
        dialogs = {project};
        zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
    } else if (way == QLatin1String("command line")) {
        startAnew(QLatin1Char('"') + project + QLatin1Char('"'));
    } else {
        ASSERT_EQ(way, QLatin1String("last"));
        ASSERT_TRUE(QFile::copy(project, lastLed()));
        startAnew(QString());
    }
    w->show();
    ASSERT_TRUE(zxtest::waitFor([this] { return w->isVisible(); }, 5000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->model.tree->Find(QStringLiteral("cR00")) != nullptr, true);
    EXPECT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join(u'\n').toStdString();
    // saved, with the pictures of its pages
    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST(ScriptsTheFacesLack, AProjectInThemOpensEveryWay)
{
    QVector<QMap<QString, QString>> envs;
    for (const char *way : {"menu", "command line", "last"})
        envs << QMap<QString, QString>{{QStringLiteral("ZX_TEST_OPEN_WAY"), QLatin1String(way)}};
    const QVector<zxtest::ChildRun> runs =
        zxtest::runChildren(QStringLiteral("MainWin.DISABLED_OpenAProjectInScriptsTheFacesLack"), envs);
    EXPECT_TRUE(runs[0].passed()) << "文件 ▸ 打开: " << runs[0].report();
    EXPECT_TRUE(runs[1].passed()) << "the command line: " << runs[1].report();
    EXPECT_TRUE(runs[2].passed()) << "Last.LED: " << runs[2].report();
}
