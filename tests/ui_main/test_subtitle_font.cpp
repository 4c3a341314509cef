// The subtitle panel's font frame and message text box, and the height box
// of the position boxes, driven through the real window.
#include "mainwin.h"
#include "project/ProjectModel.h"
#include "app/colors.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/SubtitleFont.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

using namespace zx;
using zx::panels::AreaPanels;
using zx::panels::SubtitleFont;

namespace {

struct SubtitleFontTest : zxtest::MainWin {
    AreaPanels *p = nullptr;
    SubtitleFont *f = nullptr;
    ucLed *a = nullptr;

    // A two-colour screen with one program holding a subtitle area of two messages.
    void start(int button = 7)
    {
        open();
        project().screen(0).LedType = 1;
        w->show();
        p = w->findChild<AreaPanels *>();
        ASSERT_NE(p, nullptr);
        f = p->font;
        addProgramWith({button});
        clickNode(w->model.tree->Find(QStringLiteral("cR00"))->Child());
        a = w->model.selectedArea();
        ASSERT_NE(a, nullptr);
    }
    // Picks an entry of a list with the keyboard, as a user does.
    static void pick(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        ASSERT_GT(i, 0) << text.toStdString();
        box->setFocus();
        box->setCurrentIndex(i - 1);
        QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
    }
    QComboBox *list(const char *name) const { return w->findChild<QComboBox *>(QString::fromLatin1(name)); }
    void pickRow(int row)
    {
        QListWidgetItem *it = p->messageList->item(row);
        QTest::mouseClick(p->messageList->viewport(), Qt::LeftButton, Qt::NoModifier, p->messageList->visualItemRect(it).center());
    }
};

} // namespace

TEST_F(SubtitleFontTest, StyleFaceAndColourGoIntoTheCurrentMessageOnly)
{
    start();
    a->AddMsg(QStringLiteral("two"));
    clickNode(w->model.tree->Find(QStringLiteral("cR00")));
    clickNode(w->model.tree->Find(QStringLiteral("cR00"))->Child());
    ASSERT_EQ(p->messageList->count(), 2);
    pickRow(1);
    ASSERT_EQ(a->SIdx(), 1);
    EXPECT_EQ(f->txtStr->toPlainText(), "two");
    EXPECT_TRUE(f->regularStyleOption->isChecked());
    EXPECT_FALSE(f->CT2->isEnabled());

    press(f->customStyleOption);
    EXPECT_FALSE(f->regularStyleOption->isChecked());
    press(f->CT2);
    press(f->CT3);
    EXPECT_TRUE(a->FontBold());
    EXPECT_TRUE(a->FontUnderLine());
    EXPECT_FALSE(a->FontItalic());
    ASSERT_GE(list("txtFntColor")->count(), 3);
    pick(list("txtFntColor"), ColorCodeToName(ColorGreen));
    EXPECT_EQ(a->ForeColor(), 0x00FF00); // green as red + 256 green + 65536 blue
    const QString face = list("txtFntName")->itemText(list("txtFntName")->count() - 1);
    pick(list("txtFntName"), face);
    EXPECT_EQ(a->FontName(), face);

    // The first message keeps its own font; picking it shows it in the frame.
    pickRow(0);
    EXPECT_FALSE(a->FontBold());
    EXPECT_TRUE(f->regularStyleOption->isChecked());
    EXPECT_FALSE(f->CT2->isChecked());
    pickRow(1);
    EXPECT_TRUE(f->customStyleOption->isChecked());
    EXPECT_TRUE(f->CT2->isChecked());
    EXPECT_EQ(list("txtFntColor")->currentText(), ColorCodeToName(ColorGreen));

    // Regular: the three boxes are cleared and disabled, the message plain.
    press(f->regularStyleOption);
    EXPECT_FALSE(f->customStyleOption->isChecked());
    EXPECT_FALSE(f->CT2->isEnabled());
    EXPECT_FALSE(a->FontBold());
    EXPECT_FALSE(a->FontUnderLine());
}

TEST_F(SubtitleFontTest, SizeIsRefusedWhenTheStripWouldPassSixtyFiveThousandDots)
{
    start();
    a->resize(64, 16);
    const struct {
        int bytes, lines;
        bool fits;
    } cases[] = {{2730, 1, true}, {2731, 1, false}, {1, 2731, false}, {1, 2730, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, " << c.lines << " lines");
        const QString text = QStringList(c.lines, QString(c.bytes, u'a')).join(u'\n');
        EXPECT_EQ(SubtitleFont::SizeFits(text, 24), c.fits);
    }

    // Through the panel: a text of 2731 ANSI bytes (Chinese counts two) at 24.
    const QString longText = QString(1365, QChar(0x5B57)) + u'a';
    f->txtStr->setFocus();
    f->txtStr->setPlainText(longText);
    ASSERT_EQ(a->PrtMsg(), longText);
    boxes.clear();
    pick(list("txtFntSize"), QStringLiteral("24"));
    EXPECT_TRUE(boxes.contains(Text(636)));
    EXPECT_NE(a->FontSize(), 24);
    EXPECT_EQ(f->txtStr->toPlainText(), longText);
    EXPECT_EQ(list("txtFntSize")->currentText(), "24"); // the list keeps the refused size

    // One byte less is taken; taller than the area it warns in red.
    f->txtStr->setPlainText(longText.chopped(1));
    boxes.clear();
    pick(list("txtFntSize"), QStringLiteral("23"));
    pick(list("txtFntSize"), QStringLiteral("24"));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(a->FontSize(), 24);
    EXPECT_EQ(zxtest::pictureBox(*w, "pSysSta")->printed, Text(476));
    EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->isVisible());
    pick(list("txtFntSize"), QStringLiteral("12"));
    EXPECT_EQ(a->FontSize(), 12);
    EXPECT_FALSE(zxtest::pictureBox(*w, "pSysSta")->isVisible());
}

TEST_F(SubtitleFontTest, MessageTextBoxKeepsOneLine)
{
    start();
    QPlainTextEdit *box = f->txtStr;
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("ab"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("c"));
    EXPECT_EQ(box->toPlainText(), "abc");
    EXPECT_EQ(a->PrtMsg(), "abc");
    EXPECT_EQ(p->messageList->currentItem()->text(), "abc");

    box->selectAll();
    box->insertPlainText(QStringLiteral("one\r\ntwo\nthree")); // pasted with breaks
    EXPECT_EQ(box->toPlainText(), "onetwothree");
    EXPECT_EQ(a->PrtMsg(), "onetwothree");

    // Wider than 65535 dots in the area's font: refused, the box shows the text again.
    a->setFontSize(64);
    boxes.clear();
    box->selectAll();
    box->insertPlainText(QString(3000, u'W'));
    EXPECT_TRUE(boxes.contains(Text(636)));
    EXPECT_EQ(a->PrtMsg(), "onetwothree");
    EXPECT_EQ(box->toPlainText(), "onetwothree");

    // After the box lost the focus, the first press selects all, the next one does not.
    p->txtStay->setFocus();
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 6));
    EXPECT_EQ(box->textCursor().selectedText(), "onetwothree");
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 6));
    EXPECT_TRUE(box->textCursor().selectedText().isEmpty());
}

TEST_F(SubtitleFontTest, HeightBoxResizesTheAreaWithinTheProgram)
{
    start();
    QLineEdit *h = p->txtH[0];
    ProgramRecord *r = project().currentProgramRecord();
    ASSERT_NE(r, nullptr);
    r->InnerTop = 0;
    r->InnerBottom = 48;
    a->resize(a->width(), 16);
    const struct {
        const char *typed, *shown;
        int height;
    } cases[] = {{"1", "1", 16}, {"abc", "0", 16}, {"24", "24", 24}, {"100", "48", 48}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        h->setFocus();
        h->selectAll();
        QTest::keyClicks(h, QString::fromLatin1(c.typed));
        EXPECT_EQ(h->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(a->height(), c.height);
    }
    // Leaving the box applies the last value once more.
    a->resize(a->width(), 40);
    w->model.tree->setFocus();
    EXPECT_EQ(a->height(), 48);

    // The dial panel stops at 88 dots, however high the program.
    addProgramWith({12});
    clickNode(w->model.tree->Find(QStringLiteral("cR01"))->Child());
    ucLed *dial = w->model.selectedArea();
    ASSERT_EQ(dial->CtrlStyle(), 3);
    project().currentProgramRecord()->InnerBottom = 128;
    p->txtH[2]->setFocus();
    p->txtH[2]->selectAll();
    QTest::keyClicks(p->txtH[2], QStringLiteral("100"));
    EXPECT_EQ(p->txtH[2]->text(), "88");
    EXPECT_EQ(dial->height(), 88);
    // Leaving the box applies the last value once more.
    dial->resize(dial->width(), 40);
    w->model.tree->setFocus();
    EXPECT_EQ(dial->height(), 88);
}
