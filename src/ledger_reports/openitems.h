#pragma once
// The open items of customers and suppliers computed from the ledger postings: one row per
// partner and account (the summary window) or per account and document of one partner (the
// documents window). The customers' windows work on the accounts "12" with the debit as the
// amount owed, the suppliers' on "22" with the credit.
#include "platform/db/recordset.h"
#include "platform/vb/variant.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QVBoxLayout;

namespace grid {
class DataControl;
class DataGrid;
class ImageList;
class Toolbar;
} // namespace grid

namespace ledger_reports {

enum class Side { Customers, Suppliers };

// The data-shaping command of the summary (no partner) or of one partner's documents; `today`
// decides what is due.
QString openItemsQuery(Side side, vb::Date today);
QString partnerItemsQuery(Side side, vb::Date today, const QString &idepa);

class OpenItemsWindow : public QWidget, protected db::RecordsetEvents {
public:
    // The summary window.
    explicit OpenItemsWindow(Side side);
    // The documents of one partner; `caption` as the summary window sets it.
    OpenItemsWindow(Side side, const QString &idepa, const QString &caption);
    ~OpenItemsWindow() override;

    bool isSummary() const { return summary_; }
    Side side() const { return side_; }
    // The partner of the documents window (read on load only).
    QString mIDEPA;

    void Novi();
    void Filtrira();
    void Najdi();
    void Sortiraj();
    // Opens the documents of the current row's partner (summary window only).
    void postavke();
    void Tiskaj();
    void exportToWord();
    void exportToExcel();
    void Citapise();
    void Brisanje();
    // The documents window opened last from this summary window, if open.
    OpenItemsWindow *documents() const { return documents_; }

    std::shared_ptr<db::Recordset> rs;
    QString sortField;
    grid::Toolbar *Gumbi = nullptr;
    grid::DataGrid *Tabela = nullptr;
    grid::DataControl *Adoc1 = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *mnu = nullptr;
    QAction *mnutiskaj = nullptr, *mnuisci = nullptr, *mnusort = nullptr, *mnufilter = nullptr, *mnuvnos = nullptr,
            *mnuzapri = nullptr;
    // The editing switch's state (the grid itself never takes edits: the rows are sums).
    bool editing = true;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &r) override;

private:
    void build();
    void load();
    void placeWindow();
    void onFocusWindowChanged();
    void closeOwnDialogs();
    bool listEmpty() const;

    Side side_;
    bool summary_;
    QVBoxLayout *layout_ = nullptr;
    std::unique_ptr<grid::ImageList> slike_;
    QPointer<OpenItemsWindow> documents_;
    bool placed_ = false;
    bool wasActive_ = false;
};

} // namespace ledger_reports
