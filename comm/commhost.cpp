#include "comm/commhost.h"

#include "comm/commutil.h"
#include "platform/filedialog.h"

#include <QApplication>
#include <QMessageBox>

namespace zx::comm {

qint16 DeliveryMode = 0;

namespace {
QWidget *owner() { return QApplication::activeWindow(); }

// What the card routines show while no window has registered itself.
class BoxesOnly final : public CommUi {
public:
    void message(const QString &text, Icon icon) override
    {
        ForeignScope f;
        QMessageBox box(icon == IconInformation ? QMessageBox::Information : QMessageBox::NoIcon,
                        QApplication::applicationName(), text, QMessageBox::Ok, owner());
        box.exec();
    }
    Answer question(const QString &text, Buttons buttons) override
    {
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
    }
    void showStatus(const QString &, const QString &) override {}
    void progress(double, bool) override {}
    void hideProgress() override {}
    QString browseFolder(const QString &title) override
    {
        ForeignScope f;
        return filedialog::existingDirectory(owner(), title, QString());
    }
    void showTimeWindow() override {}
    void showRelayWindow(bool, qint16) override {}
    bool relayGrouped() override { return true; }
    bool relayAdaptive() override { return false; }
    bool canAdaptive() override { return false; }
    QString wifiUpdateFile() override { return QString(); }
    void upgradeWindow(bool) override {}
    void upgradeProgress(int) override {}
    void upgradeLabel(const QString &) override {}
};

CommUi *g_ui = nullptr;
} // namespace

CommUi &commUi()
{
    static BoxesOnly boxes;
    return g_ui ? *g_ui : boxes;
}

void setCommUi(CommUi *ui) { g_ui = ui; }

} // namespace zx::comm
