#pragma once
// The request of the invoice book: what the window's fields hold, and the report name,
// parameters (elements 0 to 2) and flags built from it.
#include "ledger_reports/requestcommon.h"

#include <QString>
#include <QStringList>

namespace sales_reports {

struct FknInput {
    QString datumood, datumodo; // dispatch dates
    QString datumod, datumdo;   // issue dates
    QString stevod, stevdo;
    QString idepa, nazivP, nalog, referent, nazivr;
    QStringList kinds; // captions of the ticked kind boxes, in box order
    int taxStatus = 0; // 0 all, 1 tax-registered, 2 not registered
    int order = 0;     // Opsort(0..5)
    bool descending = false;
    bool withoutItems = false;
};

// The kind code of a caption: the three characters before its last one ("Računi (RAC)" → "RAC").
QString kindCode(const QString &caption);
ledger_reports::Request buildFkn(const FknInput &in);

} // namespace sales_reports
