// The picture, animation, table and rich-text panels through the real
// window: an area picked in the tree fills its panel; typing, clicking and
// the file dialog change the area at once; the edit buttons open the
// editors; the compiled image carries the panel's choices. What is no
// regular file is refused alike by every panel that chooses a file.
#include "mainwin.h"
#include "common/fifowatch.h"
#include "project/ProjectModel.h"
#include "app/base64.h"
#include "app/colors.h"
#include "compiler/Compiler.h"
#include "effects/gifbuilder.h"
#include "ui/editors/RichTextEditor.h"
#include "ui/editors/frmGrid.h"
#include "ui/panels/AnalogClockPanel.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/MediaPanels.h"
#include "ui/panels/ProgramPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <sys/stat.h>

using namespace zx;
using zx::panels::AnalogClockPanel;
using zx::panels::AreaPanels;
using zx::panels::MediaPanels;
using zx::panels::ProgramPanel;

namespace {

// Toolbar buttons that add an area of a kind.
constexpr int kPictureButton = 10, kAnimationButton = 11, kTableButton = 9, kRichTextButton = 8, kAnalogClockButton = 12;
// A card whose programs take a background.
constexpr qint16 kBackgroundCard = 86;

struct MediaPanelTest : zxtest::MainWin {
    AreaPanels *p = nullptr;
    MediaPanels *m = nullptr;
    QStringList modals; // class names of the modal windows that opened

    void start(int button)
    {
        open();
        w->show();
        p = w->findChild<AreaPanels *>();
        ASSERT_NE(p, nullptr);
        m = p->media;
        addProgramWith({button});
        clickNode(w->model.tree->Find(QStringLiteral("cR00"))->Child());
        ASSERT_NE(w->model.selectedArea(), nullptr);
    }
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // One change of the box's text, as pasted over a selection.
    static void paste(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        box->insert(text);
    }
    void closeModalWhenShown()
    {
        QTimer::singleShot(0, [this] {
            if (QWidget *d = QApplication::activeModalWidget()) {
                modals << QString::fromLatin1(d->metaObject()->className());
                d->close();
            }
        });
    }
    QString picture(const QString &name, int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString path = pf(name);
        EXPECT_TRUE(img.save(path, "BMP"));
        return path;
    }
    // Three frames of 4 x 4 dots, 30 ms each.
    QString animation(const QString &name)
    {
        giftest::Frame f;
        f.w = f.h = 4;
        f.px = QVector<uchar>(16, 1);
        f.delayCs = 3;
        QFile file(pf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(giftest::gif(4, 4, {qRgb(0, 0, 0), qRgb(255, 0, 0)}, {f, f, f}));
        return file.fileName();
    }
};

} // namespace

TEST_F(MediaPanelTest, PictureAreaFillsItsPanelAndTheControlsWriteIt)
{
    start(kPictureButton);
    ucLed *a = w->model.selectedArea();
    ASSERT_EQ(a->CtrlStyle(), 2);
    const QString pic = picture(QStringLiteral("red.bmp"), 16, 8);
    a->LoadPic(pic);
    a->setIsFX(true);
    a->setStretchPic(3);
    a->setTimeOfShow(9);
    clickNode(w->model.tree->Find(QStringLiteral("cR00")));
    clickNode(w->model.tree->Find(QStringLiteral("cR00"))->Child());
    EXPECT_TRUE(zxtest::propertyPanel(*w, 2)->isVisible());
    EXPECT_EQ(m->PicPath->text(), pic);
    EXPECT_TRUE(m->chkPicFX->isChecked());
    EXPECT_FALSE(m->CHKPXH->isChecked());
    EXPECT_EQ(w->list(zx::ui::PanelList::PictureStretch)->currentIndex(), 3);
    EXPECT_EQ(m->PicStay->text(), "9");
    EXPECT_EQ(a->Loc(), pic); // the fill loads nothing again

    press(m->chkPicFX);
    EXPECT_FALSE(a->IsFX());
    press(m->CHKPXH);
    EXPECT_TRUE(a->xh());
    QComboBox *stretch = w->list(zx::ui::PanelList::PictureStretch);
    stretch->setFocus();
    QTest::keyClick(stretch, Qt::Key_Up);
    EXPECT_EQ(a->StretchPic(), 2);
    QComboBox *speed = w->list(zx::ui::PanelList::PictureSpeed);
    speed->setFocus();
    QTest::keyClick(speed, Qt::Key_Down);
    EXPECT_EQ(a->SpeedOfEnter(), speed->currentIndex() + 1);

    // Typing a path that names no file leaves the picture; erasing it clears it.
    paste(m->PicPath, pf(QStringLiteral("none.bmp")));
    EXPECT_EQ(a->Loc(), pic);
    // A damaged file is reported and leaves the picture as it was.
    QFile bad(pf(QStringLiteral("bad.bmp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("BM not a picture");
    bad.close();
    paste(m->PicPath, bad.fileName());
    EXPECT_EQ(a->Loc(), pic);
    EXPECT_TRUE(QFile::exists(pf(QStringLiteral("Error.log"))));
    paste(m->PicPath, QStringLiteral("  "));
    EXPECT_EQ(a->Loc(), QString());
    EXPECT_TRUE(QFile::exists(pic)); // files are never deleted
}

TEST_F(MediaPanelTest, AChosenPictureSnapsTheWidthOrIsRefusedWhenTheAreaOutgrowsTheCanvas)
{
    start(kPictureButton);
    ucLed *a = w->model.selectedArea();
    const QString pic = picture(QStringLiteral("p.bmp"), 8, 8);
    const struct {
        int width, after;
    } widths[] = {{100, 96}, {108, 112}, {104, 104}};
    for (const auto &c : widths) {
        SCOPED_TRACE(c.width);
        a->resize(c.width, 16);
        dialogs = {pic};
        press(m->choosePictureButton);
        EXPECT_EQ(a->width(), c.after);
        EXPECT_EQ(a->Loc(), pic);
        m->PicPath->clear();
    }

    // Cancelling the dialog changes nothing.
    dialogs = {QString()};
    a->LoadPic(pic);
    press(m->choosePictureButton);
    EXPECT_EQ(a->Loc(), pic);

    // Wider than the canvas: refused, the area shrinks to 80 dots (or the canvas).
    const QSize canvas = w->model.canvas->size();
    a->resize(canvas.width() + 8, 16);
    boxes.clear();
    dialogs = {pic};
    press(m->choosePictureButton);
    EXPECT_TRUE(boxes.contains(Text(635)));
    EXPECT_EQ(a->size(), QSize(std::min(canvas.width(), 80), std::min(canvas.height(), 80)));
    EXPECT_EQ(a->Loc(), QString());
    EXPECT_EQ(m->PicPath->text(), QString());
    EXPECT_TRUE(QFile::exists(pic));
}

TEST_F(MediaPanelTest, ARefusedPictureLeavesAnAreaOfEightyDotsOrTheScreensSide)
{
    start(kPictureButton);
    const QString pic = picture(QStringLiteral("p.bmp"), 8, 8);
    const struct {
        int width, height;
        QSize after;
    } screens[] = {{128, 200, {80, 80}}, {64, 200, {64, 80}}, {200, 48, {80, 48}}};
    for (const auto &c : screens) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        project().screen(0).Width = c.width;
        project().screen(0).Height = c.height;
        clickNode(w->model.tree->Find(QStringLiteral("cR00")));
        ASSERT_EQ(w->model.canvas->size(), QSize(c.width, c.height));
        clickNode(w->model.tree->Find(QStringLiteral("cR00"))->Child());
        ucLed *a = w->model.selectedArea();
        ASSERT_NE(a, nullptr);
        a->resize(c.width + 8, 16);
        boxes.clear();
        dialogs = {pic};
        press(m->choosePictureButton);
        EXPECT_TRUE(boxes.contains(Text(635)));
        EXPECT_EQ(a->size(), c.after);
        EXPECT_EQ(a->Loc(), QString());
    }
}

// A picture larger than may be read is told in the words of the load
// report: the rule that refused it, a side above 16,383 pixels or more than
// 33,554,432 pixels in all, with its size and the limit grouped by
// thousands.
TEST_F(MediaPanelTest, ATooLargePictureIsToldInTheUsersLanguageAndTheAreaKeepsItsOwn)
{
    start(kPictureButton);
    ucLed *a = w->model.selectedArea();
    const QString pic = picture(QStringLiteral("small.bmp"), 8, 8);
    dialogs = {pic};
    press(m->choosePictureButton);
    ASSERT_EQ(a->Loc(), pic);
    const QImage shown = a->pText.image().copy();

    // 24-bit bitmap headers that declare the size; the rows need not
    // follow, the header alone is refused.
    const auto bitmapHead = [this](const QString &name, qint32 width, qint32 height) {
        QByteArray head(54, '\0');
        head[0] = 'B';
        head[1] = 'M';
        qToLittleEndian<quint32>(54, head.data() + 10);
        qToLittleEndian<quint32>(40, head.data() + 14);
        qToLittleEndian<qint32>(width, head.data() + 18);
        qToLittleEndian<qint32>(height, head.data() + 22);
        qToLittleEndian<quint16>(1, head.data() + 26);
        qToLittleEndian<quint16>(24, head.data() + 28);
        EXPECT_TRUE(zxtest::writeFile(pf(name), head));
        return pf(name);
    };
    const QString side = bitmapHead(QStringLiteral("long.bmp"), 20000, 10);
    const QString pixels = bitmapHead(QStringLiteral("big.bmp"), 8000, 8000);
    const struct {
        int lan;
        const char *side, *pixels;
    } languages[] = {
        {0, "图片 %1 太大（20,000 × 10 像素），图片每边最多 16,383 像素",
         "图片 %1 太大（8,000 × 8,000 = 64,000,000 像素），一张图片最多 33,554,432 像素"},
        {1, "圖片 %1 太大（20,000 × 10 像素），圖片每邊最多 16,383 像素",
         "圖片 %1 太大（8,000 × 8,000 = 64,000,000 像素），一張圖片最多 33,554,432 像素"},
        {2, "Picture %1 is too large (20,000 × 10 pixels); a picture may have at most 16,383 pixels on a side",
         "Picture %1 is too large (8,000 × 8,000 = 64,000,000 pixels); a picture may have at most 33,554,432 pixels"},
    };
    for (const auto &l : languages) {
        LanIndex = qint16(l.lan);
        for (const auto &[file, words] : {std::pair{side, l.side}, std::pair{pixels, l.pixels}}) {
            SCOPED_TRACE(file.toStdString() + ", language " + std::to_string(l.lan));
            boxes.clear();
            dialogs = {file};
            press(m->choosePictureButton);
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0], QString::fromUtf8(words).arg(file));
            EXPECT_EQ(a->Loc(), pic);
            EXPECT_EQ(m->PicPath->text(), pic);
            EXPECT_EQ(a->pText.image(), shown);
            EXPECT_FALSE(zxtest::pictureBox(*w, "pSysSta")->printed.contains(QStringLiteral("00000481")));
        }
    }
    LanIndex = 0;

    // A damaged picture is logged; the box too goes back to the area's own file.
    const QString bad = pf(QStringLiteral("bad.bmp"));
    ASSERT_TRUE(zxtest::writeFile(bad, "BM not a picture"));
    dialogs = {bad};
    press(m->choosePictureButton);
    EXPECT_EQ(a->Loc(), pic);
    EXPECT_EQ(m->PicPath->text(), pic);
}

// A FIFO, a socket or a folder chosen for a picture, an animation, an
// analog clock's dial or a program's background is told in a box, naming
// it, and never opened to read (an open of a FIFO waits for a writer); the
// area or the program keeps its own file, and the panel shows it.
TEST_F(MediaPanelTest, AChosenFileThatIsNoRegularFileIsToldAndNeverRead)
{
    const QString fifo = pf(QStringLiteral("pipe 管道.bmp")), folder = pf(QStringLiteral("folder.gif")),
                  socket = pf(QStringLiteral("socket.bmp"));
    zxtest::FifoWatch watch({fifo});
    ASSERT_TRUE(watch.ok());
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mknod(QFile::encodeName(socket).constData(), S_IFSOCK | 0600, 0), 0);
    const QString pic = picture(QStringLiteral("own.bmp"), 8, 8);
    const auto area = [this] { return w->model.selectedArea(); };
    const struct {
        const char *panel;
        std::function<void()> open; // the window, showing the panel
        QString own;
        std::function<QAbstractButton *()> choose;
        // The file the area or program keeps, and what its panel shows of it.
        std::function<QStringList()> kept;
    } panels[] = {
        {"picture", [this] { start(kPictureButton); }, pic, [this] { return m->choosePictureButton; },
         [&] { return QStringList{area()->Loc(), m->PicPath->text()}; }},
        {"animation", [this] { start(kAnimationButton); }, animation(QStringLiteral("own.gif")),
         [this] { return m->chooseAnimationButton; }, [&] { return QStringList{area()->Loc(), m->GifPath->text()}; }},
        {"analog clock's dial", [this] { start(kAnalogClockButton); }, pic,
         [this] { return w->findChild<AnalogClockPanel *>()->cmdPicture; }, [&] { return QStringList{area()->Loc()}; }},
        {"program's background",
         [this] {
             project().screen(0).CurType = kBackgroundCard;
             start(kPictureButton);
             clickNode(w->model.tree->Find(QStringLiteral("cR00")));
             press(w->findChild<ProgramPanel *>()->chkBK);
             ASSERT_TRUE(w->model.currentProgramRecord()->PBKGIF);
         },
         pic, [this] { return w->findChild<ProgramPanel *>()->cmdBK; },
         [this] { return QStringList{w->model.currentProgramRecord()->PBKPATH}; }},
    };
    for (const auto &panel : panels) {
        SCOPED_TRACE(panel.panel);
        QDir(pf(QStringLiteral("Project"))).removeRecursively(); // a first start: no Last.LED of the row before
        ASSERT_NO_FATAL_FAILURE(panel.open());
        dialogs = {panel.own};
        press(panel.choose());
        const QStringList own = panel.kept();
        ASSERT_EQ(own, QStringList(own.size(), panel.own));
        for (const QString &chosen : {fifo, socket, folder}) {
            SCOPED_TRACE(chosen.toStdString());
            boxes.clear();
            dialogs = {chosen};
            press(panel.choose());
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0], QString::fromUtf8("%1 不是普通文件（而是管道、套接字、设备或文件夹），没有读取").arg(chosen));
            EXPECT_EQ(panel.kept(), own);
        }
        w.reset();
    }
    EXPECT_EQ(watch.readers(), 0);
}

TEST_F(MediaPanelTest, RandomPlayIsRefusedOnThePlACardInEveryEffectList)
{
    const struct {
        int button;
        const char *list;
    } panels[] = {{kPictureButton, "PicShow"}, {kTableButton, "cmbGridShow"}, {kRichTextButton, "cmbRtxtShow"}};
    for (const auto &c : panels) {
        SCOPED_TRACE(c.list);
        start(c.button);
        ucLed *a = w->model.selectedArea();
        QComboBox *box = w->findChild<QComboBox *>(QString::fromLatin1(c.list));
        const QString random = OptionItems(30).value(1);
        ASSERT_GE(box->findText(random), 0);
        a->setStyleOfEnter(1);
        project().currentScreenRecord().CurType = 17;
        boxes.clear();
        box->setFocus();
        box->setCurrentIndex(box->findText(random) - 1);
        QTest::keyClick(box, Qt::Key_Down); // to random play
        EXPECT_TRUE(boxes.contains(Text(641)));
        EXPECT_EQ(a->StyleOfEnter(), 1);
        EXPECT_EQ(box->currentText(), OptionItems(30).value(0));
        project().currentScreenRecord().CurType = 83;
        box->setCurrentIndex(box->findText(random) - 1);
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(a->StyleOfEnter(), 2);
        w.reset();
    }
}

TEST_F(MediaPanelTest, StayBoxesKeepToOneByte)
{
    const struct {
        int button;
        QLineEdit *MediaPanels::*box;
    } panels[] = {{kPictureButton, &MediaPanels::PicStay},
                  {kTableButton, &MediaPanels::txtGridTime},
                  {kRichTextButton, &MediaPanels::txtRtxtTime}};
    const struct {
        const char *typed, *shown;
        int stay;
    } cases[] = {{"12", "12", 12}, {"300", "255", 255}, {"abc", "abc", 0}, {"-5", "-5", 0}, {"40000", "40000", 0}};
    for (const auto &panel : panels) {
        start(panel.button);
        QLineEdit *box = m->*panel.box;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(box->objectName().toStdString()) + " " + c.typed);
            paste(box, QString::fromLatin1(c.typed));
            EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
            EXPECT_EQ(w->model.selectedArea()->TimeOfShow(), c.stay);
        }
        w.reset();
    }
}

TEST_F(MediaPanelTest, AnimationPanelLoadsTheChosenFileAndKeepsTheFrameDelayInOneByte)
{
    start(kAnimationButton);
    ucLed *a = w->model.selectedArea();
    ASSERT_EQ(a->CtrlStyle(), 5);
    EXPECT_TRUE(zxtest::propertyPanel(*w, 5)->isVisible());
    EXPECT_FALSE(w->list(zx::ui::PanelList::AnimationBorderColour)->isVisible()); // border block hidden
    QDir().mkpath(pf(QStringLiteral("Project/IMG")));
    const QString first = animation(QStringLiteral("Project/IMG/first.gif"));
    const QString second = animation(QStringLiteral("second.gif"));

    dialogs = {first};
    press(m->chooseAnimationButton);
    EXPECT_EQ(a->Loc(), first);
    EXPECT_EQ(m->lFrame->text(), "3");
    EXPECT_EQ(m->GifSpeed->text(), "30");
    EXPECT_EQ(a->SteppedDelay(), 30);
    EXPECT_EQ(m->GifFrame->text(), "0");
    EXPECT_EQ(a->txtW(), 3);
    EXPECT_EQ(a->txtH(), 30);

    // Another file: the one in the media folder stays (it may be shared).
    dialogs = {second};
    press(m->chooseAnimationButton);
    EXPECT_EQ(a->Loc(), second);
    EXPECT_TRUE(QFile::exists(first));
    // A chosen name that is no file puts the area's file back in the box.
    dialogs = {pf(QStringLiteral("gone.gif"))};
    press(m->chooseAnimationButton);
    EXPECT_EQ(m->GifPath->text(), second);
    // The reverse box shows what the area holds, on and off.
    for (bool fx : {true, false}) {
        a->setIsFX(fx);
        clickNode(w->model.tree->Find(QStringLiteral("cR00")));
        clickNode(w->model.tree->Find(QStringLiteral("cR00"))->Child());
        EXPECT_EQ(m->chkGifFX->isChecked(), fx);
    }
    EXPECT_EQ(a->Loc(), second);

    const struct {
        const char *typed, *shown;
        int delay;
    } speeds[] = {{"abc", "0", 0}, {"1000", "255", 255}, {"40", "40", 40}, {"-7", "0", 0}};
    for (const auto &c : speeds) {
        SCOPED_TRACE(c.typed);
        paste(m->GifSpeed, QString::fromLatin1(c.typed));
        EXPECT_EQ(m->GifSpeed->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(a->SteppedDelay(), c.delay);
    }

    // Erasing the path leaves the area without an animation.
    type(m->GifPath, QString());
    QTest::keyClick(m->GifPath, Qt::Key_Backspace);
    EXPECT_EQ(a->Loc(), QString());
    EXPECT_EQ(m->lFrame->text(), "0");
    EXPECT_EQ(m->GifSpeed->text(), "0");
    EXPECT_EQ(a->SteppedDelay(), 0);
    EXPECT_EQ(a->FrameCount(), 0);
    EXPECT_EQ(a->txtW(), 0);
    EXPECT_EQ(a->txtH(), 0);
    // Typing an existing file's name loads it on the key release.
    type(m->GifPath, first);
    EXPECT_EQ(a->Loc(), first);
    EXPECT_EQ(m->lFrame->text(), "3");
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));

    // Selecting the area again shows what it holds.
    clickNode(w->model.tree->Find(QStringLiteral("cR00")));
    clickNode(w->model.tree->Find(QStringLiteral("cR00"))->Child());
    EXPECT_EQ(m->GifPath->text(), first);
    EXPECT_EQ(m->GifSpeed->text(), QString::number(a->SteppedDelay()));
    EXPECT_EQ(m->lFrame->text(), "3");
}

TEST_F(MediaPanelTest, EditButtonsAndDoubleClicksOpenTheirEditors)
{
    start(kTableButton);
    EXPECT_TRUE(zxtest::propertyPanel(*w, 8)->isVisible());
    EXPECT_FALSE(m->txtGrid->isEnabled());
    closeModalWhenShown();
    press(m->cmdEditGrid);
    EXPECT_EQ(modals, QStringList({QStringLiteral("frmGrid")}));
    EXPECT_EQ(m->txtGrid->text(), w->model.selectedArea()->Loc()); // the table file the editor made
    EXPECT_FALSE(w->model.selectedArea()->Loc().isEmpty());

    addProgramWith({kRichTextButton});
    clickNode(w->model.tree->Find(QStringLiteral("cR01"))->Child());
    ucLed *rich = w->model.selectedArea();
    ASSERT_EQ(rich->CtrlStyle(), 9);
    const struct {
        int fontSize;
        const char *editor;
    } editors[] = {{1, "frmTxt"}, {0, "frmTxtS"}};
    for (const auto &c : editors) {
        modals.clear();
        rich->setFontSize(qint16(c.fontSize));
        closeModalWhenShown();
        press(m->cmdEditRTxt);
        EXPECT_EQ(modals, QStringList({QString::fromLatin1(c.editor)}));
    }

    // A double-click on a picture area opens the picture dialog.
    addProgramWith({kPictureButton});
    clickNode(w->model.tree->Find(QStringLiteral("cR02"))->Child());
    ucLed *pic = w->model.selectedArea();
    const QString file = picture(QStringLiteral("d.bmp"), 8, 8);
    dialogs = {file};
    QTest::mouseDClick(pic, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(pic->Loc(), file);
}

namespace {
// The place of the first message entry of the first area of the first
// program: each slot is four bytes, the last three the place of its entry
// less one.
int firstMessage(const QByteArray &b)
{
    auto be24 = [&b](qsizetype at) { return quint8(b[at]) << 16 | quint8(b[at + 1]) << 8 | quint8(b[at + 2]); };
    const int program = be24(20) + 1;
    EXPECT_EQ(quint8(b[program]), 1); // one area
    const int area = be24(program + 3) + 1;
    EXPECT_EQ(quint8(b[area + 9]), 1); // one message
    return be24(area + 14) + 1;
}
} // namespace

TEST_F(MediaPanelTest, TheCompiledImageCarriesTheAnimationsFrameDelay)
{
    start(kAnimationButton);
    dialogs = {animation(QStringLiteral("c.gif"))};
    press(m->chooseAnimationButton);
    paste(m->GifSpeed, QStringLiteral("40"));
    IsSending = -1;
    const CompileResult c = zx::MakeNewData(w->compiler());
    IsSending = 0;
    ASSERT_TRUE(c.ok) << c.error.toStdString();
    const int message = firstMessage(c.image);
    // speed byte: 40 ms per frame in steps of 4 ms; the text width field
    // and the count both hold the three frames
    EXPECT_EQ(quint8(c.image[message + 1]), 10);
    EXPECT_EQ(c.image.mid(message + 5, 4), zxtest::hex("00 03 00 03"));
}

TEST_F(MediaPanelTest, TheCompiledImageCarriesThePictureTiming)
{
    start(kPictureButton);
    ucLed *a = w->model.selectedArea();
    a->LoadPic(picture(QStringLiteral("c.bmp"), 8, 8));
    QComboBox *show = w->list(zx::ui::PanelList::PictureEffect);
    show->setFocus();
    show->setCurrentIndex(0);
    QTest::keyClick(show, Qt::Key_Down);
    QComboBox *speed = w->list(zx::ui::PanelList::PictureSpeed);
    speed->setFocus();
    speed->setCurrentIndex(0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(speed, Qt::Key_Down); // speed 5
    type(m->PicStay, QStringLiteral("300"));

    IsSending = -1;
    const CompileResult c = zx::MakeNewData(w->compiler());
    IsSending = 0;
    ASSERT_TRUE(c.ok) << c.error.toStdString();
    const QByteArray &b = c.image;
    const int message = firstMessage(b);
    // entrance effect: the list's second entry, random play, code 2; speed 5; stay 255 s
    EXPECT_EQ(quint8(b[message]), 2);
    EXPECT_EQ(quint8(b[message + 1]), 5);
    EXPECT_EQ(quint8(b[message + 2]), 255);
}

TEST_F(MediaPanelTest, ColourListsFollowTheScreensColourMode)
{
    start(kPictureButton);
    TreeNode *program = w->model.tree->Find(QStringLiteral("cR00"));
    const QStringList seven = OptionList(28).split(u',');
    ASSERT_EQ(seven.size(), 7);
    const char *const lists[] = {"txtFntColor", "JFntColor", "TimeFntColor", "NFntColor", "CC1", "CC2", "CCH",
                                 "CCM", "CCS", "cmb5", "cmb15", "cmb12", "cmb18", "cmb20", "cmb22", "cmb24",
                                 "cmb26", "cmb28", "cmb30", "cmb32"};
    const struct {
        int mode, colours, patterns;
    } steps[] = {{1, 3, 29}, {2, 7, 29}, {0, 1, 9}, {1, 3, 29}};
    QComboBox *border = w->list(zx::ui::PanelList::PictureBorderColour);
    for (const auto &s : steps) {
        SCOPED_TRACE(s.mode);
        project().currentScreenRecord().LedType = qint16(s.mode);
        clickNode(program);
        for (const char *n : lists)
            EXPECT_EQ(w->findChild<QComboBox *>(QString::fromLatin1(n))->count(), s.colours) << n;
        for (int i = 0; i < s.colours; ++i)
            EXPECT_EQ(border->itemText(i), seven[i]);
        QComboBox *patterns = w->list(zx::ui::PanelList::ProgramBorderPattern);
        EXPECT_EQ(patterns->count(), s.patterns);
        EXPECT_EQ(patterns->itemText(s.patterns - 1), Text(505) + QString::number(s.patterns));
    }

    // A colour the area holds is shown while the list offers it; a list
    // that lost it shows none until the next fill.
    ucLed *a = w->model.area(1);
    a->setHasHB(true);
    a->setHBYS(ColorGreen);
    clickNode(program->Child());
    EXPECT_EQ(border->currentText(), seven[1]);
    project().currentScreenRecord().LedType = 2;
    clickNode(program);
    EXPECT_EQ(border->currentText(), seven[1]);
    project().currentScreenRecord().LedType = 0;
    clickNode(program);
    EXPECT_EQ(border->currentIndex(), -1);
    EXPECT_EQ(a->HBYS(), ColorGreen);
}

TEST_F(MediaPanelTest, TableAndRichTextPanelsShowWhatTheAreaHolds)
{
    const struct {
        int button, kind;
        const char *effect, *speed, *stretch;
        QLineEdit *MediaPanels::*stay, *MediaPanels::*file;
    } panels[] = {{kTableButton, 8, "cmbGridShow", "cmbGridSpeed", "cmb11", &MediaPanels::txtGridTime, &MediaPanels::txtGrid},
                  {kRichTextButton, 9, "cmbRtxtShow", "cmbRtxtSpeed", nullptr, &MediaPanels::txtRtxtTime,
                   &MediaPanels::txtRtxt}};
    const QStringList effects = OptionItems(30);
    for (const auto &c : panels) {
        SCOPED_TRACE(c.kind);
        start(c.button);
        ucLed *a = w->model.selectedArea();
        ASSERT_EQ(a->CtrlStyle(), c.kind);
        a->setStyleOfEnter(3);
        a->setSpeedOfEnter(4);
        a->setTimeOfShow(7);
        a->setStretchPic(2);
        TreeNode *program = w->model.tree->Find(QStringLiteral("cR00"));
        clickNode(program);
        clickNode(program->Child());
        EXPECT_TRUE(zxtest::propertyPanel(*w, c.kind)->isVisible());
        EXPECT_EQ((m->*c.file)->text(), a->Loc());
        EXPECT_EQ(w->findChild<QComboBox *>(QString::fromLatin1(c.effect))->currentText(), effects.value(2));
        EXPECT_EQ(w->findChild<QComboBox *>(QString::fromLatin1(c.speed))->currentIndex(), 3);
        EXPECT_EQ((m->*c.stay)->text(), "7");
        if (c.stretch) {
            QComboBox *stretch = w->findChild<QComboBox *>(QString::fromLatin1(c.stretch));
            EXPECT_EQ(stretch->currentIndex(), 2);
            stretch->setFocus();
            QTest::keyClick(stretch, Qt::Key_Down);
            EXPECT_EQ(a->StretchPic(), 3);
        }
        // An effect code past the last name shows the last name.
        a->setStyleOfEnter(qint32(effects.size()) + 5);
        clickNode(program);
        clickNode(program->Child());
        EXPECT_EQ(w->findChild<QComboBox *>(QString::fromLatin1(c.effect))->currentText(), effects.last());
        w.reset();
    }
}

TEST_F(MediaPanelTest, PicturePanelChoicesAreKeptInTheSavedFile)
{
    start(kPictureButton);
    ucLed *a = w->model.selectedArea();
    const QString pic = picture(QStringLiteral("kept.bmp"), 8, 8);
    dialogs = {pic};
    press(m->choosePictureButton);
    press(m->chkPicFX);
    press(m->CHKPXH);
    QComboBox *stretch = w->list(zx::ui::PanelList::PictureStretch);
    stretch->setFocus();
    stretch->setCurrentIndex(0);
    QTest::keyClick(stretch, Qt::Key_Down);
    paste(m->PicStay, QStringLiteral("33"));
    ASSERT_TRUE(a->IsFX());
    ASSERT_TRUE(a->xh());
    ASSERT_EQ(a->StretchPic(), 1);

    dialogs = {pf(QStringLiteral("Project/m.LED"))};
    zxtest::clickTool(*w, "tb_Save");
    dialogs = {pf(QStringLiteral("Project/m.LED"))};
    zxtest::clickTool(*w, "tb_Open");
    ucLed *b = w->model.area(1);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->CtrlStyle(), 2);
    // The project names the copy the save made beside it, with the time of the save.
    EXPECT_EQ(QFileInfo(b->Loc()).fileName(),
              QStringLiteral("kept") + EncodedFileName(QStringLiteral("241117032736")) + QStringLiteral(".bmp"));
    EXPECT_TRUE(b->IsFX());
    EXPECT_TRUE(b->xh());
    EXPECT_EQ(b->StretchPic(), 1);
    EXPECT_EQ(b->TimeOfShow(), 33);
    // and the panel shows them when the area is selected
    clickNode(w->model.tree->Find(QStringLiteral("cR00")));
    clickNode(w->model.tree->Find(QStringLiteral("cR00"))->Child());
    EXPECT_TRUE(m->chkPicFX->isChecked());
    EXPECT_TRUE(m->CHKPXH->isChecked());
    EXPECT_EQ(m->PicStay->text(), "33");
}
