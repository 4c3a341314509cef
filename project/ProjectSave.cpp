// Saving the project model as a project file.
#include "project/ProjectModel.h"

#include "app/colors.h"
#include "app/ScreenKeys.h"
#include "app/globals.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "project/AreaRecord.h"
#include "project/MediaFiles.h"
#include "project/ProjectFile.h"
#include "project/TreeView.h"

namespace zx {

namespace pf = projectfile;

// Builds the project file's bytes in a fixed order: the header settings, the keys of each screen
// in use, the keys of their programs, one record per area, then the CMSGC count of areas written.
QByteArray ProjectModel::projectBytes(const media::SavedNames &saved)
{
    // With no tree the node list is empty, so every JMXH list is empty, no area is written and
    // CMSGC is 0.
    const QVector<TreeNode *> nodes = tree ? tree->Nodes() : QVector<TreeNode *>();
    pf::Writer w;
    w.add(QStringLiteral("VERSION"), QStringLiteral("3.1"));
    w.add(QStringLiteral("Scs"), pf::formatInt(Settings.Scs));
    w.add(QStringLiteral("SDMD"), pf::formatInt(Settings.SendMode));
    w.add(QStringLiteral("BT"), pf::formatInt(Settings.BT));

    // Only screens whose InUse is 1 are written; each key gets the screen index as its suffix, so
    // screen 2's keys end in "2".
    for (int n = 0; n < ScreenCount; ++n) {
        const ScreenRecord &s = (*m_screens)[size_t(n)];
        if (s.InUse != 1)
            continue;
        const QString sn = pf::formatInt(n);
        auto add = [&](const char *key, const QString &value) { w.add(QLatin1String(key) + sn, value); };
        for (const screenkeys::Key &k : screenkeys::keys()) {
            QString value;
            if (std::holds_alternative<std::monostate>(k.field))
                value = QStringLiteral("R") + sn; // SPK: the screen's node key
            else if (std::holds_alternative<float ScreenRecord::*>(k.field))
                value = pf::formatR4(s.*std::get<float ScreenRecord::*>(k.field));
            else
                value = screenkeys::iniText(s, k);
            add(k.projectName, value);
        }
        add("SCRRMK", m_remarks[size_t(n)]);
        QString list;
        const QString screenKey = QStringLiteral("R") + sn;
        // The first cut characters of each child key are dropped: the screen key's length plus
        // one, so for screen 12 ("R12") cut is 4.
        const int cut = int(screenKey.size()) + 1;
        for (TreeNode *node : nodes)
            if (node->Key().startsWith(u'c') && node->Parent() && node->Parent()->Key() == screenKey)
                list += u'|' + node->Key().mid(cut);
        // The keys were each prefixed with '|', so mid(1) drops the leading bar: "|a|b" becomes
        // "a|b"; a screen with no children stores "".
        add("JMXH", list.mid(1));
    }

    for (int n = 0; n < ScreenCount; ++n) {
        const ScreenRecord &s = (*m_screens)[size_t(n)];
        if (s.InUse != 1)
            continue;
        // Programs run from 0 up to ProgramMax inclusive, bounded by the list's size; a program
        // whose PT is 0 is skipped.
        for (int p = 0; p <= s.ProgramMax && p < s.Programs.size(); ++p) {
            const ProgramRecord &r = s.Programs[p];
            if (r.PT == 0)
                continue;
            // The suffix is the screen number followed directly by the program number, with no
            // separator.
            const QString sfx = pf::formatInt(n) + pf::formatInt(p);
            auto add = [&](const char *key, const QString &value) { w.add(QLatin1String(key) + sfx, value); };
            add("PK", r.PK);
            add("PPK", r.PPK);
            add("PT", pf::formatInt(r.PT));
            add("PP", r.PP);
            add("PHB", pf::formatInt(r.PHB));
            add("PHBS", pf::formatInt(r.PHBS));
            add("PHBH", pf::formatInt(r.PHBH));
            add("PHBT", pf::formatInt(r.PHBT));
            add("PHBY", pf::formatInt(r.PHBY));
            add("PHBBC", pf::formatInt(r.PHBBC));
            add("PHBST", pf::formatInt(r.PHBST));
            add("PBKGIF", pf::formatBool(r.PBKGIF));
            add("PBKPATH", media::storedMediaName(r.PBKPATH, saved));
            add("PBKFX", pf::formatBool(r.PBKFX));
            add("PBKXH", pf::formatBool(r.PBKXH));
            add("PBKZSD", pf::formatInt(r.PBKZSD));
        }
    }

    // k numbers the written areas from 0 in tree order; only nodes whose key starts with 'm'
    // count.
    int k = 0;
    for (TreeNode *node : nodes) {
        if (!node->Key().startsWith(u'm'))
            continue;
        // The area is found by the node's Tag read as an int; a missing one raises, so no bytes
        // are returned.
        ucLed *a = area(node->Tag.toInt());
        if (!a)
            zx::raise(ErrObjectRequired, node->Key()); // a node whose area is not loaded
        const QString sk = pf::formatInt(k);
        AreaRecord rec = storedPropertiesOf(*a);
        const int kind = a->CtrlStyle();
        // rec is taken before the loop, while the current message shows; each message is then
        // shown in turn so storedPropertiesOf reads that message's properties.
        if (kind == KindSubtitle) {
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
            // The files an area names are stored by the names of their
            // copies; a kind that stores the files of its last save names
            // those.
            const bool savedFiles = KindHas(kind, &ContentKindInfo::storesSavedFiles);
            // A kind that names no files stores its trimmed text; otherwise the names are mapped
            // to stored names, from the working names when the kind stores its saved files.
            const QString content = !KindHas(kind, &ContentKindInfo::contentNamesFiles)
                                        ? a->PrtMsg().trimmed()
                                        : media::storedMediaNames(savedFiles ? a->TmpFileMsg().trimmed() : a->PrtMsg(), saved);
            const QString loc = !KindHas(kind, &ContentKindInfo::locationIsMedia)
                                    ? a->Loc().trimmed()
                                    : media::storedMediaName(savedFiles ? a->TmpFileLoc().trimmed() : a->Loc(), saved);
            rec.CTXT = content;
            rec.CLOC = loc;
            pf::writeArea(w, sk, rec);
        }
        ++k;
    }
    w.add(QStringLiteral("CMSGC"), pf::formatInt(k));
    return w.bytes();
}

// The bytes are built before anything is written, so a raise while building leaves the file at
// path untouched; a write fault is raised with the file it concerns.
void ProjectModel::save(const QString &path, const media::SavedNames &saved)
{
    const QByteArray bytes = projectBytes(saved);
    if (const files::Fault f = files::writeAtomically(path, bytes))
        raise(errorNumberOfSystemCode(f.code), f.file);
}

} // namespace zx
