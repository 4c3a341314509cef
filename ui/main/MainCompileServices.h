#pragma once
// What the main window does for the compiler while a compile runs, beside
// what its status view shows: lets window events run, takes the please-wait
// cover and the busy pointer away, reads the card's memory size, closes the
// card links and shows the selection a compile has made.
#include "compiler/ModelHost.h"

#include <functional>

class QWidget;

namespace zx {

class MainCompileServices final : public CompileServices {
public:
    // `waitCover` is the window's please-wait cover (may be nothing);
    // `selectionMoved` shows the selection a compile has made.
    MainCompileServices(QWidget &window, QWidget *waitCover, std::function<void()> selectionMoved);

    void doEvents() override;
    void hideWait() override;
    void resetPointer() override;
    double romSize(int cardType) override;
    void closeLinks() override;
    void selectionMoved() override;

private:
    QWidget &m_window;
    QWidget *m_waitCover;
    std::function<void()> m_selectionMoved;
};

} // namespace zx
