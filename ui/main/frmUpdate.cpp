/*
 * Builds the non-modal, fixed-size upgrade progress window, with a line of text and a bar running
 * from 0 to 100, and refuses the user's ways of closing it.
 */
#include "ui/main/frmUpdate.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

frmUpdate::frmUpdate(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("升级"));
    setModal(false);
    auto *lay = new QVBoxLayout(this);
    messageLabel = new QLabel(QStringLiteral("正在升级，请耐心等待..."), this);
    messageLabel->setObjectName(QStringLiteral("Label1"));
    ps = new QProgressBar(this);
    ps->setObjectName(QStringLiteral("ps"));
    ps->setRange(0, 100);
    ps->setValue(0);
    lay->addWidget(messageLabel);
    lay->addWidget(ps);
    setFixedSize(360, 90);
}

// Only the upgrade itself unloads the window.
void frmUpdate::closeEvent(QCloseEvent *e)
{
    // Close requests from the window system are spontaneous and are ignored. A close() called from
    // code is not spontaneous and goes through.
    if (e->spontaneous())
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void frmUpdate::keyPressEvent(QKeyEvent *e)
{
    // Escape is swallowed, because QDialog would otherwise turn it into reject and close the
    // window.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}
