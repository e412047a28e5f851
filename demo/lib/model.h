#pragma once
// The demo firm in memory: what one table group produces and another one uses (the chart
// for the postings, the partners for the open items, the cost centres everywhere).
#include "rng.h"
#include "sqlitefile.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <vector>

namespace demo {

struct Account {
    QString konto;
    QString naziv;
    QString obol[4];   // kind code per OBOL variant, empty when the account is in no kind
    bool saldakonti = false;
    bool costCentre = false; // posted with a cost centre
};

struct Kind {
    QString vsp;
    QString opis;
    QString po;      // "P" revenue, "O" expense
    QString tip;     // "V" heading, "P" wages, "R"/"S"/"K" allocation kinds, digit stage, empty
    QString dosvsp;
    QString izbran;  // "+"/"-" in the added value
};

struct CostCentre {
    QString nalog;
    QString opis;
    bool rezija = false;
    bool productive = false;  // takes revenue
    Cents hourlyRate = 0;     // machines: pstroski
    bool project = false;
};

struct Partner {
    QString idepa;
    QString naziv;
    QString posta;
    QString kraj;
    QString skupina;          // PARTSKUP.skup
    bool customer = false;
    bool supplier = false;
    int paymentDays = 30;
    double weight = 1.0;      // how often the partner trades with the firm
};

struct Article {
    QString ident;
    QString naziv;
    QString klas;
    QString emer;
    QString ddvtar;
    Cents purchase = 0;       // average purchase price per unit
    Cents sale = 0;           // wholesale price per unit
    QString skl;              // warehouse
    bool material = false;    // issued to cost centres (else sold as goods)
};

struct Firm {
    explicit Firm(std::uint32_t seed) : rng(seed) {}
    Rng rng;
    int year = 0;
    int extraPartners = 0; // plain partners added for load tests (no trade of their own)
    int salesLines = 0;    // sales item lines wanted in the stock database (load tests); 0 = ordinary

    QString naziv, naslov, posta, kraj, davcna, maticna;

    std::vector<Account> accounts;
    QHash<QString, int> accountIndex;
    std::vector<Kind> kinds[4];
    std::vector<CostCentre> centres;
    std::vector<Partner> partners;
    std::vector<Article> articles;

    // Revenue and expense per (kind of the base variant, cost centre), summed while the
    // postings are written: the annual plan is made from it.
    QHash<QString, Cents> kindTotals;  // key: vsp + '\t' + strm

    const Account &account(const QString &konto) const { return accounts[std::size_t(accountIndex.value(konto))]; }
    std::vector<const CostCentre *> analyticCentres() const;
    std::vector<const Partner *> customers() const;
    std::vector<const Partner *> suppliers() const;
};

// Table groups, each writing the tables of one theme into an open file.
void buildChart(Firm &firm);
void writeChart(SqliteFile &tolsif, const Firm &firm);             // KONTI
void writeKinds(SqliteFile &gk, const Firm &firm);                 // OBOLVSP..OBOLVSP3

void buildCostCentres(Firm &firm);
void writeCostCentres(SqliteFile &tolsif, const Firm &firm);       // NALOGI, Delitev
void writeUsers(SqliteFile &tolsif);                              // UPORABNIKI
void writeCompany(SqliteFile &tolsif, const Firm &firm);           // maticni
void writeCompanyTexts(const QString &folder, const Firm &firm);  // Firma.txt, firmac.rtf, reg.rtf, Dopis.rtf
QStringList companyTextFiles();                                    // their names
void writeTasks(SqliteFile &tolsif, const Firm &firm);             // opravila
void writeWorkPlaces(SqliteFile &tolsif);                         // prodm

void buildPartners(Firm &firm);
void writePostalCodes(SqliteFile &partner);                       // KRAJI
void writePartners(SqliteFile &partner, Firm &firm);               // PARTNER, PARTSKUP, POGODBE, telefoni, DOGOVORI, Valute

// Writes the postings of one year into PROMET (about `postings` rows) and the ledger's small
// tables. withTotals: sum the kinds for the annual plan (the working year only).
void writeLedger(SqliteFile &gk, Firm &firm, int year, int postings, bool withTotals);
void writeLedgerTables(SqliteFile &gk);                           // eursit, balance-sheet forms

void buildArticles(Firm &firm);
void writeStock(SqliteFile &gax, Firm &firm);                      // every table of GAX

// obdobje, plan, obol, KAZALNIKI, project plans; the plan in the kinds of the OBOL variant.
void writeOwnDatabase(SqliteFile &zev, const Firm &firm, int variant);

} // namespace demo
