#pragma once
// The serial diagnosis window: checks step by step whether a card answers
// on a chosen serial port at the configured baud and logs what happened with
// the likely causes. A hidden hex terminal (Shift with a right click on the
// window) sends typed bytes and shows the answer.
#include <QDialog>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zx {
class ProjectModel;
struct ScreenRecord;
}

class frmCKZD : public QDialog {
    Q_OBJECT
public:
    // Works on `project`'s current screen.
    frmCKZD(zx::ProjectModel &project, QWidget *parent = nullptr);

    QLabel *portLabel = nullptr;
    QComboBox *portList = nullptr;
    QPushButton *refreshButton = nullptr, *startButton = nullptr, *exitButton = nullptr;
    QGroupBox *outputFrame = nullptr;
    QListWidget *outputList = nullptr;
    QLineEdit *terminalBox = nullptr;

    void Form_Load();
    void refreshPorts();
    void diagnose();
    void sendTerminalLine(); // the terminal's Enter key
    void Form_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift);
    void SetCtrlState(int state);
    void AddError(int kind);

    // "AA 55 0F": each byte as two upper-case hex digits, one blank between.
    static QString HexDump(const QByteArray &bytes);
    // The bytes of a terminal entry: parts split at single blanks, each a
    // hex number 00..FF; nullopt when a part is not one.
    static std::optional<QByteArray> ParseHexEntry(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    zx::ProjectModel &m_project;
    void add(const QString &line);
};
