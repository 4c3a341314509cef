#include "app/contentnumbers.h"

#include "app/ContentKind.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "platform/errors.h"

#include <array>

namespace zx {
namespace {
// -1 free, 1 used; index [number], one row per content kind.
using NumberRow = std::array<qint16, ContentNumberMax + 1>;
std::array<NumberRow, ContentKindCount> g_pool = [] {
    std::array<NumberRow, ContentKindCount> p{};
    for (auto &k : p)
        k.fill(-1);
    return p;
}();

// The number row of `kind`, which must be a content kind.
NumberRow &numbersOf(int kind) { return g_pool[size_t(kind - ContentKindFirst)]; }

// Kind and number of an area name; false when it has no known prefix or its
// number is out of range.
bool kindAndNumber(const QString &name, int *kind, int *number)
{
    const int k = ContentKindOfName(name);
    if (!IsContentKind(k))
        return false;
    QString rest = name;
    const QString prefix = ContentKindPrefix(k);
    if (!prefix.isEmpty())
        rest.remove(prefix, Qt::CaseSensitive);
    const int n = ToInt(rest);
    if (n < 0 || n > ContentNumberMax)
        return false;
    *kind = k;
    *number = n;
    return true;
}
} // namespace

int ContentKindOfName(const QString &name)
{
    for (int k = ContentKindFirst; k <= ContentKindLast; ++k)
        if (name.startsWith(ContentKindPrefix(k), Qt::CaseSensitive))
            return k;
    return 0;
}

bool ContentNumberUsed(int kind, int number)
{
    if (!IsContentKind(kind) || number < 0 || number > ContentNumberMax)
        return false;
    return numbersOf(kind)[size_t(number)] == 1;
}

qint16 AllocContentNumber(int kind)
{
    if (!IsContentKind(kind))
        raise(ErrSubscript);
    NumberRow &row = numbersOf(kind);
    for (int n = 0; n <= ContentNumberMax; ++n) {
        if (row[size_t(n)] == -1) {
            row[size_t(n)] = 1;
            return qint16(n);
        }
    }
    return 0;
}

void FreeContentNumber(const QString &name)
{
    int kind = 0, number = 0;
    if (!kindAndNumber(name, &kind, &number))
        raise(ErrSubscript);
    numbersOf(kind)[size_t(number)] = -1;
}

void ResetContentNumbers()
{
    for (auto &k : g_pool)
        k.fill(-1);
}

void RebuildContentNumbers(const QVector<QPair<QString, QString>> &nodes)
{
    ResetContentNumbers();
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        if (!nodes.at(i).first.startsWith(u'm'))
            continue;
        int kind = 0, number = 0;
        try {
            if (kindAndNumber(nodes.at(i).second, &kind, &number))
                numbersOf(kind)[size_t(number)] = 1;
        } catch (const RuntimeError &) {
            // a number below -32768 in a hand-made name: passed over
        }
    }
}

} // namespace zx
