#pragma once
// The compiler's host over the project model: the tree, the areas and the
// selection come from the model, the canvas size from the current screen's
// record (never from the canvas widget); what a window shows
// while compiling (progress, messages, the status bar) goes to the window's
// StatusView, what else it does to the window's CompileServices (without
// them those calls do nothing). The compile's
// selections change the model alone (no selected() signal); once a compile
// that selected something has ended, CompileServices::selectionMoved is called.
#include "app/StatusView.h"
#include "compiler/Compiler.h"

namespace zx {

class ProjectModel;

// What the window that compiles does while a compile runs, beside what its
// status view shows. The main window implements this once; tests hand
// ModelCompilerHost their own.
class CompileServices {
public:
    virtual ~CompileServices() = default;
    // Lets pending window events run during a long compile.
    virtual void doEvents() = 0;
    // Hides the please-wait cover of the window.
    virtual void hideWait() = 0;
    // Puts back the window's usual mouse pointer.
    virtual void resetPointer() = 0;
    // Memory of card type `cardType` in megabytes (the card-capability
    // file), 0 when unknown.
    virtual double romSize(int cardType) = 0;
    // Closes the serial port and the socket of the current link.
    virtual void closeLinks() = 0;
    // The compile that has just ended moved the model's selection.
    virtual void selectionMoved() = 0;
};

class ModelCompilerHost : public CompilerHost {
public:
    // `services` and `status` (either may be nothing) outlive the host.
    explicit ModelCompilerHost(ProjectModel &model, CompileServices *services = nullptr, StatusView *status = nullptr)
        : m_model(model), m_services(services), m_status(status) {}

    ProjectModel &project() override { return m_model; }
    TreeView &tree() override;
    ucLed *area(int index) override;
    int areaUpperBound() override;
    void select(TreeNode *node) override;
    void setSelectedArea(ucLed *area) override;
    QVector<int> areasOf(const TreeNode *programNode) override;
    void placeArea(int index, const QRect &place) override;
    ucLed &backgroundArea() override;
    int canvasWidth() override;
    int canvasHeight() override;
    bool liveChecks() override;
    void progress(double percent) override;
    void hideProgress() override;
    void doEvents() override;
    QString FindOverlap() override;
    QString fixPlayTypes() override;
    int screenOfArea(int areaIndex) override;
    void information(const QString &text) override;
    void statusText(const QString &text, const QString &colour) override;
    void hideWait() override;
    void resetPointer() override;
    double romSize(int cardType) override;
    void closeLinks() override;
    void compileEnded() override;

private:
    ProjectModel &m_model;
    CompileServices *m_services;
    StatusView *m_status;
    bool m_selectionMoved = false;
};

} // namespace zx
