#pragma once
// The compiler's host over the project model: the tree, the areas and the
// selection come from the model, the canvas size from the current screen's
// record (never from the canvas widget); what a window shows
// while compiling (progress, messages, the status bar) goes to the services
// its owner fills in (unset services do nothing). The compile's selections
// change the model alone (no selected() signal); once a compile that
// selected something has ended, the selectionMoved service is called.
#include "compiler/Compiler.h"

#include <functional>

namespace zx {

class ProjectModel;

class ModelCompilerHost : public CompilerHost {
public:
    explicit ModelCompilerHost(ProjectModel &model) : m_model(model) {}

    struct Services {
        std::function<void(double percent)> progress;
        std::function<void()> hideProgress;
        std::function<void()> doEvents;
        std::function<void(const QString &text)> information;
        std::function<void(const QString &text, const QString &colour)> statusText;
        std::function<void()> hideWait;
        std::function<void()> resetPointer;
        std::function<double(int cardType)> romSize;
        std::function<void()> closeLinks;
        // The compile that has just ended moved the model's selection.
        std::function<void()> selectionMoved;
    } services;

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
    bool m_selectionMoved = false;
};

} // namespace zx
