/*
 * Runs the table editor dialog. It holds the table model in m_table, mirrors it into the
 * QTableWidget Grid, and after each change renders the table as a picture that the ucLed area
 * shows. Table rows and columns count from 1, with row and column 0 as headers, so data cell (r,
 * c) is Grid item (r - 1, c - 1). Form_Load must run first: it loads or creates the table file.
 * Form_Unload, reached through closeEvent or done, stores the table once at the end. While the
 * code itself writes to the Grid it raises m_sync, so the signal handlers that copy user edits
 * into m_table ignore those writes.
 */
#include "ui/editors/frmGrid.h"

#include "app/colors.h"
#include "app/errorlocations.h"
#include "app/errorlog.h"
#include "app/globals.h"
#include "app/loadtexts.h"
#include "app/mdMain.h"
#include "app/mdlIni.h"
#include "app/mdlLan.h"
#include "app/textids.h"
#include "area/ucLed.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/objectnames.h"
#include "ui/editors/Biff8Writer.h"
#include "ui/editors/EditorFiles.h"
#include "ui/editors/EditorToolbar.h"
#include "ui/editors/GridFile.h"
#include "ui/editors/TablePicture.h"
#include "ui/editors/XlsImport.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QSaveFile>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace zx;
using namespace zx::editors;

namespace {

// These are ARGB values with full alpha. Red is the text colour of a new or imported table; yellow
// replaces it when m_colourMode is 1.
constexpr QRgb RedText = 0xFFFF0000, YellowText = 0xFFFFFF00;

// Folder given to newEditorFile, where the table file and its picture are created.
const QString ImgFolder = QStringLiteral("Project/IMG");

// A workbook with more data cells than this shows its progress while its
// table file is stored, the grid filled and the picture made.
constexpr qint64 ProgressFromCells = 20000;

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Base width of the font box, passed to fitToText each time the box's text changes.
constexpr int FontBoxWidth = 120;

// Width of a row header that shows the largest row number whole.
int rowHeaderWidth(QHeaderView *header, int lastRow)
{
    // The style measures a header section holding the largest row number; the text is at least
    // "1", so an empty table still gets room for one digit.
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.orientation = Qt::Vertical;
    opt.text = QString::number(std::max(1, lastRow));
    const QSize text = QFontMetrics(header->font()).size(0, opt.text);
    // sizeFromContents adds the style's margins and frame to the bare text size, so the width fits
    // the section as it is painted.
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, text, header).width();
}

void logError(QLatin1String where, const RuntimeError &e) { LogError(QString(where), e); }

} // namespace

// Builds the widgets and connections only; texts, lists and table data come from Form_Load.
// m_table starts at 11 x 11, which is 10 x 10 data cells plus the header row and column.
frmGrid::frmGrid(ucLed *area, int colourMode, QWidget *owner)
    : QDialog(owner), m_area(area), m_colourMode(colourMode), m_table(11, 11)
{
    setObjectName(QStringLiteral("frmGrid"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    resize(742, 315); // 11130 x 4725 twips
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // Each toolbar button reports its key string, and Toolbar1_ButtonClick chooses the command by
    // that key.
    Toolbar1 = makeEditorToolbar(this, [this](const QString &key) { Toolbar1_ButtonClick(key); });
    lay->addWidget(Toolbar1);
    cmbFont = addEditorCombo(Toolbar1, "cmbFont", FontBoxWidth);
    // the font box grows to show the whole name it holds
    connect(cmbFont, &QComboBox::editTextChanged, this, [this] { fitToText(cmbFont, FontBoxWidth); });
    cmbSize = addEditorCombo(Toolbar1, "cmbSize", 50);
    // The colour lists, the counts and Set take a second row, so that every
    // command shows at the window's first size.
    QHBoxLayout *row = makeEditorRow(this, "Toolbar2");
    lay->addWidget(row->parentWidget());
    textColourLabel = new QLabel(this);
    row->addWidget(textColourLabel);
    cmbFntColor = addEditorCombo(row, "cmbFntColor", 70);
    gridColourLabel = new QLabel(this);
    row->addWidget(gridColourLabel);
    cmbGLColor = addEditorCombo(row, "cmbGLColor", 70);
    row->addSpacing(8);
    rowsLabel = new QLabel(this);
    row->addWidget(rowsLabel);
    txtRows = new QLineEdit(this);
    txtRows->setObjectName(QStringLiteral("txtRows"));
    txtRows->setMaximumWidth(50);
    row->addWidget(txtRows);
    columnsLabel = new QLabel(this);
    row->addWidget(columnsLabel);
    txtCols = new QLineEdit(this);
    txtCols->setObjectName(QStringLiteral("txtCols"));
    txtCols->setMaximumWidth(50);
    row->addWidget(txtCols);
    applySizeButton = new QPushButton(this);
    applySizeButton->setObjectName(QStringLiteral("Command1"));
    zx::setObjectNames({{rowsLabel, "Label1"}, {columnsLabel, "Label2"}, {gridColourLabel, "Label3"}, {textColourLabel, "Label4"}});
    row->addWidget(applySizeButton);
    row->addStretch(1);

    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(Grid);

    // The progress row stays hidden until beginProgress shows it for a large import.
    progressRow = new QWidget(this);
    progressRow->setObjectName(QStringLiteral("importProgress"));
    auto *pl = new QHBoxLayout(progressRow);
    pl->setContentsMargins(4, 2, 4, 2);
    progressLabel = new QLabel(progressRow);
    progressBar = new QProgressBar(progressRow);
    pl->addWidget(progressLabel);
    pl->addWidget(progressBar, 1);
    progressRow->hide();
    lay->addWidget(progressRow);

    // Merge menu, opened by gridContextMenu only when the ini setting allows it; its two actions
    // merge the selection by columns or by rows.
    mnu = new QMenu(QStringLiteral("合并单元格"), this);
    colAction = mnu->addAction(QStringLiteral("列合并"));
    colAction->setObjectName(QStringLiteral("col"));
    rowAction = mnu->addAction(QStringLiteral("行合并"));
    rowAction->setObjectName(QStringLiteral("row"));
    connect(colAction, &QAction::triggered, this, &frmGrid::MergeColumns);
    connect(rowAction, &QAction::triggered, this, &frmGrid::MergeRows);

    // user actions only: picks in the lists, typing in the boxes
    connect(cmbFont, qOverload<int>(&QComboBox::activated), this, [this] {
        forSelection([this](GridCell &c) { c.fontName = cmbFont->currentText(); });
        PrintGridPic();
    });
    connect(cmbSize, qOverload<int>(&QComboBox::activated), this, [this] {
        // The size goes into the model exactly as read; refreshCell shows anything below 1 as 1,
        // but the cell keeps the stored value.
        const double size = ToDouble(cmbSize->currentText());
        forSelection([size](GridCell &c) { c.fontSize = size; });
        PrintGridPic();
    });
    connect(cmbFntColor, qOverload<int>(&QComboBox::activated), this, [this] {
        const QRgb col = colourOf(cmbFntColor->currentText());
        forSelection([col](GridCell &c) { c.foreColor = col; });
        PrintGridPic();
    });
    connect(cmbGLColor, qOverload<int>(&QComboBox::activated), this, [this] {
        // The grid-line colour belongs to the whole table, so it ignores the selection.
        m_table.setGridColor(colourOf(cmbGLColor->currentText()));
        PrintGridPic();
    });
    connect(applySizeButton, &QPushButton::clicked, this, &frmGrid::applySize);
    connect(txtRows, &QLineEdit::textEdited, this, [this] { countBoxEdited(txtRows); });
    connect(txtCols, &QLineEdit::textEdited, this, [this] { countBoxEdited(txtCols); });
    // The filter selects a count box's whole text on a mouse press; see eventFilter.
    txtRows->installEventFilter(this);
    txtCols->installEventFilter(this);

    // Grid indices count from 0 and data cells from 1, hence the + 1. A cleared current cell (-1)
    // gives 0 here, and ShowCellStyle then stops on the Grid's own -1.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int r, int c) {
        CurRow = r + 1;
        CurCol = c + 1;
        ShowCellStyle();
    });
    connect(Grid, &QTableWidget::cellClicked, this, [this] { ShowCellStyle(); });
    // Copies typed text into the model. Text set by refreshCell arrives with m_sync raised and is
    // ignored, and an unchanged text stops here, so no picture is made for nothing.
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (m_sync)
            return;
        const int r = it->row() + 1, c = it->column() + 1;
        if (!m_table.valid(r, c) || m_table.cell(r, c).text == it->text())
            return;
        m_table.cell(r, c).text = it->text();
        // The spans are laid out again from mergedBlock after each text change, before the picture
        // is made.
        refreshSpans();
        PrintGridPic();
    });
    connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int size) {
        if (m_sync)
            return;
        // Section i is table column i + 1; pixel sizes are stored in twips.
        m_table.setColWidth(i + 1, size * TwipsPerPixel);
        PrintGridPic();
    });
    connect(Grid->verticalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int size) {
        if (m_sync)
            return;
        m_table.setRowHeight(i + 1, size * TwipsPerPixel);
        PrintGridPic();
    });
    connect(Grid, &QWidget::customContextMenuRequested, this, &frmGrid::gridContextMenu);
}

// Each child is disconnected from this dialog only; its connections to other receivers remain.
frmGrid::~frmGrid()
{
    // no handler runs while the children go (a box losing the focus reports a pick)
    for (QObject *o : findChildren<QObject *>())
        o->disconnect(this);
}

// Finds a toolbar action by the object name it was given as its key; findChild returns null when
// no action has that name.
QAction *frmGrid::button(const QString &key) const { return Toolbar1->findChild<QAction *>(key); }

bool frmGrid::eventFilter(QObject *o, QEvent *e)
{
    // a press in a count box selects its whole text
    if (e->type() == QEvent::MouseButtonPress)
        if (auto *l = qobject_cast<QLineEdit *>(o))
            QTimer::singleShot(0, l, &QLineEdit::selectAll);
    return QDialog::eventFilter(o, e);
}

// Modes 0, 1 and 2 read option lists 26, 27 and 28 as colour names; any other mode is clamped into
// that range.
QStringList frmGrid::colourNames() const { return OptionItems(26 + std::clamp<int>(m_colourMode, 0, 2)); }

QRgb frmGrid::colourOf(const QString &name) const
{
    // Converts name to colour code, then to a COLORREF, then to a QRgb; nameOf runs the same chain
    // backwards.
    return gdi::fromColorRef(ColorCodeToRgb(ColorNameToCode(name))).rgb();
}

QString frmGrid::nameOf(QRgb c) const
{
    return ColorCodeToName(RgbToColorCode(gdi::toColorRef(QColor(c))));
}

// Fills the texts and lists, loads or creates the table, gives it a file of the editor's own and
// shows it. Any RuntimeError is logged, not passed on.
void frmGrid::Form_Load()
{
    try {
        setWindowTitle(Text(txt::TableEditorCaption));
        textColourLabel->setText(Text(txt::TableTextColour));
        gridColourLabel->setText(Text(txt::TableGridColour));
        rowsLabel->setText(Text(txt::TableRows));
        columnsLabel->setText(Text(txt::TableColumns));
        applySizeButton->setText(Text(txt::TableSet));
        cmbFont->clear();
        cmbFont->addItems(FontList);
        cmbSize->clear();
        // The list holds sizes 1 to 100; other sizes can still be typed.
        for (int i = 1; i <= 100; ++i)
            cmbSize->addItem(QString::number(i));
        cmbFont->setEditText(DefaultFont);
        cmbSize->setEditText(QStringLiteral("12"));
        cmbFntColor->clear();
        cmbFntColor->addItems(colourNames());
        cmbGLColor->clear();
        cmbGLColor->addItems(colourNames());
        // Header column width in twips; the new-table path sets it again after replacing m_table.
        m_table.setColWidth(0, 200);

        // The area first shows its previous picture, if that file still exists.
        if (m_area && !strPicAddr.isEmpty() && QFileInfo::exists(strPicAddr))
            m_area->LoadPic(strPicAddr);

        bool loaded = false;
        // The file is read into a separate table, so a failed read leaves m_table as it was.
        if (!strGridAddr.isEmpty() && QFileInfo::exists(strGridAddr)) {
            QString why;
            GridTable t;
            if (loadGridFile(strGridAddr, t, &why)) {
                m_table = t;
                loaded = true;
            } else {
                // the damaged file stays as it is; the editor starts a new table under a new name
                MsgBox({this, Text(txt::FileUnreadable).arg(native(strGridAddr)), QStringLiteral("Zentrix"), MsgIcon::Information,
                        MsgButtons::Ok});
                LogError(QString(loc::GridLoad), RuntimeError(ErrInvalidArgument, strGridAddr));
                strGridAddr.clear();
            }
        }
        if (!loaded) {
            // a new table: 10 x 10 data cells, yellow on a two-colour screen, else red
            const QRgb colour = m_colourMode == 1 ? YellowText : RedText;
            m_table = GridTable(11, 11);
            m_table.setColWidth(0, 200);
            m_table.setGridColor(colour);
            // Only the 10 x 10 data cells get the colour and alignment; the header row and column
            // keep their defaults.
            m_table.forRange(1, 1, 10, 10, [colour](GridCell &c) {
                c.foreColor = colour;
                c.align = CellAlign::LeftTop;
            });
        }
        // A loaded file that fails isEditorFile gets a new editor file, and from then on every
        // save goes there, not to the file that was read. A new table gets its file here as well.
        if (!loaded || !isEditorFile(strGridAddr)) {
            strGridAddr = newEditorFile(ImgFolder, QStringLiteral("Grid"), QString());
            QString why;
            // A table that cannot be stored ends the load through raise, and the catch below logs
            // it.
            if (!saveGridFile(strGridAddr, m_table, &why))
                zx::raise(ErrPermissionDenied, strGridAddr);
            if (m_area)
                m_area->setLoc(strGridAddr);
        }
        refreshView();
        // The count boxes show data cells, which is one less than the table counts that include
        // the headers.
        txtCols->setText(QString::number(m_table.cols() - 1));
        txtRows->setText(QString::number(m_table.rows() - 1));
        if (m_table.rows() > 1 && m_table.cols() > 1)
            Grid->setCurrentCell(0, 0);
        ShowCellStyle();
    } catch (const RuntimeError &e) {
        logError(loc::GridLoad, e);
    }
}

// Runs only once: closeEvent and done both call it, and m_unloaded stops the second call. Without
// an area, nothing is loaded or stored.
void frmGrid::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (!m_area)
        return;
    try {
        // a picture that was never made, or has gone, leaves the area empty
        if (!strPicAddr.isEmpty() && QFileInfo::exists(strPicAddr))
            m_area->LoadPic(strPicAddr);
        else
            m_area->LoadPic(QString());
        // If the table's file has gone or is not the editor's own, the table is stored in a new
        // editor file and the area is pointed at it.
        if (strGridAddr.isEmpty() || !QFileInfo::exists(strGridAddr) || !isEditorFile(strGridAddr)) {
            strGridAddr = newEditorFile(ImgFolder, QStringLiteral("Grid"), QString());
            m_area->setLoc(strGridAddr);
        }
        QString why;
        if (!saveGridFile(strGridAddr, m_table, &why))
            zx::raise(ErrPermissionDenied, strGridAddr);
    } catch (const RuntimeError &e) {
        logError(loc::GridToolbar, e);
    }
}

void frmGrid::closeEvent(QCloseEvent *e)
{
    Form_Unload();
    QDialog::closeEvent(e);
}

void frmGrid::done(int r)
{
    Form_Unload();
    QDialog::done(r);
}

// ---------------------------------------------------------------- the view

void frmGrid::refreshCell(int r, int c)
{
    // Copies one model cell into its Grid item and creates the item on first use. Every caller
    // raises m_sync, so itemChanged ignores the text set here.
    const GridCell &x = m_table.cell(r, c);
    QTableWidgetItem *it = Grid->item(r - 1, c - 1);
    if (!it) {
        it = new QTableWidgetItem;
        Grid->setItem(r - 1, c - 1, it);
    }
    it->setText(x.text);
    // An empty font name means the default font, as in ShowCellStyle.
    QFont f(x.fontName.isEmpty() ? DefaultFont : x.fontName);
    f.setPointSizeF(std::max(1.0, x.fontSize));
    f.setBold(x.bold);
    f.setItalic(x.italic);
    f.setUnderline(x.underline);
    it->setFont(f);
    it->setForeground(QColor(x.foreColor));
    it->setBackground(QColor(x.backColor));
    // General shows left-aligned and vertically centred; the three alignments set from the toolbar
    // align to the top.
    switch (x.align) {
    case CellAlign::LeftTop: it->setTextAlignment(Qt::AlignLeft | Qt::AlignTop); break;
    case CellAlign::CenterTop: it->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop); break;
    case CellAlign::RightTop: it->setTextAlignment(Qt::AlignRight | Qt::AlignTop); break;
    case CellAlign::General: it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter); break;
    }
}

// Rebuilds every Grid span from the model. Each block is spanned once, from its top-left cell: a
// block with left 3, top 2, width 3 and height 2 becomes setSpan(1, 2, 2, 3). m_sync is restored
// to the caller's value, so a call from refreshView leaves it raised.
void frmGrid::refreshSpans()
{
    const bool was = m_sync;
    m_sync = true;
    Grid->clearSpans();
    for (int r = 1; r < m_table.rows(); ++r)
        for (int c = 1; c < m_table.cols(); ++c) {
            const QRect b = m_table.mergedBlock(r, c);
            // Cells inside a block other than its corner, and blocks of one cell, set no span.
            if (b.left() == c && b.top() == r && (b.width() > 1 || b.height() > 1))
                Grid->setSpan(r - 1, c - 1, b.height(), b.width());
        }
    m_sync = was;
}

// Rebuilds the whole Grid from m_table: counts, header sizes, every row height and column width,
// every item, the grid-line colour and the spans. m_sync stays raised throughout, so no resize or
// item signal writes back into the model.
void frmGrid::refreshView()
{
    m_sync = true;
    const int cr = Grid->currentRow(), cc = Grid->currentColumn();
    // The table's row 0 and column 0 become the Qt headers, so the Grid has one fewer of each;
    // max(0, ...) covers an empty table.
    Grid->setRowCount(std::max(0, m_table.rows() - 1));
    Grid->setColumnCount(std::max(0, m_table.cols() - 1));
    // the header column keeps its width from the table, but is never so
    // narrow that it cuts its row numbers
    Grid->verticalHeader()->setFixedWidth(
        std::max({1, m_table.colWidth(0) / TwipsPerPixel, rowHeaderWidth(Grid->verticalHeader(), m_table.rows() - 1)}));
    // Header row height comes from table row 0, converted from twips.
    Grid->horizontalHeader()->setFixedHeight(std::max(1, m_table.rowHeight(0) / TwipsPerPixel));
    for (int c = 1; c < m_table.cols(); ++c)
        Grid->setColumnWidth(c - 1, columnPixels(m_table, c));
    for (int r = 1; r < m_table.rows(); ++r) {
        Grid->setRowHeight(r - 1, rowPixels(m_table, r));
        for (int c = 1; c < m_table.cols(); ++c)
            refreshCell(r, c);
        // Every 256 rows the bar advances, but only if beginProgress showed it. The last call sets
        // the row count, leaving the final step of the import's t.rows() + 1 for the picture.
        if (r % 256 == 0)
            stepProgress(r + 1);
    }
    stepProgress(m_table.rows());
    QPalette pal = Grid->palette();
    Grid->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: %1; }").arg(QColor(m_table.gridColor()).name()));
    Q_UNUSED(pal);
    refreshSpans();
    // The current cell is restored only if it still lies inside the Grid, which may now be
    // smaller.
    if (cr >= 0 && cc >= 0 && cr < Grid->rowCount() && cc < Grid->columnCount())
        Grid->setCurrentCell(cr, cc);
    m_sync = false;
}

// Returns the selection in table coordinates: left and right are columns, top and bottom are rows.
// With no selection it returns the current cell alone. With no current cell this gives (0, 0),
// which callers reject by testing for values below 1.
QRect frmGrid::selection() const
{
    const auto ranges = Grid->selectedRanges();
    if (ranges.isEmpty()) {
        const int r = Grid->currentRow() + 1, c = Grid->currentColumn() + 1;
        return QRect(QPoint(c, r), QPoint(c, r));
    }
    // When several ranges are selected, only the first one counts.
    const QTableWidgetSelectionRange &s = ranges.first();
    return QRect(QPoint(s.leftColumn() + 1, s.topRow() + 1), QPoint(s.rightColumn() + 1, s.bottomRow() + 1));
}

// Applies f to the selected model cells, then redraws only those cells. The loops stop at the
// table's bounds; callers make the picture afterwards.
void frmGrid::forSelection(const std::function<void(GridCell &)> &f)
{
    const QRect s = selection();
    if (s.top() < 1 || s.left() < 1)
        return;
    m_table.forRange(s.top(), s.left(), s.bottom(), s.right(), f);
    m_sync = true;
    for (int r = s.top(); r <= s.bottom() && r < m_table.rows(); ++r)
        for (int c = s.left(); c <= s.right() && c < m_table.cols(); ++c)
            refreshCell(r, c);
    m_sync = false;
}

// ---------------------------------------------------------------- picture

void frmGrid::PrintGridPic()
{
    // failures of a picture step are logged; the editor stays usable
    try {
        // makePicture raises when the picture file cannot be written. The progress row is hidden
        // before the failure is logged, so it does not stay on screen.
        makePicture();
    } catch (const RuntimeError &e) {
        endProgress();
        logError(loc::GridToolbar, e);
    }
}

// Renders m_table into an image, frames it in the grid colour, writes it to the picture file and
// loads it into the area. The table background is first set to opaque black.
void frmGrid::makePicture()
{
    m_table.setBackColor(0xFF000000);
    // A picture path that has gone or fails isEditorFile is replaced by a new editor file, so only
    // the editor's own picture file is ever written.
    if (strPicAddr.isEmpty() || !QFileInfo::exists(strPicAddr) || !isEditorFile(strPicAddr))
        strPicAddr = newEditorFile(ImgFolder, QStringLiteral("GridTmp"), QStringLiteral(".jpg"));
    TablePicture pic = renderTable(m_table);
    // A null image means the table cannot be drawn. The table is replaced by an empty 10 x 10 one,
    // the user is told, and no picture is written.
    if (pic.image.isNull()) {
        endProgress();
        const QString name = shownName();
        resetTable();
        MsgBox({this, Text(txt::TableCannotShow).arg(name), QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
        return;
    }
    drawTableFrame(pic.image, m_table.gridColor());
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous picture
    // whole.
    QSaveFile f(strPicAddr);
    if (!f.open(QIODevice::WriteOnly) || !pic.image.save(&f, "BMP") || !f.commit())
        zx::raiseTold(ErrPermissionDenied, Text(txt::FileUnwritable).arg(native(strPicAddr)));
    if (m_area)
        m_area->LoadPic(strPicAddr);
    // the work is done before the user is told
    endProgress();
    // A picture cut at MaxTablePictureSide is reported once per workbook; opening a workbook
    // clears m_toldCap.
    if (pic.capped && !m_toldCap) {
        m_toldCap = true;
        MsgBox({this, Text(txt::TablePictureCut).arg(shownName()).arg(MaxTablePictureSide), QStringLiteral("Zentrix"),
                MsgIcon::Information, MsgButtons::Ok});
    }
}

// The layout is activated and the row repainted at once, because the work that follows runs
// without returning to the event loop.
void frmGrid::beginProgress(const QString &text, int steps)
{
    progressLabel->setText(text);
    progressBar->setRange(0, steps);
    progressBar->setValue(0);
    progressRow->show();
    layout()->activate();
    progressRow->repaint();
}

void frmGrid::stepProgress(int step)
{
    // When the row is hidden (no large import is running), steps are ignored, so refreshView can
    // call this every time.
    if (!progressRow->isVisible())
        return;
    progressBar->setValue(step);
    progressBar->repaint(); // the work runs on: no event loop paints it
}

void frmGrid::endProgress() { progressRow->hide(); }

// Messages name the opened workbook if there is one, else the table file.
QString frmGrid::shownName() const { return native(m_source.isEmpty() ? strGridAddr : m_source); }

// Empties the model and gives it 10 x 10 data cells with a 200-twip header row and column. Each
// data row and column is at least TwipsPerPixel twips, so none is drawn with zero size.
void frmGrid::resetTable()
{
    m_table.clear();
    m_table.setCols(11);
    m_table.setRows(11);
    m_table.setColWidth(0, 200);
    m_table.setRowHeight(0, 200);
    for (int c = 1; c < 11; ++c)
        m_table.setColWidth(c, std::max(m_table.colWidth(c), TwipsPerPixel));
    for (int r = 1; r < 11; ++r)
        m_table.setRowHeight(r, std::max(m_table.rowHeight(r), TwipsPerPixel));
    refreshView();
    // the boxes show what the table now holds
    txtRows->setText(QStringLiteral("10"));
    txtCols->setText(QStringLiteral("10"));
}

// ---------------------------------------------------------------- cell style

void frmGrid::ShowCellStyle()
{
    // Mirrors the current cell's style into the toolbar and the boxes without changing the model.
    // A table without data cells shows nothing.
    if (m_table.rows() < 2 || m_table.cols() < 2)
        return;
    // CurRow and CurCol are pulled back to 0 when they fall outside the table, for instance after
    // it has shrunk.
    if (CurRow < 0 || CurRow >= m_table.rows())
        CurRow = 0;
    if (CurCol < 0 || CurCol >= m_table.cols())
        CurCol = 0;
    if (Grid->currentRow() < 0 || Grid->currentColumn() < 0)
        return;
    const GridCell &x = m_table.cell(CurRow, CurCol);
    button(QStringLiteral("粗体"))->setChecked(x.bold);
    button(QStringLiteral("斜体"))->setChecked(x.italic);
    button(QStringLiteral("下划线"))->setChecked(x.underline);
    // General checks none of the alignment buttons and leaves them as they were.
    switch (x.align) {
    case CellAlign::LeftTop: button(QStringLiteral("左对齐"))->setChecked(true); break;
    case CellAlign::CenterTop: button(QStringLiteral("置中"))->setChecked(true); break;
    case CellAlign::RightTop: button(QStringLiteral("右对齐"))->setChecked(true); break;
    case CellAlign::General: break;
    }
    // A cell without a font of its own is drawn in the default font.
    cmbFont->setEditText(x.fontName.isEmpty() ? DefaultFont : x.fontName);
    cmbSize->setEditText(QString::number(x.fontSize));
    // The text colour is read from the Grid's current cell directly, not from CurRow and CurCol.
    const GridCell &cur = m_table.cell(Grid->currentRow() + 1, Grid->currentColumn() + 1);
    cmbFntColor->setEditText(nameOf(cur.foreColor));
    cmbGLColor->setEditText(nameOf(m_table.gridColor()));
}

// ---------------------------------------------------------------- commands

void frmGrid::Toolbar1_ButtonClick(const QString &key)
{
    // Runs the command named by the key, then remakes the picture for every key that reaches the
    // end of the try block. A command that raises is logged and skips the picture.
    try {
        // Dropping the workbook name and both paths makes makePicture and Form_Unload create fresh
        // editor files. The data cells get a black background and red text.
        if (key == QStringLiteral("新建")) {
            m_source.clear();
            m_table.clear();
            strGridAddr.clear();
            strPicAddr.clear();
            m_table.forRange(1, 1, m_table.rows() - 1, m_table.cols() - 1, [](GridCell &c) {
                c.backColor = 0xFF000000;
                c.foreColor = RedText;
            });
            refreshView();
        } else if (key == QStringLiteral("打开")) {
            const QString chosen = editorFileDialog()(false, Text(txt::TableFileFilter)).trimmed();
            if (chosen.isEmpty() || !QFileInfo::exists(chosen))
                return;
            // the workbook is read from a copy; the table changes only when it reads
            const QString tmp = newEditorFile(QStringLiteral("Project/TMP"), QStringLiteral("GridXls"), QStringLiteral(".xls"));
            if (const files::Fault copied = files::copyToNewFile(chosen, tmp)) {
                // A source that is not a regular file gets its own message; any other copy fault
                // reads as an unreadable file.
                const QString why = copied.code == files::NotRegularFile ? Text(ptext::MediaNotRegular).arg(native(chosen))
                                                                         : Text(txt::FileUnreadable).arg(native(chosen));
                MsgBox({this, why, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
                zx::raiseTold(ErrPermissionDenied, why);
            }
            GridTable t;
            QString why;
            // chosen is the name used in messages, so the user sees their own file and not the
            // copy.
            const bool ok = importXls(tmp, t, &why, chosen);
            QFile::remove(tmp);
            if (!ok) {
                MsgBox({this, why, QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
                zx::raiseTold(ErrInvalidArgument, why);
            }
            // the table takes a new file; the previous one goes
            const QString previous = strGridAddr;
            // A workbook carries no grid-line colour: the grid keeps the one
            // its list shows.
            const int oldHeaderCol = m_table.colWidth(0);
            const QRgb gridLines = m_table.gridColor();
            // Progress shows only above ProgressFromCells data cells. A 200 x 100 sheet gives a
            // 201 x 101 table and 200 * 100 = 20000 cells, so no bar; one more row shows it.
            // qint64 keeps the product from overflowing int.
            if (qint64(t.rows() - 1) * (t.cols() - 1) > ProgressFromCells)
                // a step a row, one for the table file and one for the picture
                beginProgress(Text(txt::TableReading).arg(native(chosen)).arg(t.rows() - 1), t.rows() + 1);
            // The workbook replaces the model, keeping the header column width and grid-line
            // colour saved just above.
            m_table = t;
            m_source = chosen;
            m_toldCap = false; // a new workbook is told of its own size
            m_table.setColWidth(0, oldHeaderCol);
            m_table.setGridColor(gridLines);
            // The new table file is created before the old one is removed, and an old file is
            // removed only if it is the editor's own.
            strGridAddr = newEditorFile(ImgFolder, QStringLiteral("Grid"), QString());
            if (!previous.isEmpty() && QFileInfo::exists(previous) && isEditorFile(previous))
                QFile::remove(previous);
            if (!saveGridFile(strGridAddr, m_table, &why))
                zx::raise(ErrPermissionDenied, strGridAddr);
            stepProgress(1);
            if (m_area)
                m_area->setLoc(strGridAddr);
            // A workbook without data cells is shown as it is, with no colour change and no
            // picture.
            if (m_table.cols() < 2 || m_table.rows() < 2) {
                refreshView();
                endProgress();
                return;
            }
            txtRows->setText(QString::number(m_table.rows() - 1));
            txtCols->setText(QString::number(m_table.cols() - 1));
            // Imported cells take the editor's colours, black background and red text, over the
            // default format the import gave them.
            m_table.forRange(1, 1, m_table.rows() - 1, m_table.cols() - 1, [](GridCell &c) {
                c.backColor = 0xFF000000;
                c.foreColor = RedText;
            });
            // The table file was already stored above with the previous header width and the
            // workbook's colours; Form_Unload stores the table again with these values.
            m_table.setColWidth(0, 200);
            m_table.setRowHeight(0, 200);
            refreshView();
        } else if (key == QStringLiteral("保存")) {
            // Exports the table as a workbook to the chosen file; the editor's own table file is
            // not touched.
            const QString chosen = editorFileDialog()(true, QStringLiteral("*.xls|*.xls")).trimmed();
            if (chosen.isEmpty())
                return;
            QString why;
            const QByteArray xls = biff::writeWorkbook(m_table, &why);
            if (xls.isEmpty())
                zx::raise(ErrOverflow, chosen); // the table does not fit a workbook
            // A short write fails before commit, and the chosen file is replaced only when commit
            // succeeds.
            QSaveFile f(chosen);
            if (!f.open(QIODevice::WriteOnly) || f.write(xls) != xls.size() || !f.commit())
                zx::raiseTold(ErrPermissionDenied, Text(txt::FileUnwritable).arg(native(chosen)));
        } else if (key == QStringLiteral("粗体") || key == QStringLiteral("斜体") || key == QStringLiteral("下划线")) {
            // The button's checked state is the value given to every selected cell.
            const bool on = button(key)->isChecked();
            forSelection([&](GridCell &c) {
                if (key == QStringLiteral("粗体"))
                    c.bold = on;
                else if (key == QStringLiteral("斜体"))
                    c.italic = on;
                else
                    c.underline = on;
            });
        } else if (key == QStringLiteral("左对齐") || key == QStringLiteral("置中") || key == QStringLiteral("右对齐")) {
            const CellAlign a = key == QStringLiteral("左对齐") ? CellAlign::LeftTop
                                : key == QStringLiteral("置中") ? CellAlign::CenterTop
                                                               : CellAlign::RightTop;
            forSelection([a](GridCell &c) { c.align = a; });
        }
        PrintGridPic();
    } catch (const RuntimeError &e) {
        endProgress();
        logError(loc::GridToolbar, e);
    }
    endProgress();
}

// The counts include the header row and column. A size that sizeAllowed refuses is reported with
// MaxGridCells, and the boxes go back to the current data counts.
void frmGrid::setCounts(int rows, int cols)
{
    if (!GridTable::sizeAllowed(rows, cols)) {
        MsgBox({this, Text(txt::TableTooManyCells).arg(MaxGridCells), QStringLiteral("Zentrix"), MsgIcon::Information, MsgButtons::Ok});
        txtRows->setText(QString::number(m_table.rows() - 1));
        txtCols->setText(QString::number(m_table.cols() - 1));
        return;
    }
    // shrink first so the cell bound holds at every step
    if (cols < m_table.cols())
        m_table.setCols(cols);
    // Example: going from 100 x 100 to 1000 x 10, the columns drop to 10 first, so the table never
    // passes through 1000 x 100.
    m_table.setRows(rows);
    m_table.setCols(cols);
    refreshView();
}

// A count that ToInt reads as 0 or less becomes 1, so the table keeps at least one data row and
// column; the + 1 adds the header.
void frmGrid::applySize()
{
    if (ToInt(txtCols->text()) <= 0)
        txtCols->setText(QStringLiteral("1"));
    if (ToInt(txtRows->text()) <= 0)
        txtRows->setText(QStringLiteral("1"));
    setCounts(ToInt(txtRows->text()) + 1, ToInt(txtCols->text()) + 1);
    PrintGridPic();
}

// Rewrites the box with the integer ToInt reads from it. The text is set only when it differs,
// which leaves the cursor alone for valid input, and setText does not emit textEdited, so this
// does not run again. Example: "-40000" is numeric and below -32768, so the box shows "0".
void frmGrid::countBoxEdited(QLineEdit *box)
{
    const QString text = box->text();
    bool numeric = false;
    const double v = text.trimmed().toDouble(&numeric);
    // below the 16-bit range the conversion would overflow: such a count reads as 0
    const QString fixed = numeric && v < -32768 ? QStringLiteral("0") : QString::number(ToInt(text));
    if (fixed != text)
        box->setText(fixed);
}

// The menu opens only when MERGECELL in the Comm section reads "1". pos is in viewport coordinates
// and is mapped to the screen for popup.
void frmGrid::gridContextMenu(const QPoint &pos)
{
    if (ReadIni(QStringLiteral("Comm"), QStringLiteral("MERGECELL")) == QLatin1String("1"))
        mnu->popup(Grid->viewport()->mapToGlobal(pos));
}

void frmGrid::MergeColumns() { mergeSelection(true); }

void frmGrid::MergeRows() { mergeSelection(false); }

void frmGrid::mergeSelection(bool columns)
{
    // every selected column (row) gets its flag, the mode follows; more than
    // one cell: each column's (row's) texts are joined into each of its cells
    const QRect s = selection();
    if (s.left() < 1 || s.top() < 1)
        return;
    const int first = columns ? s.left() : s.top(), last = columns ? s.right() : s.bottom();
    const int from = columns ? s.top() : s.left(), to = columns ? s.bottom() : s.right();
    for (int i = first; i <= last; ++i)
        columns ? m_table.setColMerge(i, true) : m_table.setRowMerge(i, true);
    m_table.setMergeMode(columns ? MergeCols : zx::editors::MergeRows);
    // A single cell gets its flag and the mode, but keeps its text and makes no picture.
    if (s.width() == 1 && s.height() == 1)
        return;
    // Example: a column merge over rows 2 to 4 of column 3 holding "a", "b" and "c" leaves "abc"
    // in each of the three cells.
    for (int i = first; i <= last; ++i) {
        auto at = [&](int j) -> GridCell & { return columns ? m_table.cell(j, i) : m_table.cell(i, j); };
        QString joined;
        for (int j = from; j <= to; ++j)
            joined += at(j).text;
        for (int j = from; j <= to; ++j)
            at(j).text = joined;
    }
    refreshView();
    PrintGridPic();
}
