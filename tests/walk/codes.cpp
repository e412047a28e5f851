// The code lists a walk edits, renames and deletes in, and every cell of the installation that
// holds a code, found by its value alone (every text cell of every database file and every key
// of the program's settings files), not from the program's catalogue.
#include "walk_p.h"

#include "support/sqlitescan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace walk {

// Each function that deals with a code list gets a CodeList entry naming the file, table, key
// column and text column, and builds plain SQL from it. codesOf supplies the trimmed, sorted codes
// from which the others pick a row, find group heads or judge a column. cellsHolding names each
// place as file|table|column|rowid, or file|section|key| for a settings file, and valueAt splits
// such a name to read what stands there now. The plan functions give sorted centre|kind|cents
// lines. No codes or cells are kept between calls, so each call sees the folder as it is then.
const std::vector<CodeList> &codeLists()
{
    // cellsHolding matches the last field against file|table|column, ignoring case. For sifVSP it
    // leaves out GK.MDB|OBOLVSP2|vsp, for example.
    static const std::vector<CodeList> lists = {
        // Accounts and partners are codes of other lists: an account's or a partner's number
        // equal to a code is no reference.
        {"sifNAL", "TOLSIF.MDB", "NALOGI", "nalog", "opis", "^[^|]*\\|[^|]*\\|(konto|idepa)$"},
        {"sifVSP", "GK.MDB", "OBOLVSP", "vsp", "Opis",
         "^(ZEV\\d\\.MDB\\|.*|[^|]*\\|OBOLVSP\\d?\\|.*|TOLSIF\\.MDB\\|KONTI\\|OBOL\\d|[^|]*\\|[^|]*\\|(konto|idepa))$"},
    };
    return lists;
}

// The pointer leads into the static list and stays valid; an unknown window gives nullptr.
// planWorkbookRows dereferences the answer for sifNAL directly, so that entry has to stay.
const CodeList *codeList(const QString &window)
{
    for (const CodeList &l : codeLists())
        if (window == QLatin1String(l.window))
            return &l;
    return nullptr;
}

QStringList codesOf(const QString &folder, const CodeList &list)
{
    // NULL and blank keys are dropped, and the fixed order lets the same row number pick the same
    // code as long as the list is unchanged.
    return Sql(QDir(folder).filePath(QLatin1String(list.file)))
        .rows(QStringLiteral("SELECT trim(\"%1\") FROM \"%2\" WHERE trim(coalesce(\"%1\", '')) <> '' ORDER BY 1")
                  .arg(QLatin1String(list.key), QLatin1String(list.table)));
}

QStringList leafCodesOf(const QString &folder, const CodeList &list)
{
    const QStringList codes = codesOf(folder, list);
    QStringList out;
    for (const QString &c : codes) {
        bool head = false;
        // A code that begins another code is a group head: of 1, 11, 11001 and 42001 only 11001
        // and 42001 are leaves. Equal codes don't make each other heads.
        for (const QString &other : codes)
            head = head || (other != c && other.startsWith(c));
        if (!head)
            out << c;
    }
    return out;
}

QString codeAt(const QString &folder, const CodeList &list, int row)
{
    const QStringList codes = codesOf(folder, list);
    // The row wraps round the list, so row 9 of 7 codes takes index 2. It must not be negative.
    return codes.isEmpty() ? QString() : codes[row % codes.size()];
}

QString textOf(const QString &folder, const CodeList &list, const QString &code)
{
    // An apostrophe is doubled to stay inside the literal. No matching row gives an empty string,
    // just as an empty text does.
    return Sql(QDir(folder).filePath(QLatin1String(list.file)))
        .rows(QStringLiteral("SELECT coalesce(\"%1\", '') FROM \"%2\" WHERE trim(\"%3\") = '%4'")
                  .arg(QLatin1String(list.text), QLatin1String(list.table), QLatin1String(list.key),
                       QString(code).replace(QLatin1Char('\''), QStringLiteral("''"))))
        .value(0);
}

QString renamedCode(const QString &folder, const CodeList &list, const QString &code, const QString &suffix)
{
    // Within its group: the code of its nearest group head stays in front, so the groups the
    // statements read stay as they were.
    QString head;
    // The longest other code that begins this one wins. With 4, 42 and 42001 in the list, 42001
    // and the suffix 777 give 42777; without a head the suffix stands alone.
    for (const QString &c : codesOf(folder, list))
        if (c != code && code.startsWith(c) && c.size() > head.size())
            head = c;
    return head + suffix;
}

std::map<QString, QString> cellsHolding(const QString &folder, const CodeList &list, const QString &code)
{
    const QString literal = QLatin1Char('\'') + QString(code).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    // Without an expression "^$" excludes nothing, because the name matched always contains bars.
    const QRegularExpression other(QString::fromLatin1(list.otherLists ? list.otherLists : "^$"),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList quotedCodes;
    for (const QString &c : codesOf(folder, list))
        quotedCodes << QLatin1Char('\'') + QString(c).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    const QString allCodes = quotedCodes.join(QLatin1Char(','));
    std::map<QString, QString> out;
    for (const QString &path : testsupport::sqliteFilesBelow(folder)) {
        const QString file = QDir(folder).relativeFilePath(path);
        const Sql db(path);
        for (const QString &table : db.tables())
            for (const QString &column : db.columns(table)) {
                // The list's own key column defines the code and is no reference to it.
                if (file == QLatin1String(list.file) && table.compare(QLatin1String(list.table), Qt::CaseInsensitive) == 0 &&
                    column.compare(QLatin1String(list.key), Qt::CaseInsensitive) == 0)
                    continue;
                if (other.match(file + QLatin1Char('|') + table + QLatin1Char('|') + column).hasMatch())
                    continue;
                // Only text cells count, so a number equal to the code is passed over; trimming
                // also finds padded cells.
                const QStringList rows = db.rows(QStringLiteral("SELECT rowid FROM \"%1\" WHERE typeof(\"%2\")='text' AND trim(\"%2\") = %3")
                                                     .arg(table, column, literal));
                if (rows.isEmpty())
                    continue;
                // A column of codes of this list holds mostly such codes; one that names another
                // list's codes (a partner's number) holds an equal value now and then.
                const QStringList share = db.rows(QStringLiteral("SELECT count(DISTINCT trim(\"%2\")), count(DISTINCT CASE WHEN "
                                                                 "trim(\"%2\") IN (%3) THEN trim(\"%2\") END) FROM \"%1\" "
                                                                 "WHERE trim(coalesce(\"%2\", '')) <> ''")
                                                      .arg(table, column, allCodes))
                                              .value(0)
                                              .split(QLatin1Char('|'));
                // The first number counts the column's distinct values, the second those that are
                // codes of this list. With 7 and 3 the column is skipped (6 < 7); with 6 and 3 it
                // is kept.
                if (share.value(1).toInt() * 2 < share.value(0).toInt())
                    continue;
                for (const QString &row : rows)
                    out[file + QLatin1Char('|') + table + QLatin1Char('|') + column + QLatin1Char('|') + row] = code;
            }
    }
    // The program's settings files (the report definitions' files hold positions and sizes).
    for (const char *name : {"ZEV.ini", "OBOL.ini"}) {
        const QString path = QDir(folder).filePath(QLatin1String(name));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString section;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('[')))
                section = line;
            const int eq = line.indexOf(QLatin1Char('='));
            // The whole value must equal the code. The bar at the end of the place gives it the
            // four fields valueAt expects.
            if (eq > 0 && line.mid(eq + 1).trimmed() == code)
                out[QDir(folder).relativeFilePath(path) + QLatin1Char('|') + section + QLatin1Char('|') + line.left(eq).trimmed() + QLatin1Char('|')] = code;
        }
    }
    return out;
}

QStringList planWorkbookRows(const QString &folder, int seed)
{
    // Two to four centres of the list and two or three kinds, every pair an amount (a few
    // thousand euros with cents), drawn from the seed.
    const QStringList centres = leafCodesOf(folder, *codeList(QStringLiteral("sifNAL")));
    static const char *const kinds[] = {"4100", "4650", "7600", "7690", "4020"};
    QStringList out;
    if (centres.isEmpty())
        return out;
    // Seed 10 gives 2 + 1 = 3 centres and 2 + 1 = 3 kinds.
    const int nc = 2 + seed % 3, nk = 2 + seed / 3 % 2;
    QStringList picked;
    for (int c = 0; c < nc; ++c) {
        // Steps of five wrap round the list: seed 10 with 12 centres takes 1, 6 and 11. A short
        // list can repeat a centre, which is then taken once, so fewer than nc may remain.
        const QString centre = centres[(seed / 7 + c * 5) % centres.size()];
        if (!picked.contains(centre))
            picked << centre;
    }
    // At most three consecutive kinds out of five are used, so no pair comes twice. Seed 10, k =
    // 1, c = 2 gives kind 4650 and 100 + 370 + 101 + 26 = 597 cents.
    for (int k = 0; k < nk; ++k)
        for (int c = 0; c < picked.size(); ++c)
            out << QStringLiteral("%1|%2|%3").arg(picked[c], QLatin1String(kinds[(seed + k) % 5])).arg(100 + (seed * 37 + k * 101 + c * 13) % 900000);
    out.sort();
    return out;
}

bool planSheetCentre(const QString &code)
{
    // 4100 passes; 410 and 41A0 do not.
    static const QRegularExpression digits(QStringLiteral("^\\d{4,}$"));
    return digits.match(code).hasMatch();
}

QStringList planRows(const QString &folder)
{
    // Rounding comes before the cast because the cast cuts off: 0.29 * 100 is slightly below 29 in
    // floating point and would become 28.
    QStringList out = Sql(QDir(folder).filePath(QStringLiteral("ZEV.MDB")))
                          .rows(QStringLiteral("SELECT trim(coalesce(strm, '')) || '|' || trim(coalesce(VSP, '')) || '|' || "
                                               "CAST(round(coalesce(Znesek, 0) * 100) AS INTEGER) FROM plan"));
    out.sort();
    return out;
}

QString valueAt(const QString &folder, const QString &place)
{
    const QStringList p = place.split(QLatin1Char('|'));
    if (p.size() != 4)
        return {};
    const QString path = QDir(folder).filePath(p[0]);
    if (p[0].endsWith(QLatin1String(".ini"), Qt::CaseInsensitive)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString section;
        for (const QString &raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('[')))
                section = line;
            const int eq = line.indexOf(QLatin1Char('='));
            // The section keeps its brackets and the key is trimmed, as cellsHolding wrote them.
            if (section == p[1] && eq > 0 && line.left(eq).trimmed() == p[2])
                return line.mid(eq + 1).trimmed();
        }
        return {};
    }
    // A deleted row gives an empty string, but a cell set to NULL gives the text NULL, which
    // Sql::rows writes for it.
    return Sql(path).rows(QStringLiteral("SELECT trim(\"%2\") FROM \"%1\" WHERE rowid = %3").arg(p[1], p[2], p[3])).value(0);
}

} // namespace walk
