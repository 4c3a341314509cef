#pragma once
// Reading what a card answers: the single-byte replies and the 3-byte
// identity (type code, version high, version low).
#include <QByteArray>
#include <QString>

namespace zx {

// The first byte of an answer, -1 for an empty one.
int replyCode(const QByteArray &answer);

struct CardIdentity {
    bool valid = false;
    quint8 type = 0;
    quint8 versionHigh = 0;
    quint8 versionLow = 0;
};
// An identity answer has exactly three bytes; anything else is not one.
CardIdentity parseCardIdentity(const QByteArray &answer);
// The version as shown: high, a point, low with two digits ("3.07").
QString cardVersionText(const CardIdentity &id);

} // namespace zx
