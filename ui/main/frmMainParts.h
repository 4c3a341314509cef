#pragma once
// Pieces of the main window shared by its source files (not for other code).
#include "compiler/ModelHost.h"
#include "ui/main/frmMain.h"

#include <QObject>

// Keeps the drag bar and the canvas holder in step with the canvas size.
class CanvasWatcher : public QObject {
public:
    explicit CanvasWatcher(frmMain *w) : QObject(w), m_w(w) {}
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    frmMain *m_w;
};

// Removes what the window installed in the communication layer and the error log.
void uninstallHosts(frmMain *w);
// The hint window of the adding of areas.
void showHintWindow(QWidget *owner, const QString &text);
