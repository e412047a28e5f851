#pragma once
// The window every code list is edited in: the command bar `Gumbi` on top, the editable grid
// `Tabela` over the rows of one table, and the record navigator `Adoc1` at the bottom that
// shows the current record's number. The grid writes each changed row when the cursor leaves
// it; a deleted row is deleted at once.
//
// A list derives from it, sets its caption, columns and state in its constructor, then calls
// buildBar(), (buildMenu()), openList() and, for key checks, opens keyCheckRs. Its checks come
// through columnCheck(), rowCheck() and deleteCheck().
#include "core/export.h"
#include "platform/db/recordset.h"
#include "platform/vb/variant.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QVBoxLayout;

namespace db {
class Connection;
}
namespace grid {
class DataControl;
class DataGrid;
class ImageList;
class Toolbar;
} // namespace grid

namespace codelists {

struct CodeUse;

class CodeListWindow : public QWidget, protected db::RecordsetEvents {
    Q_OBJECT
public:
    explicit CodeListWindow(QWidget *parent = nullptr);
    ~CodeListWindow() override;

    // --- the hand-overs and commands ---
    void Filtrira();
    void Najdi();
    // Sorts by a grid column; a negative column does nothing.
    void Sortiraj(int stp);
    void Tiskaj();
    void exportToWord();
    void exportToExcel();
    // The read-only toggle: an empty list stays as it is.
    void Citapise();
    // The new-row command: a new row is entered at the end of the list in its query order.
    void newRow();
    // Delete, moving on to the next record (the previous one after the last).
    void deleteMovingOn();
    // Delete keeping the cursor on the same line of the screen.
    void DeleteCurrentRow();
    // Both deletes: the current record deleted at once (asking again while another user holds
    // the database, telling why when it cannot be deleted) and the next one made current.
    // False when nothing was deleted.
    bool deleteCurrent();

    grid::Toolbar *Gumbi = nullptr;
    grid::DataGrid *Tabela = nullptr;
    grid::DataControl *Adoc1 = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *mnu = nullptr;
    QAction *mnutiskaj = nullptr, *mnuisci = nullptr, *mnusort = nullptr, *mnufilter = nullptr,
            *mnustorno = nullptr, *mnuvnos = nullptr, *crta = nullptr, *mnuzapri = nullptr;

    std::shared_ptr<db::Recordset> rs;
    std::shared_ptr<db::Recordset> keyCheckRs;
    QString listQuery;
    // " and …" joined to the list query's WHERE: only the rows the user may see ("" for all).
    QString rowLimit;
    QString sortField;
    int filterSlot = 0;

    // The table of the list's codes ("" for a list whose codes no other rows carry).
    const QString &listTable() const { return codeTable; }

    // The text of the record caption for a position ("Zapis: 1", "Zapis: -3").
    static QString recordCaption(long absolutePosition);
    // The text of the grid error box.
    static QString gridErrorText(int number, const QString &gridText);

protected:
    // A code change refused (the code in use) is told once: the code cell takes the stored code
    // back and stays current, so that leaving the row does not offer the refused code to the
    // check again.
    void keepStoredCode(const vb::Variant &stored);
    // The bar with the common buttons; "Novi" only with a tooltip for it, "Citapise" unless the
    // list is always read-only.
    void buildBar(const QString &noviToolTip = {}, bool withCitapise = true);
    // The menu "Šifrant" (with extra entries the caller adds to mnu after crta is placed).
    void buildMenu();
    // Opens rs on the list query and binds the grid; throws on a failure.
    void openList(const std::shared_ptr<db::Connection> &cn, bool sortByKey = false);
    // The window's design: size in twips, and which options it has.
    void setDesignSize(int widthTwips, int heightTwips);

    bool upperCaseTyping = false;
    QSet<int> freeTextColumns;   // columns typed as they are in an upper-case window
    bool gridMemory = false;     // the grid's layout is remembered in form memory
    bool fullNewRow = false;     // the postal codes' form of the new-row command
    bool nonEmptyFilterPreset = false; // the filter preset wants a value neither Null nor Empty
    int guardOnlyColumn = -1;    // the length guard holds in this column only (-1: in every column)
    QSet<int> unguardedColumns;  // columns typed without the length guard
    bool idleAtEnds = false;     // find, sort, filter, print and export do nothing at EOF or BOF
    // The base query the filter dialog shows.
    virtual QString filterBaseText() const { return listQuery + QStringLiteral("WHERE "); }
    // No list to work on (none loaded, or at its ends where the list wants that).
    bool listIdle() const;
    // A typed character before the common typing rules (0 drops it).
    virtual void typing(int col, int &keyAscii) { (void)col; (void)keyAscii; }

    // The checks of the member: cancel = 1 refuses the change.
    virtual void columnCheck(int col, const vb::Variant &oldValue, int &cancel);
    virtual void rowCheck(int &cancel);
    // The member's checks before the grid deletes its selected row (the Delete key); the code's
    // uses are checked after them, as the delete command checks them.
    virtual void deleteCheck(int &cancel);
    // Whether the list's rows are limited to the user's cost centres (its exports then say whose):
    // a list whose rows `rowLimit` limits is.
    virtual core::ListCentres exportedCentres() const
    {
        return rowLimit.isEmpty() ? core::ListCentres::NotLimited : core::ListCentres::UsersOnly;
    }
    // Place of extra panels after the layout (the cost centres).
    virtual void placeExtras() {}

    // The table of the list's codes (the code is typed in grid column 0), set by every list whose
    // codes rows of other tables may carry. Such a code is not deleted while any row carries it,
    // and not changed unless the list carries the change into every table itself
    // (codeChangeCarried); the user is told where it is used.
    QString codeTable;
    bool codeChangeCarried = false;
    // True when rows elsewhere carry the code (or where they do cannot be read): the user has
    // been told, and the delete or the change is not made. With `own`, the code's own dependent
    // rows (a partner's phones) are read too and put there; they are no use that refuses.
    bool refuseCodeInUse(const QString &code, bool deleting, QList<CodeUse> *own = nullptr);
    // The code of the current row as the database holds it ("" for no row, a new row, a blank
    // code, or a list whose codes no other rows carry).
    QString storedCode() const;
    void tellCodeInUse(const QString &code, const QList<CodeUse> &uses, bool deleting);
    // A write of the current row refused: a row no longer in its table is told by name and the
    // list read again (core::tellGoneRow); any other error in the grid's error box.
    void tellRowNotWritten(const vb::Error &e);
    // The databases the last check of a code could not read because their file is not there:
    // named to the user ("Ni preverjeno ..."), never a reason to refuse.
    QStringList notChecked_;
    QString notCheckedText(const QString &code) const;
    void tellNotChecked(const QString &code);

    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &rs) override;

    QVBoxLayout *layout_ = nullptr;

private:
    void onKeyPress(int &keyAscii);
    void onGridError(int number, int &response);
    void onHeadClick(int col);
    void setCitapisePicture(int image);
    bool centring_ = false;
    std::unique_ptr<grid::ImageList> slike_;
};

// Doubles the single quotes of a value put between quotes in SQL.
QString sqlQuote(const QString &value);

} // namespace codelists
