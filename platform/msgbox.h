#pragma once
// Message boxes of the program. Every window asks through here, so tests
// (and unattended runs) can answer in place of a user.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace zx {

enum class MsgIcon { None, Information, Question, Warning, Critical };
enum class MsgButtons { Ok, YesNo, YesNoCancel, OkCancel };
enum class MsgResult { Ok, Yes, No, Cancel };

struct MsgRequest {
    QWidget *parent = nullptr;
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    // Captions of the buttons in the order of `buttons` (Yes, No, Cancel;
    // Ok, Cancel), for a question in another language than the interface's;
    // empty (or shorter): Qt's own captions in the interface's language.
    QStringList buttonTexts;
    // The button that Enter presses (one of `buttons`); unset: the one Qt
    // chooses by the buttons' roles (Yes or Ok).
    std::optional<MsgResult> defaultButton;
};

MsgResult MsgBox(const MsgRequest &request);
// Short form: information icon, OK button, title "Zentrix".
void MsgInfo(QWidget *parent, const QString &text);

// Replaces the dialog (tests); an empty function restores it.
using MsgHandler = std::function<MsgResult(const MsgRequest &)>;
void setMsgHandler(const MsgHandler &handler);
// True while a replacement answers the boxes (other dialogs then ask through it too).
bool msgHandlerInstalled();

} // namespace zx
