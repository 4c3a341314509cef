#pragma once
// The project model: the screens of the project (ScreenTable, 214 records,
// each with its program slots) and their remarks, the current screen and
// program, the project tree (the root, screens "R<n>", their programs and
// under each program its areas "m_<program>_<n>"; the model keeps each
// program's list of areas, the tree shows it), the areas of the project by
// element number (element 0 is the hidden template; a deleted area leaves
// nullptr), the three hidden areas (program background, border strips, copy
// buffer) and the selected area. Each model owns its own screens: two models
// share nothing.
//
// Selecting a node sets the selection and then emits selected(); the main
// window does its widget work (canvas, panels, menus) there. A compile
// selects through setSelection, which changes the model alone; the compiler
// reads the model, never the window.
//
// The screen-parameter window edits a copy of the screens
// (beginScreenEdit/editScreens); committing it replaces the screens and
// emits screensChanged(). While the copy is open, activeScreens() is the
// copy, so the card routines it starts read what the window shows.
//
// Code that needs the project is handed its model; there is no model of the
// process.
#include "app/ContentKind.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

#include "app/globals.h"
#include "project/ProjectLoadHost.h"
#include "project/SaveMedia.h"

class QDateTime;
class QWidget;
class TreeNode;
class TreeView;
class ucLed;

namespace zx {

struct AreaRecord;
namespace areas {
struct Room;
}
namespace projectfile {
class Document;
}

class ProjectModel : public QObject {
    Q_OBJECT
public:
    explicit ProjectModel(QObject *parent = nullptr);
    ~ProjectModel() override;

    // ---- screens, programs and the current ones -------------------------
    ScreenTable &screens() { return *m_screens; }
    const ScreenTable &screens() const { return *m_screens; }
    // Screen record n (0..213); raises a subscript error for another n.
    ScreenRecord &screen(int n);
    const ScreenRecord &screen(int n) const;
    // Erases every screen record and remark (the selection stays).
    void clearScreens();
    // The remark of screen n (key SCRRMK of the project file); a subscript
    // error for another n.
    QString remark(int n) const;
    void setRemark(int n, const QString &text);

    // The current screen (0..213). Setting another n raises a subscript
    // error and keeps the current one.
    qint16 currentScreen() const { return m_currentScreen; }
    void setCurrentScreen(int n);
    // The current program slot of the current screen. A screen without
    // programs keeps the slot of the screen before, so it may lie outside
    // this screen's table; a negative slot raises a subscript error.
    qint16 currentProgram() const { return m_currentProgram; }
    void setCurrentProgram(int slot);
    ScreenRecord &currentScreenRecord() { return screen(m_currentScreen); }
    const ScreenRecord &currentScreenRecord() const { return screen(m_currentScreen); }
    // The record of the current program, or nothing when the slot lies
    // outside the current screen's table.
    ProgramRecord *currentProgramRecord();
    const ProgramRecord *currentProgramRecord() const;

    // The screen-parameter window's working copy. beginScreenEdit copies the
    // screens (again when an edit is open already); commitScreenEdit copies
    // the working copy back and emits screensChanged(); endScreenEdit drops
    // it (a cancelled edit leaves the screens as they were). editScreens()
    // without an open edit raises an object error.
    void beginScreenEdit();
    bool screenEditOpen() const { return m_edit != nullptr; }
    ScreenTable &editScreens();
    void commitScreenEdit();
    void endScreenEdit();
    // The working copy while an edit is open, else the screens.
    ScreenTable &activeScreens() { return m_edit ? *m_edit : *m_screens; }

    // The tree, the canvas the areas sit on (one pixel per LED), the areas
    // and the hidden areas; made by create().
    TreeView *tree = nullptr;
    QWidget *canvas = nullptr;
    QVector<ucLed *> areas;
    ucLed *background = nullptr;
    ucLed *borderStrips = nullptr;
    ucLed *copyBuffer = nullptr;
    // The selected area, or nothing. select() and setSelection() set it from
    // a node; selectArea sets it alone (a press on an area, an area about to
    // go), without the tree and without the selected() signal.
    ucLed *selectedArea() const { return m_selectedArea; }
    void selectArea(ucLed *area) { m_selectedArea = area; }
    // Checks while editing (key RFRN of the settings): the memory estimate
    // is only worked out while this is on or a send runs.
    bool liveChecks = true;

    // Creates the tree with its root, the canvas, the template and the three
    // hidden areas, as children of `owner` (once; later calls do nothing).
    void create(QWidget *owner);
    bool created() const { return tree != nullptr; }

    // The areas of a program by element number, in the order they were
    // added: the model keeps this list and the tree shows it as the program's
    // children. Empty for a program without areas or an unknown key. Removing
    // nodes from the tree takes their areas and programs out of the lists.
    QVector<int> areasOf(const QString &programKey) const { return m_programAreas.value(programKey); }
    QVector<int> areasOf(const TreeNode *programNode) const;

    // Element i holds a live area.
    bool isArea(int i) const { return i >= 1 && i < areas.size() && areas[i]; }

    // The areas that may be on show: each area shown by the model or through
    // showArea since the last hideShownAreas. Hiding them all then touches
    // only those, not every area of the project.
    void showArea(ucLed *area);
    // Hides the areas that may be on show and returns those it hid; none
    // may be on show afterwards.
    QVector<ucLed *> hideShownAreas();
    // While a project loads, the areas the model shows wait hidden until
    // showHeldAreas: each place and size the file gives them then costs no
    // pass over the canvas's other areas. An area waiting counts as shown
    // for the overlap marks (showsOnCanvas).
    void holdShowing();
    void showHeldAreas();
    bool showsOnCanvas(const ucLed *area) const;
    // Hidden areas whose pictures were not given back when they were last
    // offered (playing, held or still building): they are offered again.
    QVector<QPointer<ucLed>> keepingPictures;
    ucLed *area(int i) const { return isArea(i) ? areas[i] : nullptr; }
    // The element of an area control, -1 for none (a look-up, not a search).
    int indexOfArea(const ucLed *a) const;
    int areaUpperBound() const { return int(areas.size()) - 1; }
    // What addArea makes: an area of `kind` (1..9) in the program node
    // `program`, which is the current program. A new area takes the defaults
    // of its kind (project/AreaFactory.h) and is placed at the right edge of
    // the program's inner bounds; a stored one takes its place, key and
    // effects from `stored` and the rest of its properties from fillStored,
    // which may unload the area to leave it out (a subtitle whose file
    // cannot be read again).
    struct AreaRequest {
        int kind = 0;
        TreeNode *program = nullptr;
        const AreaRecord *stored = nullptr;
        std::function<void(int index, ucLed &area)> fillStored;
        // Draw the new area at once (the window is shown and live checks are on).
        bool drawNow = false;
    };
    // Makes the area: its control at the lowest free element (areaAdded is
    // emitted as soon as it exists, so its owner can connect its events), its
    // content number and node, its properties and place; it becomes the
    // selected area and its screen counts it. Returns its element, or 0 when
    // fillStored left it out. When a step fails nothing of the area stays
    // (areaRemoved is emitted) and the error is raised again.
    int addArea(const AreaRequest &request);
    // The first step of addArea alone: a bare area control on the canvas at
    // the lowest free element, in the template's place and size, selected;
    // returns its element. With holdDrawing the area draws nothing until its
    // EndHoldDrawing. areaAdded is not emitted (addArea does that).
    int addAreaControl(bool holdDrawing = false);
    // The room a new area of the current program gets (AreaFactory).
    areas::Room newAreaRoom() const;
    // Deletes the control of area element i and frees the element (free
    // elements at the end are dropped); the selection forgets it and
    // areaRemoved(i) is emitted. Its tree node is the caller's to remove.
    // Nothing for a free element.
    void unloadArea(int i);

    // Gives area element `index` a new place and size (canvas pixels); raises
    // a subscript error when no area lives there.
    void placeArea(int index, const QRect &place);

    // The fields an areaChanged signal names (one or more, or-ed).
    enum AreaField {
        AreaPlace = 1,        // place or size
        AreaContent = 2,      // what the area shows: the message text, the clock, timer or calendar settings
        AreaMessages = 4,     // the subtitle's list of messages (added, moved, deleted)
        AreaPicture = 8,      // the picture, animation or file the area shows
        AreaFont = 16,        // face, size, bold, italic, underline
        AreaColour = 32,      // text colour
        AreaEntrance = 64,    // entrance effect
        AreaSpeed = 128,      // entrance speed
        AreaStay = 256,       // stay time
        AreaBorder = 512,     // the area's own border: on/off, colour, movement
        AreaPlayback = 1024,  // how a picture or animation plays: effect, loop, stretch, frames and delays
        AreaDial = 2048,      // an analog clock's dial: its marks, hands and texts
    };
    // A property edit of `area`: `change` sets the value on the area control,
    // then areaChanged(element, field) is emitted. Nothing for no area. An
    // area of no element (a hidden area) is changed without the signal.
    void editArea(ucLed *area, AreaField field, const std::function<void(ucLed &)> &change);
    // An edit of the current program's background (its picture and how it
    // plays): `change` gets the background area (nothing before create())
    // and writes the program's record, then programChanged is emitted for
    // the current program.
    void editBackground(const std::function<void(ucLed *)> &change);
    // The background shows the picture stored for the program being shown
    // (no signal: nothing changed).
    void showBackground(const QString &path);

    QSize canvasSize() const;
    // Gives screen n a new size in LEDs (its record's Width and Height) and
    // emits screenResized(n); a subscript error for another n.
    void setScreenSize(int n, int width, int height);

    // Empties the project: every area unloaded, every node but the root
    // removed, the screen table and screen remarks erased, nothing selected,
    // the content numbers freed.
    void clear();
    // What addProgram did.
    struct NewProgram {
        TreeNode *node = nullptr; // the new program's node, or nothing
        bool full = false;        // refused: the screen holds 255 programs (one byte in the image)
        QStringList skipped;      // free slots passed over because their key is taken
    };
    // Adds a program to the screen of the selected node (the first screen
    // when nothing or the root is selected; a tree of the root alone gets
    // screen 0 first). The first free slot whose key is not taken gets the
    // record of a new program: play type 1, the schedule of `now`, border
    // pattern 1 of height 2, inner bounds spanning the screen (`fallback`
    // for a screen without a size). The program becomes current, its node is
    // checked and selected (no selected() signal) and the screen counts it.
    NewProgram addProgram(const QSize &fallback, const QDateTime &now);
    // Adds the node of a program read from a project file, programKey under
    // screenKey, makes it current and selected and counts it on its screen.
    TreeNode *addLoadedProgram(const QString &screenKey, const QString &programKey);

    // Adds the node of area element `index` (text `name`, picture `image`)
    // under the program programKey, which becomes the current program; an
    // empty key means the selected program (or the program of the selected
    // area), and the new node is then selected; the area joins the program's
    // list (areasOf).
    void addAreaNode(const QString &index, const QString &name, qint16 image, const QString &programKey);

    // Selects a node: the tree's selection, the current screen and program
    // and the selected area follow it (an area node: its area; a program: its first
    // area; a screen: the first area of its first program), then selected()
    // is emitted. Nothing for a null node.
    void select(TreeNode *node);
    // The same selection without the selected() signal: the model alone
    // changes and no widget follows (a compile's selection; its owner shows
    // the outcome once the compile has ended).
    void setSelection(TreeNode *node);

    // ---- queries ------------------------------------------------------------
    // "tag-tag-..." of every program with areas: the Tags of its area nodes
    // joined by "|", the programs joined by "-".
    QString areaGroups() const;
    struct CenterRect {
        qint32 x = 0, y = 0, halfWidth = 0, halfHeight = 0;
    };
    static CenterRect centerRect(const ucLed *area);
    // The element number (as text) of the first area that overlaps a later
    // area of its program; "" when none does.
    QString findOverlap() const;
    // The key of the first program in use whose play type is not 3 and that
    // holds no area that ends by itself (subtitle, picture, animation, table,
    // rich text); its play type becomes 3. "" when there is none.
    QString fixPlayTypes();
    // The screen whose tree holds area element idx (0 when none does).
    qint16 screenOfArea(int idx) const;
    // The slot of the current screen whose program key is strKey (0 when none).
    qint16 programSlot(const QString &strKey) const;
    // The layout class of a program node by its areas: 0 one clock, 1 one
    // other area, 2 two areas one a clock, 3 two others, 4 three, -1 else.
    qint16 childStyle(const TreeNode *programNode) const;
    static bool isClockKind(int kind) { return KindHas(kind, &ContentKindInfo::clock); }
    // A size `val` on the axis "W" or "H" (any case) as the current program
    // allows it: on a card of the simple models the canvas's width or
    // height, else at most the program's inner width or height; `val` on any
    // other axis or without a current program.
    qint16 defaultExtent(qint32 val, const QString &axis) const;

    // ---- the project file --------------------------------------------------
    // Reads the project file at `path` into the model: the settings, every
    // screen with its programs and their nodes (program keys mapped to the
    // keys their slots give), and every area (host.addArea); then the
    // screens count what was built. `host` is asked at each step
    // (project/ProjectLoadHost.h). What was skipped, replaced or corrected
    // is added to `report`. Returns false, having read nothing, when the
    // file cannot be read or is no project file.
    bool load(const QString &path, ProjectLoadHost &host, QStringList &report);
    // The same for a document already read from `path`.
    bool load(const projectfile::Document &doc, const QString &path, ProjectLoadHost &host, QStringList &report);
    // Makes the area of a record stored in `doc` (media names already paths,
    // see mediaPaths) in its own program, which becomes current with its
    // screen: the canvas takes that screen's size, the area its properties
    // by kind (project/StoredAreas.h) and its place, key and effects from
    // the record (addArea). An area of no known kind or whose program is not
    // in the tree is left out and reported; returns its element, or 0 when
    // it was left out. A failed read (a subtitle when `doc` is no readable
    // document) leaves nothing behind and is raised again. `host` says
    // whether the area is drawn at once and renders a rich text stored
    // without page pictures.
    int addStoredArea(const AreaRecord &stored, const projectfile::Document &doc, QStringList &report,
                      ProjectLoadHost &host);
    // The same with no owner: nothing drawn at once, no rich text rendered.
    int addStoredArea(const AreaRecord &stored, const projectfile::Document &doc, QStringList &report);
    // Names again in `report`, the report of the last load, the value each
    // damaged stored value of an area holds now: the owner's own work on the
    // loaded areas (the press of the first area) may have changed it.
    void restateDamagedValues(QStringList &report) const;
    // A stored media list ("|"-separated) of an area of kind `kind` with each
    // name made the path of its file in the project's folders (a name not
    // found stays as written). Lists of kinds without media (and a clock's
    // text) are returned as they are. A name found only as no regular file
    // is noted in `unread` (optional) with its path, so that a save stores
    // it as written.
    static QString mediaPaths(const QString &folder, const QString &list, int kind, bool isLocation,
                              media::SavedCopies *unread = nullptr);

    // The project file of the model: the settings, every screen in use with
    // its programs, and every area in tree order (AreaRecord). Media are
    // stored by the names of the copies a save made (`saved`: a path -> the
    // name of its copy in the project's IMG), else by their file names.
    QByteArray projectBytes(const QHash<QString, QString> &saved = {});
    // Writes it to path; raises the error number of the system's reason
    // about path when the file cannot be written, and the old file then
    // stays as it was.
    void save(const QString &path, const QHash<QString, QString> &saved = {});
    // What the saves of this project copied into media folders: a save
    // with no edit adds no file (SaveMedia.h).
    media::SavedCopies savedMedia;

signals:
    // After select() set the selection: the window's widget work.
    void selected(TreeNode *node);
    // The screen-parameter window's edit was committed.
    void screensChanged();
    // Screen n was given a new size (setScreenSize).
    void screenResized(int screen);
    // An area control was made at element `index` (addArea; its properties
    // follow) / area element `index` was unloaded.
    void areaAdded(int index);
    void areaRemoved(int index);
    // The model changed area `index` in the fields of `fields` (AreaField).
    void areaChanged(int index, int fields);
    // A program was added to the project or made current by the model, or
    // its background was edited (editBackground) (its screen and slot).
    void programChanged(int screen, int slot);
    // A stored analog clock was read into area `index`: its dial settings
    // as the file gave them, for the clock panel.
    void storedDialRead(int index, const QString &dialText);

private:
    // The steps of load, each over the file being read (ProjectLoad.cpp).
    struct LoadPass;
    void readScreens(LoadPass &pass);
    void readPrograms(LoadPass &pass);
    void readAreas(LoadPass &pass);
    void recountScreens(LoadPass &pass);
    // A stored value of an area that did not convert in the last load: the
    // area made (none when it was left out), its key, the key's name, the
    // stored text, the value read in its place and its line in the report.
    struct DamagedAreaValue {
        QPointer<ucLed> area;
        QString key, name, text, read;
        qsizetype line = 0;
    };
    QVector<DamagedAreaValue> m_damagedValues;
    QString damagedValueLine(const DamagedAreaValue &d) const;
    void placeNewArea(int index, ucLed &area, TreeNode *program, const AreaRecord *stored);
    void forgetNodes(const QStringList &keys);
    // Element of each live area control, kept by makeAreaControl and
    // unloadArea (indexOfArea checks it against `areas`).
    QHash<const ucLed *, int> m_areaIndex;
    QHash<QString, QVector<int>> m_programAreas;
    QVector<QPointer<ucLed>> m_mayBeShown;
    bool m_holdShowing = false;
    QVector<QPointer<ucLed>> m_held;
    QSet<const ucLed *> m_heldSet;
    std::unique_ptr<ScreenTable> m_screens;
    std::unique_ptr<ScreenTable> m_edit;
    std::array<QString, ScreenCount> m_remarks;
    qint16 m_currentScreen = 0;
    qint16 m_currentProgram = 0;
    ucLed *m_selectedArea = nullptr;
};

} // namespace zx
