// The configuration windows opened from the main window, and what the
// window does after a parameter save.
#include "ui/main/frmMain.h"

#include "config/RelayEntry.h"

#include "app/LinkType.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "config/Frmst.h"
#include "config/frmCKZD.h"
#include "config/frmClose.h"
#include "config/frmbr.h"
#include "config/frmTime.h"
#include "platform/msgbox.h"
#include "project/TreeView.h"
#include "relay/frmGPRSN.h"
#include "ui/panels/AreaPanels.h"
#include "ui/panels/ColourLists.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>

using namespace zx;

namespace {

// A control of a property panel and the caption label in front of it.
QList<QWidget *> withCaption(QWidget *panel, const char *name)
{
    QList<QWidget *> out;
    if (!panel)
        return out;
    const QString n = QString::fromLatin1(name);
    if (auto *w = panel->findChild<QWidget *>(n))
        out << w;
    if (auto *w = panel->findChild<QWidget *>(QStringLiteral("cap_") + n))
        out << w;
    return out;
}
} // namespace

void frmMain::openScreenParameters()
{
    Frmst f(*m_configAccess, this);
    f.exec();
}

void frmMain::openBrightness()
{
    frmbr d(model, this);
    d.exec();
}

void frmMain::openTimedPower()
{
    frmClose d(model, this);
    d.exec();
}

void frmMain::openSerialDiagnosis()
{
    frmCKZD d(model, this);
    d.exec();
}

void frmMain::openTimeWindow() { config::showTimeWindow(model, this); }

void frmMain::grabConfigWindow(const QString &which, const QString &png)
{
    // The picture is taken from inside the modal window's own event loop.
    auto ok = std::make_shared<bool>(false);
    QTimer::singleShot(800, this, [png, ok] {
        if (QWidget *d = QApplication::activeModalWidget()) {
            *ok = d->grab().save(png);
            d->close();
        }
    });
    m_closeAccepted = true;
    if (which == QLatin1String("legacyrelay")) {
        // A window that does not block: the picture timer above takes and
        // closes it, this one ends the program afterwards.
        openRelayLegacy(0);
        QTimer::singleShot(1200, this, [ok] { QCoreApplication::exit(*ok ? 0 : 1); });
        return;
    }
    if (which == QLatin1String("params"))
        openScreenParameters();
    else if (which == QLatin1String("brightness"))
        openBrightness();
    else if (which == QLatin1String("power"))
        openTimedPower();
    else if (which == QLatin1String("diagnosis"))
        openSerialDiagnosis();
    else if (which == QLatin1String("gprsmodule")) {
        if (zx::config::RelayEntry *entry = zx::config::relayEntry())
            entry->openGprsSetup(this);
    }
    else if (which == QLatin1String("relay"))
        showRelayForPicture();
    QCoreApplication::exit(*ok ? 0 : 1);
}

void frmMain::TrimPanelsForCard(qint16 type, bool afterSave)
{
    // The content panels as a press on an area leaves them.
    if (auto *areas = findChild<zx::panels::AreaPanels *>())
        areas->TrimForCard(type);
    auto named = [this](int k, const char *name) { return withCaption(k < propertyPanels.size() ? propertyPanels[k] : nullptr, name); };
    // Digital clock: font size, bold and italic; after a load also its
    // colour lists (card 80 leaves them as they are). The italic box, which
    // the panel keeps hidden, is shown only by a parameter save.
    for (QWidget *w : named(4, "TimeFntSize"))
        w->setEnabled(type != 17);
    for (QWidget *w : named(4, "chkTB"))
        w->setVisible(type != 17);
    for (QWidget *w : named(4, "chkTI"))
        if (afterSave || type == 17)
            w->setVisible(type != 17);
    if (!afterSave && type != 80)
        for (const char *n : {"cmb9", "cmb10"})
            for (QWidget *w : named(4, n))
                w->setEnabled(type != 17);
    // Timed play needs a card with a clock.
    for (QWidget *w : named(0, "op2"))
        w->setEnabled(type != 80);
}

void frmMain::showRelayForPicture()
{
    // A relay screen whose server is a closed port on this machine: the window
    // shows its controls without a connection, and the refused connection's
    // message is not shown.
    ScreenRecord &s = model.currentScreenRecord();
    setLink(s, LinkType::Relay);
    s.GPRSBT = 1;
    s.STIP = QStringLiteral("127.0.0.1");
    s.STPORT = QStringLiteral("1");
    Gp2CardTypes = {s.CurType};
    zx::setMsgHandler([](const zx::MsgRequest &) { return zx::MsgResult::Ok; });
    openRelay(0);
    if (relayWindow) {
        QEventLoop loop;
        connect(relayWindow.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    zx::setMsgHandler({});
}

void frmMain::AdaptAfterParameterSave(int step, const QString &screenType)
{
    const ScreenRecord &s = model.currentScreenRecord();
    const qint16 type = s.CurType;
    if (step == 1) {
        TrimPanelsForCard(type, true);
        return;
    }
    // Edit menu: entries 8 (time), 9 (timer), 10 (lunar), 13 and 14..17 (moves).
    auto &menu = editActions;
    if (menu.size() >= 18) {
        menu[8]->setVisible(true);
        for (int i : {9, 10, 13, 14, 15, 16, 17})
            menu[i]->setVisible(type != 17);
    }
    // Entrance-effect lists.
    fillEffectLists(type);
    // Program border heights.
    if (QComboBox *hbg = list(zx::ui::PanelList::ProgramBorderHeight)) {
        const QSignalBlocker block(hbg);
        hbg->clear();
        for (int i = 1; i <= (type == 17 ? 4 : 8); ++i)
            hbg->addItem(QString::number(i));
    }
    // Bounds of program 0 of the current screen.
    if (!model.currentScreenRecord().Programs.isEmpty() && model.canvas) {
        ProgramRecord &p0 = model.currentScreenRecord().Programs[0];
        p0.InnerLeft = 0;
        p0.InnerTop = 0;
        p0.InnerRight = qint16(model.canvas->width());
        p0.InnerBottom = qint16(model.canvas->height());
    }
    // Colour lists by the screen type chosen here.
    if (const int mode = int(OptionItems(3).indexOf(screenType)); mode >= 0)
        zx::panels::UpdateColorCombox([this](zx::ui::PanelList id) { return list(id); }, mode);
    // Send-mode menus.
    sendCurrentScreenAction->setChecked(false);
    sendAllScreensAction->setChecked(false);
    broadcastAction->setChecked(false);
    const bool broadcast = isLink(s, LinkType::Network) && Settings.Scs == 1;
    broadcastAction->setEnabled(broadcast);
    if (!broadcast && Settings.SendMode == 2)
        Settings.SendMode = 0;
    const bool multi = Settings.Scs > 1;
    sendAllScreensAction->setEnabled(multi);
    if (!multi && Settings.SendMode == 1)
        Settings.SendMode = 0;
    if (!broadcast && !multi)
        Settings.SendMode = 0;
    (Settings.SendMode == 1 ? sendAllScreensAction : Settings.SendMode == 2 ? broadcastAction : sendCurrentScreenAction)
        ->setChecked(true);
    // Select a tree node.
    if (model.tree) {
        TreeNode *n = model.tree->Count() >= 2 ? model.tree->Item(2) : model.tree->Item(1);
        model.select(n);
    }
    // Card type 80 offers five effects only.
    if (type == 80 && !m_effectLists.isEmpty() && m_effectLists[0]
        && m_effectLists[0]->count() != 5) {
        const QStringList names = OptionItems(30);
        for (QComboBox *box : std::as_const(m_effectLists)) {
            if (!box)
                continue;
            const QSignalBlocker block(box);
            box->clear();
            for (int p : {0, 16, 17, 18, 19})
                if (p < names.size())
                    box->addItem(names[p]);
        }
    }
}

