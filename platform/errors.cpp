/*
 * Maps run-time error numbers to standard English texts, builds RuntimeError objects, throws them,
 * and turns system error codes into run-time numbers. Both public constructors and told() go
 * through the private constructor, which composes the English description. That one text becomes
 * both what() and description(). The raise functions only construct and throw.
 */
#include "platform/errors.h"

#include "platform/files.h"

#include <cerrno>

namespace zx {

// Any number not listed, including 0 and negative numbers, gets the generic application-defined
// text.
QString RuntimeError::standardText(int number)
{
    switch (number) {
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 19: return QStringLiteral("Disk is write-protected");
    case 53: return QStringLiteral("File not found");
    case 55: return QStringLiteral("File already open");
    case 58: return QStringLiteral("File already exists");
    case 61: return QStringLiteral("Disk full");
    case 64: return QStringLiteral("Bad file name");
    case 70: return QStringLiteral("Permission denied");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable or With block variable not set");
    case 320: return QStringLiteral("Not a regular file");
    case 424: return QStringLiteral("Object required");
    case 481: return QStringLiteral("Invalid picture");
    case 32755: return QStringLiteral("Cancel was selected");
    case 35602: return QStringLiteral("Key is not unique in collection");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

namespace {
// The English description: a told text as it stands, else the number's
// standard text followed by the subject.
QString englishDescription(int number, const QString &subject, bool told)
{
    // A told error ignores the number's text: told(53, "Kein Zugriff") describes itself as "Kein
    // Zugriff".
    if (told)
        return subject;
    const QString text = RuntimeError::standardText(number);
    // For example, 53 with "/tmp/a.txt" gives "File not found /tmp/a.txt", and 53 with "" gives
    // just "File not found".
    return subject.isEmpty() ? text : text + u' ' + subject;
}
} // namespace

// The description is built twice, once as UTF-8 for what() and once kept as a QString, so the two
// always agree. A told error keeps no subject, so subject() is "" for it.
RuntimeError::RuntimeError(int number, const QString &subject, bool told)
    : std::runtime_error(englishDescription(number, subject, told).toStdString()), m_number(number),
      m_subject(told ? QString() : subject), m_told(told), m_description(englishDescription(number, subject, told))
{
}

RuntimeError::RuntimeError(int number) : RuntimeError(number, QString(), false) {}

RuntimeError::RuntimeError(int number, const QString &subject) : RuntimeError(number, subject, false) {}

RuntimeError RuntimeError::told(int number, const QString &text) { return RuntimeError(number, text, true); }

void raise(int number) { throw RuntimeError(number); }
void raise(int number, const QString &subject) { throw RuntimeError(number, subject); }
void raiseTold(int number, const QString &text) { throw RuntimeError::told(number, text); }

// Any code not listed below, including 0, gives 75.
int errorNumberOfSystemCode(int code)
{
    switch (code) {
    case ENOENT:
        return ErrFileNotFound;
    case ENOTDIR:
        return ErrPathNotFound;
    case EACCES:
    case EPERM:
        return ErrPermissionDenied;
    case EROFS:
        return ErrWriteProtected;
    case EEXIST:
        return ErrFileAlreadyExists;
    case ENOSPC:
    // A quota or file-size limit is reported as a full disk, just as no space is.
    case EDQUOT:
    case EFBIG:
        return ErrDiskFull;
    case ENAMETOOLONG:
    // EINVAL is taken as a name the file system will not accept.
    case EINVAL:
        return ErrBadFileName;
    // NotRegularFile is the program's own negative code, which no errno value can equal.
    case files::NotRegularFile:
        return ErrNotRegularFile;
    default:
        return ErrFileAccess;
    }
}

} // namespace zx
