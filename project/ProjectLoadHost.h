#pragma once
// What a project load asks of the model's owner: the checks and the widget
// work that belong to higher layers (ProjectModel::load calls it at each
// step). The main window implements it once (ui/main/frmMain_loadhost.cpp);
// tests and the load's fuzz harness hand the load their own. Every method
// has a default body that does what the load does with no owner (nothing,
// or the model's own work), so an owner overrides only what it needs.
#include <QStringList>
#include <QtGlobal>

class TreeNode;

namespace zx {

class ProjectModel;
class RichTextRenderer;
struct AreaRecord;
namespace projectfile {
class Document;
}

class ProjectLoadHost {
public:
    virtual ~ProjectLoadHost() = default;
    // The card type a screen read from the file keeps (the owner turns an
    // unknown one into a known one). Default: the type as stored.
    virtual qint16 validCardType(qint16 cardType) { return cardType; }
    // The screens are read; `cardType` is the card type of the current
    // screen. Default: nothing.
    virtual void screensRead(qint16 cardType) { Q_UNUSED(cardType); }
    // A program's node was added and its program is current. Default: nothing.
    virtual void programAdded(TreeNode *programNode) { Q_UNUSED(programNode); }
    // Makes the area of a stored record whose media names are paths in the
    // project's folders (a subtitle reads its messages from `doc`) and
    // returns its element (0: none made); raises a RuntimeError to skip it
    // (the load reports it in `report`). Default: the model makes it,
    // model.addStoredArea(area, doc, report, *this).
    virtual int addArea(ProjectModel &model, const AreaRecord &area, const projectfile::Document &doc,
                        QStringList &report);
    // Whether each area the model makes is drawn at once (the window is
    // shown). Default: false.
    virtual bool drawAreas() const { return false; }
    // What renders a rich-text area stored without page pictures. Default:
    // nothing, and such an area is not rendered.
    virtual RichTextRenderer *richText() { return nullptr; }
};

} // namespace zx
