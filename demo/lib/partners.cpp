// Business partners of the demo firm: postal codes, partners with groups, contracts, phones
// and agreements, currencies.
#include "model.h"
#include "slovenia.h"

#include <QSet>

namespace demo {

namespace {

struct Group {
    const char *skup, *opis, *tip, *stevilci;
    int prefix;  // first digit of the codes its counter gives
};

const Group kGroups[] = {
    {"KUP", "Kupci", "K", "", 1},
    {"DOB", "Dobavitelji", "D", "", 2},
    {"KD", "Kupci in dobavitelji", "KD", "KUP", 1},
    {"DRZ", "Država in banke", "O", "", 9},
    {"ZAP", "Zaposleni", "Z", "", 8},
};

QString pad(int n, int width)
{
    return QString::number(n).rightJustified(width, QLatin1Char('0'));
}

QString phone(Rng &rng, const QString &posta)
{
    // Fixed lines take the area code of the region of the postal code; mobiles 031, 040, 041, 051.
    static const QHash<QChar, QString> area = {{'1', "01"}, {'2', "02"}, {'3', "03"}, {'4', "04"},
                                                {'5', "05"}, {'6', "05"}, {'8', "07"}, {'9', "02"}};
    const QString code = area.value(posta.at(0), QStringLiteral("01"));
    return QStringLiteral("%1 %2 %3 %4").arg(code).arg(rng.between(200, 899)).arg(rng.between(10, 99)).arg(rng.between(10, 99));
}

QString mobile(Rng &rng)
{
    static const std::vector<QString> nets = {"031", "040", "041", "051", "070"};
    return QStringLiteral("%1 %2 %3").arg(rng.pick(nets)).arg(rng.between(100, 999)).arg(rng.between(100, 999));
}

QString asciiLower(QString s)
{
    static const QString from = QStringLiteral("čćšžđČĆŠŽĐ"), to = QStringLiteral("ccszdCCSZD");
    for (int i = 0; i < from.size(); ++i)
        s.replace(from.at(i), to.at(i));
    QString out;
    for (QChar c : s.toLower())
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

// The partners of a role (customer or supplier), in their order.
std::vector<const Partner *> partnersIn(const std::vector<Partner> &partners, bool Partner::*role)
{
    std::vector<const Partner *> out;
    for (const Partner &p : partners)
        if (p.*role)
            out.push_back(&p);
    return out;
}

} // namespace

std::vector<const Partner *> Firm::customers() const
{
    return partnersIn(partners, &Partner::customer);
}

std::vector<const Partner *> Firm::suppliers() const
{
    return partnersIn(partners, &Partner::supplier);
}

void buildPartners(Firm &firm)
{
    Rng &rng = firm.rng;
    const auto &posts = postOffices();
    // Partners near the firm (Celje, Savinja valley) are more frequent.
    std::vector<int> postWeights;
    for (const PostOffice &p : posts) {
        const QString code = QString::fromLatin1(p.posta);
        postWeights.push_back(code == QLatin1String("1000") ? 40
                              : code == QLatin1String("3000") ? 35
                              : code == QLatin1String("2000") ? 20
                              : code.startsWith(QLatin1Char('3')) ? 4 : 1);
    }
    int counters[10] = {};
    QSet<QString> names;
    auto nextCode = [&](int prefix) { return QString::number(prefix) + pad(++counters[prefix], 4); };

    // About 400 partners: customers, suppliers, some both, a few institutions.
    const int total = 400;
    for (int i = 0; i < total; ++i) {
        Partner p;
        const int kind = i < 230 ? 0 : i < 360 ? 1 : i < 392 ? 2 : 3;
        p.customer = kind == 0 || kind == 2;
        p.supplier = kind == 1 || kind == 2;
        p.skupina = QString::fromLatin1(kind == 0 ? "KUP" : kind == 1 ? "DOB" : kind == 2 ? "KD" : "DRZ");
        const PostOffice &po = posts[std::size_t(rng.weighted(postWeights))];
        p.posta = QString::fromLatin1(po.posta);
        p.kraj = QString::fromUtf8(po.kraj);
        if (kind == 3) {
            static const char *institutions[] = {"Finančna uprava RS", "Zavod za zdravstveno zavarovanje Slovenije",
                                                 "Zavod za pokojninsko in invalidsko zavarovanje",
                                                 "Banka Savinja d.d.", "Zavarovalnica Triglavka d.d.",
                                                 "Občina Celje", "Gospodarska zbornica Celje", "Javni holding Celje d.o.o."};
            p.naziv = QString::fromUtf8(institutions[(i - 392) % 8]);
            p.posta = QStringLiteral("3000");
            p.kraj = QStringLiteral("Celje");
            if (i - 392 < 3) {
                p.posta = QStringLiteral("1000");
                p.kraj = QStringLiteral("Ljubljana");
            }
        } else {
            QString name;
            do {
                const int form = rng.between(0, 9);
                // One random draw per statement, so that the order of draws is fixed.
                const QString trade = rng.pick(trades());
                if (form < 6) {
                    const QString brand = rng.pick(brandWords());
                    name = trade + QLatin1Char(' ') + brand + QStringLiteral(" d.o.o.");
                } else if (form < 9) {
                    const QString surname = rng.pick(surnames());
                    name = trade + QLatin1Char(' ') + surname + QStringLiteral(" s.p.");
                } else {
                    const QString brand = rng.pick(brandWords());
                    name = brand + QLatin1Char(' ') + trade + QStringLiteral(" d.d.");
                }
            } while (names.contains(name) || name.size() > 50);
            names.insert(name);
            p.naziv = name;
        }
        const int prefix = kind == 0 || kind == 2 ? 1 : kind == 1 ? 2 : 9;
        p.idepa = nextCode(prefix);
        static const int terms[] = {8, 15, 30, 30, 30, 45, 60};
        p.paymentDays = terms[rng.between(0, 6)];
        // A few large partners carry much of the trade.
        p.weight = rng.chance(0.1) ? 8.0 : rng.chance(0.3) ? 2.5 : 1.0;
        firm.partners.push_back(p);
    }
}

void writePostalCodes(SqliteFile &partner)
{
    Insert ins(partner, QStringLiteral("KRAJI"), {"Posta", "Kraj"});
    for (const PostOffice &p : postOffices())
        ins.text(QString::fromLatin1(p.posta)).text(QString::fromUtf8(p.kraj)).row();
}

void writePartners(SqliteFile &partner, Firm &firm)
{
    Rng &rng = firm.rng;

    // Groups with their counters: the last code each counter gave.
    QHash<int, QString> lastCode;
    for (const Partner &p : firm.partners) {
        const int prefix = p.idepa.left(1).toInt();
        if (p.idepa > lastCode.value(prefix))
            lastCode.insert(prefix, p.idepa);
    }
    {
        Insert ins(partner, QStringLiteral("PARTSKUP"), {"skup", "opis", "Tip", "stevilci", "zadnji"});
        for (const Group &g : kGroups) {
            const bool own = QString::fromLatin1(g.stevilci).isEmpty();
            ins.text(QString::fromLatin1(g.skup)).text(QString::fromUtf8(g.opis)).text(QString::fromLatin1(g.tip))
                .text(QString::fromLatin1(g.stevilci))
                .text(own ? lastCode.value(g.prefix, QString::number(g.prefix) + QStringLiteral("0000")) : QString(""))
                .row();
        }
    }

    Insert ins(partner, QStringLiteral("PARTNER"),
               {"Idepa", "naziv", "naziv1", "konos1", "funkcija1", "konos2", "funkcija2", "konos3", "funkcija3",
                "ulica", "posta", "kraj", "Drz", "Drzava", "ziro", "TRK2", "davst", "Zavezanec", "iracdavcna",
                "Valuta", "telefon1", "telefon2", "telefon3", "fax", "email", "Sektor", "Oznaka", "opis", "Skupina",
                "provizija", "oddelki", "www", "ean", "OBJEKTI", "Intra_drzavaN", "Intra_DrzavaP", "Intra_pogoji",
                "Intra_lega", "Intra_vrstaposla", "Intra_Prevoz", "nacin"});
    Insert contract(partner, QStringLiteral("POGODBE"),
                    {"idepa", "placnik", "naslovnik", "Ulica", "posta", "Kraj", "Pogodba", "datumpog", "Zapade",
                     "Narocilo", "klavzula1", "klavzula2", "rokplacila", "rabat", "rabat1", "maxrabat", "poraba",
                     "Klavzula", "Strm", "Referent", "Prevoznik"});
    Insert phones(partner, QStringLiteral("telefoni"), {"idepa", "telefon", "opis"});
    Insert agreement(partner, QStringLiteral("DOGOVORI"), {"idepa", "datum", "opis", "ur", "Text"});

    static const std::vector<QString> functions = {"direktor", "prokurist", "vodja nabave", "vodja prodaje",
                                                   "računovodja", "komercialist", "tajnica"};
    static const std::vector<QString> sectors = {"Gradbeništvo", "Kovinska industrija", "Trgovina", "Storitve",
                                                 "Javni sektor", "Energetika"};
    int contractNo = 0;
    for (const Partner &p : firm.partners) {
        const QString streetName = rng.pick(streets());
        const QString street = streetName + QLatin1Char(' ') + QString::number(rng.between(1, 120));
        // The mail domain from the name without its legal form: "mizarstvo-kras".
        QStringList words = p.naziv.split(QLatin1Char(' '));
        if (words.size() > 1 && words.last().contains(QLatin1Char('.')))
            words.removeLast();
        QStringList parts;
        for (const QString &w : words)
            if (!asciiLower(w).isEmpty())
                parts << asciiLower(w);
        const QString mail = parts.join(QLatin1Char('-')).left(30);
        const bool company = !p.naziv.endsWith(QLatin1String("s.p."));
        ins.text(p.idepa).text(p.naziv).text(company ? QString() : QStringLiteral("samostojni podjetnik"));
        const int contacts = rng.between(1, 3);
        for (int c = 0; c < 3; ++c) {
            if (c < contacts) {
                const QString first = rng.pick(firstNames());
                const QString last = rng.pick(surnames());
                ins.text(first + QLatin1Char(' ') + last).text(rng.pick(functions));
            }
            else
                ins.null().null();
        }
        ins.text(street.left(30)).text(p.posta).text(p.kraj).text(QStringLiteral("SI")).text(QStringLiteral("Slovenija"));
        ins.text(QStringLiteral("SI56 %1 %2 %3 %4")
                     .arg(rng.between(1000, 9999)).arg(rng.between(1000, 9999)).arg(rng.between(1000, 9999))
                     .arg(rng.between(100, 999)));
        ins.null();
        const QString vat = QStringLiteral("SI%1").arg(rng.between(10000000, 99999999));
        ins.text(vat).boolean(company).boolean(false).text(QStringLiteral("EUR"));
        ins.text(phone(rng, p.posta)).text(mobile(rng));
        ins.null();
        ins.text(rng.chance(0.5) ? phone(rng, p.posta) : QString());
        ins.text(QStringLiteral("info@%1.si").arg(mail.isEmpty() ? p.idepa : mail).left(40));
        ins.text(rng.pick(sectors)).text(p.customer && p.weight > 5 ? QStringLiteral("A") : QStringLiteral("B"));
        ins.text(p.weight > 5 ? QStringLiteral("Pomemben partner: letna pogodba in redni sestanki.") : QString());
        ins.text(p.skupina);
        ins.number(p.customer && rng.chance(0.1) ? 2.5 : 0);
        ins.null();
        ins.text(QStringLiteral("www.%1.si").arg(mail.isEmpty() ? p.idepa : mail));
        ins.null().null();
        ins.null().null().null().null().null().null();
        ins.text(QStringLiteral("%1").arg(rng.between(1, 3)));
        ins.row();

        phones.text(p.idepa).text(mobile(rng)).text(QStringLiteral("mobilni telefon")).row();
        if (rng.chance(0.4))
            phones.text(p.idepa).text(phone(rng, p.posta)).text(QStringLiteral("računovodstvo")).row();

        if (p.customer) {
            ++contractNo;
            const int signedYear = firm.year - rng.between(0, 3);
            const int signedMonth = rng.between(1, 12);
            const QDate signed_(signedYear, signedMonth, rng.between(1, 28));
            // Most contracts name neither a payer nor an addressee (the partner's own address
            // applies); some name another partner as payer, some an invoice address.
            const int kind = contractNo % 20;
            if (kind < 14) {
                contract.text(p.idepa).text(QString()).null().null().null().null();
            } else if (kind < 17) {
                const Partner &payer = firm.partners[std::size_t(contractNo) % firm.partners.size()];
                contract.text(p.idepa).text(payer.idepa == p.idepa ? firm.partners.front().idepa : payer.idepa);
                contract.null().null().null().null();
            } else {
                contract.text(p.idepa).text(QString()).text(p.naziv).text(street).text(p.posta).text(p.kraj);
            }
            contract.text(QStringLiteral("P-%1").arg(pad(contractNo, 4))).date(signed_).date(signed_.addYears(3));
            contract.text(QStringLiteral("N-%1/%2").arg(pad(contractNo, 3)).arg(firm.year % 100));
            contract.integer(rng.chance(0.3) ? 8 : 0).number(rng.chance(0.3) ? 2 : 0);
            contract.integer(p.paymentDays);
            contract.number(rng.chance(0.4) ? double(rng.between(2, 10)) : 0).number(0).number(15);
            contract.text(QStringLiteral("01")).text(QStringLiteral("K1"));
            contract.text(p.skupina == QLatin1String("KD") ? QStringLiteral("41001") : QStringLiteral("11001"));
            // Some contracts carry an employee as referent.
            if (contractNo % 7 == 0)
                contract.text(QStringLiteral("8000%1").arg(contractNo / 7 % 5 + 1));
            else
                contract.null();
            contract.null();
            contract.row();
        }
        if (p.weight > 5) {
            const int month = rng.between(1, 11);
            const QDate d(firm.year, month, rng.between(1, 28));
            agreement.text(p.idepa).text(d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00"));
            agreement.text(QStringLiteral("Letni dogovor o cenah in rabatih"));
            agreement.number(1.5);
            agreement.text(QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}"
                                          "\\f0\\fs20 Dogovorjen rabat in pla\\'e8ilni rok za leto %1.\\par}")
                               .arg(firm.year));
            agreement.row();
        }
    }

    // Employees (group ZAP, the referents of contracts) and a few old partners entered before
    // the VAT columns were kept: the VAT flag Null and the tax number of eight digits.
    const struct {
        const char *idepa, *naziv, *ulica, *posta, *kraj, *davst, *skupina;
        bool oldRow;
    } extra[] = {
        {"80001", "Novak Janez", "Mariborska cesta 12", "3000", "Celje", "41236587", "ZAP", false},
        {"80002", "Kovač Marija", "Ljubljanska cesta 4", "3000", "Celje", "52369874", "ZAP", false},
        {"80003", "Krajnc Peter", "Savinjska cesta 8", "3310", "Žalec", "63258741", "ZAP", false},
        {"80004", "Zupan Ana", "Levstikova ulica 2", "3000", "Celje", "74125896", "ZAP", false},
        {"80005", "Horvat Marko", "Cankarjeva ulica 21", "3320", "Velenje", "85214763", "ZAP", false},
        {"00901", "Čevljarstvo Šuštar s.p.", "Stara pot 3", "3000", "Celje", "12345678", "KUP", true},
        {"00902", "Kmetija Žnidar", "Vrbje 7", "3310", "Žalec", "23456789", "KUP", true},
        {"00903", "Gostilna Pri lipi", "Glavni trg 1", "3320", "Velenje", "34567891", "KUP", true},
        {"00904", "Mizarstvo Hrast s.p.", "Gozdna pot 5", "3000", "Celje", "45678912", "DOB", true},
        {"00905", "Prevozi Kranjc s.p.", "Cesta na Ostrožno 9", "3000", "Celje", "56789123", "DOB", true},
    };
    int nullFlags = 0;
    for (const auto &e : extra) {
        ins.text(QString::fromLatin1(e.idepa)).text(QString::fromUtf8(e.naziv)).null();
        ins.null().null().null().null().null().null();
        ins.text(QString::fromUtf8(e.ulica)).text(QString::fromLatin1(e.posta)).text(QString::fromUtf8(e.kraj));
        ins.text(QStringLiteral("SI")).text(QStringLiteral("Slovenija")).null().null();
        ins.text(QString::fromLatin1(e.davst));
        if (e.oldRow && nullFlags < 3) {
            ++nullFlags;
            ins.null().null();
        } else {
            ins.boolean(false).boolean(false);
        }
        ins.text(QStringLiteral("EUR")).null().null().null().null().null().null().null().null();
        ins.text(QString::fromLatin1(e.skupina)).number(0).null().null().null().null();
        ins.null().null().null().null().null().null();
        ins.text(QStringLiteral("1"));
        ins.row();
    }

    // Plain partners for load tests: a name and an address, no trade.
    for (int i = 1; i <= firm.extraPartners; ++i) {
        ins.text(QString::number(300000 + i)).text(QStringLiteral("Partner %1 d.o.o.").arg(i)).null();
        ins.null().null().null().null().null().null();
        ins.text(QStringLiteral("Cesta %1").arg(i % 120 + 1)).text(QStringLiteral("3000")).text(QStringLiteral("Celje"));
        ins.text(QStringLiteral("SI")).text(QStringLiteral("Slovenija")).null().null();
        ins.text(QStringLiteral("SI%1").arg(10000000 + i)).boolean(true).boolean(false).text(QStringLiteral("EUR"));
        ins.null().null().null().null().null().null().null().null();
        ins.text(QStringLiteral("KUP")).number(0).null().null().null().null();
        ins.null().null().null().null().null().null();
        ins.text(QStringLiteral("1"));
        ins.row();
    }

    Insert cur(partner, QStringLiteral("Valute"), {"Sifra", "Opis"});
    const struct {
        const char *sifra, *opis;
    } currencies[] = {{"EUR", "Evro"}, {"SIT", "Slovenski tolar"}, {"USD", "Ameriški dolar"},
                      {"CHF", "Švicarski frank"}, {"GBP", "Britanski funt"}, {"HRK", "Hrvaška kuna"}};
    for (const auto &c : currencies)
        cur.text(QString::fromLatin1(c.sifra)).text(QString::fromUtf8(c.opis)).row();
}

} // namespace demo
