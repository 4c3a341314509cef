/*
 * Shows a message box through one process-wide handler: when setMsgHandler has stored a non-empty
 * function, MsgBox passes each request to it and returns its answer without showing any dialog.
 * Otherwise it builds a modal QMessageBox from the request. The button set fixes both the standard
 * buttons shown and the order in which buttonTexts and the default button are matched. MsgInfo
 * sends a request with the information icon and the default Ok button.
 */
#include "platform/msgbox.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace zx {
namespace {
// A function-local static, so the handler exists on first use and is shared by every caller; an
// empty std::function means no replacement is installed.
MsgHandler &handler()
{
    static MsgHandler h;
    return h;
}
} // namespace

void setMsgHandler(const MsgHandler &h) { handler() = h; }
bool msgHandlerInstalled() { return bool(handler()); }

MsgResult MsgBox(const MsgRequest &r)
{
    if (handler())
        return handler()(r);
    QMessageBox box(r.parent);
    box.setWindowTitle(r.title.isEmpty() ? QStringLiteral("Zentrix") : r.title);
    box.setText(r.text);
    switch (r.icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::None: break;
    }
    switch (r.buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    }
    // The order mirrors the header's order, so buttonTexts index i names the same button. For
    // example, YesNoCancel with texts {"Ja", "Nein"} renames Yes and No, and Cancel keeps Qt's
    // caption.
    QList<QMessageBox::StandardButton> order;
    switch (r.buttons) {
    case MsgButtons::Ok: order = {QMessageBox::Ok}; break;
    case MsgButtons::YesNo: order = {QMessageBox::Yes, QMessageBox::No}; break;
    case MsgButtons::YesNoCancel: order = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    case MsgButtons::OkCancel: order = {QMessageBox::Ok, QMessageBox::Cancel}; break;
    }
    // Any result other than Yes, No or Cancel maps to Ok. A default the box lacks, such as Cancel
    // with YesNo, is ignored, so Qt's own choice stays.
    if (r.defaultButton) {
        const QMessageBox::StandardButton d = *r.defaultButton == MsgResult::Yes  ? QMessageBox::Yes
                                              : *r.defaultButton == MsgResult::No ? QMessageBox::No
                                              : *r.defaultButton == MsgResult::Cancel ? QMessageBox::Cancel
                                                                                      : QMessageBox::Ok;
        if (order.contains(d))
            box.setDefaultButton(d);
    }
    for (qsizetype i = 0; i < order.size() && i < r.buttonTexts.size(); ++i)
        if (QAbstractButton *b = box.button(order.at(i)); b && !r.buttonTexts.at(i).isEmpty())
            b->setText(r.buttonTexts.at(i));
    // Every outcome other than Yes, No or Cancel reads as Ok.
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    default: return MsgResult::Ok;
    }
}

void MsgInfo(QWidget *parent, const QString &text)
{
    MsgRequest r;
    r.parent = parent;
    r.text = text;
    r.icon = MsgIcon::Information;
    MsgBox(r);
}

} // namespace zx
