// The GPRS module set-up, opened from the screen-parameter window's button,
// talking to a simulated modem on a pseudo-terminal that answers only at its
// own baud rate.
#include "configwin.h"
#include "project/ProjectModel.h"

#include "app/owntexts.h"
#include "peers/SimModem.h"
#include "relay/frmGPRSSet.h"
#include "common/windowcaptions.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>

using namespace zxtest;
using zx::relay::frmGPRSSet;

namespace {

class ModemSetup : public ConfigWin {
protected:
    // Opens the modem window from the screen parameters (Shift and a right
    // click on the relay frame show its button), with the modem's port chosen.
    void withModemWindow(zxpeer::SimModem &modem, const std::function<void(frmGPRSSet &)> &body,
                         const std::function<void(Frmst &)> &before = {})
    {
        open();
        zx::WriteIni(QStringLiteral("Ports"), QStringLiteral("COM9"), modem.path());
        bool ran = false;
        withParameters([&](Frmst &f) {
            if (before)
                before(f);
            whenShown<frmGPRSSet>([&](frmGPRSSet &m) {
                ran = true;
                chooseText(m.cmbComm, QStringLiteral("COM9"));
                body(m);
                if (m.isVisible())
                    m.closeButton->click();
            });
            choose(f.linkList, linkName(3));
            QTest::mouseClick(f.fGPRS, Qt::RightButton, Qt::ShiftModifier, QPoint(4, 4));
            clickButton(f.modemSetupButtons[0]); // shown only after the click above
            after = project().editScreens()[size_t(project().currentScreen())];
        });
        EXPECT_TRUE(ran) << "the GPRS module window did not open";
    }
    zx::ScreenRecord after;
};

} // namespace

TEST_F(ModemSetup, ServerSetAtTheModemsOwnRate)
{
    zxpeer::SimModem modem(9600);
    ASSERT_FALSE(modem.path().isEmpty());
    zx::GprsServerIP = QStringLiteral("relay.example.net");
    withModemWindow(modem, [&](frmGPRSSet &m) {
        EXPECT_EQ(m.findChild<QComboBox *>(QStringLiteral("cmb")), m.baudList);
        EXPECT_EQ(m.findChild<QPlainTextEdit *>(QStringLiteral("txt")), m.helpText);
        EXPECT_EQ(m.portNumber, 9);
        // Default-server mode: the boxes are disabled but still stored.
        EXPECT_FALSE(m.txtIP->isEnabled());
        m.txtIP->setText(QStringLiteral("10.1.2.3"));
        m.txtPort->setText(QStringLiteral("7000"));
        boxes.clear();
        m.setServerButton->click();
        // Found at 9600 after four rates without an answer.
        EXPECT_EQ(m.baudRate, 9600);
        EXPECT_EQ(modem.probesAnswered(), 1);
        EXPECT_GE(modem.probesIgnored(), 4);
        EXPECT_EQ(modem.commands(), QStringList{QStringLiteral("*setip:relay.example.net#115200@25688;")});
        EXPECT_EQ(boxes, QStringList{zx::Text(348)});
        // A 3-byte answer is a failure, and the boxes are stored all the same.
        modem.setServerAnswerBytes(3);
        boxes.clear();
        m.setServerButton->click();
        EXPECT_EQ(boxes, QStringList{zx::Text(349)});
    });
    EXPECT_EQ(after.STIP, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(after.STPORT, QStringLiteral("7000"));
    EXPECT_EQ(after.GPRSBT, 0);
}

TEST_F(ModemSetup, OwnServerNumberAndDns)
{
    zxpeer::SimModem modem(57600);
    modem.setNumber("1357");
    withModemWindow(
        modem,
        [&](frmGPRSSet &m) {
            EXPECT_TRUE(m.txtIP->isEnabled());
            EXPECT_EQ(m.txtIP->text(), QStringLiteral("srv.example.org"));
            chooseText(m.baudList, QStringLiteral("38400"));
            m.txtPort->setText(QStringLiteral("25601"));
            m.setServerButton->click();
            m.readNumberButton->click();
            EXPECT_EQ(m.txtBH->text(), QStringLiteral("1357"));
            // The DNS button: enabled by a text that is not blank, kept enabled.
            m.txtDNS->setText(QStringLiteral("   "));
            EXPECT_FALSE(m.setDnsButton->isEnabled());
            m.txtDNS->setText(QStringLiteral("8.8.4.4"));
            EXPECT_TRUE(m.setDnsButton->isEnabled());
            m.setDnsButton->click();
            // Boxes that would change the command are refused before anything is sent.
            boxes.clear();
            m.txtIP->setText(QStringLiteral("a;*setip:evil"));
            m.setServerButton->click();
            m.txtIP->setText(QStringLiteral("srv.example.org"));
            m.txtPort->setText(QStringLiteral("25601@1"));
            m.setServerButton->click();
            m.txtDNS->setText(QStringLiteral("x;y"));
            m.setDnsButton->click();
            EXPECT_EQ(boxes, (QStringList{zx::Own(zx::OwnText::HostInvalid), zx::Own(zx::OwnText::PortRange),
                                          zx::Text(351), zx::Own(zx::OwnText::HostInvalid)}));
        },
        [this](Frmst &) {
            project().editScreens()[size_t(project().currentScreen())].GPRSBT = 1;
            project().editScreens()[size_t(project().currentScreen())].STIP = QStringLiteral("srv.example.org");
        });
    EXPECT_EQ(modem.commands(), (QStringList{QStringLiteral("*setip:srv.example.org#38400@25601;"),
                                             QStringLiteral("%getnum"), QStringLiteral("*service:8.8.4.4;")}));
    // The Close button leaves the default server set.
    EXPECT_EQ(after.GPRSBT, 0);
}

TEST_F(ModemSetup, NoModemAndNoPort)
{
    zxpeer::SimModem modem(9600);
    modem.setSilent(true);
    withModemWindow(modem, [&](frmGPRSSet &m) {
        boxes.clear();
        m.readNumberButton->click();
        EXPECT_EQ(boxes, QStringList{zx::Text(347)});
        // A port that names no device: the port error, nothing else.
        m.portNumber = 0;
        boxes.clear();
        m.setServerButton->click();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.first(), zx::Text(926));
    });
}

// The window in each language, opened by its button of the screen
// parameters: what shows in Simplified Chinese shows in Traditional Chinese
// and English too, English without Chinese but for the fixed captions of the
// baud rate and the two server options; a modem that does not answer is said
// in the user's language.
TEST_F(ModemSetup, CaptionsAndMessagesInTheUsersLanguage)
{
    zxpeer::SimModem modem(9600);
    modem.setSilent(true);
    open();
    zx::WriteIni(QStringLiteral("Ports"), QStringLiteral("COM9"), modem.path());
    const int saved = zx::LanIndex;
    const auto restore = qScopeGuard([&] { zx::LanIndex = qint16(saved); });
    QList<Caption> captions[3];
    QStringList keys[3]; // title, Set, Close, the box of Read Number
    withParameters([&](Frmst &f) {
        choose(f.linkList, linkName(3));
        QTest::mouseClick(f.fGPRS, Qt::RightButton, Qt::ShiftModifier, QPoint(4, 4));
        for (int language : {0, 1, 2}) {
            zx::LanIndex = qint16(language);
            whenShown<frmGPRSSet>([&](frmGPRSSet &m) {
                chooseText(m.cmbComm, QStringLiteral("COM9"));
                captions[language] = windowCaptions(&m);
                keys[language] << m.windowTitle() << m.setServerButton->text() << m.closeButton->text();
                boxes.clear();
                m.readNumberButton->click();
                keys[language] << boxes.value(0);
                m.closeButton->click();
            });
            clickButton(f.modemSetupButtons[0]);
        }
    });
    ASSERT_FALSE(captions[0].isEmpty());
    for (int language : {1, 2})
        EXPECT_EQ(captionsMissing(captions[0], captions[language]).join(u'\n').toStdString(), "") << language;
    EXPECT_EQ(captionsInChinese(captions[2], {QStringLiteral("波特率："), QStringLiteral("使用厂家提供服务器"),
                                              QStringLiteral("使用自有服务器")})
                  .join(u'\n')
                  .toStdString(),
              "");
    EXPECT_EQ(keys[1].join(u'|').toStdString(), "GPRS模塊設置|設置|關閉|未找到模塊");
    EXPECT_EQ(keys[2].join(u'|').toStdString(), "GPRS Module Setup|Set|Close|Module not found");
}
