/*
 * Creates the application, names it, installs font substitutions and looks up the program folder
 * before showing an empty 1024 x 700 main window, then runs the event loop.
 */
#include "app/Main.h"

#include "platform/fonts.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QMainWindow>

namespace zx::app {

int run(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentrix"));
    fonts::installSubstitutions();
    folder::programFolder();
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Zentrix"));
    w.resize(1024, 700);
    w.show();
    return app.exec();
}

} // namespace zx::app
