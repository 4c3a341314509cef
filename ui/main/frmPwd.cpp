#include "ui/main/frmPwd.h"

#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "platform/msgbox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

std::function<void(QWidget *)> frmPwd::openScreenParameters;

frmPwd::frmPwd(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(zx::Text(699));
    Label1 = new QLabel(zx::Text(700), this);
    Text1 = new QLineEdit(this);
    Text1->setEchoMode(QLineEdit::Password);
    Command1 = new QPushButton(zx::Text(701), this);
    Command2 = new QPushButton(zx::Text(702), this);
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);
    auto *g = new QGridLayout(this);
    g->addWidget(Label1, 0, 0, 1, 2);
    g->addWidget(Text1, 1, 0, 1, 2);
    g->addWidget(Command1, 2, 0);
    g->addWidget(Command2, 2, 1);
    connect(Command1, &QPushButton::clicked, this, &frmPwd::Command1_Click);
    connect(Text1, &QLineEdit::returnPressed, this, &frmPwd::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList frmPwd::accessCodes()
{
    QString a = zx::ReadIni(QStringLiteral("Comm"), QStringLiteral("AccessCode1"));
    QString b = zx::ReadIni(QStringLiteral("Comm"), QStringLiteral("AccessCode2"));
    if (a.isEmpty())
        a = QStringLiteral("452");
    if (b.isEmpty())
        b = QStringLiteral("619");
    return {a, b};
}

void frmPwd::Command1_Click()
{
    const QString typed = Text1->text();
    if (!accessCodes().contains(typed)) {
        Text1->setSelection(0, int(typed.size()));
        zx::MsgRequest r;
        r.parent = this;
        r.text = zx::Text(703);
        r.icon = zx::MsgIcon::Information;
        zx::MsgBox(r);
        return;
    }
    hide();
    m_opened = true;
    if (openScreenParameters)
        openScreenParameters(parentWidget());
    accept();
}
