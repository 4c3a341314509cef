/*
 * Gives new content areas their starting properties per kind and copies one area onto another.
 * applyDefaults looks the kind up in the kindDefaults table and runs its function, which sets
 * kind, font, border and message and sizes the area for the given Room through fittedWidth and
 * fittedHeight. applyColourModeDefaults then changes the foreground colour or rewrites codes in
 * the message. copyArea runs copyProperties to move settings from S to D, then gives D its own
 * duplicates of every media file S refers to, numbering name clashes with a counter the caller
 * keeps.
 */
#include "project/AreaFactory.h"

#include "app/base64.h"
#include "app/colors.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/settingsstrings.h"
#include "area/ucLed.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "project/ProjectFile.h"
#include "project/RichTextRenderer.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace zx::areas {

namespace {

constexpr qint16 DefaultColourCode = 12; // the colour list's default entry
// The message a new analog clock starts with; applyColourModeDefaults rewrites each "12" in it.
const QString &dialDefaults()
{
    static const QString d = QStringLiteral("12|12|12|12|12|2|3|2|2|0|0|0");
    return d;
}

// The date in the digital clock's default form, used here only as a sample whose rendered size is
// measured.
QString todayText() { return QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")); }

// Negative sizes are clamped to 0; the other dimension is kept.
void setHeight(ucLed &a, int h) { a.resize(a.width(), std::max(0, h)); }
void setWidth(ucLed &a, int w) { a.resize(std::max(0, w), a.height()); }

// No border: the values a new area's border starts with.
void noBorder(ucLed &a)
{
    a.setHasHB(false);
    a.setHBYS(0);
    a.setHBStyle(0);
}

// The text font every kind with text starts with: size `size` of the
// default face in the default colour.
void defaultFont(ucLed &a, qint16 size)
{
    a.setFontSize(size);
    a.setFontName(FontOrDefault(DefaultFont));
    a.setForeColor(ColorCodeToRgb(DefaultColourCode));
}

} // namespace

// A fixed-layout card gets the whole canvas width; an area inside a program gets the wanted width
// capped at the inner width; otherwise the wanted width. Example: innerWidth 128, wanted 200 gives
// 128. The result is narrowed to qint16.
qint16 fittedWidth(const Room &room, qint32 wanted)
{
    if (room.fixedLayout)
        return qint16(room.canvas.width());
    return qint16(room.hasProgram ? std::min<qint32>(wanted, room.innerWidth) : wanted);
}

qint16 fittedHeight(const Room &room, qint32 wanted)
{
    if (room.fixedLayout)
        return qint16(room.canvas.height());
    return qint16(room.hasProgram ? std::min<qint32>(wanted, room.innerHeight) : wanted);
}

// Unlike the other kinds with text, takes DefaultFont as it stands rather than through
// FontOrDefault, and clears bold, italic and underline.
void subtitleDefaults(ucLed &a, const Room &room)
{
    a.setFontSize(16);
    a.setFontName(DefaultFont);
    a.setForeColor(ColorCodeToRgb(DefaultColourCode));
    a.setFontBold(false);
    a.setFontItalic(false);
    a.setFontUnderLine(false);
    a.setCtrlStyle(KindSubtitle);
    setWidth(a, fittedWidth(room, 200));
    setHeight(a, fittedHeight(room, 64));
    a.setPrtMsg(Text(zx::txt::NewMessageText));
}

void pictureDefaults(ucLed &a, const Room &room)
{
    a.setCtrlStyle(KindPicture);
    setHeight(a, fittedHeight(room, 80));
    setWidth(a, fittedWidth(room, 80));
    a.setIsFX(false);
    a.setStretchPic(3);
    a.setxh(false);
    noBorder(a);
}

void analogClockDefaults(ucLed &a, const Room &room)
{
    a.setCtrlStyle(KindAnalogClock);
    if (room.fixedLayout) {
        // a square dial as high as the screen
        setHeight(a, room.canvas.height());
        setWidth(a, room.canvas.height());
    } else {
        setHeight(a, fittedHeight(room, 64));
        setWidth(a, fittedWidth(room, 64));
    }
    noBorder(a);
    a.setLoc(QString());
    a.setPrtMsg(dialDefaults());
}

void digitalClockDefaults(ucLed &a, const Room &room)
{
    defaultFont(a, 16);
    a.setCtrlStyle(KindDigitalClock);
    noBorder(a);
    if (!room.fixedLayout) {
        setHeight(a, fittedHeight(room, a.TextHeight(todayText())));
        setWidth(a, fittedWidth(room, a.TextWidth(todayText())));
        a.setPrtMsg(QStringLiteral("YYYY年MM月DD日|-1|-1|1|0|12|12|12"));
        return;
    }
    // A card with a fixed layout: as high as the screen, showing as much as
    // that height holds (the time alone, then the date, then the weekday).
    const int ch = room.canvas.height();
    setHeight(a, ch);
    setWidth(a, fittedWidth(room, a.TextWidth(todayText())));
    // Example: a 40-pixel canvas is under 48 and gets the date and time form; a 24-pixel canvas
    // gets the time alone.
    if (ch < 32)
        a.setPrtMsg(QStringLiteral("-1|-1|hh:mm:ss|1|0|12|12|12"));
    else if (ch < 48)
        a.setPrtMsg(QStringLiteral("YYYY年MM月DD日|-1|hh:mm:ss|0|0|12|12|12"));
    else
        a.setPrtMsg(QStringLiteral("YYYY年MM月DD日|星期|hh:mm:ss|0|0|12|12|12"));
    // Keeps the date and time slots only where they were present and ends with a single 0:
    // "YYYY年MM月DD日|-1|hh:mm:ss|0|0|12|12|12" becomes "YY.MM.DD|-1|hh:mm|0", dropping every field
    // after the third.
    if (a.width() > room.canvas.width()) {
        // too wide for the screen: the short date and time forms
        const QStringList p = a.PrtMsg().split(u'|');
        a.setPrtMsg((p.value(0) == QLatin1String("-1") ? QStringLiteral("-1") : QStringLiteral("YY.MM.DD")) + u'|'
                    + p.value(1) + u'|'
                    + (p.value(2) == QLatin1String("-1") ? QStringLiteral("-1") : QStringLiteral("hh:mm"))
                    + QStringLiteral("|0"));
    }
}

void animationDefaults(ucLed &a, const Room &room)
{
    a.setCtrlStyle(KindAnimation);
    setHeight(a, fittedHeight(room, 80));
    setWidth(a, fittedWidth(room, 80));
    a.setIsFX(true);
    a.setxh(false);
    noBorder(a);
}

void timerDefaults(ucLed &a, const Room &room)
{
    a.setCtrlStyle(KindTimer);
    defaultFont(a, 16);
    // Only the rendered size of this sample matters: the area becomes as high and wide as it is in
    // the font set just above.
    const QString sample = QStringLiteral("  0天");
    setHeight(a, fittedHeight(room, a.TextHeight(sample)));
    setWidth(a, fittedWidth(room, a.TextWidth(sample)));
    noBorder(a);
    a.setPrtMsg(settings::formatTimer(settings::defaultTimer(zx::clock::now(), LanIndex)));
    a.setLoc(QString());
}

void lunarCalendarDefaults(ucLed &a, const Room &room)
{
    a.setCtrlStyle(KindLunar);
    defaultFont(a, 16);
    // Starts from the area's current size, fitted to the room like the other kinds.
    setHeight(a, fittedHeight(room, a.height()));
    setWidth(a, fittedWidth(room, a.width()));
    a.setPrtMsg(QStringLiteral("0|1|1"));
    noBorder(a);
}

void tableDefaults(ucLed &a, const Room &room)
{
    a.setCtrlStyle(KindTable);
    defaultFont(a, 16);
    setHeight(a, fittedHeight(room, 64));
    setWidth(a, fittedWidth(room, 200));
    a.setStretchPic(3);
    noBorder(a);
}

void richTextDefaults(ucLed &a, const Room &room)
{
    a.setCtrlStyle(KindRichText);
    defaultFont(a, 0);
    setHeight(a, fittedHeight(room, 64));
    setWidth(a, fittedWidth(room, 200));
    a.setStretchPic(0);
    noBorder(a);
    a.setSteppedDelay(0);
}

// The kind minus ContentKindFirst indexes the table, so its order must follow the kind numbers;
// the static_assert checks only the count. Kinds outside the content range give nullptr, which
// applyDefaults turns into no change.
KindDefaults kindDefaults(int kind)
{
    static constexpr KindDefaults table[] = {subtitleDefaults,     pictureDefaults,      analogClockDefaults,
                                             digitalClockDefaults, animationDefaults,    timerDefaults,
                                             lunarCalendarDefaults, tableDefaults,       richTextDefaults};
    static_assert(std::size(table) == ContentKindCount, "one set of defaults per content kind");
    return IsContentKind(kind) ? table[kind - ContentKindFirst] : nullptr;
}

void applyDefaults(ucLed &area, int kind, const Room &room)
{
    if (KindDefaults f = kindDefaults(kind))
        f(area, room);
}

// Changes only subtitle, lunar, digital clock, analog clock and timer areas. An analog clock has
// every "12" replaced, so dialDefaults becomes "14|14|14|14|14|2|3|2|2|0|0|0"; the digital clock
// replaces only "12|12|12" and the timer only "|12|12|".
void applyColourModeDefaults(ucLed &a)
{
    const int k = a.CtrlStyle();
    QString t = a.PrtMsg();
    if (k == KindSubtitle || k == KindLunar)
        a.setForeColor(0x00FFFF);
    else if (k == KindDigitalClock)
        a.setPrtMsg(t.replace(QStringLiteral("12|12|12"), QStringLiteral("14|14|14")));
    else if (k == KindAnalogClock)
        a.setPrtMsg(t.replace(QStringLiteral("12"), QStringLiteral("14")));
    else if (k == KindTimer)
        a.setPrtMsg(t.replace(QStringLiteral("|12|12|"), QStringLiteral("|14|14|")));
}

// ---- copies -------------------------------------------------------------------

void copyProperties(ucLed &S, ucLed &D)
{
    // A subtitle destination first loses all its messages, from the last down, so the source's
    // list replaces them rather than joining them.
    if (D.CtrlStyle() == KindSubtitle)
        for (int m = int(D.GetstrMsgs().size()) - 1; m >= 0; --m)
            D.DelMsg(qint16(m));
    D.setCtrlStyle(S.CtrlStyle());
    auto fonts = [&]() {
        D.setFontBold(S.FontBold());
        D.setFontItalic(S.FontItalic());
        D.setFontName(S.FontName());
        D.setFontSize(S.FontSize());
        D.setFontUnderLine(S.FontUnderLine());
        D.setForeColor(S.ForeColor());
    };
    // For a subtitle source the first message goes to PrtMsg and the rest are added. S is switched
    // to each message before the font values are read, so D ends with the values S holds after its
    // last message.
    if (S.CtrlStyle() == KindSubtitle) {
        const QStringList msgs = S.GetstrMsgs();
        for (int m = 0; m < msgs.size(); ++m) {
            if (m == 0)
                D.setPrtMsg(msgs[0]);
            else
                D.AddMsg(msgs[m]);
            S.ShowMsg(qint16(m), false);
            fonts();
        }
    } else {
        D.setPrtMsg(S.PrtMsg());
        fonts();
    }
    D.setDialStyle(S.DialStyle());
    D.setDZData(S.DZData());
    D.setHasHB(S.HasHB());
    D.setHBG(S.HBG());
    D.setHBStyle(S.HBStyle());
    D.setHBYS(S.HBYS());
    D.resize(S.width(), S.height());
    D.setIsFX(S.IsFX());
    // Size and horizontal position follow S; D keeps its own vertical position.
    D.move(S.x(), D.y());
    D.setLeftMargin(S.LeftMargin());
    D.setLoc(S.Loc());
    D.setTmpFileLoc(S.TmpFileLoc());
    D.setTmpFileMsg(S.TmpFileMsg());
    D.setRightMargin(S.RightMargin());
    D.setSingleCenter(S.SingleCenter());
    D.setSpeedOfEnter(S.SpeedOfEnter());
    D.setSpeedOfExit(S.SpeedOfExit());
    D.setSteppedDelay(S.SteppedDelay());
    D.setStretchPic(S.StretchPic());
    D.setStyleOfEnter(S.StyleOfEnter());
    D.setStyleOfExit(S.StyleOfExit());
    D.setStyleOfShow(S.StyleOfShow());
    D.setTimeOfShow(S.TimeOfShow());
    D.setxh(S.xh());
}

namespace {

// The extension a duplicate keeps: that of the source, or, for a copy-buffer
// duplicate ("x.jpg.cpy"), the one before ".cpy".
QString duplicateExtension(const QString &path)
{
    // Example: "x.jpg.cpy" and "x.jpg" both give "jpg"; a name without a dot gives an empty
    // string.
    QString name = projectfile::fileNamePart(path);
    if (name.endsWith(QLatin1String(".cpy"), Qt::CaseInsensitive))
        name.chop(4);
    const int dot = int(name.lastIndexOf(u'.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Blank paths are never files; backslashes become slashes before the check, on a copy so the
// caller's text is kept.
bool isFile(const QString &p)
{
    QString l = p;
    return !p.trimmed().isEmpty() && QFileInfo(l.replace(u'\\', u'/')).isFile();
}

} // namespace

// After copyProperties, D is pointed at fresh duplicates of S's media, so the two areas share no
// file. serial is passed by reference and only grows, so running numbers stay distinct across
// calls with one stamp.
void copyArea(ucLed &S, ucLed &D, bool toBuffer, const QString &stamp, int &serial,
              RichTextRenderer *richText)
{
    copyProperties(S, D);
    // Media: every copy gets files of its own, named by the time stamp; a
    // name taken already gets a running number.
    auto duplicate = [&](const QString &source, const QString &position) {
        QString src = source;
        src.replace(u'\\', u'/');
        const QFileInfo fi(src);
        // Example: source "d/x.jpg.cpy", stamp "T" and position "2" without toBuffer give d/ +
        // EncodedFileName("T2") + ".jpg"; with toBuffer the tail is ".jpg.cpy". A taken name
        // retries with "_" and the next serial.
        const QString tail = u'.' + duplicateExtension(src) + (toBuffer ? QStringLiteral(".cpy") : QString());
        QString target = fi.absolutePath() + u'/' + EncodedFileName(stamp + position) + tail;
        while (QFile::exists(target))
            target = fi.absolutePath() + u'/' + EncodedFileName(stamp + position + u'_' + QString::number(++serial)) + tail;
        if (files::copyToNewFile(fi.absoluteFilePath(), target))
            raise(ErrPermissionDenied, source + QStringLiteral(" -> ") + target);
        return target;
    };
    const int k = S.CtrlStyle();
    // A Loc that is not an existing file is left as copyProperties set it.
    if (KindHas(k, &ContentKindInfo::picturePage) && isFile(S.Loc()))
        D.setLoc(duplicate(S.Loc(), QString()));
    // Each rich-text page is a '|'-separated path; pages that are files are duplicated under their
    // index, and other entries do not reach D's message.
    if (k == KindRichText) {
        QStringList pages;
        const QStringList src = S.PrtMsg().split(u'|');
        for (int p = 0; p < src.size(); ++p)
            if (isFile(src[p]))
                pages << duplicate(src[p], QString::number(p));
        D.setPrtMsg(pages.join(u'|'));
        // a copy without pictures renders its own text into its own pictures
        if (pages.isEmpty() && !toBuffer && isFile(D.Loc()) && richText)
            richText->render(D);
    }
    // A table's message is a single file path, duplicated only when that file exists.
    if (k == KindTable && isFile(S.PrtMsg()))
        D.setPrtMsg(duplicate(S.PrtMsg(), QString()));
}

} // namespace zx::areas
