#pragma once
// "Šifrant stroškovnih mest/delovnih nalogov": the cost centres (NALOGI of the code-list
// database), the sums of their allocation factors, and a changed code carried into the
// postings and documents of the other databases.
#include "codelists/codelistwindow.h"

class QGroupBox;
class QLabel;

namespace codelists {

class sifNAL : public CodeListWindow {
    Q_OBJECT
public:
    explicit sifNAL(QWidget *parent = nullptr);
    void nastavibarve();
    QGroupBox *Frame1 = nullptr;
    QLabel *F1 = nullptr, *F2 = nullptr, *F3 = nullptr;
    std::shared_ptr<db::Recordset> sumsRs;

protected:
    void columnCheck(int col, const vb::Variant &oldValue, int &cancel) override;
    void typing(int col, int &keyAscii) override;

private:
    bool renameElsewhere(const QString &oldCode, const QString &newCode);
    void showStoredCode();
    // The rename stored the code list's row with the other databases: the grid does not write it.
    bool codeStored_ = false;
    // The refusal of factor sums that cannot be added last told, so that a refill tells it once.
    QString toldSums_;
};

} // namespace codelists
