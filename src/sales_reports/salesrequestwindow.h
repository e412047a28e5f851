#pragma once
// The sales and stock request windows: the request frame with the stock database held open
// while the window is loaded, code ranges ("Od:"/"Do:") of consumption kinds, warehouses and the
// like, the purchase-price option preset from the warehouse, the document-kind block and a
// "V redu" that leaves the window open.
#include "ledger_reports/requestwindow.h"
#include "sales_reports/stockhold.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace sales_reports {

using ledger_reports::CodeCombo;
using ledger_reports::LookupPair;

class SalesRequestWindow : public ledger_reports::RequestWindow {
public:
    ~SalesRequestWindow() override;

    // Fills the cash-register list and selects "<VSE>".
    void Polnibl();
    // Sets the purchase-price option from the price type of the warehouse the keyed warehouse
    // table stands on; on no row the option stays as it is.
    void postavitip();
    // The purchase-price option chosen: 0 average, 1 LIFO, 2 FIFO.
    int priceType() const;
    // The document-kind block's choices, in the order the report modules take them.
    void readDocumentKinds(bool &izd, QString &stevod, QString &stevdo, bool &blagajnaOn, QString &blagajna) const;

    QRadioButton *Optc[3] = {};
    QCheckBox *Check3 = nullptr, *Check4 = nullptr;
    QLineEdit *Stevod = nullptr, *Stevdo = nullptr;
    QComboBox *Blagajna = nullptr;

protected:
    SalesRequestWindow(const QString &name, const QString &caption, int widthTwips, int heightTwips);

    // A code range: two boxes `name(0)`, `name(1)` with their labels; the second starts disabled.
    struct Range {
        CodeField *box[2] = {};
    };
    Range addRange(QWidget *parent, const QString &name, const QString &labelName, LookupPair *pair, int left,
                   int top, int width, int labelLeft, int labelWidth, int rowStep, bool warehouse,
                   const QString &positionColumn, const QString &findColumn);
    // The article range: its picker filters by code ("#" the second code, a leading digit the
    // article code) or by name ("?" or any other text).
    Range addArticles(QWidget *parent, LookupPair *pair, int left, int top, int width, int labelLeft, int labelWidth,
                      int rowStep);
    // The family's cost-centre picker: a number searches codes from it on, text descriptions.
    CodeField &addCostCentre(QWidget *parent, const QString &name, const QString &labelName, LookupPair *pair,
                             int left, int top, int width, int labelLeft, int labelWidth);
    void addPriceOptions(QWidget *parent, int left, int top, int step);
    // The document-kind block inside `parent`.
    void addDocumentKinds(QWidget *parent);
    // A box of a document number: a whole number of at most nine digits or nothing, refused
    // otherwise when the box is left and before "V redu" acts.
    void watchDocumentNumber(QLineEdit *e);
    // The end of loading a window with the document-kind block, once its stock lookups are open:
    // the price option from the warehouse, the cost centres, the cash registers and both
    // document kinds on.
    void finishDocumentLoad(LookupPair &costCentres);

    LookupPair warehouses_;
    bool stockOpen() const { return hold_ != nullptr; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool checkRange(Range r, int i, bool warehouse);
    std::unique_ptr<StockHold> hold_;
};

// The stock database's lookup pairs.
LookupPair consumptionKindPair();
LookupPair warehousePair();
LookupPair articlePair();
LookupPair tariffPair();
LookupPair goodsGroupPair();

// Hands the request over; the report printer keeps the stock database open while it shows it.
void handOverHoldingStock(const ledger_reports::Request &r);

} // namespace sales_reports
