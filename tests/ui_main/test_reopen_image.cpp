// A project sent, saved with Save As into a folder of its own and opened
// again sends the same image as before the save, for every content kind and
// for a program border and background: opened by File > Open, and started
// again after File > Exit > Yes (the new window opens Last.LED). Only the
// trailer's time may differ. Each area is made as a user makes it: the
// toolbar, its panel, its editor.
#include "mainwin.h"
#include "comm/UsbExport.h"
#include "compiler/imagebytes.h"
#include "effects/gifbuilder.h"
#include "ui/editors/RichEditCtrl.h"
#include "ui/editors/RichTextEditor.h"
#include "ui/editors/frmGrid.h"
#include "ui/main/frmEdit.h"
#include "ui/panels/AnalogClockPanel.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/MediaPanels.h"
#include "ui/panels/ProgramPanel.h"
#include "ui/panels/TimerPanel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace zx;
using zx::panels::AnalogClockPanel;
using zx::panels::AreaPanels;
using zx::panels::ProgramPanel;
using zx::panels::TimerPanel;

namespace {

// Toolbar buttons that add an area of a kind.
enum Button { kSubtitle = 7, kRichText = 8, kTable = 9, kPicture = 10, kAnimation = 11, kDial = 12, kDate = 13,
              kTimer = 14, kLunar = 15 };
// A card whose programs take a background.
constexpr qint16 kBackgroundCard = 86;

// Each test gets a temporary folder that stands in for the only removable disk, so a USB-disk send
// writes its LedRom there and `send()` can read it back.
struct ReopenImage : zxtest::MainWin {
    QTemporaryDir usb; // the USB disk the screen's link writes LedRom to

    void SetUp() override
    {
        MainWin::SetUp();
        // The lambda captures `this`, so it must not outlive the fixture; TearDown clears it
        // again.
        zx::comm::setRemovableMountSource([this] { return QStringList{usb.path()}; });
    }
    void TearDown() override
    {
        MainWin::TearDown();
        // Clearing the source drops the lambda that points at `usb`, and clearing ExportFolder
        // (set per row in the test) keeps later tests from writing into a folder that is deleted
        // with this fixture.
        zx::comm::setRemovableMountSource({});
        zx::ExportFolder.clear();
    }

    AreaPanels *areaPanels() const { return w->findChild<AreaPanels *>(); }
    ProgramPanel *programPanel() const { return w->findChild<ProgramPanel *>(); }
    // The program node is found by its key "cR00"; `selectArea()` clicks its first child, so it
    // needs a program that already holds an area.
    TreeNode *program() const { return node(QStringLiteral("cR00")); }
    // Every row adds exactly one area, which the model keeps at index 1.
    ucLed *onlyArea() const { return w->model.area(1); }
    void selectArea() { clickNode(program()->Child()); }

    // File > Send over the USB-disk link: the image the card would get.
    QByteArray send()
    {
        // The old LedRom is removed first, so the bytes read back can only come from this send and
        // not from a previous row or an earlier send in the same row.
        const QString rom = usb.filePath(QStringLiteral("LedRom"));
        QFile::remove(rom);
        // With the boxes cleared, the message printed on a too-short image lists only this send's
        // boxes.
        boxes.clear();
        zxtest::clickTool(*w, "tb_sent");
        return zxtest::readFile(rom);
    }

    // A diagonal of red dots on black, 16 x 8.
    QString picture(const QString &name)
    {
        QImage img(16, 8, QImage::Format_RGB32);
        img.fill(Qt::black);
        // The y value is x / 2, so x = 0..15 maps to rows 0..7 with two red dots per row; for
        // example, x = 5 lands on row 2.
        for (int x = 0; x < 16; ++x)
            img.setPixelColor(x, x / 2, Qt::red);
        const QString path = pf(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // An animation of `frames` frames of 8 x 4 dots, 0.2 s each, each frame
    // lighting another column.
    QString animation(const QString &name, int frames)
    {
        QVector<giftest::Frame> fs;
        for (int k = 0; k < frames; ++k) {
            giftest::Frame f;
            f.w = 8;
            f.h = 4;
            // All 32 = 8 × 4 pixels start at palette index 0 (black). Frame k then sets column k
            // to index 1 (red). `frames` must stay at most 8: with k = 8, the index y*8+8 would
            // fall in column 0 of the next row.
            f.px = QVector<uchar>(32, 0);
            for (int y = 0; y < 4; ++y)
                f.px[y * 8 + k] = 1;
            // The delay is in hundredths of a second, so 20 gives 0.2 s per frame.
            f.delayCs = 20;
            fs << f;
        }
        QFile file(pf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(giftest::gif(8, 4, {qRgb(0, 0, 0), qRgb(255, 0, 0)}, fs));
        return file.fileName();
    }
};

// The image without the trailer's time and the two sums that cover it.
QByteArray withoutTime(const QByteArray &image) { return image.chopped(12); }

} // namespace

TEST_F(ReopenImage, ASavedProjectOpenedAgainSendsTheSameImage)
{
    // Each row builds one project through the UI. A zero card keeps screen 0's own card type.
    const struct {
        const char *what;
        std::function<void()> make;
        qint16 card = 0; // the screen's card, 0: the default one
    } rows[] = {
        {"subtitle of three messages, the second with another effect",
         [&] {
             addProgramWith({kSubtitle});
             selectArea();
             AreaPanels *p = areaPanels();
             for (const char *text : {"second message", "third"}) {
                 zxtest::onNextModal<frmEdit>([text](frmEdit &e) {
                     e.txtStr->setFocus();
                     e.txtStr->selectAll();
                     QTest::keyClicks(e.txtStr, QString::fromLatin1(text));
                     e.close();
                 });
                 press(p->cmdAdd);
             }
             // The area starts with one message, and the two presses of cmdAdd make three.
             ASSERT_EQ(onlyArea()->GetstrMsgs().size(), 3);
             // Selecting the second message first means the effect chosen next applies to it
             // alone.
             zxtest::clickItem(p->messageList, p->messageList->item(1));
             zxtest::chooseRow(w->list(zx::ui::PanelList::TextEffect), 14);
         }},
        {"picture",
         [&] {
             addProgramWith({kPicture});
             selectArea();
             dialogs = {picture(QStringLiteral("pics/logo.png"))};
             press(areaPanels()->media->choosePictureButton);
         }},
        {"analog clock with its fixed text, its date and a dial picture",
         [&] {
             addProgramWith({kDial});
             selectArea();
             auto *p = w->findChild<AnalogClockPanel *>();
             // A press toggles the box, so a box that is already checked is left alone; pressing
             // it would turn it off.
             for (QCheckBox *on : {p->fixedTextCheck, p->dateCheck})
                 if (!on->isChecked())
                     press(on);
             dialogs = {picture(QStringLiteral("pics/face.bmp"))};
             press(p->cmdPicture);
             // A non-empty Loc shows that the picture from the queued dialog was taken.
             ASSERT_FALSE(onlyArea()->Loc().isEmpty());
         }},
        {"digital clock", [&] { addProgramWith({kDate}); }},
        {"animation of two frames of 0.2 s",
         [&] {
             addProgramWith({kAnimation});
             selectArea();
             dialogs = {animation(QStringLiteral("pics/two.gif"), 2)};
             press(areaPanels()->media->chooseAnimationButton);
             ASSERT_EQ(onlyArea()->FrameCount(), 2);
         }},
        {"animation of three frames of 0.2 s",
         [&] {
             addProgramWith({kAnimation});
             selectArea();
             dialogs = {animation(QStringLiteral("pics/three.gif"), 3)};
             press(areaPanels()->media->chooseAnimationButton);
             ASSERT_EQ(onlyArea()->FrameCount(), 3);
         }},
        {"timer with a title",
         [&] {
             addProgramWith({kTimer});
             selectArea();
             zxtest::typeAndLeave(areaPanels()->txtX[5], QStringLiteral("0")); // room for the title
             zxtest::typeText(w->findChild<TimerPanel *>()->Jtxt, QStringLiteral("Opening"));
             ASSERT_EQ(onlyArea()->Loc(), QStringLiteral("Opening"));
         }},
        {"lunar calendar", [&] { addProgramWith({kLunar}); }},
        {"table",
         [&] {
             addProgramWith({kTable});
             // The call returns false when the grid editor could not be reached by a double click
             // on the area.
             ASSERT_TRUE(zxtest::editByDoubleClick<frmGrid>(onlyArea(), [](frmGrid &g) {
                 g.Grid->setCurrentCell(0, 0);
                 g.Grid->item(0, 0)->setText(QStringLiteral("A"));
                 g.txtCols->setText(QStringLiteral("2"));
                 g.txtRows->setText(QStringLiteral("1"));
                 // The cell text is set before the size is applied, so the 2 × 1 table keeps "A"
                 // in its first cell.
                 g.applySizeButton->click();
             }));
         }},
        {"rich text",
         [&] {
             addProgramWith({kRichText});
             ASSERT_TRUE(zxtest::editByDoubleClick<frmTxtS>(onlyArea(), [](frmTxtS &e) {
                 e.txt->setFocus();
                 QTest::keyClicks(e.txt, QStringLiteral("Hello"));
             }));
         }},
        {"program border and background picture",
         [&] {
             addProgramWith({kSubtitle});
             // Clicking the program node rather than its area makes ProgramPanel the panel that is
             // shown.
             clickNode(program());
             ProgramPanel *p = programPanel();
             press(p->chkHB);
             press(p->chkBK);
             dialogs = {picture(QStringLiteral("pics/sky.bmp"))};
             press(p->cmdBK);
         },
         kBackgroundCard},
        {"background animation",
         [&] {
             addProgramWith({kSubtitle});
             clickNode(program());
             ProgramPanel *p = programPanel();
             press(p->chkBK);
             dialogs = {animation(QStringLiteral("pics/bk.gif"), 3)};
             press(p->cmdBK);
         },
         kBackgroundCard},
    };
    // Screen 0 is snapshotted once and restored at the start of each row, so one row's USB type or
    // background card does not carry into the next.
    const ScreenRecord first = start.screen(0);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // The row index, found from the pointer difference, gives every row its own folder shop0/,
        // shop1/ and so on for Save As.
        const int n = int(&row - rows);
        // Without a Project folder, there is no Last.LED left over from the previous row.
        QDir(pf(QStringLiteral("Project"))).removeRecursively(); // a first start
        QDir(pf(QStringLiteral("pics"))).removeRecursively();
        QDir().mkpath(pf(QStringLiteral("pics")));
        const QString shop = pf(QStringLiteral("shop%1/show.LED").arg(n));
        QDir().mkpath(QFileInfo(shop).path());
        start.screen(0) = first;
        start.screen(0).Type = 4; // USB disk
        if (row.card)
            start.screen(0).CurType = row.card;
        // With the export folder preset to the temporary disk, the send writes there.
        zx::ExportFolder = usb.path();

        open();
        w->show();
        row.make();
        // An ASSERT inside a row's lambda returns only from the lambda, so the test is stopped
        // here instead.
        if (HasFatalFailure())
            return;
        const QByteArray before = send();
        ASSERT_GT(before.size(), 17) << boxes.join(u'\n').toStdString();

        // The queued dialog answers Save As ("lcw") with the shop path, and ProjectPath confirms
        // that the save went there.
        dialogs = {shop};
        zxtest::actionNamed(*w, "lcw")->trigger();
        ASSERT_EQ(ProjectPath, shop);
        // The Yes answer is queued before Exit is triggered, because the exit's question is
        // answered from this queue.
        answers = {MsgResult::Yes}; // File > Exit > Yes
        zxtest::actionNamed(*w, "mnuFileExit")->trigger();
        ASSERT_FALSE(w->isVisible());
        // The old window is destroyed so that `open()` builds a new one, which loads Last.LED as a
        // fresh start does.
        w.reset();

        open(); // started again: Last.LED
        ASSERT_EQ(areas(), 1);
        EXPECT_TRUE(zxtest::sameBytes(withoutTime(before), withoutTime(send()))) << "started again";

        // New asks whether to save; answering No leaves the shop file exactly as Save As wrote it.
        answers = {MsgResult::No}; // New: not saved again
        zxtest::clickTool(*w, "tb_New");
        // No areas remain, so the single area counted after File > Open can only come from the
        // shop file.
        ASSERT_EQ(areas(), 0);
        dialogs = {shop};
        zxtest::actionNamed(*w, "mnuFileOpen")->trigger();
        ASSERT_EQ(areas(), 1);
        EXPECT_TRUE(zxtest::sameBytes(withoutTime(before), withoutTime(send()))) << "opened";
        // The window is released so the next row starts with a fresh window.
        w.reset();
    }
}
