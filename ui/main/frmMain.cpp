#include "ui/main/frmMain.h"

namespace {
frmMain *g_main = nullptr;
}

frmMain *MainWindow() { return g_main; }
void setMainWindow(frmMain *w) { g_main = w; }

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Zentrix"));
    resize(1024, 700);
    InitModel(); // the project tree, the canvas and the hidden areas
    InstallCompiler();
}

frmMain::~frmMain()
{
    if (g_main == this)
        g_main = nullptr;
}

void frmMain::ShowMain() { show(); }
