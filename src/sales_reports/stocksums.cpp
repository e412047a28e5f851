#include "sales_reports/stocksums.h"

#include <QStringList>

namespace sales_reports {

namespace {

// A movement's amount, its rows named by document kind, number and article.
core::SummedAmount movement(const QString &amount, const QString &caption)
{
    return {QStringLiteral("promet"), amount, caption,
            QStringList{QStringLiteral("SIFRADOK"), QStringLiteral("stevdok"), QStringLiteral("ident")}};
}

QString salesValue()
{
    return QStringLiteral("(KOLICINA*VPCENA)");
}

QString purchaseValue(int priceType)
{
    return QStringLiteral("(KOLICINA*%1)").arg(purchasePriceColumn(priceType));
}

QString margin(int priceType)
{
    return QStringLiteral("(KOLICINA*(VPCENA-%1))").arg(purchasePriceColumn(priceType));
}

} // namespace

QString purchasePriceColumn(int priceType)
{
    switch (priceType) {
    case 0:
        return QStringLiteral("Popcena");
    case 1:
        return QStringLiteral("Cena");
    default:
        return QStringLiteral("Fifocena");
    }
}

std::vector<core::SummedAmount> issuedArticleSums(int priceType)
{
    return {movement(salesValue(), QStringLiteral("Prodajna vr.")),
            movement(margin(priceType), QStringLiteral("Marža"))};
}

std::vector<core::SummedAmount> issueRecapSums(int priceType)
{
    return {movement(salesValue(), QStringLiteral("Prodajna vr.")),
            movement(purchaseValue(priceType), QStringLiteral("Nabavna vr.")),
            movement(margin(priceType), QStringLiteral("Razlika"))};
}

std::vector<core::SummedAmount> materialIssueSums(int priceType)
{
    return {movement(purchaseValue(priceType), QStringLiteral("Vrednost"))};
}

std::vector<core::SummedAmount> stockValueSums()
{
    // Opening stock and receipts add, every other movement takes away, as the lists reckon it.
    return {movement(QStringLiteral("(IIF(SIFRADOK IN ('ZAC','PRE'), KOLICINA*Popcena, -KOLICINA*Popcena))"),
                     QStringLiteral("Vrednost"))};
}

std::vector<core::SummedAmount> invoiceBookSums()
{
    // Credit notes and reversals are taken away, as the book reckons them.
    return {{QStringLiteral("racuni"), QStringLiteral("(IIF(vrstadok IN ('DBR','STR'), -Znesek, Znesek))"),
             QStringLiteral("Znesek"), QStringList{QStringLiteral("vrstadok"), QStringLiteral("strac")}}};
}

} // namespace sales_reports
