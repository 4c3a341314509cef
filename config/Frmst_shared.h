#pragma once
// Helpers the source files of the screen-parameter window share (Frmst.cpp,
// Frmst_commands.cpp); one copy, so the files can be compiled in one batch.
#include "platform/msgbox.h"

#include <QString>

class QWidget;

namespace zx::config::frmst {

// Starts a new line of a message or a description.
inline const QString kBreak = QStringLiteral("\n");

// A message box with the information icon and an OK button.
inline void info(QWidget *parent, const QString &text)
{
    MsgBox({parent, text, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
}

} // namespace zx::config::frmst
