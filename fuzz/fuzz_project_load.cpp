// A project file opened into the project model, as File Open reads it: the
// screens, their programs and every stored area placed by the model. Whatever
// the file holds, the load ends with a consistent tree (every area node names
// a live area, every screen counts what was built) or a refusal that read
// nothing, never a crash. The model is reached without any window: the
// canvas and the tree hang on a bare widget.
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "app/mdlLan.h"
#include "comm/ModelTable.h"
#include "comm/clsSetting.h"
#include "fuzz/fuzzcommon.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "project/AreaRecord.h"
#include "project/ModelServices.h"
#include "project/ProjectFile.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"

#include <QWidget>

namespace {

// One model for the whole run, never destroyed: the program's own
// singletons it hooks into go away at exit in no fixed order.
zx::ProjectModel &model()
{
    static zx::ProjectModel *m = nullptr;
    if (!m) {
        zx::setMsgHandler([](const zx::MsgRequest &) { return zx::MsgResult::Ok; });
        clsSetting::InstallFiles();
        zx::EnsureBuiltInTexts();
        m = new zx::ProjectModel;
        m->create(new QWidget);
        m->liveChecks = false;
    }
    return *m;
}

// The load's owner as the main window is, less the widget work: the model
// makes every stored area itself, each through the reader of its kind (an
// area whose program is not in the tree is left out and reported).
class FuzzLoadOwner : public zx::ProjectLoadHost {
public:
    qint16 validCardType(qint16 type) override { return zx::ValidModelOr83(type); }
};

} // namespace

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zx::ProjectModel &m = model();
    const QByteArray bytes = zxfuzz::bytes(data, size);
    const QString path = zxfuzz::writeFile(QStringLiteral("Project/Fuzz.LED"), bytes);
    m.clear();
    QStringList report;
    FuzzLoadOwner owner;
    if (!m.load(path, owner, report)) {
        // Refused: only a file that is no project file, and nothing was read.
        ZXFUZZ_CHECK(!zx::projectfile::Document::parse(bytes).ok());
        ZXFUZZ_CHECK(m.tree->Count() == 1);
        ZXFUZZ_CHECK(m.areas.size() == 1);
        return 0;
    }
    int nodes = 0;
    for (TreeNode *n : m.tree->Nodes()) {
        if (!n->Key().startsWith(u'm'))
            continue;
        ++nodes;
        ZXFUZZ_CHECK(m.isArea(n->Tag.toInt()));
    }
    int areas = 0;
    for (int i = 1; i < m.areas.size(); ++i)
        areas += m.areas[i] ? 1 : 0;
    ZXFUZZ_CHECK(areas == nodes);
    // Every screen counts the programs and areas its branch holds.
    for (int n = 0; n < zx::ScreenCount; ++n) {
        const TreeNode *screen = m.tree->Find(QStringLiteral("R") + QString::number(n));
        if (!screen)
            continue;
        int built = 0;
        for (int c = 0; c < screen->Children(); ++c)
            built += screen->ChildAt(c)->Children();
        ZXFUZZ_CHECK(m.screen(n).PC == screen->Children());
        ZXFUZZ_CHECK(m.screen(n).CC == built);
    }
    return 0;
}
