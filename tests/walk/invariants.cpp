// The walk's invariants, each computed afresh with plain SQL on the installation's files:
//   money.stored   a statement month written by the step equals the ledger of the days it records
//   money.read     the statement a window shows for its days equals the ledger of those days
//   money.overlap  no two allocations that close the same centres share a day
//   money.closed   every centre an allocation closes has costs - revenues 0,00 over its days
//   access         a limited user's step leaves every row outside the user's centres and every
//                  company-wide row as it was
//   words          what the program says carries no raw error's number
//   output         a statement's totals are the sums of its lines; a transfer to a spreadsheet
//                  holds every line of the grid with its figures
//   access.shown   what a limited user is shown equals the director's statement of the same days
//                  on the firm copied to the user's centres
//   references     every code a column refers to exists in its list
//   typing         a stored date has a year that was typed in full; a statement is stored only
//                  for days that were typed (or that the boxes already held)
#include "walk_p.h"

#include "support/projection.h"
#include "support/xlsxcontent.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

namespace walk {

namespace {

using Figures = std::map<QString, long long>; // "kind|centre" -> cents

long long cents(const QString &text) { return std::llround(text.toDouble() * 100.0); }

QString figuresText(const Figures &f, int limit = 12)
{
    QStringList out;
    for (const auto &[k, v] : f) {
        if (v == 0)
            continue;
        if (out.size() == limit) {
            out << QStringLiteral("...");
            break;
        }
        out << QStringLiteral("%1=%2").arg(k).arg(v / 100.0, 0, 'f', 2);
    }
    return out.join(QStringLiteral(" "));
}

// What differs between two sets of figures, key by key.
QString difference(const Figures &expected, const Figures &actual, QString *exp, QString *act)
{
    Figures e, a;
    std::set<QString> keys;
    for (const auto &[k, v] : expected)
        keys.insert(k);
    for (const auto &[k, v] : actual)
        keys.insert(k);
    for (const QString &k : keys) {
        const long long x = expected.count(k) ? expected.at(k) : 0, y = actual.count(k) ? actual.at(k) : 0;
        if (x != y) {
            e[k] = x;
            a[k] = y;
        }
    }
    *exp = figuresText(e);
    *act = figuresText(a);
    return e.empty() ? QString() : QStringLiteral("differs");
}

QString month(const QDate &d) { return d.toString(QStringLiteral("yyyyMM")); }

// The cost-centre columns of the files (by name, as the files have them).
bool isCentreColumn(const QString &c)
{
    for (const char *n : {"strm", "nalog", "pstrm", "rstrm"})
        if (c.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The agreements with a partner ("Dogovori"): a log the partner desk keeps, written by whoever
// works at the desk, a user with a condition as well (the window starts an agreement for a
// partner who has none and writes it as it closes).
const char *const kPartnerDeskLog = "DOGOVORI";
bool isPartnerDeskLog(const QString &table) { return table.compare(QLatin1String(kPartnerDeskLog), Qt::CaseInsensitive) == 0; }

bool isStatementStore(const QString &table)
{
    return table.startsWith(QLatin1String("Obol_"), Qt::CaseInsensitive) &&
           (table.compare(QLatin1String("OBOL_KUMULATIVNI"), Qt::CaseInsensitive) == 0 ||
            QRegularExpression(QStringLiteral("^Obol_\\d{8}_\\d{8}$"), QRegularExpression::CaseInsensitiveOption)
                .match(table)
                .hasMatch());
}

// The ledger's statement of the days with plain SQL: postings of accounts classed into a kind,
// the direct postings and allocations of `obol`, the material issues.
// A key of the base firm entry in the installation's settings file ("" when it has none).
QString firmSetting(const QString &folder, const char *key)
{
    QFile f(QDir(folder).filePath(QStringLiteral("ZEV.ini")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString section;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            section = line;
        else if (section.compare(QLatin1String("[FIRMA1]"), Qt::CaseInsensitive) == 0 &&
                 line.section(QLatin1Char('='), 0, 0).trimmed().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return line.section(QLatin1Char('='), 1).trimmed();
    }
    return {};
}

// The small inventory's issues for consumption of the days (when the firm has one): a returned
// article (a negative quantity) is the revenue of its centre at the wholesale price, an issued one
// its expense at the retail price; on the overhead centre that takes the small inventory the two
// prices change places.
QString smallInventoryPart(const QString &folder, const QString &a, const QString &b)
{
    const QString strm = firmSetting(folder, "REZSTRM"), vpp = firmSetting(folder, "REZVPP"), vpo = firmSetting(folder, "REZVPO");
    if (firmSetting(folder, "POTREZ").isEmpty() || !QFile::exists(QDir(folder).filePath(QStringLiteral("REZ.MDB"))))
        return {};
    QString from = a;
    if (const auto cut = readTyped(firmSetting(folder, "REZOD")))
        from = std::max(from, cut->toString(Qt::ISODate));
    const QString rows = QStringLiteral(
        " FROM r.promet p JOIN r.katalog k ON k.Ident = p.ident JOIN r.gladok g ON g.SIFRADOK = p.SIFRADOK AND g.stevdok = p.stevdok"
        " WHERE p.status <> 'S' AND k.Klas = 'OBOL' AND g.PORABA = 'RE' AND p.SIFRADOK = 'DOB'"
        " AND substr(p.DATUMDOK, 1, 10) BETWEEN '%1' AND '%2'").arg(from, b);
    return QStringLiteral(" UNION ALL SELECT '%1', trim(p.nalog), CASE WHEN trim(p.nalog) = '%3' THEN -p.KOLICINA * k.MPCENA"
                          " ELSE -p.KOLICINA * k.VPCENA END%4 AND p.KOLICINA < 0"
                          " UNION ALL SELECT '%2', trim(p.nalog), CASE WHEN trim(p.nalog) = '%3' THEN p.KOLICINA * k.VPCENA"
                          " ELSE p.KOLICINA * k.MPCENA END%4 AND p.KOLICINA > 0")
        .arg(vpp, vpo, strm, rows);
}

// The statement of the days reckoned from the sources; the small inventory enters only the
// cumulative statement's months (the period statement leaves it out).
Figures ledgerOf(const QString &folder, const QDate &from, const QDate &to, bool cumulative, const QString &centre = {})
{
    Sql db(QDir(folder).filePath(QStringLiteral("GK.MDB")));
    db.attach(QDir(folder).filePath(QStringLiteral("TOLSIF.MDB")), "t");
    db.attach(QDir(folder).filePath(QStringLiteral("ZEV.MDB")), "z");
    db.attach(QDir(folder).filePath(QStringLiteral("GAX.MDB")), "g");
    const QString a = from.toString(Qt::ISODate), b = to.toString(Qt::ISODate);
    const QString smallInventory = cumulative ? smallInventoryPart(folder, a, b) : QString();
    if (!smallInventory.isEmpty())
        db.attach(QDir(folder).filePath(QStringLiteral("REZ.MDB")), "r");
    const QString sql = QStringLiteral(
        "SELECT kind, centre, total(amount) FROM ("
        "SELECT k.OBOL AS kind, p.strm AS centre, CASE WHEN v.PO = 'P' THEN p.sitkredit ELSE p.sitdebet END AS amount"
        " FROM PROMET p JOIN t.KONTI k ON k.Konto = p.konto JOIN OBOLVSP v ON v.vsp = k.OBOL"
        " WHERE trim(k.OBOL) <> '' AND p.dur BETWEEN '%1' AND '%2' AND substr(p.konto, 1, 1) IN ('4', '5', '7')"
        " AND NOT (length(p.temeljnica) >= 3 AND substr(p.temeljnica, 1, 2) IN ('Z4', 'Z7'))"
        " AND p.status <> 'S' AND trim(p.strm) <> ''"
        " UNION ALL SELECT trim(VS), coalesce(trim(Strm), '0000-0000'), Znesek FROM z.obol"
        " WHERE VS IS NOT NULL AND substr(Datum, 1, 10) BETWEEN '%1' AND '%2'"
        " UNION ALL SELECT trim(s.OBOLVSP), trim(p.nalog), p.KOLICINA * p.POPCENA FROM g.promet p"
        " JOIN g.sifsklad s ON s.Skl = p.SKL WHERE p.SIFRADOK = 'IZD' AND p.status <> 'S' AND trim(p.nalog) <> ''"
        " AND trim(s.OBOLVSP) <> '' AND p.DATUMDOK BETWEEN '%1' AND '%2'%4) %3 GROUP BY kind, centre")
                            .arg(a, b,
                                 centre.isEmpty() ? QString()
                                                  : QStringLiteral("WHERE centre = '%1'").arg(QString(centre).replace("'", "''")),
                                 smallInventory);
    Figures out;
    for (const QString &r : db.rows(sql))
        out[r.section('|', 0, 0).trimmed() + QLatin1Char('|') + r.section('|', 1, 1).trimmed()] += cents(r.section('|', 2, 2));
    for (auto it = out.begin(); it != out.end();)
        it = it->second == 0 ? out.erase(it) : std::next(it);
    return out;
}

// A figure of a grid cell as the window writes it ("1.234,56", "-12,00", " 3.000,00"), in
// cents; nothing for a cell that holds no figure.
std::optional<long long> gridCents(QString t)
{
    t.remove(QLatin1Char(' ')).remove(QChar(0xA0));
    if (t.isEmpty())
        return std::nullopt;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    const int sep = std::max(t.lastIndexOf(QLatin1Char('.')), t.lastIndexOf(QLatin1Char(',')));
    QString whole = t, fraction;
    if (sep >= 0 && t.size() - sep - 1 == 2) {
        whole = t.left(sep);
        fraction = t.mid(sep + 1);
    }
    whole.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    bool wholeOk = true, fractionOk = true;
    const long long w = whole.isEmpty() ? 0 : whole.toLongLong(&wholeOk);
    const long long f = fraction.isEmpty() ? 0 : fraction.toLongLong(&fractionOk);
    if (!wholeOk || !fractionOk)
        return std::nullopt;
    return (negative ? -1 : 1) * (w * 100 + f);
}

// What a limited user was shown against the director's statement of the same days on the firm
// copied to the user's centres (every row of another centre deleted from every file): each
// figure of a kind's row in the column of a centre (Analitično) or of the leading places of the
// centres' codes (the other levels) and in "SKUPAJ", and every kind the copy has figures of
// shown. Returns where the two differ ("" when they agree); a grid of another shape is not judged.
std::optional<QString> projectionDifference(const QString &folder, const QString &condition, const Model::Shown &shown,
                                            QString *expected, QString *actual)
{
    const QStringList header = shown.grid.value(0).split(QLatin1Char('\t'));
    if (header.size() < 3 || header.first().trimmed() != QLatin1String("Vs") || header.last().trimmed() != QLatin1String("SKUPAJ"))
        return std::nullopt;
    QTemporaryDir copy;
    testsupport::copyFolder(folder, copy.path());
    const QStringList own = Sql(QDir(folder).filePath(QStringLiteral("TOLSIF.MDB")))
                                .rows(QStringLiteral("SELECT trim(nalog) FROM NALOGI WHERE ") + condition);
    testsupport::deleteOtherCentres(copy.path(), own);
    Figures director;
    for (const auto &[key, v] : ledgerOf(copy.path(), shown.od, shown.dd, shown.cumulative))
        if (own.contains(key.section(QLatin1Char('|'), 1)))
            director[key] = v;
    const QStringList kinds = Sql(QDir(folder).filePath(QStringLiteral("GK.MDB"))).rows(QStringLiteral("SELECT trim(vsp) FROM OBOLVSP"));

    Figures want, have;
    std::set<QString> kindsShown;
    const int total = int(header.size()) - 1;
    for (int r = 1; r < shown.grid.size(); ++r) {
        const QStringList cells = shown.grid[r].split(QLatin1Char('\t'));
        const QString kind = cells.value(0).trimmed();
        if (kind.isEmpty() || !kinds.contains(kind) || !kindsShown.insert(kind).second)
            continue;
        std::set<QString> columns;
        for (int c = 2; c <= total; ++c) {
            const QString code = c == total ? QString() : header[c].trimmed();
            if (c < total && !columns.insert(code).second)
                continue; // a code's figures stand in its first column
            long long e = 0;
            int summed = 0;
            for (const auto &[key, v] : director) {
                const QString centre = key.section(QLatin1Char('|'), 1);
                if (key.section(QLatin1Char('|'), 0, 0) == kind &&
                    (c == total || (shown.exactColumns ? centre == code : centre.startsWith(code)))) {
                    e += v;
                    ++summed;
                }
            }
            const QString where = kind + QLatin1Char('|') + (c == total ? QStringLiteral("SKUPAJ") : code);
            const long long a = gridCents(cells.value(c)).value_or(0);
            // A cell adding several centres is reckoned here from their figures in cents, by
            // the window from their exact amounts: it may differ by a cent a centre, no more
            // (the director's own window below is compared exactly).
            if (std::llabs(a - e) < qMax(1, summed))
                continue;
            if (e)
                want[where] = e;
            if (a)
                have[where] = a;
        }
    }
    for (const auto &[key, v] : director)
        if (!kindsShown.count(key.section(QLatin1Char('|'), 0, 0)))
            want[key.section(QLatin1Char('|'), 0, 0) + QStringLiteral("|SKUPAJ")] += v;
    if (!difference(want, have, expected, actual).isEmpty())
        return QStringLiteral("differs");

    // The director's own window on the copy, figure by figure of every kind's line.
    QString why;
    const auto directors = directorsGrid(copy.path(), shown.cumulative, shown.od, shown.dd, &why);
    if (!directors) {
        *expected = QStringLiteral("the director's statement on the copy");
        *actual = QStringLiteral("none shown: ") + why;
        return QStringLiteral("differs");
    }
    auto figuresOf = [&kinds](const QStringList &grid) {
        Figures out;
        const QStringList head = grid.value(0).split(QLatin1Char('\t'));
        for (int r = 1; r < grid.size(); ++r) {
            const QStringList cells = grid[r].split(QLatin1Char('\t'));
            const QString kind = cells.value(0).trimmed();
            if (!kinds.contains(kind))
                continue;
            for (int c = 2; c < head.size(); ++c)
                if (const long long v = gridCents(cells.value(c)).value_or(0))
                    out[kind + QLatin1Char('|') + head[c].trimmed()] += v;
        }
        return out;
    };
    if (!difference(figuresOf(*directors), figuresOf(shown.grid), expected, actual).isEmpty())
        return QStringLiteral("differs from the director's window");
    return QString();
}

// output: each kind's "SKUPAJ" is the sum of its figures in the columns of the statement grid;
// a transfer to a spreadsheet holds every line of the grid with a description, in its order,
// each text and figure as the window shows it.
std::optional<Failure> statementOutput(const Model::Shown &shown, bool limited, bool told, const QStringList &kinds, long &checks)
{
    const QString where = QStringLiteral("%1 window %2-%3")
                              .arg(shown.cumulative ? QStringLiteral("cumulative") : QStringLiteral("period"), dmy(shown.od),
                                   dmy(shown.dd));
    const QStringList header = shown.grid.value(0).split(QLatin1Char('\t'));
    const bool statementGrid =
        header.size() >= 3 && header.first().trimmed() == QLatin1String("Vs") && header.last().trimmed() == QLatin1String("SKUPAJ");
    if (statementGrid) {
        ++checks;
        for (int r = 1; r < shown.grid.size(); ++r) {
            const QStringList cells = shown.grid[r].split(QLatin1Char('\t'));
            if (!kinds.contains(cells.value(0).trimmed()))
                continue;
            long long sum = 0;
            for (int c = 2; c + 1 < header.size(); ++c)
                sum += gridCents(cells.value(c)).value_or(0);
            const long long total = gridCents(cells.value(int(header.size()) - 1)).value_or(0);
            if (sum != total)
                return Failure{QStringLiteral("output"), where + QStringLiteral(", kind ") + cells.value(0).trimmed(),
                               QStringLiteral("SKUPAJ the sum of the line: %1").arg(sum / 100.0, 0, 'f', 2),
                               QStringLiteral("SKUPAJ %1").arg(cells.value(int(header.size()) - 1).trimmed())};
        }
    }
    if (shown.printAsked && statementGrid) {
        // The printed sheet starts at the list's first centre: every figure of a kind's line in
        // that column is on the page.
        ++checks;
        if (shown.printed.isEmpty() && !told)
            return Failure{QStringLiteral("output"), where + QStringLiteral(", Tiskaj"), QStringLiteral("a printed sheet, or the words why not"),
                           QStringLiteral("nothing printed")};
        for (int r = 1; r < shown.grid.size() && !shown.printed.isEmpty(); ++r) {
            const QStringList cells = shown.grid[r].split(QLatin1Char('\t'));
            if (!kinds.contains(cells.value(0).trimmed()) || !gridCents(cells.value(2)))
                continue;
            if (!shown.printed.contains(cells.value(2).trimmed()))
                return Failure{QStringLiteral("output"), where + QStringLiteral(", the printed sheet, kind ") + cells.value(0).trimmed(),
                               QStringLiteral("the figure %1 of %2 on the page").arg(cells.value(2).trimmed(), header.value(2).trimmed()),
                               QStringLiteral("not on the page: ") + shown.printed.left(300).simplified()};
        }
    }
    if (!shown.exportAsked)
        return std::nullopt;
    ++checks;
    if (shown.exported.isEmpty() && told)
        return std::nullopt;
    if (shown.exported.isEmpty())
        return Failure{QStringLiteral("output"), where, QStringLiteral("the statement transferred to a spreadsheet, or the words why not"),
                       QStringLiteral("no file")};
    const auto sheet = testsupport::readXlsx(shown.exported);
    if (!sheet.valid)
        return Failure{QStringLiteral("output"), shown.exported, QStringLiteral("a workbook"), QStringLiteral("no workbook to read")};
    // The sheet is named for the days whose figures it holds.
    const QString title = sheet.sheetNames.value(0);
    if (!title.contains(dmy(shown.od)) || !title.contains(dmy(shown.dd)))
        return Failure{QStringLiteral("output"), where + QStringLiteral(", the sheet's name"),
                       QStringLiteral("the days of its figures: %1 %2").arg(dmy(shown.od), dmy(shown.dd)), title};
    QList<QStringList> rows = testsupport::sheetRows(sheet);
    // A limited user's sheet says whose cost centres it holds on a line of its own.
    if (limited)
        rows.removeIf([](const QStringList &line) { return line.value(1).startsWith(QStringLiteral("Stroškovna mesta uporabnika ")); });
    int k = 0;
    for (int r = 0; r < shown.grid.size(); ++r) {
        const QStringList cells = shown.grid[r].split(QLatin1Char('\t'));
        if (cells.value(1).trimmed().isEmpty())
            continue;
        const QStringList line = rows.value(k);
        const QString at = QStringLiteral("%1, line %2 of the sheet (%3 %4)").arg(where).arg(k + 1).arg(cells.value(0), cells.value(1));
        ++k;
        if (line.value(0).trimmed() != cells.value(0).trimmed() || line.value(1).trimmed() != cells.value(1).trimmed())
            return Failure{QStringLiteral("output"), at, QStringLiteral("the line ") + cells.mid(0, 2).join(' '),
                           QStringLiteral("the line ") + line.mid(0, 2).join(' ')};
        for (int c = 2; c < cells.size(); ++c) {
            const auto shownFigure = gridCents(cells[c]);
            if (r == 0 || !shownFigure)
                continue;
            const long long inSheet = std::llround(line.value(c).toDouble() * 100.0);
            if (inSheet != *shownFigure)
                return Failure{QStringLiteral("output"), at + QStringLiteral(", column ") + header.value(c).trimmed(),
                               cells[c].trimmed(), line.value(c)};
        }
    }
    if (rows.size() > k)
        return Failure{QStringLiteral("output"), where, QStringLiteral("%1 lines in the sheet").arg(k),
                       QStringLiteral("%1 lines, the first more: %2").arg(rows.size()).arg(rows.value(k).join(' '))};
    return std::nullopt;
}

// Every code a column refers to and the list it must be in: declared once, checked after every
// step (and the columns themselves checked against the files by a test).
struct Reference {
    const char *file, *table, *column, *listFile, *list, *code;
    const char *notCodes = "''"; // values that name no code (a key's "*1".."*3": a factor column)
};
const Reference kReferences[] = {
    {"ZEV.MDB", "obol", "VS", "GK.MDB", "OBOLVSP", "vsp"},
    {"ZEV.MDB", "obol", "Strm", "TOLSIF.MDB", "NALOGI", "nalog"},
    {"ZEV.MDB", "OBOL_KUMULATIVNI", "SKONTO", "GK.MDB", "OBOLVSP", "vsp"},
    {"ZEV.MDB", "OBOL_KUMULATIVNI", "STRM", "TOLSIF.MDB", "NALOGI", "nalog"},
    {"TOLSIF.MDB", "KONTI", "OBOL", "GK.MDB", "OBOLVSP", "vsp"},
    {"ZEV.MDB", "Delitev", "rstrm", "TOLSIF.MDB", "NALOGI", "nalog"},
    {"ZEV.MDB", "Delitev", "PSTRM", "TOLSIF.MDB", "NALOGI", "nalog", "'*1','*2','*3'"},
};

// A month's figures as a code-list step leaves them: the code the step renamed (when the list
// now has the new code in its place) under its new name, in the key's part of that list.
Figures renamedFigures(const Figures &before, const QString &folder, const Step &step, const QString &code, const QString &typed)
{
    const CodeList *list = codeList(step.window);
    if (!list || step.act != Act::Edit || step.column != 0 || typed.isEmpty() || code == typed)
        return before;
    const QStringList codes = codesOf(folder, *list);
    if (codes.contains(code) || !codes.contains(typed))
        return before;
    const int part = QLatin1String(list->table) == QLatin1String("NALOGI") ? 1 : 0; // "kind|centre"
    Figures out;
    for (const auto &[key, v] : before) {
        QStringList k = key.split(QLatin1Char('|'));
        if (k.value(part) == code)
            k[part] = typed;
        out[k.join(QLatin1Char('|'))] += v;
    }
    return out;
}

} // namespace

struct Invariants::State {
    const Installation &in;
    std::map<QString, QString> monthDigest; // "yyyymm" -> the month's rows
    std::map<QString, std::pair<QDate, QDate>> recordBefore; // "yyyymm" -> the days its record names
    std::map<QString, QStringList> snapshot; // "file|table" -> rows outside the user's centres
    bool snapshotTaken = false;
    QString snapshotCondition, snapshotUser; // whose rows the snapshot leaves out
    QStringList snapshotCentres;             // the user's centres before the step
    // An Edit or Delete step: the code of its row, the description it had, and every cell that
    // held the code before the step.
    QString codeBefore, textBefore;
    std::map<QString, QString> codeCells;
    // A code-list step: each stored month's figures before it ("yyyymm" -> figures).
    std::map<QString, Figures> monthFigures;
    QString lastPosting; // the highest rowid of `obol` before the step
    QStringList planBefore; // an Import step: the plan before it
    QStringList rowsBefore; // a Row step: its editor's rows before it
    // The statement a window showed last and what the program said of it.
    std::optional<Model::Shown> lastShown;
    QString lastShownSaid;
    bool lastShownProposed = false;

    explicit State(const Installation &i) : in(i) {}

    Figures ledger(const QDate &from, const QDate &to, bool cumulative, const QString &centre = {}) const
    {
        return ledgerOf(in.folder(), from, to, cumulative, centre);
    }

    Figures stored(const QString &source) const
    {
        Sql db(in.file("ZEV.MDB"));
        Figures out;
        for (const QString &r : db.rows(QStringLiteral("SELECT trim(SKONTO), trim(STRM), total(ZNESEK) FROM ") + source +
                                        QStringLiteral(" GROUP BY 1, 2")))
            out[r.section('|', 0, 1)] += cents(r.section('|', 2, 2));
        for (auto it = out.begin(); it != out.end();)
            it = it->second == 0 ? out.erase(it) : std::next(it);
        return out;
    }

    std::map<QString, QString> monthDigests() const
    {
        Sql db(in.file("ZEV.MDB"));
        std::map<QString, QString> out;
        for (const QString &r : db.rows(QStringLiteral(
                 "SELECT MESEC, count(*) || ':' || total(ZNESEK) || ':' || group_concat(STRM || SKONTO || ZNESEK, ',') "
                 "FROM (SELECT * FROM OBOL_KUMULATIVNI ORDER BY MESEC, STRM, SKONTO, ZNESEK) GROUP BY MESEC")))
            out[r.section('|', 0, 0)] = r.section('|', 1);
        return out;
    }

    // The days each stored month records it was built for (the months' record table; none in a
    // database of the earlier version, which keeps no such record). A day that does not read as
    // one is kept invalid, so that the month is judged as a fault, not skipped.
    std::map<QString, std::pair<QDate, QDate>> recordedDays() const
    {
        Sql db(in.file("ZEV.MDB"));
        std::map<QString, std::pair<QDate, QDate>> out;
        if (db.rows(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='OBOL_MESECI'")).isEmpty())
            return out;
        for (const QString &r : db.rows(QStringLiteral("SELECT MESEC, coalesce(substr(DATUMOD, 1, 10), ''), "
                                                       "coalesce(substr(DATUMDO, 1, 10), '') FROM OBOL_MESECI")))
            out[r.section('|', 0, 0).trimmed()] = {QDate::fromString(r.section('|', 1, 1), Qt::ISODate),
                                                   QDate::fromString(r.section('|', 2, 2), Qt::ISODate)};
        return out;
    }

    QStringList periodTables() const
    {
        Sql db(in.file("ZEV.MDB"));
        return db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'Obol\\_%' ESCAPE '\\'"));
    }

    // The user's centres, by the user's condition read on the code list with plain SQL.
    QStringList centresOf(const QString &condition) const
    {
        Sql db(in.file("TOLSIF.MDB"));
        return db.rows(QStringLiteral("SELECT trim(nalog) FROM NALOGI WHERE ") + condition);
    }

    // The rows outside the centres `own` (the user's, read once before the step: a step that
    // renames a centre or edits the description a condition reads must not move the line).
    std::map<QString, QStringList> takeSnapshot(const QStringList &own) const
    {
        QStringList literals;
        for (const QString &c : own)
            literals << QLatin1Char('\'') + QString(c).replace("'", "''") + QLatin1Char('\'');
        const QString inOwn = literals.isEmpty() ? QStringLiteral("('')") : QLatin1Char('(') + literals.join(',') + QLatin1Char(')');
        std::map<QString, QStringList> out;
        for (const QString &path : QDir(in.folder()).entryList(QDir::Files)) {
            const QString full = QDir(in.folder()).filePath(path);
            QFile f(full);
            if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
                continue;
            Sql db(full);
            for (const QString &table : db.tables()) {
                // The statements are the ledger's figures reckoned for days: built by whoever asks
                // for them, they are judged by the money invariants (what is stored and what is
                // read equals the ledger), not as the user's own rows.
                if (isStatementStore(table) || isPartnerDeskLog(table))
                    continue;
                QString where = table == QLatin1String("_tables")
                                    ? QStringLiteral(" AND NOT (name LIKE 'Obol\\_%' ESCAPE '\\' OR name = 'OBOL_KUMULATIVNI')")
                                    : QString();
                // The log's numbering counts on with it.
                if (table == QLatin1String("sqlite_sequence"))
                    where += QStringLiteral(" AND upper(name) <> '%1'").arg(QLatin1String(kPartnerDeskLog));
                for (const QString &c : db.columns(table))
                    if (isCentreColumn(c))
                        where += QStringLiteral(" AND NOT (trim(coalesce(\"%1\", '')) IN %2)").arg(c, inOwn);
                QStringList rows = db.rows(QStringLiteral("SELECT * FROM \"%1\" WHERE 1%2").arg(table, where));
                rows.sort();
                out[path + QLatin1Char('|') + table] = rows;
            }
        }
        return out;
    }
};

Invariants::Invariants(const Installation &in) : s_(std::make_unique<State>(in)) {}
Invariants::~Invariants() = default;

QStringList invariantNames()
{
    return {QStringLiteral("money.stored"), QStringLiteral("money.read"), QStringLiteral("money.overlap"),
            QStringLiteral("money.closed"), QStringLiteral("access"), QStringLiteral("references"),
            QStringLiteral("typing"), QStringLiteral("long-work"), QStringLiteral("access.shown"), QStringLiteral("output"), QStringLiteral("words")};
}

namespace {

// After a step that typed into a code list or deleted its row:
//   typing      a description or code typed and confirmed (Enter, Down, or the window closed
//               with the cell open) is stored exactly unless the program said why not; one
//               dropped with Esc leaves the stored one; nothing else is ever stored;
//   references  every cell that held the code before holds the code the list has now (the new
//               one after a rename, the old one when the rename or delete did not go through),
//               and no cell holds a code deleted from the list.
std::optional<Failure> codeListStep(const QString &folder, const QString &textBefore, const std::map<QString, QString> &codeCells,
                                    const CodeList &list, const Step &step, const Model &model, long &checks);

// After a Graph step, the chart against its data table.
std::optional<Failure> graphAgainstTable(const Model &model, const Step &step);

// After a Row step, the editor's rows against those before it: a change confirmed replaced one
// row by the same row with the typed value in its field, a new row confirmed added one row
// holding what was typed in its cells, a deletion answered Da took one row away; a step dropped
// with Esc (or answered Ne) left every row, and one the program refused in words may leave them;
// nothing else changed.
std::optional<Failure> editorRowStep(const RowEditor &e, const QStringList &before, const QStringList &now, const Step &step,
                                     const Model &model);

} // namespace

void Invariants::before(const Step &step, Model &model)
{
    s_->monthDigest = s_->monthDigests();
    s_->recordBefore = s_->recordedDays();
    const QStringList tables = s_->periodTables();
    model.tablesBefore = std::set<QString>(tables.begin(), tables.end());
    model.allowedDays.clear();
    model.typedSlip = false;
    s_->codeCells.clear();
    s_->codeBefore.clear();
    if (step.act == Act::Import)
        s_->planBefore = planRows(s_->in.folder());
    if (const RowEditor *e = step.act == Act::Row ? rowEditor(step.window) : nullptr)
        s_->rowsBefore = rowImages(s_->in.folder(), *e);
    s_->lastPosting = Sql(s_->in.file("ZEV.MDB")).rows(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM obol")).value(0);
    if (const CodeList *list = step.act == Act::Edit || step.act == Act::Delete ? codeList(step.window) : nullptr) {
        s_->codeBefore = codeAt(s_->in.folder(), *list, step.row);
        s_->textBefore = textOf(s_->in.folder(), *list, s_->codeBefore);
        if (step.act == Act::Delete || step.column == 0)
            s_->codeCells = cellsHolding(s_->in.folder(), *list, s_->codeBefore);
        s_->monthFigures.clear();
        for (const auto &[m, digest] : s_->monthDigest)
            s_->monthFigures[m] = s_->stored(QStringLiteral("OBOL_KUMULATIVNI WHERE MESEC='%1'").arg(m));
    }
    s_->snapshotTaken = !model.condition.isEmpty();
    if (s_->snapshotTaken) {
        s_->snapshotCondition = model.condition;
        s_->snapshotUser = model.user;
        s_->snapshotCentres = s_->centresOf(model.condition);
        s_->snapshot = s_->takeSnapshot(s_->snapshotCentres);
    }
}

std::optional<Failure> Invariants::after(const Step &step, Model &model, long &checks)
{
    auto &st = *s_;
    auto fail = [](const char *name, const QString &where, const QString &e, const QString &a) {
        return Failure{QLatin1String(name), where, e, a};
    };

    // long work: a step is over in the time a user waits; one the walk had to stop is reported.
    ++checks;
    if (model.stoppedAfterMs > 0)
        return fail("long-work", step.encode(), QStringLiteral("the step over within the time a user waits"),
                    QStringLiteral("still working after %1 s, stopped by the walk").arg(model.stoppedAfterMs / 1000));

    // words: what the program says names what and why in words, never a raw error's number.
    ++checks;
    for (const QString &m : model.messages)
        if (m.contains(QStringLiteral("Številka napake")))
            return fail("words", step.encode(), QStringLiteral("a refusal in words"), m.left(300));

    // access: the snapshot of what the limited user may not change.
    if (st.snapshotTaken) {
        ++checks;
        QStringList own = st.snapshotCentres;
        // The user's own centre renamed stays the user's.
        if (step.act == Act::Edit && step.column == 0 && own.contains(model.editedCode))
            own << model.typed;
        const auto now = st.takeSnapshot(own);
        std::set<QString> keys;
        for (const std::map<QString, QStringList> *side : {&std::as_const(st.snapshot), &now})
            for (const auto &[key, rows] : *side)
                keys.insert(key);
        for (const QString &key : keys) {
            const auto was = st.snapshot.find(key);
            const QStringList rows = was == st.snapshot.end() ? QStringList() : was->second;
            const auto it = now.find(key);
            const QStringList after = it == now.end() ? QStringList() : it->second;
            if (after == rows)
                continue;
            QString gone, added;
            for (const QString &r : rows)
                if (!after.contains(r)) {
                    gone = r;
                    break;
                }
            for (const QString &r : after)
                if (!rows.contains(r)) {
                    added = r;
                    break;
                }
            return fail("access", key + QStringLiteral(" (user ") + st.snapshotUser + QStringLiteral(", ") + st.snapshotCondition + ')',
                        QStringLiteral("%1 rows; first row changed: %2").arg(rows.size()).arg(gone),
                        QStringLiteral("%1 rows; in its place: %2").arg(after.size()).arg(added));
        }
    }

    // money.stored: every month the step wrote (or whose record it rewrote), against the ledger of
    // the days the month records it holds; a month without a record (a database of the earlier
    // version) against the days the step asked for, or those it was last built for.
    const auto digests = st.monthDigests();
    const auto recorded = st.recordedDays();
    QDate from, to;
    if (model.shown) {
        from = model.shown->od;
        to = model.shown->dd;
    } else if (step.act == Act::Build || step.act == Act::Allocate) {
        from = readTyped(step.od).value_or(QDate());
        to = readTyped(step.dd).value_or(QDate());
    }
    for (const auto &[m, digest] : digests) {
        const auto old = st.monthDigest.find(m);
        const auto record = recorded.find(m);
        const auto recordWas = st.recordBefore.find(m);
        const bool recordChanged = record != recorded.end() &&
                                   (recordWas == st.recordBefore.end() || recordWas->second != record->second);
        if (old != st.monthDigest.end() && old->second == digest && !recordChanged)
            continue;
        // A code-list step builds nothing: a month it changed holds what it held before, with the
        // code renamed. A month built before later postings of its days stays as out of date as
        // it was (its record tells every reader so), not the ledger as it is now.
        if ((step.act == Act::Edit || step.act == Act::Delete) && !recordChanged && old != st.monthDigest.end()) {
            ++checks;
            QString e, x;
            const Figures was = renamedFigures(st.monthFigures[m], st.in.folder(), step, st.codeBefore, model.typed);
            if (!difference(was, st.stored(QStringLiteral("OBOL_KUMULATIVNI WHERE MESEC='%1'").arg(m)), &e, &x).isEmpty())
                return fail("money.stored", QStringLiteral("OBOL_KUMULATIVNI %1, its figures before the step renamed").arg(m), e, x);
            continue;
        }
        const QDate first = QDate::fromString(m + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
        const QDate last = first.addDays(first.daysInMonth() - 1);
        QDate a = first, b = last;
        if (record != recorded.end()) {
            std::tie(a, b) = record->second;
            ++checks;
            if (!a.isValid() || !b.isValid() || a > b || a < first || b > last)
                return fail("money.stored", QStringLiteral("OBOL_MESECI %1").arg(m),
                            QStringLiteral("days of the month %1-%2").arg(dmy(first), dmy(last)),
                            QStringLiteral("the days %1-%2").arg(a.isValid() ? dmy(a) : QStringLiteral("?"),
                                                                 b.isValid() ? dmy(b) : QStringLiteral("?")));
        } else if (from.isValid() && to.isValid() && from <= last && to >= first) {
            a = std::max(from, first);
            b = std::min(to, last);
        } else if (step.act != Act::Build && step.act != Act::Allocate && model.monthDays.count(m)) {
            // A step that builds nothing (a code renamed in the stored months) keeps their days.
            std::tie(a, b) = model.monthDays[m];
        }
        model.monthDays[m] = {a, b};
        ++checks;
        QString e, x;
        if (!difference(st.ledger(a, b, true), st.stored(QStringLiteral("OBOL_KUMULATIVNI WHERE MESEC='%1'").arg(m)), &e, &x).isEmpty())
            return fail("money.stored", QStringLiteral("OBOL_KUMULATIVNI %1, days %2-%3").arg(m, dmy(a), dmy(b)), e, x);
    }
    for (auto it = model.monthDays.begin(); it != model.monthDays.end();)
        it = digests.count(it->first) ? std::next(it) : model.monthDays.erase(it);

    // typing: a window shows a statement only of days that were typed in full (or that its
    // boxes held before).
    if (model.shown && model.shown->emptied.isEmpty() && (step.act == Act::Build || step.act == Act::Allocate)) {
        ++checks;
        for (const QDate &d : {model.shown->od, model.shown->dd})
            if (!model.allowedDays.count(d) || d.year() < 1990)
                return fail("typing", (model.shown->cumulative ? QStringLiteral("cumulative") : QStringLiteral("period")) +
                                          QStringLiteral(" window"),
                            QStringLiteral("a statement of typed days: ") + step.od + QStringLiteral(" - ") + step.dd,
                            QStringLiteral("a statement of %1-%2").arg(dmy(model.shown->od), dmy(model.shown->dd)));
    }

    // money.read: what a window shows for its days is the ledger of those days.
    bool figuresShown = false;
    if (model.shown) {
        ++checks;
        const auto &sh = *model.shown;
        QString source;
        // Months (or the period table) not built are told by the window, which then shows
        // nothing of them as figures.
        QStringList unbuilt;
        if (sh.cumulative) {
            for (QDate m(sh.od.year(), sh.od.month(), 1); m <= sh.dd; m = m.addMonths(1))
                if (!digests.count(month(m)))
                    unbuilt << month(m);
        } else if (!st.periodTables().contains(QStringLiteral("Obol_%1_%2").arg(sh.od.toString(QStringLiteral("ddMMyyyy")),
                                                                              sh.dd.toString(QStringLiteral("ddMMyyyy"))))) {
            unbuilt << QStringLiteral("Obol_") + sh.od.toString(QStringLiteral("ddMMyyyy"));
        }
        // A window that keeps the statement it showed (a later request refused) still shows it
        // under the words it was shown with.
        QString said = model.messages.join(' ');
        // The statement the cumulative window proposes at its first showing opens without a word
        // of the months it lacks (nobody asked for it; a user who may not build is told when he
        // asks for it), and shows nothing of them as figures.
        bool proposed = sh.proposed && sh.cumulative;
        if (st.lastShown && st.lastShown->cumulative == sh.cumulative && st.lastShown->od == sh.od &&
            st.lastShown->dd == sh.dd && st.lastShown->grid == sh.grid) {
            said += QLatin1Char(' ') + st.lastShownSaid;
            proposed = proposed || st.lastShownProposed;
        }
        st.lastShown = sh;
        st.lastShownSaid = said;
        st.lastShownProposed = proposed;
        const bool told = said.contains(QStringLiteral("NI KREIRAN")) || proposed;
        // A grid left empty shows no figures of the days to be mistaken for them.
        bool figures = false;
        for (int r = 1; r < sh.grid.size() && !figures; ++r) {
            const QStringList cells = sh.grid[r].split(QLatin1Char('\t'));
            for (int c = 2; c < cells.size() && !figures; ++c)
                figures = gridCents(cells[c]).value_or(0) != 0;
        }
        // A statement stored before the ledger or the direct postings of its days changed (or for
        // other days) is refused in words to a user who may not build it anew; the window then
        // shows none of its figures.
        const bool outOfDateTold = said.contains(QStringLiteral("ne kaže več pravih zneskov")) ||
                                   said.contains(QStringLiteral("NI KREIRAN ZA POTREBNE DNEVE"));
        if (unbuilt.isEmpty() && outOfDateTold && !figures) {
            unbuilt << QStringLiteral("out of date");
        } else if (!unbuilt.isEmpty() && (told || !figures)) {
            // nothing shown as figures
        } else if (!unbuilt.isEmpty()) {
            return fail("money.read", QStringLiteral("window %1-%2").arg(dmy(sh.od), dmy(sh.dd)),
                        QStringLiteral("the statement built, or the words that it is not"),
                        QStringLiteral("not built, nothing said: ") + unbuilt.join(' ') +
                            (model.messages.isEmpty() ? QString()
                                                      : QStringLiteral(" (the words shown: ") +
                                                            model.messages.join(QStringLiteral(" / ")) + QLatin1Char(')')));
        } else if (sh.cumulative) {
            source = QStringLiteral("OBOL_KUMULATIVNI WHERE MESEC BETWEEN '%1' AND '%2'").arg(month(sh.od), month(sh.dd));
            // The months it reads cover the days shown, no more and no fewer.
            for (QDate m(sh.od.year(), sh.od.month(), 1); m <= sh.dd; m = m.addMonths(1)) {
                const QString key = month(m);
                if (!digests.count(key))
                    continue;
                const QDate last = m.addDays(m.daysInMonth() - 1);
                // The days the month records (judged by money.stored above), else those it was built for.
                const auto have = recorded.count(key)         ? recorded.at(key)
                                  : model.monthDays.count(key) ? model.monthDays[key]
                                                               : std::pair<QDate, QDate>{m, last};
                const std::pair<QDate, QDate> want{std::max(sh.od, m), std::min(sh.dd, last)};
                if (have != want)
                    return fail("money.read",
                                QStringLiteral("cumulative window %1-%2, month %3").arg(dmy(sh.od), dmy(sh.dd), key),
                                QStringLiteral("the days %1-%2").arg(dmy(want.first), dmy(want.second)),
                                QStringLiteral("the month stored for %1-%2").arg(dmy(have.first), dmy(have.second)));
            }
        } else {
            source = QStringLiteral("\"Obol_%1_%2\"").arg(sh.od.toString(QStringLiteral("ddMMyyyy")),
                                                           sh.dd.toString(QStringLiteral("ddMMyyyy")));
        }
        figuresShown = unbuilt.isEmpty();
        QString e, x;
        if (unbuilt.isEmpty() && !difference(st.ledger(sh.od, sh.dd, sh.cumulative), st.stored(source), &e, &x).isEmpty())
            return fail("money.read", (sh.cumulative ? QStringLiteral("cumulative") : QStringLiteral("period")) +
                                          QStringLiteral(" window %1-%2").arg(dmy(sh.od), dmy(sh.dd)),
                        e, x);
    }

    // access.shown: what a limited user is shown is what the director is shown on the firm
    // copied to the user's centres.
    if (figuresShown && !model.condition.isEmpty() && model.shown->emptied.isEmpty()) {
        QString e, x;
        if (const auto differs = projectionDifference(st.in.folder(), model.condition, *model.shown, &e, &x)) {
            ++checks;
            if (!differs->isEmpty())
                return fail("access.shown",
                            QStringLiteral("%1 window %2-%3 (user %4, %5)")
                                .arg(model.shown->cumulative ? QStringLiteral("cumulative") : QStringLiteral("period"),
                                     dmy(model.shown->od), dmy(model.shown->dd), model.user, model.condition),
                            QStringLiteral("the director's figures on the copy of the user's centres") +
                                (differs->contains(QStringLiteral("window")) ? QStringLiteral(" in the director's window: ")
                                                                             : QStringLiteral(": ")) +
                                e,
                            x);
        }
    }

    // output: the statement shown and what it was transferred into.
    if (model.shown) {
        const QStringList kinds = Sql(st.in.file("GK.MDB")).rows(QStringLiteral("SELECT trim(vsp) FROM OBOLVSP"));
        if (auto f = statementOutput(*model.shown, !model.condition.isEmpty(), !model.messages.isEmpty(), kinds, checks))
            return f;
    }

    // money.overlap and money.closed: the allocations in `obol` by origin and days.
    {
        Sql db(st.in.file("ZEV.MDB"));
        db.attach(st.in.file("GK.MDB"), "g");
        struct Allocation {
            QString origin;
            QDate od, dd;
            QStringList closed;
            QStringList keyGroups; // closed by a key group's row of the utility run
            QString lastRow;       // the rowid of its last row in `obol`
        };
        std::vector<Allocation> all;
        // An own database of the earlier version keeps no days on the rows (until a run adds
        // the columns): a row stands for the days of its month up to its date.
        const QStringList obolColumns = db.columns(QStringLiteral("obol"));
        const bool days = obolColumns.contains(QStringLiteral("DelitevOd"), Qt::CaseInsensitive) &&
                          obolColumns.contains(QStringLiteral("DelitevDo"), Qt::CaseInsensitive);
        for (const QString &r : db.rows(QStringLiteral(
                 "SELECT izvor, coalesce(substr(%1,1,10), substr(Datum,1,8) || '01'), "
                 "coalesce(substr(%2,1,10), substr(Datum,1,10)), "
                 "group_concat(DISTINCT CASE WHEN v.PO = 'P' THEN trim(o.Strm) END), "
                 "group_concat(DISTINCT CASE WHEN v.PO = 'P' AND o.Opis = 'REŽIJSKI PRIH (K)' THEN trim(o.Strm) END), "
                 "max(o.rowid) "
                 "FROM obol o LEFT JOIN g.OBOLVSP v ON v.vsp = o.VS WHERE izvor IS NOT NULL GROUP BY 1, 2, 3")
                                            .arg(days ? QStringLiteral("DelitevOd") : QStringLiteral("NULL"),
                                                 days ? QStringLiteral("DelitevDo") : QStringLiteral("NULL")))) {
            const QStringList c = r.split('|');
            all.push_back({c[0], QDate::fromString(c[1], Qt::ISODate), QDate::fromString(c[2], Qt::ISODate),
                           c[3] == QLatin1String("NULL") ? QStringList() : c[3].split(','),
                           c[4] == QLatin1String("NULL") ? QStringList() : c[4].split(','), c[5]});
        }
        for (size_t i = 0; i < all.size(); ++i) {
            for (size_t j = i + 1; j < all.size(); ++j) {
                ++checks;
                const auto &a = all[i], &b = all[j];
                if (!(a.od <= b.dd && b.od <= a.dd))
                    continue;
                for (const QString &c : a.closed)
                    if (b.closed.contains(c))
                        return fail("money.overlap", QStringLiteral("centre %1").arg(c),
                                    QStringLiteral("one allocation closes it on a day"),
                                    QStringLiteral("%1 %2-%3 and %4 %5-%6")
                                        .arg(a.origin, dmy(a.od), dmy(a.dd), b.origin, dmy(b.od), dmy(b.dd)));
            }
        }
        for (const auto &a : all) {
            // A direct posting dated in its days and booked after it leaves the allocation out of
            // date: the centre shows the posting as not yet allocated, a true figure, until the
            // run is made again.
            if (!db.rows(QStringLiteral("SELECT 1 FROM obol WHERE coalesce(trim(izvor), '') = '' AND rowid > %1 AND "
                                        "substr(Datum,1,10) BETWEEN '%2' AND '%3' LIMIT 1")
                             .arg(a.lastRow, a.od.toString(Qt::ISODate), a.dd.toString(Qt::ISODate)))
                     .isEmpty())
                continue;
            for (const QString &c : a.closed) {
                // A key group closes what its keys hand on: keys that do not add up leave the rest
                // on the centre, which the run names and asks about first ("Ključi delitve se ne izidejo").
                if (a.keyGroups.contains(c))
                    continue;
                ++checks;
                // Closed over the statement it ran on: the cumulative one (with the small
                // inventory) or the period one (without).
                long long net = 0, netPeriod = 0;
                Sql k(st.in.file("GK.MDB"));
                std::map<QString, QString> po;
                for (const QString &r : k.rows(QStringLiteral("SELECT trim(vsp), PO FROM OBOLVSP")))
                    po[r.section('|', 0, 0)] = r.section('|', 1, 1);
                for (const auto &[key, v] : st.ledger(a.od, a.dd, true, c))
                    net += po[key.section('|', 0, 0)] == QLatin1String("P") ? -v : v;
                for (const auto &[key, v] : st.ledger(a.od, a.dd, false, c))
                    netPeriod += po[key.section('|', 0, 0)] == QLatin1String("P") ? -v : v;
                if (net != 0 && netPeriod != 0)
                    return fail("money.closed",
                                QStringLiteral("centre %1, allocation %2 %3-%4").arg(c, a.origin, dmy(a.od), dmy(a.dd)),
                                QStringLiteral("costs - revenues 0.00"), QString::number(net / 100.0, 'f', 2));
            }
        }
    }

    // typing: a direct posting typed and confirmed is stored as typed, one dropped is not stored,
    // and nothing else is.
    if (step.act == Act::Post && !model.posted.isEmpty()) {
        ++checks;
        const QStringList added = Sql(st.in.file("ZEV.MDB"))
                                      .rows(QStringLiteral("SELECT substr(Datum, 1, 10) || '|' || trim(coalesce(Strm, '')) || '|' || "
                                                           "trim(coalesce(VS, '')) || '|' || CAST(round(Znesek * 100) AS INTEGER) "
                                                           "FROM obol WHERE rowid > %1")
                                                .arg(st.lastPosting));
        const bool readable = !model.posted.startsWith(QLatin1Char('|'));
        const bool told = !model.messages.isEmpty();
        const QStringList want = model.postConfirmed && readable ? QStringList{model.posted} : QStringList{};
        // "Ne" to the question before a new row keeps the refused row of an earlier attempt: the
        // step's keys go on into it from its current cell, and Down writes what its cells then
        // hold. The step typed no posting of its own: at most that one row is stored (its date
        // and codes are judged below and by references and access).
        const bool keptEarlierRow =
            !step.yes && model.messages.join(QLatin1Char(' ')).contains(QStringLiteral("Začnem novo vrstico brez nje?"));
        if (keptEarlierRow && added.size() > 1)
            return fail("typing", QStringLiteral("ZEV.MDB obol, a direct posting ") + step.od + QLatin1Char(' ') + step.text,
                        QStringLiteral("at most the row kept"), QStringLiteral("new rows: ") + added.join(QStringLiteral(" / ")));
        if (!keptEarlierRow && added != want && !(told && added.isEmpty()))
            return fail("typing", QStringLiteral("ZEV.MDB obol, a direct posting ") + step.od + QLatin1Char(' ') + step.text,
                        want.isEmpty() ? QStringLiteral("no new row") : QStringLiteral("the row typed: ") + want.join(' '),
                        QStringLiteral("new rows: ") + added.join(QStringLiteral(" / ")) +
                            (told ? QStringLiteral(" (the words shown: ") + model.messages.join(QStringLiteral(" / ")) + QLatin1Char(')')
                                  : QString()));
    }

    // typing: the plan is the workbook's after an import the program confirmed ("Letni plan je
    // uvožen"), else as it was (the question answered Ne, the workbook refused, the user not
    // allowed); never a mixture.
    if (step.act == Act::Import) {
        ++checks;
        const QStringList now = planRows(st.in.folder());
        const bool confirmed = model.messages.join(QLatin1Char(' ')).contains(QStringLiteral("Letni plan je uvožen"));
        const QStringList want = confirmed ? model.importRows : st.planBefore;
        if (now != want) {
            QStringList missing, extra;
            for (const QString &r : want)
                if (!now.contains(r))
                    missing << r;
            for (const QString &r : now)
                if (!want.contains(r))
                    extra << r;
            return fail("typing", QStringLiteral("ZEV.MDB plan, Uvozi iz excela"),
                        (confirmed ? QStringLiteral("the workbook's %1 rows") : QStringLiteral("the plan as it was, %1 rows")).arg(want.size()) +
                            (missing.isEmpty() ? QString() : QStringLiteral(", among them ") + missing.mid(0, 3).join(' ')),
                        QStringLiteral("%1 rows").arg(now.size()) +
                            (extra.isEmpty() ? QString() : QStringLiteral(", among them ") + extra.mid(0, 3).join(' ')) +
                            (model.messages.isEmpty() ? QString()
                                                      : QStringLiteral(" (the words shown: ") + model.messages.join(QStringLiteral(" / ")) + QLatin1Char(')')));
        }
    }

    // output: a graph's points are the figures of the table that shows them: the chart's values
    // (in thousands when its axis says so) add up to the table's SKUPAJ, and each SKUPAJ is the
    // sum of its column.
    if (step.act == Act::Graph && !model.graphTable.isEmpty()) {
        ++checks;
        if (auto f = graphAgainstTable(model, step))
            return f;
    }

    // output: the indicators' printed page holds every figure the window shows, in its order.
    if (step.act == Act::Indicators && !model.indicatorRows.isEmpty()) {
        ++checks;
        if (model.indicatorsPrinted.isEmpty() && model.messages.isEmpty())
            return fail("output", QStringLiteral("Kazalniki poslovanja, Tiskanje"), QStringLiteral("a printed page, or the words why not"),
                        QStringLiteral("nothing printed"));
        qsizetype at = 0;
        for (const QString &row : model.indicatorRows) {
            if (model.indicatorsPrinted.isEmpty())
                break;
            const QStringList cells = row.split(QLatin1Char('|'));
            for (int c = 1; c < cells.size(); ++c) {
                if (cells[c].isEmpty())
                    continue;
                const qsizetype found = model.indicatorsPrinted.indexOf(cells[c], at);
                if (found < 0)
                    return fail("output", QStringLiteral("Kazalniki poslovanja, the printed page, AOP %1").arg(cells[0]),
                                QStringLiteral("the figure %1 on the page after those before it").arg(cells[c]),
                                QStringLiteral("not there: ") + model.indicatorsPrinted.mid(at, 300).simplified());
                at = found + cells[c].size();
            }
        }
    }

    // output: a balance form's printed page holds every amount above 0 its computation stored
    // (a limited user's form is computed for the user's centres apart from the stored one).
    if (step.act == Act::Forms && !model.formAmounts.isEmpty() && model.condition.isEmpty()) {
        ++checks;
        if (model.formPrinted.isEmpty() && model.messages.isEmpty())
            return fail("output", QStringLiteral("Izpis bilančnih obrazcev, ") + step.encode(),
                        QStringLiteral("a printed page, or the words why not"), QStringLiteral("nothing printed"));
        for (const QString &a : model.formAmounts) {
            if (model.formPrinted.isEmpty())
                break;
            if (!model.formPrinted.contains(a.section(QLatin1Char('|'), 1)))
                return fail("output", QStringLiteral("Izpis bilančnih obrazcev, ") + step.encode() + QStringLiteral(", AOP ") + a.section(QLatin1Char('|'), 0, 0),
                            QStringLiteral("the amount %1 on the page").arg(a.section(QLatin1Char('|'), 1)),
                            QStringLiteral("not there: ") + model.formPrinted.left(300).simplified());
        }
    }

    // typing: a row of an editor.
    if (const RowEditor *e = step.act == Act::Row && model.rowReached ? rowEditor(step.window) : nullptr) {
        ++checks;
        if (auto f = editorRowStep(*e, st.rowsBefore, rowImages(st.in.folder(), *e), step, model))
            return f;
    }

    // A code list's cell (typing) and the cells that refer to its code (references).
    if (const CodeList *list = (step.act == Act::Edit || step.act == Act::Delete) && !model.editedCode.isEmpty()
                                   ? codeList(step.window)
                                   : nullptr) {
        if (auto f = codeListStep(st.in.folder(), st.textBefore, st.codeCells, *list, step, model, checks))
            return f;
    }

    // references: every code a column names is in its list.
    for (const Reference &r : kReferences) {
        ++checks;
        Sql db(st.in.file(r.file));
        db.attach(st.in.file(r.listFile), "l");
        const QStringList dangling = db.rows(
            QStringLiteral("SELECT DISTINCT trim(\"%2\") FROM \"%1\" WHERE trim(coalesce(\"%2\", '')) NOT IN ('', %5) AND trim(\"%2\") NOT IN "
                           "(SELECT trim(\"%4\") FROM l.\"%3\" WHERE \"%4\" IS NOT NULL) LIMIT 3")
                .arg(QLatin1String(r.table), QLatin1String(r.column), QLatin1String(r.list), QLatin1String(r.code),
                     QLatin1String(r.notCodes)));
        if (!dangling.isEmpty())
            return fail("references", QStringLiteral("%1 %2.%3").arg(QLatin1String(r.file), QLatin1String(r.table), QLatin1String(r.column)),
                        QStringLiteral("every value in %1.%2").arg(QLatin1String(r.list), QLatin1String(r.code)),
                        QStringLiteral("not there: ") + dangling.join(QStringLiteral(", ")));
    }

    // typing: period tables only of typed days with years in full; stored dates of plausible years.
    static const QRegularExpression name(QStringLiteral("^Obol_(\\d{8})_(\\d{8})$"));
    for (const QString &t : st.periodTables()) {
        const auto m = name.match(t);
        if (!m.hasMatch())
            continue;
        ++checks;
        const QDate a = QDate::fromString(m.captured(1), QStringLiteral("ddMMyyyy"));
        const QDate b = QDate::fromString(m.captured(2), QStringLiteral("ddMMyyyy"));
        if (!a.isValid() || !b.isValid() || a.year() < 1990 || b.year() > kWalkYear + 5)
            return fail("typing", t, QStringLiteral("days of a year typed in full"), t);
        if (!model.tablesBefore.count(t) && (step.act == Act::Build || step.act == Act::Allocate) &&
            (!model.allowedDays.count(a) || !model.allowedDays.count(b)))
            return fail("typing", t, QStringLiteral("a statement of typed days: ") + step.od + QStringLiteral(" - ") + step.dd,
                        QStringLiteral("a statement of %1-%2").arg(dmy(a), dmy(b)));
    }
    {
        ++checks;
        Sql db(st.in.file("ZEV.MDB"));
        const QStringList odd = db.rows(QStringLiteral(
            "SELECT Datum FROM obol WHERE Datum IS NOT NULL AND (substr(Datum,1,4) < '1990' OR substr(Datum,1,4) > '%1') LIMIT 3")
                                             .arg(kWalkYear + 5));
        if (!odd.isEmpty())
            return fail("typing", QStringLiteral("ZEV.MDB obol.Datum"), QStringLiteral("years typed in full"), odd.join(", "));
    }
    return std::nullopt;
}

} // namespace walk

namespace walk {
namespace {

std::optional<Failure> codeListStep(const QString &folder, const QString &textBefore, const std::map<QString, QString> &codeCells,
                                    const CodeList &list, const Step &step, const Model &model, long &checks)
{
    const QString code = model.editedCode;
    const QString where = QStringLiteral("%1 %2.%3 %4").arg(QLatin1String(list.file), QLatin1String(list.table),
                                                           QLatin1String(step.column == 1 && step.act == Act::Edit ? list.text : list.key), code);
    const bool confirmed = step.act == Act::Edit && step.cell != CellLeave::Escape;
    const bool told = !model.messages.isEmpty();
    const QString said = told ? QStringLiteral(" (the words shown: ") + model.messages.join(QStringLiteral(" / ")) + QLatin1Char(')')
                              : QString();
    if (step.act == Act::Edit && step.column == 1) {
        ++checks;
        const QString now = textOf(folder, list, code);
        if (confirmed && !told && now != model.typed)
            return Failure{QStringLiteral("typing"), where, QStringLiteral("the description typed: ") + model.typed,
                           QStringLiteral("stored: ") + now};
        if ((!confirmed && now != textBefore) || (now != textBefore && now != model.typed))
            return Failure{QStringLiteral("typing"), where,
                           QStringLiteral("the description as it was: ") + textBefore +
                               (confirmed ? QStringLiteral(" or the one typed: ") + model.typed : QString()),
                           QStringLiteral("stored: ") + now + said};
        return std::nullopt;
    }
    const QStringList codes = codesOf(folder, list);
    QString current = code; // the code the row has now
    if (!codes.contains(code))
        current = step.act == Act::Edit && codes.contains(model.typed) ? model.typed : QString();
    if (step.act == Act::Edit) {
        ++checks;
        if (current.isEmpty())
            return Failure{QStringLiteral("typing"), where, QStringLiteral("the code renamed to ") + model.typed + QStringLiteral(" or kept"),
                           QStringLiteral("neither is in the list") + said};
        if (confirmed && !told && current != model.typed)
            return Failure{QStringLiteral("typing"), where, QStringLiteral("the code typed: ") + model.typed,
                           QStringLiteral("the list holds ") + current};
        if (!confirmed && current != code)
            return Failure{QStringLiteral("typing"), where, QStringLiteral("the code as it was (Esc)"),
                           QStringLiteral("the list holds ") + current};
    }
    for (const auto &[place, was] : codeCells) {
        ++checks;
        const QString now = valueAt(folder, place);
        // A row deleted with the code's row (none should be) shows as an empty cell.
        if (current.isEmpty() ? now == was : (now != current && !(now.isEmpty() && step.act == Act::Delete)))
            return Failure{QStringLiteral("references"), place,
                           current.isEmpty() ? QStringLiteral("no cell naming the deleted code ") + code
                                             : QStringLiteral("the code the list has now: ") + current,
                           QStringLiteral("holds ") + now + said};
    }
    if (current != code) {
        // Nothing anywhere names a code the list no longer has.
        ++checks;
        const auto left = cellsHolding(folder, list, code);
        if (!left.empty())
            return Failure{QStringLiteral("references"), left.begin()->first,
                           QStringLiteral("no cell naming the %1 code %2").arg(current.isEmpty() ? QStringLiteral("deleted") : QStringLiteral("renamed"), code),
                           QStringLiteral("%1 cells still name it").arg(left.size())};
    }
    return std::nullopt;
}

} // namespace
} // namespace walk

namespace walk {
namespace {

std::optional<Failure> editorRowStep(const RowEditor &e, const QStringList &before, const QStringList &now, const Step &step,
                                     const Model &model)
{
    QStringList gone = before, added;
    for (const QString &r : now)
        if (!gone.removeOne(r))
            added << r;
    const bool unchanged = gone.isEmpty() && added.isEmpty();
    const QString said = model.messages.join(QStringLiteral(" / "));
    const bool told = step.op == RowOp::Remove
                          ? said.contains(QStringLiteral("Opozorilo:")) || said.contains(QStringLiteral("Napaka:"))
                          : !model.messages.isEmpty();
    // What a typed cell is stored as: an amount in cents, any other text as typed.
    auto stored = [&e](int field, const QString &typed) {
        if (e.image.value(field).contains(QLatin1String("Znesek")))
            return QString::number(std::llround(QString(typed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() * 100));
        return typed.trimmed();
    };
    auto holdsTyped = [&](const QString &image) {
        const QStringList f = image.split(QLatin1Char('|'));
        for (int i = 0; i < model.rowTyped.fields.size(); ++i)
            if (f.value(model.rowTyped.fields[i]) != stored(model.rowTyped.fields[i], model.rowTyped.cells.value(i)))
                return false;
        return true;
    };
    // "Brisanje" answered Ne keeps the row only when it asked; one that asks nothing deletes
    // (whatever else was said or asked during the step: a window kept open may refuse its typed
    // date, the filter dialog may ask to mend its filter).
    const bool confirmed = model.rowConfirmed || (step.op == RowOp::Remove && !model.rowAsked);
    bool ok = unchanged && (!confirmed || told);
    QString want;
    if (!confirmed) {
        want = QStringLiteral("every row as it was");
    } else if (step.op == RowOp::Remove) {
        want = QStringLiteral("one row fewer, the others as they were");
        ok = ok || (gone.size() == 1 && added.isEmpty());
    } else if (step.op == RowOp::Add) {
        want = QStringLiteral("one row more holding ") + model.rowTyped.cells.join(QLatin1Char(' '));
        ok = ok || (gone.isEmpty() && added.size() == 1 && holdsTyped(added[0]));
    } else {
        want = QStringLiteral("one row with %1 typed over its field, the others as they were").arg(step.text);
        bool sameRow = gone.size() == 1 && added.size() == 1;
        if (sameRow) {
            const QStringList a = gone[0].split(QLatin1Char('|')), b = added[0].split(QLatin1Char('|'));
            for (int i = 0; i < a.size(); ++i)
                sameRow = sameRow && (i == e.changeField || a[i] == b.value(i));
        }
        // The value typed may be the one the row held.
        bool typedThere = false;
        for (const QString &r : now)
            typedThere = typedThere || holdsTyped(r);
        ok = ok || (sameRow && holdsTyped(added[0])) || (unchanged && typedThere);
    }
    if (ok)
        return std::nullopt;
    return Failure{QStringLiteral("typing"), QStringLiteral("%1 %2, %3").arg(QLatin1String(e.file), QLatin1String(e.table), step.encode()), want,
                   QStringLiteral("rows gone: %1; rows new: %2").arg(gone.mid(0, 2).join(QStringLiteral(" / ")), added.mid(0, 2).join(QStringLiteral(" / "))) +
                       (said.isEmpty() ? QString() : QStringLiteral(" (the words shown: ") + said.left(400) + QLatin1Char(')'))};
}

} // namespace
} // namespace walk

namespace walk {
namespace {

std::optional<Failure> graphAgainstTable(const Model &model, const Step &step)
{
    const QString where = QStringLiteral("the graphs window, ") + step.encode();
    // The table: a line a row of the legend, one or two amount columns, the last line SKUPAJ.
    const QStringList &t = model.graphTable;
    int totalRow = -1;
    for (int r = 1; r < t.size(); ++r)
        if (t[r].split(QLatin1Char('\t')).value(1).trimmed() == QLatin1String("SKUPAJ"))
            totalRow = r;
    if (totalRow < 0)
        return Failure{QStringLiteral("output"), where, QStringLiteral("a line SKUPAJ in the data table"), t.join(QStringLiteral(" / ")).left(300)};
    const int columns = int(t.value(0).split(QLatin1Char('\t')).size());
    long long tableSum = 0;
    for (int c = 2; c < columns; ++c) {
        long long sum = 0;
        for (int r = 1; r < totalRow; ++r)
            sum += gridCents(t[r].split(QLatin1Char('\t')).value(c)).value_or(0);
        const long long total = gridCents(t[totalRow].split(QLatin1Char('\t')).value(c)).value_or(0);
        if (sum != total)
            return Failure{QStringLiteral("output"), where + QStringLiteral(", data table column %1").arg(c),
                           QStringLiteral("SKUPAJ the sum of its column: %1").arg(sum / 100.0, 0, 'f', 2),
                           QStringLiteral("SKUPAJ %1").arg(t[totalRow].split(QLatin1Char('\t')).value(c).trimmed())};
        tableSum += total;
    }
    // The chart: every value, in thousands when the axis says so.
    const bool thousands = model.graphAxis.contains(QStringLiteral("1000"));
    double chartSum = 0;
    for (const QString &p : model.graphPoints)
        chartSum += p.section(QLatin1Char('|'), 2, 2).toDouble();
    const long long chartCents = std::llround(chartSum * (thousands ? 100000.0 : 100.0));
    // A value in thousands carries the amount to its last cent only within the double's
    // precision: a cent a point is allowed, no more.
    if (std::llabs(chartCents - tableSum) > qMax<long long>(1, model.graphPoints.size()))
        return Failure{QStringLiteral("output"), where,
                       QStringLiteral("the chart's points adding up to the table's SKUPAJ %1").arg(tableSum / 100.0, 0, 'f', 2),
                       QStringLiteral("the chart's points add up to %1%2").arg(chartCents / 100.0, 0, 'f', 2).arg(thousands ? QStringLiteral(" (in thousands)") : QString())};
    return std::nullopt;
}

} // namespace
} // namespace walk
