/*
 * Builds the modal network-settings dialog for one card, fills it from the str* inputs in
 * Form_Load, and on Save checks the entries, encodes them with zx::NetConfigFrame and sends the
 * frame through zx::ExchangeNetConfig to the subnet broadcast. The mode combo (index 1 is the
 * wide-area mode) shows or hides the server frame and decides how much of the IP and mask boxes is
 * locked, while the automatic check box disables all five address boxes. A successful save copies
 * the entries into the frmNet's new* fields and accepts the dialog. Closing or rejecting clears
 * newIP instead. The constructor does not call Form_Load, so the caller sets the inputs and then
 * calls it.
 */
#include "config/frmCHGIP.h"

#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/textids.h"
#include "comm/CardNetwork.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "config/frmNet.h"
#include "config/ucIPAddress.h"
#include "platform/ansi.h"
#include "platform/msgbox.h"
#include "platform/objectnames.h"
#include "platform/windowfit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using zx::comm::text;
namespace txt = zx::txt;

frmCHGIP::frmCHGIP(const zx::ScreenRecord &screen, frmNet *net, QWidget *parent)
    : QDialog(parent), m_screen(screen), m_net(net)
{
    setObjectName(QStringLiteral("frmCHGIP"));
    setModal(true);
    setWindowTitle(QStringLiteral("网络配置"));
    cmbMode = new QComboBox(this);
    cmbMode->setObjectName(QStringLiteral("cmbMode"));
    chkAt = new QCheckBox(this);
    chkAt->setObjectName(QStringLiteral("chkAt"));
    // Each address box is created as a child of the dialog and gets the object name it is looked
    // up by.
    auto box = [this](const char *name) {
        auto *b = new ucIPAddress(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    txtIP = box("txtIP");
    txtSub = box("txtSub");
    txtGate = box("txtGate");
    txtMDNS = box("txtMDNS");
    txtBDNS = box("txtBDNS");
    for (QLabel **l : {&modeLabel, &ipLabel, &maskLabel, &gatewayLabel, &dns1Label, &dns2Label, &serverLabel,
                       &portLabel, &nameLabel, &optionalLabel})
        *l = new QLabel(this);
    // The names LB0 to LB9 follow the order of the label list above.
    zx::setObjectNames({{modeLabel, "LB0"}, {ipLabel, "LB1"}, {maskLabel, "LB2"}, {gatewayLabel, "LB3"},
                        {dns1Label, "LB4"}, {dns2Label, "LB5"}, {serverLabel, "LB6"}, {portLabel, "LB7"},
                        {nameLabel, "LB8"}, {optionalLabel, "LB9"}});
    serverFrame = new QGroupBox(this);
    serverFrame->setObjectName(QStringLiteral("Frame1"));
    txtRIP = new QLineEdit(serverFrame);
    txtRIP->setObjectName(QStringLiteral("txtRIP"));
    txtPort = new QLineEdit(serverFrame);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    txtName = new QLineEdit(serverFrame);
    txtName->setObjectName(QStringLiteral("txtName"));
    saveButton = new QPushButton(this);
    saveButton->setObjectName(QStringLiteral("Command1"));
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("Command2"));
    // Without auto-default, Enter in one of the boxes presses neither Save nor Close.
    saveButton->setAutoDefault(false);
    closeButton->setAutoDefault(false);

    auto *g = new QGridLayout;
    g->addWidget(modeLabel, 0, 0);
    g->addWidget(cmbMode, 0, 1);
    g->addWidget(chkAt, 0, 2);
    ucIPAddress *boxes[5] = {txtIP, txtSub, txtGate, txtMDNS, txtBDNS};
    QLabel *boxLabels[5] = {ipLabel, maskLabel, gatewayLabel, dns1Label, dns2Label};
    // Rows 1 to 5 hold one caption and one box, and each box spans columns 1 and 2 so it lines up
    // under the combo and the check box.
    for (int i = 0; i < 5; ++i) {
        g->addWidget(boxLabels[i], 1 + i, 0);
        g->addWidget(boxes[i], 1 + i, 1, 1, 2);
    }
    auto *fg = new QGridLayout(serverFrame);
    fg->addWidget(serverLabel, 0, 0);
    fg->addWidget(txtRIP, 0, 1);
    fg->addWidget(portLabel, 1, 0);
    fg->addWidget(txtPort, 1, 1);
    fg->addWidget(nameLabel, 2, 0);
    fg->addWidget(txtName, 2, 1);
    fg->addWidget(optionalLabel, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addWidget(serverFrame);
    v->addLayout(buttons);
    // The wide-area frame shows and hides with the mode: the window makes room for it.
    zx::ui::growWithContents(this);

    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex, so Form_Load
    // sets the frame and the locks itself. QCheckBox::toggled also fires on setChecked, so
    // chkAt_Click runs whenever the box changes state.
    connect(cmbMode, &QComboBox::activated, this, [this] { cmbMode_Click(); });
    connect(chkAt, &QCheckBox::toggled, this, [this] { chkAt_Click(); });
    connect(saveButton, &QPushButton::clicked, this, &frmCHGIP::trySave);
    connect(closeButton, &QPushButton::clicked, this, &frmCHGIP::closeWindow);
}

// The wide-area mode is the second item Form_Load adds. Before Form_Load the combo is empty, its
// index is -1, and this gives false.
bool frmCHGIP::wan() const { return cmbMode->currentIndex() == 1; }

void frmCHGIP::info(const QString &t)
{
    zx::MsgBox({this, t, QStringLiteral("Zentrix"), zx::MsgIcon::Information, zx::MsgButtons::Ok});
}

void frmCHGIP::Form_Load()
{
    const std::pair<QLabel *, int> captions[] = {
        {modeLabel, txt::CardNetMode},       {ipLabel, txt::CardNetIp},           {maskLabel, txt::CardNetMask},
        {gatewayLabel, txt::CardNetGateway}, {dns1Label, txt::CardNetDns1},       {dns2Label, txt::CardNetDns2},
        {serverLabel, txt::CardNetServer},   {portLabel, txt::CardNetServerPort}, {nameLabel, txt::CardNetName},
        {optionalLabel, txt::CardNetOptional}};
    for (const auto &[label, id] : captions)
        label->setText(text(id));
    chkAt->setText(text(txt::CardNetAutomatic));
    cmbMode->clear();
    cmbMode->addItem(text(txt::CardNetLanMode));
    cmbMode->addItem(text(txt::CardNetWanMode));
    saveButton->setText(text(txt::SaveCaption));
    closeButton->setText(text(txt::CloseWindow));

    // Only the auto-address caption in strIP means automatic addressing. Any other text, empty
    // included, is copied into the boxes as it stands.
    if (strIP != text(txt::CardNetAutoAddress)) {
        txtIP->setText(strIP);
        txtSub->setText(strSub);
        txtGate->setText(strGate);
        txtMDNS->setText(strDNS1);
        txtBDNS->setText(strDNS2);
    } else {
        chkAt->setChecked(true);
        chkAt_Click();
    }
    // Either the card-net wide-area caption or the NetModeWan text selects wide-area mode. An
    // empty or any other strMode gives the local mode.
    const bool isWan = !strMode.isEmpty() && (strMode == text(txt::CardNetWanMode) || strMode == text(txt::NetModeWan));
    cmbMode->setCurrentIndex(isWan ? 1 : 0);
    if (isWan) {
        serverFrame->show();
        txtRIP->setText(strSvrIP);
        txtPort->setText(strSvrPort);
        txtName->setText(strName);
    } else {
        serverFrame->hide();
        // Server address and port are cleared in local mode, but the card name in txtName is kept.
        txtRIP->clear();
        txtPort->clear();
        // The card stays in the subnet the search proposed; only its last
        // octet is chosen. Without a proposed address every field stays open.
        const int lock = zx::IsIP(strIP) ? 3 : 0;
        txtIP->Disable(lock);
        txtSub->Disable(lock);
    }
}

void frmCHGIP::cmbMode_Click()
{
    // In wide-area mode every field of the IP and mask boxes is open.
    if (wan()) {
        serverFrame->show();
        txtIP->Disable(0);
        txtSub->Disable(0);
        return;
    }
    serverFrame->hide();
    if (!zx::IsIP(strIP)) {
        // Automatic addressing proposed no subnet: the boxes stay as they are.
        txtIP->Disable(0);
        txtSub->Disable(0);
        return;
    }
    txtIP->setText(strIP.section(u'.', 0, 2) + u'.' + txtIP->field(3)->text());
    // The mask is rebuilt only when strSub is an address. Otherwise the box keeps its text but is
    // locked all the same.
    if (zx::IsIP(strSub))
        txtSub->setText(strSub.section(u'.', 0, 2) + u'.' + txtSub->field(3)->text());
    txtIP->Disable();
    txtSub->Disable();
}

void frmCHGIP::chkAt_Click()
{
    // Checked means automatic addressing, so the boxes are enabled only while the check box is
    // clear.
    const bool on = !chkAt->isChecked();
    for (ucIPAddress *b : {txtIP, txtSub, txtGate, txtMDNS, txtBDNS})
        b->setEnabledState(on);
}

bool frmCHGIP::CheckIP(ucIPAddress *box, int captionId)
{
    // The second argument is true only for the mask box.
    if (zx::CheckIPText(box->Text(), box == txtSub))
        return true;
    // The gateway box always reports under the gateway caption, whatever captionId says. The
    // message is the caption followed by the invalid text.
    info(text(box == txtGate ? int(txt::CardNetGateway) : captionId) + text(txt::CardNetInvalid));
    return false;
}

void frmCHGIP::trySave()
{
    // RunTrapped gives false when save failed. The loop then pops every override cursor, including
    // the wait cursor save sets around the exchange.
    if (!zx::RunTrapped(zx::loc::CardNetworkSave, [this] { save(); })) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
}

void frmCHGIP::save()
{
    // missing returns false only so that the early returns below can discard it with a void cast.
    auto missing = [this](int captionId) {
        info(text(txt::CardNetPleaseEnter) + text(captionId));
        return false;
    };
    const bool fixed = !chkAt->isChecked();
    if (fixed) {
        // Local mode needs only the IP. Wide-area mode also needs mask, gateway and primary DNS.
        if (txtIP->Text().trimmed().isEmpty())
            return (void)missing(txt::CardNetIp);
        if (wan()) {
            if (txtSub->Text().trimmed().isEmpty())
                return (void)missing(txt::CardNetMask);
            if (txtGate->Text().trimmed().isEmpty())
                return (void)missing(txt::CardNetGateway);
            if (txtMDNS->Text().trimmed().isEmpty())
                return (void)missing(txt::CardNetDns1);
        }
        if (!CheckIP(txtIP, txt::CardNetIp))
            return;
        const struct {
            ucIPAddress *box;
            int captionId;
        } optional[] = {{txtSub, txt::CardNetMask}, {txtGate, txt::CardNetGateway}, {txtMDNS, txt::CardNetDns1},
                        {txtBDNS, txt::CardNetDns2}};
        // A box that is not required is checked only when it has text. The order decides which
        // message the user sees first.
        for (const auto &o : optional)
            if (!o.box->Text().isEmpty() && !CheckIP(o.box, o.captionId))
                return;
    }
    // The input is built from every box even in automatic mode, where the boxes are disabled.
    zx::NetConfigInput in;
    in.mac = strMac;
    in.automatic = !fixed;
    in.ip = txtIP->Text();
    in.mask = txtSub->Text();
    in.gate = txtGate->Text();
    in.dns1 = txtMDNS->Text();
    in.dns2 = txtBDNS->Text();
    in.wan = wan();
    in.server = txtRIP->text();
    in.port = txtPort->text();
    in.name = txtName->text();
    if (wan()) {
        if (txtRIP->text().trimmed().isEmpty())
            return (void)missing(txt::CardNetServer);
        if (txtPort->text().trimmed().isEmpty())
            return (void)missing(txt::CardNetServerPort);
        // A server name longer than its 24 bytes, or a port that is no
        // number up to 65535, is refused rather than cut or wrapped.
        zx::NetConfigInput probe = in;
        probe.name.clear();
        zx::NetConfigRefusal r = zx::NetConfigRefusal::None;
        zx::NetConfigFrame(m_screen, probe, &r);
        if (r == zx::NetConfigRefusal::Server)
            return info(text(txt::CardNetServer) + text(txt::CardNetInvalid));
        if (r == zx::NetConfigRefusal::Port)
            return info(text(txt::CardNetServerPort) + text(txt::CardNetInvalid));
    }
    // The ping runs only when a fixed IP differs from the proposed one. A host that answers there
    // means the address is taken.
    if (fixed && txtIP->Text().trimmed() != strIP && zx::PingHost(txtIP->Text().trimmed())) {
        info(text(txt::CardNetIpTaken));
        txtIP->setFocus();
        return;
    }
    // An empty name is allowed and skips both name checks.
    if (!in.name.trimmed().isEmpty()) {
        const QChar bad = zx::ForbiddenNameChar(in.name.trimmed());
        if (!bad.isNull())
            return info(text(txt::CardNetBadNameChar).replace(QStringLiteral("@CHAR"), QString(bad)));
        // The limit counts bytes of the name's ANSI encoding, not characters.
        if (zx::ansi::byteLength(in.name) > zx::NetConfigNameBytes)
            return info(text(txt::CardNetNameTooLong));
    }

    zx::NetConfigRefusal refusal = zx::NetConfigRefusal::None;
    const QByteArray frame = zx::NetConfigFrame(m_screen, in, &refusal);
    // An empty frame means the encoder refused the input. The refusal value is not shown to the
    // user here.
    if (frame.isEmpty()) {
        info(text(txt::CardNetChangeFailed));
        return;
    }
    // The answer is accepted from the card's old address and, for a fixed address, also from the
    // new one.
    QStringList cardAt{strCardIP};
    if (fixed)
        cardAt << txtIP->Text().trimmed();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const zx::NetConfigAnswer answer = zx::ExchangeNetConfig(frame, zx::SubnetBroadcast, cardAt);
    // If ExchangeNetConfig throws, this restore is skipped and trySave's loop removes the cursor.
    QApplication::restoreOverrideCursor();
    if (answer != zx::NetConfigAnswer::Ok) {
        info(text(txt::CardNetChangeFailed));
        return;
    }
    if (m_net) {
        // The text AtGet stands in for the address when the card uses automatic addressing.
        m_net->newIP = fixed ? txtIP->Text() : QStringLiteral("AtGet");
        m_net->newSub = txtSub->Text();
        m_net->newGate = txtGate->Text();
        m_net->newDNS1 = txtMDNS->Text();
        m_net->newDNS2 = txtBDNS->Text();
        m_net->newSvrIP = txtRIP->text();
        m_net->newSvrPort = txtPort->text();
        // The mode goes back as the combo's caption text, which Form_Load recognises again through
        // CardNetWanMode.
        m_net->newMode = cmbMode->currentText();
    }
    done(QDialog::Accepted);
}

void frmCHGIP::closeWindow()
{
    // Close leaves an empty newIP in the search window.
    if (m_net)
        m_net->newIP.clear();
    done(QDialog::Rejected);
}

void frmCHGIP::reject()
{
    // Escape and the window's close button take this path and clear newIP just as the Close button
    // does.
    if (m_net)
        m_net->newIP.clear();
    QDialog::reject();
}
