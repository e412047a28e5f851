/*
 * Opens the code lists that the report windows pick from, one function per list. Accounts and cost
 * centres go through the cnTol connection, partners and currencies through cnPart. Each function
 * passes a query, the table and the column names to openLookupPair and returns the pair to the
 * caller, so nothing is kept here between calls.
 */
#include "ledger_reports/lookups.h"

#include "core/globals.h"
#include "core/userlevel.h"

namespace ledger_reports {

LookupPair accountPair()
{
    const auto &c = core::connections();
    return openLookupPair(c.cnTol, c.sqlTol, QStringLiteral("Select konto,naziv from KONTI "), QStringLiteral("Konti"),
                          QStringLiteral("Konti"), QStringLiteral("konto"), QStringLiteral("Konto"),
                          QStringLiteral("naziv"), QStringLiteral("Naziv"));
}

// For a restricted user "where true" gives the condition from nalogiCondition() something to
// attach to; other users get the query with no where clause.
LookupPair costCentrePair()
{
    const auto &c = core::connections();
    // The picker offers the user's cost centres only.
    return openLookupPair(c.cnTol, c.sqlTol,
                          QStringLiteral("Select Nalog, Opis from nalogi ")
                              + (core::costCentresRestricted() ? QStringLiteral("where true") + core::nalogiCondition()
                                                               : QString()),
                          QStringLiteral("nalogi"),
                          QStringLiteral("nalogi"), QStringLiteral("Nalog"), QStringLiteral("Nalog"),
                          QStringLiteral("Opis"), QStringLiteral("Opis"));
}

LookupPair partnerPair()
{
    const auto &c = core::connections();
    // The query shows idepa under the alias Šifra, so both names are passed; Naziv keeps its name
    // and is passed twice.
    return openLookupPair(c.cnPart, c.sqlPart,
                          QStringLiteral("Select idepa AS Šifra ,  Naziv , Kraj , Davst as Davčna, ziro as [Žiro račun], "
                                         "Skupina FROM PARTNER "),
                          QStringLiteral("partner"), QStringLiteral("idepa"), QStringLiteral("idepa"),
                          QStringLiteral("Šifra"), QStringLiteral("Naziv"), QStringLiteral("Naziv"));
}

LookupPair currencyPair()
{
    const auto &c = core::connections();
    return openLookupPair(c.cnPart, c.sqlPart, QStringLiteral("Select *  FROM Valute "), QStringLiteral("Valute"),
                          QStringLiteral("Valute"), QStringLiteral("Sifra"), QStringLiteral("Sifra"),
                          QStringLiteral("Opis"), QString());
}

} // namespace ledger_reports
