// One picture whatever screen prepared it. A project holding every content
// kind is opened in the window, its table and its two rich texts are edited
// in their editors as a user does, and the screen is compiled before and
// after the edits, each time in a child process of its own: at display
// scale 1 and 96 dots per inch, at scale 2, and at a font resolution of 144
// dots per inch. The editors' pages and the compiled images of every run are
// those of the first.
#include "mainwin.h"

#include "common/childrun.h"
#include "common/pixeldiff.h"
#include "compiler/Compiler.h"
#include "compiler/imagebytes.h"
#include "effects/gifbuilder.h"
#include "ui/editors/RichEditCtrl.h"
#include "ui/editors/RichTextEditor.h"
#include "ui/editors/frmGrid.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/MediaPanels.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <functional>

using namespace zx;

namespace {

const QString kFixture = QStringLiteral(ZX_FIXTURES "/project/everykind/");

// The child's part: what a user does with the project, with what it leaves
// handed back to the parent.
class EveryKindRun : public zxtest::MainWin {
protected:
    // The project's pictures, made here so that every run has the same ones;
    // its text files (project, rich texts, table) come from the fixture.
    void writeMedia()
    {
        const QString img = pf(QStringLiteral("Project/IMG"));
        QDir().mkpath(img);
        for (const char *name : {"text.rtf", "script.rtf", "grid.tbl"})
            ASSERT_TRUE(QFile::copy(kFixture + QLatin1String(name), img + u'/' + QLatin1String(name)));
        auto picture = [&img](const char *name, int w, int h, int seed) {
            QImage p(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    p.setPixel(x, y, (x * seed + y) % 5 == 0 ? qRgb(255, 0, 0) : (x + y * seed) % 7 == 0 ? qRgb(0, 255, 0) : 0);
            ASSERT_TRUE(p.save(img + u'/' + QLatin1String(name), "BMP"));
        };
        picture("pic.bmp", 64, 32, 3);
        picture("grid.bmp", 64, 16, 2);
        picture("page0.bmp", 32, 96, 5);
        picture("page1.bmp", 32, 48, 4);
        giftest::Frame f;
        f.w = f.h = 4;
        f.px = QVector<uchar>{1, 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1};
        f.delayCs = 10;
        ASSERT_TRUE(zxtest::writeFile(img + QStringLiteral("/anim.gif"),
                                      giftest::gif(4, 4, {qRgb(0, 0, 0), qRgb(255, 0, 0)}, {f, f})));
    }

    // The area of the file's index n (the window numbers its areas from 1).
    ucLed *area(int n) const { return w->model.areas.value(n + 1); }
    void selectArea(int n)
    {
        clickNode(node(QStringLiteral("m_cR0%1_%2").arg(n < 5 ? 0 : 1).arg(n + 1)));
        ASSERT_EQ(w->model.selectedArea(), area(n));
    }
    zx::panels::MediaPanels &media() const { return *w->findChild<zx::panels::AreaPanels *>()->media; }

    // Presses an edit button and runs `work` on the modal editor it opens;
    // the editor is closed afterwards. False when no such editor came.
    template <class Dialog> bool edit(QAbstractButton *button, const std::function<void(Dialog &)> &work)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!d) {
                if (QWidget *other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            ran = true;
            work(*d);
            if (d->isVisible())
                d->close();
        });
        press(button);
        return ran;
    }

    void compileInto(const QString &name)
    {
        IsSending = -1;
        const CompileResult c = zx::MakeNewData(w->compiler());
        IsSending = 0;
        ASSERT_TRUE(c.ok) << c.error.toStdString();
        ASSERT_TRUE(zxtest::handBack(name, c.image));
    }
    static void handBackFile(const QString &name, const QString &path)
    {
        const QByteArray bytes = zxtest::readFile(path);
        ASSERT_FALSE(bytes.isEmpty()) << path.toStdString();
        ASSERT_TRUE(zxtest::handBack(name, bytes));
    }
};

} // namespace

TEST_F(EveryKindRun, DISABLED_OpenEditAndCompile)
{
    if (!zxtest::isChild())
        GTEST_SKIP() << "runs in the child processes of DisplayScale";
    writeMedia();
    const QString project = pf(QStringLiteral("EveryKind.LED"));
    ASSERT_TRUE(QFile::copy(kFixture + QStringLiteral("EveryKind.LED"), project));
    open();
    w->show();
    answers = {MsgResult::No}; // the empty project open before is not saved
    dialogs = {project};
    zxtest::clickTool(*w, "tb_Open");
    ASSERT_TRUE(w->loadReport().isEmpty()) << w->loadReport().join(u'\n').toStdString();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(area(i)) << i;
    compileInto(QStringLiteral("opened.img"));

    // the table: a cell in DejaVu Sans gets a new text
    selectArea(7);
    ASSERT_TRUE(edit<frmGrid>(media().cmdEditGrid, [](frmGrid &g) {
        g.Grid->item(0, 0)->setText(QStringLiteral("H表x"));
    }));
    handBackFile(QStringLiteral("table.bmp"), area(7)->PrtMsg());
    // the rich text the area draws itself: words typed at its end
    selectArea(8);
    ASSERT_TRUE(edit<frmTxt>(media().cmdEditRTxt, [](frmTxt &t) {
        t.txt->moveCursor(QTextCursor::End);
        QTest::keyClicks(t.txt, QStringLiteral(" more words"));
    }));
    handBackFile(QStringLiteral("rich.bmp"), area(8)->PrtMsg());
    // the rich text laid out in pages by the text layout
    selectArea(9);
    ASSERT_TRUE(edit<frmTxtS>(media().cmdEditRTxt, [](frmTxtS &s) {
        s.txt->moveCursor(QTextCursor::End);
        QTest::keyClicks(s.txt, QStringLiteral(" and more"));
    }));
    const QStringList pages = area(9)->PrtMsg().split(u'|');
    ASSERT_EQ(pages.size(), 2);
    handBackFile(QStringLiteral("paged.bmp"), pages[0]);
    handBackFile(QStringLiteral("flow.bmp"), pages[1]);
    compileInto(QStringLiteral("edited.img"));
}

namespace {

// An image without the time its trailer carries (and the sums over it).
QByteArray withoutTrailerTime(const QByteArray &image) { return image.left(image.size() - 12); }

} // namespace

TEST(DisplayScale, PagesAndImagesAreTheSameAtEveryScaleAndFontResolution)
{
    const QVector<zxtest::ChildRun> runs =
        zxtest::runOnScreens(QStringLiteral("EveryKindRun.DISABLED_OpenEditAndCompile"),
                             {{}, zxtest::scaledByTwo(), zxtest::fontsAt144Dpi()});
    const zxtest::ChildRun &plain = runs[0];
    ASSERT_TRUE(plain.passed()) << plain.report();
    const char *const settings[] = {"", "QT_SCALE_FACTOR=2", "QT_FONT_DPI=144"};
    for (int k = 1; k < 3; ++k) {
        SCOPED_TRACE(settings[k]);
        const zxtest::ChildRun &run = runs[k];
        ASSERT_TRUE(run.passed()) << run.report();
        for (const char *picture : {"table.bmp", "rich.bmp", "paged.bmp", "flow.bmp"}) {
            const QImage want = QImage::fromData(plain.file(QLatin1String(picture)), "BMP");
            ASSERT_FALSE(want.isNull()) << picture;
            EXPECT_EQ(zxtest::differingPixels(QImage::fromData(run.file(QLatin1String(picture)), "BMP"), want), 0)
                << picture << ": pixels that differ (-1: another size)";
        }
        for (const char *image : {"opened.img", "edited.img"})
            EXPECT_TRUE(zxtest::sameBytes(withoutTrailerTime(plain.file(QLatin1String(image))),
                                          withoutTrailerTime(run.file(QLatin1String(image)))))
                << image;
    }
}

// The program border strips on the canvas show their pattern pixel for
// pixel on a scaled screen too (a plain label smooths them there): the strip
// test of the program panel, run at scale 2 and at 144 dots per inch.
TEST(DisplayScale, BorderStripsKeepWholePixelsOnAScaledScreen)
{
    const QVector<zxtest::ChildRun> runs =
        zxtest::runOnScreens(QStringLiteral("ProgramPanelTest.BorderStripsAreWholeTilesLong"),
                             {zxtest::scaledByTwo(), zxtest::fontsAt144Dpi()});
    EXPECT_TRUE(runs[0].passed()) << "QT_SCALE_FACTOR=2: " << runs[0].report();
    EXPECT_TRUE(runs[1].passed()) << "QT_FONT_DPI=144: " << runs[1].report();
}
