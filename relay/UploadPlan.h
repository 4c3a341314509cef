#pragma once
// The pure parts of sending programs through the relay: the remark that
// describes an uploaded package, the memory check, the insert request, the
// check of an adaptive-size template and the names of fetched attachments.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace zx::relay {

// One area of a program as the relay window sees it: whether its index names
// an area control, its kind (CtrlStyle) and its settings text (PrtMsg).
struct RelayArea {
    bool isArea = true;
    qint16 kind = 0;
    QString prtMsg;
};
// One program node of a screen: its key, its text and its areas in Tag order.
struct RelayProgram {
    QString key;
    QString text;
    QVector<RelayArea> areas;
};

// Longest remark the relay server keeps, in ANSI bytes.
constexpr int kRemarkLimit = 1000;

// The remark of an upload: the package's own remark when set, else one line
// per program, "name:" followed by the kind of each area ("字幕(text);" for a
// subtitle), cut to the limit by LimitRemark.
QString BuildUploadRemark(const QString &packageRemark, const QVector<RelayProgram> &programs);
// A remark longer than 1000 ANSI bytes keeps the whole characters of its
// first 999 bytes and gets ";" appended; a double-byte character is never cut.
QString LimitRemark(const QString &remark);

// Whether an image of imageLength bytes fits a card memory of the given
// megabytes (one byte over is refused).
bool ImageFitsMemory(double romMegabytes, qint64 imageLength);

// Longest image an inserted program may have.
constexpr qint64 kInsertImageLimit = 262145;
// The 8-byte insert request: AA 55 AA 55, address 00 00, 0x76, the play count.
QByteArray InsertRequestFrame(int playCount);

// Check of an adaptive-size template: 0 when its programs can be fitted to
// another size, else the text slot of the refusal; -1 refuses without a
// message (a screen of zero width or height).
int TemplateRefusal(const QVector<RelayProgram> &programs, int width, int height);

// The file name a fetched attachment is stored under: the base name of the
// stored name, "" when nothing usable is left (separators, "..", control
// characters).
QString SafeAttachmentName(const QString &stored);

} // namespace zx::relay
