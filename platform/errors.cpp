#include "platform/errors.h"

namespace zx {

QString RuntimeError::standardText(int number)
{
    switch (number) {
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 53: return QStringLiteral("File not found");
    case 55: return QStringLiteral("File already open");
    case 61: return QStringLiteral("Disk full");
    case 64: return QStringLiteral("Bad file name");
    case 70: return QStringLiteral("Permission denied");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable or With block variable not set");
    case 424: return QStringLiteral("Object required");
    case 32755: return QStringLiteral("Cancel was selected");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

RuntimeError::RuntimeError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

RuntimeError::RuntimeError(int number) : RuntimeError(number, standardText(number)) {}

void raise(int number) { throw RuntimeError(number); }
void raise(int number, const QString &description) { throw RuntimeError(number, description); }

} // namespace zx
