#pragma once
// Module binding lists of a screen (its GPRSMK field) and the module property
// string the relay server keeps per module. Pure helpers, no widgets.
//
// GPRSMK holds two lists separated by the first ":": before it the list of the
// older relay window, after it the list of the relay send window; each list is
// module numbers joined by "|". A field without ":" is wholly the older list.
#include <QString>
#include <QStringList>

#include <optional>

namespace zx::relay {

// The relay send window's part of a GPRSMK field ("" without ":").
QString WindowBindingList(const QString &gprsmk);
// The older window's part (everything before the first ":", or the whole).
QString LegacyBindingList(const QString &gprsmk);
// Whether the "|"-separated list holds the module number as a whole entry
// (module 12 is not in "123"; an empty number is in no list).
bool BindingListContains(const QString &list, const QString &number);
// The field with the window's part replaced by the numbers joined by "|";
// the older part stays as it is.
QString WithWindowBinding(const QString &gprsmk, const QStringList &numbers);
// The field with the older window's part replaced: the numbers joined by
// "|", ":", then the text between the first ":" and the next (the whole old
// field when it has no ":").
QString WithLegacyBinding(const QString &gprsmk, const QStringList &numbers);

// The five fields of a module property string: card type code, width,
// height, scan mode number, row-order index (0..2 into "-1,0,+1").
struct ModuleProperties {
    qint16 cardType = 0;
    int width = 0;
    int height = 0;
    qint16 scan = 0;
    int rowOrder = 0;
    QString toString() const;
    bool operator==(const ModuleProperties &) const = default;
};
// True when the text splits into exactly five "|"-separated fields (the
// server's test for a usable property string).
bool HasFiveFields(const QString &properties);
// The parsed fields; nullopt when there are not five fields, a field is not
// a number in range, or the row-order index lies outside 0..2.
std::optional<ModuleProperties> ParseModuleProperties(const QString &properties);

// One line of the property check message: a line feed, three blanks, then the
// label, the program's value and the module's value, each padded with blanks
// to 10 ANSI bytes.
QString PropertyCheckLine(const QString &label, const QString &program, const QString &module);

} // namespace zx::relay
