// Code lists of the demo firm: cost centres with their allocation keys, users, company data,
// tasks and work places.
#include "model.h"

namespace demo {

namespace {

struct CentreRow {
    const char *nalog;
    const char *opis;
    bool rezija;
    bool productive;
    int hourlyRate;   // euros, machines only
    bool project;
};

// The code's length is its level: one digit for a division, 2 to 4 for summary centres,
// 5 for the analytic centres that postings carry.
const CentreRow kCentres[] = {
    {"1", "PROIZVODNJA", false, false, 0, false},
    {"11", "OBDELAVA KOVIN", false, false, 0, false},
    {"11001", "Razrez in krivljenje", false, true, 0, false},
    {"11002", "CNC obdelava", false, true, 0, false},
    {"11003", "Varjenje", false, true, 0, false},
    {"12", "MONTAŽA", false, false, 0, false},
    {"12001", "Montaža jeklenih konstrukcij", false, true, 0, false},
    {"2", "STORITVE", false, false, 0, false},
    {"21", "SERVIS IN VZDRŽEVANJE", false, false, 0, false},
    {"21001", "Servis strojev", false, true, 0, false},
    {"21002", "Vzdrževanje pri strankah", false, true, 0, false},
    {"3", "MEHANIZACIJA", false, false, 0, false},
    {"33", "STROJNI PARK", false, false, 0, false},
    {"3320", "STROJI OBDELAVE", false, false, 0, false},
    {"33201", "CNC obdelovalni center", false, false, 45, false},
    {"33202", "Laserski razrez", false, false, 60, false},
    {"4", "TRGOVINA", false, false, 0, false},
    {"41", "VELEPRODAJA", false, false, 0, false},
    {"41001", "Veleprodaja Celje", false, true, 0, false},
    {"42", "MALOPRODAJA", false, false, 0, false},
    {"42001", "Trgovina Žalec", false, true, 0, false},
    {"8", "PROJEKTI", false, false, 0, false},
    {"80001", "Jeklena hala Vojnik", false, true, 0, true},
    {"80002", "Nadstrešek Velenje", false, true, 0, true},
    {"9", "REŽIJA", true, false, 0, false},
    {"91", "UPRAVA", true, false, 0, false},
    {"91001", "Uprava in računovodstvo", true, false, 0, false},
    {"92", "SKUPNE SLUŽBE", true, false, 0, false},
    {"92001", "Nabava in skladišče", true, false, 0, false},
    {"92002", "Vozni park", true, false, 0, false},
};

} // namespace

std::vector<const CostCentre *> Firm::analyticCentres() const
{
    std::vector<const CostCentre *> out;
    for (const CostCentre &c : centres)
        if (c.nalog.size() >= 5)
            out.push_back(&c);
    return out;
}

void buildCostCentres(Firm &firm)
{
    for (const CentreRow &r : kCentres) {
        CostCentre c;
        c.nalog = QString::fromUtf8(r.nalog);
        c.opis = QString::fromUtf8(r.opis);
        c.rezija = r.rezija;
        c.productive = r.productive;
        c.hourlyRate = Cents(r.hourlyRate) * 100;
        c.project = r.project;
        firm.centres.push_back(c);
    }
}

void writeCostCentres(SqliteFile &tolsif, const Firm &firm)
{
    Insert ins(tolsif, QStringLiteral("NALOGI"),
               {"nalog", "opis", "plandatum", "pprihodki", "uporabnik", "faktor", "faktor2", "faktor3", "rezija",
                "izpis", "pstroski", "status", "odprt", "Poraba", "izbran"});
    // Shares of the productive centres in the overhead (faktor) and in the overhead of
    // production (faktor2); each column adds up to 1 over the analytic centres. faktor3 is left
    // empty: it would mark a centre as the overhead of its sector, and no sector of the firm has
    // a centre of its own that bears such overhead.
    const QHash<QString, double> share1 = {{"11001", 0.15}, {"11002", 0.20}, {"11003", 0.10}, {"12001", 0.15},
                                           {"21001", 0.10}, {"21002", 0.05}, {"41001", 0.10}, {"42001", 0.05},
                                           {"80001", 0.05}, {"80002", 0.05}};
    // The divisions' rows carry the part of the overhead each division bears (faktor, adding
    // up to 1, by heads): the projects have no staff of their own and bear none.
    const QHash<QString, double> divisions = {{"1", 0.60}, {"2", 0.15}, {"3", 0.05}, {"4", 0.20}};
    const QHash<QString, double> share2 = {{"11001", 0.25}, {"11002", 0.35}, {"11003", 0.20}, {"12001", 0.20}};
    const QHash<QString, double> share3;
    const int y = firm.year;
    for (const CostCentre &c : firm.centres) {
        ins.text(c.nalog).text(c.opis);
        if (c.project) {
            const bool first = c.nalog == QLatin1String("80001");
            ins.date(QDate(y, first ? 9 : 11, 30));
            ins.money(first ? 48000000 : 21000000);
            ins.text(first ? QStringLiteral("HORVAT") : QStringLiteral("KOS"));
        } else {
            ins.null().null().null();
        }
        auto share = [&](const QHash<QString, double> &h) {
            if (h.contains(c.nalog))
                ins.number(h.value(c.nalog));
            else
                ins.null();
        };
        share(divisions.contains(c.nalog) ? divisions : share1);
        share(share2);
        share(share3);
        ins.boolean(c.rezija);
        // The print mark: the common services are left out of the mass printout, the
        // administration's mark was never set.
        if (c.nalog == QLatin1String("91001"))
            ins.null();
        else
            ins.boolean(!(c.nalog == QLatin1String("92") || c.nalog.startsWith(QLatin1String("9200"))));
        if (c.project)
            ins.money(c.nalog == QLatin1String("80001") ? 39500000 : 17800000);
        else if (c.hourlyRate)
            ins.money(c.hourlyRate);
        else
            ins.null();
        // Projects are open ("O"); one service centre is closed ("Z").
        ins.text(c.project ? QStringLiteral("O") : c.nalog == QLatin1String("21002") ? QStringLiteral("Z") : QString());
        if (c.project)
            ins.date(QDate(y, c.nalog == QLatin1String("80001") ? 2 : 5, 3));
        else
            ins.null();
        ins.null();
        // The graphs' selection of cost centres ("1+" chosen, "1-" not chosen) and the project
        // overview's critical mark "+" share the column.
        static const QHash<QString, QString> marks = {{"11001", "1+"}, {"11002", "1+"}, {"12001", "1+"},
                                                      {"41001", "1+"}, {"11003", "1-"}, {"80002", "+"}};
        if (marks.contains(c.nalog))
            ins.text(marks.value(c.nalog));
        else
            ins.null();
        ins.row();
    }

    // Allocation keys: each overhead centre spread over the productive ones, the factors of each
    // centre adding up to 1. The administration goes 0.7 by the overhead shares (faktor) and 0.3
    // by the shares of production (faktor2), both written out per centre: the divisions' rows
    // carry faktor as well, so the general key *1 would count it twice, and the utility's runs
    // (the KOMUNALA entry on the same code lists) know no general keys at all, so a row *2 would
    // leave its part on the administration.
    Insert key(tolsif, QStringLiteral("Delitev"), {"rstrm", "PSTRM", "Faktor", "opis"});
    const struct {
        const char *rstrm, *pstrm;
        double faktor;
        const char *opis;
    } keys[] = {
        {"91001", "11001", 0.18, "Uprava po splošnem ključu in ključu proizvodnje"},
        {"91001", "11002", 0.245, "Uprava po splošnem ključu in ključu proizvodnje"},
        {"91001", "11003", 0.13, "Uprava po splošnem ključu in ključu proizvodnje"},
        {"91001", "12001", 0.165, "Uprava po splošnem ključu in ključu proizvodnje"},
        {"91001", "21001", 0.07, "Uprava po splošnem ključu"},
        {"91001", "21002", 0.035, "Uprava po splošnem ključu"},
        {"91001", "41001", 0.07, "Uprava po splošnem ključu"},
        {"91001", "42001", 0.035, "Uprava po splošnem ključu"},
        {"91001", "80001", 0.035, "Uprava po splošnem ključu"},
        {"91001", "80002", 0.035, "Uprava po splošnem ključu"},
        {"92001", "11001", 0.30, "Nabava za proizvodnjo"},
        {"92001", "11002", 0.25, "Nabava za proizvodnjo"},
        {"92001", "11003", 0.15, "Nabava za proizvodnjo"},
        {"92001", "41001", 0.20, "Nabava za trgovino"},
        {"92001", "42001", 0.10, "Nabava za trgovino"},
        {"92002", "12001", 0.40, "Vozni park za montažo"},
        {"92002", "21002", 0.35, "Vozni park za servis na terenu"},
        {"92002", "41001", 0.25, "Vozni park za dostavo"},
    };
    for (const auto &k : keys)
        key.text(QString::fromUtf8(k.rstrm)).text(QString::fromUtf8(k.pstrm)).number(k.faktor)
            .text(QString::fromUtf8(k.opis)).row();
}

void writeUsers(SqliteFile &tolsif)
{
    Insert ins(tolsif, QStringLiteral("UPORABNIKI"), {"uporabnik", "geslo", "nivo", "text1", "TIP"});
    const struct {
        const char *name, *password, *level, *filter, *program;
    } users[] = {
        {"DIREKTOR", "direktor", "00", nullptr, "ZE"},
        {"ADMIN", "admin", "00", nullptr, "ZE"},
        {"RACUNOVODJA", "racun", "01", nullptr, "ZE"},
        {"VODJA", "vodja", "02", "nalog like '1%'", "ZE"},
        {"KOMERCIALA", "prodaja", "03", "nalog like '4%'", "ZE"},
        // Users of the other programs of the suite share the table.
        {"RACUNOVODJA", "knjiga", "00", nullptr, "GK"},
        {"KOMERCIALA", "fakture", "01", nullptr, "FA"},
    };
    for (const auto &u : users) {
        ins.text(QString::fromUtf8(u.name)).text(QString::fromUtf8(u.password)).text(QString::fromUtf8(u.level));
        if (u.filter)
            ins.text(QString::fromUtf8(u.filter));
        else
            ins.null();
        ins.text(QString::fromUtf8(u.program)).row();
    }
}

void writeCompany(SqliteFile &tolsif, const Firm &firm)
{
    Insert ins(tolsif, QStringLiteral("maticni"),
               {"Naziv", "Naslov", "posta", "kraj", "davcna", "maticna", "dejavnost", "ziro", "direktor", "odgovorni",
                "drugi_podatki", "zavezanec", "faktorddv", "zastopnikddv", "stmedija", "potvorbo", "EURTECAJ"});
    ins.text(firm.naziv).text(firm.naslov).text(firm.posta).text(firm.kraj).text(firm.davcna).text(firm.maticna);
    ins.text(QStringLiteral("25.110"));
    ins.text(QStringLiteral("SI56 0510 0801 2345 678, SI56 0400 1004 7654 321"));
    ins.text(QStringLiteral("Janez Lipovšek")).text(QStringLiteral("Mateja Kovačič"));
    ins.text(QStringLiteral("Vpisano v sodni register pri Okrožnem sodišču v Celju.\r\n"
                            "Osnovni kapital: 150.000,00 EUR."));
    ins.boolean(true).number(1).boolean(false).text(QStringLiteral("1")).null().number(239.64);
    ins.row();
}

void writeTasks(SqliteFile &tolsif, const Firm &firm)
{
    Insert ins(tolsif, QStringLiteral("opravila"), {"za", "od", "Besedilo", "Datum", "potrjeno"});
    const int y = firm.year;
    const struct {
        const char *za, *od, *text;
        QDate datum;
        const char *potrjeno;
    } tasks[] = {
        {"DIREKTOR", "RACUNOVODJA", "Pregledati zapadle terjatve kupcev nad 60 dni.", QDate(y, 12, 1), ""},
        {"DIREKTOR", "VODJA", "Potrditi letni plan proizvodnje za naslednje leto.", QDate(y, 12, 3), ""},
        {"RACUNOVODJA", "DIREKTOR", "Pripraviti OBOL za tretje četrtletje po stroškovnih mestih.", QDate(y, 10, 10), "DA"},
        {"RACUNOVODJA", "DIREKTOR", "Preveriti delitev režije za november.", QDate(y, 12, 5), ""},
        {"KOMERCIALA", "DIREKTOR", "Poklicati kupce z odprtimi postavkami nad 5.000 EUR.", QDate(y, 11, 20), ""},
        {"VODJA", "DIREKTOR", "Oceniti stroške projekta Jeklena hala Vojnik.", QDate(y, 9, 15), "DA"},
    };
    for (const auto &t : tasks)
        ins.text(QString::fromUtf8(t.za)).text(QString::fromUtf8(t.od)).text(QString::fromUtf8(t.text))
            .date(t.datum).text(QString::fromUtf8(t.potrjeno)).row();
}

void writeWorkPlaces(SqliteFile &tolsif)
{
    Insert ins(tolsif, QStringLiteral("prodm"), {"DM", "Opis", "Cena"});
    const struct {
        const char *dm, *opis;
        Cents cena;
    } places[] = {
        {"KV", "Kvalificiran delavec", 2400}, {"VKV", "Visoko kvalificiran delavec", 2900},
        {"VAR", "Varilec", 2700}, {"MON", "Monter na terenu", 2600}, {"PRO", "Projektant", 3800},
        {"POM", "Pomožni delavec", 1800},
    };
    for (const auto &p : places)
        ins.text(QString::fromUtf8(p.dm)).text(QString::fromUtf8(p.opis)).money(p.cena).row();
}

} // namespace demo
