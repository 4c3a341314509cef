/*
 * Runs the relay send window through a client object created by class id, not through its own
 * socket. A Sink passes the client's events to the window's net_evt handlers. Once shown, the
 * window lists the relay screens as packages and connects. The login dialog then logs in, and a
 * successful login asks for the module list, whose records fill the model. One timer and the
 * m_awaiting state guard each request that needs an answer (login, list, upload): awaitAnswer arms
 * it, the matching reply disarms it, and a timeout or connectionLost resets the window. Ticking a
 * module goes through CheckValue, which binds the row to the current package. When the module's
 * properties differ from the screen's, it binds only after the server accepts the second-level
 * password.
 */
#include "relay/frmGPRSN.h"

#include "app/LinkType.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "app/owntexts.h"
#include "comm/ModelTable.h"
#include "comm/clsSetting.h"
#include "comm/mdlSocketAPI.h"
#include "platform/com/client.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/secrets.h"
#include "relay/StartupTexts.h"
#include "relay/RelayDialogs.h"
#include "platform/ansi.h"
#include "platform/objectnames.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <utility>

using namespace zx::com;
using namespace zx::qvk;

namespace zx::relay {

namespace {

// The ini section that holds this window's own settings: user code, password flag, window size,
// display options.
const QString kComm = QStringLiteral("Comm");


// Asks a Yes/No question; true only when the user answers Yes, so closing the box counts as No.
bool ask(QWidget *parent, const QString &text)
{
    zx::MsgRequest r;
    r.parent = parent;
    r.text = text;
    r.icon = zx::MsgIcon::Question;
    r.buttons = zx::MsgButtons::YesNo;
    return zx::MsgBox(r) == zx::MsgResult::Yes;
}

// Automation date of a day at 00:00.
DATE automationDate(const QDate &day)
{
    // Counts days from 1899-12-30, the zero of the automation date; for example 1900-01-01 gives
    // 2.0. askUserData takes it as the start of the records to fetch.
    return double(QDate(1899, 12, 30).daysTo(day));
}

} // namespace

// Forwards the client's events to the window (all on the window's thread).
class frmGPRSN::Sink final : public GPRSClientSink {
public:
    // Holds the window by a raw pointer; the destructor unadvises the sink before deleting it, so
    // the client stops calling into a dead window.
    explicit Sink(frmGPRSN *w) : m_w(w) {}
    HRESULT evtClosed() override { m_w->net_evtClosed(); return S_OK; }
    HRESULT evtError(qint32 e) override { m_w->net_evtError(e); return S_OK; }
    HRESULT evtOperateResult(qint32 op, qint32 r) override { m_w->net_evtOperateResult(op, r); return S_OK; }
    HRESULT evtStatusChanged(const QString &n, quint8 s) override { m_w->net_evtStatusChanged(n, s); return S_OK; }
    HRESULT evtDevList(const QString &num, const QString &name, const QString &props, quint8 status,
                       const QString &remark, quint8 mos, const QString &att) override
    {
        m_w->net_evtDevList({num, name, props, status, remark, mos, att});
        return S_OK;
    }
    HRESULT evtLogin(quint8 r, quint8 p, quint8 d, quint8 m) override { m_w->net_evtLogin(r, p, d, m); return S_OK; }
    HRESULT evtAttachment() override { m_w->net_evtAttachment(); return S_OK; }
    HRESULT evtDelProgramSuccess(const QString &n, quint8 mos) override
    {
        m_w->net_evtDelProgramSuccess(n, mos);
        return S_OK;
    }
    // GetData runs only when bytes were announced and a client exists; otherwise the handler still
    // runs, with an empty array. The last argument is ignored.
    HRESULT evtDataArrival(qint32 total, qint16 type, const QString &src, qint16) override
    {
        // The received bytes are stable only inside this handler.
        QVariant v;
        if (total > 0 && m_w->net)
            m_w->net->GetData(&v);
        m_w->net_evtDataArrival(total, type, src, v.toByteArray());
        return S_OK;
    }

private:
    frmGPRSN *m_w;
};

// An information box with the default buttons, shown modally over parent.
void relayInfo(QWidget *parent, const QString &text)
{
    zx::MsgRequest r;
    r.parent = parent;
    r.text = text;
    r.icon = zx::MsgIcon::Information;
    zx::MsgBox(r);
}

// The same box with the warning icon; it reports lost connections and requests that got no answer.
void relayWarn(QWidget *parent, const QString &text)
{
    zx::MsgRequest r;
    r.parent = parent;
    r.text = text;
    r.icon = zx::MsgIcon::Warning;
    zx::MsgBox(r);
}

// A function-local static, built on the first call and shared by every window; awaitAnswer reads
// its login, list and upload durations in milliseconds.
RelayWaits &relayWaits()
{
    static RelayWaits waits;
    return waits;
}

// Codes in the table are translated to errno values before SockErrorText; for example 10061
// becomes ECONNREFUSED. Any other code is passed on unchanged, so a code that is already POSIX
// still gets its text.
QString relaySocketErrorText(qint32 code)
{
    // The client reports socket errors in the Windows numbering.
    static const std::pair<qint32, int> kCodes[] = {
        {10013, EACCES},       {10022, EINVAL},       {10048, EADDRINUSE}, {10049, EADDRNOTAVAIL},
        {10050, ENETDOWN},     {10051, ENETUNREACH},  {10053, ECONNABORTED}, {10054, ECONNRESET},
        {10057, ENOTCONN},     {10058, ESHUTDOWN},    {10060, ETIMEDOUT},  {10061, ECONNREFUSED},
        {10064, EHOSTDOWN},    {10065, EHOSTUNREACH},
    };
    for (const auto &[wsa, posix] : kCodes)
        if (wsa == code)
            return SockErrorText(posix);
    return SockErrorText(code);
}

// ---- login dialog -------------------------------------------------------

fGPWD2::fGPWD2(frmGPRSN *owner, int page) : QDialog(owner), bz(page), m_owner(owner)
{
    setWindowTitle(Text(txt::RelayLoginCaption));
    auto *g = new QGridLayout(this);
    cmdOK = new QPushButton(Text(txt::RelayLoginOk), this);
    cmdCancel = new QPushButton(Text(txt::RelayLoginCancel), this);
    // bz picks the page: 0 is the login, 5 the second-level password check, and any other value (1
    // and 2 from changePassword) the change page. Only the boxes of the chosen page exist; the
    // rest stay null.
    if (bz == 0) {
        txtCode = new QLineEdit(this);
        txtPwd = new QLineEdit(this);
        txtPwd->setEchoMode(QLineEdit::Password);
        chkSave = new QCheckBox(Text(txt::RememberPassword), this);
        g->addWidget(new QLabel(Text(txt::UserCodeLabel), this), 0, 0);
        g->addWidget(txtCode, 0, 1);
        g->addWidget(new QLabel(Text(txt::AccessPasswordLabel), this), 1, 0);
        g->addWidget(txtPwd, 1, 1);
        g->addWidget(chkSave, 2, 1);
        // The last user code is filled in. The password is loaded from the secret store only when
        // SPWD2 is "1".
        txtCode->setText(ReadIni(kComm, QStringLiteral("GU2")));
        const bool remembered = ReadIni(kComm, QStringLiteral("SPWD2")) == QLatin1String("1");
        chkSave->setChecked(remembered);
        if (remembered)
            txtPwd->setText(zx::secrets::load(QStringLiteral("GPWD2")));
    } else if (bz == 5) {
        txtAdv = new QLineEdit(this);
        txtAdv->setEchoMode(QLineEdit::Password);
        // The label reuses the change-second-password button caption without its first two
        // characters.
        g->addWidget(new QLabel(Text(txt::ChangeSecondPasswordButton).mid(2), this), 0, 0);
        g->addWidget(txtAdv, 0, 1);
    } else {
        txtOld = new QLineEdit(this);
        txtNew = new QLineEdit(this);
        txtConfirm = new QLineEdit(this);
        for (QLineEdit *e : {txtOld, txtNew, txtConfirm})
            e->setEchoMode(QLineEdit::Password);
        g->addWidget(
            new QLabel(Text(bz == 1 ? txt::ChangeAccessPasswordCaption : txt::ChangeSecondPasswordCaption), this), 0, 0,
            1, 2);
        g->addWidget(new QLabel(Text(bz == 1 ? txt::OldAccessPassword : txt::OldSecondPassword), this), 1, 0);
        g->addWidget(txtOld, 1, 1);
        g->addWidget(new QLabel(Text(txt::NewPasswordLabel), this), 2, 0);
        g->addWidget(txtNew, 2, 1);
        g->addWidget(new QLabel(Text(txt::ConfirmPasswordLabel), this), 3, 0);
        g->addWidget(txtConfirm, 3, 1);
    }
    auto *b = new QHBoxLayout;
    b->addWidget(cmdOK);
    b->addWidget(cmdCancel);
    // Row 4 sits below every page: the login page fills rows 0 to 2 and the change page rows 0 to
    // 3.
    g->addLayout(b, 4, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, &fGPWD2::confirm);
    // Each list holds only the boxes this page built, so no null box is passed.
    ChainEnter(this, bz == 0 ? QList<QLineEdit *>{txtCode, txtPwd}
                   : bz == 5 ? QList<QLineEdit *>{txtAdv}
                             : QList<QLineEdit *>{txtOld, txtNew, txtConfirm},
               [this] { confirm(); });
    // Cancelling the login drops the connection through the owner. On the other pages it clears
    // sPwd; CheckValue reads an empty sPwd as a refusal and unticks the row.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        if (bz == 0)
            m_owner->loginCancelled();
        else
            m_owner->sPwd.clear();
        close();
    });
}

// The owner calls this for operation 9 to take off the wait cursor and close the dialog.
void fGPWD2::OpOK()
{
    unsetCursor();
    close();
}

// confirm only sends the request, shows a wait cursor and leaves the dialog open; the owner closes
// it or reports a failure when the operation result comes back. Without a client nothing answers,
// and the dialog stays until cancelled.
void fGPWD2::confirm()
{
    // The typed password goes into sPwd before the check. CheckValue keeps it only when operation
    // 7 accepts the dialog.
    if (bz == 5) {
        m_owner->sPwd = txtAdv->text();
        setCursor(Qt::WaitCursor);
        if (m_owner->net)
            m_owner->net->VerifyAdvPwd(txtAdv->text());
        return;
    }
    if (bz == 1 || bz == 2) {
        // The boxes are checked in order old, new, confirm, and the first empty one is reported;
        // for example, with old filled and new empty the message says the new password is empty.
        const std::pair<QLineEdit *, int> required[] = {
            {txtOld, txt::OldPasswordEmpty}, {txtNew, txt::NewPasswordEmpty}, {txtConfirm, txt::ConfirmPasswordEmpty}};
        for (const auto &[box, slot] : required)
            if (box->text().isEmpty()) {
                relayInfo(this, Text(slot));
                return;
            }
        if (txtNew->text() != txtConfirm->text()) {
            relayInfo(this, Text(txt::PasswordsDiffer));
            return;
        }
        setCursor(Qt::WaitCursor);
        // bz is passed as the first argument of ChangePWD: 1 for the access password, 2 for the
        // second-level one.
        if (m_owner->net)
            m_owner->net->ChangePWD(quint8(bz), txtOld->text(), txtNew->text());
        return;
    }
    const QString code = txtCode->text();
    const QString pwd = txtPwd->text();
    if (code.isEmpty() || pwd.isEmpty()) {
        relayInfo(this, Text(code.isEmpty() ? txt::UserCodeEmpty : txt::AccessPasswordEmpty));
        return;
    }
    // A user code other than the stored one clears the module rows before the login.
    if (code != ReadIni(kComm, QStringLiteral("GU2")))
        m_owner->model->clear(); // another account: its modules are not ours
    WriteIni(kComm, QStringLiteral("GU2"), code);
    WriteIni(kComm, QStringLiteral("SPWD2"), chkSave->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The password goes to the secret store only; the ini key stays empty.
    WriteIni(kComm, QStringLiteral("GPWD2"), QString());
    if (chkSave->isChecked())
        zx::secrets::store(QStringLiteral("GPWD2"), pwd);
    else
        zx::secrets::forget(QStringLiteral("GPWD2"));
    setCursor(Qt::WaitCursor);
    // The wait cursor stays until net_evtLogin answers, or until a timeout or lost connection
    // closes the dialog.
    m_owner->login(code, pwd);
}

// ---- window ---------------------------------------------------------------

frmGPRSN::frmGPRSN(RelayHost &host, qint16 mode, QWidget *parent) : QDialog(parent), sdmd(mode), m_host(host)
{
    // The window is deleted when it closes, so unloadWindow and any accepted close end the object
    // as well.
    setAttribute(Qt::WA_DeleteOnClose);
    // activate replaces this title with the send caption and the mode once the window is shown.
    setWindowTitle(QStringLiteral("网络发送"));
    model = new ModuleListModel(this);
    m_showTime = ReadIni(kComm, QStringLiteral("bShowTime")) == QLatin1String("1");
    // Sizes are stored in twips. Missing ones are written as 12660 by 6492, and smaller stored
    // ones are raised to those values; for example, a stored width of 9000 becomes 12660, which is
    // 844 pixels.
    int w = ReadIni(kComm, QStringLiteral("GP2WW")).toInt();
    int h = ReadIni(kComm, QStringLiteral("GP2WH")).toInt();
    if (w == 0)
        WriteIni(kComm, QStringLiteral("GP2WW"), QStringLiteral("12660"));
    if (h == 0)
        WriteIni(kComm, QStringLiteral("GP2WH"), QStringLiteral("6492"));
    w = qMax(w, 12660);
    h = qMax(h, 6492);
    // Runs before the controls are built; net stays null when the client cannot be created, and
    // cmdConn_Click reports that.
    createClient();
    // JGSX gets 3 when it is absent or 0.
    if (ReadIni(kComm, QStringLiteral("JGSX")).toInt() == 0)
        WriteIni(kComm, QStringLiteral("JGSX"), QStringLiteral("3"));
    QDir().mkpath(zx::folder::inProgramFolder(QStringLiteral("Project/TMP/GPRSDataFile")));
    m_userDataShown = ReadIni(kComm, QStringLiteral("UserData")).toInt() != 0;
    buildControls();
    // The user name data is loaded only when user data is shown. An unconfigured database shows a
    // note and leaves names in place, and cmdGet_Click then skips loading names.
    if (m_userDataShown) {
        names = std::make_unique<UserNames>(UserDbSettingsFromConfig());
        if (!names->configured()) {
            lblNames->setText(QStringLiteral("未设置终端用户名数据库，用户数据不显示用户名"));
            lblNames->setVisible(true);
        }
    }
    // Dividing by 15 turns twips into pixels: 12660 by 6492 gives at least 844 by 432.
    setMinimumSize(12660 / 15, 6492 / 15); // twips to pixels
    resize(QSize(w / 15, h / 15).expandedTo(sizeHint())); // at least room for every control
    cmdConn->setEnabled(false);
    cmdConn->setText(Text(txt::ConnectingButton));
    // bShow is 1 while the window is shown, 2 after cmdHide_Click and 0 once it closes.
    bShow = 1;
    // The grouped controls stay disabled until a login succeeds.
    SetUI(false);
    // setChecked does not emit clicked, so tickAllPackages does not run here.
    allPackagesCheck->setChecked(true);
    // Runs for each tick change of a module row.
    connect(model, &ModuleListModel::rowChecked, this, [this](int row, bool on) {
        // A module is checked for the current package, which must be checked
        // itself or be the only checked one.
        QTreeWidgetItem *cur = packageList->currentItem();
        // Without a ticked current package, a single ticked package is taken as the current one.
        // With none or several ticked, the tick is undone and the user is told to choose a
        // package; for example, with two packages ticked and neither current the module stays
        // unticked.
        if (!cur || cur->checkState(0) != Qt::Checked) {
            QTreeWidgetItem *only = nullptr;
            int count = 0;
            for (int p = 0; p < packageList->topLevelItemCount(); ++p)
                if (packageList->topLevelItem(p)->checkState(0) == Qt::Checked) {
                    ++count;
                    only = packageList->topLevelItem(p);
                }
            if (count != 1) {
                model->update(row, [](ModuleRow &r) { r.checked = false; });
                relayInfo(this, Text(txt::NoPackageChosen));
                return;
            }
            packageClicked(only);
            cur = only;
        }
        // Unticking restores the black text and clears the package-modules box. m_inCheckUpdate is
        // set around that change.
        if (!on) {
            model->update(row, [](ModuleRow &r) { r.textColor = QColor(0, 0, 0); });
            m_inCheckUpdate = true;
            packageModulesCheck->setChecked(false);
            m_inCheckUpdate = false;
            return;
        }
        // The screen index comes from the package's user-role data, set in activate.
        CheckValue(row, cur->data(0, Qt::UserRole).toInt(), cur->text(0));
    });
}

void frmGPRSN::CheckValue(int row, int screen, const QString &packageName)
{
    // The row becomes current so that any message that follows refers to the visible row.
    moduleList->setCurrentIndex(model->index(row, 0));
    // In adaptive mode the row takes only the screen, with no property check and no package name.
    if (sdmd != 0) {
        model->update(row, [&](ModuleRow &r) { r.boundScreen = screen; });
        return;
    }
    const auto bind = [&] {
        model->update(row, [&](ModuleRow &r) {
            r.boundScreen = screen;
            r.packageName = packageName;
        });
    };
    const ModuleRow &r = model->row(row);
    if (!r.checked)
        return;
    // A screen index outside the project binds without a check, since there are no properties to
    // compare.
    if (screen < 0 || screen >= int(project().screens().size())) {
        bind();
        return;
    }
    // A module whose property columns are not filled yet binds and takes the screen's properties.
    if (!r.propertyColumnsFilled()) {
        bind();
        adoptProperties(row, screen);
        return;
    }
    // The "|"-separated property string is compared whole first. Only when it differs are fields 0
    // to 4 compared one by one: card type, width, height, scan mode and row order.
    if (r.properties == screenProperties(screen)) {
        bind();
        return;
    }
    const ScreenRecord &s = project().screen(screen);
    const QStringList f = r.properties.split(u'|');
    const auto field = [&](int i) { return f.value(i); };
    QString m = Text(txt::PropertiesDiffer);
    bool differs = false;
    const auto line = [&](bool d, int slot, const QString &program, const QString &module) {
        if (d) {
            m += PropertyCheckLine(Text(slot) + u':', program, module);
            differs = true;
        }
    };
    line(ToInt(field(0)) != s.CurType, txt::ModuleCardType, ModelName(s.CurType, 0),
        ModelName(qint16(ToInt(field(0))), 0));
    line(ToInt(field(1)) != s.Width, txt::ModuleWidth, QString::number(s.Width), field(1));
    line(ToInt(field(2)) != s.Height, txt::ModuleHeight, QString::number(s.Height), field(2));
    if (ToInt(field(3)) != s.LedSMFS) {
        clsSetting cs;
        m += u'\n' + Text(txt::ModuleOtherProperties) + u':' + QStringLiteral("\n        当前节目:") +
            cs.GetScanningText(-1, -1) + QStringLiteral("\n        所选模块:") +
            cs.GetScanningTextByScan(qint16(ToInt(field(3))));
        differs = true;
    }
    line(ToInt(field(4)) != s.LedH, txt::ModuleRowOrder, QString::number(s.LedH), field(4));
    // When the whole strings differ but none of the five compared fields do (for example, only a
    // later field differs), the row binds without a password.
    if (!differs) {
        bind();
        return;
    }
    relayInfo(this, m + QStringLiteral("\n\n") + Text(txt::SecondPasswordToSend));
    // The row stays ticked only when the server has accepted the password.
    sPwd.clear();
    bool accepted = false;
    {
        // The dialog lives on the stack while exec runs. loginDialog points at it so that
        // operation 7 can accept it, and the QPointer becomes null when the block ends.
        fGPWD2 d(this, 5);
        loginDialog = &d;
        accepted = d.exec() == QDialog::Accepted;
    }
    // A dialog that is not accepted clears the password confirm stored, so only a password the
    // server accepted remains.
    if (!accepted)
        sPwd.clear();
    if (sPwd.isEmpty()) {
        model->update(row, [](ModuleRow &r) { r.checked = false; });
        return;
    }
    // The row may have been unticked while the dialog was open; it then stays unbound.
    if (!model->row(row).checked)
        return;
    bind();
    adoptProperties(row, screen);
}

frmGPRSN::~frmGPRSN()
{
    // The sink is unadvised before Close and reset, and deleted only after the client is released,
    // so the client holds no pointer to a deleted sink.
    if (net && m_cookie) {
        ComPtr<IConnectionPointContainer> cpc;
        ComPtr<IConnectionPoint> cp;
        if (succeeded(net.as(&cpc)) && succeeded(cpc->FindConnectionPoint(IGPRSClientEvents::iid, cp.put())))
            cp->Unadvise(m_cookie);
    }
    if (net)
        net->Close();
    net.reset();
    delete m_sink;
}

void frmGPRSN::createClient()
{
    // A failed creation leaves net null. Every use of net checks it, and cmdConn_Click shows the
    // library name instead of connecting.
    HRESULT hr = CoCreateInstance(CLSID_GPRSClient, nullptr, IGPRSClient::iid, net.putVoid());
    // Only "class not registered" and "library not found" trigger registration. The two paths are
    // tried in turn, the first that registers stops the search, and creation is retried once.
    if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_DLLNOTFOUND) {
        // The library beside the program registers itself on first use.
        for (const QString &p : {QCoreApplication::applicationDirPath() + QStringLiteral("/libQVK.so"),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/libs/relayclient/libQVK.so")})
            if (QFile::exists(p) && succeeded(registerServer(p)))
                break;
        hr = CoCreateInstance(CLSID_GPRSClient, nullptr, IGPRSClient::iid, net.putVoid());
    }
    if (failed(hr)) {
        net.reset();
        return;
    }
    // The sink is created only when the client exists, and the destructor unadvises only when
    // m_cookie was set.
    m_sink = new Sink(this);
    ComPtr<IConnectionPointContainer> cpc;
    ComPtr<IConnectionPoint> cp;
    if (succeeded(net.as(&cpc)) && succeeded(cpc->FindConnectionPoint(IGPRSClientEvents::iid, cp.put())))
        cp->Advise(m_sink, &m_cookie);
}

void frmGPRSN::buildControls()
{
    auto button = [this](int slot) {
        auto *b = new QPushButton(Text(slot), this);
        return b;
    };
    cmdConn = button(txt::ConnectServerButton);
    cmdDY = button(txt::SaveBindingButton);
    cmdGet = button(txt::RefreshModulesButton);
    SendAll = button(txt::SendDataButton);
    cmdKQ = button(txt::UserDataButton);
    cmdGetFile = button(txt::ViewProgramButton);
    cmdDelFile = button(txt::DeleteProgramButton);
    cmdMore = button(txt::AdvancedFunctionsButton);
    cmdHide = button(txt::HideWindowButton);
    cmdOpenRB = button(txt::ReadBackOnButton);
    cmdCloseRB = button(txt::ReadBackOffButton);
    cmdInit = button(txt::InitialiseButton);
    cmdStartupMsg = button(txt::StartupInfoButton);
    cmdOther = button(txt::SendOtherCommandButton);
    sendCommandButton = button(txt::SendChosenCommandButton);
    cmdDel = button(txt::DeleteModuleButton);
    cmdFind = button(txt::FindModuleButton);
    cmdAdd = button(txt::AddModuleButton);
    cmdSave = button(txt::RenameModuleButton);
    cmdPara = button(txt::ModuleParametersButton);
    cmdClose = button(txt::ExitConnectionButton);
    cmdInert = button(txt::InsertProgramButton);
    cmdRmk = button(txt::AddRemarkButton);
    accessPasswordButton = button(txt::ChangeAccessPasswordButton);
    secondPasswordButton = button(txt::ChangeSecondPasswordButton);
    Update = button(txt::UpgradeCardsButton);
    upSCM = button(txt::UpgradeModulesButton);
    // Built and connected, but hidden.
    cmdZZ = new QPushButton(QStringLiteral("生成自适应大小数据"), this);
    cmdZZ->setVisible(false);
    programSlotMenu = new QMenu(this);
    mnu_master = programSlotMenu->addAction(Text(txt::MasterProgram));
    mnu_slave = programSlotMenu->addAction(Text(txt::SlaveProgram));
    // Both timers start in connectControls and run for the whole life of the window: rows are
    // cleared each second and the command repeat ticks each minute.
    deleteTimer = new QTimer(this);
    deleteTimer->setInterval(1000);
    repeatTimer = new QTimer(this);
    repeatTimer->setInterval(60000);
    // Single-shot. awaitAnswer starts it with the duration of the awaited reply.
    tmAnswer = new QTimer(this);
    tmAnswer->setSingleShot(true);
    cmbCmd = new QComboBox(this);
    // The combo lists the text ids from CommandSetTime to CommandSyncOff in order, so an item's
    // index is its id's offset from CommandSetTime.
    for (int s = txt::CommandSetTime; s <= txt::CommandSyncOff; ++s)
        cmbCmd->addItem(Text(s));
    cmbOther = new QComboBox(this);
    for (int s = txt::OtherReadSettings; s <= txt::OtherStartDelay; ++s)
        cmbOther->addItem(Text(s));
    lCount = new QLabel(Text(txt::ModuleCount), this);
    lblNames = new QLabel(this);
    lblNames->setVisible(false);
    packageModulesCheck = new QCheckBox(Text(txt::SelectPackageModules), this);
    packageModulesCheck->setEnabled(false);
    allPackagesCheck = new QCheckBox(Text(txt::SelectAllPackages), this);
    cmdKQ->setVisible(m_userDataShown);
    // Deleting modules is offered only when CANDEL is "1".
    cmdDel->setVisible(ReadIni(kComm, QStringLiteral("CANDEL")) == QLatin1String("1"));

    moduleList = new QTreeView(this);
    moduleList->setRootIsDecorated(false);
    moduleList->setModel(model);
    moduleList->setSortingEnabled(false);
    // Every column from ColProperties on is hidden except the row order. The colours column is
    // hidden as well, and the user data and sign-in columns follow the UserData setting.
    for (int c = ColProperties; c < ModuleColumnCount; ++c)
        if (c != ColRowOrder)
            moduleList->setColumnHidden(c, true);
    moduleList->setColumnHidden(ColColours, true);
    moduleList->setColumnHidden(ColUserData, !m_userDataShown);
    moduleList->setColumnHidden(ColSignIn, !m_userDataShown);
    packageList = new QTreeWidget(this);
    packageList->setHeaderHidden(true);
    packageList->setRootIsDecorated(false);
    layOutControls();
    connectControls();
}

// The rows of buttons, the advanced frame, the command row and the two lists, in the window.
void frmGPRSN::layOutControls()
{
    auto *top = new QHBoxLayout;
    for (QWidget *x : {static_cast<QWidget *>(cmdConn), static_cast<QWidget *>(cmdDY), static_cast<QWidget *>(cmdGet),
                       static_cast<QWidget *>(SendAll), static_cast<QWidget *>(cmdInert), static_cast<QWidget *>(cmdKQ),
                       static_cast<QWidget *>(cmdGetFile),
                       static_cast<QWidget *>(cmdDelFile), static_cast<QWidget *>(cmdMore),
                       static_cast<QWidget *>(cmdHide), static_cast<QWidget *>(cmdClose)})
        top->addWidget(x);
    frmCmd = new QWidget(this);
    auto *adv = new QHBoxLayout(frmCmd);
    adv->setContentsMargins(0, 0, 0, 0);
    for (QWidget *x :
        {static_cast<QWidget *>(cmdOpenRB), static_cast<QWidget *>(cmdCloseRB), static_cast<QWidget *>(cmdInit),
            static_cast<QWidget *>(cmdStartupMsg), static_cast<QWidget *>(accessPasswordButton),
            static_cast<QWidget *>(secondPasswordButton), static_cast<QWidget *>(Update), static_cast<QWidget *>(upSCM),
            static_cast<QWidget *>(new QLabel(Text(txt::OtherCommandsLabel), this)), static_cast<QWidget *>(cmbOther),
            static_cast<QWidget *>(cmdOther)})
        adv->addWidget(x);
    frmCmd->setVisible(false);
    auto *cmds = new QHBoxLayout;
    for (QWidget *x : {static_cast<QWidget *>(lCount), static_cast<QWidget *>(lblNames), static_cast<QWidget *>(cmbCmd),
                       static_cast<QWidget *>(sendCommandButton)})
        cmds->addWidget(x);
    auto *packages = new QVBoxLayout;
    packages->addWidget(new QLabel(Text(txt::PackageListTitle), this));
    packages->addWidget(packageList, 1);
    auto *packageButtons = new QHBoxLayout;
    packageButtons->addWidget(allPackagesCheck);
    packageButtons->addWidget(cmdRmk);
    packages->addLayout(packageButtons);
    auto *modules = new QVBoxLayout;
    modules->addWidget(new QLabel(Text(txt::ModuleListTitle), this));
    modules->addWidget(moduleList, 1);
    auto *rowButtons = new QHBoxLayout;
    for (QWidget *x : {static_cast<QWidget *>(packageModulesCheck), static_cast<QWidget *>(cmdDel), static_cast<QWidget *>(cmdFind),
                       static_cast<QWidget *>(cmdAdd), static_cast<QWidget *>(cmdSave), static_cast<QWidget *>(cmdPara)})
        rowButtons->addWidget(x);
    modules->addLayout(rowButtons);
    auto *lists = new QHBoxLayout;
    lists->addLayout(packages, 1);
    lists->addLayout(modules, 4);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(frmCmd);
    all->addLayout(cmds);
    all->addLayout(lists, 1);

    // SetUI switches exactly these controls on or off. The connect, close, hide and other-command
    // buttons are left out, so they stay usable while disconnected.
    m_group = {moduleList, packageModulesCheck, allPackagesCheck, cmdGet, cmdSave, SendAll, cmbCmd, sendCommandButton,
        cmdDel, packageList, cmdAdd, cmdDY, cmdOpenRB, cmdCloseRB, cmdInit, cmdStartupMsg, cmdPara, cmdFind, cmdGetFile,
        cmdDelFile, cmdMore, cmdKQ, accessPasswordButton, secondPasswordButton, Update, upSCM, cmdInert, cmdRmk};
}

// The buttons, lists, menu and timers, wired to what they do.
void frmGPRSN::connectControls()
{
    connect(cmdConn, &QPushButton::clicked, this, &frmGPRSN::cmdConn_Click);
    connect(cmdGet, &QPushButton::clicked, this, &frmGPRSN::cmdGet_Click);
    connect(cmdFind, &QPushButton::clicked, this, &frmGPRSN::cmdFind_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmGPRSN::cmdClose_Click);
    connect(cmdHide, &QPushButton::clicked, this, &frmGPRSN::cmdHide_Click);
    connect(cmdDY, &QPushButton::clicked, this, &frmGPRSN::cmdDY_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmGPRSN::cmdAdd_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmGPRSN::cmdSave_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmGPRSN::cmdDel_Click);
    connect(sendCommandButton, &QPushButton::clicked, this, &frmGPRSN::sendCommand);
    connect(cmdOther, &QPushButton::clicked, this, &frmGPRSN::cmdOther_Click);
    connect(cmdMore, &QPushButton::clicked, this, &frmGPRSN::cmdMore_Click);
    connect(cmdStartupMsg, &QPushButton::clicked, this, &frmGPRSN::cmdStartupMsg_Click);
    // The three fixed commands go to the ticked modules and need both the send and the device
    // rights.
    const std::pair<QPushButton *, const char *> fixed[] = {{cmdOpenRB, "*read1"}, {cmdCloseRB, "*read0"}, {cmdInit, "*init"}};
    for (const auto &entry : fixed)
        connect(entry.first, &QPushButton::clicked, this, [this, text = entry.second] {
            if (refuseWithout(prSend && prDev))
                return;
            sendToChecked(QByteArray(text), 34, false, false);
        });
    connect(packageList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { packageClicked(it); });
    connect(packageList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *it, int) { packageTicked(it); });
    zx::setObjectNames({{packageModulesCheck, "Check1"}, {allPackagesCheck, "Check2"}, {moduleList, "lv"},
                        {packageList, "lvData"}, {sendCommandButton, "cmd"}, {accessPasswordButton, "cmdMM0"},
                        {secondPasswordButton, "cmdMM1"}, {programSlotMenu, "mnu"}});
    connect(packageModulesCheck, &QCheckBox::clicked, this, &frmGPRSN::tickPackageModules);
    connect(allPackagesCheck, &QCheckBox::clicked, this, &frmGPRSN::tickAllPackages);
    connect(cmdRmk, &QPushButton::clicked, this, &frmGPRSN::cmdRmk_Click);
    connect(SendAll, &QPushButton::clicked, this, &frmGPRSN::SendAll_Click);
    connect(cmdInert, &QPushButton::clicked, this, &frmGPRSN::cmdInert_Click);
    connect(cmdZZ, &QPushButton::clicked, this, &frmGPRSN::cmdZZ_Click);
    connect(cmdGetFile, &QPushButton::clicked, this, &frmGPRSN::cmdGetFile_Click);
    connect(cmdDelFile, &QPushButton::clicked, this, &frmGPRSN::cmdDelFile_Click);
    // The master program is 1 and the slave program is 0.
    connect(mnu_master, &QAction::triggered, this, [this] { mnuProgram_Click(1); });
    connect(mnu_slave, &QAction::triggered, this, [this] { mnuProgram_Click(0); });
    connect(cmdKQ, &QPushButton::clicked, this, &frmGPRSN::cmdKQ_Click);
    connect(cmdPara, &QPushButton::clicked, this, &frmGPRSN::cmdPara_Click);
    // The page numbers match fGPWD2's bz and the first argument of ChangePWD: 1 for access, 2 for
    // second-level.
    connect(accessPasswordButton, &QPushButton::clicked, this, [this] { changePassword(1); });
    connect(secondPasswordButton, &QPushButton::clicked, this, [this] { changePassword(2); });
    connect(Update, &QPushButton::clicked, this, &frmGPRSN::Update_Click);
    connect(upSCM, &QPushButton::clicked, this, &frmGPRSN::upSCM_Click);
    connect(deleteTimer, &QTimer::timeout, this, &frmGPRSN::clearDeletedRows);
    connect(repeatTimer, &QTimer::timeout, this, &frmGPRSN::repeatCommandTick);
    connect(tmAnswer, &QTimer::timeout, this, &frmGPRSN::answerTimedOut);
    deleteTimer->start();
    repeatTimer->start();
    connect(moduleList, &QTreeView::clicked, this, [this](const QModelIndex &i) { rowClick(i.row()); });
}

void frmGPRSN::SetUI(bool on)
{
    for (QWidget *x : std::as_const(m_group))
        x->setEnabled(on);
    // The parameters button is shown only in adaptive mode, whatever on is.
    cmdPara->setVisible(sdmd != 0);
    // The caption goes back to "connect" only when the client is not in state 1, which this window
    // treats as connected.
    if (!on && clientState() != 1)
        cmdConn->setText(Text(txt::ConnectServerButton));
}

// 0 when there is no client or GetState fails, so callers read both cases as not connected.
qint16 frmGPRSN::clientState() const
{
    qint16 s = 0;
    if (!net || failed(net->GetState(&s)))
        return 0;
    return s;
}

QString frmGPRSN::lastFailure() const
{
    // The client's own error description is preferred; when there is none, the generic
    // upload-failed text is returned.
    ComPtr<ISupportErrorInfo> sei;
    ErrorInfo info;
    if (net && succeeded(net.as(&sei)) && sei->GetErrorInfo(&info) == S_OK && !info.description.isEmpty())
        return info.description;
    return Text(txt::UploadFailed);
}

// Returns true, after telling the user, when the right is missing; callers return at once on true.
bool frmGPRSN::refuseWithout(bool right)
{
    if (right)
        return false;
    relayInfo(this, Text(txt::RelayNoRight));
    return true;
}

void frmGPRSN::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    activate();
}

// Runs once per showing. cmdHide_Click clears m_activated, so the next show rebuilds the package
// list and reconnects if needed.
void frmGPRSN::activate()
{
    if (m_activated)
        return;
    m_activated = true;
    packageList->clear();
    propidx = 7;
    const QVector<ScreenNode> nodes = m_host.screens();
    for (const ScreenNode &n : nodes) {
        // Only keys "R<n>" are relay screens; n is the screen index. Adaptive mode takes only the
        // current screen and stops after it. Group mode takes valid screens linked to the relay
        // that have areas.
        if (!n.key.startsWith(QLatin1Char('R')))
            continue;
        const int index = n.key.mid(1).toInt();
        bool take = false;
        if (sdmd != 0) {
            take = index == project().currentScreen();
        } else if (index >= 0 && index < int(project().screens().size())) {
            const ScreenRecord &s = project().screen(index);
            take = relayLinked(s) && n.hasAreas;
        }
        if (!take)
            continue;
        // Signals are blocked so that adding and ticking the item does not call packageTicked.
        const QSignalBlocker quiet(packageList);
        auto *it = new QTreeWidgetItem(packageList, {n.text});
        it->setData(0, Qt::UserRole, index);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(0, Qt::Checked);
        if (sdmd != 0)
            break;
    }
    if (packageList->topLevelItemCount() > 0)
        packageClicked(packageList->topLevelItem(0));
    // The window connects by itself when it is not already connected.
    if (clientState() != 1)
        cmdConn_Click();
    setWindowTitle(Text(txt::RelaySendCaption) + QStringLiteral("---") +
        Text(sdmd == 0 ? txt::SendByGroup : txt::SendAdaptiveSize));
    cmdInert->setVisible(project().currentScreenRecord().CurType == 97 || project().currentScreenRecord().CurType == 98);
}

void frmGPRSN::cmdConn_Click()
{
    // Without a client the message shows the library name and the button stays usable.
    if (!net) {
        relayInfo(this, QStringLiteral("libQVK.so"));
        cmdConn->setEnabled(true);
        return;
    }
    const qint16 state = clientState();
    // In state 1 the button disconnects after a confirmation, marks every module offline and
    // offers to close the window as well.
    if (state == 1) {
        if (!ask(this, Text(txt::ConfirmDisconnect)))
            return;
        net->Close();
        cmdClose->setEnabled(true);
        cmdConn->setText(Text(txt::ConnectServerButton));
        SetUI(false);
        allOffline();
        showCount();
        if (ask(this, Text(txt::ConfirmCloseRelayWindow))) {
            bShow = 0;
            cmdType = 0;
            unloadWindow();
        }
        return;
    }
    // A client in any other non-zero state is closed before the new connection.
    if (state != 0)
        net->Close();
    const ScreenRecord &rec = project().currentScreenRecord();
    QString server;
    qint32 port = 0;
    // A relay-linked screen with GPRSBT 0 uses the global relay server; every other screen uses
    // its own STIP and STPORT.
    if (isLink(rec, LinkType::Relay) && rec.GPRSBT == 0) {
        server = GprsServerIP2;
        port = GprsServerPort2;
    } else {
        server = rec.STIP;
        port = rec.STPORT.toInt();
    }
    qint32 result = -1;
    net->Connect(server, port, &result);
    // Connect reports success as 0 in result; anything else, including the initial -1 left by a
    // failed call, counts as a failure.
    if (result != 0) {
        cmdConn->setText(Text(txt::ConnectServerButton));
        cmdConn->setEnabled(true);
        relayInfo(this, Text(txt::RelayConnectFailed));
        return;
    }
    cmdConn->setText(Text(txt::DisconnectButton));
    cmdConn->setEnabled(true);
    sPwd.clear();
    // A login dialog that is still open is closed first. The new one is window-modal but not
    // blocking, and is deleted when it closes.
    if (loginDialog)
        loginDialog->close();
    loginDialog = new fGPWD2(this);
    loginDialog->setAttribute(Qt::WA_DeleteOnClose);
    loginDialog->setWindowModality(Qt::WindowModal);
    loginDialog->show();
}

void frmGPRSN::login(const QString &code, const QString &password)
{
    // sPwd holds "code|password" from here until the login fails, times out or the connection
    // ends.
    sPwd = code + QLatin1Char('|') + password;
    // The wait starts only when Login was accepted; otherwise no answer is expected and the wait
    // cursor stays.
    if (net && net->Login(code, password) == S_OK)
        awaitAnswer(Awaiting::Login);
}

void frmGPRSN::loginCancelled()
{
    // Ends the login wait so that answerTimedOut does not report a login the user cancelled.
    answered(Awaiting::Login);
    sPwd.clear();
    if (net)
        net->Close();
    SetUI(false);
    cmdConn->setEnabled(true);
}

void frmGPRSN::net_evtLogin(quint8 result, quint8 privilege, quint8, quint8 mos)
{
    answered(Awaiting::Login);
    if (loginDialog)
        loginDialog->unsetCursor();
    // Only result 1 is a successful login (as the client library counts it).
    if (result != 1) {
        relayInfo(loginDialog ? static_cast<QWidget *>(loginDialog.data()) : this, Text(txt::LoginRejected));
        return;
    }
    // mos decides whether the program view and delete buttons show.
    cmdDelFile->setVisible(mos != 0);
    cmdGetFile->setVisible(mos != 0);
    m_masterSlot = mos != 0;
    SetUI(true);
    // Each right is one bit of privilege, tested by its PR_ mask.
    prUser = privilege & PR_USER;
    prDev = privilege & PR_DEV;
    prScr = privilege & PR_SCR;
    prUpdate = privilege & PR_UPDATE;
    prSend = privilege & PR_SEND;
    if (loginDialog)
        loginDialog->close();
    // The module list is requested at once only with the send right; cmdGet_Click would refuse
    // without it.
    if (prSend)
        cmdGet_Click();
}

void frmGPRSN::allOffline()
{
    // Offline rows are unticked too, so no stale tick survives a reconnection.
    for (int i = 0; i < model->rowCount(); ++i)
        model->update(i, [](ModuleRow &r) {
            r.checked = false;
            r.state = OnlineState::Offline;
        });
}

void frmGPRSN::showCount()
{
    lCount->setText(model->countText());
}

void frmGPRSN::net_evtError(qint32 errNum)
{
    connectionLost(Text(txt::ServerDisconnected).replace(QLatin1String("@N"), QString::number(errNum)) +
        relaySocketErrorText(errNum));
}

void frmGPRSN::net_evtClosed() { connectionLost(Own(OwnText::RelayServerClosed)); }

// The connection is over: retired at once, so that a second report of the
// same failure (a send and the receive thread both meet it) is not raised;
// every module shows offline and the user is told why.
void frmGPRSN::connectionLost(const QString &message)
{
    // The client is closed first. User data requests are dropped because their answers will not
    // come, and the rows of an upload are marked before the wait is cancelled.
    if (net)
        net->Close();
    m_userDataAsks.clear();
    uploadEndedWithoutAnswer();
    m_awaiting = Awaiting::None;
    tmAnswer->stop();
    if (loginDialog)
        loginDialog->close();
    if (recordsDialog)
        recordsDialog->close();
    if (progress)
        progress->close();
    SetUI(false);
    cmdConn->setEnabled(true);
    cmdConn->setText(Text(txt::ConnectServerButton));
    allOffline();
    showCount();
    relayWarn(this, message);
}

void frmGPRSN::awaitAnswer(Awaiting what)
{
    // Only one wait exists at a time: a new one replaces the old and restarts the timer with its
    // own duration.
    m_awaiting = what;
    const RelayWaits &w = relayWaits();
    tmAnswer->start(what == Awaiting::Login ? w.loginMs : what == Awaiting::List ? w.listMs : w.uploadMs);
}

void frmGPRSN::answered(Awaiting what)
{
    // Only the awaited kind ends the wait; for example, a list reply that arrives during a login
    // wait leaves the login timer running.
    if (m_awaiting != what)
        return;
    m_awaiting = Awaiting::None;
    tmAnswer->stop();
}

void frmGPRSN::answerTimedOut()
{
    // The state is reset before it is acted on, so a reply that arrives during the handling no
    // longer matches.
    switch (std::exchange(m_awaiting, Awaiting::None)) {
    case Awaiting::None:
        return;
    case Awaiting::Login:
        // A server that takes the connection but never answers the login:
        // the connection goes, and the user may try again.
        sPwd.clear();
        if (loginDialog)
            loginDialog->close();
        if (net)
            net->Close();
        SetUI(false);
        cmdConn->setEnabled(true);
        cmdConn->setText(Text(txt::ConnectServerButton));
        allOffline();
        showCount();
        relayWarn(this, Own(OwnText::RelayLoginNoAnswer));
        return;
    case Awaiting::List:
        SetUI(true); // the refresh can be asked for again
        relayWarn(this, Own(OwnText::RelayListNoAnswer));
        return;
    case Awaiting::Upload:
        uploadEndedWithoutAnswer();
        SetUI(true);
        // Except for a firmware upload, a send run moves on to its next entry after the timeout.
        if (!bUpFirmware)
            nextEntry();
        return;
    }
}

void frmGPRSN::uploadStarts(const QStringList &numbers)
{
    // The numbers are kept so that a timeout or a lost connection marks exactly these rows;
    // numbers without a row are skipped.
    m_uploadRows = numbers;
    for (const QString &n : numbers) {
        const int i = model->rowOfNumber(n);
        if (i < 0)
            continue;
        model->update(i, [](ModuleRow &r) {
            r.sendState = Text(txt::UploadingState);
            r.sendStateColor = QColor();
        });
    }
}

void frmGPRSN::uploadEndedWithoutAnswer()
{
    // The list is emptied by the exchange, so a second call, from the timeout and then from
    // connectionLost, marks nothing.
    for (const QString &n : std::exchange(m_uploadRows, QStringList())) {
        const int i = model->rowOfNumber(n);
        if (i < 0)
            continue;
        model->update(i, [](ModuleRow &r) {
            r.sendState = Own(OwnText::RelayUploadNoAnswer);
            r.sendStateColor = QColor(255, 0, 0);
        });
    }
}

void frmGPRSN::cmdGet_Click()
{
    if (refuseWithout(prSend))
        return;
    // Names are loaded before the list, so that new rows can show them.
    if (m_userDataShown && names && names->configured())
        names->LoadUserNames();
    if (clientState() != 1) {
        SetUI(false);
        return;
    }
    // Program slots are reset before the records come in again.
    model->resetProgramSlots();
    const bool asked = net->GetDevice() == S_OK;
    if (m_userDataShown)
        net->GetLastUserData();
    // The controls stay off until net_evtDevList, operation 4 or the list timeout turns them on
    // again.
    SetUI(false);
    if (asked)
        awaitAnswer(Awaiting::List);
}

DeviceRecordContext frmGPRSN::recordContext() const
{
    DeviceRecordContext c;
    // Each listed package passes its screen, name and tick. The bound list is read from the
    // screen's GPRSMK only for indices inside the project.
    for (int i = 0; i < packageList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = packageList->topLevelItem(i);
        const int n = it->data(0, Qt::UserRole).toInt();
        PackageBinding p;
        p.screen = n;
        p.name = it->text(0);
        p.checked = it->checkState(0) == Qt::Checked;
        if (n >= 0 && n < int(project().screens().size()))
            p.bindingList = WindowBindingList(project().screen(n).GPRSMK);
        c.packages << p;
    }
    c.showTime = m_showTime;
    c.userDataShown = m_userDataShown;
    // A number that cannot name an ini section reads as an empty string instead of a section.
    c.readConfig = [](const QString &number, const QString &key) {
        return ValidSectionName(number) ? ReadIni(number, key) : QString();
    };
    c.cardTypeName = [](qint16 code) { return ModelName(code, 0); };
    c.scanText = [](qint16 scan) {
        clsSetting cs;
        return cs.GetScanningTextByScan(scan);
    };
    c.rowOrderTexts = OptionItems(7);
    return c;
}

void frmGPRSN::net_evtDevList(const DeviceRecord &record)
{
    // Each record ends the list wait; the first one stops the timer and the rest find nothing to
    // end.
    answered(Awaiting::List);
    SetUI(true);
    // The module number names the module's ini sections (its reception time,
    // its start-up text): a number that cannot name one of its own is not listed.
    QStringList known;
    // The check takes every known number together with the new one, so a number refused in that
    // company is not listed.
    for (const ModuleRow &r : model->rows())
        known << r.number;
    known << record.number;
    if (UnsafeSectionNumbers(known).contains(record.number)) {
        relayInfo(this, Text(txt::ModuleNumberRefused).replace(QLatin1String("@N"), record.number));
        return;
    }
    bool added = false;
    model->applyDeviceRecord(record, recordContext(), &added);
    // A newly added row asks for its user data from midnight today.
    if (added && m_userDataShown)
        askUserData(record.number, automationDate(QDate::currentDate()), false);
    showCount();
}

void frmGPRSN::net_evtOperateResult(qint32 op, qint32 result)
{
    if (!SendAll->isEnabled())
        SetUI(true);
    // The password dialog while it waits for its answer.
    fGPWD2 *dialog = loginDialog.data();
    switch (op) {
    case 4:
        answered(Awaiting::List);
        relayInfo(this, Text(txt::AccountWithoutModules));
        break;
    case 5: relayInfo(this, Text(txt::UserListFailed)); break;
    case 6:
        if (dialog)
            dialog->unsetCursor();
        if (result == 1) {
            relayInfo(this, Text(txt::PasswordChanged));
            if (dialog)
                dialog->close();
        } else {
            relayInfo(dialog ? static_cast<QWidget *>(dialog) : this, Text(txt::PasswordChangeFailed));
        }
        break;
    case 7:
        if (dialog)
            dialog->unsetCursor();
        if (result == 1) {
            // Accepting ends exec in CheckValue, which then keeps sPwd and binds the row.
            if (dialog)
                dialog->done(QDialog::Accepted); // a module check waits for this verdict
        } else {
            relayInfo(dialog ? static_cast<QWidget *>(dialog) : this, Text(txt::SecondPasswordCheckFailed));
        }
        break;
    case 8: if (result != 1) relayInfo(this, Text(txt::ModuleStateFailed)); break;
    case 9: if (result != 1 && dialog) dialog->OpOK(); break;
    case 10: if (result != 1) relayInfo(this, Text(txt::DeleteUserFailed)); break;
    // The pending add is cleared whatever the result; a number that already has a row is not added
    // twice.
    case 11:
        // The add asked for: the row appears only when the server took it.
        if (result == 1 && !m_pendingAddNumber.isEmpty() && model->rowOfNumber(m_pendingAddNumber) < 0) {
            model->addRow(m_pendingAddNumber, m_pendingAddName, false);
            showCount();
        } else if (result != 1) {
            relayInfo(this, Text(txt::AddModuleFailed));
        }
        m_pendingAddNumber.clear();
        m_pendingAddName.clear();
        break;
    case 12: if (result != 1) relayInfo(this, Text(txt::DeleteModuleFailed)); break;
    case 13: if (result == 0) relayInfo(this, Text(txt::AddUserDeviceFailed)); break;
    case 14: if (result == 0) relayInfo(this, Text(txt::ModulePropertiesFailed)); break;
    case 15: if (result == 0) relayInfo(this, Text(txt::UserRightsFailed)); break;
    case 18: if (result == 0) relayInfo(this, Text(txt::AttachmentFailed)); break;
    // Operation 20 carries the upload verdict: 1 counts as success, anything else as failure.
    case 20: uploadResult(result == 1); break;
    case 42: if (result == 0) relayInfo(this, Text(txt::NoUserRecords)); break;
    case 100: if (result == 0) relayInfo(this, Text(txt::ModuleLockFailed)); break;
    default: break;
    }
}

bool frmGPRSN::askUserData(const QString &number, double since, bool forViewer)
{
    // Nothing is queued when the request fails, so the queue stays in step with the answers.
    if (!net || failed(net->GetUserData(number, since)))
        return false;
    // The server answers in the order asked.
    m_userDataAsks << forViewer;
    return true;
}

void frmGPRSN::net_evtStatusChanged(const QString &number, quint8 status)
{
    // An unknown number changes no row, but the count is refreshed all the same.
    const int i = model->rowOfNumber(number);
    if (i >= 0)
        model->update(i, [&](ModuleRow &r) { r.state = OnlineStateOf(status); });
    showCount();
}

void frmGPRSN::packageClicked(QTreeWidgetItem *package)
{
    if (!package)
        return;
    const int n = package->data(0, Qt::UserRole).toInt();
    // The package's screen becomes the project's current screen. Rows bound to it turn blue and
    // all others black.
    project().setCurrentScreen(n);
    for (int i = 0; i < model->rowCount(); ++i)
        model->update(i, [&](ModuleRow &r) { r.textColor = r.boundScreen == n ? QColor(0, 0, 255) : QColor(0, 0, 0); });
    packageList->setCurrentItem(package);
    packageModulesCheck->setText(Text(txt::SelectPackageModules).replace(QLatin1String("@N"), package->text(0)));
}

void frmGPRSN::cmdDY_Click()
{
    // For each listed package with a valid screen, the ticked rows bound to it are written into
    // its GPRSMK. Unticked bound rows lose their screen; for example, A ticked and B unticked,
    // both bound to screen 2, leave screen 2 bound to A and B bound to none.
    for (int p = 0; p < packageList->topLevelItemCount(); ++p) {
        const int n = packageList->topLevelItem(p)->data(0, Qt::UserRole).toInt();
        if (n < 0 || n >= int(project().screens().size()))
            continue;
        QStringList bound;
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->row(i).boundScreen != n)
                continue;
            if (model->row(i).checked)
                bound << model->row(i).number;
            else
                model->update(i, [](ModuleRow &r) { r.boundScreen = -1; }); // the package name stays
        }
        QString &field = project().screen(n).GPRSMK;
        field = WithWindowBinding(field, bound);
    }
    relayInfo(this, Text(txt::BindingSaved));
}

void frmGPRSN::rowClick(int row)
{
    // The program view and delete buttons follow the clicked row's programs.
    if (row < 0 || row >= model->rowCount())
        return;
    const bool any = model->row(row).hasAnyProgram();
    cmdGetFile->setEnabled(any);
    cmdDelFile->setEnabled(any);
}

void frmGPRSN::cmdFind_Click()
{
    // Asks again after each miss until a module is found or the answer is empty; the last text
    // becomes the next default.
    for (;;) {
        const QString text = m_host.inputBox(Text(txt::FindModulePrompt), sFindText);
        sFindText = text;
        if (text.isEmpty())
            return;
        const int i = model->find(text);
        if (i >= 0) {
            moduleList->setCurrentIndex(model->index(i, 0));
            moduleList->scrollTo(model->index(i, 0));
            return;
        }
        relayInfo(this, Text(txt::ModuleNotFound).replace(QLatin1String("@NUM"), text));
    }
}

void frmGPRSN::cmdClose_Click()
{
    // A confirmation is asked only while connected.
    if (clientState() == 1 && !ask(this, Text(txt::ConfirmExitConnection)))
        return;
    bShow = 0;
    cmdType = 0;
    unloadWindow();
}

void frmGPRSN::cmdHide_Click()
{
    // Hiding keeps the connection; the next show runs activate again.
    hide();
    m_activated = false;
    bShow = 2;
}

void frmGPRSN::unloadWindow()
{
    // m_unloading keeps closeEvent from asking again.
    m_unloading = true;
    close();
}

void frmGPRSN::closeEvent(QCloseEvent *e)
{
    // An ignored close leaves the window and the connection as they were.
    if (!m_unloading && clientState() == 1 && !ask(this, Text(txt::ConfirmExitConnection))) {
        e->ignore();
        return;
    }
    if (net)
        net->Close();
    m_awaiting = Awaiting::None;
    tmAnswer->stop();
    sendingEnded();
    bShow = 0;
    cmdType = 0;
    // The size is stored in twips, pixels times 15, the reverse of the constructor; for example,
    // 900 pixels are stored as 13500.
    WriteIni(kComm, QStringLiteral("GP2WW"), QString::number(width() * 15));
    WriteIni(kComm, QStringLiteral("GP2WH"), QString::number(height() * 15));
    if (loginDialog)
        loginDialog->close();
    e->accept();
}

} // namespace zx::relay
