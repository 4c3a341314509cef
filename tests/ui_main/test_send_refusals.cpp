// The Send button refusing a project before anything goes out: each refusal
// shows its box, and once the box is answered the status bar is idle again
// (never the "checking the programs" text of the pre-send check). An area
// that can give no data is named in the box with what it lacks (and its
// screen when every screen is sent), before any card hears anything; a file
// the program works on a copy of is named as the project file names it.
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
// loopback TCP: 发送 shows one box naming the area as the tree does
// and what it lacks, selects the area, sends the card nothing and leaves the
// status idle; in Chinese and in English. With 发送所有屏 the area may lie
// on a screen that is not the one shown: every screen in use is checked
// before any card hears anything, and the box names the area's screen too.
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
        // 发送所有屏 chosen in the menu, the area on the second screen
        // "Hall" while the first one is shown.
        bool onAnotherScreen = false;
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
        {"all screens sent: a picture whose file is no picture, on the screen not shown", 10,
         [&](ucLed &a) { a.setLoc(bad); }, ptext::AreaPictureUnreadable, bad, true},
        {"all screens sent: a rich text without a page, on the screen not shown", 8,
         [](ucLed &a) { a.setStyleOfEnter(1); }, ptext::AreaNoPage, {}, true},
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
            Settings.SendMode = 0;
            // A first start: the start project is made from LedCfg.ini.
            QFile::remove(lastLed());
            loadConfig();
            if (c.onAnotherScreen) {
                ScreenRecord &hall = start.screen(2);
                hall = start.screen(0);
                hall.InUse = 1;
                hall.CtrName = QStringLiteral("Hall");
                Settings.Scs = 2;
            }
            open();
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            if (c.onAnotherScreen) {
                zxtest::chooseMenuItem(zxtest::named<QMenu>(*w, "mnu_c_smode"), zxtest::actionNamed(*w, "mnu_mult"));
                ASSERT_EQ(Settings.SendMode, 1);
                addProgramWith({7}); // the shown screen's program has its data
                w->model.area(1)->setGeometry(0, 0, 40, 16);
                w->model.select(node(QStringLiteral("R2")));
                zxtest::clickTool(*w, "tb_pjm");
                zxtest::clickTool(*w, zxtest::toolName(c.button));
            } else {
                addProgramWith({7, c.button}); // a subtitle beside it, which has its data
                w->model.area(1)->setGeometry(0, 0, 40, 16);
            }
            ucLed *a = w->model.selectedArea();
            ASSERT_TRUE(a);
            ASSERT_EQ(a->CtrlStyle(), kindOfButton.value(c.button));
            TreeNode *areaNode = w->model.tree->SelectedItem();
            a->setGeometry(40, 0, 40, 16);
            c.make(*a);
            ASSERT_TRUE(areaNode && areaNode->Key().startsWith(u'm'));
            const QString name = areaNode->Text();
            w->model.select(node(QStringLiteral("R0")));
            ASSERT_EQ(project().currentScreen(), 0);
            zxpeer::SimCard card, hallCard;
            zxtest::cardOnTcp(project().currentScreenRecord(), card);
            if (c.onAnotherScreen)
                zxtest::cardOnTcp(project().screen(2), hallCard);
            // The real box, read and clicked.
            setMsgHandler({});
            zxtest::BoxClicker clicker;
            QList<QMessageBox::Icon> shownIcons;
            clicker.onOpen = [&](QMessageBox &box) { shownIcons << box.icon(); };
            zxtest::clickTool(*w, "tb_sent");
            answerBoxes();
            QString lack = c.file.isEmpty() ? Text(c.text).arg(name) : Text(c.text).arg(name, c.file);
            if (c.onAnotherScreen)
                lack = Text(ptext::AreaOnScreen).arg(QStringLiteral("Hall"), lack);
            ASSERT_EQ(clicker.boxes.size(), 1);
            EXPECT_EQ(clicker.boxes[0].text, lack + u'\n' + Text(ptext::AreaNothingSent));
            EXPECT_TRUE(clicker.boxes[0].text.contains(name));
            EXPECT_EQ(shownIcons, QList<QMessageBox::Icon>{QMessageBox::Information});
            EXPECT_EQ(w->model.tree->SelectedItem(), areaNode);
            for (zxpeer::SimCard *listening : {&card, &hallCard}) {
                EXPECT_EQ(listening->connections(), 0);
                EXPECT_EQ(listening->startCommands(), 0);
            }
            EXPECT_TRUE(zxtest::pictureBox(*w, "pSysSta")->isHidden()) << zxtest::pictureBox(*w, "pSysSta")->printed.toStdString();
            EXPECT_EQ(zxtest::panelText(*w, 4), Text(468));
            EXPECT_EQ(IsSending, 0);
            EXPECT_TRUE(zxtest::named<QToolBar>(*w, "tbToolBar")->isEnabled());
        }
    }
    LanIndex = 0;
}

// A project started with its file, whose picture cannot be read (text under
// a picture's name in its IMG folder): the program works on a copy of it
// under Project/TMP of its folder, but the refusal of 发送 names the file as
// the project file names it.
TEST_F(SendRefusals, AnUnreadablePictureOfAnOpenedProjectIsNamedAsTheProjectNamesIt)
{
    const struct {
        const char *what;
        const char *area; // the area's elements, its index 0, a line each
        const char *file; // the file the project names, in its IMG folder
        int text;
    } cases[] = {
        {"a picture", "<CT0>2</CT0>\n<CLOC0>shop logo.png</CLOC0>", "shop logo.png", ptext::AreaPictureUnreadable},
        {"a table's picture", "<CT0>8</CT0>\n<CTP0>16</CTP0>\n<CTXT0>prices.bmp</CTXT0>", "prices.bmp",
         ptext::AreaPictureUnreadable},
        {"a rich text's page", "<CT0>9</CT0>\n<CTXT0>page one.bmp</CTXT0>", "page one.bmp", ptext::AreaPageUnreadable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (w) {
            zxtest::borderTimer(*w)->stop();
            w.reset();
        }
        const QString folder = pf(QStringLiteral("show"));
        QDir().mkpath(folder + QStringLiteral("/IMG"));
        const QString file = QString::fromUtf8(c.file);
        ASSERT_TRUE(zxtest::writeFile(folder + QStringLiteral("/IMG/") + file, "no picture here"));
        const QString path = folder + QStringLiteral("/shop.LED");
        // The project file, an element a line as the program writes it.
        QByteArray bytes = "<VaDuv>\r\n";
        for (const char *e : {"<VERSION>3.1</VERSION>", "<Scs>1</Scs>", "<SDMD>0</SDMD>", "<BT>2</BT>", "<NM0>hall</NM0>",
                              "<CURT0>83</CURT0>", "<H0>32</H0>", "<W0>128</W0>", "<SMFS0>2</SMFS0>", "<SPK0>R0</SPK0>",
                              "<JMXH0>0</JMXH0>", "<CC0>1</CC0>", "<PC0>1</PC0>", "<PK00>cR00</PK00>", "<PPK00>R0</PPK00>",
                              "<PT00>1</PT00>", "<CPK0>cR00</CPK0>", "<CH0>16</CH0>", "<CW0>32</CW0>"})
            bytes += QByteArray("    ") + e + "\r\n";
        for (const QByteArray &e : QByteArray(c.area).split('\n'))
            bytes += "    " + e + "\r\n";
        ASSERT_TRUE(zxtest::writeFile(path, bytes + "    <CMSGC>1</CMSGC>\r\n</VaDuv>\r\n"));
        // Started with the file.
        loadConfig();
        w = std::make_unique<frmMain>();
        w->model.screens() = start.screens();
        w->setCommandLine(path);
        w->setDialogs(&userDialogs);
        w->loadWindow(true);
        TreeNode *areaNode = nullptr;
        for (TreeNode *n : w->model.tree->Nodes())
            if (n->Key().startsWith(u'm'))
                areaNode = n;
        ASSERT_TRUE(areaNode);
        ASSERT_TRUE(QFileInfo::exists(pf(QStringLiteral("Project/TMP/")) + file)) << "no working copy";
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        zxpeer::SimCard card;
        zxtest::cardOnTcp(project().currentScreenRecord(), card);
        setMsgHandler({});
        zxtest::BoxClicker clicker;
        zxtest::clickTool(*w, "tb_sent");
        answerBoxes();
        ASSERT_EQ(clicker.boxes.size(), 1);
        EXPECT_EQ(clicker.boxes[0].text, Text(c.text).arg(areaNode->Text(), file) + u'\n' + Text(ptext::AreaNothingSent));
        EXPECT_FALSE(clicker.boxes[0].text.contains(QStringLiteral("Project/TMP"))) << clicker.boxes[0].text.toStdString();
        EXPECT_EQ(card.connections(), 0);
        EXPECT_EQ(IsSending, 0);
    }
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
