#pragma once
// Shared set-up of the communication tests: a program clock whose waits pass
// at once once the simulated peers have answered (peers/PeerClock.h), recorders
// in place of message boxes and the status bar, a fresh screen 0 and a fresh
// LedCfg.ini, and no real serial device or network adapter in sight.
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "common/testutil.h"
#include "comm/CommandFrame.h"
#include "comm/clsComm.h"
#include "comm/clsSetting.h"
#include "comm/commhost.h"
#include "comm/commutil.h"
#include "comm/mdlSocketAPI.h"
#include "peers/CommUiDoubles.h"
#include "peers/CompileEntryDoubles.h"
#include "peers/PeerClock.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"
#include "platform/serial.h"
#include "platform/socket.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include "platform/ansi.h"
#include <QStringList>
#include <QThread>
#include <deque>
#include <memory>
#include <gtest/gtest.h>

namespace zxtest {

class CommTest : public ::testing::Test {
protected:
    std::atomic<qint64> fakeMs{0};
    zx::ProjectModel project; // the project the card routines are handed
    zxpeer::RecordingCommUi ui;
    std::unique_ptr<zxpeer::CommUiScope> uiScope;
    QStringList &messages = ui.messages;
    QStringList &statuses = ui.statuses;
    std::deque<zx::MsgResult> &answers = ui.answers; // next answers of question boxes (default No)
    QStringList &questions = ui.questions;
    std::deque<QString> &folders = ui.folders;          // next answers of the folder dialog
    zxpeer::FixedCompileEntry compiler;   // stands in for the compiler the sender is handed
    QByteArray &compiled = compiler.image; // what the compiler seam hands out
    double &countMem = compiler.memory;
    int &timeWindows = ui.timeWindows;
    QList<QPair<bool, qint16>> &relayWindows = ui.relayWindows;

    void SetUp() override
    {
        zxpeer::installClock(fakeMs);
        uiScope = std::make_unique<zxpeer::CommUiScope>(ui);
        zx::serial::setDeviceLister([] { return QStringList(); });
        zx::net::setLocalAddressSource([] {
            return QList<zx::net::LocalAddress>{{0x7F000009u, 0xFFFFFFFFu}}; // 127.0.0.9/32
        });
        for (const char *f : {"LedCfg.ini", "GPRSData", "update", "Error.log", "Scanning0.ini", "Scanning1.ini"})
            QFile::remove(zx::folder::inProgramFolder(QString::fromLatin1(f)));
        clsSetting::InstallFiles();
        zx::CardSetting.reset();
        zx::Settings = zx::LedSettings{};
        project.clearScreens();
        zx::EditSettings = zx::LedSettings{};
        project.setCurrentScreen(0);
        zx::IsSending = 0;
        zx::AutoMode = 0;
        zx::ParamFormOpen = 0;
        zx::LanIndex = 0;
        zx::ExportFolder.clear();
        zx::comm::DeliveryMode = 0;
        zx::ModelTable = builtinModels();
        zx::Gp2CardTypes = {97};
        auto &r = screen();
        r.InUse = 1;
        r.PC = 1;
        r.CurType = 83;
        r.LedSM = 7.0f;
        zx::Settings.Port = 1;
        // Room for a loaded machine: the card's closing answer comes in real time.
        setCfg("NetWait", QStringLiteral("5000"));
    }

    void TearDown() override
    {
        zx::Serial().CloseComm(0);
        zx::SockClose();
        zxpeer::resetClock();
        zx::serial::setDeviceLister({});
        zx::net::setLocalAddressSource({});
        zx::comm::setPingOverride({});
        zx::comm::setAdapterChooser(nullptr);
        uiScope.reset();
        zx::Endpoints() = zx::CardEndpoints{};
    }

    zx::ScreenRecord &screen() { return project.screen(0); }

    static void setCfg(const char *key, const QString &value, const char *section = "Comm")
    {
        zx::ini::write(zx::folder::inProgramFolder(QStringLiteral("LedCfg.ini")), QString::fromLatin1(section),
                       QString::fromLatin1(key), value);
    }
    // Maps COM n to a device path.
    static void mapPort(int n, const QString &path) { setCfg(qPrintable(QStringLiteral("COM%1").arg(n)), path, "Ports"); }

    static QVector<zx::ControllerModel> builtinModels()
    {
        const int codes[] = {17, 80, 81, 82, 83, 84, 85, 88, 89, 86, 87, 92, 91, 93, 94, 95, 90};
        const char *names[] = {"PL-A", "KV-LITE", "KV-C1", "KV-C2", "KV-D1", "KV-D2", "KV-D3", "KV-D4", "KV-E1",
                               "KV-E2", "KV-E3", "KV-F1", "KV-G1", "KV-H1", "KV-F2", "KV-G2", "KV-J1"};
        QVector<zx::ControllerModel> m;
        for (int i = 0; i < 17; ++i)
            m.append({QString::fromLatin1(names[i]), qint16(codes[i])});
        return m;
    }

    // A recognisable image of n bytes.
    static QByteArray pattern(int n, int seed = 7)
    {
        QByteArray a(n, '\0');
        quint32 x = quint32(seed) * 2654435761u;
        for (int i = 0; i < n; ++i) {
            x = x * 1103515245u + 12345u;
            a[i] = char(x >> 16);
        }
        return a;
    }

    bool statusContains(const QString &t) const
    {
        for (const QString &s : statuses)
            if (s.contains(t))
                return true;
        return false;
    }
};

} // namespace zxtest
