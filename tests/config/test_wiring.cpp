// The windows as the user reaches them from the main window: the USB-disk
// menu, the USB-disk send, and the adapter choice of the network search.
#include "configfixture.h"
#include "common/useractions.h"
#include "project/ProjectModel.h"
#include "config/frmCHGIP.h"
#include "config/frmIPSelect.h"
#include "config/frmNet.h"
#include "config/frmTime.h"
#include "config/ucIPAddress.h"
#include "peers/CommUiDoubles.h"
#include "peers/NetCard.h"
#include "ui_main/mainwin.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QComboBox>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>

using namespace zxtest;
using namespace zx;

namespace {

// The main window is driven through its menus, with removable disks narrowed to a temporary "usb"
// folder and the export folder cleared so that every test picks it afresh.
class Wiring : public MainWin {
protected:
    QString usb;
    void SetUp() override
    {
        MainWin::SetUp();
        usb = pf(QStringLiteral("usb"));
        QDir().mkpath(usb);
        zx::ExportFolder.clear();
        // The only removable disk reported is the test folder.
        zx::comm::setRemovableMountSource([this] { return QStringList{usb}; });
    }
    void TearDown() override
    {
        // The picker scope goes first, so the main window's CommUi is back in place before
        // MainWin's teardown; the global overrides are then reset so later tests do not inherit
        // them.
        pickerScope.reset();
        MainWin::TearDown();
        zx::comm::setRemovableMountSource({});
        zx::net::setLocalAddressSource({});
        zx::Endpoints() = zx::CardEndpoints{};
        zx::ExportFolder.clear();
    }
    // The folder dialog answers with the USB disk; the rest is the main window's.
    struct UsbPicker : zxpeer::ForwardingCommUi {
        QString folder;
        UsbPicker(zx::comm::CommUi &window, const QString &usb) : ForwardingCommUi(window), folder(usb) {}
        QString browseFolder(const QString &) override { return folder; }
    };
    std::unique_ptr<UsbPicker> picker;
    // While it exists, commUi() returns the picker; it must be released before the picker itself.
    std::unique_ptr<zxpeer::CommUiScope> pickerScope;
    // Call it after open(), because it wraps whatever commUi() returns at that moment.
    void pickUsbFolder()
    {
        picker = std::make_unique<UsbPicker>(zx::comm::commUi(), usb);
        pickerScope = std::make_unique<zxpeer::CommUiScope>(*picker);
    }
    QByteArray file(const char *name) const { return readFile(usb + u'/' + QLatin1String(name)); }
};

TEST_F(Wiring, UsbDiskMenuItemsOpenTheSettingsWindow)
{
    open();
    pickUsbFolder();
    // All four menu items open the same frmTime; each pass sets fixed brightness 12 and saves, so
    // each pass rewrites ConRom.
    for (QAction *item : {zxtest::actionNamed(*w, "mnu_s_u_set_js"), zxtest::actionNamed(*w, "mnu_s_u_set_kgj"), zxtest::actionNamed(*w, "mnu_s_u_set_ld"), zxtest::actionNamed(*w, "mnu_s_u_set_dp")}) {
        bool shown = false;
        // Arms a callback for the next frmTime that appears; it runs while trigger() is still in
        // progress.
        whenShown<frmTime>([&](frmTime *t) {
            shown = t->parentWidget() == w.get();
            t->brightnessCheck->setChecked(true);
            t->manualLevelOption->setChecked(true);
            t->levelSlider->setValue(12);
            t->saveButton->click();
        });
        boxes.clear();
        item->trigger();
        EXPECT_TRUE(shown) << item->text().toStdString();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("文件保存为 ") + usb + QStringLiteral("/ConRom")});
    }
    // The brightness block starts at 16 + 1 + 47 = 64, the same offset the send cases use for
    // fixed brightness.
    EXPECT_EQ(file("ConRom"), QByteArray(16, '\0') + hex("01") + QByteArray(47, '\0')
                                  + hex("01 00 BF FF FF FF FF FF FF FF FF FF FF FF FF FF") + hex("0C"));
    EXPECT_EQ(project().screen(0).BR, 1);
}

TEST_F(Wiring, UsbDiskSendAsksForTheSettingsAndWritesConRomBesideLedRom)
{
    // ZDKJ1 = 1 gives the record a setting, so the send opens the settings window before writing.
    project().screen(0).Type = 4; // USB disk
    project().screen(0).ZDKJ1 = 1;
    open();
    pickUsbFolder();
    addProgramWith({7});

    QString closeText;
    // Sets the clock back 1:30 (direction index 1), sets pair 1 to 20:00 on and 06:00 off, and
    // sets manual brightness to 16.
    whenShown<frmTime>([&](frmTime *t) {
        closeText = t->closeButton->text();
        t->clockCheck->setChecked(true);
        t->shiftOption->setChecked(true);
        t->directionList->setCurrentIndex(1);
        t->shiftHoursBox->setValue(1);
        t->shiftMinutesBox->setValue(30);
        t->on1Time->setTime(QTime(20, 0));
        t->off1Time->setTime(QTime(6, 0));
        t->brightnessCheck->setChecked(true);
        t->manualLevelOption->setChecked(true);
        t->levelSlider->setValue(16);
        t->saveButton->click();
    });
    boxes.clear();
    zxtest::actionNamed(*w, "mnu_s_u_s")->trigger();
    EXPECT_EQ(closeText, QStringLiteral("清除设置"));
    // The clock set back 1:30, pair 1 over midnight (06:00 off, 20:00 on), full brightness.
    EXPECT_EQ(file("ConRom"), hex("02 01 00 00 00 00 00 00 00 00 00 00 00 00 01 1E")
                                  + hex("01 06 00 14 00 FF FF FF FF 04") + QByteArray(38, '\0')
                                  + hex("01 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF") + hex("0C"));
    EXPECT_GT(file("LedRom").size(), 64);
    // Only the program image reports its file during a send.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("文件保存为 ") + usb + QStringLiteral("/LedRom")});
    EXPECT_EQ(IsSending, 0);

    // Clearing the settings from the send: the next send no longer asks.
    whenShown<frmTime>([](frmTime *t) { t->closeButton->click(); });
    zxtest::actionNamed(*w, "mnu_s_u_s")->trigger();
    EXPECT_EQ(project().screen(0).ZDKJ1, 0);
    bool shownAgain = false;
    // QPointer lets the watcher be deleted after the send whether or not it has fired, so it
    // cannot catch a window in a later step.
    QPointer<QTimer> watch = whenShown<frmTime>([&](frmTime *t) {
        shownAgain = true;
        t->closeButton->click();
    });
    zxtest::actionNamed(*w, "mnu_s_u_s")->trigger();
    EXPECT_FALSE(shownAgain);
    delete watch.data();

    // Any one setting alone asks for the window, whose Save writes ConRom
    // beside LedRom with that setting; none asks nothing and writes no ConRom.
    // ConRom with nothing set: 16 zero bytes, 1, 47 zero bytes, brightness
    // off (01 01 then 14 x FF), dot frequency 8MHz (0C).
    const QByteArray plain = QByteArray(16, '\0') + hex("01") + QByteArray(47, '\0')
                             + hex("01 01 FF FF FF FF FF FF FF FF FF FF FF FF FF FF") + hex("0C");
    const struct {
        const char *what;
        std::function<void(ScreenRecord &)> set;
        // Each case's bytes replace the same number of bytes in plain at this offset; "dot
        // frequency 3MHz", for example, turns byte 80 from 0C into 04.
        int at;           // where the setting shows in ConRom (-1: no window, no ConRom)
        const char *bytes;
    } cases[] = {
        {"none", [](ScreenRecord &) {}, -1, ""},
        {"dot frequency 3MHz", [](ScreenRecord &r) { r.LedSM = 2.0f; }, 80, "04"},
        {"first pair, 7:00 to 12:00", [](ScreenRecord &r) { r.ZDKJ1 = 1; }, 16, "01 07 00 0C 00 FF FF FF FF 08"},
        {"second pair alone, 14:00 to 22:00", [](ScreenRecord &r) { r.ZDKJ2 = 1; }, 16, "01 0E 00 16 00 FF FF FF FF 08"},
        {"clock set back 2:15",
         [](ScreenRecord &r) {
             r.TJS = 1;
             r.TBZ = 1;
             r.TSX = 1;
             r.TH = 2;
             r.TS = 15;
         },
         0, "02 01 00 00 00 00 00 00 00 00 00 00 00 00 02 0F"},
        {"fixed brightness 12",
         [](ScreenRecord &r) {
             r.BR = 1;
             r.STRBR = QStringLiteral("12");
         },
         64, "01 00 BF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The record is reset every time, so only the case's own setting is present; the emptied
        // times fall back to the defaults that the pair cases expect.
        ScreenRecord &r = project().screen(0);
        r.LedSM = 7.0f;
        r.ZDKJ1 = r.ZDKJ2 = r.TJS = r.BR = 0;
        r.KJSJ1 = r.GJSJ1 = r.KJSJ2 = r.GJSJ2 = r.STRBR = QString();
        c.set(r);
        // Both files are removed so that file() reflects this send alone; in the "none" case the
        // missing ConRom reads as empty, equal to the empty expected value.
        QFile::remove(usb + QStringLiteral("/ConRom"));
        QFile::remove(usb + QStringLiteral("/LedRom"));
        bool shown = false;
        QPointer<QTimer> save = whenShown<frmTime>([&](frmTime *t) {
            shown = true;
            t->saveButton->click();
        });
        zxtest::actionNamed(*w, "mnu_s_u_s")->trigger();
        delete save.data();
        EXPECT_EQ(shown, c.at >= 0);
        EXPECT_GT(file("LedRom").size(), 64);
        QByteArray expected;
        if (c.at >= 0) {
            expected = plain;
            const QByteArray setting = hex(c.bytes);
            expected.replace(c.at, setting.size(), setting);
        }
        // Compared as hex text, so a failure prints readable bytes.
        EXPECT_EQ(file("ConRom").toHex(' '), expected.toHex(' '));
    }
}

TEST_F(Wiring, NetworkSearchAsksForTheAdapterOnAPcWithSeveralAddresses)
{
    zxpeer::NetCard card;
    // listen() returns 0 when it cannot bind, and the assert stops the test there.
    const quint16 port = card.listen(QStringLiteral("127.0.0.10"));
    ASSERT_NE(port, 0);
    card.start();
    zxpeer::SearchAnswer a;
    // The card answers the search probe with a default SearchAnswer, so the search lists exactly
    // one card.
    card.setProbeAnswers({a.bytes()});
    zx::Endpoints().commandPort = QString::number(port);
    zx::Endpoints().searchTarget = QStringLiteral("127.0.0.10");
    zx::Endpoints().searchPort = QStringLiteral("0");
    zx::net::setLocalAddressSource([] {
        return QList<zx::net::LocalAddress>{{0x7F000009u, 0xFFFFFFFFu}, {0x7F00000Au, 0xFFFFFFFFu}};
    });
    zx::comm::setPingOverride([](const QString &) { return false; });
    open();
    // The search edits the editing copies, so the settings are copied and a screen edit is begun
    // before it opens.
    EditSettings = Settings;
    project().beginScreenEdit();
    project().editScreens()[0].NMODE = 2;

    QStringList offered;
    whenShown<frmNet>([&](frmNet *net) {
        net->cmdFind->click();
        // Advances the fake clock until the Find button is enabled again, which marks the end of
        // the search.
        ASSERT_TRUE(zxpeer::passTimeUntil(fakeMs, [&] { return net->cmdFind->isEnabled(); }));
        ASSERT_EQ(net->cardList->topLevelItemCount(), 1);
        QTreeWidgetItem *row = net->cardList->topLevelItem(0);
        clickItem(net->cardList, row);
        whenShown<frmIPSelect>([&](frmIPSelect *s) {
            for (int i = 0; i < s->addressList->count(); ++i)
                offered << s->addressList->itemText(i);
            chooseRow(s->addressList, 1);
            whenShown<frmCHGIP>([](frmCHGIP *d) {
                d->txtIP->setText(QStringLiteral("127.0.0.21"));
                d->saveButton->click();
            });
            s->okButton->click();
        });
        net->modifyButton->click();
        net->okButton->click();
    });
    zx::config::ShowNetworkSearch(w->model, w.get());
    EXPECT_EQ(offered, (QStringList{QStringLiteral("127.0.0.9"), QStringLiteral("127.0.0.10")}));
    // The chosen adapter becomes the broadcast target and is stored as "address,mask".
    EXPECT_EQ(zx::SubnetBroadcast, QStringLiteral("127.0.0.10"));
    EXPECT_EQ(frmNet::strComputerIP, QStringLiteral("127.0.0.10,255.255.255.255"));
    // The frame went to the chosen adapter's broadcast, where the card answered.
    ASSERT_TRUE(card.waitConfigFrames(1, zxtest::kEventWait));
    EXPECT_EQ(card.configFrames().first().mid(14, 4), hex("7F 00 00 15"));
    EXPECT_EQ(project().editScreens()[0].STIP, QStringLiteral("127.0.0.21"));
}

} // namespace
