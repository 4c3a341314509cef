// The main window's compile services.
#include "ui/main/MainCompileServices.h"

#include "comm/clsComm.h"
#include "comm/clsSetting.h"
#include "comm/mdlSocketAPI.h"

#include <QCoreApplication>
#include <QWidget>

namespace zx {

MainCompileServices::MainCompileServices(QWidget &window, QWidget *waitCover, std::function<void()> selectionMoved)
    : m_window(window), m_waitCover(waitCover), m_selectionMoved(std::move(selectionMoved))
{
}

void MainCompileServices::doEvents() { QCoreApplication::processEvents(); }

// The cover is optional; when the window has none, hideWait does nothing.
void MainCompileServices::hideWait()
{
    if (m_waitCover)
        m_waitCover->hide();
}

void MainCompileServices::resetPointer() { m_window.unsetCursor(); }

double MainCompileServices::romSize(int cardType) { return Capabilities().GetRomSize(qint16(cardType)); }

// Closes the serial link through Serial() first, then the socket link.
void MainCompileServices::closeLinks()
{
    Serial().CloseComm(-1);
    SockClose();
}

// Does nothing when the window handed over an empty callback.
void MainCompileServices::selectionMoved()
{
    if (m_selectionMoved)
        m_selectionMoved();
}

} // namespace zx
