// A property panel changes its area through the model: each edit a user
// makes in a panel (typing in a box, picking from a list, ticking a box)
// reaches the model's areaChanged signal, naming the area and the field.
#include "mainwin.h"
#include "project/ProjectModel.h"
#include "app/colors.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/MediaPanels.h"
#include "ui/panels/SubtitleFont.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace zx;
using zx::panels::AreaPanels;
using zx::ui::PanelList;

namespace {

struct PanelEditTest : zxtest::MainWin {
    AreaPanels *p = nullptr;
    TreeNode *program = nullptr;

    // A two-colour screen with one program holding a subtitle (first) and a
    // picture area (second).
    void start()
    {
        open();
        project().screen(0).LedType = 1;
        w->show();
        p = w->findChild<AreaPanels *>();
        ASSERT_NE(p, nullptr);
        addProgramWith({7, 10});
        program = w->model.tree->Find(QStringLiteral("cR00"));
        ASSERT_NE(program, nullptr);
        ASSERT_EQ(program->Children(), 2);
    }
    // Picks area `row` of the program in the tree; its panel fills.
    ucLed *pickArea(int row)
    {
        clickNode(program->ChildAt(row));
        return w->model.selectedArea();
    }
    QString bitmap(const QString &name)
    {
        QImage img(16, 8, QImage::Format_RGB32);
        img.fill(Qt::green);
        const QString path = pf(name);
        EXPECT_TRUE(img.save(path, "BMP"));
        return path;
    }
};

} // namespace

TEST_F(PanelEditTest, EachPanelEditReachesTheModelWithItsField)
{
    start();
    const QString pic = bitmap(QStringLiteral("green.bmp"));
    const struct {
        const char *what;
        int area; // row of the area under the program: 0 subtitle, 1 picture
        std::function<void()> edit;
        ProjectModel::AreaField field;
    } cases[] = {
        {"message text", 0,
         [&] {
             QPlainTextEdit *box = p->font->txtStr;
             QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, box->viewport()->rect().center());
             QTest::keyClicks(box, QStringLiteral("ab"));
         },
         ProjectModel::AreaContent},
        {"text colour", 0, [&] { zxtest::chooseText(w->list(PanelList::TextColour), ColorCodeToName(ColorGreen)); },
         ProjectModel::AreaColour},
        {"entrance speed", 0, [&] { zxtest::chooseRow(w->list(PanelList::TextSpeed), 3); }, ProjectModel::AreaSpeed},
        {"stay time", 0, [&] { zxtest::typeText(p->txtStay, QStringLiteral("7")); }, ProjectModel::AreaStay},
        {"left edge", 0, [&] { zxtest::typeAndLeave(p->txtX[0], QStringLiteral("16")); }, ProjectModel::AreaPlace},
        {"own border", 0, [&] { press(p->chkHB[1]); }, ProjectModel::AreaBorder},
        {"picture file", 1, [&] {
             QLineEdit *box = p->media->PicPath;
             box->setFocus();
             box->selectAll();
             box->insert(pic); // pasted over the selection: one change
         },
         ProjectModel::AreaPicture},
        {"picture stretch", 1, [&] { zxtest::chooseRow(w->list(PanelList::PictureStretch), 1); },
         ProjectModel::AreaPlayback},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ucLed *a = pickArea(c.area);
        ASSERT_NE(a, nullptr);
        const int index = w->model.indexOfArea(a);
        QSignalSpy changed(&w->model, &ProjectModel::areaChanged);
        c.edit();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(changed.isEmpty()) << "the edit did not reach the model";
        QSet<int> fields;
        for (const QList<QVariant> &signal : std::as_const(changed)) {
            EXPECT_EQ(signal.at(0).toInt(), index);
            fields.insert(signal.at(1).toInt());
        }
        EXPECT_EQ(fields, QSet<int>{int(c.field)});
    }
    // The edits are on the areas themselves.
    ucLed *subtitle = w->model.area(program->ChildAt(0)->Tag.toInt());
    ucLed *picture = w->model.area(program->ChildAt(1)->Tag.toInt());
    EXPECT_TRUE(subtitle->PrtMsg().endsWith(QStringLiteral("ab")));
    EXPECT_EQ(subtitle->TimeOfShow(), 7);
    EXPECT_EQ(subtitle->x(), 16);
    EXPECT_TRUE(subtitle->HasHB());
    EXPECT_EQ(picture->Loc(), pic);
    EXPECT_EQ(picture->StretchPic(), 1);
}
