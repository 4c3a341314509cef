#pragma once
// Set-up of the configuration-window tests: a fresh program folder and text
// tables, recorded message boxes, a program clock whose waits pass at once
// (once a simulated card has answered), the PC seen as the one address
// 127.0.0.9/32, and helpers that act inside modal windows.
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdlLan.h"
#include "common/testutil.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "comm/UsbExport.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"
#include "platform/socket.h"
#include "peers/CommUiDoubles.h"
#include "peers/NetCard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zxtest {

// Runs `act` on the first visible window of type T once it is shown (modal
// windows run their own event loop; this acts inside it). Delete the timer
// when the window may not come.
template <class T>
inline QPointer<QTimer> whenShown(std::function<void(T *)> act)
{
    auto *t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (T *x = qobject_cast<T *>(w); x && x->isVisible()) {
                t->stop();
                t->deleteLater();
                act(x);
                return;
            }
        }
    });
    t->start();
    return t;
}

using zxtest::waitFor;

class ConfigTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString oldFolder;
    std::atomic<qint64> fakeMs{0};
    QDateTime fakeNow = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7));
    QStringList boxes;
    QStringList folders; // next answers of the folder dialog ("" = cancelled)
    // Message boxes of the card routines go to `boxes`, their folder dialog takes `folders`.
    struct Ui : zxpeer::RecordingCommUi {
        ConfigTest &t;
        explicit Ui(ConfigTest &test) : t(test) {}
        void message(const QString &text, zx::MsgIcon) override { t.boxes << text; }
        QString browseFolder(const QString &) override { return t.folders.isEmpty() ? QString() : t.folders.takeFirst(); }
    } ui{*this};
    std::unique_ptr<zxpeer::CommUiScope> uiScope;
    // The project the windows under test are handed.
    zx::ProjectModel m_project;
    zx::ProjectModel &project() { return m_project; }

    void SetUp() override
    {
        oldFolder = zx::folder::programFolder();
        zx::folder::setProgramFolder(dir.path());
        zxpeer::installClock(fakeMs, [this] { return fakeNow; }, 10); // waits pass ten times faster
        zx::setMsgHandler([this](const zx::MsgRequest &r) {
            boxes << r.text;
            return r.buttons == zx::MsgButtons::Ok ? zx::MsgResult::Ok : zx::MsgResult::Yes;
        });
        uiScope = std::make_unique<zxpeer::CommUiScope>(ui);
        zx::LanIndex = 0;
        zx::EnsureBuiltInTexts();
        zx::Settings = zx::LedSettings{};
        zx::EditSettings = zx::LedSettings{};
        zx::ProjectModel &project = m_project;
        project.clearScreens();
        project.setCurrentScreen(0);
        project.setCurrentProgram(0);
        zx::IsSending = 0;
        zx::ExportFolder.clear();
        zx::SubnetBroadcast.clear();
        project.screen(0).InUse = 1;
        // The card windows work on the screen-parameter window's copy.
        project.beginScreenEdit();
        zx::net::setLocalAddressSource([] {
            return QList<zx::net::LocalAddress>{{0x7F000009u, 0xFFFFFFFFu}}; // 127.0.0.9/32
        });
        // No echo ever leaves the machine: the tests say which addresses answer.
        zx::comm::setPingOverride([](const QString &) { return false; });
        zx::Endpoints().searchTarget = QStringLiteral("127.0.0.9");
        zx::Endpoints().searchPort = QStringLiteral("0");
    }

    void TearDown() override
    {
        zx::SockClose();
        zx::setMsgHandler({});
        zxpeer::resetClock();
        uiScope.reset();
        zx::comm::setPingOverride({});
        zx::comm::setAdapterChooser(nullptr);
        zx::comm::setRemovableMountSource({});
        zx::net::setLocalAddressSource({});
        zx::Endpoints() = zx::CardEndpoints{};
        m_project.endScreenEdit();
        zx::IsSending = 0;
        zx::ExportFolder.clear();
        zx::folder::setProgramFolder(oldFolder);
    }

    // Starts a card at a loopback address; card commands go to its port.
    static void startCard(zxpeer::NetCard &card, const QString &addr)
    {
        const quint16 port = card.listen(addr);
        ASSERT_NE(port, 0);
        card.start();
        zx::Endpoints().commandPort = QString::number(port);
    }

    zx::ScreenRecord &edit() { return m_project.editScreens()[0]; }
    zx::ScreenRecord &screen() { return m_project.screen(0); }

    // One datagram from a sender bound at a loopback address.
    static void sendFrom(const char *from, quint16 toPort, const QByteArray &data)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &sa.sin_addr);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(toPort);
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        ::sendto(fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        ::close(fd);
    }
};

} // namespace zxtest
