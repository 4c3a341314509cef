#pragma once
// The table editor of a table area: a grid of cells with their texts and
// formats, a toolbar (new, import, export, bold, italic, underline, the three
// alignments), font, size and colour lists, the row and column counts, and a
// context menu that merges the selection by columns or rows. Every change is
// drawn into the table picture that the area shows; the table itself is kept
// in the area's table file.
#include "ui/editors/GridTable.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QProgressBar;

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolBar;
#include "area/ucLed.h"

class frmGrid : public QDialog {
    Q_OBJECT
public:
    // The editor works on this area only, whatever is selected elsewhere.
    // colourMode is the screen's (LedType), which sets the colour list.
    frmGrid(ucLed *area, int colourMode, QWidget *owner = nullptr);
    ~frmGrid() override;

    QString strPicAddr;   // the picture file (the area's PrtMsg)
    QString strGridAddr;  // the table file (the area's Loc)
    qint32 CurRow = 0;
    qint32 CurCol = 0;

    // Opening: lists, the table from its file (or a new one), the first cell.
    void Form_Load();
    // Closing: the area gets the last picture and the table file is written.
    void Form_Unload();

    qint32 GetCellPosX(qint16 col) const { return col < 1 ? 0 : m_table.cellPosX(col); }
    qint32 GetCellPosY(qint16 row) const { return row < 1 ? 0 : m_table.cellPosY(row); }

    // Commands as the user reaches them.
    void Toolbar1_ButtonClick(const QString &key);
    void applySize();
    void MergeColumns();
    void MergeRows();

    const zx::editors::GridTable &table() const { return m_table; }
    QTableWidget *Grid = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QComboBox *cmbFont = nullptr, *cmbSize = nullptr, *cmbFntColor = nullptr, *cmbGLColor = nullptr;
    QLineEdit *txtRows = nullptr, *txtCols = nullptr;
    QPushButton *applySizeButton = nullptr;
    QLabel *rowsLabel = nullptr, *columnsLabel = nullptr, *gridColourLabel = nullptr, *textColourLabel = nullptr;
    QMenu *mnu = nullptr;
    QAction *colAction = nullptr, *rowAction = nullptr;
    QAction *button(const QString &key) const;

protected:
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void PrintGridPic();
    void makePicture();
    void mergeSelection(bool columns);
    void ShowCellStyle();
    void refreshView();
    void refreshCell(int r, int c);
    void refreshSpans();
    QRect selection() const;   // first row/column .. last row/column, table coordinates
    void forSelection(const std::function<void(zx::editors::GridCell &)> &f);
    void setCounts(int rows, int cols);
    void countBoxEdited(QLineEdit *box);
    void gridContextMenu(const QPoint &pos);
    QStringList colourNames() const;
    QRgb colourOf(const QString &name) const;
    QString nameOf(QRgb c) const;
    void resetTable();
    // The file the user knows the table by, for messages: the workbook it
    // was read from, else its table file.
    QString shownName() const;

    QPointer<ucLed> m_area;
    int m_colourMode;
    zx::editors::GridTable m_table;
    bool m_sync = false;       // the view is being set from the table
    bool m_unloaded = false;
    bool m_toldCap = false;
    QString m_source; // the workbook the table was read from ("" for none)
    // Shown at the foot of the editor while a large workbook is stored,
    // fills the grid and has its picture made; painted at once at each step.
    QWidget *progressRow = nullptr;
    QLabel *progressLabel = nullptr;
    QProgressBar *progressBar = nullptr;
    void beginProgress(const QString &text, int steps);
    void stepProgress(int step);
    void endProgress();
};
