// The area panels through the real window: a subtitle area picked in the tree
// fills its panel; the message list, stay, effect, speed, border and position
// boxes change the area at once, and the saved file keeps it.
#include "mainwin.h"
#include "project/ProjectModel.h"
#include "ui/main/frmEdit.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/Panels.h"
#include "ui/panels/SubtitleFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTest>

using namespace zx;
using zx::panels::AreaPanels;

namespace {

struct AreaPanelTest : zxtest::MainWin {
    AreaPanels *p = nullptr;
    int editorOpened = 0;

    void start()
    {
        open();
        w->show();
        p = w->findChild<AreaPanels *>();
        ASSERT_NE(p, nullptr);
        addProgramWith({7});
    }
    void click(TreeNode *n)
    {
        w->model.tree->scrollToItem(n);
        QTest::mouseClick(w->model.tree->viewport(), Qt::LeftButton, Qt::NoModifier, w->model.tree->visualItemRect(n).center());
    }
    static void press(QAbstractButton *b) { // On the indicator: a check box only takes presses on its box and caption.
        const QPoint at = qobject_cast<QPushButton *>(b) ? b->rect().center() : QPoint(6, b->height() / 2);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at); }
    // The message editor opens modally; it is closed as soon as it shows.
    void closeEditorWhenShown()
    {
        QTimer::singleShot(0, [this] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                ++editorOpened;
                m->close();
            }
        });
    }
    TreeNode *areaNode() const { return w->model.tree->Find(QStringLiteral("cR00"))->Child(); }
    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

} // namespace

TEST_F(AreaPanelTest, SelectingASubtitleFillsItsPanel)
{
    start();
    ucLed *a = w->model.area(1);
    a->move(16, 4);
    a->setTimeOfShow(7);
    a->setHasHB(true);
    a->setHBStyle(2);
    click(node(QStringLiteral("cR00")));
    click(areaNode());
    ASSERT_EQ(w->model.selectedArea(), a);
    EXPECT_TRUE(zxtest::propertyPanel(*w, 1)->isVisible());
    for (int k : {0, 2, 3, 4, 5, 6, 7, 8, 9})
        EXPECT_FALSE(zxtest::propertyPanel(*w, k)->isVisible()) << k;
    EXPECT_EQ(p->messageList->count(), a->GetstrMsgs().size());
    EXPECT_EQ(p->messageList->currentRow(), a->SIdx());
    EXPECT_EQ(p->txtStay->text(), "7");
    EXPECT_EQ(p->txtX[0]->text(), "16");
    EXPECT_EQ(p->txtY[0]->text(), "4");
    EXPECT_EQ(p->txtW[0]->text(), QString::number(a->width()));
    EXPECT_TRUE(p->chkHB[1]->isChecked());
    EXPECT_EQ(w->list(zx::ui::PanelList::TextBorderMovement)->currentIndex(), 2);
    EXPECT_TRUE(w->list(zx::ui::PanelList::TextBorderColour)->isEnabled());
    EXPECT_EQ(a->TimeOfShow(), 7); // the fill leaves the area as it was
    EXPECT_TRUE(a->HasHB());
}

TEST_F(AreaPanelTest, StayBoxKeepsToOneByte)
{
    start();
    click(areaNode());
    ucLed *a = w->model.selectedArea();
    ASSERT_NE(a, nullptr);
    const struct {
        const char *typed, *shown;
        int stay;
    } cases[] = {{"12", "12", 12}, {"300", "255", 255}, {"40000", "40000", 0}, {"-5", "-5", 0}, {"abc", "abc", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        p->txtStay->selectAll();
        p->txtStay->insert(QString::fromLatin1(c.typed)); // as pasted
        EXPECT_EQ(p->txtStay->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(a->TimeOfShow(), c.stay);
    }
}

TEST_F(AreaPanelTest, MessageListButtonsEditTheAreasMessages)
{
    start();
    click(areaNode());
    ucLed *a = w->model.selectedArea();
    ASSERT_NE(a, nullptr);
    const QString first = a->GetstrMsgs().value(0);

    closeEditorWhenShown();
    press(p->cmdAdd);
    EXPECT_EQ(editorOpened, 1);
    EXPECT_EQ(a->GetstrMsgs(), QStringList({first, Text(564)}));
    EXPECT_EQ(p->messageList->count(), 2);
    EXPECT_EQ(p->messageList->currentRow(), 1);
    EXPECT_EQ(a->SIdx(), 1);

    press(p->cmdUp);
    EXPECT_EQ(a->GetstrMsgs(), QStringList({Text(564), first}));
    EXPECT_EQ(p->messageList->currentRow(), 0);
    press(p->cmdUp); // already first: order unchanged
    EXPECT_EQ(a->GetstrMsgs(), QStringList({Text(564), first}));
    press(p->cmdDown);
    EXPECT_EQ(a->GetstrMsgs(), QStringList({first, Text(564)}));
    EXPECT_EQ(p->messageList->currentRow(), 1);

    // A message picked in the list becomes current and shows its own stay.
    a->ShowMsg(1);
    a->setTimeOfShow(33);
    QListWidgetItem *row0 = p->messageList->item(0);
    QTest::mouseClick(p->messageList->viewport(), Qt::LeftButton, Qt::NoModifier, p->messageList->visualItemRect(row0).center());
    EXPECT_EQ(a->SIdx(), 0);
    EXPECT_NE(p->txtStay->text(), "33");

    p->messageList->setCurrentRow(1);
    press(p->cmdDel);
    EXPECT_EQ(a->GetstrMsgs(), QStringList({first}));
    EXPECT_EQ(p->messageList->currentRow(), 0);
    EXPECT_EQ(a->SIdx(), 0);
    press(p->cmdDel); // the only message stays, as "字幕"
    EXPECT_EQ(a->GetstrMsgs(), QStringList({QString::fromUtf8("字幕")}));

    // Of three, the middle one deleted: the first message becomes current.
    for (int k = 0; k < 2; ++k) {
        closeEditorWhenShown();
        press(p->cmdAdd);
    }
    ASSERT_EQ(a->GetstrMsgs().size(), 3);
    p->messageList->setCurrentRow(1);
    press(p->cmdDel);
    ASSERT_EQ(a->GetstrMsgs().size(), 2);
    EXPECT_EQ(p->messageList->currentRow(), 0);
    EXPECT_EQ(a->SIdx(), 0);
}

// The panel's text box shows the message that is current: after 添加, after
// a move, after the message editor; what is typed there goes into that
// message alone, and undo in the box never brings another message's text.
TEST_F(AreaPanelTest, TheTextBoxFollowsTheCurrentMessage)
{
    start();
    click(areaNode());
    ucLed *a = w->model.selectedArea();
    ASSERT_NE(a, nullptr);
    QPlainTextEdit *box = p->font->txtStr;
    const QString first = a->GetstrMsgs().value(0);
    ASSERT_EQ(box->toPlainText(), first);

    // The message editor opened by 添加 shows the new message in the area's face.
    QString editorFace = QStringLiteral("(not opened)"), boxBehindEditor;
    QTimer::singleShot(0, [&] {
        if (auto *e = qobject_cast<frmEdit *>(QApplication::activeModalWidget())) {
            editorFace = e->fontList->currentText();
            boxBehindEditor = box->toPlainText();
            e->close();
        }
    });
    press(p->cmdAdd);
    EXPECT_EQ(editorFace, a->Messages()[0].fontName);
    EXPECT_EQ(a->Messages()[1].fontName, a->Messages()[0].fontName);
    EXPECT_EQ(boxBehindEditor, Text(564));
    EXPECT_EQ(box->toPlainText(), Text(564));

    // Typed: the new message changes, the first keeps its text.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, box->viewport()->rect().center()); // selects all
    QTest::keyClicks(box, QStringLiteral("two"));
    EXPECT_EQ(a->GetstrMsgs(), QStringList({first, QStringLiteral("two")}));
    for (int i = 0; i < 20 && box->document()->isUndoAvailable(); ++i)
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), Text(564));
    EXPECT_EQ(a->GetstrMsgs(), QStringList({first, Text(564)}));

    // A row chosen with the keys, then moved: the moved message is current and shown.
    p->messageList->setFocus();
    QTest::keyClick(p->messageList, Qt::Key_Up);
    ASSERT_EQ(p->messageList->currentRow(), 0);
    press(p->cmdDown);
    EXPECT_EQ(a->GetstrMsgs(), QStringList({Text(564), first}));
    EXPECT_EQ(a->SIdx(), 1);
    EXPECT_EQ(box->toPlainText(), first);
    p->messageList->setFocus();
    QTest::keyClick(p->messageList, Qt::Key_Up);
    press(p->cmdUp); // 564 is first already: it stays, and it is shown
    EXPECT_EQ(a->SIdx(), 0);
    EXPECT_EQ(box->toPlainText(), Text(564));
    EXPECT_FALSE(box->document()->isUndoAvailable()) << "undo would bring another message's text";

    // The message editor: the box shows what was typed there.
    QTimer::singleShot(0, [&] {
        if (auto *e = qobject_cast<frmEdit *>(QApplication::activeModalWidget())) {
            e->txtStr->setFocus();
            e->txtStr->selectAll();
            QTest::keyClicks(e->txtStr, QStringLiteral("edited"));
            e->close();
        }
    });
    press(p->cmdEdit);
    EXPECT_EQ(a->PrtMsg(), QStringLiteral("edited"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("edited"));

    // Saved, the new message keeps the face of the first, not a name the system lacks.
    ProjectPath = lastLed();
    dialogs = {pf(QStringLiteral("Project/t.LED"))};
    zxtest::clickTool(*w, "tb_Save");
    const QByteArray saved = zxtest::readFile(pf(QStringLiteral("Project/t.LED")));
    const QByteArray face = a->Messages()[1].fontName.toUtf8();
    EXPECT_TRUE(saved.contains("<C0FN0>" + face + "</C0FN0>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<C1FN0>" + face + "</C1FN0>")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("宋体"));
}

TEST_F(AreaPanelTest, TextTypedInTheMessageEditorShowsInTheMessageList)
{
    start();
    click(areaNode());
    ucLed *a = w->model.selectedArea();
    ASSERT_NE(a, nullptr);
    // Every way a user opens the message editor on the selected subtitle.
    struct Way { const char *name; std::function<void()> open; };
    const Way ways[] = {
        {"edit button", [&] { press(p->cmdEdit); }},
        {"double-click on the row", [&] {
             const QPoint at = p->messageList->visualItemRect(p->messageList->currentItem()).center();
             QTest::mouseClick(p->messageList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
             QTest::mouseDClick(p->messageList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
         }},
        {"double-click on the area", [&] { QTest::mouseDClick(a, Qt::LeftButton, {}, {4, 4}); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        const QString typed = QStringLiteral("typed %1").arg(way.name);
        bool edited = false;
        QTimer::singleShot(0, [&] {
            if (auto *e = qobject_cast<frmEdit *>(QApplication::activeModalWidget())) {
                edited = true;
                e->txtStr->setFocus();
                e->txtStr->selectAll();
                QTest::keyClicks(e->txtStr, typed);
                e->close();
            }
        });
        way.open();
        ASSERT_TRUE(edited) << "the message editor did not open";
        EXPECT_EQ(a->PrtMsg(), typed);
        EXPECT_EQ(p->font->txtStr->toPlainText(), typed);
        ASSERT_NE(p->messageList->currentItem(), nullptr);
        EXPECT_EQ(p->messageList->currentItem()->text(), typed);
    }
}

TEST_F(AreaPanelTest, EffectSpeedBorderAndPositionGoIntoTheAreaAndTheFile)
{
    start();
    click(areaNode());
    ucLed *a = w->model.selectedArea();
    ASSERT_NE(a, nullptr);

    QComboBox *show = w->list(zx::ui::PanelList::TextEffect);
    show->setFocus();
    const int before = a->StyleOfEnter();
    QTest::keyClick(show, Qt::Key_Down);
    EXPECT_EQ(a->StyleOfEnter(), OptionItems(30).indexOf(show->currentText()) + 1);
    EXPECT_NE(a->StyleOfEnter(), before);

    QComboBox *speed = w->list(zx::ui::PanelList::TextSpeed);
    speed->setFocus();
    QTest::keyClick(speed, Qt::Key_Down);
    EXPECT_EQ(a->SpeedOfEnter(), speed->currentIndex() + 1);

    press(p->chkHB[1]);
    EXPECT_TRUE(a->HasHB());
    EXPECT_EQ(a->HBH(), 1);
    QComboBox *move = w->list(zx::ui::PanelList::TextBorderMovement);
    move->setFocus();
    QTest::keyClick(move, Qt::Key_Down);
    EXPECT_EQ(a->HBStyle(), move->currentIndex());

    // X: the area follows every key; leaving the box shows the 8-dot step
    // and keeps the value typed.
    type(p->txtX[0], QStringLiteral("20"));
    EXPECT_EQ(a->x(), 20);
    p->txtStay->setFocus();
    EXPECT_EQ(p->txtX[0]->text(), "16");
    EXPECT_EQ(a->x(), 20);
    // Beyond the right bound the box shows the last place that fits.
    type(p->txtX[0], QStringLiteral("2000"));
    EXPECT_EQ(p->txtX[0]->text(), QString::number(project().currentScreenRecord().Programs[0].InnerRight - a->width()));
    // Hanging over the right bound by less than the area's width: the box
    // and the area take the last place that fits, and leaving the box keeps
    // the area there.
    const int lastFit = project().currentScreenRecord().Programs[0].InnerRight - a->width();
    ASSERT_GT(a->width(), 5);
    type(p->txtX[0], QString::number(lastFit + 5));
    EXPECT_EQ(p->txtX[0]->text(), QString::number(lastFit));
    EXPECT_EQ(a->x(), lastFit);
    p->txtStay->setFocus();
    EXPECT_EQ(a->x(), lastFit);
    // Y above a program border (2 dots): the box and the area take the
    // border's inner edge, also after the box is left.
    click(node(QStringLiteral("cR00")));
    press(zxtest::propertyPanel(*w, 0)->findChild<QCheckBox *>(QStringLiteral("chkHB")));
    ASSERT_EQ(project().currentScreenRecord().Programs[0].InnerTop, 2);
    click(areaNode());
    ASSERT_EQ(w->model.selectedArea(), a);
    type(p->txtY[0], QStringLiteral("1"));
    EXPECT_EQ(p->txtY[0]->text(), QStringLiteral("2"));
    EXPECT_EQ(a->y(), 2);
    p->txtStay->setFocus();
    EXPECT_EQ(a->y(), 2);
    type(p->txtX[0], QStringLiteral("8"));
    type(p->txtStay, QStringLiteral("300"));

    ProjectPath = lastLed();
    dialogs = {pf(QStringLiteral("Project/s.LED"))};
    zxtest::clickTool(*w, "tb_Save");
    const int style = a->StyleOfEnter(), spd = a->SpeedOfEnter(), hbStyle = a->HBStyle();
    dialogs = {pf(QStringLiteral("Project/s.LED"))};
    zxtest::clickTool(*w, "tb_Open");
    ucLed *b = w->model.area(1);
    ASSERT_NE(b, nullptr);
    b->ShowMsg(0);
    EXPECT_EQ(b->TimeOfShow(), 255);
    EXPECT_EQ(b->StyleOfEnter(), style);
    EXPECT_EQ(b->SpeedOfEnter(), spd);
    EXPECT_TRUE(b->HasHB());
    EXPECT_EQ(b->HBStyle(), hbStyle);
    EXPECT_EQ(b->x(), 8);
}

TEST_F(AreaPanelTest, PositionBoxesFollowAnAreaMovedOnTheCanvas)
{
    start();
    click(areaNode());
    ucLed *a = w->model.selectedArea();
    ASSERT_NE(a, nullptr);
    a->move(0, 0);
    QTest::keyClick(a, Qt::Key_Right);
    QTest::keyClick(a, Qt::Key_Down);
    ASSERT_NE(a->pos(), QPoint(0, 0));
    EXPECT_EQ(p->txtX[0]->text(), QString::number(a->x()));
    EXPECT_EQ(p->txtY[0]->text(), QString::number(a->y()));
}
