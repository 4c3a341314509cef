#pragma once
// Small shared routines of the program: tolerant conversion of values read
// from LedCfg.ini, project files and text boxes; 8-character bit strings for
// assembling controller bytes; a bounds-checked byte copy and the
// pre-increment cursor of the image builders; path, font and process helpers.
// None of them traps errors: an error is raised (zx::RuntimeError) to the
// caller, whose trap passes it to LogError.
#include <QByteArray>
#include <QString>
#include <QVariant>

class QObject;
class QTreeWidgetItem;

namespace zx {

// True when the value is a number, or a text that reads whole as a number:
// blanks around it, a leading sign, decimals after "." or after a single ","
// ("2,5" is 2.5), "," thousands separators ("1,000", or with a point) and an
// exponent are accepted. An empty or null value is not numeric.
bool IsNumeric(const QVariant &value);
// The number a text reads as, by the rules of IsNumeric; false when none.
bool ReadDecimal(const QString &text, double *out);

// 0 unless numeric and not above 30000; else rounded half to even.
// A value that rounds below -32768 raises overflow (6).
qint16 ToInt(const QVariant &value);
qint16 ToInt(const QString &value);
qint16 ToInt(const char *value);
// 0 unless numeric; else rounded half to even; outside 32 bits raises overflow.
qint32 ToLong(const QVariant &value);
qint32 ToLong(const QString &value);
qint32 ToLong(const char *value);
// 0 unless numeric; else the value.
double ToDouble(const QVariant &value);
double ToDouble(const QString &value);
double ToDouble(const char *value);

// Rounds to the nearest integer, a half to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2), whatever the floating-point rounding mode: the one
// rounding of every conversion, layout and byte format of the program.
double RoundHalfEven(double v);
// The same as a whole number (v within the 64-bit range).
inline qint64 RoundHalfEvenInt(double v) { return qint64(RoundHalfEven(v)); }

// The horizontal grid step of area moves and widths on the canvas.
inline constexpr int GridStep = 8;
// Nearest multiple of the grid, halves to the even multiple (12 and 20 give 16).
inline int SnapToGrid(double v) { return int(RoundHalfEven(v / GridStep)) * GridStep; }
// x, or 0 for a negative x.
inline float ClampToZero(float x) { return x < 0 ? 0.0f : x; }

// n as eight "0"/"1" characters, most significant first ("00000110" for 6).
// 256 and above raise invalid argument (5); a negative n gives its decimal
// text filled with "0" in front to 8 characters.
QString IntToBits8(int n);
// s read in base 2; characters other than "1" count as 0 but keep their
// place. A sum above 32767 raises overflow (6).
qint16 BitsToInt(const QString &s);

// dst[dstStart + k] := src[srcStart + k] for k = 0..n (n + 1 bytes; n = -1
// copies nothing). An index outside either array raises out of range (9)
// after the bytes before it were copied.
void CopyBytes(QByteArray &dst, const QByteArray &src, qint32 dstStart, qint32 srcStart, qint32 n);
// pos := pos + 1, returns it; the largest 32-bit value raises overflow.
qint32 PreIncrement(qint32 &pos);

// True when obj is a live area control.
bool IsAreaControl(const QObject *obj);

// The text before the last path separator ("\" or "/"); "" when there is none.
QString ParentPath(const QString &path);

// Adds simsun.ttc of the program folder to the program's fonts; shows a
// message box naming the file when it holds no font that can be added (or
// is no regular file, which is never read). Returns the name of the face added (as the
// font list gives it), "" when none was.
QString InstallSimsun();

// The message for a system error code, in the current language ("" for 0).
QString SysErrorText(int code);

// True when some child of the node has children of its own.
bool NodeHasGrandchildren(const QTreeWidgetItem *node);

// face when it occurs (case-sensitive substring) in InstalledFonts, else DefaultFont;
// a family's name in another language is taken as the name the font list gives it.
QString FontOrDefault(const QString &face);

// Blocks until the process has ended (returns at once for a pid that does not run).
void WaitProcessExit(qint64 pid);

// The major version the callers compare against; this system answers 10.
qint16 WindowsMajorVersion();

// Opens an address from a setting in the desktop's browser, only when it is a
// well-formed http or https address. Returns true when it was handed over.
bool OpenHttpUrl(const QString &address);
// The check alone.
bool IsHttpUrl(const QString &address);

} // namespace zx
