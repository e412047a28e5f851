#pragma once
// The filter dialog of the list windows ("Filter"). The user builds the filter condition by
// condition (field, comparison, value, joining operator); the dialog shows the whole filter as
// text, and on "&V redu" sets it (and an optional sort) on the recordset of the calling list's
// data control, whose grid follows. The conditions, the text last shown and the saved filters
// are kept per filter slot (ast) for the run of the program.
//
// A list's Filtrira: fill ImePolja with its columns' fields, preset ImePolja and Isci from the
// current cell, set the targets filterDataControl and filterGrid, Label1 (the list's query and
// "WHERE "), ast and SortFilter, then Show().
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dialogs {

class FormActivation;

class ADORfilt : public QDialog {
public:
    // The one filter dialog, loaded by this first access after it was unloaded.
    static ADORfilt &instance();
    static bool isLoaded();

    int ast = 0;                // the filter slot, 0 to 30
    bool neše = false;          // the focus hold: the dialog takes the focus back

    QComboBox *ImePolja;        // field name
    QComboBox *Operacija;       // comparison, typed ("=")
    QComboBox *Isci;            // value; its list keeps the values typed
    QComboBox *Logical;         // joining operator, typed ("AND")
    QComboBox *Sfilterbox;      // the slot's saved filters
    QLineEdit *SortFilter;      // sort text
    QPlainTextEdit *SQLText;    // the filter text
    QLabel *Label1;             // the list's query followed by "WHERE "
    QGroupBox *Frame1;          // "SQL"
    QPushButton *OK, *Nazaj, *Posodobi, *Prekliči, *ShraniFilter, *Command1, *DodajFilter, *ZamenjajFilter;

    void Show();
    // Applies the filter text and the sort to the recordset and refreshes the grid; on a
    // failure the recordset is left without a filter and with its previous sort.
    bool PreveriSQL();
    void undo_filter();
    void brisi_filter();
    void SestaviSQLText();
    void Posodobi_Click();
    void Unload();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ADORfilt();
    void load();
    void activate();
    void deactivate();
    void confirm();
    void cancel();
    void saveFilter();
    void removeSaved();
    void addSavedFilter();
    void replaceSavedFilter();
    void rememberValue();
    void reportSlotError();

    FormActivation *activation_;
    bool builtThisShowing_ = false;
    bool moveRefused_ = false; // the last check's filter was refused by the list (it said why)
};

} // namespace dialogs
