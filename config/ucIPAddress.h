#pragma once
// A box for a dotted IPv4 address: four small numeric fields with dots
// between them. "." and the arrow keys move between the fields, Backspace at
// the start of a field goes back to the one before, each field is held to
// 0..255, and the first fields can be locked (the settings window keeps a
// card in its subnet that way).
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

class ucIPAddress : public QWidget {
    Q_OBJECT
public:
    explicit ucIPAddress(QWidget *parent = nullptr);

    // The text as last set or last built by a key release in a field; it is
    // not rebuilt from the fields when read.
    QString Text() const { return m_text; }
    // Stores the text; four dotted parts fill the fields (each by
    // OctetValue), anything else shows 0 in every field.
    void setText(const QString &text);

    bool Enabled() const { return isEnabled(); }
    // Sets the control and its fields, then locks the first fields again.
    void setEnabledState(bool on);
    // Unlocks every field, then locks the first n.
    void Disable(int n = 3);
    int lockedCount() const { return m_locked; }

    // The value as a whole number when it is one in 0..255, else 0.
    static int OctetValue(const QString &value);

    QLineEdit *field(int i) const { return m_txt[i]; }

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int indexOf(QObject *obj) const;
    void keyReleased(int i, int key, bool keypad);

    QLineEdit *m_txt[4] = {};
    QLabel *m_lb[3] = {};
    QString m_text;
    int m_locked = 0;
};
