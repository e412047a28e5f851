// Each invariant of the walk sees a fault of its kind: the fault is planted into the
// installation's files with SQL right after a step, and the walk must report that invariant
// (and a harmless change of the same shape must pass).
#include "walk_p.h"

#include "support/qstringprint.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Sets the act and the user, so the other fields keep the defaults of walk::Step. The user text
// goes through QLatin1String, which suits the plain ASCII names the cases use.
walk::Step login(const char *user)
{
    walk::Step s;
    s.act = walk::Act::Login;
    s.user = QLatin1String(user);
    return s;
}

walk::Step build(bool cumulative, const char *od, const char *dd, walk::Leave leave = walk::Leave::Kept)
{
    walk::Step s;
    s.act = walk::Act::Build;
    s.cumulative = cumulative;
    s.od = QLatin1String(od);
    s.dd = QLatin1String(dd);
    s.leave = leave;
    return s;
}

// Takes the step by value and hands back the changed copy, so it can wrap another builder in a
// case list, as in exported(build(...)). The same holds for printed and clickedDuring.
walk::Step exported(walk::Step s)
{
    s.exported = true;
    return s;
}

// The date travels in od, and dd stays at its default. The amount is text as a user types it
// ("123,45"), while the SQL of the cases writes the same amount as 123.45. The cell argument
// decides what is expected: the cases take Down as saved and Escape as dropped.
walk::Step post(const char *date, const char *amount, walk::CellLeave cell)
{
    walk::Step s;
    s.act = walk::Act::Post;
    s.od = QLatin1String(date);
    s.row = 3;
    s.kindRow = 4;
    s.text = QLatin1String(amount);
    s.cell = cell;
    s.leave = walk::Leave::Zapri;
    return s;
}

walk::Step printed(walk::Step s)
{
    s.printed = true;
    return s;
}

walk::Step clickedDuring(walk::Step s)
{
    s.during = walk::During::Click;
    return s;
}

// The cases use this as a step of a limited user, after which the SQL changes a row that the user
// may or may not write.
walk::Step entry(bool komunala)
{
    walk::Step s;
    s.act = walk::Act::Entry;
    s.komunala = komunala;
    return s;
}

walk::Step open(const char *window)
{
    walk::Step s;
    s.act = walk::Act::Open;
    s.window = QLatin1String(window);
    s.leave = walk::Leave::Zapri;
    return s;
}

// Row and column count from zero: row 5, column 1 is the description of the sixth code, and row 2,
// column 0 is the third code itself. The test reads its expected codes with the same positions, so
// both must change together.
walk::Step edit(const char *list, int row, int column, const char *text, walk::CellLeave cell)
{
    walk::Step s;
    s.act = walk::Act::Edit;
    s.window = QLatin1String(list);
    s.row = row;
    s.column = column;
    // Read as UTF-8 and not as Latin-1, because typed text may hold letters such as Š that Latin-1
    // lacks.
    s.text = QString::fromUtf8(text);
    s.cell = cell;
    s.leave = walk::Leave::Zapri;
    return s;
}

// The answer to the import's question is part of the step, so one builder serves both the
// confirmed import and the one answered Ne.
walk::Step import(bool yes)
{
    walk::Step s;
    s.act = walk::Act::Import;
    s.window = QStringLiteral("sifPLAN");
    s.row = 1234;
    s.yes = yes;
    s.leave = walk::Leave::Zapri;
    return s;
}

// One builder for adding, changing and removing a row: op picks which, and the removing case
// passes an empty text. The position is fixed here, so the cases differ only in list, operation,
// text and the way the cell is left.
walk::Step row(const char *list, walk::RowOp op, const char *text, walk::CellLeave cell)
{
    walk::Step s;
    s.act = walk::Act::Row;
    s.window = QLatin1String(list);
    s.op = op;
    s.row = 5;
    s.kindRow = 3;
    s.text = QString::fromUtf8(text);
    s.cell = cell;
    s.leave = walk::Leave::Zapri;
    return s;
}

// SQL on one file of the installation.
std::function<void(const QString &)> sql(const char *file, QString statements)
{
    // The file name is captured as a bare pointer, so it must outlive the returned function; the
    // string literals passed here do. The statements are captured by value, so a text put together
    // with arg() can be a temporary.
    return [file, statements](const QString &folder) {
        walk::Sql db(QDir(folder).filePath(QLatin1String(file)), true);
        // A fatal assertion returns from this lambda only. It marks the test as failed and prints
        // the SQL error, but the code that called the lambda runs on.
        ASSERT_TRUE(db.exec(statements)) << db.error().toStdString();
    };
}

// An allocation row of `obol`: origin, centre, kind, amount, its days.
QString allocationRow(const char *izvor, const char *strm, const char *vs, const char *amount, const char *od, const char *dd)
{
    // The amount stands unquoted in the SQL, so it must be a number with a decimal point, such as
    // 123.45. The last day fills both Datum and DelitevDo. The closing semicolon lets two rows be
    // joined into one text: the overlap case adds 10 and -10 for one centre, which cancel out, so
    // the shared days 15 to 31 May are what is left to report.
    return QStringLiteral("INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, izvor, DelitevOd, DelitevDo) "
                          "VALUES ('%6','%2','%3',%4,'zasajeno','%1','%5','%6');")
        .arg(QLatin1String(izvor), QLatin1String(strm), QLatin1String(vs), QLatin1String(amount), QLatin1String(od),
             QLatin1String(dd));
}

// One case of the table in the first test. The members are filled by position, so a case that
// needs a later one passes nullptr for those before it, and a case that needs none of the last
// three stops early. Their order must not change without changing the cases.
struct Planted {
    const char *name;
    std::vector<walk::Step> steps;
    // Index into steps, counted from zero: 0 plants right after the login, 1 after the step that
    // follows it. The failure is expected at this same index.
    int after;
    // Changes the files in the installation's folder. It is nullptr where the fault lies in what
    // is shown or printed, or where the case plants nothing at all.
    std::function<void(const QString &)> apply;
    const char *invariant; // nullptr: no invariant may break
    // What the step's window showed, changed as a faulty window would show it.
    std::function<void(QStringList &)> shown = {};
    // The graph's data table, changed as a faulty table would show it.
    std::function<void(QStringList &)> graphTable = {};
    // The printed page of the indicators or a balance form, changed as a faulty printout would print it.
    std::function<void(QString &)> printedPage = {};
};

// A printed page whose first amount ("1.234,56") is printed nowhere on it.
void theFirstAmountPrintedNowhere(QString &page)
{
    // Matches an optional minus, up to three digits, dotted groups of three and two decimals. The
    // word boundary at the end keeps it from taking the first two decimals of a longer number such
    // as 12,345.
    static const QRegularExpression amount(QStringLiteral("-?\\d{1,3}(\\.\\d{3})*,\\d\\d\\b"));
    const auto m = amount.match(page);
    // The replacement covers each occurrence of the text, because an amount left standing
    // elsewhere on the page could still be found there. A page without an amount stays as it was;
    // the case then fails because no invariant was broken.
    if (m.hasMatch())
        page.replace(m.captured(0), QStringLiteral("x"));
}

walk::Step forms(const char *form, const char *od, const char *dd)
{
    walk::Step s;
    s.act = walk::Act::Forms;
    // Wrapping the name in QByteArray compares the characters; == on two const char pointers would
    // compare addresses. "IPI" gives kind 1 and any other name gives 0.
    s.kind = QByteArray(form) == "IPI" ? 1 : 0;
    s.od = QLatin1String(od);
    s.dd = QLatin1String(dd);
    s.leave = walk::Leave::Kept;
    return s;
}

walk::Step indicators(const char *od, const char *dd)
{
    walk::Step s;
    s.act = walk::Act::Indicators;
    s.od = QLatin1String(od);
    s.dd = QLatin1String(dd);
    s.leave = walk::Leave::Kept;
    return s;
}

// The side has no field of its own in a step and travels in column, so the graph cases read as
// kind, side, first day, last day.
walk::Step graph(int kind, int side, const char *od, const char *dd)
{
    walk::Step s;
    s.act = walk::Act::Graph;
    s.kind = kind;
    s.column = side;
    s.od = QLatin1String(od);
    s.dd = QLatin1String(dd);
    s.leave = walk::Leave::Kept;
    return s;
}

// A window whose statement's first kind shows a total other than the sum of its line.
void totalNotTheSumOfItsLine(QStringList &grid)
{
    // Starts at 1 to pass over the first line of the grid, and takes the first line that has more
    // than three cells and a code in its first one. Lines with a blank first cell are passed over.
    for (int r = 1; r < grid.size(); ++r) {
        QStringList cells = grid[r].split(QLatin1Char('\t'));
        if (cells.size() > 3 && !cells[0].trimmed().isEmpty()) {
            // The last cell is the line's total. Only it changes and the figures before it stay,
            // so the sum no longer agrees, provided the line does not really add up to 1,00.
            cells.last() = QStringLiteral("1,00");
            grid[r] = cells.join(QLatin1Char('\t'));
            return;
        }
    }
}

// A figure as the statement grid writes it ("1.234,56").
QString amountText(long long cents)
{
    // The sign is left out here and put back at the end from cents itself, because the whole part
    // of a small negative figure is 0 and would lose it: -5 gives "-0,05".
    QString whole = QString::number(std::llabs(cents) / 100);
    // Works from the right, so a dot already put in does not shift the places still to come:
    // 1234567 becomes 1234.567 and then 1.234.567.
    for (int at = int(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char('.'));
    // The cents are padded to two digits, so 5 is written as "05" and 100005 cents read
    // "1.000,05".
    return (cents < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',') +
           QStringLiteral("%1").arg(std::llabs(cents) % 100, 2, 10, QLatin1Char('0'));
}

// The reverse of amountText: "1.234,56" gives 123456. A blank cell does not parse and counts as 0.
long long centsOf(QString t)
{
    // The order matters: the dots between thousands must go before the comma becomes the decimal
    // point, or that point would be removed with them.
    t.remove(QLatin1Char(' ')).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    // Rounded and not cut off, because a decimal fraction is seldom exact in binary: 0.29 * 100
    // comes out just under 29 and would be cut to 28.
    return std::llround(t.toDouble() * 100);
}

// A graph's data table whose first line holds a hundred more than the chart (its SKUPAJ too,
// so that the table still adds up).
void aTableLineTheChartLacks(QStringList &table)
{
    // Raises the third cell of a line by 10000 cents: "1.234,56" becomes "1.334,56". The line must
    // have at least three cells.
    auto bump = [](QString &line) {
        QStringList cells = line.split(QLatin1Char('\t'));
        cells[2] = amountText(centsOf(cells[2]) + 10000);
        line = cells.join(QLatin1Char('\t'));
    };
    bump(table[1]);
    // Looks for the total by its label in the second cell and not by its position. value(1) gives
    // an empty text for a line with a single cell, so such a line is passed over. Without this
    // step the table would no longer add up, which would be a second fault beside the intended
    // one.
    for (int r = 2; r < table.size(); ++r)
        if (table[r].split(QLatin1Char('\t')).value(1).trimmed() == QLatin1String("SKUPAJ"))
            bump(table[r]);
}

// A window whose first centre's figure of a kind is a cent more than the sheet it prints (the
// next centre's a cent less, so that the line still adds up).
void aFigureThePageDoesNotHold(QStringList &grid)
{
    for (int r = 1; r < grid.size(); ++r) {
        QStringList cells = grid[r].split(QLatin1Char('\t'));
        // Needs five cells, so that cells 2 and 3 are both figures of centres and neither is the
        // total at the end. The first figure must not be blank, so a figure that is really shown
        // gets changed.
        if (cells.size() > 4 && !cells[0].trimmed().isEmpty() && !cells[2].trimmed().isEmpty()) {
            // One cent moves between two centres: 10,00 and 5,00 become 10,01 and 4,99. The sum
            // stays 15,00, so the check of the total has nothing to report and the comparison with
            // the printed sheet has to find it. A blank neighbour counts as 0 and becomes "-0,01".
            cells[2] = amountText(centsOf(cells[2]) + 1);
            cells[3] = amountText(centsOf(cells[3]) - 1);
            grid[r] = cells.join(QLatin1Char('\t'));
            return;
        }
    }
}

// A window that shows a line its transfer to a spreadsheet does not hold.
void aLineTheExportLacks(QStringList &grid)
{
    // The new line goes between two existing ones, with a blank first cell and its label in the
    // second. A grid of two lines or fewer is left alone.
    if (grid.size() > 2)
        grid.insert(2, QStringLiteral("\tZASAJENA VRSTICA"));
}

// A limited user's window that shows a figure of a kind in the first centre's column other than
// the stored one.
void figureOfAnotherCentre(QStringList &grid)
{
    for (int r = 1; r < grid.size(); ++r) {
        QStringList cells = grid[r].split(QLatin1Char('\t'));
        if (cells.size() > 3 && !cells[0].trimmed().isEmpty()) {
            // The total of the line is not adjusted to the new figure, yet the cases that use this
            // expect access.shown to be the invariant reported.
            cells[2] = QStringLiteral("1.234,56");
            grid[r] = cells.join(QLatin1Char('\t'));
            return;
        }
    }
}

// A kind of revenue ("P") and a cost centre of the demo firm, read from its files.
struct DemoCodes {
    // Codes are read from the installation, so the SQL of the cases names kinds and centres that
    // exist there; otherwise a planted row could break references instead of the invariant meant.
    QString revenueKind, costKind, centre;
};
DemoCodes demoCodes()
{
    walk::Installation in;
    walk::Sql gk(in.file("GK.MDB"));
    walk::Sql tol(in.file("TOLSIF.MDB"));
    // ORDER BY with LIMIT 1 makes the choice the same on each run. Where no row matches, value(0)
    // gives an empty text, which the test checks for the revenue kind and the centre before using
    // them.
    return {gk.rows(QStringLiteral("SELECT trim(vsp) FROM OBOLVSP WHERE PO='P' ORDER BY vsp LIMIT 1")).value(0),
            gk.rows(QStringLiteral("SELECT trim(vsp) FROM OBOLVSP WHERE PO='O' ORDER BY vsp LIMIT 1")).value(0),
            tol.rows(QStringLiteral("SELECT trim(nalog) FROM NALOGI WHERE nalog LIKE '9%' ORDER BY nalog LIMIT 1")).value(0)};
}

} // namespace

// Runs each case twice, first without the fault and then with it, and compares the invariant and
// the step reported with those the case names. A new kind of fault is added as a row of the table;
// the loop below needs no change.
TEST(WalkPlanted, EveryInvariantReportsAFaultOfItsKind)
{
    const DemoCodes codes = demoCodes();
    ASSERT_FALSE(codes.revenueKind.isEmpty());
    ASSERT_FALSE(codes.centre.isEmpty());
    // allocationRow takes C strings, so the codes are kept here as byte arrays whose constData()
    // stays valid while the table is filled.
    const QByteArray rk = codes.revenueKind.toLatin1(), ck = codes.costKind.toLatin1(), c = codes.centre.toLatin1();
    // A centre the director renames (the third of the list, a member of a group) and the code it
    // gets, and a description typed over the sixth's.
    const walk::CodeList &centres = *walk::codeList(QStringLiteral("sifNAL"));
    QString renamedFrom, renamedTo, described;
    {
        // This installation serves only to learn the codes; the block ends its life before the
        // walks run.
        walk::Installation in;
        renamedFrom = walk::codeAt(in.folder(), centres, 2);
        // The code asked for is Q5, but the SQL of the archive case has to find the postings by
        // the code the centre really gets, so that code is worked out here.
        renamedTo = walk::renamedCode(in.folder(), centres, renamedFrom, QStringLiteral("Q5"));
        described = walk::codeAt(in.folder(), centres, 5);
    }
    // Makes sure that the centre picked is one whose new code differs from the typed one. If the
    // demo data changed so that the third centre were in no group, the rename cases would no
    // longer cover this.
    ASSERT_NE(renamedTo, QStringLiteral("Q5")) << "a member of a group";
    // Most faults come with a harmless twin that must pass. The part-month case halves each figure
    // and stores it twice, so 100 becomes 50 and 50 and the sums stay the same. Allocations on
    // days apart pass where overlapping ones do not, and a limited user's change to a centre
    // starting with 1 passes where one starting with 4 does not. Without such twins, an invariant
    // that objected to any change at all would pass this test.
    const std::vector<Planted> cases = {
        {"a statement month built from the days of another month",
         {login("DIREKTOR"), build(true, "01.02.2025", "31.03.2025")},
         1,
         sql("ZEV.MDB", "CREATE TEMP TABLE drugi AS SELECT * FROM OBOL_KUMULATIVNI WHERE MESEC='202502';"
                        "UPDATE drugi SET MESEC='202503'; DELETE FROM OBOL_KUMULATIVNI WHERE MESEC='202503';"
                        "INSERT INTO OBOL_KUMULATIVNI SELECT * FROM drugi;"),
         "money.stored"},
        {"a month whose record names other days than its figures hold",
         {login("DIREKTOR"), build(true, "01.03.2025", "31.03.2025")},
         1,
         sql("ZEV.MDB", "UPDATE OBOL_MESECI SET DATUMOD = '2025-03-10' WHERE MESEC = '202503'"),
         "money.stored"},
        {"a month built for part of its days, written again for them while a step asks for another month",
         {login("DIREKTOR"), build(true, "01.04.2025", "20.04.2025"), build(true, "01.06.2025", "30.06.2025")},
         2,
         sql("ZEV.MDB", "CREATE TEMP TABLE polovica AS SELECT * FROM OBOL_KUMULATIVNI WHERE MESEC='202504';"
                        "UPDATE polovica SET ZNESEK = ZNESEK * 0.5; DELETE FROM OBOL_KUMULATIVNI WHERE MESEC='202504';"
                        "INSERT INTO OBOL_KUMULATIVNI SELECT * FROM polovica; INSERT INTO OBOL_KUMULATIVNI SELECT * FROM polovica;"),
         nullptr},
        {"a plan imported and confirmed, one row of the workbook not stored",
         {login("DIREKTOR"), import(true)},
         1,
         sql("ZEV.MDB", "DELETE FROM plan WHERE rowid = (SELECT max(rowid) FROM plan)"),
         "typing"},
        {"a plan import answered Ne, the plan changed anyway",
         {login("DIREKTOR"), import(false)},
         1,
         sql("ZEV.MDB", "DELETE FROM plan WHERE rowid = (SELECT min(rowid) FROM plan)"),
         "typing"},
        {"a plan import a limited user may not run",
         {login("VODJA"), import(true)},
         1,
         nullptr,
         nullptr},
        {"a plan amount typed over, another row changed with it",
         {login("DIREKTOR"), row("sifPLAN", walk::RowOp::Change, "1234,56", walk::CellLeave::Down)},
         1,
         sql("ZEV.MDB", "UPDATE plan SET opis = 'zasajeno' WHERE rowid = (SELECT min(rowid) FROM plan)"),
         "typing"},
        {"an indicator's new row dropped with Esc, stored anyway",
         {login("DIREKTOR"), row("sifKAZALNIK", walk::RowOp::Add, "ŠOLA, VRTEC.", walk::CellLeave::Escape)},
         1,
         sql("ZEV.MDB", "INSERT INTO KAZALNIKI (AOP, IZVOR, OZNAKA, OPIS) VALUES ('903', 'W', 'WQ3', 'ŠOLA, VRTEC.')"),
         "typing"},
        {"an indicator's row deleted, its neighbour with it",
         {login("DIREKTOR"), row("sifKAZALNIK", walk::RowOp::Remove, "", walk::CellLeave::Down)},
         1,
         sql("ZEV.MDB", "DELETE FROM KAZALNIKI WHERE rowid = (SELECT max(rowid) FROM KAZALNIKI)"),
         "typing"},
        {"a graph by months whose data table holds more than its chart",
         {login("DIREKTOR"), graph(0, 2, "01.01.2025", "30.11.2025")},
         1,
         nullptr,
         "output",
         nullptr,
         aTableLineTheChartLacks},
        {"a pie of the kinds whose data table holds more than its chart",
         {login("DIREKTOR"), graph(3, 0, "01.02.2025", "30.06.2025")},
         1,
         nullptr,
         "output",
         nullptr,
         aTableLineTheChartLacks},
        {"the indicators printed without the first figure the window shows",
         {login("DIREKTOR"), indicators("01.03.2025", "31.03.2025")},
         1,
         nullptr,
         "output",
         nullptr,
         nullptr,
         theFirstAmountPrintedNowhere},
        {"a balance form printed without the first amount it computed",
         {login("DIREKTOR"), forms("IPI", "01.01.2025", "30.06.2025")},
         1,
         nullptr,
         "output",
         nullptr,
         nullptr,
         theFirstAmountPrintedNowhere},
        {"a period statement that lost a row",
         {login("DIREKTOR"), build(false, "01.04.2025", "30.06.2025")},
         1,
         sql("ZEV.MDB", "DELETE FROM Obol_01042025_30062025 WHERE rowid = (SELECT max(rowid) FROM Obol_01042025_30062025)"),
         "money.read"},
        {"two allocations that close one centre on the same days",
         {login("DIREKTOR")},
         0,
         sql("ZEV.MDB", allocationRow("R", c.constData(), rk.constData(), "10", "2025-05-01", "2025-05-31") +
                            allocationRow("K", c.constData(), rk.constData(), "-10", "2025-05-15", "2025-05-31")),
         "money.overlap"},
        {"two allocations of one centre on days apart",
         {login("DIREKTOR")},
         0,
         sql("ZEV.MDB", allocationRow("R", c.constData(), rk.constData(), "0", "2025-05-01", "2025-05-31") +
                            allocationRow("K", c.constData(), rk.constData(), "0", "2025-06-01", "2025-06-30")),
         nullptr},
        {"an allocation that leaves its centre open",
         {login("DIREKTOR")},
         0,
         sql("ZEV.MDB", allocationRow("R", c.constData(), rk.constData(), "123.45", "2025-07-01", "2025-07-31")),
         "money.closed"},
        {"a limited user's step writes a posting of another centre",
         {login("VODJA"), entry(false)},
         1,
         sql("GK.MDB", "UPDATE PROMET SET sitdebet = sitdebet + 1 WHERE rowid = "
                       "(SELECT min(rowid) FROM PROMET WHERE strm LIKE '4%')"),
         "access"},
        {"a limited user's step writes a company-wide row",
         {login("KOMERCIALA"), entry(true)},
         1,
         sql("GK.MDB", "UPDATE OBOLVSP SET Opis = Opis || '!' WHERE rowid = (SELECT min(rowid) FROM OBOLVSP)"),
         "access"},
        {"a limited user's step writes a posting of the user's own centre",
         {login("VODJA"), entry(false)},
         1,
         sql("GK.MDB", "UPDATE PROMET SET sitdebet = sitdebet + 1 WHERE rowid = "
                       "(SELECT min(rowid) FROM PROMET WHERE strm LIKE '1%')"),
         nullptr},
        {"a limited user shown a figure not of the user's centres",
         {login("DIREKTOR"), build(true, "01.03.2025", "31.03.2025"), login("VODJA"), build(true, "01.03.2025", "31.03.2025")},
         3,
         nullptr,
         "access.shown",
         figureOfAnotherCentre},
        {"a limited user of a negated condition shown a period statement",
         {login("DIREKTOR"), build(false, "01.05.2025", "31.05.2025"), login("NEPROIZV"), build(false, "01.05.2025", "31.05.2025")},
         3,
         nullptr,
         "access.shown",
         figureOfAnotherCentre},
        {"a direct posting typed and saved, then dropped",
         {login("DIREKTOR"), post("15.03.2025", "123,45", walk::CellLeave::Down)},
         1,
         sql("ZEV.MDB", "DELETE FROM obol WHERE rowid = (SELECT max(rowid) FROM obol)"),
         "typing"},
        {"a direct posting typed and saved with another amount",
         {login("DIREKTOR"), post("15.03.2025", "123,45", walk::CellLeave::Down)},
         1,
         sql("ZEV.MDB", "UPDATE obol SET Znesek = 12345 WHERE rowid = (SELECT max(rowid) FROM obol)"),
         "typing"},
        {"a direct posting typed and dropped with Esc, then stored anyway",
         {login("DIREKTOR"), post("15.03.2025", "123,45", walk::CellLeave::Escape)},
         1,
         sql("ZEV.MDB", QStringLiteral("INSERT INTO obol (Datum, Strm, VS, Znesek, Opis) VALUES ('2025-03-15','%1','%2',123.45,'x')")
                            .arg(codes.centre, codes.costKind)),
         "typing"},
        {"a description typed and confirmed, then not the one stored",
         {login("DIREKTOR"), edit("sifNAL", 5, 1, "Prodaja 2", walk::CellLeave::Down)},
         1,
         sql("TOLSIF.MDB", QStringLiteral("UPDATE NALOGI SET opis = 'Prodaja' WHERE nalog = '%1'").arg(described)),
         "typing"},
        {"a description dropped with Esc, then stored anyway",
         {login("DIREKTOR"), edit("sifNAL", 5, 1, "Prodaja 2", walk::CellLeave::Escape)},
         1,
         sql("TOLSIF.MDB", QStringLiteral("UPDATE NALOGI SET opis = 'Prodaja 2' WHERE nalog = '%1'").arg(described)),
         "typing"},
        {"a renamed centre left under its old code in a posting of the archive year",
         {login("DIREKTOR"), edit("sifNAL", 2, 0, "Q5", walk::CellLeave::Enter)},
         1,
         sql("GKARH.MDB", QStringLiteral("UPDATE PROMET SET strm = '%1' WHERE rowid = (SELECT min(rowid) FROM PROMET WHERE strm = '%2')")
                              .arg(renamedFrom, renamedTo)),
         "references"},
        {"a renamed centre left under its old code in the settings",
         {login("DIREKTOR"), edit("sifNAL", 2, 0, "Q5", walk::CellLeave::Enter)},
         1,
         [renamedFrom](const QString &folder) {
             QFile f(QDir(folder).filePath(QStringLiteral("ZEV.ini")));
             // Append keeps the settings already in the file, so the leftover code is the only
             // difference. The file is closed when f goes out of scope, so the text is written out
             // before the lambda returns.
             ASSERT_TRUE(f.open(QIODevice::Append));
             // The leading line break puts the section header on a line of its own even if the
             // file does not end with one.
             f.write(QStringLiteral("\n[ZASAJENO]\nREZSTRM=%1\n").arg(renamedFrom).toUtf8());
         },
         "references"},
        {"a centre renamed, a figure of the stored month changed with it",
         {login("DIREKTOR"), build(true, "01.03.2025", "31.03.2025"), edit("sifNAL", 2, 0, "Q5", walk::CellLeave::Enter)},
         2,
         sql("ZEV.MDB", "UPDATE OBOL_KUMULATIVNI SET ZNESEK = ZNESEK + 1 WHERE rowid = "
                        "(SELECT min(rowid) FROM OBOL_KUMULATIVNI WHERE MESEC = '202503' AND ZNESEK <> 0)"),
         "money.stored"},
        {"a month written while the user clicked into the grid, one row moved to another centre",
         {login("DIREKTOR"), clickedDuring(build(true, "01.03.2025", "31.03.2025"))},
         1,
         sql("ZEV.MDB", "UPDATE OBOL_KUMULATIVNI SET STRM = (SELECT max(STRM) FROM OBOL_KUMULATIVNI WHERE MESEC = '202503') "
                        "WHERE rowid = (SELECT min(rowid) FROM OBOL_KUMULATIVNI WHERE MESEC = '202503' AND ZNESEK <> 0 AND "
                        "STRM <> (SELECT max(STRM) FROM OBOL_KUMULATIVNI WHERE MESEC = '202503'))"),
         "money.stored"},
        {"a statement's total other than the sum of its line",
         {login("DIREKTOR"), build(true, "01.03.2025", "31.03.2025")},
         1,
         nullptr,
         "output",
         totalNotTheSumOfItsLine},
        {"a printed sheet without a figure the window shows",
         {login("DIREKTOR"), printed(build(true, "01.03.2025", "31.03.2025"))},
         1,
         nullptr,
         "output",
         aFigureThePageDoesNotHold},
        {"a statement line missing from its spreadsheet",
         {login("DIREKTOR"), exported(build(true, "01.03.2025", "31.03.2025"))},
         1,
         nullptr,
         "output",
         aLineTheExportLacks},
        {"a statement transferred to a spreadsheet as the window shows it",
         {login("DIREKTOR"), exported(build(true, "01.01.2025", "31.03.2025")), login("KOMERCIALA"),
          exported(build(true, "01.01.2025", "31.03.2025"))},
         3,
         nullptr,
         nullptr},
        {"a reference left dangling",
         {login("DIREKTOR")},
         0,
         sql("ZEV.MDB", QStringLiteral("INSERT INTO obol (Datum, Strm, VS, Znesek, Opis) VALUES ('2025-03-03','%1','ZZ9',1,'x')")
                            .arg(codes.centre)),
         "references"},
        {"a typed year stored a digit short",
         {login("DIREKTOR")},
         0,
         sql("ZEV.MDB", QStringLiteral("INSERT INTO obol (Datum, Strm, VS, Znesek, Opis) VALUES ('0202-11-15','%1','%2',1,'x')")
                            .arg(codes.centre, codes.costKind)),
         "typing"},
        {"a statement stored for days nobody typed",
         {login("DIREKTOR"), build(false, "01.04.2025", "30.04.2025")},
         1,
         sql("ZEV.MDB", "CREATE TABLE Obol_01062025_30062025 AS SELECT * FROM Obol_01042025_30042025 WHERE 0"),
         "typing"},
    };
    for (const Planted &p : cases) {
        SCOPED_TRACE(p.name);
        // The clean run shows that the steps alone break nothing, so a failure in the second run
        // must come from the plant.
        const walk::Outcome clean = walk::run(p.steps);
        // The text after << is evaluated only when the assertion fails, so failure is read only
        // when it holds a value. The same goes for the check of the harmless cases below.
        ASSERT_FALSE(clean.failure.has_value()) << "without the fault: " << clean.failure->text().toStdString();
        const walk::Outcome out = walk::run(p.steps, walk::Plant{p.after, p.apply, p.shown, p.graphTable, p.printedPage});
        if (p.invariant) {
            // Fatal, because the next lines read the failure. It ends the whole test, so later
            // cases do not run, while the EXPECT lines let the loop go on.
            ASSERT_TRUE(out.failure.has_value());
            EXPECT_EQ(out.failure->invariant, QString::fromLatin1(p.invariant)) << out.failure->text().toStdString();
            // The fault has to be seen at the step it was planted after; one noticed only at a
            // later step fails here.
            EXPECT_EQ(out.failedStep, p.after);
        } else {
            EXPECT_FALSE(out.failure.has_value()) << out.failure->text().toStdString();
        }
    }
}

// A failing sequence is shrunk to the steps that make it fail, written as a case file and read
// back as it was written.
TEST(WalkPlanted, AFailingSequenceShrinksToItsCauseAndIsKeptAsACase)
{
    // The plant comes after index 3, the opening of RukObol. The last step stands behind the
    // fault, so the sequence holds steps both before and after its cause.
    std::vector<walk::Step> steps = {login("DIREKTOR"), open("ZevObol"), build(false, "01.04.2025", "30.04.2025"),
                                     open("RukObol"), open("ZevObol")};
    // The row names a kind ZZ9, the same dangling code the references case above uses. It depends
    // on no earlier step, so nothing but the planted step is needed to reproduce it.
    const walk::Plant plant{3, sql("ZEV.MDB", "INSERT INTO obol (Datum, Strm, VS, Znesek, Opis) VALUES ('2025-11-15','1','ZZ9',1,'x')")};
    const walk::Outcome out = walk::run(steps, plant);
    ASSERT_TRUE(out.failure.has_value());
    EXPECT_EQ(out.failure->invariant, QStringLiteral("references"));
    // The end of the range is exclusive, hence the + 1: with failedStep 3 the steps 0 to 3 go in
    // and the one after them is dropped. The same plant is passed along, because without it these
    // steps would not fail.
    const auto shrunk = walk::shrink(std::vector<walk::Step>(steps.begin(), steps.begin() + out.failedStep + 1), *out.failure, plant);
    // The planted step alone is left: every other step is taken out.
    ASSERT_EQ(shrunk.size(), 1u);
    // Compares the words of the steps, since the survivor now stands at index 0. Even the login
    // must be gone.
    EXPECT_EQ(shrunk[0].encode(), steps[3].encode());

    // Declared ahead of the file's use and kept in scope until the case has been read back.
    testsupport::TempDir dir;
    walk::Case c{7, shrunk, *out.failure};
    const QString file = walk::writeCase(dir.path(), c);
    const auto back = walk::readCase(file);
    ASSERT_TRUE(back.has_value());
    // Both sides are turned into text, so the comparison covers all that a case file holds, the
    // steps and the failure included, without comparing field by field.
    EXPECT_EQ(walk::caseText(*back), walk::caseText(c));
}

// Steps read back from their words are the same steps, for every kind drawn.
TEST(WalkPlanted, EveryDrawnStepReadsBackFromItsWords)
{
    // Fixed seeds draw from the same starting points on each run, so a step that does not read
    // back can be found again.
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        for (const walk::Step &s : walk::generate(seed, 60)) {
            // Each step makes the round trip on its own, so a failure names the one step whose
            // words are not understood.
            const auto back = walk::Step::decode(s.encode());
            ASSERT_TRUE(back.has_value()) << s.encode().toStdString();
            // Encoding the decoded step again shows whether a value was lost or changed on the
            // way, even where decode itself succeeded.
            EXPECT_EQ(back->encode(), s.encode());
        }
    }
}
