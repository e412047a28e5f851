#include "obol/kreirajtab.h"

#include "core/accountgroups.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/ledgersums.h"
#include "core/period.h"
#include "core/tols.h"
#include "core/userlevel.h"
#include "obol/buildrule.h"
#include "obol/kreirajobol.h"
#include "obol/levels.h"
#include "obol/monthrecord.h"
#include "obol/periodtables.h"
#include "obol/realization.h"
#include "platform/db/catalog.h"
#include "platform/db/columnsums.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/typeddate.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace obol {

const QString kBuiltByLevel01 = QStringLiteral("Kreira ga lahko le uporabnik s stopnjo 00 ali 01.");
const QString kBuildStoppedMessage =
    QStringLiteral("Kreiranje OBOL-a je prekinjeno. Podatki obdobja, ki se je kreiralo, so ostali nespremenjeni.");

const QString kBuildRefusedMessage =
    QStringLiteral("OBOL ni kreiran. Podatki obdobja, ki se je kreiralo, so ostali nespremenjeni.");

namespace {

const QString kOpozorilo = QStringLiteral("Opozorilo");

// The period typed into the statement window, read by the one reader of typed dates.
bool isDate(const QString &text) { return vb::readTypedDate(text).ok(); }
vb::Date dateOf(const QString &text) { return vb::readTypedDate(text).date; }
QString ddmmyyyy(vb::Date d) { return vb::Format(vb::Variant(d), QStringLiteral("dd.mm.yyyy")); }

int zbirN(const ObolChoices &ch) { return zbirLength(ch.nzbir()); }

void inform(const QString &text) { ui::prompter().msgBox(text, ui::vbInformation, kOpozorilo); }

// A source file or a table the build could not use: what is wrong with which, and that nothing
// changed.
void refuse(const BuildRefused &e)
{
    ui::prompter().msgBox(e.description() + QStringLiteral("\r\n") + kBuildRefusedMessage, ui::vbOKOnly | ui::vbCritical,
                          QStringLiteral("Napaka"));
}

void showNotices(const QStringList &notices)
{
    for (const QString &n : notices)
        inform(n);
}

// Runs builds that gather their notices in `notices`: a build stopped or refused is told after the
// notices gathered so far; `work` answering false (the user declined, or it told why) ends it
// without a word more.
bool buildsRan(QStringList &notices, const std::function<bool()> &work)
{
    try {
        validateCutOffs();
        if (!work())
            return false;
    } catch (const BuildStopped &) {
        showNotices(notices);
        inform(kBuildStoppedMessage);
        return false;
    } catch (const BuildRefused &e) {
        showNotices(notices);
        refuse(e);
        return false;
    }
    showNotices(notices);
    return true;
}

// Builds one month or period; the notices are collected for the end of the run.
void build(ObolWindowState &st, BuildProgress &progress, Mode mode, const QString &table, vb::Date from, vb::Date to,
           QStringList &notices, const QStringList &replaceTables = {})
{
    BuildRequest r;
    r.replaceTables = replaceTables;
    r.mode = mode;
    r.imetab = table;
    r.tdatumod = from;
    r.Mdatumdo = to;
    if (mode == Mode::Cumulative)
        r.Tabmesec = monthKey(from);
    Kreiraj_obol(st, r, progress, &notices);
}

// Builds a period table under the lock every user's process sees. Another user building the
// same period refuses the build with a message (false); a table that the other user finished
// while this build waited is opened as it is.
bool buildPeriod(ObolWindowState &st, BuildProgress &progress, const QString &table, vb::Date from, vb::Date to,
                 QStringList &notices, const QStringList &replaceTables = {})
{
    PeriodBuildLock lock(table);
    if (!lock.acquired()) {
        showNotices(notices);
        notices.clear();
        inform(periodBeingBuiltMessage(from, to));
        return false;
    }
    try {
        build(st, progress, Mode::Period, table, from, to, notices, replaceTables);
    } catch (const PeriodBuiltMeanwhile &) {
    }
    return true;
}

// The months of the cumulative statement of od..dd, each for the days of it the period covers: a
// month at either end of the period holds only the days typed of it, the months between whole. The
// statement of 05.02. - 31.03. is February from the 5th and March whole, and nothing of February's
// first four days is stored under it or read as it. Every build and every read of the cumulative
// statement takes its months here, one month or several.
constexpr core::MonthDays kStatementDays = core::MonthDays::AsCovered;
core::PeriodMonths statementMonths(vb::Date od, vb::Date dd) { return core::MonthsOfPeriod(od, dd, kStatementDays); }

// A month about to be built for its days of from..to whose stored days may no longer be built would
// lose them for good: the user is asked first, naming both (false on No).
bool mayReplaceStoredDays(vb::Date from, vb::Date to)
{
    for (const MonthOutOfDate &m : monthsOutOfDate(from, to, kStatementDays, true)) {
        if (m.why != MonthOutOfDate::OtherDays && m.why != MonthOutOfDate::Unknown)
            continue;
        // Rows an older version built: their days are not known, the whole month is assumed.
        const bool known = m.why == MonthOutOfDate::OtherDays;
        const vb::Date sFrom = known ? m.storedFrom : vb::DateSerial(vb::Year(from), vb::Month(from), 1);
        const vb::Date sTo = known ? m.storedTo : vb::DateSerial(vb::Year(from), vb::Month(from) + 1, 0);
        if (core::MonthsOfPeriod(sFrom, sTo).mayBeBuilt())
            continue;
        const QString text =
            QStringLiteral("Mesec %1 je kreiran za dneve %2 - %3, ki jih ni več mogoče kreirati. Če ga nadomestite z "
                           "dnevi %4 - %5, prejšnjih podatkov ne bo mogoče obnoviti. Želite nadaljevati?")
                .arg(m.key.right(2) + QLatin1Char('.') + m.key.left(4), ddmmyyyy(sFrom), ddmmyyyy(sTo), ddmmyyyy(m.from),
                     ddmmyyyy(m.to));
        return ui::prompter().msgBox(text, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, kOpozorilo) ==
               ui::vbYes;
    }
    return true;
}

// The months of the period read must hold the days the statement shows, built from the ledger as
// it is now: a month built for other days or before its ledger changed is built anew where the
// user may build it; otherwise the statement is refused, naming the months and their days (false).
// Months not built are told as before; months an older version built, with no record, are read as
// they are.
bool monthsUpToDate(ObolWindowState &st, BuildProgress &progress, vb::Date od, vb::Date dd, bool comparison = false)
{
    std::vector<MonthOutOfDate> stale;
    for (const MonthOutOfDate &m : monthsOutOfDate(od, dd, kStatementDays, false))
        if (m.why == MonthOutOfDate::OtherDays || m.why == MonthOutOfDate::LedgerChanged)
            stale.push_back(m);
    if (stale.empty())
        return true;
    const QString which = QStringLiteral("\nMeseci: ") + outOfDateText(stale) + QLatin1Char('.');
    if (!core::mayBuildStatements()) {
        inform((comparison ? QStringLiteral("KUMULATIVNI OBOL ZA PODANO PRIMERJALNO OBDOBJE NI KREIRAN ZA POTREBNE DNEVE!")
                           : QStringLiteral("KUMULATIVNI OBOL ZA PODANO OBDOBJE NI KREIRAN ZA POTREBNE DNEVE!")) +
               which +
               QStringLiteral("\n") + builtByWhom());
        return false;
    }
    const core::PeriodMonths rules = statementMonths(od, dd).only(keysOf(stale));
    if (!rules.mayBeBuilt()) {
        inform(buildRefusal(rules, comparison) + which);
        return false;
    }
    QStringList notices;
    return buildsRan(notices, [&] {
        for (const MonthOutOfDate &m : stale) {
            if (!mayReplaceStoredDays(m.from, m.to))
                return false;
            build(st, progress, Mode::Cumulative, kKumulativni, m.from, m.to, notices);
        }
        return true;
    });
}

bool periodTableOutOfDate(const QString &table, vb::Date from, vb::Date to)
{
    return periodTableState(table, from, to) == PeriodTableState::LedgerChanged;
}


} // namespace

std::shared_ptr<db::Recordset> openStatement(const QString &sql, const QString &table)
{
    auto rs = std::make_shared<db::Recordset>();
    rs->setCursorLocation(db::adUseClient);
    // The query adds the stored rows of a kind by the level's groups of cost centres: amounts that
    // cannot be added are named by the table's column and rows, in the words of the grid's sums.
    core::requireSumsWhileSumming(
        [&] { rs->Open(sql, core::connections().cnZevShape, db::adOpenStatic, db::adLockOptimistic, db::adCmdText); },
        [&] { requireStatementSums(table); });
    return rs;
}

QStringList rebuildStatementInTransaction(ObolWindowState &st, BuildProgress &progress, Mode mode, vb::Date from,
                                          vb::Date to)
{
    if (!inCallerTransaction())
        throw vb::Error(vb::err::InvalidProcedureCall, QStringLiteral("kreirajTAB"),
                        QStringLiteral("Obol se gradi znotraj transakcije, ki je ni."));
    st.obolOdprt = false;
    QStringList notices;
    if (mode == Mode::Cumulative) {
        if (!core::MainTableExists(kKumulativni))
            createKumulativni();
        build(st, progress, Mode::Cumulative, kKumulativni, from, to, notices);
        return notices;
    }
    const QString table = periodTableName(from, to);
    build(st, progress, Mode::Period, table, from, to, notices,
          periodTablesToReplace(table, ddmmyyyy(from), ddmmyyyy(to)));
    return notices;
}

QStringList unbuiltCumulativeMonths(vb::Date from, vb::Date to)
{
    QStringList months = core::MonthKeys(from, to);
    // Without the table there is nothing to read: its own message says so.
    if (months.isEmpty() || !core::MainTableExists(kKumulativni))
        return {};
    db::Recordset rs;
    rs.setCursorLocation(db::adUseClient);
    rs.Open(QStringLiteral("SELECT DISTINCT MESEC FROM ") + kKumulativni + QStringLiteral(" WHERE MESEC>='")
                + months.first() + QStringLiteral("' AND MESEC<='") + months.last() + QStringLiteral("'"),
            core::connections().cnZev, db::adOpenStatic, db::adLockReadOnly, db::adCmdText);
    for (; !rs.EOF(); rs.MoveNext())
        months.removeAll(core::NzString(rs.Fields(QStringLiteral("MESEC")).Value()));
    rs.Close();
    return months;
}

QString archivedMonthsNotBuilt(const QStringList &months) { return core::ArchivedMonthsText(months); }

QString unbuiltCumulativeMonthsMessage(const core::PeriodMonths &missing, bool comparison)
{
    QString text = comparison ? QStringLiteral("KUMULATIVNI OBOL ZA PODANO PRIMERJALNO OBDOBJE ŠE NI KREIRAN!")
                              : QStringLiteral("KUMULATIVNI OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!");
    text += QStringLiteral("\nManjkajo meseci: ") + core::MonthKeysText(missing.keys()) + QStringLiteral(".");
    // Months no build may fill are named with why (the archive's, those after the working year,
    // those outside the allowed period); the user is sent to whoever builds only for the others.
    if (!missing.mayBeBuilt())
        text += QStringLiteral("\n") + missing.refusal(QString()).mid(1);
    for (const core::PeriodMonth &m : missing.months)
        if (m.mayBeBuilt())
            return text + QStringLiteral("\n") + builtByWhom();
    return text;
}

bool tellUnbuiltCumulativeMonths(vb::Date from, vb::Date to, bool comparison)
{
    const QStringList missing = unbuiltCumulativeMonths(from, to);
    if (missing.isEmpty())
        return true;
    inform(unbuiltCumulativeMonthsMessage(statementMonths(from, to).only(missing), comparison));
    return false;
}

bool cumulativeMonthsReadable(vb::Date from, vb::Date to, bool comparison)
{
    if (core::IsPeriodInverted(from, to))
        return true; // nothing is read; the reader refuses the period itself
    // A build for a reader stands alone: it opens no window's statement.
    ObolWindowState st;
    st.rsVsp = openKindsLookup(Mode::Cumulative);
    BuildProgress progress;
    if (!monthsUpToDate(st, progress, from, to, comparison))
        return false;
    return tellUnbuiltCumulativeMonths(from, to, comparison);
}

bool periodTableReadable(const QString &table)
{
    const std::optional<TablePeriod> period = periodOfTableName(table);
    // A table that is not there is told by its reader; one an older version built is read as it is.
    if (!period || !core::MainTableExists(table) || !periodTableOutOfDate(table, period->od, period->dd))
        return true;
    if (!core::mayBuildStatements()) {
        inform(periodTableOutOfDateText(period->od, period->dd) + QLatin1Char('\n') + builtByWhom());
        return false;
    }
    const core::PeriodMonths months = core::MonthsOfPeriod(period->od, period->dd);
    if (!months.mayBeBuilt()) {
        inform(periodTableOutOfDateText(period->od, period->dd) + QLatin1Char('\n') + buildRefusal(months, false));
        return false;
    }
    ObolWindowState st;
    st.rsVsp = openKindsLookup(Mode::Period);
    BuildProgress progress;
    QStringList notices;
    return buildsRan(notices, [&] {
        return buildPeriod(st, progress, table, period->od, period->dd, notices, QStringList{table});
    });
}

QString archivedBuildRefusal(const QStringList &months, bool comparison)
{
    return (comparison ? QStringLiteral("OBOLA ZA PODANO PRIMERJALNO OBDOBJE NI MOGOČE KREIRATI!\n")
                       : QStringLiteral("OBOLA ZA PODANO OBDOBJE NI MOGOČE KREIRATI!\n"))
        + archivedMonthsNotBuilt(months);
}

QString buildRefusal(const core::PeriodMonths &months, bool comparison)
{
    // Months no file holds for the working year cannot be built at all; months outside the
    // allowed period may no longer be.
    const bool noFile = !months.archived().isEmpty() || !months.afterWorkingYear().isEmpty();
    const QString head = noFile ? (comparison ? QStringLiteral("OBOLA ZA PODANO PRIMERJALNO OBDOBJE NI MOGOČE KREIRATI!")
                                              : QStringLiteral("OBOLA ZA PODANO OBDOBJE NI MOGOČE KREIRATI!"))
                                : (comparison ? QStringLiteral("OBOLA ZA PODANO PRIMERJALNO OBDOBJE NI VEČ DOVOLJENO KREIRATI!")
                                              : QStringLiteral("OBOL ZA PODANO OBDOBJE NI VEČ DOVOLJENO KREIRATI!"));
    return months.refusal(head);
}

void createKumulativni()
{
    db::TableDefinition t;
    t.Name = kKumulativni;
    t.Columns = {{QStringLiteral("ZNESEK"), db::adCurrency, 8}, {QStringLiteral("SPO"), db::adVarWChar, 1},
                 {QStringLiteral("SKONTO"), db::adVarWChar, 8},  {QStringLiteral("STRM"), db::adVarWChar, 15},
                 {QStringLiteral("TIP"), db::adVarWChar, 1},     {QStringLiteral("MESEC"), db::adVarWChar, 6}};
    db::Catalog cat(core::connections().cnZev);
    cat.Append(t);
    db::CatalogIndex ix;
    ix.Name = QStringLiteral("kljuc");
    ix.Columns = {QStringLiteral("MESEC"), QStringLiteral("SKONTO"), QStringLiteral("STRM")};
    cat.AppendIndex(kKumulativni, ix);
}

void kreirajTABKumulativni(ObolWindowState &st, ObolChoices &ch, BuildProgress &progress, bool Posodobi)
{
    st.obolOdprt = false;
    if (buildRunning())
        return; // a build is under way (the window yields while it runs)
    if (!isDate(ch.datumod()) || !isDate(ch.datumdo()))
        return;
    st.obdobjeOd = dateOf(ch.datumod());
    st.obdobjeDo = dateOf(ch.datumdo());
    // An inverted period would empty the month of its start and build nothing in its place.
    if (core::RefuseInvertedPeriod(st.obdobjeOd, st.obdobjeDo))
        return;
    if (ch.primerjava() && isDate(ch.datumodP()) && isDate(ch.datumdop()) &&
        core::RefuseInvertedPeriod(dateOf(ch.datumodP()), dateOf(ch.datumdop()), QStringLiteral("primerjalno obdobje")))
        return;
    const QString fromMonth = monthKey(st.obdobjeOd);
    const QString toMonth = monthKey(st.obdobjeDo);
    core::HourglassOn();

    const bool existed = core::MainTableExists(kKumulativni);
    if (!existed) {
        createKumulativni();
        ch.yield();
    }

    QStringList notices;
    if (core::mayBuildStatements() && (Posodobi || !existed)) {
        validateCutOffs();
        try {
            // The months of a period are built only inside the allowed date period, one month or
            // several: a month outside it (the archive's year, say) would be built from the
            // working year's ledger alone.
            // Nor from the working year's ledger when the archive holds them, whatever the allowed
            // period says: the figures would be missing, not zero.
            const core::PeriodMonths months = statementMonths(st.obdobjeOd, st.obdobjeDo);
            if (!months.mayBeBuilt()) {
                inform(buildRefusal(months, false));
                return;
            }
            if (fromMonth == toMonth) {
                if (!mayReplaceStoredDays(st.obdobjeOd, st.obdobjeDo))
                    return;
                build(st, progress, Mode::Cumulative, kKumulativni, st.obdobjeOd, st.obdobjeDo, notices);
            } else if (ui::prompter().msgBox(QStringLiteral("Želite kreirati, za več mescev?"), ui::vbYesNoCancel, kOpozorilo)
                           == ui::vbYes &&
                       mayReplaceStoredDays(st.obdobjeOd, st.obdobjeDo)) {
                const QString keptOd = ch.datumod(), keptDo = ch.datumdo();
                struct Restore {
                    ObolChoices &ch;
                    QString od, dd;
                    ~Restore()
                    {
                        ch.setDatumod(ddmmyyyy(dateOf(od)));
                        ch.setDatumdo(ddmmyyyy(dateOf(dd)));
                        ch.yield();
                    }
                } restore{ch, keptOd, keptDo};
                // Every month of the request, across a year end as well, each for its days.
                for (const core::PeriodMonth &m : months.months) {
                    ch.setDatumod(ddmmyyyy(m.from));
                    ch.setDatumdo(ddmmyyyy(m.to));
                    ch.yield();
                    build(st, progress, Mode::Cumulative, kKumulativni, m.from, m.to, notices);
                }
            }
        } catch (const BuildStopped &) {
            showNotices(notices);
            inform(kBuildStoppedMessage);
            return;
        } catch (const BuildRefused &e) {
            showNotices(notices);
            refuse(e);
            return;
        }
    }
    showNotices(notices);
    if (!monthsUpToDate(st, progress, st.obdobjeOd, st.obdobjeDo))
        return;

    const Level level = ch.level();
    const int n = zbirN(ch);
    if (ch.primerjava() && isDate(ch.datumodP()) && isDate(ch.datumdop())) {
        const vb::Date pOd = dateOf(ch.datumodP()), pDo = dateOf(ch.datumdop());
        // The comparison's months are read as the statement's are: for the days compared, from
        // the ledger as it is now.
        if (!monthsUpToDate(st, progress, pOd, pDo, true)) {
            st.rsObolP.reset();
            return;
        }
        // A comparison of months not built would compare with zeros: refused, naming them.
        if (!tellUnbuiltCumulativeMonths(pOd, pDo, true)) {
            st.rsObolP.reset();
            return;
        }
        const QString a = monthKey(dateOf(ch.datumodP())), b = monthKey(dateOf(ch.datumdop()));
        st.rsObolP = openStatement(statementQuery(Mode::Cumulative, level, n, kKumulativni, monthCondition(a, b)),
                                   kKumulativni);
    }
    const QString sql = statementQuery(Mode::Cumulative, level, n, kKumulativni, monthCondition(fromMonth, toMonth));
    if (!core::connections().sqlZev)
        core::connections().cnZev->RefreshCache();
    st.rsObol = openStatement(sql, kKumulativni);
    st.obolOdprt = true;
    st.shown = {true, ch.datumod(), ch.datumdo(), ch.datumodP(), ch.datumdop(), st.obdobjeOd, st.obdobjeDo};
    if (ch.samoAktivni())
        ch.kreirajNaloge();
}

void kreirajTABPeriod(ObolWindowState &st, ObolChoices &ch, BuildProgress &progress)
{
    st.obolOdprt = false;
    // Tables the statement request chose to replace (taken once, whatever happens below).
    const QStringList replace = std::exchange(st.replacePeriodTables, QStringList());
    if (buildRunning())
        return;
    // A field that holds something other than a date is refused for what it is (an empty field
    // stands for the earliest or the latest date).
    for (const auto &[text, label] : {std::pair{ch.datumod(), QStringLiteral("Obdobje od")},
                                      std::pair{ch.datumdo(), QStringLiteral("Obdobje do")}}) {
        const bool typed = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        if (typed && !isDate(text)) {
            const vb::TypedDate d = vb::readTypedDate(text);
            inform(d.fault == vb::TypedDateFault::YearOutOfRange
                       ? vb::typedDateRefusal(d, label, text)
                       : QStringLiteral("V polju \"%1\" ni pravilen datum: \"%2\".").arg(label, text.trimmed()));
            return;
        }
    }
    st.obdobjeOd = isDate(ch.datumod()) ? dateOf(ch.datumod()) : vb::DateSerial(1950, 1, 1);
    st.obdobjeDo = isDate(ch.datumdo()) ? dateOf(ch.datumdo()) : vb::DateSerial(2500, 12, 31);
    // An inverted period would be built as an empty table and kept as if it were the statement.
    if (core::RefuseInvertedPeriod(st.obdobjeOd, st.obdobjeDo))
        return;
    if (ch.primerjava() && isDate(ch.datumodP()) && isDate(ch.datumdop()) &&
        core::RefuseInvertedPeriod(dateOf(ch.datumodP()), dateOf(ch.datumdop()), QStringLiteral("primerjalno obdobje")))
        return;
    core::HourglassOn();
    const QString table = periodTableName(st.obdobjeOd, st.obdobjeDo);
    // A table being replaced counts as missing: it is built anew (and dropped by that build).
    const bool exists = core::MainTableExists(table) && !replace.contains(table);
    if (exists) {
        try {
            const vb::Variant created = db::Catalog(core::connections().cnZev).DateCreated(table);
            ch.setCaption(QStringLiteral("Obol (podatki kreirani: ") + vb::Format(created, QStringLiteral("dd.mm.yyyy")) +
                          QStringLiteral(") "));
        } catch (const vb::Error &) {
            // The caption stays as it was.
        }
    }
    const bool mayBuild = core::mayBuildStatements();
    // A table built before the ledger or the direct postings of its days changed would show other
    // figures under its dates: it is built anew where the user may build, or refused naming it.
    const bool stale = exists && periodTableOutOfDate(table, st.obdobjeOd, st.obdobjeDo);
    QStringList notices;
    try {
        if (!exists || stale) {
            if (!mayBuild) {
                inform(stale ? periodTableOutOfDateText(st.obdobjeOd, st.obdobjeDo) + QLatin1Char('\n') + builtByWhom()
                             : QStringLiteral("OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!\n") + builtByWhom());
                return;
            }
            const core::PeriodMonths months = core::MonthsOfPeriod(st.obdobjeOd, st.obdobjeDo);
            if (!months.mayBeBuilt()) {
                inform(buildRefusal(months, false));
                return;
            }
            if (!buildPeriod(st, progress, table, st.obdobjeOd, st.obdobjeDo, notices,
                             stale ? QStringList{table} : replace))
                return;
        }
        // The comparison period, when both its dates are dates.
        if (ch.primerjava() && isDate(ch.datumodP()) && isDate(ch.datumdop())) {
            const vb::Date pOd = dateOf(ch.datumodP()), pDo = dateOf(ch.datumdop());
            const QString pTable = periodTableName(pOd, pDo);
            const bool pExists = core::MainTableExists(pTable);
            const bool pStale = pExists && periodTableOutOfDate(pTable, pOd, pDo);
            if (!pExists || pStale) {
                if (!mayBuild) {
                    showNotices(notices);
                    inform(pStale ? QStringLiteral("Primerjalno obdobje: ") + periodTableOutOfDateText(pOd, pDo) +
                                        QLatin1Char('\n') + builtByWhom()
                                  : QStringLiteral("OBOL ZA PODANO PRIMERJALNO OBDOBJE ŠE NI KREIRAN!\n") + builtByWhom());
                    return;
                }
                const core::PeriodMonths months = core::MonthsOfPeriod(pOd, pDo);
                if (!months.mayBeBuilt()) {
                    showNotices(notices);
                    inform(buildRefusal(months, true));
                    st.rsObolP.reset();
                    return;
                }
                if (!buildPeriod(st, progress, pTable, pOd, pDo, notices, pStale ? QStringList{pTable} : QStringList{}))
                    return;
            }
            st.rsObolP = openStatement(statementQuery(Mode::Period, ch.level(), zbirN(ch), pTable), pTable);
        }
    } catch (const BuildStopped &) {
        showNotices(notices);
        inform(kBuildStoppedMessage);
        return;
    } catch (const BuildRefused &e) {
        showNotices(notices);
        refuse(e);
        return;
    }
    showNotices(notices);
    const QString sql = statementQuery(Mode::Period, ch.level(), zbirN(ch), table);
    core::connections().cnZev->RefreshCache();
    for (int attempt = 1;; ++attempt) {
        for (int i = 0; i < 3; ++i)
            ch.yield();
        ch.sleep(1000);
        try {
            st.rsObol = openStatement(sql, table);
            break;
        } catch (const db::SumNotHeld &) {
            throw; // the same rows would be refused again
        } catch (const vb::Error &) {
            if (attempt >= 5)
                throw;
        }
    }
    st.obolOdprt = true;
    st.shown = {true, ch.datumod(), ch.datumdo(), ch.datumodP(), ch.datumdop(), st.obdobjeOd, st.obdobjeDo};
}

} // namespace obol
