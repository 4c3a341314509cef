// Saving the project model as a project file.
#include "project/ProjectModel.h"

#include "app/colors.h"
#include "app/globals.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "project/AreaRecord.h"
#include "project/MediaFiles.h"
#include "project/ProjectFile.h"
#include "project/TreeView.h"

namespace zx {

namespace pf = projectfile;

namespace {
QString num(qint64 v) { return QString::number(v); }
} // namespace

QByteArray ProjectModel::projectBytes()
{
    const QVector<TreeNode *> nodes = tree ? tree->Nodes() : QVector<TreeNode *>();
    pf::Writer w;
    w.add(QStringLiteral("VERSION"), QStringLiteral("3.1"));
    w.add(QStringLiteral("Scs"), num(Settings.Scs));
    w.add(QStringLiteral("SDMD"), num(Settings.SendMode));
    w.add(QStringLiteral("BT"), num(Settings.BT));

    for (int n = 0; n < ScreenCount; ++n) {
        const ScreenRecord &s = (*m_screens)[size_t(n)];
        if (s.InUse != 1)
            continue;
        const QString sn = num(n);
        auto add = [&](const char *key, const QString &value) { w.add(QLatin1String(key) + sn, value); };
        add("NM", s.CtrName);
        add("SADDR", num(s.sAddr));
        add("CURT", num(s.CurType));
        add("CMOD", num(s.Type));
        add("CDP", num(s.LedType));
        add("CDZ", num(s.LedPnt));
        add("MEM", pf::formatR4(s.LedRL));
        add("H", num(s.Height));
        add("W", num(s.Width));
        add("SWRG", num(s.LedJX));
        add("IRGB", num(s.LedSJ));
        add("IOE", num(s.LedOE));
        add("HSX", num(s.LedH));
        add("SMDP", pf::formatR4(s.LedSM));
        add("CC", num(s.CC));
        add("PC", num(s.PC));
        add("BTNS", num(s.Btns));
        add("MaxH", num(s.MaxH));
        add("MaxW", num(s.MaxW));
        add("MaxP", num(s.MaxP));
        add("MaxC", num(s.MaxC));
        add("SMFS", num(s.LedSMFS));
        add("SMFSMX", num(s.LedSMFSMX));
        add("ZDKJ1", num(s.ZDKJ1));
        add("ZDKJ2", num(s.ZDKJ2));
        add("KJSJ1", s.KJSJ1);
        add("GJSJ1", s.GJSJ1);
        add("KJSJ2", s.KJSJ2);
        add("GJSJ2", s.GJSJ2);
        add("TJS", num(s.TJS));
        add("TBZ", num(s.TBZ));
        add("TSX", num(s.TSX));
        add("TH", num(s.TH));
        add("TS", num(s.TS));
        add("TT", s.TT);
        add("STIP", s.STIP);
        add("STPORT", s.STPORT);
        add("BR", num(s.BR));
        add("STRBR", s.STRBR);
        add("SPK", QStringLiteral("R") + sn);
        add("NMODE", num(s.NMODE));
        add("GPRSBT", num(s.GPRSBT));
        add("GPRSMK", s.GPRSMK);
        add("SetPra", num(s.SetPra));
        add("SCRRMK", m_remarks[size_t(n)]);
        QString list;
        const QString screenKey = QStringLiteral("R") + sn;
        const int cut = int(screenKey.size()) + 1;
        for (TreeNode *node : nodes)
            if (node->Key().startsWith(u'c') && node->Parent() && node->Parent()->Key() == screenKey)
                list += u'|' + node->Key().mid(cut);
        add("JMXH", list.mid(1));
    }

    for (int n = 0; n < ScreenCount; ++n) {
        const ScreenRecord &s = (*m_screens)[size_t(n)];
        if (s.InUse != 1)
            continue;
        for (int p = 0; p <= s.ProgramMax && p < s.Programs.size(); ++p) {
            const ProgramRecord &r = s.Programs[p];
            if (r.PT == 0)
                continue;
            const QString sfx = num(n) + num(p);
            auto add = [&](const char *key, const QString &value) { w.add(QLatin1String(key) + sfx, value); };
            add("PK", r.PK);
            add("PPK", r.PPK);
            add("PT", num(r.PT));
            add("PP", r.PP);
            add("PHB", num(r.PHB));
            add("PHBS", num(r.PHBS));
            add("PHBH", num(r.PHBH));
            add("PHBT", num(r.PHBT));
            add("PHBY", num(r.PHBY));
            add("PHBBC", num(r.PHBBC));
            add("PHBST", num(r.PHBST));
            add("PBKGIF", pf::formatBool(r.PBKGIF));
            add("PBKPATH", media::storedMediaName(r.PBKPATH));
            add("PBKFX", pf::formatBool(r.PBKFX));
            add("PBKXH", pf::formatBool(r.PBKXH));
            add("PBKZSD", num(r.PBKZSD));
        }
    }

    int k = 0;
    for (TreeNode *node : nodes) {
        if (!node->Key().startsWith(u'm'))
            continue;
        ucLed *a = area(node->Tag.toInt());
        if (!a)
            zx::raise(ErrObjectRequired, QStringLiteral("the area of node %1 is not loaded").arg(node->Key()));
        const QString sk = num(k);
        AreaRecord rec = storedPropertiesOf(*a);
        const int kind = a->CtrlStyle();
        if (kind == 1) {
            const QStringList msgs = a->GetstrMsgs();
            const qint16 current = a->CurMsgIdx();
            QVector<AreaRecord> messages;
            for (int m = 0; m < msgs.size(); ++m) {
                a->ShowMsg(qint16(m), false);
                messages << storedPropertiesOf(*a);
                messages.back().CLOC.clear(); // a message has no location of its own
            }
            // Saving leaves the message that was current current again.
            a->ShowMsg(current, false);
            pf::writeArea(w, sk, rec, &messages);
        } else {
            QString content;
            if (kind == 8) {
                content = media::storedMediaName(a->PrtMsg());
            } else if (kind == 9) {
                const QString pages = a->TmpFileMsg().trimmed();
                if (!pages.isEmpty()) {
                    QStringList names;
                    for (const QString &p : pages.split(u'|'))
                        names << media::storedMediaName(p);
                    content = names.join(u'|');
                }
            } else {
                content = a->PrtMsg().trimmed();
            }
            QString loc;
            if (kind == 9)
                loc = media::storedMediaName(a->TmpFileLoc().trimmed());
            else if (kind == 2 || kind == 3 || kind == 5 || kind == 8)
                loc = media::storedMediaName(a->Loc());
            else
                loc = a->Loc().trimmed();
            rec.CTXT = content;
            rec.CLOC = loc;
            pf::writeArea(w, sk, rec);
        }
        ++k;
    }
    w.add(QStringLiteral("CMSGC"), num(k));
    return w.bytes();
}

void ProjectModel::save(const QString &path)
{
    const QByteArray bytes = projectBytes();
    QString error;
    if (!pf::writeAtomically(path, bytes, &error))
        raise(ErrPermissionDenied, QStringLiteral("%1: %2").arg(path, error));
}

} // namespace zx
