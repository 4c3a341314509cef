#pragma once
// Terminal user data that relay modules report: the records of the server's
// user-data lists and the display text of one record's data bytes.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

namespace zx::relay {

struct UserDataRecord {
    QString time;   // as the server wrote it
    QString number; // module number
    QByteArray data;
};

// Cuts a user-data list into records: L1, L2, a big-endian 16-bit N, then L1
// bytes of time text, L2 bytes of module number and N data bytes. A record
// that does not fit the rest of the payload ends the list.
QVector<UserDataRecord> SplitData(const QByteArray &payload);
// 0 for a user code (first data byte 2), 1 for state and voltage (0x24), 0 otherwise.
int UserDataKind(const QByteArray &data);

struct DecodedUserData {
    QString raw;  // the user code, for a user-code record with a known name
    QString text; // "" when the data gives nothing to show
};
// kind -1 chooses by the first data byte (only with more than four bytes);
// 0 user code (its name through nameOf, nothing when it has none); 1 state
// and voltage.
DecodedUserData DecodeUserData(const QByteArray &data, int kind,
                               const std::function<QString(const QString &code)> &nameOf);
struct UserDataColumn {
    QString title;
    int twips = 0; // width
};
// The columns of the viewer's list of a record kind (0 sign-ins, 1 state
// reports); none for other kinds.
QVector<UserDataColumn> UserDataColumns(int kind);

// A record's time, read as a date and time ("yyyy-MM-dd HH:mm:ss" or
// "yyyy/M/d H:mm:ss"); invalid when it is neither.
QDateTime RecordTime(const QString &text);

} // namespace zx::relay
