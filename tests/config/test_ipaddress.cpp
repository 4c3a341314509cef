// The four-field address box and the adapter choice.
#include "configfixture.h"
#include "config/frmIPSelect.h"
#include "config/frmNet.h"
#include "config/ucIPAddress.h"

#include <QComboBox>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTest>

using namespace zxtest;

namespace {

// Reads the four field texts in order, for comparison with what the box shows.
QStringList fields(const ucIPAddress &b)
{
    QStringList f;
    for (int i = 0; i < 4; ++i)
        f << b.field(i)->text();
    return f;
}

TEST_F(ConfigTest, AddressBoxShowsAndKeepsTheText)
{
    ucIPAddress b;
    struct Case {
        const char *text;
        QStringList shown;
    } cases[] = {
        {"172.16.1.20", {"172", "16", "1", "20"}},
        {"", {"0", "0", "0", "0"}},
        {"10.0.300.1", {"10", "0", "0", "1"}},
        {"1.2.3", {"0", "0", "0", "0"}},
        {"07.x.1.255", {"7", "0", "1", "255"}},
    };
    for (const Case &c : cases) {
        b.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(fields(b), c.shown) << c.text;
        EXPECT_EQ(b.Text(), QString::fromLatin1(c.text)) << c.text;
    }
    // Values above 255 give 0, and spaces and a leading zero are accepted.
    EXPECT_EQ(ucIPAddress::OctetValue(QStringLiteral("256")), 0);
    EXPECT_EQ(ucIPAddress::OctetValue(QStringLiteral(" 07 ")), 7);
}

TEST_F(ConfigTest, AddressBoxKeys)
{
    QWidget top;
    auto *b = new ucIPAddress(&top);
    top.show();
    // Focus only moves and key clicks only land in an active window, so the test waits for
    // activation first.
    QApplication::setActiveWindow(&top);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    b->setText(QStringLiteral("0.0.0.0"));
    QLineEdit *f0 = b->field(0), *f1 = b->field(1), *f2 = b->field(2), *f3 = b->field(3);

    // Three digits move on when the third key is released.
    f0->setFocus();
    f0->clear();
    QTest::keyClicks(f0, QStringLiteral("19"));
    EXPECT_TRUE(f0->hasFocus());
    // "19" keeps focus in the first field; the third digit, 2, completes "192" and moves focus on.
    QTest::keyClick(f0, Qt::Key_2);
    EXPECT_TRUE(f1->hasFocus());
    EXPECT_EQ(b->Text(), QStringLiteral("192.0.0.0"));

    // "." moves on at once and is never typed; letters are dropped.
    f1->clear();
    QTest::keyClicks(f1, QStringLiteral("1a6."));
    EXPECT_TRUE(f2->hasFocus());
    EXPECT_EQ(f1->text(), QStringLiteral("16"));
    f3->setFocus();
    f3->clear();
    QTest::keyClicks(f3, QStringLiteral("2.0"));
    EXPECT_EQ(f3->text(), QStringLiteral("20"));
    EXPECT_TRUE(f3->hasFocus());

    // Values above 255 become 0 on release, and a 0 is selected for the next digit.
    f2->setFocus();
    f2->selectAll();
    // 300 is above 255, so the field turns to "0" and keeps focus with the 0 selected.
    QTest::keyClicks(f2, QStringLiteral("300"));
    EXPECT_EQ(f2->text(), QStringLiteral("0"));
    EXPECT_TRUE(f2->hasFocus());
    EXPECT_EQ(f2->selectedText(), QStringLiteral("0"));
    // The text is 192 from the first field, 16 from the second, the reset 0 and the 20 typed
    // earlier.
    EXPECT_EQ(b->Text(), QStringLiteral("192.16.0.20"));

    // Backspace empties a field and goes back; the text keeps the empty part.
    f2->selectAll();
    QTest::keyClick(f2, Qt::Key_Backspace);
    EXPECT_TRUE(f1->hasFocus());
    // The emptied third field stays as an empty part between the dots.
    EXPECT_EQ(b->Text(), QStringLiteral("192.16..20"));

    // Arrows at the ends of a field move between fields.
    f1->setCursorPosition(f1->text().size());
    f1->deselect();
    QTest::keyClick(f1, Qt::Key_Right);
    EXPECT_TRUE(f2->hasFocus());
    f2->deselect();
    f2->setCursorPosition(0);
    QTest::keyClick(f2, Qt::Key_Left);
    EXPECT_TRUE(f1->hasFocus());
}

TEST_F(ConfigTest, AddressBoxLocks)
{
    ucIPAddress b;
    // Disable() with no argument locks the first three fields, so lockedCount is 3.
    // setEnabledState(true) then enables only the unlocked last field, until Disable(0) clears the
    // locks.
    b.Disable();
    EXPECT_EQ(b.lockedCount(), 3);
    auto enabled = [&] {
        QList<bool> e;
        for (int i = 0; i < 4; ++i)
            e << b.field(i)->isEnabled();
        return e;
    };
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, true}));
    b.setEnabledState(false);
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false}));
    b.setEnabledState(true);
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, true}));
    b.Disable(0);
    b.setEnabledState(true);
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true, true}));
}

TEST_F(ConfigTest, AdapterChoiceGivesTheChosenSubnetsBroadcast)
{
    struct Case {
        const char *table;
        int pick;
        const char *broadcast, *entry;
    } cases[] = {
        {"172.16.1.23,255.255.255.0|10.0.0.5,255.0.0.0", 0, "172.16.1.255", "172.16.1.23,255.255.255.0"},
        {"172.16.1.23,255.255.255.0|10.0.0.5,255.0.0.0", 1, "10.255.255.255", "10.0.0.5,255.0.0.0"},
        {"10.0.0.5,255.0.0.0|172.16.5.9,255.255.240.0", 1, "172.16.15.255", "172.16.5.9,255.255.240.0"},
        {"10.0.0.5,255.0.0.0|10.1.2.3,255.255.255.255", 1, "10.1.2.3", "10.1.2.3,255.255.255.255"},
    };
    for (const Case &c : cases) {
        frmIPSelect w(QString::fromLatin1(c.table));
        w.show();
        ASSERT_EQ(w.addressList->count(), 2);
        EXPECT_EQ(w.addressList->currentIndex(), 0);
        // The list shows only the address part of each table entry.
        EXPECT_EQ(w.addressList->itemText(1), QString::fromLatin1(c.table).section(u'|', 1).section(u',', 0, 0));
        // No way out but OK.
        w.close();
        EXPECT_TRUE(w.isVisible());
        w.addressList->setCurrentIndex(c.pick);
        w.okButton->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(zx::SubnetBroadcast, QString::fromLatin1(c.broadcast));
        EXPECT_EQ(frmNet::strComputerIP, QString::fromLatin1(c.entry));
    }
}

TEST_F(ConfigTest, AdapterChoiceListsTheMachinesOwnAddresses)
{
    zx::net::setLocalAddressSource({}); // the real interfaces
    QStringList expected;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry &e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && e.ip().toString() != QLatin1String("127.0.0.1"))
                expected << e.ip().toString();
    frmIPSelect w(zx::GetLocalIpTable());
    QStringList listed;
    for (int i = 0; i < w.addressList->count(); ++i)
        listed << w.addressList->itemText(i);
    expected.sort();
    listed.sort();
    EXPECT_EQ(listed, expected);
}

} // namespace
