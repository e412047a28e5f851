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

protected:
    void columnCheck(int col, const vb::Variant &oldValue, int &cancel) override;
    void rowCheck(int &cancel) override;

private:
    static QString kindsTableMissing(const QString &table, const vb::Error &e);
    QString vspMissing_; // why the kinds table is not open
};

} // namespace codelists
