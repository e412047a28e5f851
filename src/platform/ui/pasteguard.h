#pragma once
// Pastes into a text box with a length limit. Qt cuts a pasted text to the room left in the box
// without a word; here a paste that does not fit whole is refused by the box's field name in a
// plain box, nothing of it pasted and the focus kept in the box. Every way of pasting goes through
// it: the keys (Ctrl+V, Shift+Insert), the box's context menu ("Prilepi"), the middle button's
// paste of the selection and a text dropped by drag and drop, in every line edit of the program (a
// grid's cell editor included).
#include <QString>

class QAction;
class QLineEdit;
class QMenu;
class QObject;

namespace ui {

// The field name a refusal of `box` uses: the dynamic property set by setFieldCaption, else the
// box's accessible name, else the label beside it (its buddy, or the nearest label on its left on
// the same line, "&" and a closing ":" left out), else its object name.
QString fieldCaptionOf(const QLineEdit *box);
void setFieldCaption(QLineEdit *box, const QString &caption);

// "Polje "<field>" sprejme največ <n> znakov!"
QString pasteTooLongMessage(const QString &fieldName, int maxLength);

// Whether `pasted`, put in place of the box's selection, fits the box's length limit.
bool pasteFits(const QLineEdit *box, const QString &pasted);

// A window's own paste command: inserts `text` in place of the box's selection when it fits
// whole, else refuses it as above. True when it was inserted.
bool insertPasted(QLineEdit *box, const QString &text);

// The "Prilepi" entry of a line edit's standard context menu; nullptr when it has none.
QAction *pasteActionOf(const QMenu *menu);

// The guard on every line edit of the application; installed by the program's application object.
void installPasteGuard(QObject *application);

} // namespace ui
