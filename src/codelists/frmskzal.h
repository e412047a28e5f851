#pragma once
// "Zaloga v skladišču": the totals of a stock list. The caller sets the warehouse label SKl
// and rs, then shows it; the totals are computed at the first activation and grow on the
// screen row by row. One window of the kind is open at a time.
#include "codelists/stocklist.h"

#include <QDialog>

#include <memory>

class QLabel;

namespace db {
class Recordset;
}

namespace codelists {

class FRmskzal : public QDialog {
    Q_OBJECT
public:
    // The open window, or a new one.
    static FRmskzal &instance();
    static bool isOpen();

    QLabel *SKl = nullptr;
    QLabel *kosov = nullptr;
    QLabel *nvrednost = nullptr, *Vpvrednost = nullptr, *Mpvrednost = nullptr;
    std::shared_ptr<db::Recordset> rs;

    // The first activation computes the totals.
    void Form_Activate();
    bool totalsPending() const { return totalsPending_; }

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    FRmskzal();
    void compute();
    void showTotals(const StockTotals &t);
    bool totalsPending_ = true;
};

} // namespace codelists
