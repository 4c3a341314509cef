// The legacy relay window's device commands and the signal interval.
#include "relay/frmGPRS.h"
#include "relay/frmGPRS_p.h"

#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "comm/CommandFrame.h"
#include "comm/ConfigFrames.h"
#include "config/RelayEntry.h"
#include "platform/clock.h"

#include <QComboBox>
#include <QTimer>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

namespace zx::relay {

// ---- device commands ---------------------------------------------------------------

void frmGPRS::sendCommand()
{
    // Nothing is sent unless at least one module row is ticked; moduleChosen shows the message
    // itself when none is.
    if (!moduleChosen())
        return;
    const QString path = config::GprsCmdPath();
    // The previous command file is removed first, so the exists check after the switch only finds
    // a file produced during this call and an old command is never sent again.
    QFile::remove(path);
    QByteArray frame;
    switch (cmbCmd->currentIndex()) {
    case 0: frame = zx::TimeSyncFrame(project().currentScreenRecord(), clock::now()); break;
    case 1: frame = CommandFrame(project().currentScreenRecord(), CmdPowerOn, {}, true); break;
    case 2: frame = CommandFrame(project().currentScreenRecord(), CmdPowerOff, {}, true); break;
    case 3:
    case 4:
        m_host.cardDialog(this, cmbCmd->currentIndex());
        break;
    case 5:
        // The prompt repeats until the answer is 0 or lies in 1..8. For example, 9 asks again, and
        // 3 builds a frame with the zero-based value 2.
        for (;;) {
            const QString answer =
                m_host.inputBox(Text(txt::ScanFrequencyPrompt), QString::number(project().currentScreenRecord().LedSM));
            const int v = ToInt(answer);
            if (v == 0)
                return; // cancelled or not a number: nothing is sent
            if (v >= 1 && v <= 8) {
                frame = zx::DotFrequencyFrame(project().currentScreenRecord(), v - 1);
                break;
            }
        }
        break;
    default: break;
    }
    if (!frame.isEmpty())
        config::WriteGprsCmd(frame);
    // cmdType 1 marks the transfer as a command, so targetRows takes every ticked row, bound or
    // not.
    if (QFile::exists(path)) {
        cmdType = 1;
        m_sFile = path;
        cmdSend_Click();
    }
    // The button is disabled and the pause timer started even when no frame was built.
    sendCommandButton->setEnabled(false);
    commandPauseTimer->start();
}

void frmGPRS::cmdXT_Click()
{
    // The current screen is clamped to 0..ScreenCount-1 before it indexes the in-memory interval
    // table. The same list text feeds both the table and the packet.
    legacywin::g_signalInterval[size_t(qBound(0, int(project().currentScreen()), ScreenCount - 1))] =
        ToInt(intervalList->currentText());
    config::WriteGprsCmd(direct::HeartbeatIntervalPacket(ToInt(intervalList->currentText())));
    cmdType = 1;
    m_sFile = config::GprsCmdPath();
    cmdSend_Click();
}

} // namespace zx::relay
