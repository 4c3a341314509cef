/*
 * Builds the hint dialog and keeps its do-not-show-again box in the settings. ShowHint is the
 * entry point: it returns at once when the global ShowMsg is nonzero, otherwise stores the text in
 * the global MsgText and runs the dialog modally. The constructor reads MsgText for its label, so
 * the text must be set before the dialog is built. Every way of closing goes through done, which
 * writes ShowMsg back to the settings.
 */
#include "ui/main/frmMsg.h"

#include "app/globals.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/objectnames.h"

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
    // The label takes the global MsgText rather than a parameter, which is why ShowHint assigns it
    // before constructing the dialog.
    messageLabel = new QLabel(zx::MsgText, frame);
    messageLabel->setWordWrap(true);
    (new QVBoxLayout(frame))->addWidget(messageLabel);
    dontShowCheck = new QCheckBox(zx::Text(zx::txt::NoticeDoNotShow), this);
    okButton = new QPushButton(zx::Text(zx::txt::NoticeOk), this);
    auto *top = new QHBoxLayout;
    top->addWidget(image, 0, Qt::AlignTop);
    top->addWidget(frame, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(dontShowCheck);
    bottom->addStretch();
    bottom->addWidget(okButton);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(bottom);
    zx::setObjectNames({{messageLabel, "Label1"}, {dontShowCheck, "Check1"}, {okButton, "Command1"}});
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void frmMsg::done(int r)
{
    // done runs for OK, the close box and Escape alike, so the box's state is saved however the
    // dialog ends. An unchecked box writes 0 and keeps hints on.
    zx::ShowMsg = dontShowCheck->isChecked() ? 1 : 0;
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
