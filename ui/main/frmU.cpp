/*
 * Lists drives so the user can pick one, normally a USB disk, and returns its root path. Drives
 * come from two replaceable sources held in function-local statics. When a source is unset,
 * removable mounts come from the comm module and fixed disks from the mounted volumes. Choose
 * fills the visible list with "root [label]" entries and a hidden list with the bare roots, kept
 * aligned by index. It shows the dialog only when there is a real choice, and OK copies the hidden
 * list's current root into udisk.
 */
#include "ui/main/frmU.h"

#include "app/mdlLan.h"
#include "app/textids.h"
#include "comm/UsbExport.h"
#include "platform/msgbox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace {
// The sources are function-local statics, built on first use, so setDriveSources works before any
// dialog exists.
frmU::DriveSource &removableSource()
{
    static frmU::DriveSource s;
    return s;
}
frmU::DriveSource &fixedSource()
{
    static frmU::DriveSource s;
    return s;
}
} // namespace

void frmU::setDriveSources(DriveSource removable, DriveSource fixed)
{
    removableSource() = std::move(removable);
    fixedSource() = std::move(fixed);
}

QList<frmU::Drive> frmU::removableDrives()
{
    if (removableSource())
        return removableSource()();
    QList<Drive> out;
    for (const QString &m : zx::comm::removableMounts())
        out.append({m, QStorageInfo(m).name()});
    return out;
}

QList<frmU::Drive> frmU::fixedDrives()
{
    if (fixedSource())
        return fixedSource()();
    QList<Drive> out;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes()) {
        // Skips volumes that are invalid, not ready or read-only. It then skips any volume whose
        // device is not under /dev/, and any volume on a removable drive, since the removable list
        // already holds those.
        if (!s.isValid() || !s.isReady() || s.isReadOnly())
            continue;
        if (!s.device().startsWith("/dev/") || zx::comm::onRemovableDrive(s.rootPath()))
            continue;
        out.append({s.rootPath(), s.name()});
    }
    return out;
}

frmU::frmU(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    cmb = new QComboBox(this);
    c = new QComboBox(this);
    c->hide();
    cmdOK = new QPushButton(this);
    cmdClose = new QPushButton(this);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdOK);
    row->addWidget(cmdClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(cmb);
    lay->addLayout(row);
    // activated fires only on a user choice. The index is mirrored into the hidden list so that OK
    // reads the bare root, not the display text.
    connect(cmb, qOverload<int>(&QComboBox::activated), this, [this](int i) { c->setCurrentIndex(i); });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // With no current entry (index -1), udisk is left empty.
        udisk = c->currentIndex() >= 0 ? c->currentText() : QString();
        accept();
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmU::addDrive(const Drive &d)
{
    cmb->addItem(d.root + QStringLiteral(" [") + d.label + u']');
    c->addItem(d.root);
}

QString frmU::Choose()
{
    // udisk is cleared first, so every return below that has no choice yields an empty string.
    udisk.clear();
    setWindowTitle(zx::Text(zx::txt::UsbDiskCaption));
    cmdOK->setText(zx::Text(zx::txt::UsbDiskOk));
    cmdClose->setText(zx::Text(zx::txt::UsbDiskCancel));
    cmb->clear();
    c->clear();
    for (const Drive &d : removableDrives())
        addDrive(d);
    // With exactly one removable drive, it is taken at once and no dialog is shown.
    if (cmb->count() == 1) {
        udisk = c->itemText(0);
        return udisk;
    }
    // With no removable drive, the user is asked whether to offer fixed disks. An answer of No, or
    // no fixed disk either, returns empty.
    if (cmb->count() == 0) {
        zx::MsgRequest r;
        r.parent = parentWidget();
        r.text = zx::Text(zx::txt::UsbDiskNotFound);
        r.icon = zx::MsgIcon::Question;
        r.buttons = zx::MsgButtons::YesNo;
        if (zx::MsgBox(r) != zx::MsgResult::Yes)
            return udisk;
        for (const Drive &d : fixedDrives())
            addDrive(d);
        if (cmb->count() == 0)
            return udisk;
    }
    // Both lists start at their first entry, so OK without touching the list picks that drive.
    cmb->setCurrentIndex(0);
    c->setCurrentIndex(0);
    // Cancel rejects the dialog and leaves udisk empty. The flags give the window no close box.
    exec();
    return udisk;
}

QString frmU::ChooseDrive(QWidget *owner)
{
    frmU dlg(owner);
    return dlg.Choose();
}
