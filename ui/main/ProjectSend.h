#pragma once
// The send command: checks the project (no overlapping areas, the screen
// fits the card's memory, the programs pass the compiler's checks, among
// them that every area to be sent has its data), then
// compiles and delivers the current screen, or every screen in use when the
// send mode says so. It works on the project model and the compile host it
// is handed; what it needs of the window goes through ProjectSend::Host.
#include "comm/SendNewData.h"
#include "compiler/CompileEntry.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TreeNode;

namespace zx {

class CompilerHost;
class ProjectModel;
class StatusView;
namespace ui {
class UserNotices;
}

class ProjectSend {
public:
    // What the send asks of the window that shows the project. One
    // implementer: the main window (ui/main/frmMain_host.cpp).
    class Host {
    public:
        virtual ~Host() = default;
        // What the send tells the user: the boxes of its refusals.
        virtual ui::UserNotices &notices() = 0;
        // Marks the areas that overlap another one (tColor 1) in every program.
        virtual void markOverlaps() = 0;
        // Stops a running preview.
        virtual void stopPreview() = 0;
        // Covers the window with its "please wait" pane while the send runs.
        virtual void cover(bool on) = 0;
    };

    // `status` shows the status texts of the send (idle after a refusal,
    // the red text of a troubled delivery).
    ProjectSend(ProjectModel &model, CompilerHost &compiler, Host &host, StatusView &status);

    // Runs the send command; false when it was refused (its box told why and
    // the status is back to idle) or a delivery failed or ended unconfirmed
    // (the red status text then stays up, and one warning box at the end
    // tells it once more: a line with the red text of each such screen, in
    // the order they were sent, then a line naming the screens that were
    // sent, when there are any). A send asked for while one runs (the second
    // click of a double click reaches the button while the checks let window
    // events through) starts nothing and returns false.
    bool run();

    // Delivers one screen (SendNewData compiling from the compile host by
    // default); tests may replace it.
    std::function<Delivery(const QString &name)> deliver;
    // Names of the screens handed to the delivery by the last send.
    QStringList log;
    // What the last delivery came to.
    Delivery lastDelivery = Delivery::Ended;

private:
    ProjectModel &m_model;
    CompilerHost &m_compiler;
    // The sender's way to the compiler, over m_compiler.
    HostCompileEntry m_entry;
    Host &m_host;
    StatusView &m_status;
    // A send is running (from its first check to the end of its deliveries).
    bool m_running = false;
};

} // namespace zx
