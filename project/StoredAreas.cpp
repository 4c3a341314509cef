#include "project/StoredAreas.h"

#include "app/colors.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/mdMain.h"
#include "app/loadtexts.h"
#include "app/mdlLan.h"
#include "area/settingsstrings.h"
#include "area/ucLed.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/picturefault.h"
#include "platform/programfolder.h"
#include "project/AreaRecord.h"
#include "project/MediaFiles.h"
#include "project/ProjectFile.h"
#include "project/RichTextRenderer.h"
#include "project/SaveMedia.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <utility>

namespace zx::areas {

namespace pf = zx::projectfile;

namespace {

// The path in Project/TMP of a stored media name, the file kept in both
// working folders (the files holding the bytes of one in Project/IMG noted
// where the room says); "" when it is found nowhere. A copy that fails (a
// full disk) is reported with the system's reason, a name that is no
// regular file (a FIFO, a device) as such, unread; `unmade` (optional)
// tells that the working copy is not there for that reason: the reader
// then adds no line of its own about the file.
QString keptMedia(const QString &name, const StoredRoom &w, bool *unmade = nullptr)
{
    zx::media::CopiedFn noted;
    if (w.placed)
        noted = [record = w.placed](const QString &file, const QString &copy) { record->placed(file, copy); };
    const auto failed = [&w](const QString &file, const QString &copy, const files::Fault &why) {
        if (why.code == files::NotRegularFile && why.file == file)
            w.report << Text(ptext::MediaNotRegular).arg(QDir::toNativeSeparators(file));
        else
            w.report << Text(ptext::MediaCopyFailed)
                            .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(copy),
                                 ErrorNumberText(errorNumberOfSystemCode(why.code)));
    };
    const int before = int(w.report.size());
    const QString kept = zx::media::keepInProjectFolders(name, folder::inProgramFolder(QStringLiteral("Project/IMG")),
                                                         folder::inProgramFolder(QStringLiteral("Project/TMP")), noted, failed);
    if (unmade)
        *unmade = w.report.size() > before && (kept.isEmpty() || !QFileInfo::exists(kept));
    return kept;
}

void storedSize(ucLed &a, const AreaRecord &v)
{
    a.resize(a.width(), std::max(0, int(v.CH)));
    a.resize(std::max(0, int(v.CW)), a.height());
}
void storedBorder(ucLed &a, const AreaRecord &v)
{
    a.setHasHB(v.CHB);
    a.setHBYS(v.CHBYS);
    a.setHBStyle(v.CHBYD);
}
void storedFontStyle(ucLed &a, const AreaRecord &v)
{
    a.setFontBold(v.CFB);
    a.setFontItalic(v.CFI);
    a.setFontUnderLine(v.CFU);
}
void storedTextFont(ucLed &a, const AreaRecord &v)
{
    a.setFontSize(v.CFS);
    a.setFontName(FontOrDefault(v.CFN));
    a.setForeColor(ColorCodeToRgb(qint16(v.CFC)));
}
// The font of a timer or lunar calendar whose stored size is set next, given
// without the measures of its settings: each would size the area to its text
// in a font only half set (the stored size in the default face, say), and
// the stored size replaces that size whatever it was.
void storedTextFontBeforeSize(ucLed &a, const AreaRecord &v)
{
    const qint16 refresh = std::exchange(a.bRefresh, qint16(0));
    storedTextFont(a, v);
    a.bRefresh = refresh;
}

// A subtitle's messages are elements of their own in the file: the content
// text names them ("<key>|<count>").
void readSubtitle(ucLed &a, const AreaRecord &v, const StoredRoom &w)
{
    if (!w.doc.ok())
        zx::raiseTold(ErrFileNotFound, Text(ptext::ProjectFileUnreadableAgain));
    const QStringList parts = v.CTXT.split(u'|');
    const QString k = parts.value(0);
    int count = 0;
    if (parts.size() < 2 || !pf::readI2(parts[1]))
        w.report << Text(ptext::SubtitleCountMissing).arg(pf::shownValue(k), pf::shownValue(v.CTXT));
    else
        count = std::max<int>(0, *pf::readI2(parts[1]));
    a.setCtrlStyle(KindSubtitle);
    // Many messages may each hold damaged values: the first few lines are
    // reported, the others counted.
    pf::ValueLines messageLines(w.report, QString());
    QStringList faults;
    for (int m = 0; m < count; ++m) {
        faults.clear();
        const AreaRecord msg = pf::readMessage(w.doc, k, m, faults);
        for (const QString &line : std::as_const(faults))
            if (messageLines.take())
                w.report << line;
        if (m > 0)
            a.AddMsg(msg.CTXT);
        a.ShowMsg(qint16(m), false);
        a.setPrtMsg(pf::decodeSpaces(msg.CTXT));
        a.setFontSize(msg.CFS);
        a.setFontName(FontOrDefault(msg.CFN));
        a.setForeColor(ColorCodeToRgb(qint16(msg.CFC)));
        storedFontStyle(a, msg);
        a.setStyleOfEnter(msg.CSTOE);
        a.setSpeedOfEnter(msg.CSPOE);
        a.setStyleOfShow(msg.CSTOS);
        a.setTimeOfShow(msg.CTOS);
        a.setStyleOfExit(msg.CSTOEX);
        a.setSpeedOfExit(msg.CSPOEX);
        storedBorder(a, msg);
        a.setSingleCenter(msg.CSC ? -1 : 0);
    }
    messageLines.finish();
    a.resize(std::max(0, int(v.CW)), a.height());
    a.resize(a.width(), std::max(0, int(v.CH)));
    a.ShowMsg(0);
}

void readPicture(ucLed &a, const AreaRecord &v, const StoredRoom &w)
{
    a.setCtrlStyle(KindPicture);
    storedSize(a, v);
    a.setIsFX(v.CFX);
    a.setStretchPic(v.CSTRETCH);
    a.setxh(v.CXH);
    storedBorder(a, v);
    bool unmade = false;
    const QString p = keptMedia(v.CLOC, w, &unmade);
    if (!p.isEmpty()) {
        try {
            a.LoadPic(p);
        } catch (const RuntimeError &) {
            if (!unmade)
                w.report << PictureRefusal(v.CLOC, p);
            // Still its picture: kept with the project, saved under its name.
            a.setLoc(p);
        }
    } else if (!v.CLOC.isEmpty()) {
        if (!unmade)
            w.report << Text(ptext::PictureMissing).arg(pf::shownValue(v.CLOC));
        a.setLoc(v.CLOC); // kept as written, saved back unchanged
    }
}

void readAnalogClock(ucLed &a, const AreaRecord &v, const StoredRoom &w)
{
    a.setCtrlStyle(KindAnalogClock);
    if (w.room.fixedLayout) {
        const int ch = w.room.canvas.height();
        a.resize(a.width(), std::max(0, ch));
        a.resize(std::max(0, ch), a.height());
    } else {
        storedSize(a, v);
    }
    storedBorder(a, v);
    a.setLoc(v.CLOC);
    if (files::isNotRegular(v.CLOC.trimmed()))
        w.report << Text(ptext::MediaNotRegular).arg(QDir::toNativeSeparators(v.CLOC.trimmed()));
    else if (!v.CLOC.trimmed().isEmpty() && !QFileInfo(v.CLOC.trimmed()).isFile())
        w.report << Text(ptext::DialPictureMissing).arg(pf::shownValue(v.CLOC));
    QString dial = v.CTXT;
    const int items = int(dial.split(u'|').size());
    if (items == 9)
        dial += QStringLiteral("|0");
    else if (items < 9 || dial.isEmpty())
        dial = QStringLiteral("12|12|12|12|12|2|3|2|2|0|0|0");
    a.setFontName(FontOrDefault(v.CFN));
    a.setFontSize(v.CFS);
    storedFontStyle(a, v);
    a.setPrtMsg(dial);
    // A short or damaged dial text is completed with the defaults.
    a.setDialStyle(zx::settings::formatDialText(zx::settings::parseDialText(v.CDIAL)));
}

void readDigitalClock(ucLed &a, const AreaRecord &v, const StoredRoom &w)
{
    storedTextFont(a, v);
    a.setCtrlStyle(KindDigitalClock);
    storedBorder(a, v);
    if (w.room.fixedLayout) {
        // as high as the screen; too wide for it: the short date and time forms
        const int cw = w.room.canvas.width(), ch = w.room.canvas.height();
        a.resize(a.width(), std::max(0, ch));
        a.resize(std::max(0, int(v.CW)), a.height());
        a.setPrtMsg(zx::settings::formatDigitalClock(zx::settings::parseDigitalClock(v.CTXT)));
        if (a.width() > cw) {
            const QStringList p = a.PrtMsg().split(u'|');
            a.setPrtMsg((p.value(0) == QLatin1String("-1") ? QStringLiteral("-1") : QStringLiteral("YY.MM.DD"))
                        + u'|' + p.value(1) + u'|'
                        + (p.value(2) == QLatin1String("-1") ? QStringLiteral("-1") : QStringLiteral("hh:mm"))
                        + QStringLiteral("|0"));
        }
    } else {
        storedSize(a, v);
        a.setPrtMsg(zx::settings::formatDigitalClock(zx::settings::parseDigitalClock(v.CTXT)));
    }
    storedFontStyle(a, v);
}

void readAnimation(ucLed &a, const AreaRecord &v, const StoredRoom &w)
{
    a.setCtrlStyle(KindAnimation);
    storedSize(a, v);
    a.setIsFX(v.CFX);
    a.setxh(v.CXH);
    storedBorder(a, v);
    bool unmade = false;
    const QString p = keptMedia(v.CLOC, w, &unmade);
    a.LoadAnimatedGIF_File(p);
    if (p.isEmpty() && !v.CLOC.isEmpty()) {
        if (!unmade)
            w.report << Text(ptext::AnimationMissing).arg(pf::shownValue(v.CLOC));
        a.setLoc(v.CLOC);
    }
    a.setSteppedDelay(v.CTL);
}

void readTimer(ucLed &a, const AreaRecord &v, const StoredRoom &)
{
    a.setCtrlStyle(KindTimer);
    storedTextFontBeforeSize(a, v);
    storedSize(a, v);
    storedBorder(a, v);
    // A stored timer is read in every form it was ever written and
    // completed with the defaults of a new one.
    a.setPrtMsg(zx::settings::formatTimer(
        zx::settings::parseTimer(v.CTXT, zx::settings::defaultTimer(zx::clock::now(), LanIndex))));
    a.setLoc(v.CLOC);
    storedFontStyle(a, v);
}

void readLunarCalendar(ucLed &a, const AreaRecord &v, const StoredRoom &)
{
    a.setCtrlStyle(KindLunar);
    storedTextFontBeforeSize(a, v);
    storedSize(a, v);
    a.setPrtMsg(zx::settings::formatLunar(zx::settings::parseLunar(v.CTXT)));
    storedBorder(a, v);
    storedFontStyle(a, v);
}

void readTable(ucLed &a, const AreaRecord &v, const StoredRoom &w)
{
    a.setCtrlStyle(KindTable);
    storedTextFont(a, v);
    storedSize(a, v);
    a.setStretchPic(v.CSTRETCH);
    storedBorder(a, v);
    bool pictureUnmade = false, fileUnmade = false;
    const QString P = keptMedia(v.CTXT, w, &pictureUnmade);
    const QString G = keptMedia(v.CLOC, w, &fileUnmade);
    storedFontStyle(a, v);
    if (!G.isEmpty() && (fileUnmade || QFile::exists(G))) {
        a.setLoc(G);
    } else if (!v.CLOC.isEmpty()) {
        if (!fileUnmade)
            w.report << Text(ptext::TableFileMissing).arg(pf::shownValue(v.CLOC));
        a.setLoc(v.CLOC);
    }
    if (!P.isEmpty() && (pictureUnmade || QFile::exists(P))) {
        try {
            a.LoadPic(P);
        } catch (const RuntimeError &) {
            if (!pictureUnmade)
                w.report << PictureRefusal(v.CTXT, P);
            // Still the table's picture: kept with the project, saved under its name.
            a.setPrtMsg(P);
        }
    } else if (!v.CTXT.isEmpty()) {
        if (!pictureUnmade)
            w.report << Text(ptext::TablePictureMissing).arg(pf::shownValue(v.CTXT));
        a.setPrtMsg(v.CTXT);
    }
}

void readRichText(ucLed &a, const AreaRecord &v, const StoredRoom &w)
{
    a.setCtrlStyle(KindRichText);
    storedTextFont(a, v);
    storedSize(a, v);
    a.setStretchPic(0);
    storedBorder(a, v);
    a.setSteppedDelay(v.CTL);
    bool unmade = false;
    const QString R = keptMedia(v.CLOC, w, &unmade);
    if (!R.isEmpty() && (unmade || QFile::exists(R))) {
        a.setTmpFileLoc(R);
        a.setLoc(R);
    } else if (!v.CLOC.isEmpty()) {
        if (!unmade)
            w.report << Text(ptext::RichTextFileMissing).arg(pf::shownValue(v.CLOC));
        a.setTmpFileLoc(v.CLOC);
        a.setLoc(v.CLOC);
    }
    // The page list may name a missing page as often as the file is long.
    QString L;
    pf::ValueLines missingPages(w.report, QString());
    for (const QString &item : v.CTXT.split(u'|')) {
        bool pageUnmade = false;
        QString page = keptMedia(item, w, &pageUnmade);
        if (page.isEmpty() && !item.isEmpty()) {
            if (!pageUnmade && missingPages.take())
                w.report << Text(ptext::RichTextPageMissing).arg(pf::shownValue(item));
            page = item;
        }
        L += u'|' + page;
    }
    missingPages.finish();
    L = L.mid(1);
    if (!L.isEmpty()) {
        a.setTmpFileMsg(L);
        a.setPrtMsg(L);
    } else if (!a.Loc().isEmpty() && w.richText) {
        // stored without pictures: the text is rendered again
        w.richText->render(a);
    }
}

} // namespace

StoredReader storedReader(int kind)
{
    static constexpr StoredReader readers[] = {readSubtitle,  readPicture, readAnalogClock,   readDigitalClock,
                                               readAnimation, readTimer,   readLunarCalendar, readTable,
                                               readRichText};
    static_assert(std::size(readers) == ContentKindCount, "one reader per content kind");
    return IsContentKind(kind) ? readers[kind - ContentKindFirst] : nullptr;
}

void readStoredArea(ucLed &area, const AreaRecord &stored, const StoredRoom &where)
{
    if (StoredReader read = storedReader(stored.CT))
        read(area, stored, where);
}

} // namespace zx::areas
