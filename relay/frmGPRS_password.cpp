// The legacy relay window's login and password dialog, and how the window shows it.
#include "relay/frmGPRS.h"
#include "relay/frmGPRS_p.h"

#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/secrets.h"
#include "relay/RelayDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace zx::relay {

// ---- the password dialog -----------------------------------------------------

fGPWD::fGPWD(frmGPRS *owner, int page, const QString &userCode) : QDialog(owner), bz(page), UserCode(userCode), m_owner(owner)
{
    // bz picks the page: 0 is the login, 1 or 2 the password change, and any other value the
    // second-password entry.
    setWindowTitle(Text(txt::RelayLoginCaption));
    auto *g = new QGridLayout(this);
    cmdOK = new QPushButton(Text(txt::RelayLoginOk), this);
    cmdClose = new QPushButton(Text(txt::RelayLoginCancel), this);
    if (bz == 0) {
        g->addWidget(new QLabel(Text(txt::RelayLoginPrompt), this), 0, 0, 1, 2);
        g->addWidget(new QLabel(Text(txt::UserCodeLabel), this), 1, 0);
        // The user code is filled in from the Comm section's GU key. The password is filled in
        // from the secret store only when remembering is switched on.
        txtUser = new QLineEdit(ReadIni(legacywin::kComm, QStringLiteral("GU")), this);
        g->addWidget(txtUser, 1, 1);
        g->addWidget(new QLabel(Text(txt::AccessPasswordLabel), this), 2, 0);
        txtPwd = new QLineEdit(this);
        txtPwd->setEchoMode(QLineEdit::Password);
        g->addWidget(txtPwd, 2, 1);
        rememberCheck = new QCheckBox(Text(txt::RememberPassword), this);
        rememberCheck->setObjectName(QStringLiteral("Check"));
        g->addWidget(rememberCheck, 3, 0, 1, 2);
        rememberCheck->setChecked(ReadIni(legacywin::kComm, QStringLiteral("SPWD")) == QLatin1String("1"));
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
    // The two buttons sit on row 4 on every page.
    g->addWidget(cmdOK, 4, 0);
    g->addWidget(cmdClose, 4, 1);
    connect(cmdOK, &QPushButton::clicked, this, &fGPWD::ok);
    // Enter moves through the page's edits in order and, on the last one, runs ok.
    ChainEnter(this, bz == 0 ? QList<QLineEdit *>{txtUser, txtPwd}
                   : (bz == 1 || bz == 2) ? QList<QLineEdit *>{txtOld, txtNew, txtConfirm}
                                          : QList<QLineEdit *>{txtSecond},
               [this] { ok(); });
    // Cancel clears the owner's sPwd, so login treats the dialog as cancelled and CheckValue
    // unticks the row.
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        m_owner->sPwd.clear();
        reject();
    });
}

void fGPWD::ok()
{
    if (bz == 0) {
        // The login page needs both fields. It then saves the user code and the remember flag,
        // blanks the GPWD key in the ini, and stores or forgets the secret. Finally it hands over
        // sPwd as user|password.
        if (txtUser->text().isEmpty()) {
            legacywin::info(this, Text(txt::UserCodeEmpty));
            return;
        }
        if (txtPwd->text().isEmpty()) {
            legacywin::info(this, Text(txt::AccessPasswordEmpty));
            return;
        }
        WriteIni(legacywin::kComm, QStringLiteral("GU"), txtUser->text());
        // The remembered password lives in the secret store, never in LedCfg.ini.
        WriteIni(legacywin::kComm, QStringLiteral("SPWD"), rememberCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        WriteIni(legacywin::kComm, QStringLiteral("GPWD"), QString());
        if (rememberCheck->isChecked())
            secrets::store(QStringLiteral("GPWD"), txtPwd->text());
        else
            secrets::forget(QStringLiteral("GPWD"));
        m_owner->sPwd = txtUser->text() + u'|' + txtPwd->text();
    } else if (bz == 1 || bz == 2) {
        // The first empty field, in the order old, new, confirm, picks the message; 0 means all
        // are filled.
        const int empty = txtOld->text().isEmpty() ? txt::OldPasswordEmpty
            : txtNew->text().isEmpty()             ? txt::NewPasswordEmpty
            : txtConfirm->text().isEmpty()         ? txt::ConfirmPasswordEmpty
                                                   : 0;
        if (empty) {
            legacywin::info(this, Text(empty));
            return;
        }
        if (txtNew->text() != txtConfirm->text()) {
            legacywin::info(this, Text(txt::PasswordsDiffer));
            return;
        }
        // Without a connection only a message is shown, and the dialog is still accepted. bz goes
        // into the packet, so 1 changes the access password and 2 the second one.
        if (m_owner->socket->state() != QAbstractSocket::ConnectedState)
            legacywin::info(this, Text(txt::RelayNotConnected));
        else
            m_owner->socket->write(direct::ChangePasswordPacket(quint8(bz), UserCode + u'|' + txtOld->text() + u'|' + txtNew->text()));
    } else {
        // The packet is sent only when connected, but sPwd is set either way, so CheckValue goes
        // on to wait for the verdict.
        if (m_owner->socket->state() == QAbstractSocket::ConnectedState)
            m_owner->socket->write(direct::SecondPasswordPacket(UserCode, txtSecond->text()));
        m_owner->sPwd = txtSecond->text();
    }
    accept();
}

// Shows the login dialog at `page` and waits for it; while it is open a
// server reply can close it through passwordDialog.
void frmGPRS::execPasswordDialog(int page, const QString &user)
{
    // The dialog lives on the stack for the duration of exec.
    fGPWD d(this, page, user);
    passwordDialog = &d;
    d.exec();
}

void frmGPRS::changePassword(int index)
{
    // Index 0 opens the access-password change (page 1), and any other index opens the
    // second-password change (page 2), both for the current user code.
    execPasswordDialog(index == 0 ? 1 : 2, sUser);
}

} // namespace zx::relay
