/*
 * Runs a report definition as an export. XDOKtisk opens the definition's numbered recordsets, runs
 * the header sections and hands the document to a body callback. In LOOP mode it repeats this for
 * the rows of recordset 0, which stays open while the other slots are opened anew. EngineState
 * carries the recordsets and column lists between the functions, and the handover's ReportVars
 * holds the report variables. exportColumns has to size the column lists before exportSum can add
 * to them.
 */
#include "report/exportrun.h"

#include "report/columns.h"
#include "report/definition.h"
#include "report/expression.h"
#include "report/handover.h"
#include "report/loopslices.h"
#include "report/sections.h"
#include "report/sqlsource.h"

#include "core/globals.h"
#include "core/registry.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"


namespace report {

namespace {

QString key(const char *prefix, int i, const char *suffix = "")
{
    return QLatin1String(prefix) + QString::number(i) + QLatin1String(suffix);
}

// Opens slot i on SQL as the export does: the keywords the export lacks open on the stock
// database's shaping connection; a statement for SQL Server is translated as the print run
// translates it.
void openExportSlot(EngineState &st, const QString &SQL, QString CNTIP, int i)
{
    // A reference into the slot list, so a recordset created here stays in the slot. An existing
    // object is reused, and as in ADO it must be closed before it can be set up and opened again.
    auto &rs = st.recordsets[size_t(i)];
    if (!rs) {
        rs = std::make_shared<db::Recordset>();
    } else if (rs->State() == db::adStateOpen) {
        rs->Close();
    }
    // ADO sorts only client-side recordsets, and openExportData may set a sort order after the
    // opening.
    rs->setCursorLocation(db::adUseClient);
    static const QStringList missing = {QStringLiteral("CNJR"), QStringLiteral("CNJRSHAPE"),
                                        QStringLiteral("CNNAR"), QStringLiteral("CNNARSHAPE"),
                                        QStringLiteral("CNEDI"), QStringLiteral("CNEDISHAPE")};
    const ConnectionChoice choice = connectionForKeyword(missing.contains(CNTIP) ? QString() : CNTIP);
    std::shared_ptr<db::Connection> cn;
    switch (choice.kind) {
    case ConnectionChoice::Kind::OwnString:
        // CNTIP is taken by value because the parameters are put into the connection string in
        // place; the caller's text stays as it was.
        PARAMETRIVSQL(CNTIP, false);
        cn = db::Connection::create();
        cn->Open(CNTIP);
        break;
    case ConnectionChoice::Kind::Refused:
        throw vb::Error(3709, QStringLiteral("ZEV"),
                        QStringLiteral("Povezava %1 v tem programu ni na voljo (RS%2).").arg(CNTIP).arg(i));
    case ConnectionChoice::Kind::Shared: {
        auto &c = core::connections();
        // The choice holds a pointer to a member, so this picks one of the shared connections.
        // serverFlag below works the same way and may be null, in which case the statement goes
        // out untranslated.
        cn = c.*choice.connection;
        if (!cn || !cn->isOpen())
            throw vb::Error(3704, QStringLiteral("ZEV"),
                            QStringLiteral("Povezava %1 ni odprta (RS%2).").arg(choice.name).arg(i));
        // The statement as the print run gives it to the server.
        if (choice.serverFlag && c.*choice.serverFlag) {
            QString translated = SQL;
            core::TranslateSqlForServer(translated);
            rs->Open(translated, cn, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
            return;
        }
        break;
    }
    }
    rs->Open(SQL, cn, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
}

} // namespace

// Works upward from slot `from`, since slot 0 must stand on a row before later statements are
// filled in. The result can be false only when the call starts at slot 0; a call from 1 either
// returns true or throws.
bool openExportData(EngineState &st, const ExportCaller &caller, int from, LoopSlices *slices)
{
    const QString RS = QStringLiteral("RS");
    const int last = defWhole(defValue(st, RS, QStringLiteral("RSNUM")), true);
    // The documents' queries that serve every document from one reading, as the print run's.
    if (slices && from == 0) {
        // Reached only when a run starts at slot 0, so the driver query is registered and the
        // others are prefetched once, not per document. The driver gets its parameters here, while
        // prefetch and the later open both receive the statement before PARAMETRIVSQL.
        QString driver = recordsetSql(st, RS, 0);
        PARAMETRIVSQL(driver);
        slices->driverQuery(driver, defValue(st, RS, key("CN", 0)));
        for (int i = 1; i <= last && i < kRecordsetSlots; ++i) {
            const QString sql = recordsetSql(st, RS, i);
            if (!sql.isEmpty() && defValue(st, RS, key("RS", i)).toUpper() != QLatin1String("RS0"))
                slices->prefetch(st, i, sql, defValue(st, RS, key("CN", i)));
        }
    }
    for (int i = from; i <= last && i < kRecordsetSlots; ++i) {
        if (defValue(st, RS, key("RS", i)).toUpper() == QLatin1String("RS0")) {
            // The caller's recordset is shared, not copied, so the export moves the caller's own
            // cursor. It is rewound for every document, and the count is checked first because ADO
            // raises an error on MoveFirst without rows.
            st.recordsets[size_t(i)] = caller.Rs0;
            if (caller.Rs0 && caller.Rs0->RecordCount() > 0)
                caller.Rs0->MoveFirst();
        } else {
            QString sql = recordsetSql(st, RS, i);
            // When the slices cannot serve the slot, open gives false and the slot runs its own
            // query. An empty statement leaves the slot as it was, and a sort is still applied to
            // whatever it holds.
            if (!sql.isEmpty() && !(slices && i > 0 && slices->open(st, i, sql, defValue(st, RS, key("CN", i))))) {
                PARAMETRIVSQL(sql);
                openExportSlot(st, sql, defValue(st, RS, key("CN", i)), i);
            }
            QString sort = defValue(st, RS, key("RSSORT", i));
            if (!sort.isEmpty() && st.recordsets[size_t(i)]) {
                PARAMETRIVSQL(sort, false);
                try {
                    st.recordsets[size_t(i)]->setSort(sort);
                } catch (const vb::Error &) {
                    // The recordset keeps the order of its query.
                }
            }
        }
        // PARSET runs with slot 0 on its first row and before slot 1 is opened. XDOKtisk keeps the
        // same order for later rows: move, PARSET, then open from slot 1.
        if (i == 0) {
            auto &rs0 = st.recordsets[0];
            if (!rs0 || (rs0->BOF() && rs0->EOF()))
                return false;
            rs0->MoveFirst();
            PARSET(st, QStringLiteral("PARSET"));
        }
    }
    return true;
}

void XDOKtisk(EngineState &st, const ExportCaller &caller, const QString &imedat, const ExportBody &body)
{
    if (st.definitionFile.isEmpty())
        return;
    requireDefinition(st, QStringLiteral("NASTAVITVE"));
    // The definition read as the print run reads it, so the export runs the same statements.
    const DefinitionInMemory held(st);
    const QString settings = QStringLiteral("NASTAVITVE");
    // Clears a stop left from an earlier run. The flag is looked at only between documents, so a
    // stop lets the current document finish with its copies.
    core::runState().stopRequested = false;
    st.pageNumber = 0;
    st.excelRow = 0;
    st.codePage = defValue(st, settings, QStringLiteral("CP"));
    const int nvar = defCount(st, settings, QStringLiteral("NVAR"));
    // Drops the values of the previous run and leaves room for index 0: NVAR = 3 gives four Empty
    // entries, 0 to 3. A negative count still gives one.
    handover().ReportVars.assign(size_t(std::max(nvar, 0)) + 1, vb::Variant());
    const bool loopMode = defValue(st, QStringLiteral("RS"), QStringLiteral("RS(0)")).toUpper() == QLatin1String("LOOP");
    int from = loopMode ? 0 : 1;
    bool first = true;
    // A LOOP's documents read their queries once for the run, as the print run reads them.
    LoopSlices slices;
    slices.setReadBeside(false);
    slices.setOpener([](EngineState &state, QString &sql, QString &cn, int i) { openExportSlot(state, sql, cn, i); });
    for (;;) {
        if (!openExportData(st, caller, from, loopMode ? &slices : nullptr))
            return;
        // Later passes must not reopen slot 0, or the loop would lose its place and start again at
        // the first row.
        from = 1;
        bool hasData = false;
        const int levels = defCount(st, QStringLiteral("TELO"), QStringLiteral("NRS"));
        // One level with rows is enough for the document to be written. With NRS = 2, an empty
        // slot 1 for TELO1 and a filled slot 3 for TELO2, it is. Slot 0 does not count as a
        // level's data.
        for (int a = 1; a <= levels && !hasData; ++a) {
            const int k = defWhole(defValue(st, key("TELO", a), QStringLiteral("RS")), true);
            if (k > 0 && k < kRecordsetSlots) {
                const auto &rs = st.recordsets[size_t(k)];
                hasData = rs && !(rs->BOF() && rs->EOF());
            }
        }
        if (hasData) {
            // Val reads the leading number and int drops the fraction: "2.7" gives 2 copies, while
            // a text without a number gives 0 and nothing is written.
            const int copies = int(vb::Val(caller.copies));
            for (int c = 1; c <= copies; ++c) {
                st.csvOutput = !core::isBlank(imedat);
                if (loopMode && first)
                    XSEKCIJA(st, QStringLiteral("GLAVA0"));
                XSEKCIJA(st, QStringLiteral("GLAVA"));
                body(st, caller);
            }
        }
        if (!loopMode)
            return;
        auto &rs0 = st.recordsets[0];
        rs0->MoveNext();
        if (rs0->EOF() || core::runState().stopRequested)
            return;
        PARSET(st, QStringLiteral("PARSET"));
        if (!caller.Vsaknasvojostran)
            first = false;
    }
}

// With "/" as joiner, "Cena, EUR;opomba" becomes "Cena/EUR": the comma ends the first line, the
// blank after it is dropped and the semicolon ends the caption.
QString exportCaption(const QString &value, const QString &joiner)
{
    // The caption stands in quotes of its own, so a "," or ";" breaks it only where an odd
    // number of quote characters stands before it; the quotes themselves are dropped.
    const QString text = QLatin1Char('\'') + value + QLatin1Char('\'');
    QStringList lines;
    QString line;
    // Both kinds of quote share this count, which the added opening quote brings to 1. In A"B,C"D
    // the comma comes after two quotes, so it is kept and the result is AB,CD.
    int quotes = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++quotes;
        } else if (c == QLatin1Char(',') && quotes % 2 == 1) {
            lines << line;
            line.clear();
        } else if (c == QLatin1Char(';') && quotes % 2 == 1) {
            break;
        } else if (line.isEmpty() && !lines.isEmpty() && c == QLatin1Char(' ')) {
            // The rest after a "," loses its leading blanks.
        } else {
            line += c;
        }
    }
    lines << line;
    return lines.join(joiner);
}

void exportColumns(EngineState &st, const QString &se, const QString &joiner)
{
    // The count and the captions with the report's parameters put in, as the printout has them.
    const int np = levelColumnCount(st, se);
    // Columns are numbered from 1, so np = 3 needs four entries and index 0 stays unused.
    // Assigning the lists anew also discards the sums of the level before.
    const size_t n = size_t(std::max(np, 0)) + 1;
    st.columnWidths.assign(n, 0);
    st.columnHeaders.assign(n, QString());
    st.columnSums.assign(n, vb::Variant());
    st.columnLeft.assign(n, 0);
    st.columnRight.assign(n, 0);
    st.columnCenter.assign(n, 0);
    for (int i = 1; i <= np; ++i) {
        // The caption is split before its placeholders are filled, so a comma within an inserted
        // value does not start a new line.
        QString caption = exportCaption(defValue(st, se, key("P", i)), joiner);
        pretvori(st, caption);
        st.columnHeaders[size_t(i)] = caption;
    }
}

bool exportLabelPrompt(EngineState &st, const ExportCaller &caller)
{
    auto &vars = handover().ReportVars;
    // VAR(0) carries both the request and the answer: "PARNAL" asks for the prompt, and the prompt
    // may leave "CANCEL" there. The size test needs NVAR of at least 1. Without a prompt function
    // the value stays "PARNAL" and the run goes on.
    if (vars.size() > 1 && vars[0].type() == vb::VarType::String
        && vars[0].toString() == QLatin1String("PARNAL")) {
        if (caller.labelPrompt)
            caller.labelPrompt(st);
        if (vars[0].type() == vb::VarType::String && vars[0].toString() == QLatin1String("CANCEL"))
            return true;
    }
    return false;
}

namespace {

// An amount too large for a column sum ends the export with its cell named: a sum without it
// would pass for the right one.
[[noreturn]] void refuseAmount(const EngineState &st, int column, const vb::Variant &value)
{
    const QString header = column < int(st.columnHeaders.size()) ? st.columnHeaders[size_t(column)] : QString();
    QString where = st.excelRow > 0 ? QStringLiteral("v vrstici %1, stolpcu %2").arg(st.excelRow).arg(column)
                                    : QStringLiteral("v stolpcu %1").arg(column);
    if (!header.trimmed().isEmpty())
        where += QStringLiteral(" (%1)").arg(header.trimmed());
    throw vb::Error(vb::err::Overflow, QStringLiteral("ZEV"),
                    QStringLiteral("Znesek \"%1\" %2 je prevelik za vsoto stolpca, zato izvoz ni narejen.")
                        .arg(vb::CStr(value), where));
}

// The amount a cell adds to its column: Null and a value that is no number add 0.
vb::Currency summand(const EngineState &st, int column, const vb::Variant &value)
{
    // Of the conversion errors only an overflow stops the export: the text "abc" adds 0, but 1E20
    // is beyond Currency and is refused.
    if (value.isNull())
        return {};
    try {
        return vb::CCur(value);
    } catch (const vb::Error &e) {
        if (e.number() == vb::err::Overflow)
            refuseAmount(st, column, value);
        return {};
    }
}

// Catches the case where the amount fits in Currency but the running sum no longer does. `value`
// serves only the message.
vb::Currency added(const EngineState &st, int column, const vb::Variant &value, vb::Currency sum, vb::Currency amount)
{
    try {
        return sum + amount;
    } catch (const vb::Error &e) {
        if (e.number() == vb::err::Overflow)
            refuseAmount(st, column, value);
        throw;
    }
}

} // namespace

void exportSum(EngineState &st, int column, const vb::Variant &value, const QString &rest)
{
    // A column beyond the lists sized by exportColumns is ignored. An entry starts Empty and stays
    // so unless `rest` is exactly "S" or "S2".
    if (column >= int(st.columnSums.size()))
        return;
    vb::Variant &sum = st.columnSums[size_t(column)];
    if (rest == QLatin1String("S2")) {
        // "S2" rounds the amount to two decimals before adding it, so the sum agrees with amounts
        // shown that way: 1.004 twice gives 2.00, where "S" gives 2.008.
        const QString t = vb::Format(vb::Variant(summand(st, column, value)), QStringLiteral("##########.00"));
        sum = vb::Variant(added(st, column, value, core::NzCurrency(sum), core::NzCurrency(vb::Variant(t))));
    } else if (rest == QLatin1String("S")) {
        sum = vb::Variant(added(st, column, value, core::NzCurrency(sum), summand(st, column, value)));
    }
}

} // namespace report
