#pragma once
// The main window. The project model (selection, adding areas, the project
// file) lives in methods of this window, as the rest of the program expects;
// their definitions sit in project/, the commands in ui/main/.
#include <QMainWindow>
#include <QVector>

class ucLed;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // ---- shell --------------------------------------------------------
    // Loads the window the first time and shows it (the design's frmMain.Show).
    void ShowMain();

    // ---- members other subsystems reach ---------------------------------
    ucLed *ctrl = nullptr;            // the selected area, or nothing
    bool LiveChecks = true;           // key RFRN
    bool WindowActivated = false;
    bool AutoProjectIO = false;

signals:
    void statusText(const QString &text);
};

// The one main window of the program (created by the start-up sequence).
frmMain *MainWindow();
void setMainWindow(frmMain *w);
