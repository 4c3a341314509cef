#pragma once
// Asks for an access code before the screen-parameter window opens.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmPwd : public QDialog {
    Q_OBJECT
public:
    explicit frmPwd(QWidget *parent = nullptr);

    QLabel *promptLabel = nullptr;
    QLineEdit *passwordBox = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *closeButton = nullptr;

    // The access codes: settings AccessCode1 and AccessCode2 of section Comm,
    // "452" and "619" when not set.
    static QStringList accessCodes();
    void checkPassword();
    // True once a correct code opened the screen-parameter window.
    bool accepted() const { return m_opened; }

signals:
    // A correct code was typed: the box has hidden itself and closes when
    // the receivers return. The main window opens the screen-parameter
    // window modally from it.
    void accessGranted();

private:
    bool m_opened = false;
};
