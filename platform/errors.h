#pragma once
// One error type for the whole program: a run-time error number with the
// file or value it concerns, raised by shared routines and trapped by
// handlers, which hand it to the error log. The error log describes the
// number in the user's language and names the subject after it; the
// English description here is for what() and for code below the texts.
#include <QString>
#include <stdexcept>

namespace zx {

enum ErrNo : int {
    ErrInvalidArgument = 5,
    ErrOverflow = 6,
    ErrOutOfMemory = 7,
    ErrSubscript = 9,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrWriteProtected = 19, // the system's own code of a write-protected disk
    ErrFileNotFound = 53,
    ErrFileAlreadyOpen = 55,
    ErrFileAlreadyExists = 58,
    ErrDiskFull = 61,
    ErrBadFileName = 64,
    ErrPermissionDenied = 70,
    ErrFileAccess = 75,
    ErrPathNotFound = 76,
    ErrNotRegularFile = 320, // a FIFO, a device, a socket or a folder where a file is read
    ErrObjectRequired = 424,
    ErrInvalidPicture = 481,
    ErrCancel = 32755,
    ErrKeyNotUnique = 35602,
};

class RuntimeError : public std::runtime_error {
public:
    // The number alone: its standard text describes it.
    explicit RuntimeError(int number);
    // The number and the file or value it concerns ("" for none).
    RuntimeError(int number, const QString &subject);
    // A whole description already worded in the user's language; it is shown
    // as it stands.
    static RuntimeError told(int number, const QString &text);

    int number() const { return m_number; }
    // The file or value concerned; "" for none or for a told error.
    const QString &subject() const { return m_subject; }
    // True when the description was given whole (told) rather than built
    // from the number and the subject.
    bool isTold() const { return m_told; }
    // The English description: the told text, or the number's standard text
    // followed by the subject.
    const QString &description() const { return m_description; }

    // The standard (English) description of a run-time error number.
    static QString standardText(int number);

private:
    RuntimeError(int number, const QString &subject, bool told);
    int m_number;
    QString m_subject;
    bool m_told = false;
    QString m_description;
};

[[noreturn]] void raise(int number);
// Raises the number about a file or value (a path, "a -> b", "key=value").
[[noreturn]] void raise(int number, const QString &subject);
// Raises the number with a description already in the user's language.
[[noreturn]] void raiseTold(int number, const QString &text);

// The run-time error number of a system error code (errno): 53 for a file
// that is not there, 76 for a folder that is not, 70 for no access, 19 for
// a read-only file system (a write-protected disk), 320 for what is no
// regular file (files::NotRegularFile), 58 for a file that is there already (files::makeFolders gives it for a file that stands where a
// folder goes), 61 for a full disk or a file larger than the file system or
// the process may write, 75 for any other failure.
int errorNumberOfSystemCode(int code);

} // namespace zx
