#pragma once
// The requests of the balance lists: open and overdue items per partner, and the turnover of
// customers and suppliers.
#include "ledger_reports/requestcommon.h"

#include <QString>

namespace ledger_reports {

struct SalodprteInput {
    QString datumdo; // as-of date
    QString datumod; // latest date of a partner's oldest posting
    QString idepa, konto, nalog, skl;
    QString minsaldo, dni, odgovorni;
    bool samoZapadle = false;
    int order = 0; // 0 code, 1 name, 2 balance
    bool descending = false;
    bool withoutItems = false;
};

QString salodprteError(const SalodprteInput &in);
Request buildSalodprte(const SalodprteInput &in);

struct SalprometaInput {
    QString datumod, datumdo;   // the period
    QString datumodP, datumdoP; // the comparison period
    QString idepa, oznaka, sektor;
    QString konto, konto2, nalog, skl;
    QString minsaldo;
    int order = 0; // 0 code, 1 name, 2 customers' turnover, 3 suppliers' turnover
    bool descending = false;
    bool withoutItems = false;
    bool onlyWithBalance = false;
};

Request buildSalprometa(const SalprometaInput &in);

} // namespace ledger_reports
