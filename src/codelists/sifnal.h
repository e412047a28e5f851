#pragma once
// "Šifrant stroškovnih mest/delovnih nalogov": the cost centres (NALOGI of the code-list
// database), the sums of their allocation factors, and a changed code carried into the
// postings and documents of the other databases.
#include "codelists/codelistwindow.h"

#include <QStringList>

#include <memory>

class QGroupBox;
class QLabel;

namespace db {
class Connection;
}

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
    void deleteCheck(int &cancel) override;

public:
    // The centres of the group `code` heads: every other centre whose code begins with it, as the
    // statement's levels group them (the first characters of a code). Throws vb::Error when the
    // list cannot be read.
    static QStringList groupMembers(const std::shared_ptr<db::Connection> &cn, const QString &code);

private:
    // The checks before the current row is deleted: a group head while centres of its group
    // exist is refused by name. False refuses the delete.
    bool mayDeleteCurrent();
    // The refusal of a delete or a rename of the group head `code`, naming its centres (and, for
    // a rename, the rows that read it as a group).
    static QString groupRefusal(const QString &code, const QStringList &members, bool renaming);
    bool renameElsewhere(const QString &oldCode, const QString &newCode);
    void showStoredCode();
    // The rename stored the code list's row with the other databases: the grid does not write it.
    bool codeStored_ = false;
    // The refusal of factor sums that cannot be added last told, so that a refill tells it once.
    QString toldSums_;
};

} // namespace codelists
