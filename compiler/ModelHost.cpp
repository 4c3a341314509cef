/*
 * Implements the compiler host by forwarding every tree, area, selection and screen query straight
 * to the ProjectModel, and every window-facing call to the optional StatusView or CompileServices.
 * Each window-facing call first checks its pointer and does nothing when it is null. select()
 * marks the selection as moved, and compileEnded() turns that mark into a single selectionMoved()
 * call. A model without a tree or background area raises ErrObjectRequired rather than handing out
 * a null reference.
 */
#include "compiler/ModelHost.h"

#include "platform/errors.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"

#include <algorithm>

namespace zx {

TreeView &ModelCompilerHost::tree()
{
    if (!m_model.tree)
        raise(ErrObjectRequired); // the project model has no tree
    return *m_model.tree;
}
ucLed *ModelCompilerHost::area(int index) { return m_model.area(index); }
int ModelCompilerHost::areaUpperBound() { return m_model.areaUpperBound(); }
// Besides moving the model's selection, this records the move so that compileEnded can report it
// once the compile is over.
void ModelCompilerHost::select(TreeNode *node)
{
    m_model.setSelection(node);
    m_selectionMoved = true;
}
void ModelCompilerHost::setSelectedArea(ucLed *area) { m_model.selectArea(area); }
QVector<int> ModelCompilerHost::areasOf(const TreeNode *programNode) { return m_model.areasOf(programNode); }
void ModelCompilerHost::placeArea(int index, const QRect &place) { m_model.placeArea(index, place); }
ucLed &ModelCompilerHost::backgroundArea()
{
    if (!m_model.background)
        raise(ErrObjectRequired); // the project model has no background area
    return *m_model.background;
}
// The canvas of the compiled screen is as large as the screen record says,
// whatever size the editor's canvas widget has at the moment.
int ModelCompilerHost::canvasWidth() { return std::max(0, int(m_model.currentScreenRecord().Width)); }
// Like the width, a negative height in the record is clamped, so -3 gives 0.
int ModelCompilerHost::canvasHeight() { return std::max(0, int(m_model.currentScreenRecord().Height)); }
bool ModelCompilerHost::liveChecks() { return m_model.liveChecks; }
void ModelCompilerHost::progress(double percent)
{
    if (m_status)
        m_status->progress(percent, true);
}
void ModelCompilerHost::hideProgress()
{
    if (m_status)
        m_status->hideProgress();
}
void ModelCompilerHost::doEvents()
{
    if (m_services)
        m_services->doEvents();
}
QString ModelCompilerHost::FindOverlap() { return m_model.findOverlap(); }
QString ModelCompilerHost::fixPlayTypes() { return m_model.fixPlayTypes(); }
int ModelCompilerHost::screenOfArea(int areaIndex) { return m_model.screenOfArea(areaIndex); }
void ModelCompilerHost::information(const QString &text)
{
    if (m_status)
        m_status->message(text);
}
void ModelCompilerHost::statusText(const QString &text, const QString &colour)
{
    if (m_status)
        m_status->showStatus(text, colour);
}
void ModelCompilerHost::hideWait()
{
    if (m_services)
        m_services->hideWait();
}
void ModelCompilerHost::resetPointer()
{
    if (m_services)
        m_services->resetPointer();
}
// Without services the size reads 0.0, the same value an unknown card type gives.
double ModelCompilerHost::romSize(int cardType) { return m_services ? m_services->romSize(cardType) : 0.0; }
void ModelCompilerHost::closeLinks()
{
    if (m_services)
        m_services->closeLinks();
}
// The flag is cleared even when there are no services, so a later compile that selects nothing
// reports no move.
void ModelCompilerHost::compileEnded()
{
    if (!m_selectionMoved)
        return;
    m_selectionMoved = false;
    if (m_services)
        m_services->selectionMoved();
}

} // namespace zx
