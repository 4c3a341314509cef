#pragma once
// The hint window: shows MsgText with a do-not-show-again box that is kept
// in the setting ShowMsg.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class frmMsg : public QDialog {
    Q_OBJECT
public:
    explicit frmMsg(QWidget *parent = nullptr);

    QLabel *messageLabel = nullptr;
    QCheckBox *dontShowCheck = nullptr;
    QPushButton *okButton = nullptr;

    // Shows the hint modally when hints are on (ShowMsg = 0).
    static void ShowHint(QWidget *owner, const QString &text);

protected:
    void done(int r) override;
};
