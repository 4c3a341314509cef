// Every item of every menu of the main window is drawn whole, in each
// language (switched through the Setup menu) and under the fonts a desktop's
// platform theme gives the program: Qt's default theme 9 pt, the GTK theme
// 10 pt on its own and a GNOME desktop's 11 pt, and larger desktop text, with
// and without the skin. The fonts are the program's own Chinese face at those
// sizes, so that the verdict does not hang on the faces a machine has; that
// face is narrower than GNOME's, and an item cut at GNOME's 11 pt is cut in
// it from 12 pt on.
#include "mainwin.h"
#include "menutexts.h"

#include "app/LinkType.h"
#include "platform/fonts.h"
#include "ui/main/skin.h"

#include <QApplication>
#include <QFile>

using namespace zx;
using zxtest::MainWin;

namespace {

class MenuTexts : public MainWin {
protected:
    QFont oldFont = QApplication::font();
    void TearDown() override
    {
        MainWin::TearDown();
        SkinH_Detach();
        QApplication::setFont(oldFont);
    }
};

TEST_F(MenuTexts, EveryItemIsDrawnWholeInEachLanguage)
{
    const struct Row {
        const char *theme;
        int points;
        bool skin;
    } rows[] = {
        {"default theme", 9, false},
        {"GTK theme", 10, false},
        {"GNOME desktop", 11, false},
        {"larger desktop text", 12, false},
        {"larger desktop text, skin", 12, true},
        {"large desktop text", 14, false},
    };
    // The serial link shows the Communication menu, the USB disk its own
    // menu, the relay module the relay send modes.
    const struct Link {
        const char *name;
        LinkType type;
    } links[] = {{"serial", LinkType::Rs232}, {"USB disk", LinkType::UsbDisk}, {"relay", LinkType::Relay}};
    for (const Row &row : rows) {
        QApplication::setFont(QFont(fonts::defaultChineseFace(), row.points));
        if (row.skin) {
            QFile sheet(QStringLiteral(":/skins/skinh.she"));
            ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
            const QString path = pf(QStringLiteral("skinh.she"));
            ASSERT_TRUE(zxtest::writeFile(path, sheet.readAll()));
            comm("Skin", path);
        }
        for (const Link &link : links) {
            SCOPED_TRACE(std::string(row.theme) + ", " + link.name + " link");
            LanIndex = 0;
            comm("CURLAN", QStringLiteral("0"));
            setLink(project().screen(0), link.type);
            open();
            w->show();
            ASSERT_EQ(!CurrentSkin().isEmpty(), row.skin);
            const QStringList cut = zxtest::cutMenuItemsInEachLanguage(*w);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
            w.reset();
            // The next window starts afresh: not with the project this one left.
            QFile::remove(lastLed());
            loadConfig();
        }
        SkinH_Detach();
        comm("Skin", QString());
    }
}

} // namespace
