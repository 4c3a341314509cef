/*
 * Shows the about dialog: a title, the version caption, a description that starts hidden, and a
 * disclaimer beside two buttons, between two sunken rules. The close button accepts the dialog.
 * The other button runs StartSysInfo, which starts the program systemInfoTool finds on the
 * executable search path, or shows an information box when none is found or it fails to start. A
 * Ctrl+left click on the dialog's background shows or hides the description.
 */
#include "ui/main/frmAbout.h"

#include "app/frmSplash.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "platform/msgbox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
// A sunken horizontal rule; the constructor puts one above the disclaimer row and one below it.
QFrame *etchedLine(QWidget *parent)
{
    auto *l = new QFrame(parent);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}
} // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    // A fixed-size dialog with a title bar and close button only, so it has no minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(zx::Text(zx::txt::AboutCaption));
    lblTitle = new QLabel(QStringLiteral("Zentrix"), this);
    QFont tf(QStringLiteral("宋体"));
    tf.setPointSizeF(15.75);
    lblTitle->setFont(tf);
    lblVersion = new QLabel(frmSplash::versionCaption(), this);
    lblDescription = new QLabel(zx::Text(zx::txt::AboutDescription), this);
    lblDescription->setWordWrap(true);
    lblDescription->setVisible(false);
    lblDisclaimer = new QLabel(zx::Text(zx::txt::AboutDisclaimer), this);
    lblDisclaimer->setWordWrap(true);
    cmdOK = new QPushButton(zx::Text(zx::txt::AboutClose), this);
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(zx::Text(zx::txt::AboutSystemInfo), this);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lblTitle);
    lay->addWidget(lblVersion);
    lay->addWidget(lblDescription);
    lay->addWidget(etchedLine(this));
    auto *row = new QHBoxLayout;
    // The disclaimer gets stretch factor 1, so spare width goes to it and the button column keeps
    // its natural width.
    row->addWidget(lblDisclaimer, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    row->addLayout(buttons);
    lay->addLayout(row);
    lay->addWidget(etchedLine(this));

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
}

void frmAbout::mousePressEvent(QMouseEvent *event)
{
    // Ctrl alone with the left button toggles the description
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::ControlModifier)
        lblDescription->setVisible(!lblDescription->isVisible());
    // The press is passed on whether or not it toggled; the modifier test is an exact match, so
    // Ctrl+Shift does not toggle.
    QDialog::mousePressEvent(event);
}

QString frmAbout::systemInfoTool()
{
    // desktop tools that show the system's hardware and software
    for (const char *name : {"hardinfo", "hardinfo2", "gnome-system-monitor", "ksysguard", "plasma-systemmonitor"}) {
        // Names are tried in list order and the first one found wins, so an installed hardinfo is
        // preferred to hardinfo2.
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

void frmAbout::StartSysInfo()
{
    const QString tool = systemInfoTool();
    // The tool starts detached, with no arguments, and outlives the dialog; when nothing is found
    // or the start fails, control falls through to the box.
    if (!tool.isEmpty() && QProcess::startDetached(tool, {}))
        return;
    zx::MsgRequest r;
    r.parent = this;
    r.text = QStringLiteral("System Information Is Unavailable At This Time");
    zx::MsgBox(r);
}
