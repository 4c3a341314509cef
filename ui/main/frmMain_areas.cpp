// What the clock panel shows of a stored analog clock, and the project's
// media folders; new areas and copies are the area commands'
// (ui/main/AreaCommands.h).
#include "ui/main/frmMain.h"

#include "app/mdMain.h"
#include "area/ucLed.h"
#include "platform/programfolder.h"
#include "project/MediaFiles.h"

using namespace zx;

namespace {

QString imgFolder() { return folder::inProgramFolder(QStringLiteral("Project/IMG")); }
QString tmpFolder() { return folder::inProgramFolder(QStringLiteral("Project/TMP")); }

} // namespace

frmMain::DialPanel frmMain::DialPanelOf(const ucLed *area, const QString &dial)
{
    DialPanel p;
    if (area) {
        p.fontName = area->FontName();
        p.fontSize = QString::number(area->FontSize());
        p.bold = area->FontBold() ? 1 : 0;
        p.italic = area->FontItalic() ? 1 : 0;
        p.underline = area->FontUnderLine() ? 1 : 0;
    }
    // A segment or item that a damaged text lacks reads as empty (0).
    const QStringList seg = dial.split(u'|');
    const QStringList d0 = seg.value(0).split(u','), d1 = seg.value(1).split(u','), d2 = seg.value(2).split(u',');
    p.fixedOn = ToInt(d0.value(0));
    p.fixedText = d0.value(1);
    p.dateOn = ToInt(d1.value(0));
    p.dateFormat = d1.value(1);
    p.dateFormat.replace(QStringLiteral("\\/"), QStringLiteral("/"));
    p.weekOn = ToInt(d2.value(0));
    p.weekStyle = d2.value(1) == QString::fromUtf8("星期") ? 0 : 1;
    return p;
}

// ---- media ----------------------------------------------------------------------
QString frmMain::CopyFileEx(const QString &strName)
{
    return zx::media::keepInProjectFolders(strName, imgFolder(), tmpFolder());
}
