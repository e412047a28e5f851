#pragma once
// "Pregled knjižb": the postings behind a statement figure, each source on a tab of its own:
// the ledger postings ("GLAVNA KNJIGA"), the issues of material ("MATERIAL") and the direct
// postings ("OBOL - DIREKTNE KNJIŽBE "). Find, sort, filter, print and the spreadsheet work on
// the grid in front. One viewer serves both statement windows; every drill-down binds it anew.
#include "obol/drilldown.h"
#include "platform/db/recordset.h"

#include <QWidget>

#include <memory>

class QTabWidget;

namespace grid {
class DataControl;
class DataGrid;
class ImageList;
class Toolbar;
} // namespace grid

namespace oboledit {

class sifknjizbe : public QWidget, private db::RecordsetEvents {
    Q_OBJECT
public:
    explicit sifknjizbe(QWidget *parent = nullptr);
    ~sifknjizbe() override;

    // The open viewer, or nullptr.
    static sifknjizbe *current();

    // Binds the three grids to rs, RSOBOL and RSMAT and picks the tab to show first: the
    // material, else the direct postings, when there are no ledger postings.
    void bindSources();
    void Filtrira();
    void Najdi();
    void Sortiraj();
    void Tiskaj();
    void Excel();
    void Citapise();
    // The grid in front: 1 ledger, 2 direct postings, 3 material.
    int activeGrid() const { return active_; }
    grid::DataGrid *activeGridWidget() const;
    std::shared_ptr<db::Recordset> activeRecordset() const;
    QString gridCaption(int which) const;

    std::shared_ptr<db::Recordset> rs, RSOBOL, RSMAT;

    grid::Toolbar *Gumbi = nullptr;
    QTabWidget *SSTab1 = nullptr;
    grid::DataGrid *Tabela = nullptr, *TabelaMAT = nullptr, *tabela2 = nullptr;
    grid::DataControl *Adoc1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void MoveComplete(int reason, const vb::Error *error, int &status, db::Recordset &r) override;
    void setActive(int which);
    void onTabKeyPress(int &keyAscii);
    std::unique_ptr<grid::ImageList> slike_;
    int active_ = 1;
    QString lastSort_;
    QString baseCondition_; // always empty
    std::shared_ptr<db::Recordset> listening_;
};

// Opens the three sources of a figure and shows them in the viewer (the drill-down of both
// statement windows). Errors of the queries reach the caller.
void showDrillDown(const obol::DrillDownRequest &request);

// The three sources of a figure, as the viewer gets them.
struct DrillDownSources {
    std::shared_ptr<db::Recordset> ledger, direct, material;
};
DrillDownSources openDrillDownSources(const obol::DrillDownRequest &request);

} // namespace oboledit
