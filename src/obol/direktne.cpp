/*
 * Deletes one month's rows of type S, K and R, appends one row for each direct posting that has a
 * kind, refreshes the month record and reopens the statement. The changes run in one transaction:
 * the caller's if it holds one, otherwise an own one that is committed here or rolled back.
 * st.rsObol first carries the append recordset, where the error path can reach it, and after the
 * connections are reopened it carries the statement. st.rsVsp supplies the type letter of each
 * kind.
 */
#include "obol/direktne.h"

#include "core/globals.h"
#include "core/lookups.h"
#include "core/sqlserver.h"
#include "core/tols.h"
#include "obol/builder_p.h"
#include "obol/kreirajobol.h"
#include "obol/monthrecord.h"
#include "obol/kreirajtab.h"
#include "obol/levels.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/vb/convert.h"

namespace obol {

void Kreiraj_obolDirektne(ObolWindowState &st, ObolChoices &ch, BuildProgress &progress, const QString &imetab,
                          vb::Date tdatumod, vb::Date Mdatumdo, const QString &tabmesecod, const QString &tabmesecdo)
{
    // Throws when another build is running, before anything is touched; its destructor frees the
    // flag on every way out, exceptions included.
    BuildGuard guard;
    const core::Settings &s = core::settings();
    core::Connections &c = core::connections();
    // "202403" is shown as "03.2024": the characters from the fifth on, a point, then the first
    // four.
    progress.begin(tabmesecdo.mid(4) + QLatin1Char('.') + tabmesecdo.left(4));
    const bool own = !inCallerTransaction();
    if (own)
        c.cnZev->BeginTrans();
    try {
        // A month whose direct rows come out as they were is left unwritten (see Kreiraj_obol).
        QStringList before;
        // Has to be read before the deletes, because the finished month is compared with it.
        if (own)
            before = detail::monthContent(imetab, tabmesecdo);
        // 1. The month's allocation rows.
        for (const char *tip : {"S", "K", "R"}) {
            QString sql = deleteTypeSql(imetab, tabmesecdo, QString::fromLatin1(tip));
            if (c.sqlZev)
                core::TranslateSqlForServer(sql);
            c.cnZev->Execute(sql);
        }
        // A kind missing from the kinds table gets no type letter, so the deletes above do not
        // find the rows an earlier refresh wrote for it: its rows of the month without a type
        // letter are replaced as well.
        {
            QString kindsSql = direktneQuery(tdatumod, Mdatumdo);
            if (c.sqlZev)
                core::TranslateSqlForServer(kindsSql);
            auto kinds = detail::openQuery(kindsSql, c.cnZev, db::adLockReadOnly);
            QStringList missing;
            for (; !kinds->EOF(); kinds->MoveNext()) {
                const QString vs = core::NzString(kinds->Fields(QStringLiteral("vs")).Value()).trimmed();
                // With no kinds recordset open every kind counts as missing. That matches the
                // append below, which then writes rows without a type letter.
                if (!vs.isEmpty() && !missing.contains(vs) && !(st.rsVsp && core::SeekEqual(*st.rsVsp, core::SeekKey(vs))))
                    missing << vs;
            }
            kinds->Close();
            for (const QString &vs : missing) {
                // The condition on tip keeps rows of the same kind that do carry a type letter.
                QString sql = QStringLiteral("delete * from ") + imetab + QStringLiteral(" where mesec='") +
                              quoted(tabmesecdo) + QStringLiteral("' and skonto='") + quoted(vs) +
                              QStringLiteral("' and (tip is null or tip='') ");
                if (c.sqlZev)
                    core::TranslateSqlForServer(sql);
                c.cnZev->Execute(sql);
            }
        }
        // 2. The table for appending (only its month is read).
        auto out = std::make_shared<db::Recordset>();
        // Both branches give just the rows of tabmesecdo, by a query or by a range on the index
        // KLJUC.
        if (c.sqlZev || s.mdbIndex) {
            out->setCursorLocation(db::adUseClient);
            out->Open(QStringLiteral("SELECT * FROM ") + imetab + QStringLiteral(" WHERE MESEC='") + tabmesecdo +
                          QStringLiteral("' ORDER BY MESEC,SKONTO,STRM"),
                      c.cnZev, db::adOpenStatic, db::adLockOptimistic, db::adCmdText);
        } else {
            out->OpenIndexRange(imetab, c.cnZev, QStringLiteral("KLJUC"), {vb::Variant(tabmesecdo)}, db::adOpenStatic,
                                db::adLockOptimistic);
        }
        // Kept in the state so that the catch block can cancel a pending row and close the
        // recordset.
        st.rsObol = out;
        // 3. The direct postings of origin "S".
        QString sql = direktneQuery(tdatumod, Mdatumdo);
        if (c.sqlZev)
            core::TranslateSqlForServer(sql);
        auto rs = detail::openQuery(sql, c.cnZev, db::adLockReadOnly);
        // 4. One row each, never merged.
        if (!rs->EOF()) {
            progress.stage(QStringLiteral("Prenos podatkov DIREKTNE KNJIŽBE"), rs->RecordCount());
            long done = 0;
            while (!rs->EOF()) {
                const vb::Variant strm = rs->Fields(QStringLiteral("strm")).Value();
                // A posting without a cost centre goes to "0000-0000"; other codes are trimmed.
                const QString centre = core::IsNullOrEmpty(strm) || core::NzString(strm).isEmpty()
                                           ? QStringLiteral("0000-0000")
                                           : core::NzString(strm).trimmed();
                const QString vs = core::NzString(rs->Fields(QStringLiteral("vs")).Value()).trimmed();
                // A posting with a blank kind writes no row but still counts as a progress step.
                if (!vs.isEmpty()) {
                    out->AddNew();
                    out->Fields(QStringLiteral("SKONTO")).setValue(vb::Variant(vs));
                    out->Fields(QStringLiteral("ZNESEK")).setValue(vb::Variant(core::NzCurrency(rs->Fields(QStringLiteral("znesek")).Value())));
                    out->Fields(QStringLiteral("STRM")).setValue(vb::Variant(centre));
                    out->Fields(QStringLiteral("MESEC")).setValue(vb::Variant(tabmesecdo));
                    // A successful seek leaves rsVsp on the kind's row, from which TIP and PO are
                    // read. PO "P" gives SPO "P", and other values give "S".
                    if (st.rsVsp && core::SeekEqual(*st.rsVsp, core::SeekKey(vs))) {
                        out->Fields(QStringLiteral("TIP")).setValue(vb::Variant(core::NzString(st.rsVsp->Fields(QStringLiteral("TIP")).Value())));
                        out->Fields(QStringLiteral("SPO")).setValue(vb::Variant(
                            core::NzString(st.rsVsp->Fields(QStringLiteral("PO")).Value()) == QLatin1String("P") ? QStringLiteral("P")
                                                                                                                  : QStringLiteral("S")));
                    } else {
                        // TIP stays unset for an unknown kind, and the next run finds such a row
                        // by its blank tip.
                        out->Fields(QStringLiteral("SPO")).setValue(vb::Variant(QStringLiteral("P")));
                    }
                    out->Update();
                }
                progress.step(++done);
                // The exception goes through the catch block below, so stopping undoes an own
                // transaction as an error does.
                if (progress.stopRequested())
                    throw BuildStopped();
                rs->MoveNext();
            }
        }
        rs->Close();
        // 5.
        out->Close();
        st.rsObol.reset();
        refreshMonthRecord(tabmesecdo, tdatumod, Mdatumdo);
        if (own) {
            if (detail::monthContent(imetab, tabmesecdo) == before)
                c.cnZev->RollbackTrans();
            else
                c.cnZev->CommitTrans();
        }
    } catch (...) {
        // A row begun by AddNew may still be pending, so it is cancelled before closing. Errors
        // raised here are swallowed so that the first one reaches the caller.
        if (st.rsObol && st.rsObol->State() == db::adStateOpen) {
            try {
                st.rsObol->CancelUpdate();
                st.rsObol->Close();
            } catch (...) {
            }
        }
        st.rsObol.reset();
        // A transaction held by the caller is left for the caller to roll back.
        if (own) {
            try {
                c.cnZev->RollbackTrans();
            } catch (...) {
            }
        }
        progress.end();
        throw;
    }
    progress.end();
    // Inside the caller's transaction the caller opens the statement once it has committed.
    if (!own) {
        // rsObol is empty at this point, so the state must not claim an open statement.
        st.obolOdprt = false;
        return;
    }
    // 6. The own connections anew.
    reopenOwnConnectionsAfterBuild();
    ch.yield();
    // 7. The statement over the window's months.
    st.rsObol = openStatement(statementQuery(Mode::Cumulative, ch.level(), zbirLength(ch.nzbir()), imetab,
                                             monthCondition(tabmesecod, tabmesecdo)),
                              imetab);
    st.obolOdprt = true;
    // 8.
    if (ch.samoAktivni())
        ch.kreirajNaloge();
}

} // namespace obol
