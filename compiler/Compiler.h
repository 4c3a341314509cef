#pragma once
// Compiling the current screen into a program image (MakeNewData for every
// card type but 17, MakeBAData for card type 17), the memory estimate
// CountMem and the pre-send checks CheckProgram.
//
// The compile reads the project: it walks the tree, copies the screen's card
// settings into each area and asks it for its bytes. It never shows, hides,
// moves or resizes an area; where an area must take a new place (a frame
// entry of card type 17 snapped to whole bytes) it asks the host. It reaches
// the project through CompilerHost, which ModelCompilerHost answers from the
// project model; tests implement it over a plain tree and areas. An area's
// bytes come from the area-data builders (areadata/), or from the source a
// test hands the host in their place.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QRect>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

class TreeView;
class TreeNode;
class ucLed;

namespace zx {

class AreaDataSource;
class ProjectModel;

// What a compile hands back: the image, or why there is none.
struct CompileResult {
    bool ok = false;
    // Card type 17 only: the screen does not fit the card's memory (the
    // message has been shown, the links closed where the compile does so).
    bool refused = false;
    QByteArray image;
    int errNumber = 0;      // run-time error number of a failed compile
    QString error;          // its description, in the user's language
    explicit operator bool() const { return ok; }
};

class CompilerHost {
public:
    virtual ~CompilerHost() = default;
    // The project whose current screen is compiled: its screens, programs
    // and current screen.
    virtual ProjectModel &project() = 0;
    // The project's program tree (ProjectModel::tree).
    virtual TreeView &tree() = 0;
    // The area at an index of the project's areas (ProjectModel::areas),
    // nothing when no area is loaded there.
    virtual ucLed *area(int index) = 0;
    virtual int areaUpperBound() = 0;
    // Makes the node the project's selection (the tree's selected node, the
    // current screen and program, the selected area); nothing on screen
    // follows it while the compile runs.
    virtual void select(TreeNode *node) = 0;
    // Makes `area` the project's selected area (nothing on screen follows).
    virtual void setSelectedArea(ucLed *area) = 0;
    // Gives area `index` a new place and size (canvas pixels).
    virtual void placeArea(int index, const QRect &place) = 0;
    // The areas of a program node by element number, in program order.
    virtual QVector<int> areasOf(const TreeNode *programNode) = 0;
    // The hidden background area BK.
    virtual ucLed &backgroundArea() = 0;
    // Size of the compiled screen in pixels (its record's, never a widget's).
    virtual int canvasWidth() = 0;
    virtual int canvasHeight() = 0;
    // The live-check setting of the main window.
    virtual bool liveChecks() = 0;
    // Progress picture psv.
    virtual void progress(double percent) { Q_UNUSED(percent); }
    virtual void hideProgress() {}
    // Lets waiting window messages run.
    virtual void doEvents() {}
    // The first pair of overlapping areas of the current screen, as a text
    // naming them; empty when none overlap.
    virtual QString FindOverlap() = 0;
    // Makes the first program that cannot end by itself (no subtitle,
    // picture, animation, table or rich-text area) and is not yet of fixed
    // length a fixed-length program, and names its key; empty when none is.
    virtual QString fixPlayTypes() = 0;
    // The screen whose program holds area `areaIndex`.
    virtual int screenOfArea(int areaIndex) = 0;
    // An information message box.
    virtual void information(const QString &text) = 0;
    // The status bar's fourth panel; colour code "R" shows red.
    virtual void statusText(const QString &text, const QString &colour) { Q_UNUSED(text); Q_UNUSED(colour); }
    // The please-wait panel sv and the mouse pointer.
    virtual void hideWait() {}
    virtual void resetPointer() {}
    // Memory of a card type in megabytes (the card-capability file; the
    // editor's host reads it, none is known here).
    virtual double romSize(int cardType) { Q_UNUSED(cardType); return 0.0; }
    // Closes the serial port and the socket of the current link.
    virtual void closeLinks() {}
    // Text of a slot of the UI text table in the current language.
    virtual QString text(int slot);
    // Local time written into the ordinary image's trailer.
    virtual QDateTime now();
    // A compile (MakeNewData, MakeBAData) or the check CheckProgram has
    // ended, failed or not: called once at its end, so that the owner can
    // show what it selected.
    virtual void compileEnded() {}

    // What turns an area into its bytes and its estimate: the area-data
    // builders, unless another source was handed in (nullptr: the builders
    // again; the caller keeps it alive while it is handed in).
    AreaDataSource &areaData();
    void setAreaData(AreaDataSource *source) { m_areaData = source; }

private:
    AreaDataSource *m_areaData = nullptr;
};

// Compiles the current screen of host.project() into a NewDataImage.
CompileResult MakeNewData(CompilerHost &host);
// Compiles the current screen into a BADataImage, refusing a screen that
// exceeds the card's memory.
CompileResult MakeBAData(CompilerHost &host);
// Estimated bytes of the whole current screen (idx -1) or of one area;
// empty while live checks are off and no send is running.
std::optional<qint32> CountMem(CompilerHost &host, int idx);
// The estimate of the whole current screen as CountMem(host, -1) gives it,
// kept from call to call so that a change recounts only the areas it
// touched: the owner marks each area that changed or was added and forgets
// each one removed; the whole screen is counted again after reset(), on
// another screen, when the screen's card or colour values change, and
// always on a card with a fixed layout (17, 80).
class MemoryTally {
public:
    std::optional<qint32> screenTotal(CompilerHost &host);
    void mark(int index);
    void forget(int index);
    void reset();

private:
    bool m_valid = false;
    QVector<qint32> m_key;
    QHash<int, qint64> m_bytes;
    QSet<int> m_pending;
};

// Tidies the project and checks it before a send: 0 when nothing was found,
// -1 when a problem was reported.
qint16 CheckProgram(CompilerHost &host);

} // namespace zx
