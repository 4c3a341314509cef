#pragma once
// The error log: every handler that guards against failure runs under one
// trap that passes a fixed three-digit location code ("070" start-up, "004"
// the main window's load, "013" opening a project, ...), the error number and
// its description to LogError. The text goes red into the main window's
// status bar and is appended as one line to Error.log in the program folder.
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace zx {

class RuntimeError;
class StatusView;

// "070-00000009  Subscript out of range": location, "-", the number with at
// least 8 digits (a minus sign in front of them), two blanks, the description.
QString ErrorStatusText(const QString &location, qint64 number, const QString &description);

// Shows the text in the status bar (through the sink the main window
// hands down) and appends "<date> <time>   <text>" CR LF in GBK to Error.log.
void LogError(const QString &location, qint64 number, const QString &description);

// LogError with the error's description in the user's language
// (ErrorDescription): the way every trap logs what it caught.
void LogError(const QString &location, const RuntimeError &e);

// The text of a run-time error number in the user's language ("文件未找到").
QString ErrorNumberText(int number);
// What the user reads of an error: a told description as it stands, else
// the number's text followed by the file or value concerned.
QString ErrorDescription(const RuntimeError &e);

// Why a picture file was refused, in the user's language, naming `shown`
// (the user's file) though `file` (perhaps its working copy) was read: too
// large (PictureTooLargeText), no picture, or damaged.
QString PictureRefusal(const QString &shown, const QString &file);
// Why a picture of `size` is too large, naming `shown`: the rule that
// refuses it (a side above gdi::MaxBitmapSide, or else more pixels than
// gdi::MaxLoadedPicturePixels), its size and the limit, numbers grouped by
// thousands.
QString PictureTooLargeText(const QString &shown, QSize size);

// Appends "<date> <time>   <text>" CR LF in GBK to Error.log (no status text):
// the date in the system's short form with ASCII digits (ansi::shortDate),
// the direction isolates U+2066..U+2069 left out, and the replacement
// character U+FFFD in its GB18030 bytes (84 31 A4 37), which the code page
// lacks.
void AppendErrorLog(const QString &text);
// Appends every text as such a line, all with one time, in one write: the
// lines of one event stand together in the log.
void AppendErrorLog(const QStringList &texts);

// Path of Error.log.
QString ErrorLogPath();

// Where the error log's texts are shown (red, as status code "R"): the main
// window hands down its status view while it is open. Installs `sink` (the
// caller keeps it alive while installed; nullptr: none). Without a sink the
// text goes to the debug output.
void SetErrorStatusSink(StatusView *sink);

// Runs body under an error trap: a zx::RuntimeError (or any other exception)
// is logged with the location code and false is returned.
bool RunTrapped(const QString &location, const std::function<void()> &body);

} // namespace zx
