#pragma once
// Dialogs of the relay send window: the card parameters of a module, the
// second serial channel of the modules and the terminal user records.
#include <QDialog>

#include <functional>

class QCheckBox;
class QAction;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QListWidget;
class QMenu;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace zx::relay {

class frmGPRSN;

// The keyboard rule of the password dialogs: a box that gets the focus (by
// Tab, Enter, a click or from code) has its whole text selected; Enter in
// each box moves the focus to the next box, and in the last it runs `ok`.
// The dialog's buttons stop being default buttons, so Enter does only that.
void ChainEnter(QDialog *dialog, const QList<QLineEdit *> &boxes, const std::function<void()> &ok);

// The channel-2 command "*mode:<baud>#<flow 0/1>@<a|b>;"; "" when the baud
// text could end the command or start another one.
QString ChannelTwoCommand(const QString &baud, bool flowControl, bool userData);

// frmMore: baud rate, flow control and user-data transfer of the second channel.
class frmMore : public QDialog {
    Q_OBJECT
public:
    explicit frmMore(frmGPRSN *owner);
    QCheckBox *flowControlCheck = nullptr, *userDataCheck = nullptr;
    QComboBox *baudList = nullptr;
    QPushButton *okButton = nullptr, *closeButton = nullptr;

private:
    void send();
    frmGPRSN *m_owner;
};

// frmPara: card type, module size multiples, scanning and row order of the
// selected module (or of every module), stored on the relay server.
class frmPara : public QDialog {
    Q_OBJECT
public:
    explicit frmPara(frmGPRSN *owner);
    QComboBox *cardTypeList = nullptr, *scanningList = nullptr;
    // The size in modules across and down, and the pixels it makes.
    QComboBox *widthModulesList = nullptr, *heightModulesList = nullptr;
    QLabel *widthPixelsLabel = nullptr, *heightPixelsLabel = nullptr;
    // Row order -1, 0, +1 (stored as 0, 1, 2).
    QRadioButton *rowOrderOptions[3] = {nullptr, nullptr, nullptr};
    QPushButton *applyAllButton = nullptr, *okButton = nullptr, *closeButton = nullptr;
    // The property string the controls describe.
    QString properties() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    int scanNumber() const;
    // False (and said) when a pixel size is over what a screen can hold.
    bool sizeFits();
    int perWidth(int scan) const;
    int perHeight(int scan) const;
    void multiplesChanged();
    void scanningChosen();
    void apply(int row, const QString &props);
    frmGPRSN *m_owner;
    int m_row;
    bool m_loading = false;
};

// frmADC: the terminal user records of one module from a start time on, as
// the server lists them: sign-ins (with the user's name) in the first list,
// state reports in the second. The first list's menu registers users and
// renames the user of a sign-in.
class frmADC : public QDialog {
    Q_OBJECT
public:
    explicit frmADC(frmGPRSN *owner);
    QComboBox *moduleChoice = nullptr;
    QDateTimeEdit *startTime = nullptr;
    QPushButton *cmdView = nullptr;
    QTreeWidget *signInList = nullptr, *stateList = nullptr;
    QMenu *signInMenu = nullptr;
    QAction *mnuRegister = nullptr, *mnuRename = nullptr;
    // Adds one record to the sign-ins (list 0) or the state reports (list 1):
    // the server's time text, the user code, the display text.
    void addRecord(int list, const QString &time, const QString &code, const QString &text);
    void cmdView_Click();
    void mnuRename_Click();
    void mnuRegister_Click();

private:
    frmGPRSN *m_owner;
};

// frmUserEdit: the registered terminal users (code and name), added, changed
// and removed in the names database.
class frmUserEdit : public QDialog {
    Q_OBJECT
public:
    frmUserEdit(frmGPRSN *window, QWidget *owner);
    QListWidget *userList = nullptr;
    QLineEdit *txtCode = nullptr, *txtName = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdModify = nullptr, *cmdDelete = nullptr, *cmdClose = nullptr;

private:
    bool save(const QString &code, const QString &name);
    frmGPRSN *m_window;
};

} // namespace zx::relay
