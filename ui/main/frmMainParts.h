#pragma once
// Pieces of the main window shared by its source files (not for other code).
#include "compiler/Compiler.h"
#include "ui/main/frmMain.h"

#include <QObject>

// Keeps the drag bar and the canvas holder in step with the canvas size.
class CanvasWatcher : public QObject {
public:
    explicit CanvasWatcher(frmMain *w) : QObject(w), m_w(w) {}
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    frmMain *m_w;
};

namespace zx::mainwin {

// The compiler reaches the editor through the main window.
class CompilerBridge : public zx::CompilerHost {
public:
    explicit CompilerBridge(frmMain *w) : m_w(w) {}
    TreeView &tree() override;
    ucLed *area(int index) override;
    int areaUpperBound() override;
    void SetTvClick(TreeNode *node) override;
    void setSelectedArea(ucLed *area) override;
    ucLed &backgroundArea() override;
    int canvasWidth() override;
    int canvasHeight() override;
    bool liveChecks() override;
    void progress(double percent) override;
    void hideProgress() override;
    void doEvents() override;
    QString FindOverlap() override;
    QString HasTxt() override;
    int GetScrNum(int areaIndex) override;
    void information(const QString &text) override;
    void statusText(const QString &text, const QString &colour) override;
    void hideWait() override;
    void resetPointer() override;
    double romSize(int cardType) override;
    void closeLinks() override;
    QString text(int slot) override;

private:
    frmMain *m_w;
};

} // namespace zx::mainwin

// Removes what the window installed in the communication layer and the error log.
void uninstallHosts(frmMain *w);
// The hint window of the adding of areas.
void showHintWindow(QWidget *owner, const QString &text);
