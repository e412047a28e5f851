// The general ledger of the demo firm: a year of postings in balanced documents (opening
// balance, issued and received invoices with their payments, wages, depreciation, VAT,
// cash, internal charges), and the ledger's small tables.
#include "model.h"

#include "platform/vb/error.h"

namespace demo {

namespace {

// Monthly weights of the trade: a quiet winter and August, a busy spring and autumn, the
// busiest December.
const double kSeason[12] = {0.80, 0.85, 0.95, 1.05, 1.10, 1.10, 0.90, 0.70, 1.05, 1.10, 1.15, 1.25};

// A line carries its amount on one side and leaves the other at 0. scaleLines counts on this when
// it adds debit and credit to get a line's amount.
struct Line {
    QString konto;
    // The cost centre. Left empty, it keeps the line out of the kind totals in post and out of the
    // sum that scaleLines returns.
    QString strm;
    QString idepa;
    Cents debit = 0;
    Cents credit = 0;
    // Set by openItem only; on other lines it stays an invalid QDate, which post hands on as it
    // is.
    QDate valuta;
    QString stevrac;
    QString opis;
    // A foreign-currency item: the amounts in that currency and its code.
    Cents foreignDebit = 0;
    Cents foreignCredit = 0;
    QString currency;
};

Line line(const QString &konto, Cents debit, Cents credit, const QString &opis, const QString &strm)
{
    Line l;
    l.konto = konto;
    l.debit = debit;
    l.credit = credit;
    l.opis = opis;
    l.strm = strm;
    return l;
}

Line debit(const QString &konto, Cents amount, const QString &opis, const QString &strm = QString())
{
    return line(konto, amount, 0, opis, strm);
}

Line credit(const QString &konto, Cents amount, const QString &opis, const QString &strm = QString())
{
    return line(konto, 0, amount, opis, strm);
}

// A partner's open item: the partner, the due date and the invoice number on the line.
Line openItem(Line l, const Partner &p, const QDate &due, const QString &stevrac)
{
    l.idepa = p.idepa;
    l.valuta = due;
    l.stevrac = stevrac;
    return l;
}

// The rate is in tenths of a percent, so 220 means 22 %. Adding 500 before dividing by 1000 rounds
// half a cent up: 10.25 at 22 % is (1025 * 220 + 500) / 1000 = 226 cents. That holds for amounts
// of zero or more, since integer division cuts toward zero. The wage contributions and income tax
// in monthly use the same rounding.
Cents vatOf(Cents net, int percentTimes10)
{
    return (net * percentTimes10 + 500) / 1000;
}

// Takes one draw and returns a Monday to Friday date inside the same month. Saturday the 1st
// becomes Monday the 3rd, and Sunday the 2nd also becomes the 3rd, because going back would leave
// the month. Staying inside the month matters: post tallies VAT by the month of this date, and
// vatReturn settles that month once. The generator is a parameter because foreignSales brings its
// own.
QDate workday(Rng &rng, int year, int month)
{
    QDate d(year, month, rng.between(1, QDate(year, month, 1).daysInMonth()));
    // A weekend day moves to the Friday before, or to the Monday after at the start of a month.
    if (d.dayOfWeek() == 6)
        d = d.addDays(d.day() > 1 ? -1 : 2);
    else if (d.dayOfWeek() == 7)
        d = d.addDays(d.day() > 2 ? -2 : 1);
    return d;
}

// Builds documents as vectors of Line and sends them through post, the one place where ledger rows
// are inserted, VAT is tallied and kind totals are added. The random draws come from the firm's
// shared generator, so adding, removing or reordering a draw changes the documents drawn after it.
class LedgerWriter {
public:
    // rng_ refers to the firm's own generator rather than a copy, so writing a ledger moves the
    // firm's random stream forward. The column list here fixes the order in which post must supply
    // its values.
    LedgerWriter(SqliteFile &gk, Firm &firm, int year, bool withTotals)
        : firm_(firm), rng_(firm.rng), year_(year), withTotals_(withTotals), yy_(QString::number(year % 100).rightJustified(2, QLatin1Char('0'))),
          ins_(gk, QStringLiteral("PROMET"),
               {"konto", "strm", "dur", "datumknj", "temeljnica", "stevdok", "stevrac", "idepa", "opis", "sitdebet",
                "sitkredit", "debet", "kredit", "tujavaluta", "valuta", "status"})
    {
        for (const Kind &k : firm.kinds[0])
            kindSide_.insert(k.vsp, k.po);
        // The weight vectors run parallel to these lists: an index drawn from customerWeights_ is
        // used directly in customers_, and likewise for suppliers. Weights are kept as whole
        // tenths, so a partner weight of 0.25 becomes 2.
        customers_ = firm.customers();
        suppliers_ = firm.suppliers();
        for (const Partner *p : customers_)
            customerWeights_.push_back(int(p->weight * 10));
        for (const Partner *p : suppliers_)
            supplierWeights_.push_back(int(p->weight * 10));
    }

    int written() const { return written_; }

    // An amount of lo to hi euros with cents, drawn in a fixed order.
    Cents euros(int lo, int hi)
    {
        // The two draws sit in separate statements because C++ does not fix the order in which the
        // operands of + are evaluated. In one expression, different compilers could draw euros and
        // cents in a different order. The top of the range is hi euros and 99 cents.
        const Cents whole = Cents(rng_.between(lo, hi)) * 100;
        return whole + rng_.between(0, 99);
    }

    // postings is a target, not an exact count. The months share it out by season, while the VAT
    // returns, foreign sales and project costs come on top of it.
    void run(int postings)
    {
        // Amounts are sized for a firm of about 45 people with some 5.5 million euros of sales
        // a year, whatever the number of postings: more postings make more but smaller
        // documents, fewer make larger ones. About 1,000 postings a year are the fixed
        // monthly documents (wages, depreciation, VAT), which do not scale.
        const double size = 29000.0 / std::max(postings - 1000, 500);
        // With 30,000 postings size is 29000 / 29000 = 1, giving 27 % and 41 %; with 15,500 it is
        // 2, giving 54 % and 82 %. The floor of 500 in the divisor avoids a zero or negative
        // divisor for small targets, and the floor of 1 % here keeps amounts from being scaled to
        // nothing for huge ones.
        revenuePct_ = std::max(1, int(27 * size + 0.5));
        costPct_ = std::max(1, int(41 * size + 0.5));
        double seasonSum = 0;
        for (double s : kSeason)
            seasonSum += s;
        // Must come before the loop: January's budget counts the opening rows and the payments of
        // the carried-over items.
        opening();
        for (int m = 1; m <= 12; ++m) {
            // The weights add up to 12, so an average month gets a twelfth. With 12,000 postings
            // August gets 12000 * 0.70 / 12 = 700 and December 1,250.
            const int budget = int(postings * kSeason[m - 1] / seasonSum + 0.5);
            // January counts from 0 to take in what opening has already written; the other months
            // count from their own first document.
            const int start = m == 1 ? 0 : written_;
            monthly(m);
            // Documents are not split, so a month can end somewhat over its budget. An invoice's
            // payments count toward the month that draws the invoice, even when they are dated
            // later.
            while (written_ - start < budget)
                variable(m);
            // Has to follow the month's last invoice, because it settles the VAT tallied so far.
            // Later months post their invoices under their own dates and no longer touch this
            // month's tally.
            vatReturn(m);
        }
        // Runs after the loop because post still draws the booking delays of these documents from
        // the shared generator. Called earlier, it would shift the draws of the monthly documents.
        foreignSales();
        if (year_ == firm_.year)
            projectCosts();
    }

private:
    // Writes one document; its debits and credits must be equal.
    // bookingDelay: the days from the document to its booking; -1 draws them.
    void post(const QString &temeljnica, const QString &stevdok, const QDate &dur, const std::vector<Line> &lines,
              const QString &status = QString(""), int bookingDelay = -1)
    {
        // The test works in both directions: an opening item due on 3 January and paid ten days
        // early falls on 24 December and is not booked either. It also returns before any delay is
        // drawn, so a skipped document leaves the random stream where it was.
        if (dur.year() != year_)
            return;  // a payment after the year's end is not booked: the item stays open
        // The balance is checked before the first row is inserted, so an unbalanced document
        // throws without leaving part of itself in the table.
        Cents d = 0, c = 0;
        for (const Line &l : lines) {
            d += l.debit;
            c += l.credit;
        }
        if (d != c)
            throw vb::Error(1004, QStringLiteral("zev-demo"),
                            QStringLiteral("Dokument %1 %2 ni uravnotežen").arg(temeljnica, stevdok));
        const int monthIdx = dur.month() - 1;
        for (const Line &l : lines) {
            // Builders may pass lines that come out at zero, such as a VAT return with nothing due
            // or an opening balance with no difference. They give no row and draw no delay.
            if (l.debit == 0 && l.credit == 0)
                continue;
            // Drawn per line, so the lines of one document can carry different booking dates, up
            // to three days after the document date. A document of late December can therefore be
            // booked in January.
            const int delay = bookingDelay >= 0 ? bookingDelay : rng_.between(0, 3);
            // The values must follow the column order given to ins_ in the constructor. A default
            // QString is null, which Qt tells apart from an empty one, so the conditionals pass a
            // non-null empty string instead.
            ins_.text(l.konto).text(l.strm.isEmpty() ? QString("") : l.strm).date(dur).date(dur.addDays(delay));
            ins_.text(temeljnica).text(stevdok).text(l.stevrac.isEmpty() ? QString("") : l.stevrac);
            ins_.text(l.idepa.isEmpty() ? QString("") : l.idepa).text(l.opis.left(50));
            // The first pair holds the euro amounts; the second pair, debet and kredit, takes the
            // foreign-currency amounts and is 0 for euro items.
            ins_.money(l.debit).money(l.credit).money(l.foreignDebit).money(l.foreignCredit)
                .text(l.currency.isEmpty() ? QString("") : l.currency).date(l.valuta).text(status);
            ins_.row();
            ++written_;
            // Output VAT grows on the credit side and input VAT, below, on the debit side. The
            // opposite side is subtracted, so the lines of the VAT return itself bring the month's
            // tallies back to zero.
            if (l.konto == QLatin1String("2600") || l.konto == QLatin1String("2601"))
                outputVat_[monthIdx] += l.credit - l.debit;
            if (l.konto == QLatin1String("1600") || l.konto == QLatin1String("1601"))
                inputVat_[monthIdx] += l.debit - l.credit;
            // Totals leave out cancelled documents (status S), journals starting with Z4 or Z7,
            // and lines without a cost centre. These conditions must agree with whatever the
            // totals are compared against.
            if (withTotals_ && status != QLatin1String("S") && !temeljnica.startsWith(QLatin1String("Z4")) &&
                !temeljnica.startsWith(QLatin1String("Z7")) && !l.strm.isEmpty()) {
                const QString kind = firm_.account(l.konto).obol[0];
                if (!kind.isEmpty()) {
                    // One side of the line is counted and the other is not subtracted: credit for
                    // kinds marked P, debit for the rest, including a kind missing from kindSide_,
                    // for which QHash::value returns an empty string. The key joins kind and cost
                    // centre with a tab.
                    const Cents amount = kindSide_.value(kind) == QLatin1String("P") ? l.credit : l.debit;
                    firm_.kindTotals[kind + QLatin1Char('\t') + l.strm] += amount;
                }
            }
        }
    }

    // The subcontractors' and the site's monthly costs of the two projects, accrued at each
    // month's end: 80001 stays within its planned costs, 80002 overruns them. Fixed amounts and
    // no draws, so the rest of the demo stays as it was.
    void projectCosts()
    {
        // Amounts are in cents per month, and both end months are included. 80001 gets seven
        // months of 31,500.00, together 220,500.00; 80002 gets six months of 39,500.00, together
        // 237,000.00.
        const struct {
            const char *strm;
            int from, to;
            Cents subcontractors, site;
        } projects[] = {{"80001", 3, 9, 2200000, 950000}, {"80002", 6, 11, 3100000, 850000}};
        // Counts on across both projects, so the document numbers stay unique: 80001 takes 0001 to
        // 0007 and 80002 takes 0008 to 0013.
        int n = 0;
        for (const auto &p : projects) {
            const QString strm = QString::fromLatin1(p.strm);
            for (int m = p.from; m <= p.to; ++m) {
                const QDate dur = QDate(year_, m, 1).addMonths(1).addDays(-1);
                const QString stevdok = QStringLiteral("TD") + yy_ + QLatin1Char('-') + QString::number(++n).rightJustified(4, QLatin1Char('0'));
                const QString text = QStringLiteral("Stroški gradbišča ") + strm;
                // The trailing 0 is the booking delay. With the default, post would draw a delay
                // for each line and move the shared random stream.
                post(QStringLiteral("TD01"), stevdok, dur,
                     {debit(QStringLiteral("4100"), p.subcontractors, QStringLiteral("Podizvajalci ") + strm, strm),
                      debit(QStringLiteral("4001"), p.site, text, strm),
                      credit(QStringLiteral("2900"), p.subcontractors + p.site, text)},
                     QString(""), 0);
            }
        }
    }

    // The number a supplier gave its invoice of this year.
    QString supplierInvoiceNo() { return QStringLiteral("R%1/%2").arg(rng_.between(100, 99999)).arg(yy_); }
    // In a 2025 ledger number("P", 7) gives "P25-000007". A number longer than the width is kept
    // whole, not cut.
    QString number(const QString &prefix, int n, int width = 6) const
    {
        return prefix + yy_ + QLatin1Char('-') + QString::number(n).rightJustified(width, QLatin1Char('0'));
    }
    QString monthNo(const QString &prefix, int m) const
    {
        return prefix + yy_ + QLatin1Char('-') + QString::number(m).rightJustified(2, QLatin1Char('0'));
    }

    // Payments of an invoice: in full about its due date, late, in two parts, or never.
    void payments(const QString &stevdok, const QString &idepa, const QString &account, Cents amount,
                  const QDate &due, bool customer)
    {
        // One draw decides the outcome. For customers 0 to 3 means never paid, 4 to 13 two parts,
        // 14 to 29 late and 30 to 99 near the due date. For suppliers the unpaid range is just 0
        // and 1, and two parts start at 2.
        const int r = rng_.between(0, 99);
        if (r < (customer ? 4 : 2))
            return;  // never paid
        std::vector<std::pair<QDate, Cents>> parts;
        if (r < 14) {
            // The second part is the remainder rather than a separate 40 %, so the parts add up to
            // the invoice whatever the rounding: 100.01 splits into 60.00 and 40.01.
            const Cents first = amount * 6 / 10;
            const QDate d1 = due.addDays(rng_.between(-5, 15));
            parts.push_back({d1, first});
            parts.push_back({d1.addDays(rng_.between(20, 45)), amount - first});
        } else if (r < 30) {
            parts.push_back({due.addDays(rng_.between(20, 90)), amount});
        } else {
            parts.push_back({due.addDays(rng_.between(-10, 8)), amount});
        }
        for (const auto &[date, part] : parts) {
            QDate d = date;
            // Bank payments move forward from a weekend, unlike workday. The shift may carry a
            // payment into the next month or past the year's end, in which case post drops it.
            while (d.dayOfWeek() > 5)
                d = d.addDays(1);
            Line a, b;
            // The two branches mirror each other: money comes in from a customer and goes out to a
            // supplier. The partner goes on the receivable or payable line, not on the bank line.
            if (customer) {
                a = debit(QStringLiteral("1100"), part, QStringLiteral("Plačilo kupca ") + stevdok);
                b = credit(account, part, QStringLiteral("Plačilo računa ") + stevdok);
                b.idepa = idepa;
            } else {
                a = debit(account, part, QStringLiteral("Plačilo dobavitelju ") + stevdok);
                a.idepa = idepa;
                b = credit(QStringLiteral("1100"), part, QStringLiteral("Plačilo računa ") + stevdok);
            }
            // Booked under the invoice's own document number, which is what lets the payment net
            // against the open item.
            post(QStringLiteral("BA01"), stevdok, d, {a, b});
        }
    }

    // Writes three groups in order: the carried-over open items as documents of their own, the
    // opening balance document, then the payments that settle both the items and last year's
    // wages.
    void opening()
    {
        const QDate jan1(year_, 1, 1);
        const QString doc = QStringLiteral("OTV") + yy_;
        const QString text = QStringLiteral("Otvoritev ") + QString::number(year_);
        std::vector<Line> lines;
        // These two helpers take whole euros and convert to cents, while the amounts drawn and
        // posted further down are already in cents.
        auto dr = [&](const char *k, Cents eur) { lines.push_back(debit(QString::fromLatin1(k), eur * 100, text)); };
        auto cr = [&](const char *k, Cents eur) { lines.push_back(credit(QString::fromLatin1(k), eur * 100, text)); };
        dr("0030", 24000); cr("0080", 16000);
        dr("0200", 120000); dr("0210", 850000); dr("0211", 600000);
        cr("0310", 210000); cr("0311", 150000);
        dr("0400", 420000); dr("0401", 36000); dr("0402", 18000); dr("0403", 120000); dr("0404", 45000);
        cr("0500", 180000); cr("0501", 22000); cr("0502", 9000); cr("0503", 60000); cr("0504", 20000);
        dr("1000", 1500); dr("1100", 86000); dr("1101", 12000);
        dr("3100", 65000); dr("3500", 8000); dr("6500", 48000);
        cr("2750", 50000); cr("9600", 250000); cr("9000", 150000); cr("9200", 15000); cr("9400", 12000);

        // Open items carried over from last year, each a document of its own under its
        // invoice number (so that its payments net against it), against the opening account.
        const QString prevYy = QString::number((year_ - 1) % 100).rightJustified(2, QLatin1Char('0'));
        // The first 16 items are customers' and the remaining 8 suppliers'.
        for (int i = 1; i <= 24; ++i) {
            const bool customer = i <= 16;
            const auto &list = customer ? customers_ : suppliers_;
            const Partner *p = list[std::size_t(rng_.weighted(customer ? customerWeights_ : supplierWeights_))];
            // For a 2025 ledger item 3 becomes "24-900003" and item 17 "P24-900017". The leading 9
            // sets them apart from numbers made by number, which count up from 000001.
            const QString stevdok = (customer ? QString() : QStringLiteral("P")) + prevYy + QStringLiteral("-9") +
                                    QString::number(i).rightJustified(5, QLatin1Char('0'));
            const Cents amount = euros(300, 9000);
            const int dueMonth = rng_.between(1, 2);
            // Days stop at 28 so that the date is valid in February of any year.
            const QDate due(year_, dueMonth, rng_.between(1, 28));
            const QString itemText = QStringLiteral("Prenos odprte postavke");
            // A customer's item carries our own document number as its invoice number; a
            // supplier's carries a drawn number in the form the supplier would have given.
            const Line l = openItem(customer ? debit(QStringLiteral("1200"), amount, itemText) : credit(QStringLiteral("2200"), amount, itemText),
                                    *p, due, customer ? stevdok : QStringLiteral("R%1/%2").arg(rng_.between(100, 9999)).arg(prevYy));
            const Line other = customer ? credit(QStringLiteral("9300"), amount, itemText) : debit(QStringLiteral("9300"), amount, itemText);
            post(QStringLiteral("OT01"), stevdok, jan1, {l, other});
            // Payments wait until the opening document is written, so the opening rows come first
            // in the table and the draws for payments follow those for the items.
            pending_.push_back({stevdok, p->idepa, customer ? QStringLiteral("1200") : QStringLiteral("2200"), amount, due, customer});
        }
        // December wages and contributions of last year are paid in January.
        cr("2500", 38500); cr("2620", 12900); cr("2621", 8300); cr("2630", 6100);

        Cents d = 0, c = 0;
        for (const Line &l : lines) {
            d += l.debit;
            c += l.credit;
        }
        // Account 9300 takes whatever is needed to balance. The fixed amounts above come to
        // 2,453,500 euros debit and 1,209,800 credit, so it is credited with 1,243,700. Changing
        // an opening amount needs no other edit here, except for the four wage liabilities, which
        // the payment below repeats.
        lines.push_back(d > c ? credit(QStringLiteral("9300"), d - c, text) : debit(QStringLiteral("9300"), c - d, text));
        post(QStringLiteral("OT01"), doc, jan1, lines);

        for (const Pending &p : pending_)
            payments(p.stevdok, p.idepa, p.account, p.amount, p.due, p.customer);
        // Amounts are in cents and must match the four liabilities opened above: 38,500 + 12,900 +
        // 8,300 + 6,100 = 65,800 euros. The number has the form monthNo gives to wage documents,
        // so it reads as last December's.
        post(QStringLiteral("BA01"), QStringLiteral("PL") + prevYy + QStringLiteral("-12"), QDate(year_, 1, 15),
             {debit(QStringLiteral("2500"), 3850000, QStringLiteral("Izplačilo plač za december")),
              debit(QStringLiteral("2620"), 1290000, QStringLiteral("Prispevki iz plač")),
              debit(QStringLiteral("2621"), 830000, QStringLiteral("Prispevki na plače")),
              debit(QStringLiteral("2630"), 610000, QStringLiteral("Akontacija dohodnine")),
              credit(QStringLiteral("1100"), 6580000, QStringLiteral("Izplačilo plač za december"))});
    }

    // The documents of every month: wages, depreciation, material, internal charges, interest.
    void monthly(int m)
    {
        const QDate last(year_, m, QDate(year_, m, 1).daysInMonth());
        struct Heads {
            const char *strm;
            int heads;
        };
        // The heads add up to 38, the same figure that writeLedgerTables stores for ZAPOSLENI.
        // Change both together.
        static const Heads staff[] = {{"11001", 4}, {"11002", 5}, {"11003", 3}, {"12001", 6}, {"21001", 3},
                                      {"21002", 2}, {"33201", 1}, {"33202", 1}, {"41001", 2}, {"42001", 3},
                                      {"91001", 4}, {"92001", 2}, {"92002", 2}};
        std::vector<Line> wages;
        Cents gross = 0, employer = 0, food = 0;
        const QString text = QStringLiteral("Obračun plač %1/%2").arg(m).arg(year_);
        for (const Heads &h : staff) {
            const QString strm = QString::fromLatin1(h.strm);
            // One pay level is drawn per cost centre and multiplied by its heads: 1,760.00 to
            // 1,970.00 gross per person. The employer's contributions are 16.1 % of that.
            const Cents g = Cents(h.heads) * (185000 + rng_.between(-9000, 12000));
            const Cents e = vatOf(g, 161);
            const Cents f = Cents(h.heads) * (17000 + rng_.between(-1500, 1500));
            wages.push_back(debit(QStringLiteral("4700"), g, text, strm));
            wages.push_back(debit(QStringLiteral("4740"), e, text, strm));
            wages.push_back(debit(QStringLiteral("4750"), f, text, strm));
            // In June 1,400.00 per head is added as a further debit line. The same sum must go
            // into gross below, because the credits are derived from gross and the document would
            // not balance otherwise.
            if (m == 6)
                wages.push_back(debit(QStringLiteral("4730"), Cents(h.heads) * 140000, QStringLiteral("Regres"), strm));
            gross += g + (m == 6 ? Cents(h.heads) * 140000 : 0);
            employer += e;
            food += f;
        }
        // Tax is taken after contributions, and net is what remains, so rounding cannot unbalance
        // the document. A gross of 100,000.00 gives 22,100.00 contributions, 12 % of 77,900.00 =
        // 9,348.00 tax and 68,552.00 net.
        const Cents employee = vatOf(gross, 221);
        const Cents tax = vatOf(gross - employee, 120);
        const Cents net = gross - employee - tax;
        wages.push_back(credit(QStringLiteral("2500"), net, text));
        wages.push_back(credit(QStringLiteral("2620"), employee, text));
        wages.push_back(credit(QStringLiteral("2621"), employer, text));
        wages.push_back(credit(QStringLiteral("2630"), tax, text));
        wages.push_back(credit(QStringLiteral("2530"), food, text));
        const QString wageDoc = monthNo(QStringLiteral("PL"), m);
        post(QStringLiteral("PL01"), wageDoc, last, wages);
        // Clears the five liabilities just credited, on the 15th of the next month and under the
        // same document number. December's payment falls in the next year, so post drops it and
        // those liabilities stay open.
        post(QStringLiteral("BA01"), wageDoc, last.addDays(15),
             {debit(QStringLiteral("2500"), net, QStringLiteral("Izplačilo plač")),
              debit(QStringLiteral("2620"), employee, QStringLiteral("Prispevki iz plač")),
              debit(QStringLiteral("2621"), employer, QStringLiteral("Prispevki na plače")),
              debit(QStringLiteral("2630"), tax, QStringLiteral("Akontacija dohodnine")),
              debit(QStringLiteral("2530"), food, QStringLiteral("Povračila stroškov")),
              credit(QStringLiteral("1100"), net + employee + employer + tax + food, QStringLiteral("Izplačilo plač"))});

        const QString am = QStringLiteral("Amortizacija %1/%2").arg(m).arg(year_);
        std::vector<Line> dep;
        Cents equipment = 0;
        // Reuses Heads, but here the number is a monthly amount in whole euros, hence the factor
        // of 100 below. The table adds up to 8,750.00 a month.
        static const Heads machines[] = {{"11001", 900}, {"11002", 1500}, {"11003", 400}, {"12001", 600},
                                         {"33201", 2200}, {"33202", 2800}, {"21001", 350}};
        for (const Heads &h : machines) {
            dep.push_back(debit(QStringLiteral("4320"), Cents(h.heads) * 100, am, QString::fromLatin1(h.strm)));
            equipment += Cents(h.heads) * 100;
        }
        dep.push_back(credit(QStringLiteral("0500"), equipment, am));
        // From here on each cost line is followed by its contra line of the same amount. Cost
        // lines carry a cost centre; contra lines do not, which keeps them out of the kind totals.
        dep.push_back(debit(QStringLiteral("4310"), 120000, am, QStringLiteral("91001")));
        dep.push_back(credit(QStringLiteral("0310"), 120000, am));
        dep.push_back(debit(QStringLiteral("4321"), 30000, am, QStringLiteral("91001")));
        dep.push_back(credit(QStringLiteral("0501"), 30000, am));
        dep.push_back(debit(QStringLiteral("4322"), 110000, am, QStringLiteral("92002")));
        dep.push_back(credit(QStringLiteral("0503"), 110000, am));
        dep.push_back(debit(QStringLiteral("4300"), 40000, am, QStringLiteral("91001")));
        dep.push_back(credit(QStringLiteral("0080"), 40000, am));
        post(QStringLiteral("AM01"), monthNo(QStringLiteral("AM"), m), last, dep);

        // Material issued to production, as the stock records value it.
        std::vector<Line> mat;
        Cents total = 0;
        const QString mt = QStringLiteral("Poraba materiala %1/%2").arg(m).arg(year_);
        for (const char *s : {"11001", "11002", "11003", "12001", "21001"}) {
            // The season weight is turned into a whole percentage so that the arithmetic stays in
            // integers. A draw of 6,000 in December gives 600000 * 125 / 100 = 750,000 cents.
            const Cents a = Cents(rng_.between(3000, 9000)) * 100 * Cents(kSeason[m - 1] * 100) / 100;
            mat.push_back(debit(QStringLiteral("4000"), a, mt, QString::fromLatin1(s)));
            total += a;
        }
        mat.push_back(credit(QStringLiteral("3100"), total, mt));
        post(QStringLiteral("TE01"), monthNo(QStringLiteral("MAT"), m), last, mat);

        // Machine hours charged to the centres that used them.
        const QString it = QStringLiteral("Interni obračun ur strojev %1/%2").arg(m).arg(year_);
        // Hours times an hourly rate in cents: 100 hours at 45.00 make 4,500.00. The other machine
        // runs at 60.00 an hour.
        const Cents cnc = Cents(rng_.between(90, 160)) * 4500;
        const Cents laser = Cents(rng_.between(60, 120)) * 6000;
        // The machine's centre is credited on 5000 and the using centre debited on 5001 with the
        // same amount, so the charge moves cost between centres without changing the firm's
        // result.
        post(QStringLiteral("TE01"), monthNo(QStringLiteral("INT"), m), last,
             {credit(QStringLiteral("5000"), cnc, it, QStringLiteral("33201")),
              debit(QStringLiteral("5001"), cnc, it, QStringLiteral("11002")),
              credit(QStringLiteral("5000"), laser, it, QStringLiteral("33202")),
              debit(QStringLiteral("5001"), laser, it, QStringLiteral("11001"))});

        const Cents interest = 21000 + rng_.between(-2000, 2000);
        post(QStringLiteral("BA01"), monthNo(QStringLiteral("OBR"), m), QDate(year_, m, 1).addDays(rng_.between(2, 6)),
             {debit(QStringLiteral("7420"), interest, QStringLiteral("Obresti kredita"), QStringLiteral("91001")),
              credit(QStringLiteral("1100"), interest, QStringLiteral("Obresti kredita"))});

        // Cash replenishment from the bank.
        post(QStringLiteral("BL01"), monthNo(QStringLiteral("DVIG"), m), QDate(year_, m, 1).addDays(rng_.between(0, 3)),
             {debit(QStringLiteral("1000"), 150000, QStringLiteral("Dvig gotovine")),
              credit(QStringLiteral("1100"), 150000, QStringLiteral("Dvig gotovine"))});
    }

    // Sales to customers abroad on 1210, invoiced in US dollars or Swiss francs; most are paid
    // within the year, some stay open. A random stream of their own keeps the rest of the
    // ledger as it was.
    void foreignSales()
    {
        // The loop below reaches back to the third customer from the end of the list, so a shorter
        // list would be indexed out of range.
        if (customers_.size() < 3)
            return;
        // Seeded from the year alone, so the drawn dates and amounts of these invoices repeat for
        // a given year whatever was drawn before.
        Rng rng(20250 + std::uint32_t(year_));
        const struct {
            const char *code;
            int ratePer100; // euros per 100 units
        } currencies[] = {{"USD", 92}, {"CHF", 104}};
        for (int i = 0; i < 12; ++i) {
            // The last three customers take turns. The same remainder picks the currency, so each
            // keeps to one: the last two are invoiced in USD and the third from the end in CHF.
            const Partner *p = customers_[customers_.size() - 1 - std::size_t(i % 3)];
            const auto &cur = currencies[i % 3 == 2 ? 1 : 0];
            const QDate dur = workday(rng, year_, 1 + i);
            const QString stevdok = number(QStringLiteral("IZ"), i + 1, 4);
            const QString text = QStringLiteral("Račun v tujino ") + stevdok + QLatin1Char(' ') + p->naziv;
            const Cents foreign = Cents(rng.between(2000, 30000)) * 100;
            // 10,000.00 USD is 1,000,000 * 92 / 100 = 920,000 cents, or 9,200.00 euros. The
            // foreign amount is a whole number of units, so the division leaves no remainder.
            const Cents eur = foreign * cur.ratePer100 / 100;
            Line r = openItem(debit(QStringLiteral("1210"), eur, text), *p, dur.addDays(30), stevdok);
            r.foreignDebit = foreign;
            r.currency = QString::fromLatin1(cur.code);
            // There is no VAT line, which also matters for the order in run: the VAT returns are
            // already posted, and this document leaves their tallies alone.
            post(QStringLiteral("IR02"), stevdok, dur, {r, credit(QStringLiteral("7600"), eur, text, QStringLiteral("11001"))});
            // Skips the payment of the fourth, eighth and twelfth invoice, those of April, August
            // and December.
            if (i % 4 == 3)
                continue; // still open
            QDate paid = r.valuta.addDays(rng.between(-5, 25));
            while (paid.dayOfWeek() > 5)
                paid = paid.addDays(1);
            // The payment uses the invoice's euro amount, not a new rate, so the item closes in
            // both currencies and no exchange difference arises.
            Line b = credit(QStringLiteral("1210"), eur, QStringLiteral("Plačilo računa ") + stevdok);
            b.idepa = p->idepa;
            b.foreignCredit = foreign;
            b.currency = r.currency;
            post(QStringLiteral("BA01"), stevdok, paid, {debit(QStringLiteral("1100"), eur, QStringLiteral("Plačilo kupca ") + stevdok), b});
        }
    }

    void vatReturn(int m)
    {
        const QDate last(year_, m, QDate(year_, m, 1).daysInMonth());
        // Copied before posting, because post updates the same tallies while it writes the
        // return's own lines.
        const Cents out = outputVat_[m - 1], in = inputVat_[m - 1];
        const QString doc = monthNo(QStringLiteral("DDV"), m);
        const QString text = QStringLiteral("Obračun DDV %1/%2").arg(m).arg(year_);
        std::vector<Line> lines = {debit(QStringLiteral("2600"), out, text), credit(QStringLiteral("1600"), in, text)};
        const Cents due = out - in;
        // Account 2610 takes the difference. Output 50,000.00 against input 42,000.00 credits it
        // with 8,000.00; against input 55,000.00 it is debited with 5,000.00.
        lines.push_back(due >= 0 ? credit(QStringLiteral("2610"), due, text) : debit(QStringLiteral("2610"), -due, text));
        post(QStringLiteral("DD01"), doc, last, lines);
        // A refund or a zero balance gets no payment. The payment date is the 19th to the 26th of
        // the following month, so December's is dropped by post.
        if (due > 0)
            post(QStringLiteral("BA01"), doc, QDate(year_, m, 1).addMonths(1).addDays(rng_.between(18, 25)),
                 {debit(QStringLiteral("2610"), due, QStringLiteral("Plačilo DDV")),
                  credit(QStringLiteral("1100"), due, QStringLiteral("Plačilo DDV"))});
    }

    void variable(int m)
    {
        // The weights are relative shares and add up to 92, not 100: issued invoices come up about
        // 42 times in 92. Their order must match the case numbers; the last one falls to default.
        switch (rng_.weighted({42, 30, 6, 12, 1, 1})) {
        case 0: issuedInvoice(m); break;
        case 1: receivedInvoice(m, false); break;
        case 2: materialPurchase(m); break;
        case 3: cashExpense(m); break;
        case 4: receivedInvoice(m, true); break;
        default: costTransfer(m); break;
        }
    }

    void issuedInvoice(int m)
    {
        const Partner *p = customers_[std::size_t(rng_.weighted(customerWeights_))];
        const QDate dur = workday(rng_, year_, m);
        // Numbers follow the order of drawing, while the dates are random within the month, so a
        // higher number can have an earlier date.
        const QString stevdok = number(QString(), ++invoices_);
        const QString text = QStringLiteral("Račun ") + stevdok + QLatin1Char(' ') + p->naziv;
        std::vector<Line> lines;
        Cents net = 0;
        const int n = rng_.between(1, 3);
        for (int i = 0; i < n; ++i) {
            // Products, services, goods, or a project in the months it runs.
            int kind = rng_.weighted({45, 25, 22, 8});
            // Projects run from March to November taken together; in January, February and
            // December a drawn project line becomes a product line.
            if (kind == 3 && !((m >= 3 && m <= 9) || (m >= 6 && m <= 11)))
                kind = 0;
            Cents amount = 0;
            if (kind == 0) {
                static const std::vector<QString> centres = {"11001", "11002", "11003", "12001"};
                const QString strm = rng_.pick(centres);
                amount = euros(800, 12000);
                lines.push_back(credit(rng_.chance(0.15) ? QStringLiteral("7610") : QStringLiteral("7600"), amount, text, strm));
            } else if (kind == 1) {
                static const std::vector<QString> centres = {"21001", "21002"};
                const QString strm = rng_.pick(centres);
                amount = euros(150, 3000);
                lines.push_back(credit(QStringLiteral("7601"), amount, text, strm));
            } else if (kind == 2) {
                const QString strm = rng_.chance(0.6) ? QStringLiteral("41001") : QStringLiteral("42001");
                amount = euros(50, 2500);
                // Goods cost 62 to 78 % of their selling price.
                const Cents cost = amount * Cents(rng_.between(62, 78)) / 100;
                lines.push_back(credit(QStringLiteral("7620"), amount, text, strm));
                // The 6500 line must directly follow its 7020 line, because scaleLines finds the
                // pair by position.
                lines.push_back(debit(QStringLiteral("7020"), cost, QStringLiteral("Nabavna vrednost blaga"), strm));
                lines.push_back(credit(QStringLiteral("6500"), cost, QStringLiteral("Nabavna vrednost blaga")));
            } else {
                // 80001 runs alone from March to May, the two share June to September evenly, and
                // October and November go to 80002. The chance is drawn only in the shared months.
                const QString strm = (m >= 3 && m <= 9) && (m < 6 || rng_.chance(0.5)) ? QStringLiteral("80001")
                                                                                         : QStringLiteral("80002");
                amount = Cents(rng_.between(5000, 25000)) * 100;
                lines.push_back(credit(QStringLiteral("7600"), amount, QStringLiteral("Situacija ") + stevdok, strm));
            }
            net += amount;
        }
        // Replaces the sum kept in the loop. Each line is cut to whole cents when scaled, so VAT
        // and the receivable must start from the scaled lines, or post would reject the document.
        net = scaleLines(lines, revenuePct_);
        const Cents vat = vatOf(net, 220);
        lines.push_back(credit(QStringLiteral("2600"), vat, text));
        const Line r = openItem(debit(QStringLiteral("1200"), net + vat, text), *p, dur.addDays(p->paymentDays), stevdok);
        // Added after scaling, since its amount is already final and must not be scaled again.
        lines.insert(lines.begin(), r);
        post(QStringLiteral("IR01"), stevdok, dur, lines);
        payments(stevdok, p->idepa, QStringLiteral("1200"), net + vat, r.valuta, true);
    }

    void receivedInvoice(int m, bool cancelled)
    {
        const Partner *p = suppliers_[std::size_t(rng_.weighted(supplierWeights_))];
        const QDate dur = workday(rng_, year_, m);
        const QString stevdok = number(QStringLiteral("P"), ++received_);
        const QString text = QStringLiteral("Prejeti račun ") + p->naziv;
        static const std::vector<QString> costAccounts = {
            "4001", "4002", "4020", "4021", "4022", "4023", "4040", "4060", "4061", "4090", "4100", "4101",
            "4110", "4111", "4120", "4121", "4122", "4130", "4131", "4150", "4151", "4160", "4161", "4162",
            "4170", "4171", "4180", "4190", "4191", "4192", "4800", "4810", "4850", "7430", "7500"};
        const auto centres = firm_.analyticCentres();
        std::vector<Line> lines;
        Cents net = 0;
        const int n = rng_.between(1, 3);
        for (int i = 0; i < n; ++i) {
            const QString konto = rng_.pick(costAccounts);
            // The upper bound is the last index, so the firm must have at least one analytic
            // centre.
            const QString strm = centres[std::size_t(rng_.between(0, int(centres.size()) - 1))]->nalog;
            const Cents amount = euros(40, 4500);
            lines.push_back(debit(konto, amount, text, strm));
            net += amount;
        }
        net = scaleLines(lines, costPct_);
        const Cents vat = vatOf(net, 220);
        lines.push_back(debit(QStringLiteral("1600"), vat, text));
        const Line l = openItem(credit(QStringLiteral("2200"), net + vat, text), *p, dur.addDays(p->paymentDays), supplierInvoiceNo());
        lines.push_back(l);
        // A cancelled invoice is posted complete and balanced, with status S on its rows, and gets
        // no payments. The prefix goes in front because post cuts the text to 50 characters.
        if (cancelled) {
            for (Line &x : lines)
                x.opis = QStringLiteral("STORNO ") + x.opis;
            post(QStringLiteral("PR01"), stevdok, dur, lines, QStringLiteral("S"));
            return;
        }
        post(QStringLiteral("PR01"), stevdok, dur, lines);
        payments(stevdok, p->idepa, QStringLiteral("2200"), net + vat, l.valuta, false);
    }

    void materialPurchase(int m)
    {
        const Partner *p = suppliers_[std::size_t(rng_.weighted(supplierWeights_))];
        const QDate dur = workday(rng_, year_, m);
        // Shares its counter with receivedInvoice, so both kinds of supplier document form one
        // number series.
        const QString stevdok = number(QStringLiteral("P"), ++received_);
        const QString text = QStringLiteral("Nabava materiala ") + p->naziv;
        // A single amount needs no scaleLines: 1,000.00 at 41 % becomes 410.00. VAT is computed
        // after scaling, so the three lines balance.
        const Cents net = (euros(500, 15000)) * costPct_ / 100;
        // Four in ten purchases go to the goods account 6500, which the sales of goods draw down;
        // the others go to material on 3100, which monthly issues to production.
        const bool goods = rng_.chance(0.4);
        const Cents vat = vatOf(net, 220);
        const Line l = openItem(credit(QStringLiteral("2200"), net + vat, text), *p, dur.addDays(p->paymentDays), supplierInvoiceNo());
        post(QStringLiteral("PR01"), stevdok, dur,
             {debit(goods ? QStringLiteral("6500") : QStringLiteral("3100"), net, text),
              debit(QStringLiteral("1600"), vat, text), l});
        payments(stevdok, p->idepa, QStringLiteral("2200"), net + vat, l.valuta, false);
    }

    void cashExpense(int m)
    {
        static const std::vector<QString> accounts = {"4060", "4171", "4140", "4021", "4090", "4111"};
        static const std::vector<QString> centres = {"91001", "92001", "92002", "21002", "12001", "42001"};
        const QDate dur = workday(rng_, year_, m);
        const QString stevdok = number(QStringLiteral("BL"), ++cash_, 5);
        const QString konto = rng_.pick(accounts);
        const QString strm = rng_.pick(centres);
        // Cash amounts are not scaled by costPct_, so they stay the same size whatever the number
        // of postings.
        const Cents amount = euros(5, 180);
        const QString text = QStringLiteral("Blagajniški izdatek ") + firm_.account(konto).naziv;
        post(QStringLiteral("BL01"), stevdok, dur, {debit(konto, amount, text, strm), credit(QStringLiteral("1000"), amount, text)});
    }

    // A correction between cost centres, left out of the statements by its journal.
    void costTransfer(int m)
    {
        const QDate dur = workday(rng_, year_, m);
        const QString stevdok = number(QStringLiteral("Z"), ++transfers_, 4);
        const Cents amount = Cents(rng_.between(100, 2000)) * 100;
        const QString text = QStringLiteral("Prenos stroškov med stroškovnimi mesti");
        // Both lines use account 4120, so its balance does not change and just the cost centres
        // differ. The journal name starts with Z4, which is what post tests to keep the document
        // out of the kind totals.
        post(QStringLiteral("Z4_1"), stevdok, dur,
             {debit(QStringLiteral("4120"), amount, text, QStringLiteral("11002")),
              credit(QStringLiteral("4120"), amount, text, QStringLiteral("92001"))});
    }

    // Scales the amounts of the lines by pct percent; returns what the revenue or cost lines
    // (those with a cost centre) now add up to. Lines without a cost centre are the pairs of the
    // cost of goods sold and are scaled with them.
    static Cents scaleLines(std::vector<Line> &lines, int pct)
    {
        Cents sum = 0;
        for (Line &l : lines) {
            // Cuts each amount down to whole cents. Two lines of 100.03 at 27 % become 27.00 each,
            // together 54.00, although 27 % of 200.06 would be 54.01. Callers therefore need the
            // returned sum.
            l.debit = l.debit * pct / 100;
            l.credit = l.credit * pct / 100;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Line &l = lines[i];
            if (l.konto == QLatin1String("7020") && i + 1 < lines.size())
                lines[i + 1].credit = l.debit;  // the inventory line takes the same amount
            // 7020 lines do carry a cost centre, so they are excluded by account; counted in, the
            // cost of goods would raise the invoice's net and its VAT. Debit and credit can be
            // added because one of them is 0.
            if (!l.strm.isEmpty() && l.konto != QLatin1String("7020"))
                sum += l.debit + l.credit;
        }
        return sum;
    }

    struct Pending {
        QString stevdok, idepa, account;
        Cents amount;
        QDate due;
        bool customer;
    };

    Firm &firm_;
    // Refers to firm_.rng; the firm must outlive the writer.
    Rng &rng_;
    int year_;
    bool withTotals_;
    QString yy_;
    Insert ins_;
    // Maps a kind's vsp to its po, which post reads to choose the side to add up.
    QHash<QString, QString> kindSide_;
    std::vector<const Partner *> customers_, suppliers_;
    std::vector<int> customerWeights_, supplierWeights_;
    std::vector<Pending> pending_;
    // Indexed by month from 0. post adds to them and vatReturn settles them.
    Cents outputVat_[12] = {}, inputVat_[12] = {};
    // run overwrites both before the first document is built.
    int revenuePct_ = 27, costPct_ = 41;
    // written_ counts inserted rows and drives the monthly budget; the others number documents and
    // are raised before use, so their series start at 1.
    int written_ = 0, invoices_ = 0, received_ = 0, cash_ = 0, transfers_ = 0;
};

} // namespace

// Draws from the firm's generator, so the order in which several years are written affects their
// contents. With withTotals set, amounts are added to firm.kindTotals without clearing it first.
void writeLedger(SqliteFile &gk, Firm &firm, int year, int postings, bool withTotals)
{
    LedgerWriter w(gk, firm, year, withTotals);
    w.run(postings);
}

void writeLedgerTables(SqliteFile &gk)
{
    Insert eur(gk, QStringLiteral("eursit"), {"EURSIT"});
    eur.text(QStringLiteral("EUR")).row();

    // A short balance sheet: rows summed from account prefixes and from other rows.
    Insert form(gk, QStringLiteral("obrazci"), {"obrazec", "naslov", "znes_nic", "neg_znes"});
    form.text(QStringLiteral("BS")).text(QStringLiteral("Bilanca stanja (skrajšana)")).text(QStringLiteral("N"))
        .text(QStringLiteral("D")).row();
    form.text(QStringLiteral("IPI")).text(QStringLiteral("Izkaz poslovnega izida (skrajšan)")).text(QStringLiteral("D"))
        .text(QStringLiteral("D")).row();

    Insert rows(gk, QStringLiteral("izppost"),
                {"obrazec", "aop", "Opis", "zamik", "oblika", "ZNESEK1", "defZNES1", "ZNESEK2", "defZNES2", "zeizracunan"});
    Insert defs(gk, QStringLiteral("defpost"), {"obrazec", "aop", "zap", "nivo", "polje", "PLUSMINUS", "DK"});
    // Rows of accounts with credit balances, such as liabilities and sales, take "-" so that they
    // show as positive figures. Rows built from other rows then work with those: IPI 190 takes
    // sales less four cost rows, so 1,000 less 400, 300, 100 and 50 gives 150. A term with nivo 2
    // must name an aop of the same form.
    const struct {
        const char *obrazec, *aop, *opis;
        int zamik;
        const char *oblika;
        // Formula: nivo 1 = account prefix, 2 = another row; "+"/"-"; side B debit, D credit, S balance.
        std::vector<std::tuple<int, const char *, const char *, const char *>> lines;
    } formRows[] = {
        {"BS", "001", "SREDSTVA", 0, "B", {{2, "002", "+", "S"}, {2, "005", "+", "S"}}},
        {"BS", "002", "Dolgoročna sredstva", 1, "", {{1, "0", "+", "S"}}},
        {"BS", "005", "Kratkoročna sredstva", 1, "", {{1, "1", "+", "S"}, {1, "3", "+", "S"}, {1, "6", "+", "S"}}},
        {"BS", "010", "OBVEZNOSTI DO VIROV SREDSTEV", 0, "B", {{2, "011", "+", "S"}, {2, "015", "+", "S"}}},
        {"BS", "011", "Kapital in dolgoročne obveznosti", 1, "", {{1, "9", "-", "S"}}},
        {"BS", "015", "Kratkoročne obveznosti", 1, "", {{1, "2", "-", "S"}}},
        {"IPI", "110", "Čisti prihodki od prodaje", 0, "", {{1, "76", "-", "S"}}},
        {"IPI", "120", "Stroški blaga, materiala in storitev", 0, "", {{1, "40", "+", "S"}, {1, "41", "+", "S"}, {1, "702", "+", "S"}}},
        {"IPI", "130", "Stroški dela", 0, "", {{1, "47", "+", "S"}}},
        {"IPI", "140", "Odpisi vrednosti", 0, "", {{1, "43", "+", "S"}}},
        {"IPI", "150", "Drugi poslovni odhodki", 0, "", {{1, "48", "+", "S"}}},
        {"IPI", "190", "POSLOVNI IZID", 0, "B", {{2, "110", "+", "S"}, {2, "120", "-", "S"}, {2, "130", "-", "S"}, {2, "140", "-", "S"}, {2, "150", "-", "S"}}},
        // A constant of the form (nivo 0): the number of employees, not a ledger total.
        {"IPI", "200", "Povprečno število zaposlenih", 0, "", {{0, "ZAPOSLENI", "+", ""}}},
    };
    for (const auto &r : formRows) {
        // Amounts start at 0 and the last flag at false. The description is read as UTF-8 because
        // it holds letters such as č and š; the codes are plain ASCII.
        rows.text(QString::fromLatin1(r.obrazec)).text(QString::fromLatin1(r.aop)).text(QString::fromUtf8(r.opis))
            .integer(r.zamik).text(QString::fromLatin1(r.oblika)).money(0).number(0).money(0).number(0).boolean(false).row();
        // Term numbers start again at 1 for each row, so IPI 190 has terms 1 to 5.
        int zap = 0;
        for (const auto &[nivo, polje, pm, dk] : r.lines)
            defs.text(QString::fromLatin1(r.obrazec)).text(QString::fromLatin1(r.aop)).integer(++zap).integer(nivo)
                .text(QString::fromLatin1(polje)).text(QString::fromLatin1(pm)).text(QString::fromLatin1(dk)).row();
    }
    Insert konst(gk, QStringLiteral("konst"), {"sifra", "opis", "vrednost1", "vrednost2"});
    // The key must equal the name in the formula of row IPI 200, which refers to it. The values
    // are in hundredths, as other money amounts: 38.00 and 37.00.
    konst.text(QStringLiteral("ZAPOSLENI")).text(QStringLiteral("Povprečno število zaposlenih")).money(3800).money(3700).row();
}

} // namespace demo
