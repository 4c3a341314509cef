// The editors as a user reaches them: a double-click on a table or rich-text
// area in the real window opens the editor; its commands change the area's
// files and pictures.
#include "ui_main/mainwin.h"
#include "project/ProjectModel.h"

#include "app/base64.h"
#include "areadata/AreaData.h"
#include "platform/rtf.h"
#include "ui/editors/Biff8Writer.h"
#include "ui/editors/EditorFiles.h"
#include "ui/editors/GridFile.h"
#include "ui/editors/PagedText.h"
#include "ui/editors/RichEditCtrl.h"
#include "ui/editors/RichTextEditor.h"
#include "ui/editors/frmGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QProcess>
#include <QProgressBar>
#include <QLabel>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <map>

using namespace zx;
using namespace zx::editors;

namespace {

class Editors : public zxtest::MainWin {
protected:
    std::deque<QString> files; // answers of the editors' file dialogs
    void SetUp() override
    {
        MainWin::SetUp();
        editorFileDialog() = [this](bool, const QString &) {
            if (files.empty())
                return QString();
            const QString f = files.front();
            files.pop_front();
            return f;
        };
    }
    void TearDown() override
    {
        editorFileDialog() = [](bool, const QString &) { return QString(); };
        MainWin::TearDown();
    }

    // Double-clicks the area and runs work on the modal editor that opens;
    // work closes it (or the test closes it afterwards).
    template <class Dialog> void doubleClickAndEdit(ucLed *area, const std::function<void(Dialog &)> &work)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            ran = true;
            work(*d);
            if (d->isVisible())
                d->close();
        });
        QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(ran);
    }

    // Picks an item from a list's drop-down, as a user does.
    static void choose(QComboBox *box, const QString &text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->showPopup();
        QAbstractItemView *v = box->view();
        const QModelIndex item = v->model()->index(index, box->modelColumn());
        v->scrollTo(item);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(item).center());
        if (v->isVisible())
            box->hidePopup();
        ASSERT_EQ(box->currentText(), text);
    }
    // A press and release on the toolbar button of an action.
    static void clickTool(QToolBar *bar, QAction *a)
    {
        QWidget *b = bar->widgetForAction(a);
        ASSERT_TRUE(b && b->isVisible()) << a->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    }
    // Every control lies wholly inside the window and shows; the toolbar has
    // folded nothing away behind its extension button.
    static void allCommandsShow(QDialog &d, QToolBar *bar, std::initializer_list<QWidget *> controls)
    {
        QApplication::processEvents();
        const QRect inside = d.rect();
        auto check = [&](QWidget *c, const QString &what) {
            ASSERT_NE(c, nullptr) << what.toStdString();
            EXPECT_TRUE(c->isVisible()) << what.toStdString();
            EXPECT_TRUE(inside.contains(QRect(c->mapTo(&d, QPoint(0, 0)), c->size()))) << what.toStdString();
        };
        for (QAction *a : bar->actions())
            if (!a->isSeparator() && a->isVisible())
                check(bar->widgetForAction(a), a->objectName());
        for (QWidget *c : controls)
            check(c, c ? c->objectName() : QString());
        auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_TRUE(!more || !more->isVisible());
    }
    // Writes a small workbook through python3-xlwt.
    static void writeXls(const QString &path, const QString &body)
    {
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys, xlwt\nb = xlwt.Workbook(encoding='utf-8')\ns = b.add_sheet('a')\n") +
                                            body + QStringLiteral("\nb.save(sys.argv[1])\n"),
                  path});
        ASSERT_TRUE(py.waitForFinished(zxtest::kProgramWait));
        ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    }
    // Runs a python3-xlrd script on a workbook; its output, trimmed.
    static QString readXls(const QString &path, const QString &script)
    {
        QProcess rd;
        rd.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import sys, xlrd\n") + script, path});
        EXPECT_TRUE(rd.waitForFinished(zxtest::kProgramWait));
        EXPECT_EQ(rd.exitCode(), 0) << rd.readAllStandardError().toStdString();
        return QString::fromUtf8(rd.readAllStandardOutput()).trimmed();
    }

    ucLed *areaOfKind(int kind)
    {
        for (int i = 1; i < w->model.areas.size(); ++i)
            if (ucLed *a = w->model.area(i); a && a->CtrlStyle() == kind)
                return a;
        return nullptr;
    }
};

QRgb at(const QImage &img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

bool isBmp(const QString &path) { return zxtest::readFile(path).startsWith("BM"); }

} // namespace

TEST_F(Editors, DoubleClickOnATableAreaEditsItsTable)
{
    open();
    addProgramWith({9});
    ucLed *a = areaOfKind(8);
    ASSERT_NE(a, nullptr);
    QString gridFile;
    doubleClickAndEdit<frmGrid>(a, [&](frmGrid &g) {
        // a new table: 10 x 10 cells, red on a single-colour screen, kept at once
        EXPECT_EQ(g.Grid->rowCount(), 10);
        EXPECT_EQ(g.txtRows->text(), "10");
        gridFile = a->Loc();
        EXPECT_TRUE(isEditorFile(gridFile));
        EXPECT_TRUE(QFileInfo(gridFile).path().endsWith("Project/IMG"));
        EXPECT_EQ(g.table().cell(1, 1).foreColor, 0xFFFF0000u);
        EXPECT_EQ(g.table().cell(1, 1).align, CellAlign::LeftTop);
        // typing a cell's text and pressing bold
        g.Grid->setCurrentCell(0, 0);
        g.Grid->item(0, 0)->setText(QStringLiteral("A"));
        g.button(QStringLiteral("粗体"))->trigger();
        EXPECT_TRUE(g.table().cell(1, 1).bold);
        g.txtCols->setText(QStringLiteral("2"));
        g.txtRows->setText(QStringLiteral("1"));
        g.applySizeButton->click();
    });
    // the area shows the table picture: a BMP named .jpg under Project/IMG
    const QString pic = a->PrtMsg();
    EXPECT_TRUE(pic.endsWith(".jpg"));
    EXPECT_TRUE(isBmp(pic));
    const QImage img(pic, "BMP");
    EXPECT_EQ(img.size(), QSize(2 * 64, 20));
    EXPECT_EQ(at(img, 0, 0), 0xFF0000u);     // frame in the grid colour
    EXPECT_EQ(at(img, 30, 10) == 0xFF0000u || at(img, 30, 10) == 0u, true);
    // the table file holds what was edited
    GridTable t;
    ASSERT_TRUE(loadGridFile(a->Loc(), t));
    EXPECT_EQ(a->Loc(), gridFile);
    EXPECT_EQ(t.rows(), 2);
    EXPECT_EQ(t.cols(), 3);
    EXPECT_EQ(t.cell(1, 1).text, "A");
    EXPECT_TRUE(t.cell(1, 1).bold);

    // reopening shows the same table and reuses the files
    doubleClickAndEdit<frmGrid>(a, [&](frmGrid &g) {
        EXPECT_EQ(g.Grid->item(0, 0)->text(), "A");
        EXPECT_TRUE(g.button(QStringLiteral("粗体"))->isChecked());
        g.Grid->item(0, 1)->setText(QStringLiteral("B"));
        // two columns more: each new column takes the default width
        zxtest::typeText(g.txtCols, QStringLiteral("4"));
        QTest::mouseClick(g.applySizeButton, Qt::LeftButton);
        ASSERT_EQ(g.table().cols(), 5);
        for (int c = 3; c <= 4; ++c) {
            EXPECT_EQ(g.table().colWidth(c), DefaultColWidth) << c;
            EXPECT_EQ(g.Grid->columnWidth(c - 1), 64) << c;
        }
    });
    EXPECT_EQ(a->PrtMsg(), pic);
    EXPECT_EQ(a->Loc(), gridFile);
    EXPECT_EQ(QImage(pic, "BMP").size(), QSize(4 * 64, 20));
}

TEST_F(Editors, ClosingANewTableWithoutAChangeLeavesNoPicture)
{
    comm("MERGECELL", QStringLiteral("1"));
    open();
    project().screen(0).LedType = 1;
    addProgramWith({9});
    ucLed *a = areaOfKind(8);
    doubleClickAndEdit<frmGrid>(a, [&](frmGrid &g) {
        EXPECT_EQ(g.table().cell(3, 3).foreColor, 0xFFFFFF00u); // yellow on a two-colour screen
        EXPECT_EQ(g.table().gridColor(), 0xFFFFFF00u);
    });
    EXPECT_TRUE(a->PrtMsg().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(a->Loc()));
}

TEST_F(Editors, MergesJoinTheSelectedTexts)
{
    open();
    addProgramWith({9});
    ucLed *a = areaOfKind(8);
    doubleClickAndEdit<frmGrid>(a, [&](frmGrid &g) {
        const char *texts[] = {"a", "b", "c"};
        for (int r = 0; r < 3; ++r) {
            g.Grid->item(r, 0)->setText(QString::fromLatin1(texts[r]));
            g.Grid->item(r, 1)->setText(QString::number(r));
        }
        g.Grid->setCurrentCell(0, 0);
        g.Grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, 1), true);
        g.colAction->trigger();
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(g.table().cell(r, 1).text, "abc");
            EXPECT_EQ(g.table().cell(r, 2).text, "012");
        }
        EXPECT_EQ(g.table().mergeMode(), MergeCols);
        EXPECT_EQ(g.Grid->rowSpan(0, 0), 3);
        // a single cell sets the flag and the mode, and nothing else
        const QString before = a->PrtMsg();
        const QByteArray bytes = zxtest::readFile(before);
        g.Grid->clearSelection();
        g.Grid->setCurrentCell(5, 5);
        g.rowAction->trigger();
        EXPECT_EQ(g.table().mergeMode(), MergeRows);
        EXPECT_TRUE(g.table().rowMerge(6));
        EXPECT_EQ(zxtest::readFile(before), bytes);
    });
}

TEST_F(Editors, ImportAndExportOfWorkbooks)
{
    open();
    addProgramWith({9});
    ucLed *a = areaOfKind(8);
    const QString in = pf(QStringLiteral("in.xls"));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import sys, xlwt\nb = xlwt.Workbook(encoding='utf-8')\ns = b.add_sheet('a')\n"
                                                   "s.write(0, 0, 'x1')\ns.write(2, 3, '表')\nb.save(sys.argv[1])\n"),
              in});
    ASSERT_TRUE(py.waitForFinished(zxtest::kProgramWait));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QString bad = pf(QStringLiteral("bad.xls"));
    ASSERT_TRUE(zxtest::writeFile(bad, QByteArray(600, 'x')));
    const QString out = pf(QStringLiteral("out.xls"));
    ASSERT_TRUE(zxtest::writeFile(out, "old"));
    doubleClickAndEdit<frmGrid>(a, [&](frmGrid &g) {
        const QString before = a->Loc();
        files = {bad};
        boxes.clear();
        g.button(QStringLiteral("打开"))->trigger();
        EXPECT_EQ(boxes.size(), 1); // a damaged workbook is named, nothing changes
        EXPECT_EQ(g.table().rows(), 11);
        EXPECT_EQ(a->Loc(), before);

        // a crafted workbook (a string longer than its record) is refused in
        // the user's language; the table, its file and the area stay as they were
        const QByteArray tableFile = zxtest::readFile(before);
        const QString crafted = QStringLiteral(ZX_FIXTURES "/hostile/workbook-string-underflow.xls");
        files = {crafted};
        boxes.clear();
        g.button(QStringLiteral("打开"))->trigger();
        ASSERT_EQ(boxes.size(), 1);
        // named by the user's file, not the copy the editor read
        EXPECT_EQ(boxes[0], QStringLiteral("无法读取 %1：它不是可读的 Excel 工作簿（.xls）。").arg(QDir::toNativeSeparators(crafted)));
        EXPECT_EQ(g.table().rows(), 11);
        EXPECT_EQ(g.txtRows->text(), "10");
        EXPECT_EQ(a->Loc(), before);
        EXPECT_EQ(zxtest::readFile(before), tableFile);

        files = {in};
        g.button(QStringLiteral("打开"))->trigger();
        EXPECT_EQ(g.txtRows->text(), "3");
        EXPECT_EQ(g.txtCols->text(), "4");
        EXPECT_EQ(g.table().cell(3, 4).text, "表");
        EXPECT_EQ(g.table().cell(1, 1).foreColor, 0xFFFF0000u);
        // every imported cell is red on black, the headers narrow
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 4; ++c) {
                EXPECT_EQ(g.table().cell(r, c).backColor, 0xFF000000u) << r << "," << c;
                EXPECT_EQ(g.table().cell(r, c).foreColor, 0xFFFF0000u) << r << "," << c;
            }
        EXPECT_EQ(g.table().colWidth(0), 200);
        EXPECT_EQ(g.table().rowHeight(0), 200);
        EXPECT_NE(a->Loc(), before);
        EXPECT_FALSE(QFileInfo::exists(before));
        g.applySizeButton->click(); // Set right after the import keeps the size
        EXPECT_EQ(g.table().rows(), 4);
        EXPECT_EQ(g.table().cols(), 5);

        files = {out};
        g.button(QStringLiteral("保存"))->trigger();
    });
    // the export replaced the old file and reads back with the same texts
    QProcess rd;
    rd.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, xlrd\ns = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                             "print(s.nrows, s.ncols, s.cell_value(0, 0), s.cell_value(2, 3))\n"),
              out});
    ASSERT_TRUE(rd.waitForFinished(zxtest::kProgramWait));
    EXPECT_EQ(QString::fromUtf8(rd.readAllStandardOutput()).trimmed(), "3 4 x1 表");
    // the table file after closing is our own format again
    GridTable t;
    EXPECT_TRUE(loadGridFile(a->Loc(), t));
}

TEST_F(Editors, DoubleClickOnARichTextAreaEditsItsTextInBothEditors)
{
    open();
    addProgramWith({8});
    ucLed *a = areaOfKind(9);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->FontSize(), 0); // the complex-script editor
    a->resize(64, 32);
    doubleClickAndEdit<frmTxtS>(a, [&](frmTxtS &s) {
        EXPECT_TRUE(QFileInfo(a->Loc()).path().endsWith("Project/TMP"));
        s.txt->setFocus();
        QTest::keyClicks(s.txt, QStringLiteral("Hello"));
    });
    const QString rtfFile = a->Loc();
    EXPECT_TRUE(zxtest::readFile(rtfFile).contains("Hello"));
    const QStringList pics = a->PrtMsg().split(u'|');
    ASSERT_EQ(pics.size(), 2);
    const QImage paged(pics[0], "BMP"), flow(pics[1], "BMP");
    EXPECT_EQ(paged.size(), QSize(64, 32));
    EXPECT_EQ(flow.width(), 64);
    EXPECT_GT(flow.height(), 0);
    EXPECT_LE(flow.height(), 32);
    int red = 0;
    for (int y = 0; y < paged.height(); ++y)
        for (int x = 0; x < paged.width(); ++x)
            red += at(paged, x, y) == 0xFF0000u;
    EXPECT_GT(red, 10);

    // switching to the ordinary editor keeps the text and the file
    doubleClickAndEdit<frmTxtS>(a, [&](frmTxtS &s) {
        QTimer::singleShot(0, [&] {
            auto *t = qobject_cast<frmTxt *>(QApplication::activeModalWidget());
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->txt->Text(), "Hello\r");
            t->txt->moveCursor(QTextCursor::End);
            QTest::keyClicks(t->txt, QStringLiteral("!"));
            t->close();
        });
        s.multiLineCheck->click();
    });
    EXPECT_EQ(a->FontSize(), 1);
    EXPECT_EQ(a->Loc(), rtfFile);
    EXPECT_TRUE(zxtest::readFile(rtfFile).contains("Hello!"));
    // the ordinary editor leaves one picture of the area's size
    const QString one = a->PrtMsg();
    EXPECT_FALSE(one.contains(u'|'));
    EXPECT_TRUE(isBmp(one));
    EXPECT_EQ(QImage(one, "BMP").size(), QSize(64, 32));
}

TEST_F(Editors, OnlyAWhollyEmptyTextLeavesTheFileAlone)
{
    open();
    addProgramWith({8});
    ucLed *a = areaOfKind(9);
    a->setFontSize(1);
    doubleClickAndEdit<frmTxt>(a, [&](frmTxt &t) { QTest::keyClicks(t.txt, QStringLiteral("old")); });
    const QString file = a->Loc();
    // a text that starts with an empty line is written like any other
    doubleClickAndEdit<frmTxt>(a, [&](frmTxt &t) {
        t.txt->setText(QString());
        QTest::keyClick(t.txt, Qt::Key_Return);
        QTest::keyClicks(t.txt, QStringLiteral("new"));
    });
    EXPECT_TRUE(zxtest::readFile(file).contains("new"));
    // New and close without typing: the file keeps its text
    doubleClickAndEdit<frmTxt>(a, [&](frmTxt &t) { t.button(QStringLiteral("新建"))->trigger(); });
    EXPECT_TRUE(zxtest::readFile(file).contains("new"));
}

TEST_F(Editors, PastedTextIsPlainAndRedGreenOrYellow)
{
    open();
    addProgramWith({8});
    ucLed *a = areaOfKind(9);
    a->setFontSize(1);
    doubleClickAndEdit<frmTxt>(a, [&](frmTxt &t) {
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<span style='color:#0000ff'>blue</span>"));
        mime->setText(QStringLiteral("blue"));
        QApplication::clipboard()->setMimeData(mime);
        QTest::keyClicks(t.txt, QStringLiteral("ga"));
        RichEditCtrl::setForeColor(t.txt->Range(0, 1), QColor(0, 255, 0));
        RichEditCtrl::setForeColor(t.txt->Range(1, 2), QColor(0, 0, 255));
        t.txt->moveCursor(QTextCursor::End);
        t.mnuPaste->trigger();
        // plain text, in the colour where it landed; blue is no LED colour and turns red
        EXPECT_EQ(t.txt->Text(), "gablue\r");
        EXPECT_EQ(t.txt->formatOf(t.txt->Range(0, 1)).foreColor, 0x00FF00);
        EXPECT_EQ(t.txt->formatOf(t.txt->Range(1, 6)).foreColor, 0x0000FF); // red as a windows colour
    });
}

TEST(PagedText, PagesOfWholeLinesStackedAndCentred)
{
    // three paragraphs of one line each; a page holds one line
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("DejaVu Sans")});
    f.setFontPointSize(9);
    f.setForeground(QColor(0, 255, 0));
    c.insertText(QStringLiteral("A"), f);
    c.insertBlock();
    c.insertText(QStringLiteral("B"), f);
    c.insertBlock();
    c.insertText(QStringLiteral("C"), f);
    const int W = 32, H = 20;
    const PagedPicture p = renderPages(doc, W, H);
    ASSERT_EQ(p.usedHeights.size(), 3);
    const int used = p.usedHeights[0];
    EXPECT_GT(used, 8);
    EXPECT_LT(used, 20);
    EXPECT_EQ(p.totalHeight, 3 * used);
    EXPECT_EQ(p.pageStarts, (QVector<int>{0, 2, 4}));
    ASSERT_EQ(p.image.size(), QSize(W, 3 * H));
    // each page slot: green text inside the used band, black below it
    auto rows = [](const QImage &img, int y0, int y1) {
        int first = -1, last = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (at(img, x, y) == 0x00FF00u) {
                    if (first < 0)
                        first = y;
                    last = y;
                } else {
                    EXPECT_EQ(at(img, x, y), 0u) << x << "," << y; // no anti-aliasing
                }
        return std::pair{first, last};
    };
    for (int i = 0; i < 3; ++i) {
        const auto [first, last] = rows(p.image, i * H, (i + 1) * H);
        EXPECT_GE(first, i * H) << i;
        EXPECT_LT(last, i * H + used) << i;
    }
    // centred: the same lines moved down by half the free height
    const PagedPicture cp = renderPages(doc, W, H, H);
    const int shift = (H - used) / 2;
    for (int i = 0; i < 3; ++i) {
        const auto [a0, a1] = rows(p.image, i * H, (i + 1) * H);
        const auto [b0, b1] = rows(cp.image, i * H, (i + 1) * H);
        EXPECT_EQ(b0, a0 + shift) << i;
        EXPECT_EQ(b1, a1 + shift) << i;
    }
    // a line taller than the page still gets its own page, and the loop ends
    QTextDocument big;
    QTextCursor bc(&big);
    QTextCharFormat bf;
    bf.setFontPointSize(40);
    bc.insertText(QStringLiteral("X"), bf);
    bc.insertBlock();
    bc.insertText(QStringLiteral("Y"), bf);
    const PagedPicture bp = renderPages(big, 32, 10);
    EXPECT_EQ(bp.usedHeights, (QVector<int>{10, 10}));
    // an empty text gives no page
    QTextDocument empty;
    const PagedPicture ep = renderPages(empty, 32, 10);
    EXPECT_TRUE(ep.image.isNull());
    EXPECT_EQ(ep.totalHeight, 10);
}

TEST_F(Editors, RichTextWithoutPicturesIsRenderedAgainOnLoadAndCopy)
{
    open();
    addProgramWith({8});
    ucLed *a = areaOfKind(9);
    a->resize(64, 32);
    doubleClickAndEdit<frmTxtS>(a, [&](frmTxtS &s) { QTest::keyClicks(s.txt, QStringLiteral("Hi")); });
    ASSERT_EQ(a->PrtMsg().split(u'|').size(), 2);
    // the pictures are forgotten: the project keeps the text only
    a->setPrtMsg(QString());
    w->setUnattended(true);
    ProjectPath = pf(QStringLiteral("r.LED"));
    zxtest::clickTool(*w, "tb_Save");
    w->setUnattended(false);
    answers = {MsgResult::No};
    dialogs = {pf(QStringLiteral("r.LED"))};
    zxtest::clickTool(*w, "tb_Open");
    ucLed *back = areaOfKind(9);
    ASSERT_NE(back, nullptr);
    const QStringList pics = back->PrtMsg().split(u'|');
    ASSERT_EQ(pics.size(), 2);
    EXPECT_EQ(QImage(pics[0], "BMP").size(), QSize(64, 32));

    // a copy of an area without pictures renders its own text into its own files
    back->setPrtMsg(QString());
    w->model.select(w->model.tree->SelectedItem());
    const int before = areas();
    w->areaCommands().pasteArea(w->model.indexOfArea(back));
    ASSERT_EQ(areas(), before + 1);
    ucLed *copy = w->model.selectedArea();
    ASSERT_NE(copy, back);
    const QStringList own = copy->PrtMsg().split(u'|');
    ASSERT_EQ(own.size(), 2);
    EXPECT_NE(copy->Loc(), back->Loc());
    EXPECT_TRUE(back->PrtMsg().isEmpty());
    EXPECT_GT(QImage(own[0], "BMP").width(), 0);
}

TEST_F(Editors, EditorsWriteOnlyTheirOwnFilesAndNameWhatTheyCannotRead)
{
    open();
    addProgramWith({9, 8});
    ucLed *table = areaOfKind(8);
    // a table file outside the project folders is read, never written
    QDir().mkpath(pf(QStringLiteral("elsewhere")));
    GridTable t(3, 3);
    t.cell(1, 1).text = QStringLiteral("outside");
    const QString outside = pf(QStringLiteral("elsewhere/t.grid"));
    ASSERT_TRUE(saveGridFile(outside, t));
    const QByteArray outsideBytes = zxtest::readFile(outside);
    table->setLoc(outside);
    doubleClickAndEdit<frmGrid>(table, [&](frmGrid &g) {
        EXPECT_EQ(g.Grid->item(0, 0)->text(), "outside");
        g.Grid->item(0, 1)->setText(QStringLiteral("more"));
        // a table wider than a picture may be: cut, and the user is told once
        boxes.clear();
        g.Grid->setColumnWidth(0, 17000);
        EXPECT_EQ(boxes.size(), 1);
        EXPECT_EQ(QImage(table->PrtMsg(), "BMP").width(), 16376);
        g.Grid->setColumnWidth(1, 200);
        EXPECT_EQ(boxes.size(), 1);
    });
    EXPECT_TRUE(isEditorFile(table->Loc()));
    EXPECT_EQ(zxtest::readFile(outside), outsideBytes);

    // a damaged table file is named and kept; the editor starts a new table
    const QString damaged = pf(QStringLiteral("Project/IMG/damaged"));
    ASSERT_TRUE(zxtest::writeFile(damaged, "{\"format\": \"zentrix-table\", \"version\": 1, \"rows\": 99999"));
    table->setLoc(damaged);
    boxes.clear();
    doubleClickAndEdit<frmGrid>(table, [&](frmGrid &g) { EXPECT_EQ(g.Grid->rowCount(), 10); });
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_NE(table->Loc(), damaged);
    EXPECT_EQ(zxtest::readFile(damaged), QByteArray("{\"format\": \"zentrix-table\", \"version\": 1, \"rows\": 99999"));

    // a rich text's old pictures are deleted only inside the project folders
    ucLed *rich = areaOfKind(9);
    rich->setFontSize(1);
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::green);
    const QString foreign = pf(QStringLiteral("elsewhere/page.bmp"));
    const QString own = pf(QStringLiteral("Project/TMP/old2.bmp"));
    ASSERT_TRUE(dot.save(foreign));
    ASSERT_TRUE(dot.save(own));
    rich->setPrtMsg(foreign + u',' + own);
    doubleClickAndEdit<frmTxt>(rich, [&](frmTxt &e) { QTest::keyClicks(e.txt, QStringLiteral("x")); });
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(isEditorFile(rich->PrtMsg()));
    EXPECT_FALSE(rich->PrtMsg().contains(u','));
}

TEST_F(Editors, AResizedRichTextAreaIsRenderedAtItsNewSize)
{
    open();
    addProgramWith({8, 8});
    QList<ucLed *> rich;
    for (int i = 1; i < w->model.areas.size(); ++i)
        if (ucLed *a = w->model.area(i))
            rich << a;
    ASSERT_EQ(rich.size(), 2);
    rich[1]->setFontSize(1); // one area of each editor
    for (ucLed *a : rich) {
        a->resize(64, 32);
        doubleClickAndEdit<RichTextEditorBase>(a, [&](RichTextEditorBase &e) { QTest::keyClicks(e.txt, QStringLiteral("Hi")); });
        a->resize(96, 48);
        const QString first = a->PrtMsg().split(u'|').first().split(u',').first();
        EXPECT_EQ(QImage(first, "BMP").size(), QSize(96, 48)) << a->FontSize();
    }
}

TEST_F(Editors, TablesComeBackWithTheProject)
{
    open();
    addProgramWith({9});
    ucLed *a = areaOfKind(8);
    project().screen(0).LedType = 2; // seven colours to choose from
    doubleClickAndEdit<frmGrid>(a, [&](frmGrid &g) {
        g.Grid->item(1, 1)->setText(QStringLiteral("kept"));
        g.Grid->setCurrentCell(1, 1);
        choose(g.cmbFntColor, QStringLiteral("白色"));
        EXPECT_EQ(g.table().cell(2, 2).foreColor, 0xFFFFFFFFu);
    });
    project().screen(0).LedType = 0;
    w->setUnattended(true);
    ProjectPath = lastLed();
    zxtest::clickTool(*w, "tb_Save");
    w->setUnattended(false);
    answers = {MsgResult::No};
    dialogs = {lastLed()};
    zxtest::clickTool(*w, "tb_Open");
    ucLed *back = areaOfKind(8);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(QFileInfo::exists(back->PrtMsg()));
    doubleClickAndEdit<frmGrid>(back, [&](frmGrid &g) {
        EXPECT_EQ(g.Grid->item(1, 1)->text(), "kept");
        // the colour list of a single-colour screen offers red only, yet names white text
        EXPECT_EQ(g.cmbFntColor->count(), 1);
        g.Grid->setCurrentCell(1, 1);
        EXPECT_EQ(g.cmbFntColor->currentText(), "白色");
        // fewer rows than the row shown: the first row is shown instead
        g.txtRows->setText(QStringLiteral("1"));
        g.applySizeButton->click();
        EXPECT_EQ(g.CurRow, 1);
    });
}

TEST_F(Editors, RichTextBoxesFollowTheSelectionAndActOnTheirTargets)
{
    open();
    project().screen(0).LedType = 1;
    addProgramWith({8});
    ucLed *a = areaOfKind(9);
    a->resize(64, 32);
    doubleClickAndEdit<frmTxtS>(a, [&](frmTxtS &s) {
        // an area without a text starts yellow on a two-colour screen
        QTest::keyClicks(s.txt, QStringLiteral("ab"));
        EXPECT_EQ(s.txt->formatOf(s.txt->Range(0, 1)).foreColor, 0x00FFFF);
        // sizes: a mixed selection or one above 300 leaves the box empty
        RichEditCtrl::setFontSize(s.txt->Range(0, 1), 20);
        s.txt->setTextCursor(s.txt->Range(0, 2));
        EXPECT_EQ(s.cmbSize->currentText(), "");
        RichEditCtrl::setFontSize(s.txt->Range(0, 2), 301);
        s.txt->setTextCursor(s.txt->Range(0, 2));
        EXPECT_EQ(s.cmbSize->currentText(), "");
        RichEditCtrl::setFontSize(s.txt->Range(0, 2), 12);
        s.txt->setTextCursor(s.txt->Range(1, 2));
        EXPECT_EQ(s.cmbSize->currentText(), "12");
    });
    doubleClickAndEdit<frmTxtS>(a, [&](frmTxtS &s) {
        // "(" in the font box sets the face of the text held since opening, here also red
        s.txt->setTextCursor(s.txt->Range(1, 1));
        s.cmbFont->setEditText(QStringLiteral("DejaVu Sans"));
        QTest::keyClick(s.cmbFont->lineEdit(), Qt::Key_ParenLeft, Qt::ShiftModifier);
        const RichEditCtrl::Format f = s.txt->formatOf(s.txt->Range(0, 2));
        EXPECT_EQ(f.name, "DejaVu Sans");
        EXPECT_EQ(f.foreColor, 0x0000FF);
        // line spacing: never below 0 with the down button
        s.txt->setTextCursor(s.txt->Range(0, 2));
        s.lineSpacingUp->click();
        EXPECT_EQ(s.lineSpacingBox->text(), "0.1");
        s.lineSpacingDown->click();
        s.lineSpacingDown->click();
        EXPECT_EQ(s.lineSpacingBox->text(), "0");
        // centring follows the box into the area
        s.verticalCentreCheck->click();
        EXPECT_EQ(a->SteppedDelay(), 1);
        // select all takes the colour in the colour box
        s.cmbYS->setEditText(QStringLiteral("绿色"));
        s.mnuAll->trigger();
        EXPECT_EQ(s.txt->formatOf(s.txt->Range(0, 2)).foreColor, 0x00FF00);
    });
}

TEST_F(Editors, TheRichTextPictureFollowsTheAreasBoxAndEffect)
{
    open();
    addProgramWith({8});
    ucLed *a = areaOfKind(9);
    a->setFontSize(1);
    a->setStyleOfEnter(1); // pages of the area's size
    a->resize(64, 32);
    a->setHBH(2);
    a->setLeftMargin(3);
    a->setRightMargin(4);
    // the text lies in a box of W - 11 by H - 4 pixels, 5 from the left and 2 from the top
    doubleClickAndEdit<frmTxt>(a, [&](frmTxt &t) { QTest::keyClicks(t.txt, QStringLiteral("HHHHHHHHHHHH")); });
    QImage img(a->PrtMsg(), "BMP");
    ASSERT_EQ(img.size(), QSize(64, 32));
    int lit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if (at(img, x, y) != 0) {
                ++lit;
                EXPECT_GE(x, 5) << x << "," << y;
                EXPECT_LT(x, 64 - 6) << x << "," << y;
                EXPECT_GE(y, 2) << x << "," << y;
                EXPECT_LT(y, 32 - 2) << x << "," << y;
                EXPECT_EQ(at(img, x, y), 0xFF0000u) << x << "," << y;
            }
    EXPECT_GT(lit, 20);

    // the layout follows the entrance effect
    struct Case {
        int effect;
        std::function<void(const QSize &)> check;
    };
    a->setHBH(0);
    a->setLeftMargin(0);
    a->setRightMargin(0);
    const Case cases[] = {
        {1, [](const QSize &s) { EXPECT_EQ(s, QSize(64, 32)); }},
        {30, [](const QSize &s) { EXPECT_EQ(s, QSize(64, 32)); }},
        {17, [](const QSize &s) {
             EXPECT_EQ(s.width(), 64);
             EXPECT_GE(s.height(), 32);
         }},
        {19, [](const QSize &s) {
             EXPECT_GT(s.width(), 64);
             EXPECT_EQ(s.width() % 8, 0);
             EXPECT_EQ(s.height(), 32);
         }},
    };
    for (const Case &k : cases) {
        a->setStyleOfEnter(k.effect);
        doubleClickAndEdit<frmTxt>(a, [&](frmTxt &t) {
            t.txt->moveCursor(QTextCursor::End);
            QTest::keyClicks(t.txt, QStringLiteral("H"));
        });
        SCOPED_TRACE(k.effect);
        k.check(QImage(a->PrtMsg(), "BMP").size());
    }
}

TEST_F(Editors, TheCompiledBytesOfAnAreaFollowItsEditor)
{
    open();
    addProgramWith({9, 8});
    ucLed *table = areaOfKind(8);
    ucLed *rich = areaOfKind(9);
    rich->resize(64, 32);
    table->resize(64, 32);
    const QByteArray emptyTable = table->GetPoints(zx::areadata::areaDataBuilders());
    const QByteArray emptyRich = rich->GetPoints(zx::areadata::areaDataBuilders());
    doubleClickAndEdit<frmGrid>(table, [&](frmGrid &g) {
        g.Grid->item(0, 0)->setText(QStringLiteral("HH"));
        g.Grid->item(1, 0)->setText(QStringLiteral("HH"));
    });
    doubleClickAndEdit<frmTxtS>(rich, [&](frmTxtS &s) { QTest::keyClicks(s.txt, QStringLiteral("HHHH")); });
    const QByteArray tableBytes = table->GetPoints(zx::areadata::areaDataBuilders()), richBytes = rich->GetPoints(zx::areadata::areaDataBuilders());
    EXPECT_FALSE(tableBytes.isEmpty());
    EXPECT_FALSE(richBytes.isEmpty());
    EXPECT_NE(tableBytes, emptyTable);
    EXPECT_NE(richBytes, emptyRich);
}

TEST_F(Editors, TheTableEditorShowsEveryCommandItsFontAndItsGridLines)
{
    open();
    project().screen(0).LedType = 2; // full colour: the lists offer more than red
    addProgramWith({9});
    ucLed *a = areaOfKind(8);
    const QString in = pf(QStringLiteral("in.xls"));
    writeXls(in, QStringLiteral("s.write(0, 0, 'a')\ns.write(1, 1, 'b')"));
    doubleClickAndEdit<frmGrid>(a, [&](frmGrid &g) {
        g.resize(742, 315); // 11130 x 4725 twips
        allCommandsShow(g, g.Toolbar1,
                        {g.cmbFont, g.cmbSize, g.textColourLabel, g.cmbFntColor, g.gridColourLabel, g.cmbGLColor, g.rowsLabel, g.txtRows,
                         g.columnsLabel, g.txtCols, g.applySizeButton});
        EXPECT_EQ(g.size(), QSize(742, 315)); // the controls fit, nothing widened the window
        EXPECT_EQ(g.rowsLabel->text(), Text(357));
        // the font box starts with the default font
        EXPECT_FALSE(DefaultFont.isEmpty());
        EXPECT_EQ(g.cmbFont->currentText(), DefaultFont);
        EXPECT_EQ(g.cmbSize->currentText(), "12");

        // a workbook keeps the grid lines the list names
        ASSERT_EQ(g.cmbGLColor->currentText(), QString::fromUtf8("红色"));
        files = {in};
        clickTool(g.Toolbar1, g.button(QStringLiteral("打开")));
        ASSERT_EQ(g.txtRows->text(), "2");
        EXPECT_EQ(g.cmbGLColor->currentText(), QString::fromUtf8("红色"));
        EXPECT_EQ(g.table().gridColor(), 0xFFFF0000u);
        // the grid list colours the lines and the frame, never the text
        const QRgb textBefore = g.table().cell(1, 1).foreColor;
        choose(g.cmbGLColor, QString::fromUtf8("绿色"));
        EXPECT_EQ(g.table().gridColor(), 0xFF00FF00u);
        EXPECT_EQ(g.table().cell(1, 1).foreColor, textBefore);
        EXPECT_EQ(g.table().cell(2, 2).foreColor, textBefore);
    });
    const QImage img(a->PrtMsg(), "BMP");
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(at(img, 0, 0), 0x00FF00u);               // the frame
    EXPECT_EQ(at(img, 1, img.height() - 1), 0x00FF00u); // the bottom edge
    EXPECT_EQ(at(img, img.width() - 1, 1), 0x00FF00u);  // the right edge
    // the line between the two rows, inside the picture
    int linesInside = 0;
    for (int y = 1; y < img.height() - 1; ++y)
        linesInside += at(img, img.width() / 4, y) == 0x00FF00u;
    EXPECT_GT(linesInside, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_NE(at(img, x, y), 0xC0C0C0u) << x << "," << y;
}

TEST_F(Editors, ItalicAloneAndUnderlineAloneSurviveTheTableFile)
{
    open();
    addProgramWith({9});
    ucLed *a = areaOfKind(8);
    doubleClickAndEdit<frmGrid>(a, [&](frmGrid &g) {
        g.Grid->setCurrentCell(0, 0);
        clickTool(g.Toolbar1, g.button(QStringLiteral("斜体")));
        g.Grid->setCurrentCell(0, 1);
        clickTool(g.Toolbar1, g.button(QStringLiteral("下划线")));
    });
    GridTable t;
    ASSERT_TRUE(loadGridFile(a->Loc(), t));
    const struct {
        int col;
        bool bold, italic, underline;
    } cells[] = {{1, false, true, false}, {2, false, false, true}, {3, false, false, false}};
    for (const auto &c : cells) {
        SCOPED_TRACE(c.col);
        EXPECT_EQ(t.cell(1, c.col).bold, c.bold);
        EXPECT_EQ(t.cell(1, c.col).italic, c.italic);
        EXPECT_EQ(t.cell(1, c.col).underline, c.underline);
    }
    // opened again, the buttons show each cell's own flags
    doubleClickAndEdit<frmGrid>(a, [&](frmGrid &g) {
        for (const auto &c : cells) {
            SCOPED_TRACE(c.col);
            g.Grid->setCurrentCell(0, c.col - 1);
            EXPECT_EQ(g.button(QStringLiteral("粗体"))->isChecked(), c.bold);
            EXPECT_EQ(g.button(QStringLiteral("斜体"))->isChecked(), c.italic);
            EXPECT_EQ(g.button(QStringLiteral("下划线"))->isChecked(), c.underline);
        }
    });
}

TEST_F(Editors, AnExportedWorkbookKeepsEachCellsColour)
{
    open();
    project().screen(0).LedType = 2;
    addProgramWith({9});
    ucLed *a = areaOfKind(8);
    const QString out = pf(QStringLiteral("colours.xls"));
    doubleClickAndEdit<frmGrid>(a, [&](frmGrid &g) {
        const struct {
            int row;
            const char *name;
        } picks[] = {{0, "红色"}, {1, "绿色"}, {2, "黄色"}};
        for (const auto &p : picks) {
            g.Grid->item(p.row, 0)->setText(QStringLiteral("x"));
            g.Grid->setCurrentCell(p.row, 0);
            choose(g.cmbFntColor, QString::fromUtf8(p.name));
        }
        files = {out};
        clickTool(g.Toolbar1, g.button(QStringLiteral("保存")));
    });
    const QString read = readXls(out, QStringLiteral(
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = b.sheet_by_index(0)\n"
        "for r in range(3):\n"
        "    f = b.font_list[b.xf_list[s.cell_xf_index(r, 0)].font_index]\n"
        "    print(b.colour_map.get(f.colour_index))\n"));
    EXPECT_EQ(read, "(255, 0, 0)\n(0, 255, 0)\n(255, 255, 0)");
}

TEST_F(Editors, TheRichTextEditorShowsEveryCommand)
{
    open();
    addProgramWith({8});
    ucLed *a = areaOfKind(9);
    for (int fontSize : {1, 0}) {
        SCOPED_TRACE(fontSize);
        a->setFontSize(qint16(fontSize));
        doubleClickAndEdit<RichTextEditorBase>(a, [&](RichTextEditorBase &e) {
            allCommandsShow(e, e.Toolbar1,
                            {e.cmbFont, e.cmbSize, e.cmbYS, e.lineSpacingLabel, e.lineSpacingBox, e.lineSpacingUp, e.lineSpacingDown, e.charSpacingLabel,
                             e.charSpacingBox, e.charSpacingUp, e.charSpacingDown, e.multiLineCheck});
        });
    }
}

TEST_F(Editors, AlignmentButtonsPlaceTheTextOnTheRenderedPage)
{
    open();
    addProgramWith({8});
    ucLed *a = areaOfKind(9);
    ASSERT_EQ(a->FontSize(), 0); // the editor that renders pages
    a->resize(96, 24);
    // The lit columns of the page picture: first and last.
    auto litColumns = [a] {
        const QImage page(a->PrtMsg().split(u'|').first(), "BMP");
        int first = -1, last = -1;
        for (int x = 0; x < page.width(); ++x)
            for (int y = 0; y < page.height(); ++y)
                if (at(page, x, y) != 0) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return std::pair{first, last};
    };
    std::map<QString, std::pair<int, int>> placed;
    for (const char *key : {"左对齐", "置中", "右对齐"}) {
        doubleClickAndEdit<frmTxtS>(a, [&](frmTxtS &s) {
            if (s.txt->Text() == QStringLiteral("\r"))
                QTest::keyClicks(s.txt, QStringLiteral("II"));
            s.txt->selectAll();
            clickTool(s.Toolbar1, s.button(QString::fromUtf8(key)));
        });
        placed[QString::fromUtf8(key)] = litColumns();
    }
    const auto left = placed[QString::fromUtf8("左对齐")], centre = placed[QString::fromUtf8("置中")],
               right = placed[QString::fromUtf8("右对齐")];
    ASSERT_GE(left.first, 0);
    const int width = left.second - left.first;
    EXPECT_LT(left.first, 6);
    EXPECT_GT(right.second, 96 - 7);
    EXPECT_NEAR(right.second - right.first, width, 1);
    EXPECT_NEAR(centre.second - centre.first, width, 1);
    EXPECT_NEAR(centre.first, (96 - width) / 2, 3);
    EXPECT_GT(centre.first, left.first + 20);
    EXPECT_GT(right.first, centre.first + 20);
}

TEST(PagedText, ALineThatExactlyFillsThePageStaysOnIt)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("DejaVu Sans")});
    f.setFontPointSize(9);
    c.insertText(QStringLiteral("A"), f);
    for (const char *t : {"B", "C"}) {
        c.insertBlock();
        c.insertText(QString::fromLatin1(t), f);
    }
    const int line = renderPages(doc, 32, 100).usedHeights.value(0) / 3;
    ASSERT_GT(line, 0);
    ASSERT_EQ(renderPages(doc, 32, 100).usedHeights.value(0), 3 * line);
    // a page two lines high holds two lines; one pixel less holds one
    const struct {
        int pageHeight;
        QVector<int> starts;
    } cases[] = {{2 * line, {0, 4}}, {2 * line - 1, {0, 2, 4}}, {3 * line, {0}}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.pageHeight);
        EXPECT_EQ(renderPages(doc, 32, k.pageHeight).pageStarts, k.starts);
    }
}

namespace {
// Records each picture of the editor's progress bar as it is painted: its
// caption and value.
struct ProgressWatch : QObject {
    QStringList captions;
    QList<int> values;
    int maximum = -1;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            if (auto *bar = qobject_cast<QProgressBar *>(o)) {
                if (auto *caption = bar->parentWidget()->findChild<QLabel *>())
                    captions << caption->text();
                values << bar->value();
                maximum = bar->maximum();
            }
        return false;
    }
};
} // namespace

TEST_F(Editors, ALargeWorkbookShowsItsProgressAndIsToldInTheUsersLanguage)
{
    open();
    addProgramWith({9});
    ucLed *a = areaOfKind(8);
    // 3000 rows of 10 columns (30000 cells, over the 20000 that show
    // progress; the picture over 16376 pixels high): the first and last
    // cells give the sheet its size
    const QString big = pf(QStringLiteral("大表.xls"));
    writeXls(big, QStringLiteral("s.write(0, 0, 'top')\ns.write(2999, 9, 'end')"));
    ProgressWatch watch;
    doubleClickAndEdit<frmGrid>(a, [&](frmGrid &g) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g, zxtest::kEventWait)); // as the user sees it before choosing a file
        auto *row = g.findChild<QWidget *>(QStringLiteral("importProgress"));
        ASSERT_NE(row, nullptr);
        auto *bar = row->findChild<QProgressBar *>();
        ASSERT_NE(bar, nullptr);
        bar->installEventFilter(&watch);
        boxes.clear();
        files = {big};
        clickTool(g.Toolbar1, g.button(QStringLiteral("打开")));
        ASSERT_EQ(g.txtRows->text(), "3000");
        EXPECT_EQ(g.table().cell(3000, 10).text, "end");
        // the picture is cut to its largest side; the user is told in
        // Chinese, with the name of the workbook
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
        EXPECT_EQ(boxes[0], QStringLiteral("表格 %1 大于 16376 像素，其图片已截为该尺寸。").arg(big));
        // the progress was painted as it went, named the workbook and its
        // rows, and is gone
        ASSERT_GE(watch.values.size(), 3);
        for (const QString &c : std::as_const(watch.captions))
            EXPECT_EQ(c, QStringLiteral("正在读入 %1（3000 行）……").arg(big));
        EXPECT_TRUE(std::is_sorted(watch.values.begin(), watch.values.end()));
        EXPECT_EQ(watch.maximum, 3002);
        EXPECT_EQ(watch.values.last(), 3001);
        EXPECT_FALSE(row->isVisible());
        bar->removeEventFilter(&watch);
    });
}

TEST_F(Editors, TheEditorsFontBoxesAndRowHeaderShowTheirWholeText)
{
    open();
    addProgramWith({8, 9});
    // the rich-text editor's font box holds the whole default name
    doubleClickAndEdit<RichTextEditorBase>(areaOfKind(9), [&](RichTextEditorBase &e) {
        QApplication::processEvents();
        QLineEdit *edit = e.cmbFont->lineEdit();
        ASSERT_FALSE(e.cmbFont->currentText().isEmpty());
        EXPECT_GE(edit->width(), QFontMetrics(edit->font()).horizontalAdvance(e.cmbFont->currentText()) + 4)
            << e.cmbFont->currentText().toStdString();
    });
    ucLed *a = areaOfKind(8);
    doubleClickAndEdit<frmGrid>(a, [&](frmGrid &g) {
        QApplication::processEvents();
        // the row header shows "10" whole in its font
        QHeaderView *rows = g.Grid->verticalHeader();
        const int margin = rows->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, rows);
        EXPECT_GE(rows->width(), QFontMetrics(rows->font()).horizontalAdvance(QStringLiteral("10")) + 2 * margin);

        // the font box's edit field holds the whole name (with the line
        // edit's two pixels a side): the default font, then the longest
        // name of the list, chosen as a user does
        QLineEdit *edit = g.cmbFont->lineEdit();
        const QFontMetrics fm(edit->font());
        EXPECT_GE(edit->width(), fm.horizontalAdvance(g.cmbFont->currentText()) + 4) << g.cmbFont->currentText().toStdString();
        QString longest;
        for (int i = 0; i < g.cmbFont->count(); ++i)
            if (fm.horizontalAdvance(g.cmbFont->itemText(i)) > fm.horizontalAdvance(longest))
                longest = g.cmbFont->itemText(i);
        ASSERT_FALSE(longest.isEmpty());
        choose(g.cmbFont, longest);
        QApplication::processEvents();
        EXPECT_EQ(g.table().cell(1, 1).fontName, longest);
        EXPECT_GE(edit->width(), fm.horizontalAdvance(longest) + 4) << longest.toStdString();
    });
}
