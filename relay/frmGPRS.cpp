// The legacy relay window: its construction, layout and showing.
#include "relay/frmGPRS.h"
#include "relay/frmGPRS_p.h"

#include "project/ProjectModel.h"
#include "app/LinkType.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "app/textids.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/objectnames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTcpSocket>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zx::relay {

// ---- the window --------------------------------------------------------------

frmGPRS::frmGPRS(LegacyHost &host, qint16 mode, QWidget *parent) : QDialog(parent), sdmd(mode), m_host(host)
{
    // An accepted close destroys the window, while cmdHide_Click only hides it and keeps it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *root = new QVBoxLayout(this);
    // The build order matters. buildButtons installs a filter on moduleList, and buildCommands
    // names the password buttons and hides a moduleList column. SetUI needs all their widgets.
    buildLists(root);
    lCount = new QLabel(this);
    root->addWidget(lCount);
    buildButtons(root);
    buildCommands(root);
    resize(900, 500);
    // This must come before SetUI and connectToServer, since both use the socket it creates.
    buildConnection();

    // Keys of other features of the relay server, written when missing.
    if (ReadIni(legacywin::kComm, QStringLiteral("City")).isEmpty())
        WriteIni(legacywin::kComm, QStringLiteral("City"), QStringLiteral("北京"));
    // SendDate: yesterday in the system's short date form, as the GBK file
    // can hold it under any locale (ASCII digits, no direction marks).
    if (ReadIni(legacywin::kComm, QStringLiteral("SendDate")).isEmpty())
        WriteIni(legacywin::kComm, QStringLiteral("SendDate"), ansi::shortDate(clock::now().date().addDays(-1)));
    // Any value that reads as 0, a missing key included, gets the default: 5 for JGYC and 20 for
    // JGLX.
    if (ToInt(ReadIni(legacywin::kComm, QStringLiteral("JGYC"))) == 0)
        WriteIni(legacywin::kComm, QStringLiteral("JGYC"), QStringLiteral("5"));
    if (ToInt(ReadIni(legacywin::kComm, QStringLiteral("JGLX"))) == 0)
        WriteIni(legacywin::kComm, QStringLiteral("JGLX"), QStringLiteral("20"));
    // Mode 0 titles the window for sending by group, and any other mode for adaptive size.
    setWindowTitle(Text(txt::RelaySendCaption) + QStringLiteral("---") +
        Text(sdmd == 0 ? txt::SendByGroup : txt::SendAdaptiveSize));
    // bShow is 1 while shown, 2 while hidden and 0 after close, and the disconnected handler warns
    // only when it is not 0.
    bShow = 1;
    // Every control except cmdConn starts disabled.
    SetUI(false);
    ShowCount();
    connectToServer();
}

// The package list and the module list with their select boxes.
void frmGPRS::buildLists(QVBoxLayout *root)
{
    auto *lists = new QHBoxLayout;
    packageList = new QTreeWidget(this);
    packageList->setHeaderLabels({Text(txt::PackageListTitle)});
    moduleList = new QTreeWidget(this);
    moduleList->setColumnCount(ColCount);
    QStringList titles;
    for (int k = 0; k < ColCount; ++k)
        titles << QString();
    // There is one title slot per column, and a 0 slot leaves that column's title empty.
    const int titleSlots[ColCount] = {txt::ModuleNameColumn, txt::ModuleStateColumn, txt::PackageNameColumn,
        txt::SendStateColumn, txt::SignalColumn, txt::ModuleCardType, txt::ModuleWidth, txt::ModuleHeight,
        txt::ModuleOE, txt::ModuleScanning, txt::ModuleColours, txt::ModuleRowOrder, 0, txt::ModulePolarity, 0};
    for (int k = 0; k < ColCount; ++k)
        titles[k] = titleSlots[k] ? Text(titleSlots[k]) : QString();
    moduleList->setHeaderLabels(titles);
    moduleList->setColumnHidden(ColBinding, true);
    moduleList->setColumnHidden(ColUpdated, true);
    // Without the expander margin, the modules show as a flat list.
    moduleList->setRootIsDecorated(false);
    // A click on a column title sorts the modules by that column's text, ascending.
    moduleList->header()->setSectionsClickable(true);
    // Each click sorts ascending, so a second click on the same title does not reverse the order.
    connect(moduleList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { moduleList->sortItems(column, Qt::AscendingOrder); });
    allPackagesCheck = new QCheckBox(Text(txt::SelectAllPackages), this);
    allPackagesCheck->setChecked(true);
    // The "@N" placeholder is removed from this label.
    packageModulesCheck = new QCheckBox(Text(txt::SelectPackageModules).replace(QLatin1String("@N"), QString()), this);
    auto *packages = new QVBoxLayout;
    packages->addWidget(packageList);
    packages->addWidget(allPackagesCheck);
    auto *modulesBox = new QVBoxLayout;
    modulesBox->addWidget(moduleList);
    modulesBox->addWidget(packageModulesCheck);
    lists->addLayout(packages, 1);
    lists->addLayout(modulesBox, 4);
    root->addLayout(lists);
    // Check marks set from code run none of these: the boxes answer clicks only.
    zx::setObjectNames({{packageModulesCheck, "Check1"}, {allPackagesCheck, "Check2"}, {moduleList, "lv"},
                        {packageList, "lvData"}});
    connect(packageModulesCheck, &QCheckBox::clicked, this, [this] { tickPackageModules(); });
    connect(allPackagesCheck, &QCheckBox::clicked, this, [this] { tickAllPackages(); });
    connect(packageList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *i) { packageClicked(i); });
    // showEvent sets check states under m_settingPackages, so only a user's tick reaches
    // packageTicked; changes outside column 0 are ignored.
    connect(packageList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *i, int col) {
        if (!m_settingPackages && col == 0)
            packageTicked(i);
    });
    // This handler has no such guard, so any change to a module item, from code or from the user,
    // reaches itemChanged.
    connect(moduleList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *i, int col) { itemChanged(i, col); });
}

// The connection buttons and the module management row.
void frmGPRS::buildButtons(QVBoxLayout *root)
{
    auto *buttons = new QHBoxLayout;
    cmdConn = new QPushButton(Text(txt::ConnectServerButton), this);
    cmdGet = new QPushButton(Text(txt::RefreshModulesButton), this);
    SendAll = new QPushButton(Text(txt::SendDataButton), this);
    cmdClose = new QPushButton(Text(txt::ExitConnectionButton), this);
    cmdHide = new QPushButton(Text(txt::HideWindowButton), this);
    moreButton = new QPushButton(Text(txt::MoreFunctionsButton), this);
    moreButton->setObjectName(QStringLiteral("Command1"));
    // The layout order differs from the creation order: the more button sits before hide and exit.
    for (QPushButton *b : {cmdConn, cmdGet, SendAll, moreButton, cmdHide, cmdClose})
        buttons->addWidget(b);
    connect(moreButton, &QPushButton::clicked, this, [this] { showMore(); });
    root->addLayout(buttons);
    auto *modules = new QHBoxLayout;
    cmdAdd = new QPushButton(Text(txt::AddModuleButton), this);
    cmdDel = new QPushButton(Text(txt::DeleteModuleButton), this);
    cmdDel->hide(); // shown by Shift+F1 in the module list
    cmdFind = new QPushButton(Text(txt::FindModuleButton), this);
    cmdSave = new QPushButton(Text(txt::RenameModuleButton), this);
    cmdDY = new QPushButton(Text(txt::SaveBindingButton), this);
    accessPasswordButton = new QPushButton(Text(txt::ChangeAccessPasswordButton), this);
    secondPasswordButton = new QPushButton(Text(txt::ChangeSecondPasswordButton), this);
    for (QPushButton *b : {cmdAdd, cmdDel, cmdFind, cmdSave, cmdDY, accessPasswordButton, secondPasswordButton})
        modules->addWidget(b);
    modules->addStretch(1);
    root->addLayout(modules);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdDY, &QPushButton::clicked, this, [this] { cmdDY_Click(); });
    connect(accessPasswordButton, &QPushButton::clicked, this, [this] { changePassword(0); });
    connect(secondPasswordButton, &QPushButton::clicked, this, [this] { changePassword(1); });
    // Routes the module list's events through this window's eventFilter.
    moduleList->installEventFilter(this);
    connect(cmdConn, &QPushButton::clicked, this, [this] { cmdConn_Click(); });
    connect(cmdGet, &QPushButton::clicked, this, [this] { cmdGet_Click(); });
    connect(SendAll, &QPushButton::clicked, this, [this] { SendAll_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdHide, &QPushButton::clicked, this, [this] { cmdHide_Click(); });
}

// The device commands and the signal interval, shown or hidden by the more button.
void frmGPRS::buildCommands(QVBoxLayout *root)
{
    moreFrame = new QWidget(this);
    auto *commands = new QHBoxLayout(moreFrame);
    commands->setContentsMargins(0, 0, 0, 0);
    cmbCmd = new QComboBox(this);
    // Commands fill the combo in text-slot order, so item k is slot CommandSetTime + k.
    for (int slot = txt::CommandSetTime; slot <= txt::CommandScanFrequency; ++slot)
        cmbCmd->addItem(Text(slot));
    sendCommandButton = new QPushButton(Text(txt::SendChosenCommandButton), this);
    intervalList = new QComboBox(this);
    for (const char *v : {"15", "30", "60", "120"})
        intervalList->addItem(QString::fromLatin1(v));
    cmdXT = new QPushButton(QStringLiteral("设置信号间隔"), this);
    intervalLabel = new QLabel(QStringLiteral("信号间隔"), this);
    secondsLabel = new QLabel(QStringLiteral("秒"), this);
    zx::setObjectNames({{intervalLabel, "Label2"}, {secondsLabel, "Label3"}, {sendCommandButton, "cmd"},
                        {intervalList, "cmb"}, {accessPasswordButton, "cmdMM0"}, {secondPasswordButton, "cmdMM1"}});
    for (QWidget *x :
        std::initializer_list<QWidget *>{cmbCmd, sendCommandButton, intervalLabel, intervalList, secondsLabel, cmdXT})
        commands->addWidget(x);
    commands->addStretch(1);
    root->addWidget(moreFrame);
    commandPauseTimer = new QTimer(this);
    commandPauseTimer->setObjectName(QStringLiteral("tm"));
    commandPauseTimer->setInterval(5000);
    // The timer repeats, but its first timeout stops it, so each start gives one 5-second pause
    // before sending is allowed again.
    connect(commandPauseTimer, &QTimer::timeout, this, [this] {
        sendCommandButton->setEnabled(true);
        commandPauseTimer->stop();
    });
    connect(sendCommandButton, &QPushButton::clicked, this, [this] { sendCommand(); });
    connect(cmdXT, &QPushButton::clicked, this, [this] { cmdXT_Click(); });
    ScreenRecord &cur = project().currentScreenRecord();
    if (isLink(cur, LinkType::Network)) {
        for (QWidget *x : std::initializer_list<QWidget *>{intervalList, cmdXT, intervalLabel, secondsLabel})
            x->hide();
        moduleList->setColumnHidden(ColSignal, true);
    } else {
        // The current screen's index is clamped into the array, and a stored 0 is replaced by 30
        // through the reference, so the array keeps the 30.
        int &interval = legacywin::g_signalInterval[size_t(qBound(0, int(project().currentScreen()), ScreenCount - 1))];
        if (interval == 0)
            interval = 30;
        // A non-editable combo selects only a listed value, so a stored 45 leaves the first item,
        // 15, shown.
        intervalList->setCurrentText(QString::number(interval));
    }
}

// The connection to the relay server and the wait for its answers.
void frmGPRS::buildConnection()
{
    socket = new QTcpSocket(this);
    socket->setObjectName(QStringLiteral("c"));
    // The button is enabled again only once the connection succeeds, and its text then offers
    // disconnecting.
    connect(socket, &QTcpSocket::connected, this, [this] {
        cmdConn->setEnabled(true);
        cmdConn->setText(Text(txt::DisconnectButton));
    });
    tmAnswer = new QTimer(this);
    // Single shot: each start waits once for an answer, and answerTimedOut runs if none arrives in
    // time.
    tmAnswer->setSingleShot(true);
    connect(tmAnswer, &QTimer::timeout, this, [this] { answerTimedOut(); });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        // Both flags are read before onClosed runs, so they describe the connection as it was when
        // it dropped. A drop while m_dropping is set does not count as the server's.
        const bool byServer = !m_dropping;
        const bool transferring = m_awaiting == Awaiting::Upload;
        onClosed();
        // A connection the server ends says so, in words.
        if (!byServer || bShow == 0)
            return;
        // A hidden window (bShow 2) still warns; only a closed one stays silent.
        QString text = Own(OwnText::RelayServerClosed);
        if (transferring)
            text += u'\n' + Own(OwnText::RelayUploadNoAnswer);
        relayWarn(this, text);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A server close is handled only once, since it also emits disconnected, whose handler
        // does the cleanup and the warning.
        if (e == QAbstractSocket::RemoteHostClosedError)
            return; // the disconnected signal handles it
        transferWithoutAnswer();
        allOffline();
        dropConnection();
        SetUI(false);
        // SetUI never changes cmdConn's enabled state, so it is enabled here for a new attempt.
        cmdConn->setEnabled(true);
        cmdConn->setText(Text(txt::ConnectServerButton));
        legacywin::info(this, socket->errorString());
    });
    connect(socket, &QTcpSocket::readyRead, this, [this] { dataArrival(); });
}

frmGPRS::~frmGPRS() = default;

void frmGPRS::SetUI(bool on)
{
    // cmdConn is left out of this list, so it stays usable for connecting or disconnecting.
    for (QWidget *w : std::initializer_list<QWidget *>{moduleList, packageModulesCheck, allPackagesCheck, packageList,
             cmdGet, SendAll, cmbCmd, sendCommandButton, intervalList, cmdXT, cmdAdd, cmdDel, cmdFind, cmdSave, cmdDY,
             accessPasswordButton, secondPasswordButton})
        w->setEnabled(on);
    // While still connected, the button keeps its disconnect text.
    if (!on && socket->state() != QAbstractSocket::ConnectedState)
        cmdConn->setText(Text(txt::ConnectServerButton));
}

void frmGPRS::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The package list is rebuilt only on the first showing, and on the first showing after
    // cmdHide_Click clears m_activated.
    if (m_activated)
        return;
    m_activated = true;
    packageList->clear();
    for (const ScreenNode &n : m_host.screens()) {
        // Keys look like "R3", where the number after the first character is the screen index; it
        // is clamped before indexing screens.
        const int idx = ToInt(n.key.mid(1));
        if (!n.key.startsWith(u'R') || !n.hasAreas)
            continue;
        // A nonzero sdmd lists only the current screen, while 0 lists every screen with a relay
        // link.
        if (sdmd != 0) {
            if (idx != project().currentScreen())
                continue;
        } else {
            const ScreenRecord &s = project().screen(qBound(0, idx, ScreenCount - 1));
            if (!relayLinked(s))
                continue;
        }
        // The flag is set around the check so that the itemChanged handler skips packageTicked for
        // this item.
        m_settingPackages = true;
        auto *p = new QTreeWidgetItem(packageList, {n.text});
        p->setData(0, legacywin::RoleNumber, n.key);
        p->setCheckState(0, Qt::Checked);
        m_settingPackages = false;
    }
    // Clicking the first package from code fills the module list for it.
    if (packageList->topLevelItemCount() > 0)
        packageClicked(packageList->topLevelItem(0));
    setWindowTitle(Text(txt::RelaySendCaption) + QStringLiteral("---") +
        Text(sdmd == 0 ? txt::SendByGroup : txt::SendAdaptiveSize));
}

void frmGPRS::closeEvent(QCloseEvent *e)
{
    // While connected, any answer other than Yes keeps the window open and the connection up.
    if (socket->state() == QAbstractSocket::ConnectedState &&
        MsgBox({this, Text(txt::ConfirmExitConnection), QStringLiteral("Zentrix"), MsgIcon::Question,
            MsgButtons::YesNo}) != MsgResult::Yes) {
        e->ignore();
        return;
    }
    if (progress)
        progress->close();
    // This runs on every accepted close, and afterwards WA_DeleteOnClose destroys the window.
    dropConnection();
    // bShow 0 silences any later server-closed warning from the disconnected handler.
    bShow = 0;
    cmdType = 0;
    QDialog::closeEvent(e);
}

void frmGPRS::showMore()
{
    // Enlarged: every control shown; reduced: without the device commands.
    m_more = !m_more;
    moreButton->setText(Text(m_more ? txt::FewerFunctionsButton : txt::MoreFunctionsButton));
    moreFrame->setVisible(m_more);
}

void frmGPRS::cmdHide_Click()
{
    // The connection, the login and the lists stay; the next showing
    // rebuilds the package list.
    m_activated = false;
    // bShow 2 keeps the server-closed warning active while the window is hidden.
    bShow = 2;
    // Hiding sends no close event, so the connection stays up and the window is not deleted.
    hide();
}

} // namespace zx::relay
