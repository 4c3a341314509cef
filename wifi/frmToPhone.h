#pragma once
// frmToPhone: a small window that finds phones on the local network and sends
// them the current screen's program; frmWifiOut: the choice between sending
// to a phone by data cable or over the network. No command of the program
// opens either window; frmWifi carries the same transfers.
#include "compiler/Compiler.h"

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

namespace zx::wifi {

class PhoneLink;
class frmWifi;

class frmToPhone : public QDialog {
    Q_OBJECT
public:
    // compile compiles the current screen.
    explicit frmToPhone(std::function<zx::CompileResult()> compile, QWidget *owner = nullptr);

    void sendToPhones();
    void probeAgain(); // the list stays

    QTreeWidget *phoneList; // the phones that answered the probe (object name "lv")
    QPushButton *sendButton, *closeButton, *refreshButton;

private:
    std::function<zx::CompileResult()> m_compile;
    PhoneLink *wifi;
};

class frmWifiOut : public QDialog {
    Q_OBJECT
public:
    // Sets target's ToPhoneMode: 1 data cable, 2 local network.
    explicit frmWifiOut(frmWifi *target, QWidget *owner = nullptr);
    QPushButton *cableButton, *networkButton;
};

} // namespace zx::wifi
