#pragma once
// Asks for an access code before the screen-parameter window opens.
#include <QDialog>
#include <functional>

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
    // Opens the screen-parameter window modally (set by the main window).
    static std::function<void(QWidget *owner)> openScreenParameters;

    void checkPassword();
    // True once a correct code opened the screen-parameter window.
    bool accepted() const { return m_opened; }

private:
    bool m_opened = false;
};
