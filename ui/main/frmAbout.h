#pragma once
// The about box: title, version, the product description (Ctrl+click on the
// background toggles it) and a button for the system-information tool.
#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QPushButton *cmdSysInfo = nullptr;
    QPushButton *cmdOK = nullptr;

    // Starts the system-information tool, or says it is unavailable.
    void StartSysInfo();

    // The program that shows system information; "" when none is installed.
    static QString systemInfoTool();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
