// CheckProgram: tidies the project before a send (programs without areas go,
// area and program counts are recounted) and stops on an area outside its
// screen, overlapping areas, an area that can give no data and a program
// that would play for no time.
#include "compiler/Compiler.h"
#include "project/ProjectModel.h"
#include "compiler/CompilerCommon.h"

#include "app/globals.h"
#include "app/mdlLan.h"
#include "area/ucLed.h"
#include "project/TreeView.h"

namespace zx {

using namespace compiler;

namespace {

int screenOfKey(const QString &key)
{
    bool ok = false;
    const double v = key.mid(1).trimmed().toDouble(&ok);
    return ok && v >= 0 && v < ScreenCount ? int(v) : -1;
}

QString trimEnd(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

// The first area of a screen about to be sent (the current one, or every
// screen in use when all are sent) that lacks its data: its node, and what
// it lacks in `lack`.
TreeNode *areaLackingData(CompilerHost &host, QString &lack)
{
    const int current = host.project().currentScreen();
    for (TreeNode *node : host.tree().Nodes()) {
        const TreeNode *program = node->Parent();
        if (!node->Key().startsWith(QLatin1Char('m')) || !program || !program->Parent())
            continue;
        const int s = screenOfKey(program->Parent()->Key());
        if (s < 0 || !isAreaOf(node, s) || (Settings.SendMode == 1 ? host.project().screen(s).InUse != 1 : s != current))
            continue;
        ucLed *a = host.area(areaIndex(node));
        if (!a)
            continue;
        lack = host.areaData().missingData(*a, node->Text());
        if (!lack.isEmpty())
            return node;
    }
    return nullptr;
}

void stopAt(CompilerHost &host, TreeNode *node, bool selectParent)
{
    if (selectParent && node->Parent())
        host.select(node->Parent());
    host.select(node);
    IsSending = 0;
    host.resetPointer();
}

qint16 checkProgram(CompilerHost &host)
{
    TreeView &tv = host.tree();
    for (auto &scr : host.project().screens())
        scr.CC = 0;

    // Backwards, so that nodes can go on the way.
    for (int i = tv.Count(); i >= 1; --i) {
        TreeNode *node = tv.Item(i);
        if (!node)
            continue;
        const QString key = node->Key();
        if (key.startsWith(QLatin1Char('c'))) {
            const int s = node->Parent() ? screenOfKey(node->Parent()->Key()) : -1;
            if (node->Children() == 0) {
                if (s >= 0) {
                    ScreenRecord &scr = host.project().screen(s);
                    for (auto &rec : scr.Programs)
                        if (trimEnd(rec.PK) == key) {
                            rec.PT = 0;
                            break;
                        }
                }
                tv.Remove(node);
            } else if (s >= 0) {
                host.project().screen(s).PC = qint16(node->Parent()->Children());
            }
        } else if (key.startsWith(QLatin1Char('m'))) {
            const TreeNode *g = node->Parent() ? node->Parent()->Parent() : nullptr;
            const int s = g ? screenOfKey(g->Key()) : -1;
            if (s >= 0)
                ++host.project().screen(s).CC;
        }
    }

    host.statusText(host.text(475), QStringLiteral("b"));
    const QString overlap = host.FindOverlap();

    // Areas outside their screen (touching the right or bottom edge is inside).
    for (int i = 1; i <= host.areaUpperBound(); ++i) {
        const int s = host.screenOfArea(i);
        ucLed *a = host.area(i);
        if (!a || s < 0 || s >= ScreenCount)
            continue;
        const ScreenRecord &scr = host.project().screen(s);
        const qint64 l = a->x(), t = a->y(), w = a->width(), h = a->height();
        if (l >= 0 && t >= 0 && l + w <= scr.Width && t + h <= scr.Height)
            continue;
        const QString nl = QStringLiteral("\n");
        host.information(host.text(629) + nl + host.text(631) + QString::number(t) + nl + host.text(633) +
                         QString::number(t + h) + nl + host.text(630) + QString::number(l) + nl + host.text(632) +
                         QString::number(l + w));
        if (TreeNode *node = areaNodeOf(tv, i)) {
            stopAt(host, node, true);
            return -1;
        }
    }

    if (!overlap.isEmpty()) {
        host.information(host.text(618));
        for (int n = 1; n <= tv.Count(); ++n) {
            TreeNode *node = tv.Item(n);
            if (node->Key().startsWith(QLatin1Char('m')) && node->Tag == overlap) {
                stopAt(host, node, true);
                break;
            }
        }
        host.hideWait();
        return -1;
    }

    // An area that can give no data would stop the compile once the link to
    // the card is open: it is named before anything is sent.
    QString lack;
    if (TreeNode *node = areaLackingData(host, lack)) {
        // When every screen is sent, the area may lie on a screen that is not
        // the one shown: its screen (the node above its program) is named as
        // the tree names it.
        if (Settings.SendMode == 1)
            lack = host.text(ptext::AreaOnScreen).arg(node->Parent()->Parent()->Text(), lack);
        host.information(lack + QLatin1Char('\n') + host.text(ptext::AreaNothingSent));
        stopAt(host, node, true);
        host.hideWait();
        return -1;
    }

    if (host.project().currentScreenRecord().PC <= 1)
        return 0;
    const QString program = trimEnd(host.fixPlayTypes());
    if (program.isEmpty())
        return 0;
    host.information(host.text(634));
    TreeNode *node = tv.Find(program);
    if (!node)
        return 0;
    host.select(node);
    host.hideWait();
    IsSending = 0;
    host.resetPointer();
    return -1;
}

} // namespace

qint16 CheckProgram(CompilerHost &host)
{
    qint16 r = 0;
    try {
        r = checkProgram(host);
    } catch (...) {
        host.compileEnded();
        throw;
    }
    host.compileEnded();
    return r;
}

} // namespace zx
