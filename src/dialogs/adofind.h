#pragma once
// The find dialog of the list windows ("Iskanje"). A list sets the targets findGrid and
// findRecordset, puts a blank into IsciText and shows the dialog; it searches the column of the
// grid that holds the current cell, row by row, in one of four directions, and makes the found
// row current (the grid follows its recordset). It stays open for further searches until it is
// cancelled or another window of the program becomes active; Esc does nothing.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace dialogs {

class FormActivation;

class ADOFind : public QDialog {
public:
    // The one find dialog, loaded by this first access after it was closed.
    static ADOFind &instance();
    static bool isLoaded();

    QComboBox *IsciText;   // the text to find; its list keeps the texts searched
    QComboBox *Kriterij;   // the direction
    QLabel *Label1;
    QLabel *Label2;
    QPushButton *OK;       // "&Naslednji"
    QPushButton *Preklici; // "&Prekliči"

    // Shows the dialog modeless (the activation then sets its captions and the direction).
    void Show();
    // Builds the criterion for field DF and the text TEKST and searches from the row after
    // (KAM 1) or before (KAM -1) the current one. True when a row was found.
    bool Isci(const QString &DF, const QString &TEKST, int KAM);
    // "&Naslednji": one search in the chosen direction.
    void Naslednji();
    void Unload();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ADOFind();
    void activate();
    void rememberText();

    FormActivation *activation_;
};

} // namespace dialogs
