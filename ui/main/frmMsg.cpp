#include "ui/main/frmMsg.h"

#include "app/globals.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmMsg::frmMsg(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Zentrix"));
    auto *image = new QLabel(this);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    auto *frame = new QGroupBox(this);
    Label1 = new QLabel(zx::MsgText, frame);
    Label1->setWordWrap(true);
    (new QVBoxLayout(frame))->addWidget(Label1);
    Check1 = new QCheckBox(zx::Text(661), this);
    Command1 = new QPushButton(zx::Text(660), this);
    auto *top = new QHBoxLayout;
    top->addWidget(image, 0, Qt::AlignTop);
    top->addWidget(frame, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Check1);
    bottom->addStretch();
    bottom->addWidget(Command1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(bottom);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}

void frmMsg::done(int r)
{
    zx::ShowMsg = Check1->isChecked() ? 1 : 0;
    zx::WriteIni(QStringLiteral("Comm"), QStringLiteral("ShowMsg"), QString::number(zx::ShowMsg));
    QDialog::done(r);
}

void frmMsg::ShowHint(QWidget *owner, const QString &text)
{
    if (zx::ShowMsg != 0)
        return;
    zx::MsgText = text;
    frmMsg dlg(owner);
    dlg.exec();
}
