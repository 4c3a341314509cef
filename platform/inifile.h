#pragma once
// Ini files with the private-profile semantics of the original platform:
// section and key names compared without regard to case, text in the ANSI
// code page, values as written (blanks around them and one pair of matching
// quotes removed on reading), ";" comment lines kept, a missing file, section
// or key reads as "". Every call goes to the file itself; only the parsing
// of contents read before is saved.
#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>

namespace zx::ini {

// Value of key in section, cut to maxBytes - 1 bytes (the reader's buffer).
QString read(const QString &file, const QString &section, const QString &key, int maxBytes = 1000);
// Sets the key, creating file, section or key as needed. Returns false on failure.
bool write(const QString &file, const QString &section, const QString &key, const QString &value);
// Sets several keys of one section as write() one after the other would,
// reading and writing the file once. Returns false on failure.
bool writeKeys(const QString &file, const QString &section, const QList<std::pair<QString, QString>> &values);
// Removes a key; an empty key removes the whole section.
bool remove(const QString &file, const QString &section, const QString &key = QString());
QStringList sections(const QString &file);
QStringList keys(const QString &file, const QString &section);
// Every key of a section with its value, read with one look at the file:
// lower-case key -> value, by the rules of read() (the first matching key wins).
QHash<QString, QString> sectionValues(const QString &file, const QString &section, int maxBytes = 1000);

// Drops the parses kept of contents read before and the memory they hold;
// the next read of each file parses it again.
void forgetParsed();

// A parsed copy of one file for reading many keys at once, with the same
// rules as read() (the first matching key wins).
class Snapshot {
public:
    // False when the file does not exist or cannot be read (the copy is then empty).
    bool load(const QString &file);
    QString value(const QString &section, const QString &key, int maxBytes = 1000) const;

private:
    QHash<QString, QHash<QString, QString>> m_values; // lower-case section -> lower-case key -> value
};

} // namespace zx::ini
