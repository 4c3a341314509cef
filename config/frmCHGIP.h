#pragma once
// The network settings of one card found by the search: automatic or fixed
// addresses, mask, gateway, DNS servers, and for a card that works through a
// server the server, its port and the card's name. Save sends them as one
// settings frame to the subnet's broadcast address and waits for the card's
// "ok"; the new values then go back to the search window.
#include <QDialog>
#include <QString>

#include "app/globals.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class frmNet;
class ucIPAddress;

class frmCHGIP : public QDialog {
    Q_OBJECT
public:
    // net receives the results of a successful save; the settings frame
    // carries the header of `screen`.
    frmCHGIP(const zx::ScreenRecord &screen, frmNet *net, QWidget *parent = nullptr);

    // Inputs, set before Form_Load.
    QString strIP, strSub, strMac, strGate, strDNS1, strDNS2, strName, strMode, strSvrIP, strSvrPort;
    // The card's address as the search saw it: the card's answer is taken
    // only from there or from the address it is given.
    QString strCardIP;

    QComboBox *cmbMode = nullptr;
    QCheckBox *chkAt = nullptr;
    ucIPAddress *txtIP = nullptr, *txtSub = nullptr, *txtGate = nullptr, *txtMDNS = nullptr, *txtBDNS = nullptr;
    QGroupBox *serverFrame = nullptr;
    QLineEdit *txtRIP = nullptr, *txtPort = nullptr, *txtName = nullptr;
    // Captions of the mode, the five addresses, the server, its port, the
    // card's name and the note that the name may stay empty.
    QLabel *modeLabel = nullptr, *ipLabel = nullptr, *maskLabel = nullptr, *gatewayLabel = nullptr,
           *dns1Label = nullptr, *dns2Label = nullptr, *serverLabel = nullptr, *portLabel = nullptr,
           *nameLabel = nullptr, *optionalLabel = nullptr;
    QPushButton *saveButton = nullptr, *closeButton = nullptr;

    void Form_Load();
    void cmbMode_Click();
    void chkAt_Click();
    void trySave(); // save, with a failure logged and the cursor restored
    void closeWindow();
    // Checks a box and says what is wrong with it (captionId: the zx::txt id of
    // the box's caption).
    bool CheckIP(ucIPAddress *box, int captionId);
    bool wan() const;

protected:
    void reject() override;

private:
    void info(const QString &text);
    void save();
    const zx::ScreenRecord &m_screen;
    frmNet *m_net;
};
