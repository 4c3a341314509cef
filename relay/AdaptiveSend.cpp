/*
 * Turns the current screen's project into a send for another module size. The input is either the
 * cells of a module row or a client's property string. Snapshot records the model's screen,
 * program, selection and every area's geometry and text settings. Relayout then fits each
 * program's one subtitle, or its subtitle-and-clock pair, to the new width and height. The adapted
 * screen is compiled, and for a client it is also saved and packed as a copy. Snapshot's
 * destructor puts every recorded value back on each return, refusals included, so all results are
 * taken from the adapted state before that happens.
 */
#include "relay/AdaptiveSend.h"
#include "relay/UploadPlan.h"

#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"
#include "comm/ModelTable.h"
#include "comm/RelayHandOver.h"
#include "comm/clsSetting.h"
#include "platform/ansi.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "project/ProjectModel.h"
#include "project/TreeView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace zx::relay {

// ---- byte formats and texts ------------------------------------------------

QByteArray AdaptiveFile(const QByteArray &image, const QDateTime &t)
{
    // Nine one-byte fields follow the image: year/100, year%100, month, day, hour, minute, second,
    // ms%10 and ms%100. For example, 456 ms gives the bytes 6 and 56.
    QByteArray out = image;
    const QDate d = t.date();
    const QTime c = t.time();
    const int ms = c.msec();
    const int fields[9] = {d.year() / 100, d.year() % 100, d.month(), d.day(), c.hour(), c.minute(), c.second(),
                           ms % 10, ms % 100};
    for (int f : fields)
        out.append(char(quint8(f)));
    quint64 sum = 0;
    // The check byte sums every byte from index 3 to the end, appended fields included, and keeps
    // the sum modulo 256.
    for (qsizetype i = 3; i < out.size(); ++i)
        sum += quint8(out.at(i));
    out.append(char(quint8(sum % 256)));
    return out;
}

QString CutRemark(const QString &remark)
{
    // The length is counted in ANSI bytes, not characters, so a remark of 600 two-byte characters
    // is cut even though it has only 600 characters.
    if (ansi::byteLength(remark) <= 1000)
        return remark;
    int bytes = 0;
    qsizetype end = 0;
    while (end < remark.size()) {
        // A surrogate pair is measured and kept as one unit, so a cut never splits a character.
        const qsizetype n = remark.at(end).isHighSurrogate() && end + 1 < remark.size() ? 2 : 1;
        const int b = ansi::byteLength(remark.mid(end, n));
        // At most 999 bytes are kept so the added ';' brings the total to 1000. With two-byte
        // characters, 499 fit (998 bytes) and the 500th would reach 1000.
        if (bytes + b > 999)
            break;
        bytes += b;
        end += n;
    }
    return remark.left(end) + u';';
}

QString DigitalClockSettings(int h, int w)
{
    QString date = QStringLiteral("-1");
    QString week = QStringLiteral("-1");
    // The date field is "-1" (none) up to a height of 16. Above 16 the first format is used when
    // the width is 112 or less, and the second otherwise. A week field is added only above 32.
    // Example: h=24, w=96 gives "YYYY-MM-DD|-1|HH:mm:ss|0|0|12|12|12".
    if (h > 16)
        date = w <= 112 ? QStringLiteral("YYYY-MM-DD") : QStringLiteral("YYYY年MM月DD日");
    if (h > 32)
        week = QStringLiteral("星期");
    return date + u'|' + week + QStringLiteral("|HH:mm:ss|0|0|12|12|12");
}

QString AnalogClockSettings(const QString &prtMsg)
{
    QStringList f = prtMsg.split(u'|');
    // The string is padded to five fields so each of the first five can be set to "12". Any fields
    // after the fifth are kept unchanged.
    while (f.size() < 5)
        f << QString();
    for (int i = 0; i < 5; ++i)
        f[i] = QStringLiteral("12");
    return f.join(u'|');
}

QString AdaptDialStyle(const QString &dialStyle, int h)
{
    QStringList parts = dialStyle.split(u'$');
    while (parts.size() < 5)
        parts << QString();
    // The target size is a quarter of the height, rounded half to even. For example, h=30 gives
    // 7.5, which becomes "8", and h=26 gives 6.5, which becomes "6".
    const float q = float(h) / 4.0f;
    const QString size = QString::number(RoundHalfEvenInt(double(q)));
    const QStringList items = parts[0].split(u'|');
    // Face items: text, date, weekday ("flag,text"), then the text item's font.
    if (items.size() >= 4) {
        QStringList font = items[3].split(u',');
        // A size is lowered only when its item's flag is "1" and the stored size is larger than
        // the quarter height. Sizes are never raised. Rebuilding part 0 keeps only its first four
        // items.
        if (items[0].section(u',', 0, 0) == QLatin1String("1") && font.size() > 3 && q < float(ToInt(font[3]))) {
            font[3] = size;
            parts[0] = QStringList{items[0], items[1], items[2], font.join(u',')}.join(u'|');
        }
        QStringList dateSpec = parts[1].split(u',');
        if (items[1].section(u',', 0, 0) == QLatin1String("1") && dateSpec.size() > 3
            && q < float(ToInt(dateSpec[3]))) {
            dateSpec[3] = size;
            parts[1] = dateSpec.join(u',');
        }
    }
    // Parts beyond the fifth are dropped; missing parts were padded as empty.
    return parts.mid(0, 5).join(u'$');
}

std::optional<PanelFlags> PanelOfScanCode(int scanCode)
{
    static const PanelFlags table[6] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 1}, {2, 1, 1}};
    // Only codes 0 to 5 have an entry; any other code yields nothing, and the caller then leaves
    // the panel flags as they are.
    if (scanCode < 0 || scanCode > 5)
        return std::nullopt;
    return table[scanCode];
}

namespace {
QString optionItem(int listId, int position)
{
    // QStringList::value gives an empty string for a position outside the list, so a short list
    // makes the comparison fail.
    const QStringList items = OptionItems(OptionListOfId(listId));
    return items.value(position);
}
} // namespace

void ApplyLegacyCells(ScreenRecord &s, const LegacyModuleCells &c)
{
    s.Width = ToInt(c.width);
    s.Height = ToInt(c.height);
    s.LedOE = c.oe == optionItem(7, 1) ? 1 : 0;
    // A module shown as unknown keeps the record's current type.
    if (c.model != Text(txt::ModuleTypeUnknown))
        s.CurType = ModelCode(c.model);
    s.LedType = c.colours == optionItem(2, 1) ? 1 : 0;
    // Any scan text other than "1/4" or "1/8" maps to 0. Any row order other than "+1" or "-1"
    // maps to 1.
    s.LedSMFS = c.scan == QLatin1String("1/4") ? 1 : c.scan == QLatin1String("1/8") ? 2 : 0;
    s.LedH = c.rowOrder == QLatin1String("+1") ? 2 : c.rowOrder == QLatin1String("-1") ? 0 : 1;
    s.LedJX = c.polarity == optionItem(5, 0) ? 0 : 1;
}

QString ReplaceSlotName(const QString &column, const QString &name, bool master)
{
    // A column without '|' starts as "-1|-1". For example, an empty column, name "A" and master
    // false give "-1|A". A column with more than two fields keeps the rest.
    QStringList two = column.contains(u'|') ? column.split(u'|') : QStringList{QStringLiteral("-1"), QStringLiteral("-1")};
    two[master ? 0 : 1] = name;
    return two.join(u'|');
}

// ---- the template ------------------------------------------------------------

namespace {
// The area elements of a program, as the model lists them.
QStringList entriesOf(const ProjectModel &m, const TreeNode *program)
{
    QStringList out;
    for (int i : m.areasOf(program))
        out << QString::number(i);
    return out;
}

TreeNode *firstProgram(const ProjectModel &m, int screen)
{
    // Screens are found by the key "R" plus their number. The first child of that node is the
    // first program, and later programs are its siblings.
    TreeNode *s = m.tree ? m.tree->Find(QStringLiteral("R") + QString::number(screen)) : nullptr;
    return s ? s->Child() : nullptr;
}

ucLed *areaOf(const ProjectModel &m, const QString &entry)
{
    bool ok = false;
    // An entry that is not a whole number after trimming names no area.
    const int i = entry.trimmed().toInt(&ok);
    return ok ? m.area(i) : nullptr;
}
} // namespace

int CheckTemplate(const ProjectModel &m, int screen)
{
    TreeNode *p = firstProgram(m, screen);
    if (!p)
        return txt::TemplateWithoutProgram;
    bool usable = false;
    // Each program must hold either exactly one subtitle, or one subtitle and one clock in either
    // order. Zero entries, or three or more, refuse the template. A pair naming a missing area is
    // skipped and does not make the template usable.
    for (; p; p = p->Next()) {
        const QStringList e = entriesOf(m, p);
        if (e.size() == 1) {
            const ucLed *a = areaOf(m, e[0]);
            if (!a || a->CtrlStyle() != KindSubtitle)
                return txt::TemplateOnlySubtitles;
        } else if (e.size() == 2) {
            const ucLed *a = areaOf(m, e[0]), *b = areaOf(m, e[1]);
            if (!a || !b)
                continue; // an entry that names no area: the program is passed over
            const int k0 = a->CtrlStyle(), k1 = b->CtrlStyle();
            const bool ok = (k0 == KindSubtitle && ProjectModel::isClockKind(k1))
                            || (k1 == KindSubtitle && ProjectModel::isClockKind(k0));
            if (!ok)
                return txt::TemplateAreaPairs;
        } else {
            return txt::TemplateAreaPairs;
        }
        usable = true;
    }
    if (!usable)
        return txt::TemplateWithoutAreas;
    const ScreenRecord &s = m.screen(screen);
    // The taller-than-wide check comes before the zero check. So 0x5 reports taller-than-wide,
    // while 0x0 returns -1.
    if (s.Width < s.Height)
        return txt::TemplateTallerThanWide;
    if (s.Width == 0 || s.Height == 0)
        return -1;
    return 0;
}

QString ScreenRemark(const ProjectModel &m, int screen)
{
    if (screen < 0 || screen >= ScreenCount)
        return {};
    // A remark of the screen's own takes precedence over the generated one and is only cut to
    // length.
    if (const QString own = m.remark(screen); !own.isEmpty())
        return CutRemark(own);
    QString out;
    const QString parentKey = QStringLiteral("R") + QString::number(screen);
    // Programs are taken in the tree's collection order, meaning the order in which they were
    // added. Only nodes whose key starts with 'c' and whose parent is this screen's node count.
    // Each program writes one line, "name:" followed by its areas.
    for (const TreeNode *n : m.tree->Nodes()) {
        if (!n || !n->Key().startsWith(u'c') || !n->Parent() || n->Parent()->Key() != parentKey)
            continue;
        out += n->Text() + u':';
        for (const QString &e : entriesOf(m, n)) {
            const ucLed *a = areaOf(m, e);
            if (!a)
                continue;
            const int kind = a->CtrlStyle();
            if (kind == KindSubtitle)
                out += ContentKindPrefix(KindSubtitle) + u'(' + a->PrtMsg() + QStringLiteral(");");
            else if (IsContentKind(kind))
                out += ContentKindPrefix(kind) + u';';
        }
        out += u'\n';
    }
    return CutRemark(out);
}

// ---- one module ------------------------------------------------------------

namespace {

// Everything an adaptation changes, put back when the session ends.
class Snapshot {
public:
    explicit Snapshot(ProjectModel &m)
        : m_model(m), m_screen(m.currentScreen()), m_program(m.currentProgram()), m_record(m.currentScreenRecord()),
          m_selected(m.tree ? m.tree->SelectedItem() : nullptr)
    {
        // Area numbers can have gaps, so every number up to the upper bound is tried and the empty
        // ones are skipped.
        for (int i = 1; i <= m.areaUpperBound(); ++i)
            if (ucLed *a = m.area(i))
                m_areas.push_back(capture(a));
    }
    ~Snapshot()
    {
        // Each value is compared before it is restored, so a setter runs only for what the
        // adaptation changed.
        for (const AreaState &s : m_areas)
            restore(s);
        m_model.screen(m_screen) = m_record;
        m_model.setCurrentScreen(m_screen);
        m_model.setCurrentProgram(m_program);
        // The node is reselected only if the selection moved. The current screen and program are
        // set again afterwards so that they end as captured even if selecting changes them.
        if (m_selected && m_model.tree && m_model.tree->SelectedItem() != m_selected)
            m_model.select(m_selected);
        m_model.setCurrentScreen(m_screen);
        m_model.setCurrentProgram(m_program);
    }
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;

private:
    struct AreaState {
        ucLed *area;
        QRect geometry;
        QString prtMsg, dial;
        qint16 fontSize;
        qint32 colour;
        qint16 current;
        QVector<QPair<qint16, qint32>> messages; // font size and colour of each message
    };
    static AreaState capture(ucLed *a)
    {
        AreaState s{a, a->geometry(), a->PrtMsg(), a->DialStyle(), a->FontSize(), a->ForeColor(), a->CurMsgIdx(), {}};
        // A subtitle's font size and colour belong to each message, so they are recorded per
        // message instead of from the shown one.
        if (a->CtrlStyle() == KindSubtitle)
            for (const SubtitleMessage &m : a->Messages())
                s.messages.push_back({m.fontSize, m.color});
        return s;
    }
    static void restore(const AreaState &s)
    {
        ucLed *a = s.area;
        if (a->CtrlStyle() == KindSubtitle) {
            // Each message is shown in turn so its own font and colour can be set. Messages beyond
            // the smaller of the recorded and present counts are left alone, and the message shown
            // at capture is shown again at the end.
            for (qsizetype m = 0; m < s.messages.size() && m < a->Messages().size(); ++m) {
                a->ShowMsg(qint16(m), false);
                if (a->FontSize() != s.messages[m].first)
                    a->setFontSize(s.messages[m].first);
                if (a->ForeColor() != s.messages[m].second)
                    a->setForeColor(s.messages[m].second);
            }
            a->ShowMsg(s.current, false);
        } else {
            if (a->PrtMsg() != s.prtMsg)
                a->setPrtMsg(s.prtMsg);
            if (a->FontSize() != s.fontSize)
                a->setFontSize(s.fontSize);
            if (a->ForeColor() != s.colour)
                a->setForeColor(s.colour);
        }
        if (a->DialStyle() != s.dial)
            a->setDialStyle(s.dial);
        if (a->geometry() != s.geometry)
            a->setGeometry(s.geometry.x(), s.geometry.y(), s.geometry.width(), s.geometry.height());
    }

    ProjectModel &m_model;
    qint16 m_screen, m_program;
    ScreenRecord m_record;
    TreeNode *m_selected;
    QVector<AreaState> m_areas;
};

void place(ucLed *a, int left, int top, int width, int height) { a->setGeometry(left, top, width, height); }

void fillMessages(ucLed *a, int h)
{
    // Every message gets the module height as its font size and colour 255. Each one must be shown
    // first, because the setters act on the shown message.
    const qsizetype n = a->GetstrMsgs().size();
    for (qsizetype m = 0; m < n; ++m) {
        a->ShowMsg(qint16(m), false);
        a->setFontSize(qint16(h));
        a->setForeColor(255);
    }
}

// Lays the areas of every program of the template out for a module w x h.
// Returns 0, or the text slot of a refusal.
int Relayout(ProjectModel &m, int screen, int entries, int W, int H)
{
    for (TreeNode *p = firstProgram(m, screen); p; p = p->Next()) {
        const QStringList e = entriesOf(m, p);
        // Only programs with the same number of entries as the first program are laid out. The
        // others keep their layout, although the snapshot still restores them.
        if (e.size() != entries)
            continue; // another shape than the first program's: left as it is
        if (entries == 1) {
            ucLed *a = areaOf(m, e[0]);
            if (!a || a->CtrlStyle() != KindSubtitle)
                continue;
            place(a, 0, 0, W, H);
            fillMessages(a, H);
            continue;
        }
        ucLed *at[2] = {areaOf(m, e[0]), areaOf(m, e[1])};
        if (!at[0] || !at[1])
            continue;
        for (int pos = 0; pos < 2; ++pos) {
            ucLed *a = at[pos];
            switch (a->CtrlStyle()) {
            case 3:
                // A kind 3 area becomes an H x H square at the left. Its dial is adapted to that
                // new height, so the place call must come first.
                place(a, 0, 0, H, H);
                a->setPrtMsg(AnalogClockSettings(a->PrtMsg()));
                a->setDialStyle(AdaptDialStyle(a->DialStyle(), a->height()));
                break;
            case 1:
                // As the first entry, the area is placed right of an H-wide square. As the second,
                // it is placed right of the first area. Example: W=128 and H=32 with a kind 3 area
                // first give a 32x32 clock and a 96x32 area at x 32.
                if (pos == 0)
                    place(a, H, 0, W - H, H);
                else
                    place(a, at[0]->width(), 0, W - at[0]->width(), H);
                fillMessages(a, H);
                break;
            case 4:
                // This refusal can come after earlier programs were already changed; the snapshot
                // puts them back.
                if (W < 80)
                    return txt::TemplateTooShortForClock;
                place(a, 0, 0, a->width(), H);
                a->setFontSize(16);
                a->setPrtMsg(DigitalClockSettings(a->height(), W));
                // When the kind 4 area comes second, the first area is moved right of it. The
                // first area keeps its own height.
                if (pos == 1)
                    place(at[0], a->width(), 0, W - a->width(), at[0]->height());
                break;
            default:
                break;
            }
        }
    }
    return 0;
}

int templateEntries(const ProjectModel &m, int screen)
{
    TreeNode *p = firstProgram(m, screen);
    return p ? int(entriesOf(m, p).size()) : 0;
}

AdaptiveResult refused(AdaptiveHost &host, int slot, bool uncheck = false)
{
    // The refusal text goes to the status line. The uncheck flag tells the caller to clear the
    // module's row.
    host.status().message(Text(slot));
    AdaptiveResult r;
    r.kind = AdaptiveResult::Refused;
    r.uncheckRow = uncheck;
    return r;
}

// Compiles the adapted screen; a failed compile reports its error.
std::optional<QByteArray> compileAdapted(AdaptiveHost &host)
{
    const CompileResult c = host.compile();
    if (!c.ok) {
        // An empty error text reports nothing.
        if (!c.error.isEmpty())
            host.status().message(c.error);
        return std::nullopt;
    }
    return c.image;
}

} // namespace

QVector<PackArea> ProjectMedia(const ProjectModel &m)
{
    QVector<PackArea> out;
    for (int i = 1; i <= m.areaUpperBound(); ++i)
        if (const ucLed *a = m.area(i))
            out.push_back({qint16(a->CtrlStyle()), a->Loc(), a->PrtMsg()});
    return out;
}

AdaptiveResult MakeLegacyAdaptive(AdaptiveHost &host, const LegacyModuleCells &cells)
{
    ProjectModel &m = host.model();
    const int screen = m.currentScreen();
    const int mw = ToInt(cells.width), mh = ToInt(cells.height);
    if (mw < mh)
        return refused(host, txt::TemplateTallerThanWide);
    const int oldW = m.currentScreenRecord().Width, oldH = m.currentScreenRecord().Height;
    if (oldW < oldH)
        return refused(host, txt::TemplateTallerThanWide);
    const int entries = templateEntries(m, screen);
    // A template whose first program has neither one nor two entries gets a default result with no
    // refusal text.
    if (entries != 1 && entries != 2)
        return {};

    Snapshot keep(m);
    // When a cell is empty or the size is unchanged, the screen is compiled as it stands, without
    // a relayout.
    if (!cells.width.isEmpty() && !cells.height.isEmpty() && !(mw == oldW && mh == oldH)) {
        ApplyLegacyCells(m.currentScreenRecord(), cells);
        if (const int slot = Relayout(m, screen, entries, m.currentScreenRecord().Width, m.currentScreenRecord().Height))
            return refused(host, slot);
    }
    const std::optional<QByteArray> image = compileAdapted(host);
    if (!image) {
        AdaptiveResult r;
        r.kind = AdaptiveResult::Refused;
        return r;
    }
    AdaptiveResult r;
    r.kind = AdaptiveResult::Ready;
    // The data is stamped with the current time and a check byte.
    r.data = AdaptiveFile(*image, clock::now());
    return r;
}

QString AdaptiveWorkFolder() { return folder::inProgramFolder(QStringLiteral("Project/TMP/Adaptive")); }

AdaptiveResult MakeClientAdaptive(AdaptiveHost &host, const QString &widthText, const QString &heightText,
                            const QString &moduleProperties)
{
    ProjectModel &m = host.model();
    const int screen = m.currentScreen();
    if (ToInt(widthText) < ToInt(heightText))
        return refused(host, txt::TemplateTallerThanWide);
    const int entries = templateEntries(m, screen);
    if (entries != 1 && entries != 2)
        return {};
    if (moduleProperties.isEmpty())
        return refused(host, txt::SetScreenPropertiesFirst, true);

    Snapshot keep(m);
    ScreenRecord &s = m.currentScreenRecord();
    const int oldW = s.Width, oldH = s.Height;
    // The properties are read as "code|width|height|scan|row order".
    const QStringList f = moduleProperties.split(u'|');
    const qint16 code = ToInt(f.value(0)), width = ToInt(f.value(1)), height = ToInt(f.value(2)),
                 scan = ToInt(f.value(3)), rowOrder = ToInt(f.value(4));
    if (IsKnownModel(code))
        s.CurType = code;
    // The compile reads the module's size from the screen record; the
    // editor's canvas keeps the size it shows.
    if (width != oldW)
        s.Width = width;
    if (height != oldH)
        s.Height = height;
    // The panel flags change only when the scan code changes and is one of the six known codes.
    // The row order is always taken as given.
    if (scan != s.LedSMFS) {
        s.LedSMFS = scan;
        if (const std::optional<PanelFlags> p = PanelOfScanCode(scan)) {
            s.LedOE = p->oe;
            s.LedType = p->colours;
            s.LedJX = p->polarity;
        }
    }
    s.LedH = rowOrder;
    // This check runs again here because the parsed size can differ from the width and height
    // texts checked above.
    if (s.Width < s.Height)
        return refused(host, txt::TemplateTallerThanWide);
    if (const int slot = Relayout(m, screen, entries, width, height))
        return refused(host, slot);

    const std::optional<QByteArray> image = compileAdapted(host);
    if (!image) {
        AdaptiveResult r;
        r.kind = AdaptiveResult::Refused;
        return r;
    }
    // With no card settings, the size passed as ROM is 0.
    const double rom = CardSetting ? CardSetting->GetRomSize(s.CurType) : 0.0;
    if (!ImageFitsMemory(rom, image->size())) {
        QString t = Text(txt::ScreenDataTooLarge);
        t.replace(QLatin1String("@NM"), s.CtrName);
        host.status().message(t);
        AdaptiveResult r;
        r.kind = AdaptiveResult::Refused;
        return r;
    }

    // The adapted project is saved and packed as a copy; the user's file stays.
    const QString folder = AdaptiveWorkFolder();
    // The work folder is emptied each time, so it holds only the latest copy.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QString base = QFileInfo(ProjectPath).fileName();
    if (base.isEmpty())
        base = QStringLiteral("Last.LED");
    // A trailing "7z" is dropped from the base name and added again to the archive path. For
    // example, "Show.LED7z" gives the copy "Show.LED" and the archive "Show.LED7z".
    if (base.endsWith(QLatin1String("7z")))
        base.chop(2);
    const QString copy = folder + u'/' + base;
    bool packed = false;
    {
        QFile out(copy);
        // The bytes written are the adapted project's, because the snapshot has not yet restored
        // anything.
        if (out.open(QIODevice::WriteOnly) && out.write(m.projectBytes()) >= 0 && out.flush()) {
            out.close();
            const QString saved = ProjectPath;
            // The packer works on ProjectPath, so the path points at the copy only for this call
            // and then goes back to the user's file.
            ProjectPath = copy;
            packed = C_And_Dec_Prj(0, QString(), ProjectMedia(m));
            ProjectPath = saved;
        }
    }
    if (!packed)
        return refused(host, txt::PackingFailed);

    AdaptiveResult r;
    r.kind = AdaptiveResult::Ready;
    r.data = *image;
    r.archivePath = copy + QStringLiteral("7z");
    // The remark is built while the areas still hold their adapted settings.
    r.remark = ScreenRemark(m, screen);
    return r;
}

} // namespace zx::relay
