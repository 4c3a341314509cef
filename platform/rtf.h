#pragma once
// Rich text: our own RTF reader and writer over QTextDocument, for what the
// editors and renderers use (font faces, sizes, bold, italic, underline,
// colours, character spacing, line spacing, alignment), and RichEdit, the
// stand-in for the rich-edit control: load a file and read, character by
// character, its text and formatting.
#include <QByteArray>
#include <QString>
#include <QTextDocument>
#include <QTextFormat>
#include <memory>

namespace zx::rtf {

// Extra character properties kept beside Qt's own, so a document reads back
// exactly what the file said: the face name as written, the character
// spacing in points (extra pixels after the character when drawn) and the
// paragraph's line spacing as a multiple of single spacing.
constexpr int PropFace = QTextFormat::UserProperty + 1;
constexpr int PropSpacing = QTextFormat::UserProperty + 2;
constexpr int PropLineMult = QTextFormat::UserProperty + 3;

// Input larger than this is refused.
constexpr qint64 MaxRtfBytes = 16LL * 1024 * 1024;
// Deepest group nesting accepted.
constexpr int MaxGroupDepth = 256;
// Bounds of what a file may set, so that every later product fits: the
// character spacing in points either way (1584 pt, 31680 twips), the line
// spacing as a multiple (\sl of at most 31680 twips over 240) and the font
// size in points (\fs of at most 3276 half-points).
constexpr double MaxCharSpacingPt = 1584;
constexpr double MaxLineMultiple = 132;
constexpr double MaxFontPt = 1638;

// Parses RTF into doc (replacing its content). Returns false with a reason
// for input that is not RTF or is damaged beyond reading; doc is then empty.
bool read(const QByteArray &data, QTextDocument &doc, QString *error = nullptr);
// Reads the bytes of an RTF file of at most MaxRtfBytes; false with a reason.
bool readFile(const QString &path, QByteArray &data, QString *error = nullptr);
// Writes doc as RTF (ANSI code page 936, \uN for characters outside it).
QByteArray write(const QTextDocument &doc);

} // namespace zx::rtf

namespace zx {

// The formatting of one character position.
struct RichChar {
    QString text;            // the character; "\r" for a paragraph break
    QString fontName;
    double size = 12;        // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    qint32 foreColor = -1;   // windows colour value; negative = automatic
    double spacing = 0;      // character spacing, extra pixels after the character
    double lineSpacing = 1;  // paragraph line spacing as a multiple
};

class RichEdit {
public:
    RichEdit();
    ~RichEdit();
    // Loads an RTF (or plain text) file, replacing the document. On failure the
    // document is empty and error holds the reason.
    bool LoadFile(const QString &path, QString *error = nullptr);
    // Character positions including the final paragraph mark (0 when empty).
    qint32 Length() const;
    RichChar charAt(int pos) const;
    // Rewrites the face name of one position (the loaded copy only).
    void setFontName(int pos, const QString &name);
    QTextDocument &document() { return *m_doc; }

private:
    std::unique_ptr<QTextDocument> m_doc;
};

} // namespace zx
