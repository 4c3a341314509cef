#pragma once
// The preview of the selected program on the canvas: its areas play their
// effects, the program's background picture or animation shows behind them
// and the border strips run round the canvas edges. It works on the project
// model it is handed; what it needs of the window goes through
// ProgramPreview::Host.
#include <QVector>

class QLabel;
class QTimer;
class QWidget;
class TreeNode;

namespace zx {

namespace ui {
class UserNotices;
}

class ProjectModel;

class ProgramPreview {
public:
    // What the preview asks of the window that shows the project. One
    // implementer: the main window (ui/main/frmMain_host.cpp).
    class Host {
    public:
        virtual ~Host() = default;
        // What the preview tells the user: the box of its refusal.
        virtual ui::UserNotices &notices() = 0;
        // Marks the areas that overlap another one (tColor 1) in every program.
        virtual void markOverlaps() = 0;
        // The property panes follow the preview: locked while it runs.
        virtual void setPanesEnabled(bool on) = 0;
        // The preview button shown pressed (true), or released with the stop
        // button pressed (false).
        virtual void setPreviewPressed(bool pressed) = 0;
    };

    // The border strips on the canvas (top, left, right, bottom), their four
    // twins that run behind them, and the timer that moves them.
    struct Strips {
        QLabel *top = nullptr, *left = nullptr, *right = nullptr, *bottom = nullptr;
        QVector<QLabel *> twins;
        QTimer *timer = nullptr;
    };

    ProgramPreview(ProjectModel &model, Host &host, const Strips &strips);

    // Starts the preview of the selected program (the first program when a
    // screen or the root is selected). Refused (false) when the project has
    // no area or program, or when an area overlaps another (after a message
    // that selects its program).
    bool start();
    // Stops it: areas, background and strips come to rest in their places.
    void stop();
    // Stops it before a send: the areas and strips only.
    void stopForSend();
    // One step of the border strips (the timer's tick).
    void step();
    bool running() const { return m_running; }

private:
    void restStrips();

    ProjectModel &m_model;
    Host &m_host;
    Strips m_s;
    bool m_running = false;
};

} // namespace zx
