#pragma once
// Keystroke sending for every window: SendKeysSafe hands a keys text either to the platform's
// keystroke sending or, with the settings switch VISTAKBD on, to the program's own emulation.
#include <QObject>
#include <QString>

class QWidget;

namespace core {

// Sends keys in the key notation to the window that has the focus; they arrive when the caller's
// handler returns. wait is accepted for the callers' sake and ignored (every caller passes False).
void SendKeysSafe(const QString &keys, bool wait = false);

// The program's own keyboard emulation: the notation without groups, every press and release
// produced here.
void EmulateKeys(const QString &keys);

// Enter pressed in a field is sent on as "{tab}", so the cursor moves to the next field.
// Install on a window (or one field); it watches the window's children.
class EnterAsTab : public QObject {
public:
    explicit EnterAsTab(QObject *parent = nullptr) : QObject(parent) {}
    static void install(QWidget *w);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace core
