// The start-up's font step under the desktop's language: the default face,
// the font list, the names a save writes and the image sent are the same under
// every language. Fontconfig reads the language once per process from the
// environment, so each language runs in a child: this test program again,
// with that language's environment and only the child's test selected.
#include "mainwin.h"

#include "common/childrun.h"
#include "common/facepicture.h"
#include "common/fontset.h"
#include "compiler/Compiler.h"
#include "compiler/imagebytes.h"
#include "platform/fonts.h"
#include "ui/panels/PanelLists.h"

#include <QImage>
#include <QRegularExpression>
#include <optional>

using namespace zx;

namespace {

// The font names a project file holds, in file order.
QStringList savedFontNames(const QByteArray &file)
{
    static const QRegularExpression tag(QStringLiteral("<(C\\d*FN\\d+)>([^<]*)<"));
    QStringList names;
    for (const QRegularExpressionMatch &m : tag.globalMatch(QString::fromUtf8(file)))
        names << m.captured(1) + u'=' + m.captured(2);
    return names;
}

// Writes into `dir` a fontconfig set of only two Chinese faces, AR PL UKai CN
// (which sorts first) and the shipped WenQuanYi Zen Hei, whatever else the
// machine has; returns its FONTCONFIG_FILE ("" after a failed assertion).
// With `songName`, AR PL UKai CN is installed under that family name
// instead, as a Song face of the desktop is.
QString twoFaceFontSet(const QTemporaryDir &dir, const QString &songName = {})
{
    const QString ukai = zxtest::installedFontFile(QStringLiteral("AR PL UKai CN"));
    const QString wqy = zxtest::installedFontFile(fonts::defaultChineseFace());
    [&] {
        ASSERT_FALSE(ukai.isEmpty()) << "AR PL UKai CN is not installed (package fonts-arphic-ukai): the rows where "
                                        "another Chinese face sorts first cannot run";
        ASSERT_FALSE(wqy.isEmpty()) << "WenQuanYi Zen Hei is not installed (package fonts-wqy-zenhei)";
    }();
    if (ukai.isEmpty() || wqy.isEmpty())
        return {};
    // The name is given when the font files are read (the cache of this set
    // holds it).
    const QString renamed = songName.isEmpty() ? QString()
                                               : QStringLiteral("<match target=\"scan\"><test name=\"family\"><string>AR PL UKai CN</string></test>"
                                                                "<edit name=\"family\" mode=\"assign_replace\"><string>%1</string></edit>"
                                                                "<edit name=\"familylang\" mode=\"assign_replace\"><string>zh-cn</string></edit></match>")
                                                     .arg(songName.toHtmlEscaped());
    const QString conf = zxtest::writeFontSet(dir, {ukai, wqy}, renamed);
    [&] { ASSERT_FALSE(conf.isEmpty()) << dir.path().toStdString(); }();
    return conf;
}

} // namespace

// The child: the start-up with the project of ZX_FONT_CHILD_PROJECT as
// Last.LED (and the file of ZX_FONT_CHILD_SIMSUN as simsun.ttc in the
// program folder), then what the parent compares, handed back.
TEST_F(MainWin, DISABLED_FontStepChild)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs only as the child of the FontStep tests";
    QDir().mkpath(pf(QStringLiteral("Project/IMG")));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ZX_FONT_CHILD_PROJECT"), lastLed()));
    if (const QString simsun = qEnvironmentVariable("ZX_FONT_CHILD_SIMSUN"); !simsun.isEmpty())
        ASSERT_TRUE(QFile::copy(simsun, pf(QStringLiteral("simsun.ttc"))));
    open();
    auto put = [](const char *name, const QByteArray &bytes) { ASSERT_TRUE(zxtest::handBack(QLatin1String(name), bytes)); };
    put("default", DefaultFont.toUtf8());
    put("boxes", boxes.join(u'\n').toUtf8());
    put("list", FontList.join(u'\n').toUtf8());

    // The timer area names its face as a Chinese desktop once listed it: the
    // panel's font list shows it, as one of its entries.
    TreeNode *timerNode = nullptr;
    for (TreeNode *n : w->model.tree->Nodes())
        if (n->Parent() && n->Parent()->Key() == QLatin1String("cR02") && w->model.area(n->Tag.toInt())
            && w->model.area(n->Tag.toInt())->CtrlStyle() == KindTimer)
            timerNode = n;
    ASSERT_NE(timerNode, nullptr);
    w->show();
    clickNode(timerNode);
    const QComboBox *timerFont = w->list(ui::PanelList::TimerFont);
    const QString shown = timerFont->currentText();
    put("panel", (timerFont->findText(shown, Qt::MatchExactly) >= 0 ? shown : shown + QStringLiteral(" (not listed)")).toUtf8());

    // The Song names draw in the shipped face.
    QStringList song;
    for (const QString &name : {QStringLiteral("宋体"), QStringLiteral("宋體"), QStringLiteral("SimSun")})
        song << name + (zxtest::drawnInFace(name) == zxtest::drawnInFace(fonts::defaultChineseFace()) ? QStringLiteral(" same") : QStringLiteral(" other"));
    put("song", song.join(u'\n').toUtf8());

    IsSending = -1;
    const CompileResult r = MakeNewData(w->compiler());
    IsSending = 0;
    put("image", r.ok ? r.image : QByteArray("failed: ") + r.error.toUtf8());

    // Saved under a name of the user's choice.
    dialogs = {pf(QStringLiteral("Project/Saved.LED"))};
    zxtest::actionNamed(*w, "mnuFileSave")->trigger();
    put("saved", zxtest::readFile(pf(QStringLiteral("Project/Saved.LED"))));
}

namespace {

struct FontStepRow {
    const char *locale;
    bool twoFaces; // only WenQuanYi Zen Hei and AR PL UKai CN installed
};

// What one child found.
struct FontStepFound {
    QString defaultFace, panel, song;
    QStringList list;
    QByteArray image, saved;
};

} // namespace

TEST(FontStep, SameUnderEveryLanguage)
{
    QTemporaryDir dir;
    // Hand.LED with the names of older saves: a message in the traditional
    // Song name, the timer in the name a simplified-Chinese desktop listed
    // for WenQuanYi Zen Hei Sharp, the clock in that family's own name.
    QByteArray project = zxtest::readFile(QStringLiteral(ZX_FIXTURES "/project/Hand.LED"));
    for (const auto &[from, to] : {std::pair{"<C1FN0>宋体<", "<C1FN0>宋體<"}, std::pair{"<CFN3>宋体<", "<CFN3>文泉驿点阵正黑<"},
                                   std::pair{"<CFN4>宋体<", "<CFN4>WenQuanYi Zen Hei Sharp<"}}) {
        ASSERT_TRUE(project.contains(from)) << from;
        project.replace(from, to);
    }
    const QString projectFile = dir.filePath(QStringLiteral("Fonts.LED"));
    ASSERT_TRUE(zxtest::writeFile(projectFile, project));

    // A font set of the two Chinese faces alone, whatever else the machine has.
    const QString conf = twoFaceFontSet(dir);
    ASSERT_FALSE(conf.isEmpty());

    const QStringList savedNames = {
        QStringLiteral("C0FN0=WenQuanYi Zen Hei"), QStringLiteral("C1FN0=WenQuanYi Zen Hei"),
        QStringLiteral("CFN1=WenQuanYi Zen Hei"),  QStringLiteral("CFN2=WenQuanYi Zen Hei"),
        QStringLiteral("CFN3=WenQuanYi Zen Hei Sharp"), QStringLiteral("CFN4=WenQuanYi Zen Hei Sharp"),
        QStringLiteral("CFN5=WenQuanYi Zen Hei"),  QStringLiteral("CFN6=WenQuanYi Zen Hei"),
        QStringLiteral("CFN7=WenQuanYi Zen Hei"),  QStringLiteral("CFN8=WenQuanYi Zen Hei")};
    // The first row of each font set is the one the others of the set are
    // compared with.
    const FontStepRow rows[] = {{"C", false},           {"en_US.UTF-8", false}, {"de_DE.UTF-8", false},
                        {"zh_CN.UTF-8", false}, {"zh_TW.UTF-8", false}, {"C", true},
                        {"zh_CN.UTF-8", true},  {"zh_TW.UTF-8", true}};
    std::optional<FontStepFound> first[2];
    // A machine with a Song face of its own takes that one (the rows of two
    // faces never have one).
    bool songOnMachine = false;
    for (const char *song : {"宋体", "宋體", "SimSun"})
        songOnMachine = songOnMachine || fonts::isInstalledFamily(QString::fromUtf8(song));
    QVector<QMap<QString, QString>> envs;
    for (const FontStepRow &row : rows) {
        QMap<QString, QString> env = zxtest::desktopLanguage(QLatin1String(row.locale));
        env.insert(QStringLiteral("ZX_FONT_CHILD_PROJECT"), projectFile);
        if (row.twoFaces)
            env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
        envs << env;
    }
    const QVector<zxtest::ChildRun> runs = zxtest::runChildren(QStringLiteral("MainWin.DISABLED_FontStepChild"), envs);
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const FontStepRow &row = rows[i];
        const zxtest::ChildRun &run = runs[i];
        const std::string name = std::string(row.locale) + (row.twoFaces ? " with two faces" : " with the machine's fonts");
        SCOPED_TRACE(name);
        ASSERT_TRUE(run.passed()) << run.report();
        FontStepFound f{QString::fromUtf8(run.file(QStringLiteral("default"))), QString::fromUtf8(run.file(QStringLiteral("panel"))),
                        QString::fromUtf8(run.file(QStringLiteral("song"))),
                        QString::fromUtf8(run.file(QStringLiteral("list"))).split(u'\n'), run.file(QStringLiteral("image")),
                        run.file(QStringLiteral("saved"))};

        ASSERT_FALSE(f.image.startsWith("failed")) << f.image.toStdString();
        ASSERT_GT(f.image.size(), 12);
        if (row.twoFaces)
            ASSERT_EQ(f.list.value(0), QStringLiteral("AR PL UKai CN")) << f.list.join(u',').toStdString();
        if (row.twoFaces || !songOnMachine) {
            EXPECT_EQ(f.defaultFace, fonts::defaultChineseFace());
            EXPECT_EQ(f.song, QStringLiteral("宋体 same\n宋體 same\nSimSun same"));
            EXPECT_EQ(savedFontNames(f.saved), savedNames);
        }
        EXPECT_EQ(f.panel, QStringLiteral("WenQuanYi Zen Hei Sharp"));
        std::optional<FontStepFound> &ref = first[row.twoFaces ? 1 : 0];
        if (!ref) {
            ref = f;
            continue;
        }
        EXPECT_EQ(f.defaultFace, ref->defaultFace);
        EXPECT_EQ(f.list, ref->list);
        EXPECT_EQ(f.saved, ref->saved);
        // The last 12 bytes hold the trailer's time and the sums over it.
        EXPECT_TRUE(zxtest::sameBytes(ref->image.chopped(12), f.image.chopped(12)));
    }
}

// A Song face shipped in the program folder as simsun.ttc joins the
// program's fonts and the font list at start, and its name is the default
// face, in every language of the desktop; a file that holds no font is told
// in a box, naming it, and the shipped Chinese face stays the default. A
// face named 宋体 installed on the desktop is the default whatever the
// program folder holds: the file is not read and no box is shown.
TEST(FontStep, TheFaceShippedInTheProgramFolderJoinsTheFontsAndIsTheDefault)
{
    QTemporaryDir dir, songDir;
    const QString conf = twoFaceFontSet(dir);
    ASSERT_FALSE(conf.isEmpty());
    const QString song = QStringLiteral("宋体");
    const QString songConf = twoFaceFontSet(songDir, song);
    ASSERT_FALSE(songConf.isEmpty());
    // A face the font set does not hold stands for the shipped file.
    const QString face = zxtest::installedFontFile(QStringLiteral("DejaVu Sans"));
    ASSERT_FALSE(face.isEmpty()) << "DejaVu Sans is not installed (package fonts-dejavu-core)";
    const QString noFont = dir.filePath(QStringLiteral("nofont.ttc"));
    ASSERT_TRUE(zxtest::writeFile(noFont, QByteArray(4096, 'x')));
    struct Row {
        const char *locale;
        QString file;
        QString defaultFace;
        bool box;
        bool songInstalled = false;
    };
    const Row rows[] = {{"C", face, QStringLiteral("DejaVu Sans"), false},
                        {"zh_CN.UTF-8", face, QStringLiteral("DejaVu Sans"), false},
                        {"C", noFont, fonts::defaultChineseFace(), true},
                        {"C", noFont, song, false, true},
                        {"zh_CN.UTF-8", noFont, song, false, true}};
    QVector<QMap<QString, QString>> envs;
    for (const Row &row : rows) {
        QMap<QString, QString> env = zxtest::desktopLanguage(QLatin1String(row.locale));
        env.insert(QStringLiteral("ZX_FONT_CHILD_PROJECT"), QStringLiteral(ZX_FIXTURES "/project/Hand.LED"));
        env.insert(QStringLiteral("ZX_FONT_CHILD_SIMSUN"), row.file);
        env.insert(QStringLiteral("FONTCONFIG_FILE"), row.songInstalled ? songConf : conf);
        envs << env;
    }
    const QVector<zxtest::ChildRun> runs = zxtest::runChildren(QStringLiteral("MainWin.DISABLED_FontStepChild"), envs);
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(std::string(row.locale) + " with " + QFileInfo(row.file).fileName().toStdString()
                     + (row.songInstalled ? " and 宋体 installed" : ""));
        ASSERT_TRUE(runs[i].passed()) << runs[i].report();
        auto read = [&run = runs[i]](const char *file) { return QString::fromUtf8(run.file(QLatin1String(file))); };
        EXPECT_EQ(read("default"), row.defaultFace);
        EXPECT_EQ(read("list").split(u'\n').contains(QStringLiteral("DejaVu Sans")), row.file == face);
        EXPECT_EQ(!read("boxes").isEmpty(), row.box) << read("boxes").toStdString();
        if (row.box)
            EXPECT_TRUE(read("boxes").endsWith(QStringLiteral("/simsun.ttc 不是 Zentrix 可以使用的字体文件。")))
                << read("boxes").toStdString();
        if (row.songInstalled)
            EXPECT_TRUE(read("list").split(u'\n').contains(song)) << read("list").toStdString();
    }
}
