// The main window's part of opening a project file: LoadProject has the model
// read it and shows what the load reports. Layout and codings are in
// ProjectFile.h; the model writes the file (ProjectModel::save).
#include "ui/main/frmMain.h"

#include "app/colors.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "platform/programfolder.h"
#include "area/settingsstrings.h"
#include "project/MediaFiles.h"
#include "project/ModelServices.h"
#include "project/ProjectFile.h"
#include "project/TreeView.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <cmath>

using namespace zx;
namespace pf = zx::projectfile;
using zx::model::TrimRight;


// ---- reading ---------------------------------------------------------------------
bool frmMain::LoadProject(const QString &path)
{
    const pf::Document doc = pf::Document::load(path);
    return LoadProject(doc, path);
}

bool frmMain::LoadProject(const pf::Document &doc, const QString &path)
{
    InitModel();
    LoadReport.clear();
    // While the project loads (m_loadDoc is set) window events wait.
    m_loadDoc = &doc;
    struct Reset {
        const pf::Document *&p;
        ~Reset() { p = nullptr; }
    } reset{m_loadDoc};
    // The loaded areas are shown together once the file is read (see
    // ProjectModel::holdShowing).
    bool loaded = false;
    {
        struct Show {
            zx::ProjectModel &m;
            ~Show() { m.showHeldAreas(); }
        } show{model};
        model.holdShowing();
        // The model makes the areas; the window follows the card, shows each
        // program and renders a rich text stored without its page pictures
        // (frmMain_loadhost.cpp).
        loaded = model.load(doc, path, *m_loadHost, LoadReport);
    }
    if (!loaded) {
        LoadConfig(model.screens());
        if (!model.tree->Exists(QStringLiteral("R0")))
            model.tree->Add(QStringLiteral("Root"), QStringLiteral("R0"), Text(txt::ScreenNamePrefix) + QStringLiteral("0"), 4, 4);
        notices().message(Text(txt::OpenFileError));
        return false;
    }
    // The programs' overlap marks, once per program for all the areas loaded
    // (a user's open; an unattended one leaves them, as adding areas does).
    if (!AutoProjectIO && model.liveChecks)
        for (TreeNode *n : model.tree->Nodes()) {
            if (!n->Key().startsWith(u'c') || !n->Parent())
                continue;
            const int screen = model::ScreenOfKey(n->Parent()->Key());
            if (screen >= 0 && screen < ScreenCount && model.screen(screen).CurType != 17)
                testToch(model.areasOf(n));
        }

    int first = -1;
    for (int i = 1; i < model.areas.size() && first < 0; ++i)
        if (model.areas[i])
            first = i;
    if (first < 0) {
        // No area: the subtitle and picture effect lists start at their
        // first entry (the border step list belongs to the program panel).
        for (int l = 0; l < std::min<int>(2, int(m_effectLists.size())); ++l)
            if (QComboBox *box = m_effectLists[l])
                box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    } else {
        if (TreeNode *node = model.tree->Find(TrimRight(model.areas[first]->PKey())))
            model.select(node);
        MyContent_MouseDown(first, 1, 0, 0, 0);
        // The press may have put the first area's width on the grid: the
        // report names what the damaged values became.
        model.restateDamagedValues(LoadReport);
    }
    ReleaseHiddenAreaPictures();
    if (!LoadReport.isEmpty())
        emit statusText(LoadReport.join(QStringLiteral("; ")));
    return true;
}
