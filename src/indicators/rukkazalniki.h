#pragma once
// "KAZALNIKI POSLOVANJA": one row per business indicator with its opening value, its value in
// the period and in a comparison period and their index. "&Posodobi" evaluates them, "Graf"
// draws the current one month by month, "&Definicija kazalnikov" opens the definitions.
#include "platform/vb/variant.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace db {
class Connection;
class Recordset;
}
namespace grid {
class DataGrid;
class MaskedDateBox;
} // namespace grid
namespace codelists {
class DropDownCombo;
}
namespace dialogs {
class FormActivation;
}

namespace indicators {

class LedgerQueries;

class RUKKazalniki : public QWidget {
    Q_OBJECT
public:
    explicit RUKKazalniki(QWidget *parent = nullptr);
    ~RUKKazalniki() override;

    // Evaluates the indicators for the fields' periods; false when it did not run or failed.
    bool posodobi_kazalnike();
    // Prints the grid through the grid printer.
    void TISKAJ();
    // Draws the current indicator month by month.
    void Graf();
    // Opens the definitions; the list is read again when they close.
    void Definicija();
    void exportExcel();
    void nalog_DropDown();
    // False (with a message) for a cost centre the user may not see.
    bool nalog_Validate();

    // The ledger the evaluation and the graph run on (the program's own unless a test sets one).
    LedgerQueries *ledger = nullptr;
    bool busy() const { return busy_; }

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    grid::MaskedDateBox *datumod = nullptr, *datumdo = nullptr, *datumodP = nullptr, *datumdop = nullptr;
    QCheckBox *Check1 = nullptr;
    QPushButton *Command7 = nullptr; // "Graf"
    QPushButton *Image2 = nullptr;   // "Tiskanje"
    QPushButton *XGumb = nullptr;    // Excel
    QGroupBox *Frame1 = nullptr;
    codelists::DropDownCombo *nalog = nullptr;
    QLabel *Nalopis = nullptr;
    QPushButton *Command1 = nullptr; // "&Definicija kazalnikov"
    QPushButton *osvezi = nullptr;   // "&Posodobi"
    grid::DataGrid *Tabela = nullptr;

    std::shared_ptr<db::Recordset> rs, rsNalogi, rsFind;

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    // The indicators' rows: the stored ones (the company's results, written back by an
    // evaluation), or, `inWindow`, rows whose evaluation stays in this window.
    void openIndicators(bool inWindow);
    // The periods of the stored results the grid shows (the stamps of the first visible row).
    void showStoredStamps();
    // The rows read again when the definitions have closed.
    void reread();
    void setBusy(bool busy);
    LedgerQueries &queries();
    // The grid shows figures this window evaluated, or the user may see every cost centre.
    bool ownFigures() const;
    // Refuses (with a message) to print, export or graph figures not evaluated for the user.
    bool refuseForeignFigures() const;
    bool busy_ = false;
    // The periods and the cost centre of the figures the grid shows (the last evaluation that
    // ended, or the periods the window opened with); a print goes out under these, not under
    // what is typed since.
    struct Shown {
        QString F, T, FP, TP, C;
        bool fromEvaluation = false;
    } shown_;
    bool graphRunning_ = false;
    bool inWindow_ = false;
    // The indicators the last evaluation left empty for a limited user, and the words that say so.
    QStringList refused_;
    void tellRefused(const QStringList &aops) const;
    // Ends the transaction of an evaluation of the stored results: committed when it went well,
    // else rolled back and the rows read back as stored. True when committed.
    bool endEvaluation(db::Connection &cn, bool ok);
    dialogs::FormActivation *activation_ = nullptr;
    QPointer<QWidget> editor_;
};

// The default periods for a day: the month up to yesterday and the same days a month earlier
// ("dd.mm.yyyy" texts F, T, FP, TP).
struct DefaultPeriods {
    QString F, T, FP, TP;
};
DefaultPeriods defaultPeriods(vb::Date today);

// The lines that say what the figures are: the period, the comparison period and the cost centre
// when one is given (none: the whole company). The printout's title and the export carry them.
QStringList figuresLines(const QString &F, const QString &T, const QString &FP, const QString &TP, const QString &strm);
// The grid printer's title of the window.
QString printTitle(const QString &caption, const QString &F, const QString &T, const QString &FP, const QString &TP,
                   const QString &strm);

void registerWindows();

} // namespace indicators
