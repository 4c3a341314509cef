#pragma once
// The rich-edit control of the rich-text editors: a QTextEdit over a
// QTextDocument that reads and writes RTF with our own codec, with the
// members the editors use (whole-text and range formatting, plain text with
// "\r" paragraph marks, undo and redo) and four notifications: a key released
// in the text, the selection changed, the context menu asked for, and data
// about to be pasted. Pasted data arrives as plain text; embedded objects and
// linked pictures are never taken in.
#include <QTextEdit>

class RichEditCtrl : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEditCtrl(QWidget *parent = nullptr);

    // The plain text, paragraphs ended by "\r"; an empty document reads "\r".
    QString Text() const;
    void setText(const QString &text);
    // Characters including the final paragraph mark.
    int Length() const;

    // Replaces the document by an RTF file (bounded); false with a reason.
    bool OpenFile(const QString &path, QString *error = nullptr);
    // Writes the document as RTF; false with a reason.
    bool SaveFile(const QString &path, QString *error = nullptr) const;

    // A cursor over characters start..end (the whole text when end < 0).
    QTextCursor Range(int start = 0, int end = -1) const;

    // Formatting of a range (the selection when the cursor has one).
    static void setFontName(QTextCursor c, const QString &name);
    static void setFontSize(QTextCursor c, double points);
    static void setBold(QTextCursor c, bool on);
    static void setItalic(QTextCursor c, bool on);
    static void setUnderline(QTextCursor c, bool on);
    static void setForeColor(QTextCursor c, const QColor &colour);
    static void setSpacing(QTextCursor c, int points);
    static void setAlignment(QTextCursor c, int alignment); // 0 left, 1 centre, 2 right
    static void setLineSpacing(QTextCursor c, double multiple);

    // What a range reads: size and spacing negative when mixed; -9999999
    // for a mixed name, bold, italic, underline, colour, alignment or line
    // spacing (the name then reads "").
    struct Format {
        QString name;
        double size = 0;
        int bold = 0, italic = 0, underline = 0; // -1/0 (bold, italic), 1/0 (underline)
        qint64 foreColor = 0;                    // windows colour value
        int spacing = 0;
        int alignment = 0;
        double lineSpacing = 1;
    };
    Format formatOf(const QTextCursor &range) const;

    // Every character whose colour is neither red, green nor yellow turns red.
    void NormalizeColors();

    // The whole-text defaults (font of new text, fore colour).
    void setDefaultFont(const QString &name, double points);
    void setForeColor(const QColor &c);

signals:
    void RichEditKeyUp(int key, int shift);
    void RichEditSelChange();
    void RichEditContextMenu(const QPoint &globalPos, int rangeLength);
    void RichEditAcceptData(int format, int reco, int fromPaste);

protected:
    void keyReleaseEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
