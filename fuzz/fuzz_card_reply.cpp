// What a card answers: the reply code and the identity (type and version)
// read from any bytes.
#include "comm/CardReply.h"
#include "fuzz/fuzzcommon.h"

ZXFUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray answer = zxfuzz::bytes(data, size);
    const int code = zx::replyCode(answer);
    ZXFUZZ_CHECK(answer.isEmpty() ? code == -1 : code >= 0 && code <= 255);
    const zx::CardIdentity id = zx::parseCardIdentity(answer);
    ZXFUZZ_CHECK(id.valid == (answer.size() == 3));
    if (!id.valid)
        return 0;
    const QString version = zx::cardVersionText(id);
    ZXFUZZ_CHECK(version.size() >= 4 && version.size() <= 7);
    return 0;
}
