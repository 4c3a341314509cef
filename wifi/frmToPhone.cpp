/*
 * Builds two small fixed-size dialogs. frmToPhone owns a PhoneLink: its constructor binds the PC's
 * phone port and probes the broadcast address, phoneFound fills or renames rows keyed by the IP
 * stored under Qt::UserRole, and Send compiles through the supplied callback and hands the image
 * to PhoneLink::send for the first selected row. frmWifiOut only records the choice of cable or
 * network in a frmWifi's ToPhoneMode and then closes.
 */
#include "wifi/frmToPhone.h"

#include "platform/msgbox.h"
#include "wifi/PhoneLink.h"
#include "wifi/frmWifi.h"
#include "platform/objectnames.h"

#include <QLabel>

namespace zx::wifi {

namespace {
// A fixed-size dialog with only a title and a close button; both dialogs here use it.
constexpr Qt::WindowFlags kFixedDialog = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
// Converts twips to pixels at 15 twips per pixel, truncating: tw(4710) is 314 and tw(3270) is 218.
int tw(int twips) { return twips / 15; }
} // namespace

frmToPhone::frmToPhone(std::function<zx::CompileResult()> compile, QWidget *owner)
    : QDialog(owner, kFixedDialog), m_compile(std::move(compile))
{
    setObjectName(QStringLiteral("frmToPhone"));
    setWindowTitle(QStringLiteral("发送至手机"));
    setFixedSize(tw(4710), tw(3270));
    phoneList = new QTreeWidget(this);
    phoneList->setObjectName(QStringLiteral("lv"));
    phoneList->setHeaderLabels({QStringLiteral("手机名称"), QStringLiteral("IP地址")});
    phoneList->setRootIsDecorated(false);
    phoneList->setGeometry(tw(90), tw(90), tw(4515), tw(2310));
    // Makes one of three equal buttons on the row at tw(2610); only the left edge differs between
    // them.
    const auto button = [this](const QString &text, int x) {
        auto *b = new QPushButton(text, this);
        b->setGeometry(tw(x), tw(2610), tw(1185), tw(510));
        return b;
    };
    refreshButton = button(QStringLiteral("刷新"), 225);
    sendButton = button(QStringLiteral("发送"), 1485);
    closeButton = button(QStringLiteral("关闭"), 3195);
    // The object names do not follow the buttons' left-to-right order: Send is Command1, Close is
    // Command2 and Refresh is Command3.
    zx::setObjectNames({{sendButton, "Command1"}, {closeButton, "Command2"}, {refreshButton, "Command3"}});
    connect(refreshButton, &QPushButton::clicked, this, [this] { probeAgain(); });
    connect(sendButton, &QPushButton::clicked, this, [this] { sendToPhones(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    wifi = new PhoneLink(this);
    // Rows are matched by the IP held in Qt::UserRole, not by the shown text. A phone that answers
    // again only has its name updated, so no duplicate row appears.
    connect(wifi, &PhoneLink::phoneFound, this, [this](const QString &ip, const QString &name) {
        for (int i = 0; i < phoneList->topLevelItemCount(); ++i)
            if (phoneList->topLevelItem(i)->data(0, Qt::UserRole).toString() == ip) {
                phoneList->topLevelItem(i)->setText(0, name);
                return;
            }
        auto *row = new QTreeWidgetItem(QStringList{name, ip});
        // The IP is kept in the role as well as in column 1, and sendToPhones reads it from the
        // role.
        row->setData(0, Qt::UserRole, ip);
        phoneList->addTopLevelItem(row);
    });
    connect(wifi, &PhoneLink::transferDone, this, [this] { MsgInfo(this, QStringLiteral("发送完成")); });
    QString error;
    if (!wifi->bind(&error))
        MsgInfo(this, error); // the port is taken (frmWifi holds it): no phones here
    // The first probe goes out at once, even when bind failed, so the list can fill without
    // pressing Refresh.
    wifi->probe(QStringLiteral("255.255.255.255"));
}

// Rows already listed are kept; answers rename existing rows or add new ones.
void frmToPhone::probeAgain() { wifi->probe(QStringLiteral("255.255.255.255")); }

void frmToPhone::sendToPhones()
{
    const QList<QTreeWidgetItem *> sel = phoneList->selectedItems();
    // Nothing happens when the list is empty or nothing is selected. Only the first selected row
    // is sent to.
    if (phoneList->topLevelItemCount() == 0 || sel.isEmpty())
        return;
    // An empty callback yields a default-constructed CompileResult, which then goes through the
    // same ok check.
    const zx::CompileResult compiled = m_compile ? m_compile() : zx::CompileResult{};
    if (!compiled.ok) {
        MsgInfo(this, compiled.error); // nothing goes to the phone
        return;
    }
    QString error;
    // Only a failure is reported here; the completion message comes later, through transferDone.
    if (!wifi->send(sel.first()->data(0, Qt::UserRole).toString(), compiled.image, &error))
        MsgInfo(this, error);
}

frmWifiOut::frmWifiOut(frmWifi *target, QWidget *owner) : QDialog(owner, kFixedDialog)
{
    setObjectName(QStringLiteral("frmWifiOut"));
    setWindowTitle(QStringLiteral("发送至手机"));
    setFixedSize(tw(3510), tw(1815));
    cableButton = new QPushButton(QStringLiteral("通过数据线传输"), this);
    cableButton->setGeometry(tw(180), tw(180), tw(1500), tw(555));
    networkButton = new QPushButton(QStringLiteral("通过局域网传输"), this);
    networkButton->setGeometry(tw(1800), tw(180), tw(1500), tw(555));
    auto *l1 = new QLabel(QStringLiteral("该方式需要将电脑与手机通过数据线连接后才能将数据保存至手机"), this);
    l1->setWordWrap(true);
    l1->setGeometry(tw(225), tw(855), tw(1455), tw(825));
    auto *l2 = new QLabel(QStringLiteral("该方式需要手机与电脑在同一个局域网且都已连上网络"), this);
    l2->setWordWrap(true);
    l2->setGeometry(tw(1800), tw(855), tw(1455), tw(825));
    zx::setObjectNames({{cableButton, "Command1"}, {networkButton, "Command2"}});
    // The QPointer turns null if the frmWifi is destroyed while this dialog is open, and the
    // buttons then only close.
    const QPointer<frmWifi> w(target);
    connect(cableButton, &QPushButton::clicked, this, [this, w] {
        if (w)
            w->ToPhoneMode = 1;
        close();
    });
    connect(networkButton, &QPushButton::clicked, this, [this, w] {
        if (w)
            w->ToPhoneMode = 2;
        close();
    });
}

} // namespace zx::wifi
