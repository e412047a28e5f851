#pragma once
// "Definicija kazalnikov": the rows of KAZALNIKI typed and changed in a grid, with look-ups of
// the cost centres and accounts and their checks. The values are computed by the indicators
// window, not here.
#include "codelists/codelistwindow.h"

namespace indicators {

class sifKAZALNIK : public codelists::CodeListWindow {
    Q_OBJECT
public:
    explicit sifKAZALNIK(QWidget *parent = nullptr);

    void Novi() { newRow(); }

    // The look-up of the cost centres (column 4) or accounts (column 5) for the cell's text.
    void lookup(int col);

    // The filter and sort a look-up sets for a cell's text (for the tests): column 4 or 5.
    struct LookupFilter {
        QString filter, sort;
    };
    static LookupFilter lookupFilter(int col, const QString &cellText);

    std::shared_ptr<db::Recordset> nalogiList, kontiList, kontiKey, nalogiKey;

protected:
    void columnCheck(int col, const vb::Variant &oldValue, int &cancel) override;
    void rowCheck(int &cancel) override;
    // Whether a limited user may store the cost centre (told in words when not); always true
    // for a user who may see every cost centre.
    bool ownCentre(const QString &strm);
    // Whether a limited user may delete the current row (told in words when not).
    bool ownRow();
    void closeEvent(QCloseEvent *e) override;
};

} // namespace indicators
