#pragma once
// Base64 in the standard alphabet, written without "=" padding, and the text
// forms built on it (texts go through their GBK bytes). Used for the names of
// media and work files, the relay-server keys SN/SN2 of LedCfg.ini and the
// start-up texts of relay modules.
#include <QByteArray>
#include <QString>

namespace zx {

// In place: the array is replaced by its encoding (one byte per character).
void Base64Encode(QByteArray &data);
// In place: the characters are replaced by the decoded bytes. "=" and any
// character outside the alphabet suppress the bytes that need them; a single
// character left over at the end is ignored. Never fails.
void Base64Decode(QByteArray &data);

QString Base64EncodeString(const QString &text);
QString Base64DecodeString(const QString &base64);
// Base64EncodeString of the text with every "/" removed (a file-name part).
QString EncodedFileName(const QString &text);
// The same as Base64DecodeString.
QString DecodeText(const QString &base64);

} // namespace zx
