#pragma once
// The progress window of a firmware upgrade: a bar and a line of text, no
// close box and no buttons (an upgrade cannot be cancelled). The upgrade
// shows it without blocking, moves the bar, sets the text and unloads it.
#include <QDialog>

class QLabel;
class QProgressBar;

class frmUpdate : public QDialog {
    Q_OBJECT
public:
    explicit frmUpdate(QWidget *owner);

    QProgressBar *ps = nullptr;
    QLabel *messageLabel = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};
