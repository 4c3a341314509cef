/*
 * Runs an IPv4 address box: four frameless three-digit fields with three dot labels between them,
 * placed by hand in resizeEvent. An event filter on the fields moves the caret between them with
 * the arrows, Backspace and the dot, and swallows non-digit characters. On each key release,
 * keyReleased normalises the field's text with OctetValue and rebuilds m_text from all four
 * fields. setText splits a dotted text into the fields. Disable and setEnabledState keep a number
 * of leading fields locked.
 */
#include "config/ucIPAddress.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QTimer>

ucIPAddress::ucIPAddress(QWidget *parent) : QWidget(parent)
{
    // A white fill, so the gaps between the frameless fields match the fields.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // One validator shared by the four fields accepts up to three digits or nothing; the 0 to 255
    // range is applied later by OctetValue.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < 4; ++i) {
        auto *t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("txt%1").arg(i));
        t->setFrame(false);
        t->setAlignment(Qt::AlignCenter);
        t->setMaxLength(3);
        t->setValidator(digits);
        t->setText(QStringLiteral("0"));
        t->installEventFilter(this);
        m_txt[i] = t;
    }
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(QStringLiteral("."), this);
        l->setObjectName(QStringLiteral("lb%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        m_lb[i] = l;
    }
    // Giving the control the focus puts it in the first field.
    setFocusProxy(m_txt[0]);
    setMinimumSize(120, 20);
    resize(140, 22);
}

int ucIPAddress::OctetValue(const QString &value)
{
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    // Any text that is not a number, or is outside 0 to 255, or has a fraction gives 0; for
    // example "256" gives 0 and " 7 " gives 7.
    if (!ok || v < 0 || v > 255 || v != double(int(v)))
        return 0;
    return int(v);
}

void ucIPAddress::setText(const QString &text)
{
    // m_text keeps the text exactly as given. For example, "10.0.0" leaves m_text as "10.0.0"
    // while all four fields show 0.
    m_text = text;
    const QStringList parts = text.split(u'.');
    for (int i = 0; i < 4; ++i)
        m_txt[i]->setText(parts.size() == 4 ? QString::number(OctetValue(parts[i])) : QStringLiteral("0"));
}

void ucIPAddress::setEnabledState(bool on)
{
    setEnabled(on);
    for (int i = 0; i < 4; ++i)
        m_txt[i]->setEnabled(on && i >= m_locked);
}

void ucIPAddress::Disable(int n)
{
    // For example, Disable(2) locks fields 0 and 1 and enables fields 2 and 3, regardless of
    // whether the control itself is enabled.
    m_locked = qBound(0, n, 4);
    for (int i = 0; i < 4; ++i)
        m_txt[i]->setEnabled(i >= m_locked);
}

int ucIPAddress::indexOf(QObject *obj) const
{
    for (int i = 0; i < 4; ++i)
        if (m_txt[i] == obj)
            return i;
    return -1;
}

void ucIPAddress::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int dot = qMax(4, fontMetrics().horizontalAdvance(u'.') + 2);
    // For example, at width 140 with a dot 6 px wide, each field is (140 - 18) / 4 = 30 px, so the
    // fields start at 0, 36, 72 and 108, and 2 px stay empty on the right.
    const int w = qMax(1, (width() - 3 * dot) / 4);
    int x = 0;
    for (int i = 0; i < 4; ++i) {
        m_txt[i]->setGeometry(x, 0, w, height());
        x += w;
        if (i < 3) {
            m_lb[i]->setGeometry(x, 0, dot, height());
            x += dot;
        }
    }
}

bool ucIPAddress::eventFilter(QObject *obj, QEvent *event)
{
    const int i = indexOf(obj);
    if (i < 0)
        return QWidget::eventFilter(obj, event);
    QLineEdit *t = m_txt[i];
    switch (event->type()) {
    case QEvent::FocusIn:
        // A mouse click places the caret after the focus arrives; select afterwards.
        QTimer::singleShot(0, t, [t] { t->selectAll(); });
        break;
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        const int key = k->key();
        // The caret is where a selection starts (a field with the focus has all selected).
        const int caret = t->hasSelectedText() ? t->selectionStart() : t->cursorPosition();
        if (key == Qt::Key_Left && i > 0 && caret == 0) {
            m_txt[i - 1]->setFocus();
            return true;
        }
        if (key == Qt::Key_Right && i < 3 && caret == t->text().size()) {
            m_txt[i + 1]->setFocus();
            return true;
        }
        if (key == Qt::Key_Backspace) {
            if (i > 0 && caret == 0) {
                // The key still works in this field (a selection goes), then
                // the caret moves to the end of the field before.
                if (t->hasSelectedText())
                    t->backspace();
                QLineEdit *prev = m_txt[i - 1];
                prev->setFocus();
                QTimer::singleShot(0, prev, [prev] {
                    prev->deselect();
                    prev->end(false);
                });
                return true;
            }
            return false;
        }
        const QString s = k->text();
        // Control and Alt combinations pass through, so shortcuts such as copy and paste still
        // reach the field.
        if (s.size() == 1 && s[0].isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (s[0] == u'.') {
                if (i < 3)
                    m_txt[i + 1]->setFocus();
                return true; // the dot itself is never typed
            }
            // Any other printable non-digit is consumed and never typed.
            if (s[0] < u'0' || s[0] > u'9')
                return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto *k = static_cast<QKeyEvent *>(event);
        // Auto-repeated releases are skipped, so a held key is handled once, when it is finally
        // released.
        if (!k->isAutoRepeat())
            keyReleased(i, k->key(), k->modifiers() & Qt::KeypadModifier);
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(obj, event);
}

void ucIPAddress::keyReleased(int i, int key, bool keypad)
{
    QLineEdit *t = m_txt[i];
    // An empty field stays empty; otherwise the text is normalised, for example "007" becomes "7"
    // and "300" becomes "0".
    if (!t->text().trimmed().isEmpty())
        t->setText(QString::number(OctetValue(t->text())));
    const bool moveKey = (key == Qt::Key_Period && keypad) || key == Qt::Key_Right || key == Qt::Key_Left
        || key == Qt::Key_Backspace;
    // The third digit moves the focus on to the next field, but not on arrow keys, Backspace or
    // the keypad dot.
    if (t->text().size() == 3 && !moveKey && i < 3)
        m_txt[i + 1]->setFocus();
    if (t->text() == QLatin1String("0"))
        t->selectAll();
    QStringList parts;
    for (QLineEdit *f : m_txt)
        parts << f->text();
    // An empty field gives an empty part, for example "10..0.1".
    m_text = parts.join(u'.');
}
