#pragma once
// Helpers shared by the source files of the legacy relay window (frmGPRS*.cpp)
// and nothing else: the row data roles, the Comm section's name, the message
// box and the reply reader. They live in a namespace of their own so that the
// window's files batch with the other files of their layer.
#include "relay/AdaptiveSend.h"
#include "relay/frmGPRS.h"
#include "platform/msgbox.h"
#include "platform/programfolder.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <exception>

namespace zx::relay::legacywin {

inline const QString kComm = QStringLiteral("Comm");
constexpr int RoleNumber = Qt::UserRole;
constexpr int RoleState = Qt::UserRole + 1;
constexpr int RoleSend = Qt::UserRole + 2;
constexpr int RoleBound = Qt::UserRole + 3;
constexpr int RoleTicked = Qt::UserRole + 10; // the tick last seen, to tell a tick from a text change
inline const QString kCancelMarker = QStringLiteral("LQWTZRMVK_PDN");
// The signal interval of each screen, kept in memory only (30 s until set).
inline std::array<int, ScreenCount> g_signalInterval{};

inline void info(QWidget *w, const QString &t)
{
    MsgBox({w, t, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
}

// The main window's status view with its boxes shown on this window.
class WindowBoxes final : public StatusView {
public:
    WindowBoxes(StatusView &main, QWidget *window) : m_main(main), m_window(window) {}
    void showStatus(const QString &text, const QString &code) override { m_main.showStatus(text, code); }
    QString statusShown() const override { return m_main.statusShown(); }
    void progress(double percent, bool allowFull) override { m_main.progress(percent, allowFull); }
    void hideProgress() override { m_main.hideProgress(); }
    MsgResult box(const QString &text, MsgIcon icon, MsgButtons buttons) override
    {
        return MsgBox({m_window, text, QStringLiteral("Zentrix"), icon, buttons});
    }

private:
    StatusView &m_main;
    QWidget *m_window;
};

// The main window's adaptive send with its messages shown on this window.
class WindowMessages final : public AdaptiveHost {
public:
    WindowMessages(AdaptiveHost &main, QWidget *window) : m_main(main), m_boxes(main.status(), window) {}
    ProjectModel &model() override { return m_main.model(); }
    CompileResult compile() override { return m_main.compile(); }
    StatusView &status() override { return m_boxes; }

private:
    AdaptiveHost &m_main;
    WindowBoxes m_boxes;
};

inline QString scanText(int m)
{
    return m == 2 ? QStringLiteral("1/8") : (m == 0 || m == 3) ? QStringLiteral("1/16") : QStringLiteral("1/4");
}

inline QString gprsDataPath() { return folder::inProgramFolder(QStringLiteral("GPRSDATA")); }

// A reply shorter than its code says: the reader throws, the handler ends.
struct ShortReply : std::exception {};
inline quint8 at(const QByteArray &p, int i)
{
    if (i >= p.size())
        throw ShortReply();
    return quint8(p[i]);
}

} // namespace zx::relay::legacywin
