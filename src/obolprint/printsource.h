#pragma once
// What the print dialogs read and move in the statement window that opened them: its
// cost-centre list (the current row is the current cost centre), its statement grid's columns,
// its check boxes and date fields, and the print recordsets it builds from the grid. Both
// statement windows are reached through it, and tests give the dialogs a window of their own.
#include "platform/vb/datetime.h"

#include <QString>

#include <memory>

class QWidget;

namespace db {
class Recordset;
}
namespace obol {
class StatementWindow;
}

namespace obolprint {

class PrintSource {
public:
    virtual ~PrintSource() = default;
    // The window, or null once it is closed.
    virtual QWidget *window() const = 0;
    // The cost-centre list (fields nalog, Opis), read afresh: the levels replace it.
    virtual std::shared_ptr<db::Recordset> list() const = 0;
    virtual int gridCols() const = 0;
    virtual int gridCol() const = 0;
    virtual void setGridCol(int col) = 0;
    virtual bool comparison() const = 0; // "Primerjava"
    virtual bool plan() const = 0;       // "Plan"
    // The period and the comparison period as their fields show them.
    virtual QString datumod() const = 0;
    virtual QString datumdo() const = 0;
    virtual QString datumodP() const = 0;
    virtual QString datumdop() const = 0;
    // The period the window last applied.
    virtual vb::Date obdobjeOd() const = 0;
    virtual vb::Date obdobjeDo() const = 0;
    // The print recordset of n columns from the current cost centre's column (none above
    // maxstrm; the total column alone when it is current); n comes back as used.
    virtual void kreiraj_RS(int &n, const QString &maxstrm) = 0;
    // The print recordset of the comparison and plan grid.
    virtual void kreiraj_RSP() = 0;
    virtual std::shared_ptr<db::Recordset> Rs0() const = 0;
};

std::shared_ptr<PrintSource> statementSource(obol::StatementWindow *window);

} // namespace obolprint
