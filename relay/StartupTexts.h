#pragma once
// Start-up texts of relay modules, kept in SCMMsg.ini in the program folder:
// one section per module number, key StartupMsg = Base64 (no padding) of the
// text's ANSI bytes. A new text of a module replaces its old one.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zx::relay {

// Full path of SCMMsg.ini.
QString StartupTextsPath();
// Whether a module number can name an ini section: not empty, no "[", "]",
// "=", CR or LF (any of them would let a module number write into, or read
// from, another section or key).
bool ValidSectionName(const QString &number);
// The numbers of the list, in list order and each once, that cannot name an
// ini section of their own: those ValidSectionName refuses, and those whose
// section (names compare trimmed and without regard to case) an earlier,
// different number of the list already names.
QStringList UnsafeSectionNumbers(const QStringList &numbers);
// Stores the encoded text under the module number; false when the number
// cannot name a section (nothing is written) or the write fails.
bool SaveStartupMsg(const QString &number, const QString &encoded);
// The stored value, "" when the file, section or key is missing or the
// number cannot name a section.
QString LoadStartupMsg(const QString &number);
// The start-up text carried by a module's reply: the text after "*read" when
// the reply (ANSI bytes) begins with it, else nullopt.
std::optional<QString> StartupTextOfReply(const QByteArray &reply);

} // namespace zx::relay
