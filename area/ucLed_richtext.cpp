// Rich-text pages of an area: rendering the area's document into its
// pictures and keeping a temporary bitmap of the result under Project/TMP.
#include "app/errorlog.h"
#include "area/areaservices.h"
#include "area/richtext.h"
#include "area/ucLed.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/programfolder.h"
#include "platform/rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

using namespace zx;

namespace {

QString tmpFolder() { return folder::inProgramFolder(QStringLiteral("Project/TMP")); }

} // namespace

// Only a path that this area recorded in m_createdTmp on creation counts, and only while its
// absolute folder is still Project/TMP itself, not a subfolder.
bool ucLed::ownsTempFile(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QString canon = QFileInfo(path).absoluteFilePath();
    if (!m_createdTmp.contains(canon))
        return false;
    // and it still lies directly in Project/TMP
    return QFileInfo(canon).absolutePath() == QFileInfo(tmpFolder()).absoluteFilePath();
}

void ucLed::saveRenderedPage(QStringList &list)
{
    QDir().mkpath(tmpFolder());
    // The stamp uses the C locale, so month names do not depend on the system language.
    const QString stamp = QLocale::c().toString(clock::now(), QStringLiteral("yyyyMMMddHHmmss"));
    for (int attempt = 0; attempt < 50; ++attempt) {
        // rnd lies in 1..1000; with the timestamp it gives up to 50 tries at a name that does not
        // yet exist.
        const int rnd = int(QRandomGenerator::global()->generateDouble() * 1000) + 1;
        const QString name = area::EncodedFileName(QStringLiteral("txtPic") + stamp + QString::number(rnd))
                             + QStringLiteral(".bmp");
        const QString path = tmpFolder() + u'/' + name;
        QFile f(path);
        // exclusive creation: an existing file is never overwritten
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        // A failed save removes the half-written file and leaves the list unchanged.
        if (!pText.image().save(&f, "BMP")) {
            f.close();
            f.remove();
            lastError = ErrorDescription(RuntimeError(ErrPermissionDenied, path));
            return;
        }
        f.close();
        const QString canon = QFileInfo(path).absoluteFilePath();
        m_createdTmp << canon;
        // The last entry of list receives the path and a new empty entry follows: {""} becomes
        // {path, ""}, which PrintToPic joins as "path," and trims to "path".
        if (list.isEmpty())
            list << QString();
        list.last() = canon;
        list << QString();
        return;
    }
    lastError = ErrorDescription(RuntimeError(ErrFileAccess, tmpFolder())); // no free name there
}

void ucLed::PrintToPic(qint16 prtAll)
{
    if (!QFileInfo::exists(m_loc))
        return;
    // The document is held in txt(); a missing m_loc returns quietly with the old pictures, while
    // an unreadable one empties them.
    if (!txt().LoadFile(m_loc)) {
        // a damaged document: the area shows empty, the reason is kept
        lastError = ErrorDescription(RuntimeError(ErrInvalidArgument, m_loc));
        pText.clear();
        pCache.clear();
        return;
    }
    // A document of one character or less, or font size 0, renders nothing and keeps the previous
    // pictures and m_prtMsg.
    if (txt().Length() <= 1 || m_fontSize == 0)
        return;
    const int W = width(), H = height();
    // The text width is the area width minus both margins and the border on both sides; prtAll -1
    // asks RenderRichText for the whole document.
    RenderRichText(txt(), prtAll == -1 ? 1 : 0, pCache, pText, W - m_leftMargin - m_rightMargin - 2 * m_hbh,
                   H - 2 * m_hbh, m_hbh + m_leftMargin, m_hbh + m_rightMargin, m_hbh, IsUpDown());
    if (pCache.width() == 16383)
        pCache.setWidth(16376);
    const qint32 e = StyleOfEnter();
    // Entrance style 16, or 15 with a full render taller than the area, reflows stacked pages side
    // by side: pText 96 high with H 32 gives 3 pages in a 3*W-wide strip.
    if (((e == 15 && prtAll == -1 && pText.height() > H) || e == 16) && H > 0 && W > 0) {
        pCache.clear();
        const int n = pText.height() / H;
        int cw = W * n;
        if (cw == 16383)
            cw = 16376;
        pCache.resize(cw, H);
        pCache.clear();
        for (int k = 0; k < pCache.width() / W; ++k)
            gdi::stretchBlt(pCache.image(), QRect(k * W, 0, W, H), pText.image(), QRect(0, H * k, W, H));
        pText.clear();
        pText.resize(pCache.width(), pCache.height());
        gdi::paint(pText.image(), pCache.image(), 0, 0);
    }
    // only a temporary bitmap this area wrote itself is ever deleted
    if (ownsTempFile(m_prtMsg) && QFileInfo::exists(m_prtMsg)) {
        QFile::remove(m_prtMsg);
        m_createdTmp.removeAll(QFileInfo(m_prtMsg).absoluteFilePath());
    }
    QStringList list{QString()};
    saveRenderedPage(list);
    QString joined = list.join(u',');
    while (joined.endsWith(u','))
        joined.chop(1);
    if (joined.startsWith(u','))
        joined.remove(0, 1);
    m_prtMsg = joined;
}

void ucLed::PrintREPic(const QString &ss)
{
    // While data is built or the program plays, the document is always rendered again rather than
    // loaded from a saved page.
    if (dataBuild != 0 || Play()) {
        PrintToPic(-1);
        return;
    }
    if (ss.isEmpty()) {
        PrintToPic(0);
    } else if (QFileInfo::exists(ss)) {
        const QImage img = gdi::loadPicture(ss);
        if (img.isNull()) {
            lastError = PictureRefusal(ss, ss);
        } else {
            pCache.setPicture(img);
            pText.resize(pCache.width(), pCache.height());
            gdi::paint(pText.image(), pCache.picture(), 0, 0);
        }
    }
    BlitToSkin();
}
