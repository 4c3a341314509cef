// Reading a project file into the project model.
#include "app/errorlog.h"
#include "project/ProjectModel.h"

#include "app/ScreenKeys.h"
#include "app/globals.h"
#include "app/loadtexts.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/settingsstrings.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "platform/programfolder.h"
#include "project/AreaRecord.h"
#include "project/MediaFiles.h"
#include "project/ModelServices.h"
#include "project/ProjectFile.h"
#include "project/StoredAreas.h"
#include "project/TreeView.h"

#include <QDir>
#include <QHash>
#include <QLocale>
#include <QWidget>
#include <algorithm>

namespace zx {

namespace pf = projectfile;
using model::TrimRight;

// The reader of the load's keys has a namespace of its own, not an
// anonymous one: the load's steps share it through ProjectModel::LoadPass.
namespace projectload {

// Reads keys of one document with the defaults and conversions of the
// format; a value that does not convert takes the default and is reported.
class KeyReader {
public:
    KeyReader(const pf::Document &doc, QStringList &report) : m_doc(doc), m_report(report) {}

    QString text(const QString &key, const QString &dflt) const { return m_doc.text(key, dflt); }
    bool has(const QString &key) const { return m_doc.has(key); }

    template <typename T, typename F>
    T strict(const QString &key, const QString &dflt, F convert) const
    {
        return pf::readReported<T>(m_doc, key, dflt, m_report, convert);
    }
    qint16 i2(const QString &key, const QString &dflt) const { return strict<qint16>(key, dflt, pf::readI2); }
    qint32 i4(const QString &key, const QString &dflt) const { return strict<qint32>(key, dflt, pf::readI4); }
    float r4(const QString &key, const QString &dflt) const { return strict<float>(key, dflt, pf::readR4); }
    bool b(const QString &key, const QString &dflt) const { return strict<bool>(key, dflt, pf::readBool); }
    qint16 toInt(const QString &key, const QString &dflt) const { return pf::fileToInt(m_doc.text(key, dflt)); }
    qint32 toLong(const QString &key, const QString &dflt) const { return pf::fileToLong(m_doc.text(key, dflt)); }
    bool isTrue(const QString &key, const QString &dflt) const { return pf::readIsTrue(m_doc.text(key, dflt)); }

private:
    const pf::Document &m_doc;
    QStringList &m_report;
};

} // namespace projectload


namespace {

constexpr QString (&num)(qint64) = pf::formatInt;

// The report line of a schedule segment the load could not use, naming
// what the program plays instead.
QString scheduleFaultLine(const QString &key, const settings::ScheduleFault &f, const settings::Schedule &read)
{
    const QString text = pf::shownValue(f.text);
    switch (f.segment) {
    case 1: return Text(ptext::ScheduleDatesNotValid).arg(key, text);
    case 2: return Text(ptext::ScheduleWeekdaysNotValid).arg(key, text);
    case 3: return Text(ptext::ScheduleTimesNotValid).arg(key, text);
    case 4: return Text(ptext::SchedulePlayLengthNotValid).arg(key, text, read.playSeconds);
    default: return Text(ptext::ScheduleSegmentUnknown).arg(key, text);
    }
}

// A file read with a few damaged bytes (bytes that are no character of the
// encoding the file was read in): the values that hold one, the first few
// named, the others counted; damage outside every value by its number of
// bytes.
void reportDamagedBytes(const pf::Document &doc, QStringList &report)
{
    if (doc.damagedBytes() == 0)
        return;
    const QString bytes = QLocale(QLocale::English).toString(doc.damagedBytes());
    // UTF-8 in the words of its own texts, the other encodings by name.
    const QString encoding = pf::encodingName(doc.reading());
    if (doc.damagedKeys().isEmpty()) {
        report << (encoding.isEmpty() ? Text(ptext::FileBytesDamaged).arg(bytes)
                                      : Text(ptext::FileBytesNotText).arg(bytes, encoding));
        return;
    }
    pf::ValueLines lines(report, QString());
    for (const QString &key : doc.damagedKeys())
        if (lines.take()) {
            const QString value = pf::shownValue(doc.text(key));
            report << (encoding.isEmpty() ? Text(ptext::ValueBytesDamaged).arg(key, value)
                                          : Text(ptext::ValueBytesNotText).arg(key, value, encoding));
        }
    lines.finish();
}

qint16 limitOf(qint16 cardType, int listId, qint16 position, qint16 fallback, QStringList &report)
{
    try {
        return ToInt(OptionTexts(cardType, listId, QString::number(position)));
    } catch (const RuntimeError &) {
        report << Text(ptext::LimitOutOfRange).arg(QString::number(position), QString::number(listId), QString::number(fallback));
        return fallback;
    }
}

} // namespace

QString ProjectModel::mediaPaths(const QString &folder, const QString &list, int kind, bool isLocation,
                                 media::SavedCopies *unread)
{
    // an analog clock keeps a media file in its location (its dial), not in its text
    const bool media = isLocation ? KindHas(kind, &ContentKindInfo::locationIsMedia)
                                  : KindHas(kind, &ContentKindInfo::ownsMedia);
    if (!media)
        return list;
    if (list.isEmpty())
        return QString();
    QStringList out;
    for (const QString &item : list.split(u'|')) {
        // A stored name is never dropped: its file is looked up by name in the
        // project's folders; a name not found is kept as written (reported
        // where the area reads it) and saved back unchanged.
        const QString found = zx::media::findStoredMedia(folder, item);
        if (unread && files::isNotRegular(found))
            unread->foundUnread(found, item);
        out << (found.isEmpty() ? item : found);
    }
    return out.join(u'|');
}

int ProjectLoadHost::addArea(ProjectModel &model, const AreaRecord &area, const pf::Document &doc,
                             QStringList &report)
{
    return model.addStoredArea(area, doc, report, *this);
}

int ProjectModel::addStoredArea(const AreaRecord &stored, const pf::Document &doc, QStringList &report)
{
    ProjectLoadHost noOwner;
    return addStoredArea(stored, doc, report, noOwner);
}

int ProjectModel::addStoredArea(const AreaRecord &stored, const pf::Document &doc, QStringList &report,
                                ProjectLoadHost &host)
{
    const int K = stored.CT;
    if (!IsContentKind(K)) {
        // No kind, no name, no node: such an area would be unreachable. It is
        // left out and reported.
        report << Text(ptext::AreaKindUnknown).arg(K).arg(pf::shownValue(stored.CPK));
        return 0;
    }
    // A stored area takes its card type and border from its own screen and
    // program (found through its program key), not from whichever was current.
    TreeNode *progNode = tree->Find(stored.CPK);
    if (!model::KeyStarts(progNode, u'c') || !progNode->Parent()) {
        report << Text(ptext::AreaProgramMissing).arg(K).arg(pf::shownValue(stored.CPK));
        return 0;
    }
    setCurrentScreen(model::ScreenOfKey(progNode->Parent()->Key()));
    setCurrentProgram(programSlot(stored.CPK));
    // Whole-canvas placements (card types 80 and 17) must measure the
    // area's own screen, not whichever screen the canvas showed last.
    const ScreenRecord &own = currentScreenRecord();
    if (canvas->width() != own.Width || canvas->height() != own.Height)
        canvas->resize(std::max(0, int(own.Width)), std::max(0, int(own.Height)));
    AreaRecord v = stored;
    if (K == KindDigitalClock && v.CTXT.size() <= 10)
        v.CTXT = QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12");

    AreaRequest request;
    request.kind = K;
    request.program = progNode;
    request.drawNow = host.drawAreas();
    request.stored = &v;
    request.fillStored = [&](int i, ucLed &a) {
        areas::readStoredArea(a, v, {doc, newAreaRoom(), report, host.richText(), &savedMedia});
        if (K == KindAnalogClock)
            emit storedDialRead(i, v.CDIAL);
    };
    return addArea(request);
}

bool ProjectModel::load(const QString &path, ProjectLoadHost &host, QStringList &report)
{
    return load(pf::Document::load(path), path, host, report);
}

// What the steps of a load share: the file, its reader, the report, the
// owner, the folder the media are looked for in, the screens the file holds
// and the program keys it stored mapped to the keys their slots give.
struct ProjectModel::LoadPass {
    const pf::Document &doc;
    const projectload::KeyReader &r;
    QStringList &report;
    ProjectLoadHost &host;
    QString projectFolder;
    QVector<int> present;
    QHash<QString, QString> programKeyOf;
};

bool ProjectModel::load(const pf::Document &doc, const QString &path, ProjectLoadHost &host, QStringList &report)
{
    m_damagedValues.clear();
    if (!doc.ok()) {
        if (doc.status() == pf::Document::WrongRoot)
            report << Text(ptext::NotAProjectFile).arg(path, doc.rootName());
        return false;
    }
    reportDamagedBytes(doc, report);
    // The tree view follows the selection once, at the end: each program
    // the load selects would otherwise lay out all the rows made so far.
    tree->setViewHeld(true);
    struct ReleaseView {
        TreeView *t;
        ~ReleaseView() { t->setViewHeld(false); }
    } releaseView{tree};
    const projectload::KeyReader r(doc, report);
    LoadPass pass{doc, r, report, host, pf::folderPart(path), {}, {}};
    if (pass.projectFolder.isEmpty())
        pass.projectFolder = QStringLiteral(".");

    Settings.Scs = r.i2(QStringLiteral("Scs"), QStringLiteral("1"));
    Settings.BT = r.i4(QStringLiteral("BT"), QStringLiteral("0"));
    Settings.SendMode = r.i2(QStringLiteral("SDMD"), QStringLiteral("0"));
    m_currentScreen = 0;
    readScreens(pass);
    host.screensRead(currentScreenRecord().CurType);
    readPrograms(pass);
    readAreas(pass);
    recountScreens(pass);
    return true;
}

// Every screen the file holds: its record through the screen key table, its
// card type as the owner allows it, its limits, empty program slots, its
// remark and its node. The first becomes current.
void ProjectModel::readScreens(LoadPass &pass)
{
    const pf::Document &doc = pass.doc;
    const projectload::KeyReader &r = pass.r;
    QStringList &report = pass.report;
    ProjectLoadHost &host = pass.host;
    QVector<int> &present = pass.present;
    bool haveCurrent = false;
    const QSize largestScreen = screenkeys::largestDrivenScreen();
    for (int n = 0; n < ScreenCount; ++n) {
        ScreenRecord &s = (*m_screens)[size_t(n)];
        const QString sn = num(n);
        auto key = [&](const char *k) { return QLatin1String(k) + sn; };
        if (doc.text(key("H")).isEmpty()) {
            s.Programs.clear();
            continue;
        }
        present << n;
        for (const screenkeys::Key &k : screenkeys::keys()) {
            const QString name = key(k.projectName), dflt = k.projectDefault(n);
            switch (k.projectKind) {
            case screenkeys::ProjectKind::Text:
                screenkeys::setText(s, k, r.text(name, dflt));
                break;
            case screenkeys::ProjectKind::Short:
                screenkeys::setNumber(s, k, r.i2(name, dflt));
                break;
            case screenkeys::ProjectKind::Long:
                screenkeys::setNumber(s, k, r.i4(name, dflt));
                break;
            case screenkeys::ProjectKind::Single:
                screenkeys::setNumber(s, k, r.r4(name, dflt));
                break;
            case screenkeys::ProjectKind::LenientInt:
                screenkeys::setNumber(s, k, r.toInt(name, dflt));
                break;
            case screenkeys::ProjectKind::LenientLong:
                screenkeys::setNumber(s, k, r.toLong(name, dflt));
                break;
            }
        }
        // A size no card drives would cost all memory to show.
        screenkeys::boundScreenSize(s, largestScreen, key("W"), key("H"), report);
        s.CurType = host.validCardType(s.CurType);
        s.AreaMax = limitOf(s.CurType, 20, s.MaxC, 8, report);
        s.ProgramMax = limitOf(s.CurType, 19, s.MaxP, 1000, report);
        if (s.ProgramMax < 0 || s.ProgramMax > 1000)
            s.ProgramMax = 1000;
        s.InUse = 1;
        s.Programs = EmptyProgramSlots(s.ProgramMax + 1);
        if (!haveCurrent) {
            setCurrentScreen(n);
            haveCurrent = true;
        }
        m_remarks[size_t(n)] = r.text(key("SCRRMK"), QString());
        // A screen's node key is "R" and its index, whatever SPK says: any
        // other key would tie the node to another screen's record.
        const QString spk = r.text(key("SPK"), QStringLiteral("R0"));
        if (spk != QStringLiteral("R") + sn)
            report << Text(ptext::NodeKeyReplaced).arg(QString::number(n), pf::shownValue(spk));
        tree->Add(QStringLiteral("Root"), QStringLiteral("R") + sn, s.CtrName.isEmpty() ? Text(zx::txt::ScreenNamePrefix) + sn : s.CtrName,
                    4, 4);
    }
}

// Every program slot each screen lists: its record and its node. Stored
// program keys are mapped to the keys their slots give, so areas find their
// program even when a file spelt a key oddly.
void ProjectModel::readPrograms(LoadPass &pass)
{
    const pf::Document &doc = pass.doc;
    const projectload::KeyReader &r = pass.r;
    QStringList &report = pass.report;
    ProjectLoadHost &host = pass.host;
    const QString &projectFolder = pass.projectFolder;
    QVector<int> &present = pass.present;
    QHash<QString, QString> &programKeyOf = pass.programKeyOf;
    for (int n : std::as_const(present)) {
        ScreenRecord &s = (*m_screens)[size_t(n)];
        const QString screenKey = QStringLiteral("R") + num(n);
        // The slot list may repeat a bad item as often as the file is long.
        const QString slotsKey = QStringLiteral("JMXH") + num(n);
        pf::ValueLines slotLines(report, slotsKey);
        for (const QString &item : doc.text(slotsKey).split(u'|', Qt::SkipEmptyParts)) {
            const auto slot = pf::readI4(item);
            if (!slot || *slot < 0 || *slot > s.ProgramMax || *slot >= s.Programs.size()) {
                if (slotLines.take())
                    report << Text(ptext::ProgramSlotSkipped).arg(QString::number(n), pf::shownValue(item));
                continue;
            }
            const int p = *slot;
            const QString sfx = num(n) + item.trimmed();
            auto key = [&](const char *k) { return QLatin1String(k) + sfx; };
            const QString pk = model::ProgramKey(screenKey, p);
            if (tree->Exists(pk)) {
                if (slotLines.take())
                    report << Text(ptext::ProgramSlotKeyTaken).arg(QString::number(n), QString::number(p), pk);
                continue;
            }
            const auto pt = pf::readI2(doc.text(key("PT")));
            if (!pt || *pt == 0) {
                if (slotLines.take())
                    report << Text(ptext::ProgramSlotNoPlayType).arg(QString::number(n), QString::number(p));
                continue;
            }
            ProgramRecord &rec = s.Programs[p];
            const QString storedKey = TrimRight(r.text(key("PK"), QString()));
            if (!storedKey.isEmpty() && storedKey != pk)
                report << Text(ptext::ProgramKeyReplaced).arg(pf::shownValue(storedKey), pk);
            if (!storedKey.isEmpty())
                programKeyOf.insert(storedKey, pk);
            programKeyOf.insert(pk, pk);
            rec.PK = pk;
            rec.PT = *pt;
            // A damaged schedule comes back complete, its bad segments at
            // their defaults; the first few are reported with what the
            // program plays, the others counted.
            settings::ScheduleFaults faults;
            const settings::Schedule schedule =
                settings::parseSchedule(r.text(key("PP"), QString()), &faults, pf::ValueLines::LinesPerValue);
            rec.PP = settings::formatSchedule(schedule);
            pf::ValueLines scheduleLines(report, key("PP"));
            for (const settings::ScheduleFault &f : std::as_const(faults.first))
                if (scheduleLines.take())
                    report << scheduleFaultLine(key("PP"), f, schedule);
            scheduleLines.counted(faults.count - faults.first.size());
            scheduleLines.finish();
            rec.PHB = r.toInt(key("PHB"), QString());
            rec.PHBS = r.toInt(key("PHBS"), QString());
            rec.PPK = screenKey;
            rec.PHBBC = r.toInt(key("PHBBC"), QString());
            rec.PHBH = r.toInt(key("PHBH"), QString());
            rec.PHBST = r.toInt(key("PHBST"), QString());
            rec.PHBT = r.toInt(key("PHBT"), QStringLiteral("1"));
            rec.PHBY = r.toInt(key("PHBY"), QString());
            rec.PBKFX = r.b(key("PBKFX"), QStringLiteral("False"));
            rec.PBKXH = r.b(key("PBKXH"), QStringLiteral("False"));
            rec.PBKGIF = r.b(key("PBKGIF"), QStringLiteral("False"));
            rec.PBKZSD = r.i2(key("PBKZSD"), QStringLiteral("1"));
            rec.PBKPATH.clear();
            if (rec.PBKGIF) {
                const QString bk = r.text(key("PBKPATH"), QString());
                const QString found = zx::media::findStoredMedia(projectFolder, bk);
                if (files::isNotRegular(found)) { // a FIFO or a device is told as such, and never read
                    report << Text(ptext::MediaNotRegular).arg(QDir::toNativeSeparators(found));
                    savedMedia.foundUnread(found, bk);
                } else if (!bk.isEmpty() && found.isEmpty())
                    report << Text(ptext::BackgroundMissing).arg(pf::shownValue(bk));
                rec.PBKPATH = found.isEmpty() ? bk : found;
            }
            // The file carries no inner bounds: every program spans its screen.
            rec.InnerLeft = 0;
            rec.InnerTop = 0;
            rec.InnerRight = qint16(std::clamp<qint32>(s.Width, 0, 32767));
            rec.InnerBottom = qint16(std::clamp<qint32>(s.Height, 0, 32767));
            TreeNode *programNode = addLoadedProgram(screenKey, pk);
            host.programAdded(programNode);
            s.PC = qint16(s.PC - 1);
        }
        slotLines.finish();
    }
}

// Every stored area, its program key mapped and its media names made paths;
// the owner makes it (by default the model, addStoredArea). An area that
// cannot be made is reported and skipped.
void ProjectModel::readAreas(LoadPass &pass)
{
    const pf::Document &doc = pass.doc;
    const projectload::KeyReader &r = pass.r;
    QStringList &report = pass.report;
    ProjectLoadHost &host = pass.host;
    const QString &projectFolder = pass.projectFolder;
    QHash<QString, QString> &programKeyOf = pass.programKeyOf;
    const int count = r.toInt(QStringLiteral("CMSGC"), QStringLiteral("0"));
    // The count may name thousands of areas the file does not hold, or
    // that cannot be made: the first few of each are told, the others
    // counted.
    pf::ValueLines missingLines(report, QStringLiteral("CMSGC"));
    pf::ValueLines unmadeLines(report, QString());
    for (int k = 0; k < count; ++k) {
        const QString sk = num(k);
        auto key = [&](const char *name) { return QLatin1String(name) + sk; };
        if (!doc.has(key("CT")) && !doc.has(key("CPK"))) {
            if (missingLines.take())
                report << Text(ptext::AreaMissing).arg(k);
            continue;
        }
        QVector<pf::DamagedValue> damaged;
        AreaRecord v = pf::readArea(doc, sk, damaged);
        const QString cpk = TrimRight(v.CPK);
        v.CPK = programKeyOf.value(cpk, cpk);
        // The content text's blanks are restored before its media names are
        // looked up ("grid 7.bmp" is stored as grid_CHR(_32_)_7.bmp); the
        // area maker takes the text as it is then.
        v.CTXT = mediaPaths(projectFolder, pf::decodeSpaces(v.CTXT), v.CT, false, &savedMedia);
        v.CLOC = mediaPaths(projectFolder, v.CLOC, v.CT, true, &savedMedia);
        int made = 0;
        const qsizetype linesBefore = report.size();
        try {
            made = host.addArea(*this, v, doc, report);
        } catch (const RuntimeError &e) {
            report << Text(ptext::AreaSkipped).arg(QString::number(k), ErrorDescription(e));
        }
        // An area not made: its lines are told, or only counted.
        if (made <= 0 && report.size() > linesBefore && !unmadeLines.take())
            report.erase(report.begin() + linesBefore, report.end());
        for (const pf::DamagedValue &d : damaged) {
            m_damagedValues.append({made > 0 ? area(made) : nullptr, d.key, d.name, d.text,
                                    pf::areaValueText(d.name, v), report.size()});
            report << damagedValueLine(m_damagedValues.last());
        }
    }
    missingLines.finish();
    unmadeLines.finish();
}

// A damaged value is reported with the value the area ends with, which is
// not always the one read in its place: the area keeps a minimum size, a
// self-sizing area takes its text's size, its program's bounds cut it. An
// area not made is reported with the value read.
QString ProjectModel::damagedValueLine(const DamagedAreaValue &d) const
{
    const QString now = d.area ? pf::areaValueText(d.name, storedPropertiesOf(*d.area)) : d.read;
    return pf::invalidValueLine(d.key, d.text, now);
}

void ProjectModel::restateDamagedValues(QStringList &report) const
{
    for (const DamagedAreaValue &d : m_damagedValues)
        if (d.line < report.size())
            report[d.line] = damagedValueLine(d);
}

// Counts: the programs and areas actually built. (Adding the created
// areas to the stored count and halving it, with ties to even, is wrong
// whenever the stored count was; a damaged file may also lose some.)
void ProjectModel::recountScreens(LoadPass &pass)
{
    QStringList &report = pass.report;
    QVector<int> &present = pass.present;
    for (int n : std::as_const(present)) {
        ScreenRecord &s = (*m_screens)[size_t(n)];
        TreeNode *scr = tree->Find(QStringLiteral("R") + num(n));
        int programs = 0, built = 0;
        for (int c = 0; scr && c < scr->Children(); ++c) {
            ++programs;
            built += scr->ChildAt(c)->Children();
        }
        const int storedAreas = s.CC - built; // every area built added one
        if (storedAreas != built || s.PC != programs)
            report << Text(ptext::CountsCorrected)
                          .arg(QString::number(n), QString::number(s.PC), QString::number(storedAreas),
                               QString::number(programs), QString::number(built));
        s.PC = qint16(programs);
        s.CC = qint16(built);
    }
}

} // namespace zx
