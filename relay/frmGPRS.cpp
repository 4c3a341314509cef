#include "relay/frmGPRS.h"

#include "app/errorlog.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/owntexts.h"
#include "app/textids.h"
#include "comm/CommandFrame.h"
#include "comm/ConfigFrames.h"
#include "comm/ModelTable.h"
#include "config/RelayEntry.h"
#include "platform/clock.h"
#include "platform/ansi.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/secrets.h"
#include "relay/ModuleBinding.h"
#include "relay/ModuleList.h"
#include "relay/RelayDialogs.h"
#include "relay/StartupTexts.h"
#include "platform/objectnames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTcpSocket>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zx::relay {

namespace {
const QString kComm = QStringLiteral("Comm");
constexpr int RoleNumber = Qt::UserRole;
constexpr int RoleState = Qt::UserRole + 1;
constexpr int RoleSend = Qt::UserRole + 2;
constexpr int RoleBound = Qt::UserRole + 3;
constexpr int RoleTicked = Qt::UserRole + 10; // the tick last seen, to tell a tick from a text change
const QString kCancelMarker = QStringLiteral("LQWTZRMVK_PDN");
// The signal interval of each screen, kept in memory only (30 s until set).
std::array<int, ScreenCount> g_signalInterval{};

void info(QWidget *w, const QString &t) { MsgBox({w, t, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok}); }

// The main window's adaptive send with its messages shown on this window.
class WindowMessages final : public AdaptiveHost {
public:
    WindowMessages(AdaptiveHost &main, QWidget *window) : m_main(main), m_window(window) {}
    ProjectModel &model() override { return m_main.model(); }
    CompileResult compile() override { return m_main.compile(); }
    void info(const QString &text) override { relay::info(m_window, text); }
    void endProgress() override { m_main.endProgress(); }

private:
    AdaptiveHost &m_main;
    QWidget *m_window;
};

QString scanText(int m) { return m == 2 ? QStringLiteral("1/8") : (m == 0 || m == 3) ? QStringLiteral("1/16") : QStringLiteral("1/4"); }

QString gprsDataPath() { return folder::inProgramFolder(QStringLiteral("GPRSDATA")); }
} // namespace

// ---- the password dialog -----------------------------------------------------

fGPWD::fGPWD(frmGPRS *owner, int page, const QString &userCode) : QDialog(owner), bz(page), UserCode(userCode), m_owner(owner)
{
    setWindowTitle(Text(txt::RelayLoginCaption));
    auto *g = new QGridLayout(this);
    cmdOK = new QPushButton(Text(txt::RelayLoginOk), this);
    cmdClose = new QPushButton(Text(txt::RelayLoginCancel), this);
    if (bz == 0) {
        g->addWidget(new QLabel(Text(txt::RelayLoginPrompt), this), 0, 0, 1, 2);
        g->addWidget(new QLabel(Text(txt::UserCodeLabel), this), 1, 0);
        txtUser = new QLineEdit(ReadIni(kComm, QStringLiteral("GU")), this);
        g->addWidget(txtUser, 1, 1);
        g->addWidget(new QLabel(Text(txt::AccessPasswordLabel), this), 2, 0);
        txtPwd = new QLineEdit(this);
        txtPwd->setEchoMode(QLineEdit::Password);
        g->addWidget(txtPwd, 2, 1);
        rememberCheck = new QCheckBox(Text(txt::RememberPassword), this);
        rememberCheck->setObjectName(QStringLiteral("Check"));
        g->addWidget(rememberCheck, 3, 0, 1, 2);
        rememberCheck->setChecked(ReadIni(kComm, QStringLiteral("SPWD")) == QLatin1String("1"));
        if (rememberCheck->isChecked())
            txtPwd->setText(secrets::load(QStringLiteral("GPWD")));
    } else if (bz == 1 || bz == 2) {
        g->addWidget(
            new QLabel(Text(bz == 1 ? txt::ChangeAccessPasswordCaption : txt::ChangeSecondPasswordCaption), this), 0, 0,
            1, 2);
        txtOld = new QLineEdit(this);
        txtNew = new QLineEdit(this);
        txtConfirm = new QLineEdit(this);
        const QString labels[3] = {bz == 1 ? QStringLiteral("原访问密码：") : Text(txt::OldSecondPassword),
            QStringLiteral("新密码："), QStringLiteral("确认密码：")};
        QLineEdit *boxes[3] = {txtOld, txtNew, txtConfirm};
        for (int i = 0; i < 3; ++i) {
            boxes[i]->setEchoMode(QLineEdit::Password);
            g->addWidget(new QLabel(labels[i], this), i + 1, 0);
            g->addWidget(boxes[i], i + 1, 1);
        }
    } else {
        g->addWidget(new QLabel(Text(txt::EnterSecondPassword), this), 0, 0, 1, 2);
        g->addWidget(new QLabel(Text(txt::SecondPasswordLabel), this), 1, 0);
        txtSecond = new QLineEdit(this);
        txtSecond->setEchoMode(QLineEdit::Password);
        g->addWidget(txtSecond, 1, 1);
    }
    g->addWidget(cmdOK, 4, 0);
    g->addWidget(cmdClose, 4, 1);
    connect(cmdOK, &QPushButton::clicked, this, &fGPWD::ok);
    ChainEnter(this, bz == 0 ? QList<QLineEdit *>{txtUser, txtPwd}
                   : (bz == 1 || bz == 2) ? QList<QLineEdit *>{txtOld, txtNew, txtConfirm}
                                          : QList<QLineEdit *>{txtSecond},
               [this] { ok(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        m_owner->sPwd.clear();
        reject();
    });
}

void fGPWD::ok()
{
    if (bz == 0) {
        if (txtUser->text().isEmpty()) {
            info(this, Text(txt::UserCodeEmpty));
            return;
        }
        if (txtPwd->text().isEmpty()) {
            info(this, Text(txt::AccessPasswordEmpty));
            return;
        }
        WriteIni(kComm, QStringLiteral("GU"), txtUser->text());
        // The remembered password lives in the secret store, never in LedCfg.ini.
        WriteIni(kComm, QStringLiteral("SPWD"), rememberCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        WriteIni(kComm, QStringLiteral("GPWD"), QString());
        if (rememberCheck->isChecked())
            secrets::store(QStringLiteral("GPWD"), txtPwd->text());
        else
            secrets::forget(QStringLiteral("GPWD"));
        m_owner->sPwd = txtUser->text() + u'|' + txtPwd->text();
    } else if (bz == 1 || bz == 2) {
        const int empty = txtOld->text().isEmpty() ? txt::OldPasswordEmpty
            : txtNew->text().isEmpty()             ? txt::NewPasswordEmpty
            : txtConfirm->text().isEmpty()         ? txt::ConfirmPasswordEmpty
                                                   : 0;
        if (empty) {
            info(this, Text(empty));
            return;
        }
        if (txtNew->text() != txtConfirm->text()) {
            info(this, Text(txt::PasswordsDiffer));
            return;
        }
        if (m_owner->socket->state() != QAbstractSocket::ConnectedState)
            info(this, Text(txt::RelayNotConnected));
        else
            m_owner->socket->write(direct::ChangePasswordPacket(quint8(bz), UserCode + u'|' + txtOld->text() + u'|' + txtNew->text()));
    } else {
        if (m_owner->socket->state() == QAbstractSocket::ConnectedState)
            m_owner->socket->write(direct::SecondPasswordPacket(UserCode, txtSecond->text()));
        m_owner->sPwd = txtSecond->text();
    }
    accept();
}

// ---- the window --------------------------------------------------------------

frmGPRS::frmGPRS(LegacyHost &host, qint16 mode, QWidget *parent) : QDialog(parent), sdmd(mode), m_host(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *root = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    packageList = new QTreeWidget(this);
    packageList->setHeaderLabels({Text(txt::PackageListTitle)});
    moduleList = new QTreeWidget(this);
    moduleList->setColumnCount(ColCount);
    QStringList titles;
    for (int k = 0; k < ColCount; ++k)
        titles << QString();
    const int titleSlots[ColCount] = {txt::ModuleNameColumn, txt::ModuleStateColumn, txt::PackageNameColumn,
        txt::SendStateColumn, txt::SignalColumn, txt::ModuleCardType, txt::ModuleWidth, txt::ModuleHeight,
        txt::ModuleOE, txt::ModuleScanning, txt::ModuleColours, txt::ModuleRowOrder, 0, txt::ModulePolarity, 0};
    for (int k = 0; k < ColCount; ++k)
        titles[k] = titleSlots[k] ? Text(titleSlots[k]) : QString();
    moduleList->setHeaderLabels(titles);
    moduleList->setColumnHidden(ColBinding, true);
    moduleList->setColumnHidden(ColUpdated, true);
    moduleList->setRootIsDecorated(false);
    // A click on a column title sorts the modules by that column's text, ascending.
    moduleList->header()->setSectionsClickable(true);
    connect(moduleList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { moduleList->sortItems(column, Qt::AscendingOrder); });
    allPackagesCheck = new QCheckBox(Text(txt::SelectAllPackages), this);
    allPackagesCheck->setChecked(true);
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
    lCount = new QLabel(this);
    root->addWidget(lCount);
    auto *buttons = new QHBoxLayout;
    cmdConn = new QPushButton(Text(txt::ConnectServerButton), this);
    cmdGet = new QPushButton(Text(txt::RefreshModulesButton), this);
    SendAll = new QPushButton(Text(txt::SendDataButton), this);
    cmdClose = new QPushButton(Text(txt::ExitConnectionButton), this);
    cmdHide = new QPushButton(Text(txt::HideWindowButton), this);
    moreButton = new QPushButton(Text(txt::MoreFunctionsButton), this);
    moreButton->setObjectName(QStringLiteral("Command1"));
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
    moduleList->installEventFilter(this);
    // The device commands and the signal interval, shown or hidden by the more button.
    moreFrame = new QWidget(this);
    auto *commands = new QHBoxLayout(moreFrame);
    commands->setContentsMargins(0, 0, 0, 0);
    cmbCmd = new QComboBox(this);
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
    connect(commandPauseTimer, &QTimer::timeout, this, [this] {
        sendCommandButton->setEnabled(true);
        commandPauseTimer->stop();
    });
    connect(sendCommandButton, &QPushButton::clicked, this, [this] { sendCommand(); });
    connect(cmdXT, &QPushButton::clicked, this, [this] { cmdXT_Click(); });
    ScreenRecord &cur = project().currentScreenRecord();
    if (cur.Type == 2) {
        for (QWidget *x : std::initializer_list<QWidget *>{intervalList, cmdXT, intervalLabel, secondsLabel})
            x->hide();
        moduleList->setColumnHidden(ColSignal, true);
    } else {
        int &interval = g_signalInterval[size_t(qBound(0, int(project().currentScreen()), ScreenCount - 1))];
        if (interval == 0)
            interval = 30;
        intervalList->setCurrentText(QString::number(interval));
    }
    resize(900, 500);

    socket = new QTcpSocket(this);
    socket->setObjectName(QStringLiteral("c"));
    connect(socket, &QTcpSocket::connected, this, [this] {
        cmdConn->setEnabled(true);
        cmdConn->setText(Text(txt::DisconnectButton));
    });
    tmAnswer = new QTimer(this);
    tmAnswer->setSingleShot(true);
    connect(tmAnswer, &QTimer::timeout, this, [this] { answerTimedOut(); });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        const bool byServer = !m_dropping;
        const bool transferring = m_awaiting == Awaiting::Upload;
        onClosed();
        // A connection the server ends says so, in words.
        if (!byServer || bShow == 0)
            return;
        QString text = Own(OwnText::RelayServerClosed);
        if (transferring)
            text += u'\n' + Own(OwnText::RelayUploadNoAnswer);
        relayWarn(this, text);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError)
            return; // the disconnected signal handles it
        transferWithoutAnswer();
        allOffline();
        dropConnection();
        SetUI(false);
        cmdConn->setEnabled(true);
        cmdConn->setText(Text(txt::ConnectServerButton));
        info(this, socket->errorString());
    });
    connect(socket, &QTcpSocket::readyRead, this, [this] { dataArrival(); });
    connect(cmdConn, &QPushButton::clicked, this, [this] { cmdConn_Click(); });
    connect(cmdGet, &QPushButton::clicked, this, [this] { cmdGet_Click(); });
    connect(SendAll, &QPushButton::clicked, this, [this] { SendAll_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdHide, &QPushButton::clicked, this, [this] { cmdHide_Click(); });
    connect(packageList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *i) { packageClicked(i); });
    connect(packageList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *i, int col) {
        if (!m_settingPackages && col == 0)
            packageTicked(i);
    });
    connect(moduleList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *i, int col) { itemChanged(i, col); });

    // Keys of other features of the relay server, written when missing.
    if (ReadIni(kComm, QStringLiteral("City")).isEmpty())
        WriteIni(kComm, QStringLiteral("City"), QStringLiteral("北京"));
    if (ReadIni(kComm, QStringLiteral("SendDate")).isEmpty())
        WriteIni(kComm, QStringLiteral("SendDate"),
                 QLocale().toString(clock::now().date().addDays(-1), QLocale::ShortFormat));
    if (ToInt(ReadIni(kComm, QStringLiteral("JGYC"))) == 0)
        WriteIni(kComm, QStringLiteral("JGYC"), QStringLiteral("5"));
    if (ToInt(ReadIni(kComm, QStringLiteral("JGLX"))) == 0)
        WriteIni(kComm, QStringLiteral("JGLX"), QStringLiteral("20"));
    setWindowTitle(Text(txt::RelaySendCaption) + QStringLiteral("---") +
        Text(sdmd == 0 ? txt::SendByGroup : txt::SendAdaptiveSize));
    bShow = 1;
    SetUI(false);
    ShowCount();
    connectToServer();
}

frmGPRS::~frmGPRS() = default;

void frmGPRS::connectToServer()
{
    const ScreenRecord &s = project().currentScreenRecord();
    QString host;
    int port = 0;
    // Only a screen that goes through the relay server has one to connect to.
    const bool relayLinked = s.Type == 3 || (s.Type == 2 && s.NMODE == 1);
    if (!relayLinked) {
        host.clear();
    } else if (s.Type == 3 && s.GPRSBT == 0) {
        host = GprsServerIP;
        port = GprsServerPort;
    } else {
        host = s.STIP;
        bool ok = false;
        port = s.STPORT.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            port = 0;
    }
    if (port == 0 || host.isEmpty()) {
        cmdConn->setEnabled(true);
        cmdConn->setText(Text(txt::ConnectServerButton));
        return;
    }
    dropConnection();
    cmdConn->setEnabled(false);
    cmdConn->setText(Text(txt::ConnectingButton));
    socket->connectToHost(host, quint16(port));
}

void frmGPRS::SetUI(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{moduleList, packageModulesCheck, allPackagesCheck, packageList,
             cmdGet, SendAll, cmbCmd, sendCommandButton, intervalList, cmdXT, cmdAdd, cmdDel, cmdFind, cmdSave, cmdDY,
             accessPasswordButton, secondPasswordButton})
        w->setEnabled(on);
    if (!on && socket->state() != QAbstractSocket::ConnectedState)
        cmdConn->setText(Text(txt::ConnectServerButton));
}

void frmGPRS::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_activated)
        return;
    m_activated = true;
    packageList->clear();
    for (const ScreenNode &n : m_host.screens()) {
        const int idx = ToInt(n.key.mid(1));
        if (!n.key.startsWith(u'R') || !n.hasAreas)
            continue;
        if (sdmd != 0) {
            if (idx != project().currentScreen())
                continue;
        } else {
            const ScreenRecord &s = project().screen(qBound(0, idx, ScreenCount - 1));
            if (!(s.Type == 3 || (s.Type == 2 && s.NMODE == 1)))
                continue;
        }
        m_settingPackages = true;
        auto *p = new QTreeWidgetItem(packageList, {n.text});
        p->setData(0, RoleNumber, n.key);
        p->setCheckState(0, Qt::Checked);
        m_settingPackages = false;
    }
    if (packageList->topLevelItemCount() > 0)
        packageClicked(packageList->topLevelItem(0));
    setWindowTitle(Text(txt::RelaySendCaption) + QStringLiteral("---") +
        Text(sdmd == 0 ? txt::SendByGroup : txt::SendAdaptiveSize));
}

void frmGPRS::closeEvent(QCloseEvent *e)
{
    if (socket->state() == QAbstractSocket::ConnectedState &&
        MsgBox({this, Text(txt::ConfirmExitConnection), QStringLiteral("Zentrix"), MsgIcon::Question,
            MsgButtons::YesNo}) != MsgResult::Yes) {
        e->ignore();
        return;
    }
    if (progress)
        progress->close();
    dropConnection();
    bShow = 0;
    cmdType = 0;
    QDialog::closeEvent(e);
}

void frmGPRS::cmdConn_Click()
{
    if (socket->state() == QAbstractSocket::ConnectedState) {
        if (MsgBox({this, Text(txt::ConfirmExitConnection), QStringLiteral("Zentrix"), MsgIcon::Question,
                MsgButtons::YesNo}) != MsgResult::Yes)
            return;
        dropConnection();
        onClosed();
        cmdClose->setEnabled(true);
        if (MsgBox({this, Text(txt::ConfirmCloseRelayWindow), QStringLiteral("Zentrix"), MsgIcon::Question,
                MsgButtons::YesNo}) == MsgResult::Yes)
            close();
        return;
    }
    connectToServer();
}

void frmGPRS::cmdClose_Click()
{
    if (socket->state() == QAbstractSocket::ConnectedState) {
        if (MsgBox({this, Text(txt::ConfirmDisconnect), QStringLiteral("Zentrix"), MsgIcon::Question,
                MsgButtons::YesNo}) != MsgResult::Yes)
            return;
        dropConnection(); // asked once: the close below finds the socket closed
    }
    close();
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
    bShow = 2;
    hide();
}

void frmGPRS::cmdGet_Click()
{
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i)
        setSend(moduleList->topLevelItem(i), SendState::None);
    for (int k = 0; k < packageList->topLevelItemCount(); ++k)
        setPackageTick(packageList->topLevelItem(k), true);
    if (!allPackagesCheck->isChecked()) {
        allPackagesCheck->setChecked(true);
        tickAllPackages();
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        SetUI(false);
        return;
    }
    const ScreenRecord &s = project().currentScreenRecord();
    send(direct::ListModulesPacket(s.Type == 2 && s.NMODE == 1));
    SetUI(false);
    awaitAnswer(Awaiting::List);
}

void frmGPRS::send(const QByteArray &packet) { socket->write(packet); }

void frmGPRS::allOffline()
{
    m_settingChecks = true;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        r->setCheckState(0, Qt::Unchecked);
        setState(r, LegacyState::Offline);
    }
    m_settingChecks = false;
    ShowCount();
}

void frmGPRS::dropConnection()
{
    m_dropping = true;
    socket->abort();
    m_dropping = false;
}

void frmGPRS::awaitAnswer(Awaiting what)
{
    m_awaiting = what;
    const RelayWaits &w = relayWaits();
    tmAnswer->start(what == Awaiting::Login ? w.loginMs : what == Awaiting::List ? w.listMs : w.uploadMs);
}

void frmGPRS::answered(Awaiting what)
{
    if (m_awaiting != what)
        return;
    m_awaiting = Awaiting::None;
    tmAnswer->stop();
}

void frmGPRS::answerTimedOut()
{
    switch (std::exchange(m_awaiting, Awaiting::None)) {
    case Awaiting::None:
        return;
    case Awaiting::Login:
        dropConnection();
        onClosed();
        relayWarn(this, Own(OwnText::RelayLoginNoAnswer));
        return;
    case Awaiting::List:
        SetUI(true); // the list can be asked for again
        relayWarn(this, Own(OwnText::RelayListNoAnswer));
        return;
    case Awaiting::Upload:
        transferWithoutAnswer();
        cmdClose->setEnabled(true);
        SetUI(true);
        nextEntry();
        return;
    }
}

void frmGPRS::transferWithoutAnswer()
{
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        const int s = r->data(0, RoleSend).toInt();
        if (s == int(SendState::Waiting) || s == int(SendState::Uploading))
            setSend(r, SendState::NoAnswer);
    }
}

void frmGPRS::sendingEnded()
{
    m_host.adaptive().endProgress();
}

void frmGPRS::onClosed()
{
    m_awaiting = Awaiting::None;
    tmAnswer->stop();
    transferWithoutAnswer();
    cmdClose->setEnabled(true);
    if (progress)
        progress->close(); // the run cannot go on without the connection
    SetUI(false);
    cmdConn->setEnabled(true);
    cmdConn->setText(Text(txt::ConnectServerButton));
    allOffline();
}

// ---- rows ----------------------------------------------------------------------

int frmGPRS::rowOf(const QString &number) const
{
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i)
        if (moduleList->topLevelItem(i)->data(0, RoleNumber).toString() == number)
            return i;
    return -1;
}

void frmGPRS::setState(QTreeWidgetItem *r, LegacyState s)
{
    r->setData(0, RoleState, int(s));
    r->setText(ColState,
        Text(s == LegacyState::Online       ? txt::ModuleOnline
                : s == LegacyState::Delayed ? txt::ModuleDelayed
                                            : txt::ModuleOffline));
    const QColor col = s == LegacyState::Offline ? QColor(128, 128, 128) : QColor(0, 0, 255);
    for (int k = 1; k < ColCount; ++k)
        r->setForeground(k, col);
}

void frmGPRS::setSend(QTreeWidgetItem *r, SendState s, const QString &prefix)
{
    r->setData(0, RoleSend, int(s));
    int slot = txt::RelayLoginCaption;
    switch (s) {
    case SendState::None: break;
    case SendState::Waiting: slot = txt::WaitingToSend; break;
    case SendState::Uploading: slot = txt::UploadingState; break;
    case SendState::Sent: slot = txt::SentState; break;
    case SendState::Uploaded: slot = txt::UploadedAwaitingScreen; break;
    case SendState::Delivered: slot = txt::DeliveredToScreen; break;
    case SendState::Failed: slot = txt::SendFailedState; break;
    case SendState::Progress: break;
    case SendState::NoAnswer: break;
    }
    r->setText(ColSend, s == SendState::Progress ? prefix
                        : s == SendState::NoAnswer ? Own(OwnText::RelayUploadNoAnswer)
                        : slot ? Text(slot) : QString());
}

void frmGPRS::setUpdated(QTreeWidgetItem *r) { r->setText(ColUpdated, QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)); }

void frmGPRS::ShowCount()
{
    int online = 0;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i)
        online += moduleList->topLevelItem(i)->data(0, RoleState).toInt() == int(LegacyState::Online) ? 1 : 0;
    const int total = moduleList->topLevelItemCount();
    lCount->setText(Text(txt::ModuleCount) + QStringLiteral(":%1\\%2\\%3").arg(total).arg(online).arg(total - online));
}

LegacyModuleCells frmGPRS::cellsOf(int row) const
{
    const QTreeWidgetItem *r = moduleList->topLevelItem(row);
    return {r->text(ColType), r->text(ColWidth), r->text(ColHeight), r->text(ColOE), r->text(ColScan),
            r->text(ColColours), r->text(ColRows), r->text(ColPolarity)};
}

void frmGPRS::bind(QTreeWidgetItem *r, int screen)
{
    r->setData(0, RoleBound, screen);
    r->setText(ColBinding, screen < 0 ? QString() : QString::number(screen));
    r->setText(ColPackage, screen < 0 ? QString() : project().screen(screen).CtrName);
}

void frmGPRS::packageClicked(QTreeWidgetItem *package)
{
    if (!package)
        return;
    project().setCurrentScreen(screenOf(package));
    packageList->setCurrentItem(package);
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        r->setForeground(ColName, r->data(0, RoleBound).toInt() == project().currentScreen() && !r->text(ColBinding).isEmpty()
                                      ? QColor(0, 0, 255)
                                      : QColor(0, 0, 0));
    }
    showPackageSelection(package);
}

int frmGPRS::screenOf(const QTreeWidgetItem *package) const
{
    return ToInt(package->data(0, RoleNumber).toString().mid(1));
}

void frmGPRS::showPackageSelection(QTreeWidgetItem *package)
{
    const int screen = screenOf(package);
    int bound = 0, ticked = 0;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *r = moduleList->topLevelItem(i);
        if (r->text(ColBinding).isEmpty() || r->data(0, RoleBound).toInt() != screen)
            continue;
        ++bound;
        ticked += r->checkState(0) == Qt::Checked ? 1 : 0;
    }
    packageModulesCheck->setChecked(bound > 0 && ticked == bound);
    packageModulesCheck->setText(Text(txt::SelectPackageModules).replace(QLatin1String("@N"), package->text(0)));
}

void frmGPRS::setTick(QTreeWidgetItem *r, bool ticked)
{
    const bool was = m_settingChecks;
    m_settingChecks = true;
    r->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    r->setData(0, RoleTicked, ticked);
    m_settingChecks = was;
}

void frmGPRS::setPackageTick(QTreeWidgetItem *package, bool ticked)
{
    const bool was = m_settingPackages;
    m_settingPackages = true;
    package->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    m_settingPackages = was;
}

void frmGPRS::packageTicked(QTreeWidgetItem *package)
{
    packageList->setCurrentItem(package);
    packageModulesCheck->setText(Text(txt::SelectPackageModules).replace(QLatin1String("@N"), package->text(0)));
    const int screen = screenOf(package);
    project().setCurrentScreen(screen);
    const bool ticked = package->checkState(0) == Qt::Checked;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        if (!r->text(ColBinding).isEmpty() && r->data(0, RoleBound).toInt() == screen)
            setTick(r, ticked);
    }
    if (!m_checkingAll) {
        bool all = true;
        for (int k = 0; k < packageList->topLevelItemCount(); ++k)
            all = all && packageList->topLevelItem(k)->checkState(0) == Qt::Checked;
        allPackagesCheck->setChecked(all);
    }
}

void frmGPRS::tickAllPackages()
{
    m_checkingAll = true;
    const bool ticked = allPackagesCheck->isChecked();
    for (int k = 0; k < packageList->topLevelItemCount(); ++k) {
        QTreeWidgetItem *package = packageList->topLevelItem(k);
        setPackageTick(package, ticked);
        packageTicked(package);
    }
    m_checkingAll = false;
}

void frmGPRS::tickPackageModules()
{
    const bool ticked = packageModulesCheck->isChecked();
    const bool onePackage = packageList->topLevelItemCount() == 1;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        // With one package every module; otherwise the online modules bound
        // to the selected package.
        if (onePackage
            || (r->data(0, RoleState).toInt() == int(LegacyState::Online) && !r->text(ColBinding).isEmpty()
                && r->data(0, RoleBound).toInt() == project().currentScreen()))
            setTick(r, ticked);
    }
}

void frmGPRS::itemChanged(QTreeWidgetItem *r, int column)
{
    if (m_settingChecks || column != 0)
        return;
    const bool ticked = r->checkState(0) == Qt::Checked;
    if (r->data(0, RoleTicked).toBool() == ticked)
        return; // a text change, not the tick
    r->setData(0, RoleTicked, ticked);
    QTreeWidgetItem *pkg = packageList->currentItem();
    if (ticked && !(pkg && pkg->checkState(0) == Qt::Checked)) {
        QList<QTreeWidgetItem *> checkedPkgs;
        for (int i = 0; i < packageList->topLevelItemCount(); ++i)
            if (packageList->topLevelItem(i)->checkState(0) == Qt::Checked)
                checkedPkgs << packageList->topLevelItem(i);
        if (checkedPkgs.size() != 1) {
            setTick(r, false);
            info(this, Text(txt::NoPackageChosen));
            return;
        }
        packageClicked(checkedPkgs.first());
    }
    if (ticked) {
        CheckValue(r);
    } else {
        bind(r, -1);
        r->setForeground(ColName, QColor(0, 0, 0));
        packageModulesCheck->setChecked(false);
    }
}

void frmGPRS::CheckValue(QTreeWidgetItem *r)
{
    if (sdmd != 0) {
        r->setData(0, RoleBound, int(project().currentScreen()));
        r->setText(ColBinding, QString::number(project().currentScreen()));
        return;
    }
    const ScreenRecord &s = project().currentScreenRecord();
    for (int k = ColType; k <= ColRows; ++k)
        if (r->text(k).isEmpty()) {
            bind(r, project().currentScreen());
            return;
        }
    QString m = Text(txt::PropertiesDiffer);
    bool differs = false;
    auto check = [&](bool d, const QString &label, const QString &mine, const QString &theirs) {
        if (d) {
            m += PropertyCheckLine(label, mine, theirs);
            differs = true;
        }
    };
    const QString model = ModelName(s.CurType, 0);
    check(r->text(ColType) != Text(txt::ModuleTypeUnknown) && r->text(ColType) != model, Text(txt::ModuleCardType),
        model, r->text(ColType));
    check(r->text(ColWidth) != QString::number(s.Width), Text(txt::ModuleWidth) + u':', QString::number(s.Width),
        r->text(ColWidth));
    check(r->text(ColHeight) != QString::number(s.Height), Text(txt::ModuleHeight) + u':', QString::number(s.Height),
        r->text(ColHeight));
    const QString oe = OptionTexts(s.CurType, 7, QString::number(s.LedOE));
    check(r->text(ColOE) != oe, Text(txt::ModuleOE) + u':', oe, r->text(ColOE));
    check(r->text(ColScan) != scanText(s.LedSMFS), Text(txt::ModuleScanning) + u':', scanText(s.LedSMFS),
        r->text(ColScan));
    const QString colours = OptionTexts(s.CurType, 2, QString::number(s.LedType));
    check(r->text(ColColours) != colours, Text(txt::ModuleColours) + u':', colours, r->text(ColColours));
    const QString rows = OptionTexts(s.CurType, 6, QString::number(s.LedH));
    check(r->text(ColRows) != rows, Text(txt::ModuleRowOrder) + u':', rows, r->text(ColRows));
    if (!differs) {
        bind(r, project().currentScreen());
        return;
    }
    info(this, m + QStringLiteral("\n\n") + Text(txt::SecondPasswordToSend));
    // The module is bound only when the server confirms the second-level password.
    sPwd.clear();
    execPasswordDialog(5, sUser);
    if (sPwd.isEmpty()) {
        setTick(r, false);
        return;
    }
    r->setData(0, Qt::UserRole + 11, int(project().currentScreen())); // waits for the server's verdict
}

QList<QTreeWidgetItem *> frmGPRS::targetRows() const
{
    QList<QTreeWidgetItem *> out;
    if (sdmd != 0 && cmdType != 1) {
        if (m_rowIdx >= 0 && m_rowIdx < moduleList->topLevelItemCount())
            out << moduleList->topLevelItem(m_rowIdx);
        return out;
    }
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        if (r->checkState(0) != Qt::Checked)
            continue;
        // An empty binding is unbound: such a row takes part in commands only.
        if (cmdType == 1 || (!r->text(ColBinding).isEmpty() && ToInt(r->text(ColBinding)) == project().currentScreen()))
            out << r;
    }
    return out;
}

// ---- replies ---------------------------------------------------------------------

void frmGPRS::dataArrival()
{
    if (m_reading)
        return;
    const QScopedValueRollback<bool> reading(m_reading, true);
    // The socket announces no bytes that come in while a reply is handled
    // (a box of that reply is open): read again until none are left, or
    // they would wait for the server's next bytes.
    do {
        const QVector<QByteArray> pieces = m_framer.take(socket->readAll());
        if (pieces.isEmpty())
            continue;
        SetUI(true);
        for (const QByteArray &p : pieces) {
            if (p.size() < 2)
                continue;
            try {
                handle(p);
            } catch (const std::exception &) {
                cmdClose->setEnabled(true);
                LogError(QStringLiteral("054"), 0, Text(txt::ReceiveFailed));
                SetUI(true);
                return;
            }
            if (socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    } while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() > 0);
}

namespace {
struct ShortReply : std::exception {};
quint8 at(const QByteArray &p, int i)
{
    if (i >= p.size())
        throw ShortReply();
    return quint8(p[i]);
}
} // namespace

void frmGPRS::login()
{
    sUser.clear();
    sPwd.clear();
    execPasswordDialog(0, QString());
    const QString t = sPwd.trimmed();
    if (t.isEmpty() || t == kCancelMarker) {
        dropConnection();
        onClosed();
        return;
    }
    if (socket->state() == QAbstractSocket::ConnectedState) {
        send(direct::LoginPacket(sPwd));
        awaitAnswer(Awaiting::Login);
    }
}

// One reply of the server, by its code.
void frmGPRS::handle(const QByteArray &p)
{
    using namespace direct;
    switch (quint8(p[1])) {
    case RpLoginRequest: login(); break;
    case RpLoginResult: loginResult(p); break;
    case RpSendAck: sendAcknowledged(p); break;
    case RpReadyForData: readyForData(); break;
    case RpUploaded: uploaded(); break;
    case RpDelivered:
    case RpDeliveryFailed: delivery(p); break;
    case RpProgress: progressReply(p); break;
    case RpNotSent:
        answered(Awaiting::Upload);
        info(this, Text(txt::DataNotSent));
        break;
    case RpModuleList:
        answered(Awaiting::List);
        moduleListReply(p);
        break;
    case RpModuleStatus: moduleStatus(p); break;
    case RpSignalStrength: signalStrength(p); break;
    case RpSignalList: signalList(p); break;
    case RpMemberList: memberList(p); break;
    case RpPasswordResult: passwordResult(p); break;
    case RpAddResult: addResult(p); break;
    case RpSecondPasswordResult: secondPasswordResult(p); break;
    case RpLoggedInElsewhere:
        dropConnection();
        onClosed();
        info(this, Text(txt::LoggedInElsewhere).replace(QLatin1String("@U"), sUser));
        break;
    default: break;
    }
}

// 1 logged in (the list is asked for), 2 try again, 3 a wrong password.
void frmGPRS::loginResult(const QByteArray &p)
{
    answered(Awaiting::Login);
    switch (at(p, 2)) {
    case 1: {
        const QString user = sPwd.section(u'|', 0, 0);
        if (user != sUser)
            moduleList->clear();
        sUser = user;
        SetUI(true);
        cmdGet_Click();
        break;
    }
    case 2:
        info(this, Text(txt::LoginRejected));
        login();
        break;
    case 3:
        info(this, Text(txt::LoginAgain));
        sUser.clear();
        execPasswordDialog(1, sUser);
        break;
    default: break;
    }
}

// The server took a send request: the target list (10) or the file size follows.
void frmGPRS::sendAcknowledged(const QByteArray &p)
{
    if (m_awaiting == Awaiting::Upload)
        awaitAnswer(Awaiting::Upload);
    if (at(p, 2) == 10) {
        QStringList tags;
        for (QTreeWidgetItem *r : targetRows())
            tags << r->data(0, RoleNumber).toString();
        send(direct::SendTargetsPacket(tags.join(u'|')));
    } else if (m_reqType == 1) {
        if (const auto s = direct::FileSizePacket(m_fileLen))
            send(*s);
    }
}

// The server waits for the file: its bytes go, the rows show the upload.
void frmGPRS::readyForData()
{
    QFile f(m_sFile);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.read(m_fileLen);
    f.close();
    if (m_sFile != gprsDataPath())
        QFile::remove(m_sFile);
    send(direct::FileDataPacket(bytes));
    awaitAnswer(Awaiting::Upload);
    cmdClose->setEnabled(true);
    // A dot frequency is done once uploaded.
    const bool dot = cmdType == 1 && cmbCmd->currentIndex() == 5;
    for (QTreeWidgetItem *r : targetRows())
        setSend(r, dot ? SendState::Sent : SendState::Uploading);
}

// The file is on the server: the uploading rows say so, the next entry goes.
void frmGPRS::uploaded()
{
    answered(Awaiting::Upload);
    if (sdmd != 0 && cmdType != 1) {
        if (QTreeWidgetItem *r = moduleList->topLevelItem(m_rowIdx))
            setSend(r, SendState::Uploaded);
    } else {
        for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
            QTreeWidgetItem *r = moduleList->topLevelItem(i);
            if (r->checkState(0) == Qt::Checked && r->data(0, RoleSend).toInt() == int(SendState::Uploading))
                setSend(r, SendState::Uploaded);
        }
    }
    nextEntry();
}

// A module got its program, or could not.
void frmGPRS::delivery(const QByteArray &p)
{
    const int i = rowOf(direct::DeliveryNumber(p));
    if (i < 0)
        return;
    const bool delivered = quint8(p[1]) == direct::RpDelivered;
    QTreeWidgetItem *r = moduleList->topLevelItem(i);
    setSend(r, delivered ? SendState::Delivered : SendState::Failed);
    if (delivered)
        setUpdated(r);
}

// The modules' progress entries: number, state 0..3, and a text before the state's word.
void frmGPRS::progressReply(const QByteArray &p)
{
    if (p.size() < 3)
        return;
    for (const QStringList &e : direct::ProgressEntries(p)) {
        const int i = rowOf(e.value(0));
        if (i < 0)
            continue;
        const int state = ToInt(e.value(1));
        if (state == 0)
            setSend(moduleList->topLevelItem(i), SendState::Progress, Text(txt::RowNotSent));
        else if (state >= 1 && state <= 3)
            setSend(moduleList->topLevelItem(i), SendState::Progress, e.value(2) + Text(txt::RowNotSent + state));
    }
}

// One module's signal: the module is online.
void frmGPRS::signalStrength(const QByteArray &p)
{
    const auto s = direct::ParseSignalStrength(p);
    const int i = s ? rowOf(s->number) : -1;
    if (i < 0)
        return;
    QTreeWidgetItem *r = moduleList->topLevelItem(i);
    r->setText(ColSignal, SignalWord(s->value));
    setState(r, LegacyState::Online);
    setUpdated(r);
    ShowCount();
}

// The signals of several modules: each one listed is online.
void frmGPRS::signalList(const QByteArray &p)
{
    for (const QStringList &e : direct::TextEntries(p, 2)) {
        const int i = rowOf(e.value(0));
        if (i < 0)
            continue;
        moduleList->topLevelItem(i)->setText(ColSignal, e.value(1));
        setState(moduleList->topLevelItem(i), LegacyState::Online);
    }
    ShowCount();
}

// The members of a package, by name (14) or number (15): their rows are ticked.
void frmGPRS::memberList(const QByteArray &p)
{
    const quint8 sub = at(p, 2);
    m_settingChecks = true;
    for (const QString &name : ansi::decode(p.mid(3)).split(u',', Qt::SkipEmptyParts))
        for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
            QTreeWidgetItem *r = moduleList->topLevelItem(i);
            if ((sub == 14 && r->text(ColName) == name) || (sub == 15 && r->data(0, RoleNumber).toString() == name)) {
                setTick(r, true);
                break;
            }
        }
    m_settingChecks = false;
}

// A password change: 0 failed, 1 done (the dialog closes), 2 the old one was wrong.
void frmGPRS::passwordResult(const QByteArray &p)
{
    switch (at(p, 2)) {
    case 0: info(this, Text(txt::SettingFailed)); break;
    case 1:
        info(this, Text(txt::SettingDone));
        if (passwordDialog)
            passwordDialog->reject();
        break;
    case 2:
        info(this, Text(txt::PasswordWrong));
        execPasswordDialog(2, sUser);
        break;
    default: break;
    }
}

// A module added by the user: a new row (renamed on the server when its name
// differs from its number), or the refusal.
void frmGPRS::addResult(const QByteArray &p)
{
    if (at(p, 2) != 10)
        return;
    if (at(p, 3) == 0) {
        info(this, Text(txt::CardNumberTaken));
        return;
    }
    auto *r = new QTreeWidgetItem(moduleList);
    m_settingChecks = true;
    r->setText(ColName, m_addName);
    r->setData(0, RoleNumber, m_addNumber);
    setTick(r, false);
    bind(r, -1);
    setState(r, LegacyState::Offline);
    m_settingChecks = false;
    if (m_addName != m_addNumber)
        send(direct::RenameModulePacket(m_addNumber, m_addName));
    ShowCount();
}

// The second password for the rows waiting to be bound: accepted binds them,
// refused unticks them.
void frmGPRS::secondPasswordResult(const QByteArray &p)
{
    const bool accepted = at(p, 2) == 1;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        const QVariant waiting = r->data(0, Qt::UserRole + 11);
        if (!waiting.isValid())
            continue;
        r->setData(0, Qt::UserRole + 11, QVariant());
        if (accepted) {
            bind(r, waiting.toInt());
        } else {
            setTick(r, false);
            bind(r, -1);
        }
    }
    if (!accepted)
        info(this, Text(txt::SecondPasswordWrong));
}

void frmGPRS::moduleListReply(const QByteArray &p)
{
    const auto list = direct::ParseModuleList(p);
    if (!list)
        throw ShortReply();
    // A module number must name an ini section of its own: numbers that
    // cannot, or that would share another module's, are not listed.
    QStringList known;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i)
        known << moduleList->topLevelItem(i)->data(0, RoleNumber).toString();
    for (const QStringList &e : list->modules)
        known << e.value(0);
    const QStringList refused = UnsafeSectionNumbers(known);
    m_settingChecks = true;
    for (const QStringList &e : list->modules) {
        if (e.size() < 3) {
            m_settingChecks = false;
            throw ShortReply();
        }
        const QString number = e[0], name = e[1];
        if (refused.contains(number))
            continue;
        int i = rowOf(number);
        QTreeWidgetItem *r;
        if (i < 0) {
            r = new QTreeWidgetItem(moduleList);
            r->setText(ColName, name.isEmpty() ? number : name);
            setTick(r, false);
            bind(r, -1);
        } else {
            r = moduleList->topLevelItem(i);
            if (!name.isEmpty())
                r->setText(ColName, name);
        }
        r->setData(0, RoleNumber, number);
        setUpdated(r);
        const QString st = e[2];
        if (st == QLatin1String("1") || st == QLatin1String("2")) {
            setState(r, st == QLatin1String("1") ? LegacyState::Online : LegacyState::Delayed);
        } else {
            setTick(r, false);
            setState(r, LegacyState::Offline);
        }
        if (QTreeWidgetItem *pkg = boundPackage(number)) {
            bind(r, screenOf(pkg));
            setTick(r, pkg->checkState(0) == Qt::Checked);
        }
    }
    if (!m_pendingDelete.isEmpty()) {
        bool listed = false;
        for (const QStringList &e : list->modules)
            listed = listed || e.value(0) == m_pendingDelete;
        const int gone = listed ? -1 : rowOf(m_pendingDelete);
        if (gone >= 0)
            delete moduleList->takeTopLevelItem(gone);
        m_pendingDelete.clear();
    }
    const qint16 t = project().currentScreenRecord().CurType;
    for (const QStringList &e : list->properties) {
        if (e.size() < 9) {
            m_settingChecks = false;
            throw ShortReply();
        }
        const int i = rowOf(e[0]);
        if (i < 0)
            continue;
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        r->setText(ColType, ModelName(ToInt(e[7]), -1));
        r->setText(ColWidth, e[1]);
        r->setText(ColHeight, e[2]);
        r->setText(ColOE, OptionTexts(t, 7, QString::number(ToInt(e[3]))));
        r->setText(ColColours, OptionTexts(t, 2, QString::number(ToInt(e[5]))));
        r->setText(ColRows, OptionTexts(t, 6, QString::number(ToInt(e[6]))));
        r->setText(ColPolarity, OptionTexts(t, 5, QString::number(ToInt(e[8]))));
        const QString scan = e[4];
        if (scan == QLatin1String("0") || scan == QLatin1String("3"))
            r->setText(ColScan, QStringLiteral("1/16"));
        else if (scan == QLatin1String("1") || scan == QLatin1String("4") || scan == QLatin1String("5"))
            r->setText(ColScan, QStringLiteral("1/4"));
        else if (scan == QLatin1String("2"))
            r->setText(ColScan, QStringLiteral("1/8"));
    }
    m_settingChecks = false;
    ShowCount();
    if (!refused.isEmpty())
        info(this, Text(txt::ModuleNumberRefused).replace(QLatin1String("@N"), refused.join(QLatin1Char(','))));
}

QTreeWidgetItem *frmGPRS::boundPackage(const QString &number) const
{
    // The first package whose bound list holds the module (whole numbers only).
    for (int k = 0; k < packageList->topLevelItemCount(); ++k) {
        QTreeWidgetItem *pkg = packageList->topLevelItem(k);
        const int screen = qBound(0, screenOf(pkg), ScreenCount - 1);
        if (BindingListContains(LegacyBindingList(project().screen(screen).GPRSMK), number))
            return pkg;
    }
    return nullptr;
}

void frmGPRS::moduleStatus(const QByteArray &p)
{
    if (p.size() < 4)
        return;
    const auto numbers = direct::ModuleStatusNumbers(p);
    if (!numbers)
        throw ShortReply();
    for (const QString &n : *numbers) {
        if (n.contains(u' '))
            throw ShortReply();
        const int i = rowOf(n);
        if (i < 0)
            continue;
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        switch (quint8(p[2])) {
        case 1:
            setState(r, LegacyState::Online);
            setUpdated(r);
            if (QTreeWidgetItem *pkg = boundPackage(n))
                bind(r, screenOf(pkg));
            break;
        case 2:
            setTick(r, false);
            setState(r, LegacyState::Offline);
            setSend(r, SendState::None);
            break;
        case 3: setState(r, LegacyState::Delayed); break;
        default: break;
        }
        ShowCount();
    }
}

// ---- sending ---------------------------------------------------------------------

void frmGPRS::SendAll_Click()
{
    cmdType = 0;
    bool any = false;
    for (int i = 0; i < moduleList->topLevelItemCount() && !any; ++i)
        any = moduleList->topLevelItem(i)->checkState(0) == Qt::Checked;
    if (!any) {
        info(this, Text(txt::NoModuleChosen));
        return;
    }
    if (sdmd != 0) {
        SendZZ();
        return;
    }
    // Every ticked package with a ticked module bound to it, one after the other.
    frmS::Start(progress, this, 0, this);
}

void frmGPRS::nextEntry()
{
    if (progress)
        progress->NextScr();
}

int frmGPRS::moduleRowCount() const { return moduleList->topLevelItemCount(); }
bool frmGPRS::moduleChecked(int row) const { return moduleList->topLevelItem(row)->checkState(0) == Qt::Checked; }
QString frmGPRS::moduleText(int row) const { return moduleList->topLevelItem(row)->text(ColName); }
int frmGPRS::moduleScreen(int row) const
{
    const QTreeWidgetItem *r = moduleList->topLevelItem(row);
    return r->text(ColBinding).isEmpty() ? -1 : ToInt(r->text(ColBinding));
}
int frmGPRS::packageCount() const { return packageList->topLevelItemCount(); }
bool frmGPRS::packageChecked(int p) const { return packageList->topLevelItem(p)->checkState(0) == Qt::Checked; }
QString frmGPRS::packageText(int p) const { return packageList->topLevelItem(p)->text(0); }
int frmGPRS::packageScreen(int p) const { return screenOf(packageList->topLevelItem(p)); }
void frmGPRS::sendModule(int row) { MakeAndSend(row); }

void frmGPRS::sendPackage(int p)
{
    packageClicked(packageList->topLevelItem(p));
    cmdSend_Click();
}

void frmGPRS::sendingCancelled()
{
    if (socket->state() == QAbstractSocket::ConnectedState)
        send(direct::CancelSendPacket());
}

void frmGPRS::cmdSend_Click()
{
    // A package step of the progress window that sends nothing lets it move
    // on at once instead of waiting for the countdown.
    bool requested = false;
    struct MoveOn {
        frmGPRS *w;
        bool &requested;
        ~MoveOn()
        {
            if (!requested && w->cmdType == 0)
                w->nextEntry();
        }
    } moveOn{this, requested};
    if (moduleList->topLevelItemCount() == 0)
        return;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        SendAll->setEnabled(false);
        SetUI(false);
        return;
    }
    m_reqType = 1;
    QStringList busy;
    int counted = 0;
    for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *r = moduleList->topLevelItem(i);
        if (r->checkState(0) != Qt::Checked)
            continue;
        const bool waiting = r->data(0, RoleSend).toInt() == int(SendState::Waiting);
        const bool boundHere = !r->text(ColBinding).isEmpty() && r->data(0, RoleBound).toInt() == project().currentScreen();
        if (waiting && (cmdType == 1 || boundHere)) {
            setTick(r, false);
            busy << r->text(ColName);
        } else {
            ++counted;
        }
    }
    if (!busy.isEmpty()) {
        info(this, busy.join(u'\n') + u'\n' + Text(txt::StillReceiving));
        if (counted == 0)
            return;
    }
    if (counted == 0) {
        info(this, Text(txt::NoModuleChosen));
        return;
    }
    if (cmdType == 0) {
        QFile::remove(gprsDataPath());
        const CompileResult r = m_host.adaptive().compile();
        if (!r.ok)
            return;
        QFile f(gprsDataPath());
        if (!f.open(QIODevice::WriteOnly) || f.write(r.image) != r.image.size())
            return;
        f.close();
        if (QTreeWidgetItem *pkg = packageList->currentItem())
            project().setCurrentScreen(ToInt(pkg->data(0, RoleNumber).toString().mid(1)));
        m_sFile = gprsDataPath();
    }
    m_fileLen = QFile(m_sFile).size();
    QStringList tags;
    for (QTreeWidgetItem *r : targetRows()) {
        tags << r->data(0, RoleNumber).toString();
        setSend(r, SendState::Waiting);
    }
    if (const auto req = direct::SendRequestPacket(ansi::byteLength(tags.join(u'|')))) {
        send(*req);
        awaitAnswer(Awaiting::Upload);
        requested = true;
    }
    cmdClose->setEnabled(false);
}

void frmGPRS::SendZZ()
{
    int packages = 0;
    QTreeWidgetItem *first = nullptr;
    for (int k = 0; k < packageList->topLevelItemCount(); ++k)
        if (packageList->topLevelItem(k)->checkState(0) == Qt::Checked) {
            ++packages;
            if (!first)
                first = packageList->topLevelItem(k);
        }
    if (packages != 1) {
        info(this, Text(txt::ChooseTemplate));
        return;
    }
    bool any = false;
    for (int i = 0; i < moduleList->topLevelItemCount() && !any; ++i)
        any = moduleList->topLevelItem(i)->checkState(0) == Qt::Checked;
    if (!any) {
        info(this, Text(txt::NoModuleChosen));
        return;
    }
    const int screen = ToInt(first->data(0, RoleNumber).toString().mid(1));
    const int verdict = CheckTemplate(project(), screen);
    if (verdict > 0) {
        info(this, Text(verdict));
        return;
    }
    if (verdict < 0)
        return;
    project().setCurrentScreen(screen);
    frmS::Start(progress, this, 0, this);
}

void frmGPRS::MakeAndSend(int row)
{
    m_rowIdx = row;
    m_reqType = 1;
    WindowMessages h(m_host.adaptive(), this);
    const AdaptiveResult r = MakeLegacyAdaptive(h, cellsOf(row));
    if (r.kind == AdaptiveResult::Stopped) {
        if (progress)
            progress->close();
        return;
    }
    if (!r) {
        nextEntry();
        return;
    }
    QFile::remove(gprsDataPath());
    QFile f(gprsDataPath());
    if (!f.open(QIODevice::WriteOnly) || f.write(r.data) != r.data.size()) {
        nextEntry();
        return;
    }
    f.close();
    if (QTreeWidgetItem *pkg = packageList->currentItem())
        project().setCurrentScreen(ToInt(pkg->data(0, RoleNumber).toString().mid(1)));
    m_sFile = gprsDataPath();
    m_fileLen = r.data.size();
    QTreeWidgetItem *item = moduleList->topLevelItem(row);
    setSend(item, SendState::Waiting);
    if (const auto req = direct::SendRequestPacket(ansi::byteLength(item->data(0, RoleNumber).toString()))) {
        send(*req);
        awaitAnswer(Awaiting::Upload);
    }
}

// ---- device commands ---------------------------------------------------------------

void frmGPRS::sendCommand()
{
    bool any = false;
    for (int i = 0; i < moduleList->topLevelItemCount() && !any; ++i)
        any = moduleList->topLevelItem(i)->checkState(0) == Qt::Checked;
    if (!any) {
        info(this, Text(txt::NoModuleChosen));
        return;
    }
    const QString path = config::GprsCmdPath();
    QFile::remove(path);
    QByteArray frame;
    switch (cmbCmd->currentIndex()) {
    case 0: frame = TimeSyncFrame(project().currentScreenRecord(), clock::now()); break;
    case 1: frame = CommandFrame(project().currentScreenRecord(), CmdPowerOn, {}, true); break;
    case 2: frame = CommandFrame(project().currentScreenRecord(), CmdPowerOff, {}, true); break;
    case 3:
    case 4:
        m_host.cardDialog(this, cmbCmd->currentIndex());
        break;
    case 5:
        for (;;) {
            const QString answer =
                m_host.inputBox(Text(txt::ScanFrequencyPrompt), QString::number(project().currentScreenRecord().LedSM));
            const int v = ToInt(answer);
            if (v == 0)
                return; // cancelled or not a number: nothing is sent
            if (v >= 1 && v <= 8) {
                frame = DotFrequencyFrame(project().currentScreenRecord(), v - 1);
                break;
            }
        }
        break;
    default: break;
    }
    if (!frame.isEmpty())
        config::WriteGprsCmd(frame);
    if (QFile::exists(path)) {
        cmdType = 1;
        m_sFile = path;
        cmdSend_Click();
    }
    sendCommandButton->setEnabled(false);
    commandPauseTimer->start();
}

void frmGPRS::cmdXT_Click()
{
    g_signalInterval[size_t(qBound(0, int(project().currentScreen()), ScreenCount - 1))] =
        ToInt(intervalList->currentText());
    config::WriteGprsCmd(direct::HeartbeatIntervalPacket(ToInt(intervalList->currentText())));
    cmdType = 1;
    m_sFile = config::GprsCmdPath();
    cmdSend_Click();
}

// ---- module management ---------------------------------------------------------------

bool frmGPRS::eventFilter(QObject *o, QEvent *e)
{
    if (o == moduleList && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_F1 && k->modifiers() == Qt::ShiftModifier)
            cmdDel->show();
    }
    return QDialog::eventFilter(o, e);
}

void frmGPRS::cmdAdd_Click()
{
    QString number, name;
    auto *d = new frmInput(this, QString(), QString(), false, [&](const QString &n, const QString &m) {
        number = n;
        name = m;
    });
    d->exec();
    number = number.trimmed();
    if (number.isEmpty())
        return;
    if (number.contains(u'|')) {
        info(this, Text(txt::AddNumberHasBar));
        return;
    }
    if (rowOf(number) >= 0) {
        info(this, Text(txt::ModuleAlreadyAdded));
        return;
    }
    m_addNumber = number;
    m_addName = name.isEmpty() ? number : name;
    send(direct::AddModulePacket(sUser, number));
}

void frmGPRS::cmdSave_Click()
{
    QTreeWidgetItem *r = moduleList->currentItem();
    if (!r)
        return;
    QString number, name;
    auto *d = new frmInput(this, r->data(0, RoleNumber).toString(), r->text(ColName), true,
                           [&](const QString &n, const QString &m) {
                               number = n;
                               name = m;
                           });
    d->exec();
    if (number.trimmed().isEmpty())
        return;
    if (number.contains(u'|')) {
        info(this, Text(txt::RenameNumberHasBar));
        return;
    }
    r->setText(ColName, name.trimmed());
    send(direct::RenameModulePacket(r->data(0, RoleNumber).toString(), r->text(ColName)));
}

void frmGPRS::cmdDel_Click()
{
    QTreeWidgetItem *r = moduleList->currentItem();
    if (!r)
        return;
    // The delete code is a setting (same value as before), never logged.
    QString code = ReadIni(kComm, QStringLiteral("DelCode"));
    if (code.isEmpty())
        code = QStringLiteral("31947275");
    for (;;) {
        const QString answer = m_host.inputBox(Text(txt::RelayPasswordPrompt), QString());
        if (answer.isEmpty())
            return;
        if (answer == code)
            break;
        info(this, Text(txt::RelayPasswordWrong));
    }
    // The server says nothing to a delete: the row goes when the refreshed
    // list no longer holds it.
    m_pendingDelete = r->data(0, RoleNumber).toString();
    send(direct::DeleteModulePacket(m_pendingDelete));
    cmdGet_Click();
}

void frmGPRS::cmdFind_Click()
{
    for (;;) {
        const QString answer = m_host.inputBox(Text(txt::FindModulePrompt), m_find);
        m_find = answer;
        if (answer.isEmpty())
            return;
        for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
            QTreeWidgetItem *r = moduleList->topLevelItem(i);
            if (r->text(ColName).contains(answer) || r->data(0, RoleNumber).toString().contains(answer)) {
                moduleList->setCurrentItem(r);
                moduleList->scrollToItem(r);
                return;
            }
        }
        info(this, Text(txt::ModuleNotFound).replace(QLatin1String("@NUM"), answer));
    }
}

void frmGPRS::cmdDY_Click()
{
    for (int k = 0; k < packageList->topLevelItemCount(); ++k) {
        const int screen = ToInt(packageList->topLevelItem(k)->data(0, RoleNumber).toString().mid(1));
        QStringList numbers;
        for (int i = 0; i < moduleList->topLevelItemCount(); ++i) {
            QTreeWidgetItem *r = moduleList->topLevelItem(i);
            if (!r->text(ColBinding).isEmpty() && r->data(0, RoleBound).toInt() == screen)
                numbers << r->data(0, RoleNumber).toString();
        }
        ScreenRecord &s = project().screen(qBound(0, screen, ScreenCount - 1));
        s.GPRSMK = WithLegacyBinding(s.GPRSMK, numbers);
    }
    info(this, Text(txt::BindingSaved));
}

// Shows the login dialog at `page` and waits for it; while it is open a
// server reply can close it through passwordDialog.
void frmGPRS::execPasswordDialog(int page, const QString &user)
{
    fGPWD d(this, page, user);
    passwordDialog = &d;
    d.exec();
}

void frmGPRS::changePassword(int index)
{
    execPasswordDialog(index == 0 ? 1 : 2, sUser);
}

} // namespace zx::relay
