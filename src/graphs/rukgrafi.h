#pragma once
// The graphs window: costs and revenues of a period from the ledger postings, by month, by kind,
// by cost centre or by account, drawn on its chart. A build runs under the progress window and
// lets events through; a graph asked for meanwhile is built once after it, and a close asked for
// meanwhile stops the build and closes the window when it has ended.
#include "graphs/grafquery.h"

#include "platform/vb/variant.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace chart {
class ChartView;
}
namespace grid {
class MaskedDateBox;
}

namespace graphs {

class RUKGRAFI : public QWidget {
public:
    explicit RUKGRAFI(QWidget *parent = nullptr);
    ~RUKGRAFI() override;

    // The four builders, the redraw of the current kind and the renderer.
    void grafVS();
    void grafSTRM();
    void grafKONTI();
    void GRAF();
    void grafMES();
    void RISIgraf();

    QString graftip;

    // The chart's mouse events (also reached by tests).
    void GRAPH1_Click();
    void GRAPH1_DblClick();

    bool building() const { return busy_; }
    // Builds started since the window was created.
    int buildCount() const { return builds_; }
    vb::Date konecObdobja() const { return konecObdobja_; }
    // What the controls say.
    GraphChoice choice() const;

    QLabel *Label1 = nullptr, *Label2 = nullptr;
    grid::MaskedDateBox *datumod = nullptr, *datumdo = nullptr;
    QGroupBox *Frame3 = nullptr, *Frame1 = nullptr, *Frame4 = nullptr, *Frame2 = nullptr;
    QRadioButton *Ops = nullptr, *OpP = nullptr, *OpR = nullptr;
    QRadioButton *Opstm1 = nullptr, *Opstm2 = nullptr, *Opstm3 = nullptr, *Opstm4 = nullptr;
    QComboBox *strmMEST = nullptr;
    QPushButton *gumbstm = nullptr;
    QRadioButton *OpKONTO[4] = {};
    QComboBox *KONTOMEST = nullptr;
    QPushButton *Gumbkonti = nullptr;
    QRadioButton *Opvs1 = nullptr;
    QPushButton *Tabela = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command5 = nullptr;
    QCheckBox *chkleg = nullptr;
    chart::ChartView *GRAPH1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The digit box the graph of `kind` reads, by the rule of typed numbers: false when refused.
    bool placesAccepted(GraphKind kind);
    void Form_Load();
    void build(GraphKind kind);
    void setGraphButtons(bool enabled);
    bool checkDate(grid::MaskedDateBox *box);
    void openSelection(bool accounts);

    vb::Date konecObdobja_;
    bool busy_ = false;
    bool grafPending_ = false;
    bool closePending_ = false;
    int builds_ = 0;
};

// The windows of the graphs, by name in the window registry: "RUKGRAFI", "FRMGRAF", "RUKizbira".
void registerWindows();

} // namespace graphs
