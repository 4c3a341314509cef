#include "comm/commhost.h"

#include "comm/commutil.h"
#include "platform/filedialog.h"

#include <QApplication>
#include <QMessageBox>

namespace zx::comm {

qint16 DeliveryMode = 0;

namespace {
QWidget *owner() { return QApplication::activeWindow(); }

Host defaults()
{
    Host h;
    h.message = [](const QString &text, Icon icon) {
        ForeignScope f;
        QMessageBox box(icon == IconInformation ? QMessageBox::Information : QMessageBox::NoIcon,
                        QApplication::applicationName(), text, QMessageBox::Ok, owner());
        box.exec();
    };
    h.question = [](const QString &text, Buttons buttons) {
        ForeignScope f;
        QMessageBox::StandardButtons b = QMessageBox::Yes | QMessageBox::No;
        if (buttons == ButtonsYesNoCancel)
            b |= QMessageBox::Cancel;
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, b, owner());
        switch (box.exec()) {
        case QMessageBox::Yes: return AnswerYes;
        case QMessageBox::No: return AnswerNo;
        default: return AnswerCancel;
        }
    };
    h.showStatus = [](const QString &, const QString &) {};
    h.progress = [](double, bool) {};
    h.hideProgress = [] {};
    h.browseFolder = [](const QString &title) {
        ForeignScope f;
        return filedialog::existingDirectory(owner(), title, QString());
    };
    h.showTimeWindow = [] {};
    h.showRelayWindow = [](bool, qint16) {};
    h.relayGrouped = [] { return true; };
    h.relayAdaptive = [] { return false; };
    h.canAdaptive = [] { return false; };
    h.areaCount = [] { return 0; };
    h.wifiUpdateFile = [] { return QString(); };
    h.upgradeWindow = [](bool) {};
    h.upgradeProgress = [](int) {};
    h.upgradeLabel = [](const QString &) {};
    return h;
}
} // namespace

Host &host()
{
    static Host h = defaults();
    return h;
}

void resetHost() { host() = defaults(); }

} // namespace zx::comm
