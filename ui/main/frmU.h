#pragma once
// Picks a drive, normally a USB disk, and hands back its root in udisk. One
// removable drive is taken without asking; with none, fixed disks are offered.
#include <QDialog>
#include <QList>
#include <functional>

class QComboBox;
class QPushButton;

class frmU : public QDialog {
    Q_OBJECT
public:
    struct Drive {
        QString root;  // mount point
        QString label; // volume name ("" when it has none)
    };
    using DriveSource = std::function<QList<Drive>()>;

    explicit frmU(QWidget *parent = nullptr);

    QString udisk;
    QComboBox *cmb = nullptr;
    QComboBox *c = nullptr; // hidden, parallel roots
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdClose = nullptr;

    // Runs the chooser: fills the lists and asks only when there is a choice.
    // Returns udisk.
    QString Choose();
    static QString ChooseDrive(QWidget *owner);

    // Where drives come from; tests replace them with temporary folders.
    static void setDriveSources(DriveSource removable, DriveSource fixed);
    static QList<Drive> removableDrives();
    static QList<Drive> fixedDrives();

private:
    void addDrive(const Drive &d);
};
