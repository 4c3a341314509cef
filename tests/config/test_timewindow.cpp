// The USB-disk settings window: what it shows of a screen's record, how its
// controls follow the ticks, and the ConRom it writes.
#include "configfixture.h"
#include "config/frmTime.h"
#include <QTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>

using namespace zxtest;

namespace {

// The record starts with fixed power times and LedSM 7.0, and the export folder points at a
// temporary "usb" folder, so every save writes ConRom there.
class TimeWindow : public ConfigTest {
protected:
    std::unique_ptr<frmTime> w;
    QString usb;

    void SetUp() override
    {
        ConfigTest::SetUp();
        // 7.0 is shown as 8MHz, and it is the value that clearing the settings restores.
        screen().LedSM = 7.0f;
        // Pair 1 is 7:00 to 12:00 and pair 2 is 14:00 to 22:00; the pickers show these times and
        // the ConRom checks expect them.
        screen().KJSJ1 = QStringLiteral("7:00");
        screen().GJSJ1 = QStringLiteral("12:00");
        screen().KJSJ2 = QStringLiteral("14:00");
        screen().GJSJ2 = QStringLiteral("22:00");
        // The folder sits in the fixture's temporary directory and is created now, because a save
        // fails if it is missing.
        usb = dir.path() + QStringLiteral("/usb");
        QDir().mkpath(usb);
        zx::ExportFolder = usb;
    }
    void TearDown() override
    {
        w.reset();
        ConfigTest::TearDown();
    }
    frmTime &open()
    {
        // Form_Load reads the current screen record, so record changes must be made before open();
        // each call replaces the previous window.
        w = std::make_unique<frmTime>(project());
        w->Form_Load();
        w->show();
        return *w;
    }
    // Reads ConRom from the USB folder; a missing file reads as empty, which the failed-write test
    // relies on.
    QByteArray conRom() const { return readFile(usb + QStringLiteral("/ConRom")); }
    // Renders each schedule row as "time/level", for example "07:00/16".
    static QStringList rows(const frmTime &t)
    {
        QStringList r;
        for (int i = 0; i < t.scheduleList->topLevelItemCount(); ++i)
            r << t.scheduleList->topLevelItem(i)->text(0) + u'/' + t.scheduleList->topLevelItem(i)->text(1);
        return r;
    }
};

TEST_F(TimeWindow, AScreenWithoutSettings)
{
    // Left empty, the second on-time shows as 14:00, and that value is also written back into the
    // record (checked below).
    screen().KJSJ2.clear(); // an empty time gets its default, stored in the record
    frmTime &t = open();
    EXPECT_FALSE(t.clockCheck->isChecked());
    EXPECT_FALSE(t.clockFrame->isEnabled());
    EXPECT_TRUE(t.fixedTimeOption->isChecked());
    EXPECT_FALSE(t.power1Check->isChecked());
    EXPECT_FALSE(t.power2Check->isChecked());
    // None of the four pickers is enabled, because neither power pair is ticked.
    const QTimeEdit *pickers[] = {t.on1Time, t.off1Time, t.on2Time, t.off2Time};
    const QTime times[] = {QTime(7, 0), QTime(12, 0), QTime(14, 0), QTime(22, 0)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pickers[i]->time(), times[i]) << i;
        EXPECT_FALSE(pickers[i]->isEnabled()) << i;
    }
    EXPECT_EQ(screen().KJSJ2, QStringLiteral("14:00"));
    EXPECT_FALSE(t.brightnessCheck->isChecked());
    EXPECT_FALSE(t.brightnessFrame->isEnabled());
    EXPECT_EQ(t.dotFrequencyList->currentText(), QStringLiteral("8MHz"));
    // The renamed lists are found by their object names.
    EXPECT_EQ(t.findChild<QTreeWidget *>(QStringLiteral("lv")), t.scheduleList);
    EXPECT_EQ(t.findChild<QComboBox *>(QStringLiteral("cmbDP")), t.dotFrequencyList);
    EXPECT_EQ(t.closeButton->text(), QStringLiteral("关闭"));
    EXPECT_EQ(t.windowTitle(), QStringLiteral("配置"));

    // Ticking brightness leaves both modes unchosen; each mode sets its controls.
    t.brightnessCheck->setChecked(true);
    EXPECT_TRUE(t.brightnessFrame->isEnabled());
    EXPECT_FALSE(t.manualLevelOption->isChecked());
    EXPECT_FALSE(t.scheduleOption->isChecked());
    EXPECT_FALSE(t.scheduleList->isEnabled());
    t.scheduleOption->setChecked(true);
    EXPECT_TRUE(t.addRowButton->isEnabled());
    t.manualLevelOption->setChecked(true);
    EXPECT_FALSE(t.addRowButton->isEnabled());
    EXPECT_TRUE(t.levelSlider->isEnabled());
    // The correction switches between its fixed time and its shift.
    t.clockCheck->setChecked(true);
    EXPECT_TRUE(t.fixedTimeOption->isChecked());
    EXPECT_TRUE(t.fixedTimePicker->isEnabled());
    EXPECT_FALSE(t.shiftHoursBox->isEnabled());
    t.shiftOption->setChecked(true);
    EXPECT_FALSE(t.fixedTimePicker->isEnabled());
    EXPECT_TRUE(t.directionList->isEnabled());
    // Power pair 1 enables only its own two pickers.
    t.power1Check->setChecked(true);
    EXPECT_TRUE(t.on1Time->isEnabled());
    EXPECT_FALSE(t.on2Time->isEnabled());
}

TEST_F(TimeWindow, StoredChoicesComeBack)
{
    // As the checks below read them: TJS ticks the correction, TBZ = 1 chooses the shift, TSX = 1
    // shows "-", TH and TS give hours and minutes, and ZDKJ2 enables pair 2 alone.
    screen().TJS = 1;
    screen().TBZ = 1;
    screen().TSX = 1;
    screen().TH = 2;
    screen().TS = 15;
    // BR = 2 chooses the schedule, and STRBR lists rows as "h:m,level" joined by "|"; "7:0" comes
    // back as 07:00.
    screen().BR = 2;
    screen().STRBR = QStringLiteral("7:0,16|18:30,8");
    screen().ZDKJ2 = 1;
    screen().LedSM = 3.0f;
    frmTime &t = open();
    EXPECT_TRUE(t.clockCheck->isChecked());
    EXPECT_TRUE(t.shiftOption->isChecked());
    EXPECT_EQ(t.directionList->currentText(), QStringLiteral("-"));
    EXPECT_EQ(t.shiftHoursBox->value(), 2);
    EXPECT_EQ(t.shiftMinutesBox->value(), 15);
    EXPECT_TRUE(t.scheduleOption->isChecked());
    EXPECT_EQ(rows(t), (QStringList{QStringLiteral("07:00/16"), QStringLiteral("18:30/8")}));
    EXPECT_TRUE(t.on2Time->isEnabled());
    EXPECT_FALSE(t.on1Time->isEnabled());
    // The list index follows LedSM: 3.0 selects index 3, and saving index 2 stores 2.0.
    EXPECT_EQ(t.dotFrequencyList->currentIndex(), 3);

    // A fixed time in the past shows the current time; one still ahead shows itself.
    screen().TBZ = 0;
    screen().TT = QStringLiteral("2025-01-01 10:00:00");
    EXPECT_EQ(open().fixedTimePicker->dateTime().date(), fakeNow.date());
    screen().TT = QStringLiteral("2026-06-01 10:00:00");
    EXPECT_EQ(open().fixedTimePicker->dateTime(), QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    EXPECT_TRUE(w->fixedTimeOption->isChecked());
}

TEST_F(TimeWindow, SaveWritesConRomAndTheRecord)
{
    frmTime &t = open();
    t.power1Check->setChecked(true);
    t.power2Check->setChecked(true);
    t.brightnessCheck->setChecked(true);
    t.scheduleOption->setChecked(true);
    // The schedule rows come from the time picker and the slider; a fifth is refused.
    const QTime at[] = {QTime(7, 0), QTime(18, 30), QTime(20, 0), QTime(21, 0), QTime(22, 0)};
    const int level[] = {16, 8, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        t.startTimePicker->setTime(at[i]);
        t.levelSlider->setValue(level[i]);
        t.addRowButton->click();
    }
    EXPECT_EQ(t.scheduleList->topLevelItemCount(), 4);
    EXPECT_EQ(t.scheduleList->topLevelItem(0)->text(0), QStringLiteral("07:00:00"));
    t.scheduleList->topLevelItem(3)->setSelected(true);
    t.removeRowButton->click();
    t.scheduleList->topLevelItem(2)->setSelected(true);
    t.removeRowButton->click();
    t.dotFrequencyList->setCurrentIndex(2);
    t.saveButton->click();

    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("文件保存为 ") + QDir::toNativeSeparators(usb + QStringLiteral("/ConRom"))});
    // Both pairs 07:00-12:00 and 14:00-22:00, the schedule 07:00/16 and 18:30/8, 3MHz.
    EXPECT_EQ(conRom(), QByteArray(16, '\0') + hex("01 07 00 0C 00 0E 00 16 00 0A") + QByteArray(38, '\0')
                            + hex("01 01 07 00 FF 12 1E 7F FF FF FF FF FF FF FF FF") + hex("04"));
    EXPECT_EQ(screen().ZDKJ1, 1);
    EXPECT_EQ(screen().BR, 2);
    // The schedule is stored back as "h:m,level" without seconds, although its rows show seconds.
    EXPECT_EQ(screen().STRBR, QStringLiteral("7:0,16|18:30,8"));
    EXPECT_EQ(screen().LedSM, 2.0f);
}

TEST_F(TimeWindow, RefusedSavesChangeNothing)
{
    // The old content proves that a refused save does not overwrite the file.
    ASSERT_TRUE(writeFile(usb + QStringLiteral("/ConRom"), "old"));
    // The schedule chosen without rows.
    frmTime &t = open();
    t.brightnessCheck->setChecked(true);
    t.scheduleOption->setChecked(true);
    t.saveButton->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择要调亮的时间！")});
    EXPECT_TRUE(t.isVisible());

    // A year whose last three digits do not fit a byte: logged, nothing stored or written.
    boxes.clear();
    t.manualLevelOption->setChecked(true);
    t.power1Check->setChecked(true);
    t.clockCheck->setChecked(true);
    t.fixedTimePicker->setDateTime(QDateTime(QDate(2256, 1, 1), QTime(0, 0)));
    t.saveButton->click();
    EXPECT_TRUE(t.isVisible());
    // Power pair 1 and the manual level were ticked, yet the record keeps its zeros, because a
    // refused save stores nothing.
    EXPECT_EQ(screen().ZDKJ1, 0);
    EXPECT_EQ(screen().BR, 0);
    EXPECT_EQ(conRom(), QByteArray("old"));
    EXPECT_TRUE(readFile(zx::folder::inProgramFolder(QStringLiteral("Error.log"))).contains("045-"));
}

TEST_F(TimeWindow, AFailedWriteIsReportedNeverShownAsDone)
{
    struct Case {
        const char *what;
        std::function<void()> breakDisk;
    } cases[] = {
        {"removed disk", [this] { QDir(usb).removeRecursively(); }},
        {"ConRom that cannot be replaced", [this] {
             QDir().mkpath(usb);
             QDir().mkpath(usb + QStringLiteral("/ConRom/x"));
         }},
    };
    for (const Case &c : cases) {
        c.breakDisk();
        boxes.clear();
        frmTime &t = open();
        t.power1Check->setChecked(true);
        t.saveButton->click();
        // Exactly one message, and a failure one: the message about the saved file must never
        // appear when the write failed.
        ASSERT_EQ(boxes.size(), 1) << c.what;
        EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("失败"))) << c.what;
        EXPECT_FALSE(boxes.first().contains(QStringLiteral("文件保存为"))) << c.what;
        EXPECT_TRUE(readFile(usb + QStringLiteral("/ConRom")).isEmpty()) << c.what;
    }
    // No folder chosen: nothing is said.
    zx::ExportFolder.clear();
    boxes.clear();
    open().saveButton->click();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(TimeWindow, DuringASendCloseClearsTheSettings)
{
    // -1 marks a send in progress: the close button becomes a clearing button and saves stay
    // silent.
    zx::IsSending = -1;
    screen().ZDKJ1 = 1;
    screen().BR = 1;
    // With BR = 1, an STRBR of just "12" is the fixed level, which the slider shows.
    screen().STRBR = QStringLiteral("12");
    screen().TJS = 1;
    screen().LedSM = 4.0f;
    frmTime &t = open();
    EXPECT_EQ(t.closeButton->text(), QStringLiteral("清除设置"));
    EXPECT_EQ(t.levelSlider->value(), 12);
    // Saving during a send writes the file without a message.
    t.saveButton->click();
    EXPECT_TRUE(boxes.isEmpty());
    // The file is still written in full (81 bytes); the fixed-brightness block at offset 64
    // matches the wiring test's fixed-brightness-12 case.
    EXPECT_EQ(conRom().size(), 81);
    EXPECT_EQ(conRom().mid(64, 3), hex("01 00 BF"));

    // In English the button says so in English and clears all the same.
    zx::LanIndex = 2;
    frmTime &again = open();
    EXPECT_EQ(again.closeButton->text(), QStringLiteral("Clear Settings"));
    // A real mouse click rather than click(), so the button is reached through its press and
    // release.
    QTest::mouseClick(again.closeButton, Qt::LeftButton);
    // Restored right after the click so that later windows in the suite open in the default
    // language.
    zx::LanIndex = 0;
    EXPECT_FALSE(again.isVisible());
    // Clearing zeroes the switches and puts LedSM back to 7.0, so the record no longer counts as
    // having ConRom settings.
    EXPECT_EQ(screen().ZDKJ1, 0);
    EXPECT_EQ(screen().TJS, 0);
    EXPECT_EQ(screen().BR, 0);
    EXPECT_EQ(screen().LedSM, 7.0f);
    EXPECT_FALSE(zx::comm::screenHasConRomSettings(project().currentScreenRecord()));
}

} // namespace
