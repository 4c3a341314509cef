// A project file opened into the main window's model: whatever the file
// holds, the load ends with a consistent tree (every area node names a live
// area) or a refusal, never a crash.
#include "app/contentnumbers.h"
#include "app/globals.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "comm/clsSetting.h"
#include "fuzz/fuzzcommon.h"
#include "platform/msgbox.h"
#include "platform/serial.h"
#include "project/TreeView.h"
#include "ui/main/frmMain.h"


namespace {

// One window for the whole run, never destroyed: the program's own
// singletons it hooks into go away at exit in no fixed order.
frmMain &window()
{
    static frmMain *w = nullptr;
    if (!w) {
        zx::setMsgHandler([](const zx::MsgRequest &) { return zx::MsgResult::Ok; });
        zx::serial::setDeviceLister([] { return QStringList(); });
        clsSetting::InstallFiles();
        zx::EnsureBuiltInTexts();
        w = new frmMain;
        zx::LoadConfig(w->model.screens());
        // Messages and hints end in the message handler above.
    }
    return *w;
}

} // namespace

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    frmMain &w = window();
    const QString path = zxfuzz::writeFile(QStringLiteral("Project/Fuzz.LED"), zxfuzz::bytes(data, size));
    w.ClearProject();
    zx::ResetContentNumbers();
    (void)w.LoadProject(path);
    int nodes = 0;
    for (TreeNode *n : w.model.tree->Nodes()) {
        if (!n->Key().startsWith(u'm'))
            continue;
        ++nodes;
        ZXFUZZ_CHECK(w.IsArea(n->Tag.toInt()));
    }
    int areas = 0;
    for (int i = 1; i < w.model.areas.size(); ++i)
        areas += w.model.areas[i] ? 1 : 0;
    ZXFUZZ_CHECK(areas == nodes);
    return 0;
}
