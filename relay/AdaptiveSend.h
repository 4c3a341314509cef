#pragma once
// Adaptive-size sending of both relay send windows: one template screen (its
// programs hold one subtitle, or one subtitle and one clock) is laid out
// again for each relay module's size and panel settings, compiled, and sent
// to that module alone.
//
// The adaptation never touches the user's project: a session takes a snapshot
// of everything it changes (the screen record, the areas, the current screen
// and program) and puts it back when it ends, whatever the outcome. The
// editor's canvas is left alone: the compile reads the module's size from the
// screen record. The client-library window's project copy goes to a temporary
// folder and is packed there.
#include "comm/RelayHandOver.h"
#include "app/StatusView.h"
#include "compiler/Compiler.h"

#include <QByteArray>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

class ucLed;

namespace zx {
class ProjectModel;
struct ScreenRecord;
}

namespace zx::relay {

// ---- byte formats and texts ------------------------------------------------

// The file the legacy window sends (GPRSDATA): the image unchanged, then the
// local time (year / 100, year % 100, month, day, hour, minute, second,
// ms % 10, ms % 100) and one sum byte over every byte from offset 3 on.
QByteArray AdaptiveFile(const QByteArray &image, const QDateTime &localTime);

// A remark of at most 1000 ANSI bytes: a longer one keeps its first 999
// bytes, cut back to a character boundary, followed by ";".
QString CutRemark(const QString &remark);

// Digital clock settings for a clock h pixels high on a module w wide.
QString DigitalClockSettings(int h, int w);
// Analog clock settings with fields 0 to 4 set to "12".
QString AnalogClockSettings(const QString &prtMsg);
// The dial texts of an analog clock h pixels high: a shown text or date item
// whose font is larger than h / 4 gets that size.
QString AdaptDialStyle(const QString &dialStyle, int h);

// OE polarity, colour mode and data polarity that a scan code 0..5 brings.
struct PanelFlags {
    qint16 oe = 0, colours = 0, polarity = 0;
};
std::optional<PanelFlags> PanelOfScanCode(int scanCode);

// A module row of the legacy window as the adaptation reads it: card type
// name, width, height, OE, scan, colour mode, row order and data polarity.
struct LegacyModuleCells {
    QString model, width, height, oe, scan, colours, rowOrder, polarity;
};
// Applies the cells to a screen record (every field, the size included).
void ApplyLegacyCells(ScreenRecord &screen, const LegacyModuleCells &cells);

// Replaces the master (first) or slave (second) name of an attachment
// column "a|b" (a column without "|" counts as "-1|-1").
QString ReplaceSlotName(const QString &column, const QString &name, bool master);

// ---- the template ------------------------------------------------------------

// Checks the programs of the template screen: 0 when it can be sent, else the
// text slot of the refusal (279, 280, 281, 282, 276), or -1 when the screen
// has no size (the run ends without a message).
int CheckTemplate(const ProjectModel &model, int screen);

// Text of the remark that describes the programs of a screen (or the
// screen's own remark when it has one), cut to 1000 ANSI bytes.
QString ScreenRemark(const ProjectModel &model, int screen);

// ---- one module ------------------------------------------------------------

// What the adaptive send needs of the window it runs for. The main window
// implements it once for both relay windows; tests hand in their own.
class AdaptiveHost {
public:
    virtual ~AdaptiveHost() = default;
    // The project whose template screen is adapted (the main window's).
    virtual ProjectModel &model() = 0;
    // Compiles the current screen (the window's compile, with its progress).
    virtual CompileResult compile() = 0;
    // The window's status view: the information boxes of the send, and the
    // compile's progress box, taken away once the send has ended.
    virtual StatusView &status() = 0;
};

// What became of one module.
struct AdaptiveResult {
    enum Kind {
        Ready,   // the data is ready to go to the module
        Refused, // a message was shown; the run goes on with the next module
        Stopped  // the template has an unusable shape: the run stops here
    } kind = Stopped;
    bool uncheckRow = false; // the module's row loses its tick (no properties)
    QByteArray data;         // legacy: the file GPRSDATA; client library: the image
    QString archivePath;     // client library: the packed project copy
    QString remark;          // client library: the remark of the upload
    explicit operator bool() const { return kind == Ready; }
};

// The legacy window's module: the template adapted to the row's cells,
// compiled, with the time trailer (taken right after compiling).
AdaptiveResult MakeLegacyAdaptive(AdaptiveHost &host, const LegacyModuleCells &cells);

// The client-library window's module: the template adapted to the module's
// property text (card type|width|height|scan|row order), compiled, checked
// against the card's memory, the adapted project saved and packed in a
// temporary folder, and the remark built.
// widthText and heightText are the row's width and height columns.
AdaptiveResult MakeClientAdaptive(AdaptiveHost &host, const QString &widthText, const QString &heightText,
                            const QString &moduleProperties);

// The media of every area of the project, as the packer takes them.
QVector<PackArea> ProjectMedia(const ProjectModel &model);

// The folder that holds the last packed project copy (emptied at each run).
QString AdaptiveWorkFolder();

} // namespace zx::relay
