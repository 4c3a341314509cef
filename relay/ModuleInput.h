#pragma once
// Checks of a module number and name typed for adding or renaming a relay
// module, and the server's delete request for a module.
#include <QByteArray>
#include <QString>

namespace zx::relay {

struct ModuleInput {
    bool ok = false;
    QString message; // the refusal, when not ok
    QString number;  // trimmed
    QString name;    // trimmed; an added module without a name takes its number
};
// rename: the name is required (the number is not edited).
ModuleInput CheckModuleInput(const QString &number, const QString &name, bool rename);
// The delete request: the number's ANSI byte length, then its bytes; empty
// when the number does not fit the one-byte length.
QByteArray DeleteRequest(const QString &number);

} // namespace zx::relay
