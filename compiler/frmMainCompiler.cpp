// The main window's compile methods: MakeNewData, MakeBAData, CountMem and
// CheckProgram over the window's tree, areas, canvas and hidden areas.
#include "compiler/Compiler.h"

#include "area/ucLed.h"
#include "comm/commhost.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "project/TreeView.h"
#include "ui/main/frmMain.h"

#include <memory>

namespace {

// Adapts frmMain to CompilerHost: each override forwards to the window's tree, areas, canvas and
// helpers through a held reference, so an adapter must not outlive its window.
class MainWindowHost : public zx::CompilerHost {
public:
    explicit MainWindowHost(frmMain &w) : w(w) {}

    TreeView &tree() override { return *w.tvList; }
    ucLed *area(int index) override { return w.Area(index); }
    // The last valid area index, or -1 when the window has no content.
    int areaUpperBound() override { return int(w.MyContent.size()) - 1; }
    void SetTvClick(TreeNode *node) override
    {
        // The tree's own selection is moved first, so the window's handler and the tree agree on
        // the node.
        w.tvList->setSelectedItem(node);
        w.SetTvClick(node);
    }
    void setSelectedArea(ucLed *a) override { w.ctrl = a; }
    ucLed &backgroundArea() override { return *w.BK; }
    int canvasWidth() override { return w.Picedit->width(); }
    int canvasHeight() override { return w.Picedit->height(); }
    bool liveChecks() override { return w.LiveChecks; }
    void doEvents() override { zx::clock::doEvents(); }
    QString FindOverlap() override { return w.FindOverlap(); }
    QString HasTxt() override { return w.HasTxt(); }
    int GetScrNum(int i) override { return w.GetScrNum(i); }
    void information(const QString &text) override
    {
        // An installed message hook takes precedence over the plain information box.
        if (w.hooks.showMessage)
            w.hooks.showMessage(text);
        else
            zx::MsgInfo(&w, text);
    }
    // The second text is ignored; only the first reaches the window's status signal.
    void statusText(const QString &text, const QString &) override { emit w.statusText(text); }
    void resetPointer() override { w.unsetCursor(); }

private:
    frmMain &w;
};

} // namespace

zx::CompileResult frmMain::MakeNewData()
{
    // A short-lived adapter on the stack for this one compile call.
    MainWindowHost h(*this);
    return zx::MakeNewData(h);
}

zx::CompileResult frmMain::MakeBAData()
{
    MainWindowHost h(*this);
    return zx::MakeBAData(h);
}

std::optional<qint32> frmMain::CountMem(qint16 idx)
{
    MainWindowHost h(*this);
    return zx::CountMem(h, idx);
}

qint16 frmMain::CheckProgram()
{
    MainWindowHost h(*this);
    return zx::CheckProgram(h);
}

void frmMain::InstallCompiler()
{
    // Entry points already present means installation has happened, so it is done once.
    if (zx::comm::compiler().MakeNewData)
        return;
    // Keeps the adapter alive after the factory returns; each factory call replaces it, so an
    // earlier returned pointer dangles after the next call.
    static std::unique_ptr<MainWindowHost> host;
    zx::InstallCompilerEntryPoints([]() -> zx::CompilerHost * {
        frmMain *w = MainWindow();
        // No main window or no tree yet: the factory offers no host.
        if (!w || !w->tvList)
            return nullptr;
        host = std::make_unique<MainWindowHost>(*w);
        return host.get();
    });
}
