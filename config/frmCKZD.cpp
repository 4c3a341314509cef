/*
 * Runs a two-step serial check of the current screen's card. It opens the chosen COM port at the
 * baud configured for the card type and sends the card query, then judges the answer by its length
 * and model code. Next it sends the parameter read and expects 9 or 11 bytes back. Each step
 * appends lines to outputList, and AddError adds likely causes by kind. SetCtrlState greys the
 * controls and shows a wait cursor while the port is open, and finish undoes both. The hidden
 * terminal, shown by Shift with a right click, parses a line of hex bytes, sends it on the same
 * port and lists the answer.
 */
#include "config/frmCKZD.h"

#include "app/LinkType.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "project/ProjectModel.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "comm/CardDetect.h"
#include "comm/ConfigFrames.h"
#include "comm/ModelTable.h"
#include "comm/clsComm.h"
#include "comm/commutil.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/objectnames.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zx;

namespace {
// A step-one answer of exactly 8 bytes that starts with these bytes is reported as kind 1.
const QByteArray kSync = QByteArray::fromHex("AA55AA55");
qint32 configuredBaud(const ScreenRecord &s)
{
    // The screen's card type and option 1 choose the text, with Settings.BT given as the third
    // argument, and ToLong turns it into the baud.
    return ToLong(OptionTexts(s.CurType, 1, QString::number(Settings.BT)));
}
} // namespace

QString frmCKZD::HexDump(const QByteArray &bytes)
{
    QStringList parts;
    // For example, the bytes 0x0A and 0xFF give "0A FF".
    for (char c : bytes)
        parts << QStringLiteral("%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(u' ');
}

std::optional<QByteArray> frmCKZD::ParseHexEntry(const QString &text)
{
    QByteArray out;
    for (const QString &part : text.split(u' ')) {
        bool ok = false;
        const uint v = part.toUInt(&ok, 16);
        // Each part must be one hex number of at most FF. Two blanks in a row, or an empty text,
        // give an empty part and so nullopt. For example, "AA 5" gives AA 05, and "1FF" gives
        // nullopt.
        if (!ok || part.isEmpty() || v > 0xFF)
            return std::nullopt;
        out.append(char(v));
    }
    return out;
}

frmCKZD::frmCKZD(ProjectModel &project, QWidget *parent) : QDialog(parent), m_project(project)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *g = new QGridLayout(this);
    portLabel = new QLabel(this);
    portList = new QComboBox(this);
    refreshButton = new QPushButton(this);
    startButton = new QPushButton(this);
    exitButton = new QPushButton(this);
    outputFrame = new QGroupBox(this);
    outputList = new QListWidget(outputFrame);
    (new QVBoxLayout(outputFrame))->addWidget(outputList);
    terminalBox = new QLineEdit(this);
    // The terminal stays hidden until Form_MouseDown shows it.
    terminalBox->hide();
    g->addWidget(portLabel, 0, 0);
    g->addWidget(portList, 0, 1);
    g->addWidget(refreshButton, 0, 2);
    g->addWidget(outputFrame, 1, 0, 1, 3);
    g->addWidget(terminalBox, 2, 0, 1, 3);
    g->addWidget(startButton, 3, 1);
    g->addWidget(exitButton, 3, 2);
    for (QPushButton *b : {refreshButton, startButton, exitButton})
        b->setAutoDefault(false);
    zx::setObjectNames({{portLabel, "Label1"}, {portList, "Combo1"}, {refreshButton, "cmdRefresh"},
                        {startButton, "Command1"}, {exitButton, "Command2"}, {outputFrame, "Frame1"},
                        {outputList, "List1"}, {terminalBox, "Text1"}});
    connect(refreshButton, &QPushButton::clicked, this, [this] { refreshPorts(); });
    connect(startButton, &QPushButton::clicked, this, [this] { diagnose(); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(terminalBox, &QLineEdit::returnPressed, this, [this] { sendTerminalLine(); });
    // The constructor loads captions and the port list itself, so the dialog is ready as soon as
    // it is shown.
    Form_Load();
}

void frmCKZD::Form_Load()
{
    setWindowTitle(Text(txt::DiagnosisCaption));
    portLabel->setText(Text(txt::DiagnosisPort));
    startButton->setText(Text(txt::DiagnosisStart));
    exitButton->setText(Text(txt::DiagnosisExit));
    refreshButton->setText(Text(txt::DiagnosisRefresh));
    outputFrame->setTitle(Text(txt::DiagnosisSteps));
    refreshPorts();
}

void frmCKZD::refreshPorts()
{
    portList->clear();
    // ListComPorts(0) gives port numbers separated by '|', and each is listed as "COMn". diagnose
    // and sendTerminalLine strip the first three characters to get the number back.
    for (const QString &p : ListComPorts(0).split(u'|', Qt::SkipEmptyParts))
        portList->addItem(QStringLiteral("COM") + p);
    if (portList->count() > 0)
        portList->setCurrentIndex(0);
}

void frmCKZD::mousePressEvent(QMouseEvent *e)
{
    Form_MouseDown(e->button(), e->modifiers());
    QDialog::mousePressEvent(e);
}

void frmCKZD::Form_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift)
{
    // Shift must be the only modifier, so Shift with Ctrl or Alt does not show the terminal.
    if (button == Qt::RightButton && (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ShiftModifier)
        terminalBox->show();
}

void frmCKZD::SetCtrlState(int state)
{
    // Only -1 enables the controls. Any other value disables them and shows the wait cursor.
    const bool on = state == -1;
    for (QWidget *w : {static_cast<QWidget *>(portList), static_cast<QWidget *>(startButton), static_cast<QWidget *>(exitButton)})
        w->setEnabled(on);
    if (on)
        unsetCursor();
    else
        setCursor(Qt::WaitCursor);
}

void frmCKZD::add(const QString &line)
{
    outputList->addItem(line);
    outputList->setCurrentRow(outputList->count() - 1);
}

void frmCKZD::AddError(int kind)
{
    if (kind == 1) {
        add(Text(txt::DiagnosisEchoReason));
    } else if (kind == 2) {
        add(Text(txt::DiagnosisNoiseReason));
        add(Text(txt::DiagnosisGroundReason));
    } else if (kind == 3) {
        add(Text(txt::DiagnosisNoCardReason));
        add(Text(txt::DiagnosisCableAdvice));
    }
    // Any other kind adds no line but still scrolls to the end.
    outputList->setCurrentRow(outputList->count() - 1);
}

void frmCKZD::diagnose()
{
    const ScreenRecord &s = m_project.currentScreenRecord();
    // RS-485 screens are refused before any port is opened.
    if (isLink(s, LinkType::Rs485)) {
        MsgBox({this, Text(txt::DiagnosisNotOnRs485), QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
        return;
    }
    outputList->clear();
    if (isLink(s, LinkType::Network))
        add(Text(txt::DiagnosisNetworkLink));
    SetCtrlState(0);
    const QString c = portList->currentText();
    // "COM3" gives 3. An entry of three characters or fewer, or an empty list, gives port 0.
    const qint16 port = c.size() > 3 ? ToInt(c.mid(3)) : 0;
    clsComm &sc = Serial();
    if (!sc.InitComm(port, configuredBaud(m_project.currentScreenRecord()), -1)) {
        // The port is closed even when opening it failed.
        sc.CloseComm(-1);
        SetCtrlState(-1);
        add(Text(txt::DiagnosisInitFailed) + u':' + sc.ErrMsg());
        return;
    }
    add(Text(txt::DiagnosisPortOpened));
    add(Text(txt::DiagnosisBegin));
    add(Text(txt::DiagnosisStep1Begin));
    auto finish = [&] {
        sc.CloseComm(-1);
        SetCtrlState(-1);
    };
    // Step one: the type query.
    sc.ClearComm(-1, -1);
    sc.WriteComm(QueryCardFrame(m_project.currentScreenRecord(), true));
    // With no byte within 2000 ms, the step fails with kind 3.
    if (!comm::waitMs(2000, [&] { return sc.InCnt() >= 1; })) {
        add(Text(txt::DiagnosisStep1Failed));
        AddError(3);
        finish();
        return;
    }
    comm::pollMs(20, [] { return false; }); // the rest of a short answer
    const QByteArray a = sc.ReadComm();
    // A type answer has at most 3 bytes. An 8-byte answer starting with kSync gives kind 1, and
    // any other longer answer fails the step with kind 2. In both cases the port is closed before
    // the bytes are dumped.
    if (a.size() > 3) {
        if (a.size() == 8 && a.startsWith(kSync)) {
            AddError(1);
        } else {
            add(Text(txt::DiagnosisStep1Failed));
            AddError(2);
        }
        finish();
        add(Text(txt::DiagnosisReceived) + HexDump(a));
        return;
    }
    // Only the first byte is read as the model code. An unknown code fails the step with kind 2.
    const qint16 code = qint16(quint8(a[0]));
    if (!IsKnownModel(code)) {
        add(Text(txt::DiagnosisReceived) + HexDump(a));
        add(Text(txt::DiagnosisStep1Failed));
        AddError(2);
        finish();
        return;
    }
    add(Text(txt::DiagnosisCardModel) + ModelName(code, 0));
    add(Text(txt::DiagnosisStep1Passed));
    add(Text(txt::DiagnosisStep2Begin));
    // Step two: the parameter read.
    sc.WriteComm(ReadParamsFrame(m_project.currentScreenRecord(), true));
    if (!comm::waitMs(2000, [&] { return sc.InCnt() >= 1; })) {
        add(Text(txt::DiagnosisStep2Failed));
        AddError(3);
        finish();
        return;
    }
    comm::pollMs(20, [] { return false; });
    const QByteArray b = sc.ReadComm();
    // Only an answer of 9 or 11 bytes passes step two. Any other length fails with a dump and kind
    // 2.
    if (b.size() == 9 || b.size() == 11) {
        add(Text(txt::DiagnosisStep2Passed));
        add(Text(txt::DiagnosisPortWorks));
        finish();
        outputList->setCurrentRow(outputList->count() - 1);
        return;
    }
    add(Text(txt::DiagnosisStep2Failed));
    add(Text(txt::DiagnosisReceived) + HexDump(b));
    AddError(2);
    finish();
}

void frmCKZD::sendTerminalLine()
{
    const auto bytes = ParseHexEntry(terminalBox->text());
    if (!bytes) {
        // A bad entry logs a type mismatch under location 073 and closes the port, and nothing is
        // sent.
        LogError(QStringLiteral("073"), ErrTypeMismatch, RuntimeError::standardText(ErrTypeMismatch));
        Serial().CloseComm(-1);
        outputList->setCurrentRow(outputList->count() - 1);
        return;
    }
    const QString c = portList->currentText();
    clsComm &sc = Serial();
    // The terminal opens the port for each line and closes it again afterwards.
    if (!sc.InitComm(c.size() > 3 ? ToInt(c.mid(3)) : 0, configuredBaud(m_project.currentScreenRecord()), -1)) {
        sc.CloseComm(-1);
        MsgBox({this, sc.ErrMsg(), QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
        return;
    }
    sc.WriteComm(*bytes);
    // If no byte arrives within 2000 ms, no line is added.
    if (comm::pollMs(2000, [&] { return sc.InCnt() >= 1; })) {
        comm::pollMs(20, [] { return false; });
        add(HexDump(sc.ReadComm()));
    }
    sc.CloseComm(-1);
    outputList->setCurrentRow(outputList->count() - 1);
}
