#pragma once
// Remembered passwords live in the desktop's secret store (through
// QtKeychain), never in an ini file, a log or a status text. Where no secret
// store runs, nothing is remembered: store() answers false and load() "".
#include <QString>

namespace zx::secrets {

// Keeps the secret under key (for example "GPWD" or "GPWD2"). False when no
// secret store takes it.
bool store(const QString &key, const QString &secret);
// The secret kept under key; "" when there is none or no store runs.
QString load(const QString &key);
// Forgets the secret (no error when there was none).
void forget(const QString &key);

// Tests and tools switch the store off (nothing remembered) or back on.
void setEnabled(bool enabled);
bool enabled();

} // namespace zx::secrets
