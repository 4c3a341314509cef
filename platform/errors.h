#pragma once
// One error type for the whole program: a run-time error number with its
// description, raised by shared routines and trapped by handlers, which pass
// both to LogError.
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
    ErrFileNotFound = 53,
    ErrFileAlreadyOpen = 55,
    ErrDiskFull = 61,
    ErrBadFileName = 64,
    ErrPermissionDenied = 70,
    ErrPathNotFound = 76,
    ErrObjectRequired = 424,
    ErrCancel = 32755,
};

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const QString &description);
    explicit RuntimeError(int number);
    int number() const { return m_number; }
    const QString &description() const { return m_description; }

    // The standard description of a run-time error number.
    static QString standardText(int number);

private:
    int m_number;
    QString m_description;
};

[[noreturn]] void raise(int number);
[[noreturn]] void raise(int number, const QString &description);

} // namespace zx
