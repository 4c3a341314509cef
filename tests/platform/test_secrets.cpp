#include "platform/secrets.h"

#include <gtest/gtest.h>

// Without a secret store nothing is remembered, and nothing fails.
TEST(Secrets, NothingIsRememberedWithoutAStore)
{
    zx::secrets::setEnabled(false);
    EXPECT_FALSE(zx::secrets::store(QStringLiteral("GPWD"), QStringLiteral("pw")));
    EXPECT_TRUE(zx::secrets::load(QStringLiteral("GPWD")).isEmpty());
    zx::secrets::forget(QStringLiteral("GPWD"));
    zx::secrets::setEnabled(true);
}
