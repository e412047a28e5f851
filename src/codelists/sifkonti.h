#pragma once
// "Kontni načrt": the chart of accounts (KONTI of the code-list database) with the OBOL kind
// column of the selected OBOL variant.
#include "codelists/codelistwindow.h"
#include "platform/vb/error.h"

namespace codelists {

class sifkonti : public CodeListWindow {
    Q_OBJECT
public:
    explicit sifkonti(QWidget *parent = nullptr);
    void Novi() { newRow(); }
    std::shared_ptr<db::Recordset> vspCheckRs;

    // Whether `code` is an account the business indicators' definitions name (KAZALNIKI.KONTO of
    // the own database of every OBOL variant): the user is told where, and true is returned.
    // A database that cannot be read refuses too, with its reason.
    bool refuseIndicatorAccount(const QString &code);

protected:
    void columnCheck(int col, const vb::Variant &oldValue, int &cancel) override;
    void rowCheck(int &cancel) override;
    void deleteCheck(int &cancel) override;

private:
    // The account of the current row, or "" (no row, a new row, a blank code).
    QString currentAccount() const;
    // The checks before the current row's account is deleted: false refuses the delete.
    bool mayDeleteCurrent();
    static QString kindsTableMissing(const QString &table, const vb::Error &e);
    QString vspMissing_; // why the kinds table is not open
};

} // namespace codelists
