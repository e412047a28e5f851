// Stock and sales of the demo firm (GAX): articles and warehouses with their code lists,
// receipts, material issues to cost centres, sales with the invoice book, and the stock
// that remains in each warehouse.
#include "model.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace demo {

namespace {

// One line of the built-in price list, with unit prices in cents. A saleCents of 0 means no price
// is given and buildArticles derives one. Only naziv is read as UTF-8; the other texts are read as
// Latin-1 and must stay plain ASCII.
struct ArticleRow {
    const char *ident, *naziv, *klas, *emer, *ddvtar, *skl;
    int purchaseCents;
    int saleCents;
};

// The klas, emer, ddvtar and skl codes refer to rows that writeStock puts into klasif, enote,
// davki and sifsklad, so a new code needs a row there as well. Order matters too: the catalogue
// code and the akcija flag come from an article's position, and the random picks index lists built
// in this order.
const ArticleRow kArticles[] = {
    {"M001", "Pločevina DC01 2 mm", "MAT", "kg", "A", "01", 118, 0},
    {"M002", "Pločevina DC01 3 mm", "MAT", "kg", "A", "01", 115, 0},
    {"M003", "Pločevina nerjavna 1,5 mm", "MAT", "kg", "A", "01", 410, 0},
    {"M004", "Jekleni profil HEA 200", "MAT", "m", "A", "01", 6850, 0},
    {"M005", "Jekleni profil IPE 160", "MAT", "m", "A", "01", 3920, 0},
    {"M006", "Cev 40x40x3", "MAT", "m", "A", "01", 590, 0},
    {"M007", "Cev 60x40x3", "MAT", "m", "A", "01", 720, 0},
    {"M008", "Okrogla palica fi 20", "MAT", "m", "A", "01", 410, 0},
    {"M009", "Ploščato jeklo 50x5", "MAT", "m", "A", "01", 265, 0},
    {"M010", "Kotnik 50x50x5", "MAT", "m", "A", "01", 390, 0},
    {"M011", "Vijak M8x30 8.8", "POM", "kos", "A", "01", 9, 0},
    {"M012", "Vijak M12x40 8.8", "POM", "kos", "A", "01", 21, 0},
    {"M013", "Matica M8", "POM", "kos", "A", "01", 3, 0},
    {"M014", "Matica M12", "POM", "kos", "A", "01", 6, 0},
    {"M015", "Podložka M12", "POM", "kos", "A", "01", 2, 0},
    {"M016", "Varilna žica SG2 1,0 mm", "POM", "kg", "A", "01", 245, 0},
    {"M017", "Zaščitni plin Ar/CO2", "POM", "jekl", "A", "01", 4800, 0},
    {"M018", "Temeljna barva siva", "POM", "l", "A", "01", 690, 0},
    {"M019", "Pokrivna barva RAL 7016", "POM", "l", "A", "01", 1150, 0},
    {"M020", "Razredčilo nitro", "POM", "l", "A", "01", 320, 0},
    {"M021", "Brusna plošča 125 mm", "POM", "kos", "A", "01", 185, 0},
    {"M022", "Rezalna plošča 125 mm", "POM", "kos", "A", "01", 95, 0},
    {"M023", "Zaščitne rokavice", "POM", "par", "A", "01", 240, 0},
    {"M024", "Sidrni vijak M16", "POM", "kos", "A", "01", 145, 0},
    {"B001", "Akumulatorski vrtalnik 18 V", "BLA", "kos", "A", "02", 8900, 13990},
    {"B002", "Kotni brusilnik 125 mm", "BLA", "kos", "A", "02", 4200, 6490},
    {"B003", "Varilni aparat MIG 200", "BLA", "kos", "A", "02", 38500, 54900},
    {"B004", "Delovna miza kovinska", "BLA", "kos", "A", "02", 16900, 24900},
    {"B005", "Regal kovinski 5 polic", "BLA", "kos", "A", "02", 4600, 7490},
    {"B006", "Orodna omarica", "BLA", "kos", "A", "02", 12900, 18990},
    {"B007", "Ročna žaga za kovino", "BLA", "kos", "A", "02", 890, 1590},
    {"B008", "Komplet izvijačev", "BLA", "kpl", "A", "02", 1450, 2490},
    {"B009", "Nastavljivi ključ 250 mm", "BLA", "kos", "A", "02", 990, 1690},
    {"B010", "Vijačni primež 125 mm", "BLA", "kos", "A", "02", 3900, 5990},
    {"B011", "Lestev aluminijasta 3x8", "BLA", "kos", "A", "02", 11900, 16990},
    {"B012", "Samokolnica 100 l", "BLA", "kos", "A", "02", 4500, 6990},
    {"B013", "Ograjni panel 2 m", "BLA", "kos", "A", "02", 2800, 4290},
    {"B014", "Kovinski nadstrešek 3x5 m", "BLA", "kos", "A", "02", 89000, 129000},
    {"B015", "Strokovni priročnik varjenja", "BLA", "kos", "B", "02", 2200, 3290},
    {"D001", "Merilni trak 5 m", "DI", "kos", "A", "03", 690, 0},
    {"D002", "Kljunasto merilo 150 mm", "DI", "kos", "A", "03", 2400, 0},
    {"D003", "Vodna tehtnica 60 cm", "DI", "kos", "A", "03", 1890, 0},
    {"D004", "Varilna maska samozatemnilna", "DI", "kos", "A", "03", 5900, 0},
    {"D005", "Zaščitna čelada", "DI", "kos", "A", "03", 1290, 0},
};

} // namespace

// Appends the price list to firm.articles, so a second call would add every article twice. It must
// run before writeStock, which draws its goods and materials from that list.
void buildArticles(Firm &firm)
{
    for (const ArticleRow &r : kArticles) {
        Article a;
        a.ident = QString::fromLatin1(r.ident);
        a.naziv = QString::fromUtf8(r.naziv);
        a.klas = QString::fromLatin1(r.klas);
        a.emer = QString::fromLatin1(r.emer);
        a.ddvtar = QString::fromLatin1(r.ddvtar);
        a.skl = QString::fromLatin1(r.skl);
        a.purchase = r.purchaseCents;
        // The derived price is the purchase price plus 35 percent, with the fraction of a cent
        // dropped: 118 gives 15930 / 100 = 159. B001 has its own price and keeps 13990.
        a.sale = r.saleCents ? r.saleCents : r.purchaseCents * 135 / 100;
        // True for warehouse 03 as well as 01; only the goods of warehouse 02 are not material.
        a.material = a.skl != QLatin1String("02");
        firm.articles.push_back(a);
    }
}

// Writes the code lists and the catalogue first, then the opening stock, twelve months of
// documents and finally the remaining stock. The tables must already exist, since each Insert is
// prepared against them. The random picks need at least one customer, one supplier, one article in
// warehouse 02 and one outside it. The draws come from firm.rng in a fixed sequence, so adding or
// moving a draw changes the data generated after it.
void writeStock(SqliteFile &gax, Firm &firm)
{
    Rng &rng = firm.rng;
    const int y = firm.year;

    {
        // The block ends the life of this Insert, so its statement is finalized before the next
        // list begins. The same holds for the lists below.
        Insert ins(gax, QStringLiteral("sifsklad"), {"Skl", "Opis", "TipCENE", "OBOLVSP"});
        ins.text(QStringLiteral("01")).text(QStringLiteral("Skladišče materiala")).text(QStringLiteral("P")).text(QStringLiteral("201")).row();
        ins.text(QStringLiteral("02")).text(QStringLiteral("Skladišče blaga")).text(QStringLiteral("P")).text(QString("")).row();
        ins.text(QStringLiteral("03")).text(QStringLiteral("Drobni inventar")).text(QStringLiteral("F")).text(QStringLiteral("203")).row();
    }
    {
        Insert ins(gax, QStringLiteral("klasif"), {"Klas", "Opis"});
        ins.text(QStringLiteral("MAT")).text(QStringLiteral("Osnovni material")).row();
        ins.text(QStringLiteral("POM")).text(QStringLiteral("Pomožni material")).row();
        ins.text(QStringLiteral("BLA")).text(QStringLiteral("Trgovsko blago")).row();
        ins.text(QStringLiteral("DI")).text(QStringLiteral("Drobni inventar")).row();
        ins.text(QStringLiteral("OBOL")).text(QStringLiteral("Drobni inventar za OBOL")).row();
    }
    {
        // The rates of A and B are repeated as 220 and 95 per mille in the catalogue price below;
        // change them together.
        Insert ins(gax, QStringLiteral("davki"), {"Tarifa", "Opis", "Davek"});
        ins.text(QStringLiteral("A")).text(QStringLiteral("Splošna stopnja DDV")).number(22).row();
        ins.text(QStringLiteral("B")).text(QStringLiteral("Znižana stopnja DDV")).number(9.5).row();
        ins.text(QStringLiteral("C")).text(QStringLiteral("Oproščeno")).number(0).row();
    }
    {
        Insert ins(gax, QStringLiteral("enote"), {"emer", "opis"});
        const char *units[][2] = {{"kos", "kos"}, {"kg", "kilogram"}, {"m", "meter"}, {"m2", "kvadratni meter"},
                                  {"l", "liter"}, {"par", "par"}, {"kpl", "komplet"}, {"jekl", "jeklenka"}, {"ura", "ura"}};
        for (const auto &u : units)
            ins.text(QString::fromLatin1(u[0])).text(QString::fromUtf8(u[1])).row();
    }
    {
        // The sales below use 01 and 02 from this list as their poraba.
        Insert ins(gax, QStringLiteral("porabe"), {"sifra", "Opis", "Zadnji"});
        ins.text(QStringLiteral("01")).text(QStringLiteral("Veleprodaja")).text(QString("")).row();
        ins.text(QStringLiteral("02")).text(QStringLiteral("Maloprodaja")).text(QString("")).row();
        ins.text(QStringLiteral("RE")).text(QStringLiteral("Reprezentanca")).text(QString("")).row();
        ins.text(QStringLiteral("IZ")).text(QStringLiteral("Izvoz")).text(QString("")).row();
    }
    {
        Insert ins(gax, QStringLiteral("katalog"),
                   {"Ident", "Klas", "Koda", "Naziv", "Emer", "cena", "VPCENA", "MPCENA", "akcija", "ddvtar"});
        int n = 0;
        for (const Article &a : firm.articles) {
            ++n;
            // Tax is reckoned per mille so that 9.5 percent stays a whole number, and the 500
            // rounds half a cent up. B001 at 13990 gets 3078 added and becomes 17068; B015 at 3290
            // with tariff B gets 313 and becomes 3603.
            const Cents retail = a.sale + (a.sale * (a.ddvtar == QLatin1String("B") ? 95 : 220) + 500) / 1000;
            // Adding 1000000 keeps the running part at seven digits, so the first article gets
            // 3831000001. Every ninth article is marked as akcija.
            ins.text(a.ident).text(a.klas).text(QStringLiteral("383%1").arg(1000000 + n)).text(a.naziv).text(a.emer)
                .money(a.sale).money(a.sale).money(retail).boolean(n % 9 == 0).text(a.ddvtar).row();
        }
    }

    // These three statements stay prepared for the rest of the function, as heads, lines and
    // invoices are written in turn.
    Insert head(gax, QStringLiteral("gladok"),
                {"SIFRADOK", "stevdok", "DATUMDOK", "SKL", "idepa", "nalog", "PORABA", "prevoznik", "status"});
    Insert move(gax, QStringLiteral("promet"),
                {"SKL", "SIFRADOK", "stevdok", "DATUMDOK", "ident", "naziv", "KOLICINA", "POPCENA", "Cena", "Fifocena",
                 "VPCENA", "MPCENA", "nalog", "Poraba", "normpoz", "status"});
    Insert book(gax, QStringLiteral("racuni"),
                {"vrstadok", "strac", "datumdok", "dur", "kupec", "referent", "zavezanec", "Znesek", "nalog", "STATUS"});

    // A running balance that must change with every movement written, because the Sklad table at
    // the end is filled from it. Looking up a missing key creates it with quantity 0.
    std::map<std::pair<QString, QString>, double> stock;  // (warehouse, article) -> quantity
    // Both lists point into firm.articles, so that vector must not grow or be reordered while they
    // are in use. Materials takes everything outside warehouse 02, including the small tools of
    // 03.
    std::vector<const Article *> materials, goods;
    for (const Article &a : firm.articles)
        (a.skl == QLatin1String("02") ? goods : materials).push_back(&a);
    // Stays null when the list has no M009, and the norm lines of the sales are then left out.
    const Article *normMaterial = nullptr;
    for (const Article &a : firm.articles)
        if (a.ident == QLatin1String("M009"))
            normMaterial = &a;
    const auto customers = firm.customers();
    const auto suppliers = firm.suppliers();

    // normpoz: 0 on an ordinary line, negative on a line the article's norm (bill of material)
    // took out of stock with the sold product.
    auto movement = [&](const QString &doc, int no, const QDate &d, const Article &a, double qty, const QString &nalog,
                        const QString &poraba, const QString &status, int normpoz = 0) {
        // The three statements together bind one row of sixteen values in the column order of
        // promet. The quantity is positive for receipts and issues alike; the document code tells
        // them apart. The lambda does not touch the balance, so each caller adjusts stock itself.
        move.text(a.skl).text(doc).integer(no).date(d).text(a.ident).text(a.naziv).number(qty);
        move.money(a.purchase).money(a.purchase).money(a.purchase).money(a.sale).money(a.sale * 122 / 100);
        move.text(nalog).text(poraba).integer(normpoz).text(status).row();
    };
    auto header = [&](const QString &doc, int no, const QDate &d, const QString &skl, const QString &idepa,
                      const QString &nalog, const QString &poraba, const QString &status) {
        // Callers pass the same document code and number here and to movement, which ties the
        // lines to their head.
        head.text(doc).integer(no).date(d).text(skl).text(idepa).text(nalog).text(poraba).text(QString("")).text(status).row();
    };

    // Opening stock.
    header(QStringLiteral("ZAC"), 1, QDate(y, 1, 1), QString(""), QString(""), QString(""), QString(""), QString(""));
    for (const Article &a : firm.articles) {
        // The first matching case wins: cheap pieces such as M011 at 9 cents open with 5000,
        // kilogram articles with 2000, goods with 12 and the rest with 150. M024 is also sold by
        // the piece but costs 145 cents, so it falls through to 150.
        const double qty = a.emer == QLatin1String("kos") && a.purchase < 100 ? 5000
                           : a.emer == QLatin1String("kg") ? 2000 : a.skl == QLatin1String("02") ? 12 : 150;
        // A load test's many sales find their goods in stock.
        const double extra = firm.salesLines > 0 && a.skl == QLatin1String("02")
                                 ? std::ceil(firm.salesLines * 3.0 / double(std::max<std::size_t>(1, goods.size())))
                                 : 0;
        // With salesLines at 2400 and 15 goods, extra is 7200 / 15 = 480, so each of the goods
        // opens with 492. Rounding extra up keeps the quantities of goods whole, which the invoice
        // totals rely on.
        movement(QStringLiteral("ZAC"), 1, QDate(y, 1, 1), a, qty + extra, QString(""), QString(""), QString(""));
        stock[{a.skl, a.ident}] += qty + extra;
    }

    static const std::vector<QString> issueCentres = {"11001", "11002", "11003", "12001", "21001", "21002", "80001", "80002"};
    // Each counter runs through the whole year without restarting. Wholesale and retail sales
    // share one, so a number is never used by both B01 and B02. Days are drawn at random, so
    // within a month a higher number can carry an earlier date.
    int receipts = 0, issues = 0, sales = 0;
    for (int m = 1; m <= 12; ++m) {
        // Taking the real length of the month keeps every drawn date valid, also in a leap year.
        const int days = QDate(y, m, 1).daysInMonth();
        // Receipts refill what fell low.
        for (int r = 0; r < 12; ++r) {
            const QDate d(y, m, rng.between(1, days));
            const Partner *s = suppliers[std::size_t(rng.between(0, int(suppliers.size()) - 1))];
            // Receipts 0, 3, 6 and 9 of each month bring goods, the other eight bring material.
            const bool forGoods = r % 3 == 0;
            const auto &pool = forGoods ? goods : materials;
            const QString skl = forGoods ? QStringLiteral("02") : QStringLiteral("01");
            ++receipts;
            header(QStringLiteral("PRE"), receipts, d, skl, s->idepa, QString(""), QString(""), QString(""));
            const int lines = rng.between(2, 5);
            for (int l = 0; l < lines; ++l) {
                const Article &a = *pool[std::size_t(rng.between(0, int(pool.size()) - 1))];
                // The materials list also holds warehouse 03 articles, which do not belong on a
                // receipt headed 01. They are passed over, so a receipt can have fewer lines than
                // were drawn.
                if (a.skl != skl)
                    continue;
                const double qty = a.skl == QLatin1String("02") ? rng.between(2, 10) : rng.between(20, 400);
                movement(QStringLiteral("PRE"), receipts, d, a, qty, QString(""), QString(""), QString(""));
                stock[{a.skl, a.ident}] += qty;
            }
        }
        // Material issued to the cost centres.
        const int issueDocs = int(20 * (m == 8 ? 0.6 : 1.0));
        for (int i = 0; i < issueDocs; ++i) {
            const QDate d(y, m, rng.between(1, days));
            const QString nalog = rng.pick(issueCentres);
            // Centres starting with 8 receive material only from March to November. The check
            // comes before the counter is raised, so a dropped document leaves no gap in the
            // numbers.
            if (nalog.startsWith(QLatin1Char('8')) && (m < 3 || m > 11))
                continue;
            ++issues;
            // About one issue in fifty carries S on its head and lines. Its quantities still lower
            // the stock.
            const QString status = rng.chance(0.02) ? QStringLiteral("S") : QString("");
            header(QStringLiteral("IZD"), issues, d, QStringLiteral("01"), QString(""), nalog, QString(""), status);
            const int lines = rng.between(1, 4);
            for (int l = 0; l < lines; ++l) {
                const Article &a = *materials[std::size_t(rng.between(0, int(materials.size()) - 1))];
                // A reference into the map, so the subtraction below changes the balance itself.
                // If the same article is drawn twice in one document, the second line sees what
                // the first one left.
                double &have = stock[{a.skl, a.ident}];
                // Capping at the balance keeps stock from going below zero; an article that has
                // run out gives 0 and no line.
                const double qty = std::min(have, double(a.purchase < 100 ? rng.between(20, 200) : rng.between(1, 40)));
                if (qty <= 0)
                    continue;
                movement(QStringLiteral("IZD"), issues, d, a, qty, nalog, QString(""), status);
                have -= qty;
            }
        }
        // Sales of goods with their invoices.
        // About two lines a document: a load test asks for more documents.
        const int salesDocs = std::max(25, (firm.salesLines + 23) / 24);
        for (int s = 0; s < salesDocs; ++s) {
            const QDate d(y, m, rng.between(1, days));
            const Partner *c = customers[std::size_t(rng.between(0, int(customers.size()) - 1))];
            // About 40 percent of the sales are retail. The flag sets nalog, poraba and the
            // document code together: 42001, 02 and B02, or else 41001, 01 and B01.
            const bool retail = rng.chance(0.4);
            const QString nalog = retail ? QStringLiteral("42001") : QStringLiteral("41001");
            const QString poraba = retail ? QStringLiteral("02") : QStringLiteral("01");
            ++sales;
            const QString doc = retail ? QStringLiteral("B02") : QStringLiteral("B01");
            header(doc, sales, d, QStringLiteral("02"), c->idepa, nalog, poraba, QString(""));
            Cents total = 0;
            const int lines = rng.between(1, 3);
            for (int l = 0; l < lines; ++l) {
                const Article &a = *goods[std::size_t(rng.between(0, int(goods.size()) - 1))];
                double &have = stock[{a.skl, a.ident}];
                const double qty = std::min(have, double(rng.between(1, 4)));
                if (qty <= 0)
                    continue;
                movement(doc, sales, d, a, qty, nalog, poraba, QString(""));
                have -= qty;
                // The cast loses nothing, because goods are opened, received and sold in whole
                // pieces. The total stays in exact cents.
                total += Cents(qty) * a.sale;
            }
            // Now and then the norm of a sold product takes its material with it.
            if (sales % 40 == 0 && normMaterial) {
                double &have = stock[{normMaterial->skl, normMaterial->ident}];
                const double qty = std::min(have, 2.0);
                if (qty > 0) {
                    movement(doc, sales, d, *normMaterial, qty, nalog, poraba, QString(""), -1);
                    have -= qty;
                }
            }
            // The tax is added once to the sum of the document, not line by line, and the 50
            // rounds half a cent up.
            const Cents gross = total + (total * 22 + 50) / 100;
            // Now and then a credit note, a cancellation, a pro-forma or an advance invoice; some
            // customers are not tax-registered, some documents have a referent, goods leave a few
            // days after the invoice.
            static const char *const kinds[] = {"RAC", "RAC", "RAC", "DBR", "RAC", "STR", "RAC", "PRA", "RAC", "AVA"};
            // The last digit of the sale number picks the kind: 3 gives DBR, 5 STR, 7 PRA, 9 AVA
            // and the others RAC.
            const QString kind = QString::fromLatin1(kinds[sales % 10]);
            // Every third sale names a customer chosen by its number, not by a random draw, so the
            // sequence of draws is not affected.
            const QString referent = sales % 3 == 0 ? customers[std::size_t(sales) % customers.size()]->idepa : QString("");
            // Year and number are padded with zeros: sale 7 of 2025 becomes F25-00007.
            book.text(kind).text(QStringLiteral("F%1-%2").arg(y % 100, 2, 10, QLatin1Char('0')).arg(sales, 5, 10, QLatin1Char('0')));
            // The dur date lies 0 to 3 days after the invoice and can fall into the next month or
            // year. Every fourth sale has zavezanec false.
            book.date(d).date(d.addDays(sales % 4)).text(c->idepa).text(referent).boolean(sales % 4 != 0).money(gross).text(nalog).text(QString("")).row();
        }
    }

    // Every article gets a row, even one with nothing left. The quantity is the opening stock plus
    // receipts less issues and sales, so it agrees with the lines in promet.
    Insert sk(gax, QStringLiteral("Sklad"), {"skl", "ident", "kolicina", "Cena", "Vpcena", "Mpcena"});
    for (const Article &a : firm.articles) {
        const double qty = stock[{a.skl, a.ident}];
        sk.text(a.skl).text(a.ident).number(qty).money(a.purchase).money(a.sale).money(a.sale * 122 / 100).row();
    }
}

} // namespace demo
