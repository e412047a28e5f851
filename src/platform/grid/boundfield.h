#pragma once
// Bound fields: text boxes, masked date boxes and check boxes that show the fields of a
// recordset's current row and write what the user changes back into that row.
//
//   auto *fields = new grid::BoundFields(this);
//   fields->bindText(naziv, "naziv");
//   fields->bindText(prihodki, "prihodki", "##,##0.00");   // shown with a display pattern
//   fields->bindCheck(aktiven, "aktiven");
//   fields->setRecordset(rs);                               // shows the current row
//   fields->onLeft = [this](QWidget *box) { ... };         // after a box is left
//   ...
//   if (fields->pendingChange()) ...                        // something typed or not saved
//   fields->Update();                                       // writes the boxes, then the row
//
// Showing. Every move of the recordset (and a requery, a cancelled edit, a deleted row) shows
// the new current row in every bound control; with no current row the controls are emptied.
// A field set by code (rs.Fields("x").setValue) is shown at once in the controls bound to it,
// unless such a control holds a change of its own. A text box shows its value formatted with
// its display pattern (vb::Format); a Null shows as an empty box. A date box shows its date as
// "dd.mm.yyyy" (the bare mask for a Null); a check box is ticked for a true value.
//
// The changed mark (DataChanged). Any change of a control's text or tick, typed or set by code,
// marks it changed; showing a row clears the mark. A marked control writes its value into the
// current row when the focus leaves it, before the recordset moves, and on Update() / commit().
// Clearing the mark (setDataChanged(box, false), clearChanged()) keeps the control from writing:
// that is how a window discards what the user typed.
//
// Lifetime: the object watches its controls' focus. A window that owns it deletes it first in its
// destructor (or creates it before the controls, so that it goes before them), so that no
// control losing the focus while it is destroyed reaches it or the window's handlers.
//
// Moving. Unless moves are held (holdMovesWhileChanged), a move writes the marked controls into
// the row and the row into the database as the cursor leaves it.
//
// Writing converts the text to the field's type under the regional settings: numbers and
// amounts from "1.234,50", dates from "1.2.2026"; an empty text writes Null (a text field that
// held Null stays Null, else it gets the empty text). A typed text is checked by the one rule of
// every editor (fieldcheck.h): letters in a number box, a number its column cannot hold, a date
// that is no date, a text longer than its column are refused by the field's caption (the
// message under "NAPAKA!"), the focus goes back into the box with the text as typed and still
// marked, nothing is written and commit() answers false; Update() then writes no row. A value
// equal to the stored one is not written, so it leaves no pending change behind. A box left for a
// control whose "CausesValidation" property is false (a cancel button) is refused without a word.
#include "platform/db/recordset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace grid {

class MaskedDateBox;

class BoundFields : public QObject, private db::RecordsetEvents {
public:
    explicit BoundFields(QObject *parent = nullptr);
    ~BoundFields() override;

    // The recordset the controls are bound to (may be null); shows its current row.
    void setRecordset(std::shared_ptr<db::Recordset> rs);
    const std::shared_ptr<db::Recordset> &Recordset() const { return rs_; }

    // Binds a control to a field (any letter case). Binding a control again replaces its earlier
    // binding and shows the field at once (a window "binds again" to show fresh values).
    // The caption names the field in a refusal (the field's name when none is given).
    void bindText(QLineEdit *box, const QString &field, const QString &displayFormat = {},
                  const QString &caption = {});
    void bindDate(MaskedDateBox *box, const QString &field, const QString &caption = {});
    void bindCheck(QCheckBox *box, const QString &field);
    void unbind(QWidget *control);
    bool isBound(const QWidget *control) const;
    QString DataField(const QWidget *control) const;

    // Shows the current row in every control (or in one control) and clears the marks.
    void refresh();
    void refresh(QWidget *control);

    // The changed mark of one control, and of any control.
    bool DataChanged(const QWidget *control) const;
    void setDataChanged(QWidget *control, bool changed);
    bool anyChanged() const;
    void clearChanged();

    // Writes a marked control (or every marked control) into the current row and clears its
    // mark. False when a text did not convert or the recordset refused the value; the other
    // controls are written all the same.
    bool commit(QWidget *control);
    bool commitAll();
    // commitAll(), then writes the current row (Recordset::Update). Errors of the write are
    // raised as vb::Error.
    bool Update();

    // True when a control is marked or the current row holds an edit or a change not yet written
    // (an edit in progress, or a row new or changed in a batch).
    bool pendingChange() const;
    // True when the current row holds an unwritten edit (the controls not counted).
    static bool rowPending(const db::Recordset &rs);

    // Stores only through Update(): while a change is pending (a marked control, or a row holding
    // an unwritten edit), every move of the recordset but a requery is refused before anything is
    // written, whatever starts it (a data control, a find, a filter or sort, a grid, code): the
    // method that moves raises error 3712 and the row keeps its change. `refused` tells the
    // user, once for all the moves one command tries.
    void holdMovesWhileChanged(std::function<void()> refused);

    // Before the controls' window closes (whatever way it is closed): with nothing pending, true.
    // With moves held, the change stays for "Shrani" or "Opusti": `refused` of
    // holdMovesWhileChanged tells the user and the window stays open (false). Otherwise the
    // marked controls and the row are written; when that is refused, the user chooses between
    // staying and closing without the change. Runs by itself on every close once a control is bound.
    bool settleBeforeClose();

    // The focus left a bound control, after its value was written into the row.
    std::function<void(QWidget *control)> onLeft;
    // A control's value could not be written (the text did not convert, or the row refused it).
    std::function<void(QWidget *control)> onWriteFailed;
    // The window's own rule on a converted value before it is written: false when the value
    // fits its field but a figure it goes into (a sum, a product) cannot be held. The value is
    // then refused as too large by the control's caption, like a number its field cannot hold.
    std::function<bool(QWidget *control, const vb::Variant &value)> holds;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Text, Date, Check };
    struct Binding {
        QPointer<QWidget> control;
        Kind kind;
        QString field;
        QString format;
        bool changed = false;
        QString caption;
    };

    void WillMove(int reason, int &status, db::Recordset &rs) override;
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;
    void RecordChangeComplete(int reason, long records, const vb::Error *error, int &status,
                              db::Recordset &rs) override;
    void FieldChangeComplete(long fields, const vb::Error *error, int &status, db::Recordset &rs) override;

    void add(QWidget *control, Kind kind, const QString &field, const QString &format, const QString &caption);
    Binding *find(const QWidget *control);
    const Binding *find(const QWidget *control) const;
    void show(Binding &b);
    bool write(Binding &b);
    // A typed value refused by the box's caption (`message`): nothing written, the focus back.
    bool refuse(Binding &b, const QString &message);
    static QString captionOf(const Binding &b);
    void markChanged(QWidget *control);
    bool hasRow() const;

    std::shared_ptr<db::Recordset> rs_;
    std::vector<Binding> bindings_;
    int showing_ = 0;   // the controls are being filled from the row: no marks
    bool writing_ = false;
    bool refused_ = false;  // the last write refused what was typed
    bool quiet_ = false;    // the focus goes to a control that checks nothing: refuse without a word
    bool hold_ = false;     // moves are refused while a change is pending
    bool closeGuarded_ = false;
    bool told_ = false;     // the user has been told of a refused move in this command
    std::function<void()> moveRefused_;
};

} // namespace grid
