// The Send button refusing a project before anything goes out: each refusal
// shows its box, and once the box is answered the status bar is idle again
// (never the "checking the programs" text of the pre-send check).
#include "mainwin.h"
#include "comm/SendNewData.h"

using namespace zx;
using zxtest::MainWin;

namespace {

class SendRefusals : public MainWin {
protected:
    // A fresh window with one program of two text areas side by side.
    void openWithTwoAreas()
    {
        if (w) {
            zxtest::borderTimer(*w)->stop();
            w.reset();
        }
        loadConfig();
        open();
        addProgramWith({7, 7});
        w->model.area(1)->setGeometry(0, 0, 40, 16);
        w->model.area(2)->setGeometry(40, 0, 40, 16);
    }
};

TEST_F(SendRefusals, EveryRefusalEndsWithTheIdleStatus)
{
    const QString scanning = pf(QStringLiteral("Scanning0.ini"));
    const struct Case {
        const char *what;
        std::function<void()> make;
        std::function<QString()> box;
    } cases[] = {
        {"areas that overlap, marked by the live checks",
         [this] {
             w->model.liveChecks = true;
             w->model.area(2)->setGeometry(20, 0, 40, 16);
         },
         [] { return Text(618); }},
        {"areas that overlap, found by the pre-send check",
         [this] {
             w->model.liveChecks = false;
             w->model.area(2)->setGeometry(20, 0, 40, 16);
         },
         [] { return Text(618); }},
        {"a screen beyond the card's memory",
         [this, scanning] {
             w->model.liveChecks = true; // the estimate is made only then
             const QString section = QStringLiteral("Controller%1").arg(project().currentScreenRecord().CurType);
             ASSERT_TRUE(ini::write(scanning, section, QStringLiteral("ROMSize"), QStringLiteral("0.0001")));
             ini::forgetParsed();
         },
         [] {
             return Text(622).replace(QStringLiteral("@C"), QStringLiteral("0")).replace(QStringLiteral("@M"), QStringLiteral("0.0001"));
         }},
        {"an area outside its screen",
         [this] {
             const int width = project().currentScreenRecord().Width;
             w->model.area(2)->setGeometry(width - 20, 0, 40, 16);
         },
         [this] {
             const int width = project().currentScreenRecord().Width;
             const QString nl = QStringLiteral("\n");
             return Text(629) + nl + Text(631) + u'0' + nl + Text(633) + QStringLiteral("16") + nl + Text(630)
                    + QString::number(width - 20) + nl + Text(632) + QString::number(width + 20);
         }},
        {"a program that plays for no time",
         [this] { addProgramWith({13}); },
         [] { return Text(634); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray original = zxtest::readFile(scanning);
        openWithTwoAreas();
        QStringList delivered;
        w->projectSend().deliver = [&](const QString &name) {
            delivered << name;
            return Delivery::Sent;
        };
        c.make();
        // A red text of an earlier send is up: the refusal does not leave it either.
        comm::commUi().status().showStatus(QStringLiteral("earlier"), QStringLiteral("R"));
        QStringList statusWhileShown;
        setMsgHandler([&](const MsgRequest &r) {
            boxes << r.text;
            statusWhileShown << (zxtest::pictureBox(*w, "pSysSta")->isHidden() ? zxtest::panelText(*w, 4) : QStringLiteral("red"));
            return MsgResult::Ok;
        });
        boxes.clear();
        zxtest::clickTool(*w, "tb_sent");
        answerBoxes();
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
        EXPECT_EQ(boxes[0], c.box());
        EXPECT_TRUE(delivered.isEmpty());
        EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->isHidden());
        EXPECT_EQ(zxtest::panelText(*w, 4), Text(468)) << "box shown over: " << statusWhileShown.join(u'|').toStdString();
        EXPECT_EQ(IsSending, 0);
        EXPECT_TRUE(zxtest::named<QToolBar>(*w, "tbToolBar")->isEnabled());
        ASSERT_TRUE(zxtest::writeFile(scanning, original));
        ini::forgetParsed();
    }
}

} // namespace
