#pragma once
// Dialogs of the relay send window: the card parameters of a module, the
// second serial channel of the modules and the terminal user records.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace zx::relay {

class frmGPRSN;

// The channel-2 command "*mode:<baud>#<flow 0/1>@<a|b>;"; "" when the baud
// text could end the command or start another one.
QString ChannelTwoCommand(const QString &baud, bool flowControl, bool userData);

// frmMore: baud rate, flow control and user-data transfer of the second channel.
class frmMore : public QDialog {
    Q_OBJECT
public:
    explicit frmMore(frmGPRSN *owner);
    QCheckBox *chk[2] = {nullptr, nullptr};
    QComboBox *cmb = nullptr;
    QPushButton *cmd[2] = {nullptr, nullptr};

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
    QComboBox *cmbCT = nullptr, *cmbTP = nullptr, *cW = nullptr, *cH = nullptr;
    QLabel *w = nullptr, *h = nullptr;
    QRadioButton *oph[3] = {nullptr, nullptr, nullptr};
    QPushButton *cmdAll = nullptr, *cmdOK = nullptr, *cmdClose = nullptr;
    // The property string the controls describe.
    QString properties() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    int scanNumber() const;
    int perWidth(int scan) const;
    int perHeight(int scan) const;
    void multiplesChanged();
    void scanningChosen();
    void apply(int row, const QString &props);
    frmGPRSN *m_owner;
    int m_row;
    bool m_loading = false;
};

// frmADC: the terminal user records the window receives, user codes in the
// first list and states in the second.
class frmADC : public QDialog {
    Q_OBJECT
public:
    explicit frmADC(QWidget *owner);
    QTreeWidget *lv[2] = {nullptr, nullptr};
    // Adds one record: time, raw text, display text.
    void addRecord(int list, const QString &time, const QString &raw, const QString &text);
};

} // namespace zx::relay
