#pragma once
// What the relay send windows need of the main window: the check and layout
// of the adaptive template (512 x 64) and the packing of the project with its
// media files into one archive (and the unpacking of a received one).
#include <QString>
#include <QStringList>
#include <QVector>

#include "app/ContentKind.h"
#include "app/globals.h"

namespace zx {

// One area as the template check sees it (kind 1 subtitle, 3 analog clock,
// 4 digital clock, others refused).
struct TemplateArea {
    qint16 kind = 0;
    int left = 0, top = 0, width = 0, height = 0;
    QString prtMsg;
};
// The current screen: found (it has a tree node), its programs with the
// areas of each. CanAdpGPRS changes the areas and the screen size in place,
// and the size in `record`, the screen's record.
struct TemplateScreen {
    bool found = true;
    QVector<QVector<TemplateArea *>> programs;
    qint32 width = 0, height = 0;
};
bool CanAdpGPRS(TemplateScreen &screen, ScreenRecord &record);

// One area's media as the packer sees it.
struct PackArea {
    qint16 kind = 0;
    QString loc;
    QString prtMsg;
};
// bz 0 packs ProjectPath and the media of the areas into ProjectPath + "7z";
// any other bz unpacks strPrj into Project/TMP/GPRSDataFile. True when the
// archiver ran and succeeded.
bool C_And_Dec_Prj(qint16 bz, const QString &strPrj, const QVector<PackArea> &areas = {});

namespace comm {
// The archiver program: key Archiver of section Comm, else 7z, 7zz or 7za on the PATH.
QString archiverPath();
} // namespace comm

} // namespace zx
