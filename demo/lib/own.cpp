// The program's own database of the demo firm: the allowed period, the annual plan made from
// the year's figures, direct postings, indicators and the cost plans of the projects.
#include "model.h"

#include <algorithm>

namespace demo {

namespace {

void writePlan(SqliteFile &zev, const Firm &firm, int variant)
{
    Rng rng(std::uint32_t(firm.year) * 7919u + std::uint32_t(variant));  // own stream: the plan moves no other table
    QHash<QString, const Kind *> kinds;
    for (const Kind &k : firm.kinds[variant])
        kinds.insert(k.vsp, &k);
    // The year's figures by the kinds of the variant: the base kinds map through the chart.
    QHash<QString, QString> toVariant;
    for (const Account &a : firm.accounts)
        if (!a.obol[0].isEmpty())
            toVariant.insert(a.obol[0], a.obol[variant]);
    QHash<QString, Cents> totals;
    for (auto it = firm.kindTotals.begin(); it != firm.kindTotals.end(); ++it) {
        const QString vsp = toVariant.value(it.key().section(QLatin1Char('\t'), 0, 0));
        if (!vsp.isEmpty())
            totals[vsp + QLatin1Char('\t') + it.key().section(QLatin1Char('\t'), 1, 1)] += it.value();
    }
    QStringList keys = totals.keys();
    std::sort(keys.begin(), keys.end());
    Insert ins(zev, QStringLiteral("plan"), {"Strm", "vsp", "znesek", "opis", "PO"});
    for (const QString &key : keys) {
        const QString vsp = key.section(QLatin1Char('\t'), 0, 0);
        const QString strm = key.section(QLatin1Char('\t'), 1, 1);
        const Kind *k = kinds.value(vsp);
        if (!k)
            continue;
        // The plan was made before the year: within 15 % of what came, in whole hundreds.
        const Cents actual = totals.value(key);
        const Cents planned = (actual * Cents(rng.between(88, 115)) / 100 + 5000) / 10000 * 10000;
        if (planned <= 0)
            continue;
        ins.text(strm).text(vsp).money(planned).text(k->opis).text(k->po).row();
    }
}

void writeDirectPostings(SqliteFile &zev, const Firm &firm)
{
    Insert ins(zev, QStringLiteral("obol"), {"Datum", "Strm", "VS", "Znesek", "Opis", "PO", "izvor", "Konto"});
    // Monthly internal transport and the yearly holiday accrual, entered by hand.
    for (int m = 1; m <= 12; ++m) {
        const QDate last(firm.year, m, QDate(firm.year, m, 1).daysInMonth());
        const Cents amount = Cents(800 + 37 * m) * 100;
        ins.date(last).text(QStringLiteral("92002")).text(QStringLiteral("701")).money(amount)
            .text(QStringLiteral("INTERNI PRIHOD")).text(QStringLiteral("P")).null().null().row();
        ins.date(last).text(QStringLiteral("12001")).text(QStringLiteral("702")).money(amount)
            .text(QStringLiteral("INTERNI ODHODK")).text(QStringLiteral("O")).null().null().row();
    }
    for (const char *strm : {"11001", "11002", "12001"})
        ins.date(QDate(firm.year, 12, 31)).text(QString::fromLatin1(strm)).text(QStringLiteral("403")).money(250000)
            .text(QStringLiteral("Drugi stroški de")).text(QStringLiteral("O")).null().null().row();
}

void writeIndicators(SqliteFile &zev, const Firm &firm)
{
    Insert ins(zev, QStringLiteral("KAZALNIKI"),
               {"AOP", "IZVOR", "OZNAKA", "OPIS", "STRM", "KONTO", "STRAN", "PM", "AKTIVEN", "NADAN", "KUMULATIVNO",
                "PRIMERJAVA", "INDEX", "DATUMOD", "DATUMDO", "DATUMODP", "DATUMDOP", "AKTUALEN"});
    // One row per indicator, except the added value: its visible row and two hidden terms
    // (the balance of revenue less material and services, each with the sign "-").
    const struct {
        const char *aop, *oznaka, *opis, *konto, *stran, *pm;
        bool aktiven;
        const char *strm = "";
    } rows[] = {
        {"010", "PRIH", "Prihodki od prodaje", "76", "D", "+", true},
        {"020", "MAT", "Stroški materiala in energije", "40", "B", "+", true},
        {"025", "MATP", "Material v proizvodnji", "40", "B", "+", true, "1"},
        {"030", "STOR", "Stroški storitev", "41", "B", "+", true},
        {"040", "DELO", "Stroški dela", "47", "B", "+", true},
        {"050", "AMO", "Amortizacija", "43", "B", "+", true},
        {"060", "KUPZ", "Zapadle terjatve do kupcev", "12", "S", "+", true},
        {"065", "KUPZ30", "Terjatve, zapadle nad 30 dni", "12", "S", "+", true},
        {"070", "DOBZ", "Zapadle obveznosti do dobaviteljev", "22", "S", "-", true},
        {"075", "DOBZ30", "Obveznosti, zapadle nad 30 dni", "22", "S", "-", true},
        {"080", "BANKA", "Stanje na računih", "11", "Z", "+", true},
        {"090", "DV", "Dodana vrednost", "76", "S", "-", true},
        {"090", "DV", "Dodana vrednost", "40", "S", "-", false},
        {"090", "DV", "Dodana vrednost", "41", "S", "-", false},
        {"100", "GKR", "Poslovni izid", "7", "S", "-", true},
        {"100", "GKR", "Poslovni izid", "4", "S", "-", false},
    };
    for (const auto &r : rows) {
        ins.text(QString::fromLatin1(r.aop)).text(QStringLiteral("GK")).text(QString::fromLatin1(r.oznaka))
            .text(QString::fromUtf8(r.opis)).text(QString::fromLatin1(r.strm)).text(QString::fromLatin1(r.konto))
            .text(QString::fromLatin1(r.stran)).text(QString::fromLatin1(r.pm)).boolean(r.aktiven);
        if (r.aktiven)
            ins.money(0).money(0).money(0).null()
                .date(QDate(firm.year, 1, 1)).date(QDate(firm.year, 12, 31))
                .date(QDate(firm.year - 1, 1, 1)).date(QDate(firm.year - 1, 12, 31)).boolean(false);
        else
            ins.null().null().null().null().null().null().null().null().null();
        ins.row();
    }
}

void writeProjectPlans(SqliteFile &zev, const Firm &firm)
{
    Insert plan(zev, QStringLiteral("stroskovniplan"),
                {"projekt", "naziv", "aktiven", "prihodki", "material1", "mehanizacija1", "delo", "podizvajalci1",
                 "drugidirektnistroski", "pripravljalnadela", "rezijagradbisca", "stroskisektorja", "stroskiuprave",
                 "faktor", "fmaterial1", "fmehanizacija1", "fdelo", "fpodizvajalci1", "fdrugidirektnistroski",
                 "fpripravljalnadela", "frezijagradbisca", "fstroskisektorja", "fstroskiuprave"});
    const struct {
        const char *projekt, *naziv;
        Cents prihodki, items[9];
        double faktor;
        bool aktiven;
    } projects[] = {
        {"80001", "Jeklena hala Vojnik", 48000000,
         {16500000, 4200000, 9800000, 3500000, 900000, 1200000, 1400000, 900000, 1100000}, 1.05, true},
        {"80002", "Nadstrešek Velenje", 21000000,
         {7200000, 1600000, 4300000, 1200000, 400000, 500000, 600000, 400000, 500000}, 1.0, true},
        // A plan laid aside: the hall assembly's plan of an offer that was not taken.
        {"12001", "Montaža hal - ponudba", 9500000,
         {3100000, 800000, 2600000, 0, 200000, 300000, 250000, 150000, 200000}, 1.1, false},
    };
    for (const auto &p : projects) {
        plan.text(QString::fromLatin1(p.projekt)).text(QString::fromUtf8(p.naziv)).boolean(p.aktiven).money(p.prihodki);
        for (Cents c : p.items)
            plan.money(c);
        plan.number(p.faktor);
        for (Cents c : p.items)
            plan.money(Cents(double(c) * p.faktor + 0.5));
        plan.row();
    }

    Insert mat(zev, QStringLiteral("porabamateriala"),
               {"nalog", "datum", "dp", "sifra", "naziv", "em", "cena", "kolicina", "vrednost"});
    const struct {
        const char *sifra, *naziv, *em;
        Cents cena;
        double kolicina;
    } materials[] = {{"M004", "Jekleni profil HEA 200", "m", 6850, 620}, {"M005", "Jekleni profil IPE 160", "m", 3920, 840},
                     {"M002", "Pločevina DC01 3 mm", "kg", 115, 9500}, {"M024", "Sidrni vijak M16", "kos", 145, 480}};
    for (const auto &m : materials)
        mat.text(QStringLiteral("80001")).date(QDate(firm.year, 2, 10)).text(QStringLiteral("P"))
            .text(QString::fromLatin1(m.sifra)).text(QString::fromUtf8(m.naziv)).text(QString::fromLatin1(m.em))
            .money(m.cena).number(m.kolicina).money(Cents(double(m.cena) * m.kolicina + 0.5)).row();

    Insert work(zev, QStringLiteral("porabadela"),
                {"nalog", "datum", "dp", "sifra", "naziv", "em", "cena", "kolicina", "vrednost"});
    work.text(QStringLiteral("80001")).date(QDate(firm.year, 2, 10)).text(QStringLiteral("P")).text(QStringLiteral("VAR"))
        .text(QStringLiteral("Varilec")).text(QStringLiteral("ura")).money(2700).number(1800).money(4860000).row();
    work.text(QStringLiteral("80001")).date(QDate(firm.year, 2, 10)).text(QStringLiteral("P")).text(QStringLiteral("MON"))
        .text(QStringLiteral("Monter na terenu")).text(QStringLiteral("ura")).money(2600).number(1900).money(4940000).row();

    Insert mech(zev, QStringLiteral("porabamehanizacije"),
                {"nalog", "datum", "dp", "sifra", "naziv", "em", "cena", "kolicina", "vrednost"});
    mech.text(QStringLiteral("80001")).date(QDate(firm.year, 2, 10)).text(QStringLiteral("P")).text(QStringLiteral("33201"))
        .text(QStringLiteral("CNC obdelovalni center")).text(QStringLiteral("ura")).money(4500).number(620).money(2790000).row();

    Insert serv(zev, QStringLiteral("porabastoritev"),
                {"nalog", "datum", "dp", "sifra", "naziv", "Opis", "dm", "em", "cena", "kolicina", "vrednost"});
    // The subcontractor is a real supplier of the partner list, so its code passes the check.
    const Partner *sub = nullptr;
    for (const Partner *p : firm.suppliers())
        if (!sub || (p->naziv.startsWith(QStringLiteral("Gradb")) && !sub->naziv.startsWith(QStringLiteral("Gradb"))))
            sub = p;
    const QString subCode = sub ? sub->idepa : QStringLiteral("00904");
    const QString subName = sub ? sub->naziv.left(50) : QStringLiteral("Mizarstvo Hrast s.p.");
    serv.text(QStringLiteral("80001")).date(QDate(firm.year, 2, 10)).text(QStringLiteral("P")).text(subCode)
        .text(subName).text(QStringLiteral("Gradbena dela podizvajalca")).text(QStringLiteral("D"))
        .text(QStringLiteral("kpl")).money(3500000).number(1).money(3500000).row();

    Insert ind(zev, QStringLiteral("porabaindirektnih"),
               {"nalog", "datum", "dp", "vrsta", "naziv", "em", "cena", "kolicina", "vrednost"});
    const char *kinds[][2] = {{"B5", "Pripravljalna dela"}, {"C1", "Režija gradbišča"}, {"C2", "Stroški sektorja"}, {"C3", "Stroški uprave"}};
    const Cents values[] = {1200000, 1400000, 900000, 1100000};
    for (int i = 0; i < 4; ++i)
        ind.text(QStringLiteral("80001")).date(QDate(firm.year, 2, 10)).text(QStringLiteral("P"))
            .text(QString::fromLatin1(kinds[i][0])).text(QString::fromUtf8(kinds[i][1])).text(QStringLiteral("kpl"))
            .money(values[i]).number(1).money(values[i]).row();

    // Actual lines of 80001 typed as the work went on, and the plan and first actual lines of 80002.
    auto line = [&](Insert &ins, const char *nalog, QDate d, const char *dp, const QString &code, const QString &naziv,
                    const char *em, Cents cena, double kolicina) {
        ins.text(QString::fromLatin1(nalog)).date(d).text(QString::fromLatin1(dp)).text(code).text(naziv)
            .text(QString::fromUtf8(em)).money(cena).number(kolicina).money(Cents(double(cena) * kolicina + 0.5)).row();
    };
    const int y = firm.year;
    line(mat, "80001", QDate(y, 3, 4), "D", QStringLiteral("M004"), QStringLiteral("Jekleni profil HEA 200"), "m", 6850, 410);
    line(mat, "80001", QDate(y, 3, 18), "D", QStringLiteral("M002"), QStringLiteral("Pločevina DC01 3 mm"), "kg", 115, 4200);
    line(mat, "80002", QDate(y, 4, 2), "P", QStringLiteral("M006"), QStringLiteral("Cev 40x40x3"), "m", 590, 1200);
    line(mat, "80002", QDate(y, 4, 2), "P", QStringLiteral("M010"), QStringLiteral("Kotnik 50x50x5"), "m", 390, 800);
    line(mat, "80002", QDate(y, 5, 6), "D", QStringLiteral("M006"), QStringLiteral("Cev 40x40x3"), "m", 590, 350);
    line(work, "80001", QDate(y, 3, 31), "D", QStringLiteral("VAR"), QStringLiteral("Varilec"), "ura", 2700, 640);
    line(work, "80001", QDate(y, 3, 31), "D", QStringLiteral("MON"), QStringLiteral("Monter na terenu"), "ura", 2600, 310);
    line(work, "80002", QDate(y, 4, 2), "P", QStringLiteral("MON"), QStringLiteral("Monter na terenu"), "ura", 2600, 1100);
    line(work, "80002", QDate(y, 5, 29), "D", QStringLiteral("MON"), QStringLiteral("Monter na terenu"), "ura", 2600, 160);
    line(mech, "80001", QDate(y, 3, 31), "D", QStringLiteral("33201"), QStringLiteral("CNC obdelovalni center"), "ura", 4500, 210);
    line(mech, "80002", QDate(y, 4, 2), "P", QStringLiteral("33202"), QStringLiteral("Laserski razrez"), "ura", 6000, 180);
    serv.text(QStringLiteral("80001")).date(QDate(y, 3, 25)).text(QStringLiteral("D")).text(subCode).text(subName)
        .text(QStringLiteral("Temelji hale, 1. situacija")).text(QStringLiteral("D")).text(QStringLiteral("kpl"))
        .money(1650000).number(1).money(1650000).row();
    serv.text(QStringLiteral("80002")).date(QDate(y, 4, 2)).text(QStringLiteral("P")).text(subCode).text(subName)
        .text(QStringLiteral("Dvigalo z upravljavcem")).text(QStringLiteral("M")).text(QStringLiteral("ura"))
        .money(8500).number(40).money(340000).row();
    const struct {
        const char *nalog, *dp, *vrsta, *naziv;
        int month;
        Cents value;
    } indirect[] = {{"80001", "D", "C1", "Režija gradbišča - marec", 3, 380000},
                    {"80002", "P", "B5", "Pripravljalna dela", 4, 500000},
                    {"80002", "P", "C1", "Režija gradbišča", 4, 600000},
                    {"80002", "P", "C4", "Zavarovanje gradbišča", 4, 150000}};
    for (const auto &x : indirect)
        ind.text(QString::fromLatin1(x.nalog)).date(QDate(y, x.month, 28)).text(QString::fromLatin1(x.dp))
            .text(QString::fromLatin1(x.vrsta)).text(QString::fromUtf8(x.naziv)).text(QStringLiteral("kpl"))
            .money(x.value).number(1).money(x.value).row();
}

} // namespace

void writeOwnDatabase(SqliteFile &zev, const Firm &firm, int variant)
{
    Insert period(zev, QStringLiteral("obdobje"), {"Datumod", "Datumdo"});
    period.date(QDate(firm.year, 1, 1)).date(QDate(firm.year, 12, 31)).row();
    writePlan(zev, firm, variant);
    // The direct postings use kinds of the base variant.
    if (variant == 0)
        writeDirectPostings(zev, firm);
    writeIndicators(zev, firm);
    writeProjectPlans(zev, firm);
}

} // namespace demo
