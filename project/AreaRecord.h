#pragma once
// The stored properties of an area: one struct, and one key table that both
// the saving and the loading of a project file go through.
//
// An area k is stored as the keys <name><k> of the table, in table order:
// the head (CT ... CW), the content (CFC ... CHBYD) and the tail (CFX ...
// CDIAL). A subtitle area stores instead of its content the key CTXT<k> with
// "<k>|<message count>" and then every message m as the content keys with
// the prefix "C<m>" in place of "C" (C0FC<k>, C0TXT<k>, ...) plus C<m>SC<k>.
#include "project/ProjectFile.h"

#include <QString>
#include <QStringList>
#include <QVector>

class ucLed;

namespace zx {

struct AreaRecord {
    // head
    qint32 CT = 0;           // content kind
    QString CPK;             // key of the program holding the area
    qint32 CTP = 0, CLFT = 0, CH = 0, CW = 0; // top, left, height, width
    // content (also the keys of each message of a subtitle)
    qint32 CFC = 0;          // colour code
    QString CTXT, CLOC;      // content text, location (media names in the file)
    qint16 CFS = 0;          // font size
    QString CFN;             // font name
    bool CFI = false, CFB = false, CFU = false; // italic, bold, underline
    qint32 CSTOE = 0;        // entrance effect
    qint16 CTL = 0;          // stepped delay
    qint16 CSPOE = 0;        // entrance speed
    qint32 CSTOS = 0;        // show style
    qint32 CTOS = 0;         // show time
    qint32 CSTOEX = 0;       // exit effect
    qint16 CSPOEX = 0;       // exit speed
    bool CHB = false;        // border on
    qint32 CHBYS = 0;        // border colour code
    qint16 CHBYD = 0;        // border style
    bool CSC = false;        // single centre line (messages only)
    // tail
    bool CFX = false;        // negative
    qint16 CSTRETCH = 0;     // picture stretching
    bool CXH = false;        // picture treatment flag
    QString CDIAL;           // dial settings of an analog clock
};

namespace projectfile {

// The default dial settings of a stored area without CDIAL.
const QString &defaultDialSettings();

// Writes area record k (key suffix sk) in table order. With `messages` the
// area is a subtitle: CTXT holds "sk|count" and each message follows in its
// own key group (CTXT and CLOC of the record are then not written).
void writeArea(Writer &w, const QString &sk, const AreaRecord &area, const QVector<AreaRecord> *messages = nullptr);

// A stored value that does not convert: its key ("CW2"), the key's name in
// the table ("CW") and the text the file holds.
struct DamagedValue {
    QString key;
    QString name;
    QString text;
};

// Reads area record with key suffix sk, every key with its default when
// absent. Values that do not convert take the default and are listed in
// `damaged` (places and sizes, CFC, CHB, CHBYS, CHBYD and CSTRETCH): the
// caller reports each with the value the area made of the record ends with.
AreaRecord readArea(const Document &doc, const QString &sk, QVector<DamagedValue> &damaged);

// The text the file holds for the key named `name` (a name of
// areaKeyNames) of record `a`, as the save writes it.
QString areaValueText(const QString &name, const AreaRecord &a);

// Reads message m of a subtitle whose messages carry the key suffix sk (the
// part of its CTXT before "|"): the content keys C<m><name><sk>, each with
// the message's own default when absent (text 564, font size 16, entrance
// and show style 17, show time 5, ...). Numbers and flags that do not
// convert take that default and are reported. CTXT is returned as stored
// (spaces still written as _CHR(_32_)_).
AreaRecord readMessage(const Document &doc, const QString &sk, int m, QStringList &report);

// The names of the keys of an area in the order they are written.
QStringList areaKeyNames();

} // namespace projectfile

// The record of an area as it stands (head, content of its current message,
// tail); the file-name forms of CTXT and CLOC are the saver's business.
AreaRecord storedPropertiesOf(const ucLed &area);

} // namespace zx
