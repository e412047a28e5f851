#pragma once
// The sales database of the report printer's test definitions (POR_PRODAJA*.INI): customers,
// invoices and their items, with the totals the reports must arrive at.
#include "platform/db/shape.h"
#include "../platform/db/fixture.h"

#include <QString>
#include <QStringList>

namespace reporttest {

struct SalesData {
    int invoices = 0;
    long totalQuantity = 0;
    double totalValue = 0;   // of the items
    double totalBalance = 0; // of the customers, rounded to cents per customer
    QString sql;
};

// `invoices` invoices spread over three customers; invoice i has i % 4 items (so every fourth
// has none), item j quantity j + 1 and value i * 1.25 + j * 0.5.
inline SalesData salesData(int invoices)
{
    SalesData d;
    d.invoices = invoices;
    QStringList s;
    s << "CREATE TABLE kupci (id INTEGER, naziv VARCHAR(30), aktiven BIT, saldo DOUBLE)"
      << "INSERT INTO kupci VALUES (1, 'Novak d.o.o.', 1, 100.125)"
      << "INSERT INTO kupci VALUES (2, 'Kos in Kos', 0, 20.5)"
      << "INSERT INTO kupci VALUES (3, 'Zupan s.p.', 1, 3.004)"
      << "CREATE TABLE racuni (st INTEGER, kupec INTEGER, znesek CURRENCY)"
      << "CREATE TABLE postavke (st_racuna INTEGER, artikel VARCHAR(30), kol INTEGER, vrednost CURRENCY)";
    d.totalBalance = 100.13 + 20.50 + 3.00;
    for (int i = 1; i <= invoices; ++i) {
        double sum = 0;
        for (int j = 0; j < i % 4; ++j) {
            const double v = i * 1.25 + j * 0.5;
            s << QStringLiteral("INSERT INTO postavke VALUES (%1, 'Artikel %1-%2', %3, %4)")
                     .arg(i)
                     .arg(j + 1)
                     .arg(j + 1)
                     .arg(v, 0, 'f', 2);
            d.totalQuantity += j + 1;
            d.totalValue += v;
            sum += v;
        }
        s << QStringLiteral("INSERT INTO racuni VALUES (%1, %2, %3)").arg(i).arg((i - 1) % 3 + 1).arg(sum, 0, 'f', 2);
    }
    d.sql = s.join(';');
    return d;
}

} // namespace reporttest
