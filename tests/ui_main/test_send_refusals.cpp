// The Send button refusing a project before anything goes out: each refusal
// shows its box, and once the box is answered the status bar is idle again
// (never the "checking the programs" text of the pre-send check). An area
// that can give no data is named in the box with what it lacks, before the
// card hears anything.
#include "mainwin.h"
#include "comm/SendNewData.h"
#include "peers/SimCard.h"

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

// Each area that can give no data, on a screen whose card listens on
// loopback TCP: 发送 shows one box naming the area as the tree does and what
// it lacks, selects the area, sends the card nothing and leaves the status
// idle; in Chinese and in English.
TEST_F(SendRefusals, AnAreaWithoutItsDataIsNamedBeforeTheCardHearsAnything)
{
    const QString gone = pf(QStringLiteral("gone.bmp"));
    const QString bad = pf(QStringLiteral("bad.bmp"));
    ASSERT_TRUE(zxtest::writeFile(bad, "not a picture"));
    const QString good = pf(QStringLiteral("good.bmp"));
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(good));
    const struct Case {
        const char *what;
        int button;                                // the toolbar button that adds the area
        std::function<void(ucLed &)> make;         // what the area then lacks
        int text;
        QString file;                              // %2 of the text
    } cases[] = {
        // With an entrance effect the card plays, the compile would stop on
        // these two once the card has been told an image comes.
        {"a rich text without a page", 8, [](ucLed &a) { a.setStyleOfEnter(1); }, ptext::AreaNoPage, {}},
        {"a rich text whose page is gone", 8,
         [&](ucLed &a) {
             a.setPrtMsg(gone);
             a.setStyleOfEnter(1);
         },
         ptext::AreaPageMissing, gone},
        // "page|turned page": the effects 17 and 18 show the turned one.
        {"a rich text whose turned page is unreadable", 8,
         [&](ucLed &a) {
             a.setPrtMsg(good + u'|' + bad);
             a.setStyleOfEnter(18);
         },
         ptext::AreaPageUnreadable, bad},
        {"a rich text whose page is unreadable", 8,
         [&](ucLed &a) {
             a.setPrtMsg(bad + u'|' + good);
             a.setStyleOfEnter(1);
         },
         ptext::AreaPageUnreadable, bad},
        {"a picture without a picture", 10, [](ucLed &) {}, ptext::AreaNoPicture, {}},
        {"a picture whose file is gone", 10, [&](ucLed &a) { a.setLoc(gone); }, ptext::AreaPictureMissing, gone},
        {"a picture whose file is no picture", 10, [&](ucLed &a) { a.setLoc(bad); }, ptext::AreaPictureUnreadable, bad},
        {"a table without its picture", 9, [](ucLed &a) { a.setPrtMsg(QString()); }, ptext::AreaNoTablePicture, {}},
        {"a table whose picture is gone", 9, [&](ucLed &a) { a.setPrtMsg(gone); }, ptext::AreaPictureMissing, gone},
        {"an animation without a file", 11, [](ucLed &) {}, ptext::AreaNoAnimation, {}},
        {"an animation whose file is gone", 11, [&](ucLed &a) { a.setLoc(gone); }, ptext::AreaAnimationMissing, gone},
        {"an animation whose file has no frames", 11, [&](ucLed &a) { a.setLoc(bad); }, ptext::AreaNoFrames, bad},
    };
    const QMap<int, int> kindOfButton{{8, KindRichText}, {9, KindTable}, {10, KindPicture}, {11, KindAnimation}};
    for (const Case &c : cases) {
        for (int lan : {0, 2}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(lan);
            if (w) {
                zxtest::borderTimer(*w)->stop();
                w.reset();
            }
            LanIndex = qint16(lan);
            loadConfig();
            open();
            addProgramWith({7, c.button}); // a subtitle beside it, which has its data
            ucLed *a = w->model.selectedArea();
            ASSERT_TRUE(a);
            ASSERT_EQ(a->CtrlStyle(), kindOfButton.value(c.button));
            TreeNode *areaNode = w->model.tree->SelectedItem();
            w->model.area(1)->setGeometry(0, 0, 40, 16);
            a->setGeometry(40, 0, 40, 16);
            c.make(*a);
            ASSERT_TRUE(areaNode && areaNode->Key().startsWith(u'm'));
            const QString name = areaNode->Text();
            w->model.select(node(QStringLiteral("R0")));
            zxpeer::SimCard card;
            zxtest::cardOnTcp(project().currentScreenRecord(), card);
            boxes.clear();
            icons.clear();
            zxtest::clickTool(*w, "tb_sent");
            const QString lack = c.file.isEmpty() ? Text(c.text).arg(name) : Text(c.text).arg(name, c.file);
            ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
            EXPECT_EQ(boxes[0], lack + u'\n' + Text(ptext::AreaNothingSent));
            EXPECT_TRUE(boxes[0].contains(name));
            EXPECT_EQ(w->model.tree->SelectedItem(), areaNode);
            EXPECT_EQ(card.connections(), 0);
            EXPECT_EQ(card.startCommands(), 0);
            EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->isHidden()) << zxtest::pictureBox(*w, "pSysSta")->printed.toStdString();
            EXPECT_EQ(zxtest::panelText(*w, 4), Text(468));
            EXPECT_EQ(IsSending, 0);
            EXPECT_TRUE(zxtest::named<QToolBar>(*w, "tbToolBar")->isEnabled());
        }
    }
    LanIndex = 0;
}

// An area that gives no data for a reason the checks do not know (here an
// analog clock whose settings are damaged): the red line names the area as
// the tree does instead of a bare index.
TEST_F(SendRefusals, AnUnforeseenAreaWithoutDataIsNamedInTheRedLine)
{
    open();
    addProgramWith({12});
    ucLed *clock = w->model.selectedArea();
    ASSERT_TRUE(clock);
    ASSERT_EQ(clock->CtrlStyle(), KindAnalogClock);
    const QString name = w->model.tree->SelectedItem()->Text();
    clock->setPrtMsg(QStringLiteral("damaged"));
    zxpeer::SimCard card;
    zxtest::cardOnTcp(project().currentScreenRecord(), card);
    boxes.clear();
    zxtest::clickTool(*w, "tb_sent");
    const QString red = zxtest::pictureBox(*w, "pSysSta")->printed;
    EXPECT_FALSE(zxtest::pictureBox(*w, "pSysSta")->isHidden());
    EXPECT_TRUE(red.startsWith(QStringLiteral("018-00000009  ") + Text(ptext::AreaGaveNoData).arg(name, QString()).trimmed()))
        << red.toStdString();
    EXPECT_TRUE(card.image().isEmpty());
    EXPECT_EQ(IsSending, 0);
    EXPECT_TRUE(zxtest::named<QToolBar>(*w, "tbToolBar")->isEnabled());
}

} // namespace
