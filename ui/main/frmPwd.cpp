/*
 * Builds the access-code dialog and checks the typed code against two codes read from the Comm
 * section of the settings. The OK button and Return in the box both run checkPassword. A wrong
 * code selects the typed text, shows a message and leaves the dialog open. A right one hides the
 * dialog, sets the flag that accepted() reports, emits accessGranted and only then accepts.
 */
#include "ui/main/frmPwd.h"

#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/msgbox.h"
#include "platform/objectnames.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmPwd::frmPwd(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(zx::Text(zx::txt::PasswordDialogCaption));
    promptLabel = new QLabel(zx::Text(zx::txt::PasswordDialogPrompt), this);
    passwordBox = new QLineEdit(this);
    passwordBox->setEchoMode(QLineEdit::Password);
    okButton = new QPushButton(zx::Text(zx::txt::PasswordDialogOk), this);
    closeButton = new QPushButton(zx::Text(zx::txt::PasswordDialogClose), this);
    // Neither button is an auto-default, so Return in the password box reaches returnPressed alone
    // and does not also click a button and check the code twice.
    okButton->setAutoDefault(false);
    closeButton->setAutoDefault(false);
    auto *g = new QGridLayout(this);
    g->addWidget(promptLabel, 0, 0, 1, 2);
    g->addWidget(passwordBox, 1, 0, 1, 2);
    g->addWidget(okButton, 2, 0);
    g->addWidget(closeButton, 2, 1);
    zx::setObjectNames({{promptLabel, "Label1"}, {passwordBox, "Text1"}, {okButton, "Command1"},
                        {closeButton, "Command2"}});
    connect(okButton, &QPushButton::clicked, this, &frmPwd::checkPassword);
    connect(passwordBox, &QLineEdit::returnPressed, this, &frmPwd::checkPassword);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList frmPwd::accessCodes()
{
    QString a = zx::ReadIni(QStringLiteral("Comm"), QStringLiteral("AccessCode1"));
    QString b = zx::ReadIni(QStringLiteral("Comm"), QStringLiteral("AccessCode2"));
    // Each code falls back to its built-in value on its own when its setting is empty or missing.
    if (a.isEmpty())
        a = QStringLiteral("452");
    if (b.isEmpty())
        b = QStringLiteral("619");
    return {a, b};
}

void frmPwd::checkPassword()
{
    const QString typed = passwordBox->text();
    if (!accessCodes().contains(typed)) {
        // The whole typed text is selected, so the next try replaces it instead of appending to
        // it.
        passwordBox->setSelection(0, int(typed.size()));
        zx::MsgRequest r;
        r.parent = this;
        r.text = zx::Text(zx::txt::PasswordDialogWrong);
        r.icon = zx::MsgIcon::Information;
        zx::MsgBox(r);
        return;
    }
    // The order matters: the box is hidden and m_opened is set before accessGranted. Receivers may
    // open a modal window and stay in it for its whole life, and accept runs only after they
    // return.
    hide();
    m_opened = true;
    emit accessGranted();
    accept();
}
