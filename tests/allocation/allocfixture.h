#pragma once
// A small firm for the allocation runs: the databases of the OBOL build fixture with a kinds
// table of the allocation kinds only, a stub host that records what a run asks of its window,
// and helpers to put statement rows in and read `obol` back.
#include "allocation/host.h"
#include "obol/monthrecord.h"
#include "obol/obolfixture.h"
#include "support/testprompter.h"
#include "platform/vb/format.h"

#include <QStringList>

namespace alloctest {

// Records the window calls of a run ("kreirajTAB(1)", "polni_tab", ...).
class StubHost : public allocation::Host {
public:
    allocation::Window win = allocation::Window::Cumulative;
    QString od = QStringLiteral("01.03.2011"), dd = QStringLiteral("31.03.2011");
    bool odprt = true;
    QStringList calls;
    // Runs inside kreirajTAB (a test may check the database the rebuild would see).
    std::function<void()> onKreirajTAB;
    // Runs inside rebuildStatement (within the run's transaction).
    std::function<void()> onRebuild;
    // Runs inside Kreiraj_obolDirektne (a test may stop the build there).
    std::function<void()> onDirektne;

    allocation::Window window() const override { return win; }
    QString datumod() const override { return od; }
    QString datumdo() const override { return dd; }
    void setDatumod(const QString &text) override
    {
        od = text;
        calls << QStringLiteral("setDatumod(%1)").arg(text);
    }
    void kreirajTAB(bool posodobi) override
    {
        calls << QStringLiteral("kreirajTAB(%1)").arg(posodobi ? 1 : 0);
        if (onKreirajTAB)
            onKreirajTAB();
    }
    QStringList rebuildStatement(vb::Date from, vb::Date to) override
    {
        calls << QStringLiteral("rebuild(%1-%2)")
                     .arg(vb::Format(vb::Variant(from), QStringLiteral("dd.mm.yyyy")),
                          vb::Format(vb::Variant(to), QStringLiteral("dd.mm.yyyy")));
        if (onRebuild)
            onRebuild();
        obol::refreshMonthRecord(vb::Format(vb::Variant(from), QStringLiteral("yyyymm")), from, to);
        return {};
    }
    // The stub builds nothing: the statement a run reckons from is the one the test stored. The
    // days asked for are kept apart from the calls.
    QStringList builds;
    QStringList buildStatement(vb::Date from, vb::Date to) override
    {
        builds << vb::Format(vb::Variant(from), QStringLiteral("dd.mm.yyyy")) + QLatin1Char('-') +
                      vb::Format(vb::Variant(to), QStringLiteral("dd.mm.yyyy"));
        // The stored month counts as built from the direct postings as they are now.
        obol::refreshMonthRecord(vb::Format(vb::Variant(from), QStringLiteral("yyyymm")), from, to);
        return {};
    }
    void polni_tab() override { calls << QStringLiteral("polni_tab"); }
    bool obolOdprt() const override { return odprt; }
    void Kreiraj_obolDirektne(const QString &imetab, vb::Date, vb::Date, const QString &a, const QString &b) override
    {
        calls << QStringLiteral("Kreiraj_obolDirektne(%1,%2,%3)").arg(imetab, a, b);
        if (onDirektne)
            onDirektne();
    }
    QWidget *parentWidget() const override { return nullptr; }
};

// A prompter that answers Yes to the question about earlier allocations a run deletes whole (of
// another origin, of an older version, or reaching outside its days) and keeps those questions
// apart; every other prompt goes as TestPrompter takes it.
class OverlapYes : public ui::TestPrompter {
public:
    QStringList overlaps;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        if (text.contains(QStringLiteral("se prekriva s prejšnjo delitvijo"))) {
            overlaps << text;
            return ui::vbYes;
        }
        return ui::TestPrompter::msgBox(text, style, title);
    }
};

class Firm : public oboltest::Firm {
public:
    Firm() : oboltest::Firm(false)
    {
        sql("GK.MDB", "DELETE FROM OBOLVSP;"
                      "INSERT INTO OBOLVSP (vsp, Opis, PO, TIP, izbran) VALUES"
                      " ('101','Prihodki','P','1','+'), ('201','Material','O','2','-'), ('401','Plače','O','P',NULL),"
                      " ('601','Režijski prihodki','P','R',NULL), ('602','Režijski odhodki','O','R',NULL),"
                      " ('603','Prihodki sektorja','P','S',NULL), ('604','Odhodki sektorja','O','S',NULL),"
                      " ('605','Prihodki po ključu','P','K',NULL), ('606','Odhodki po ključu','O','K',NULL);");
        sql("TOLSIF.MDB", "DELETE FROM NALOGI;");
    }

    // A cost centre: code, overhead flag (NULL, 0, 1) and factors ("NULL" for none).
    void centre(const QString &nalog, const char *rezija, const char *faktor = "NULL", const char *faktor3 = "NULL")
    {
        sql("TOLSIF.MDB", QStringLiteral("INSERT INTO NALOGI (nalog, opis, rezija, faktor, faktor3) VALUES "
                                         "('%1','SM %1',%2,%3,%4)")
                              .arg(nalog, QString::fromLatin1(rezija), QString::fromLatin1(faktor),
                                   QString::fromLatin1(faktor3)));
    }

    // A statement row of OBOL_KUMULATIVNI in month `mesec` ("yyyymm"), or of the period table
    // `table` (mesec empty). A kind without a type letter carries TIP ''.
    void stmt(const QString &table, const QString &mesec, const QString &strm, const QString &skonto, const char *spo,
              const char *tip, double znesek)
    {
        const QString t = tip ? QStringLiteral("'%1'").arg(QString::fromLatin1(tip)) : QStringLiteral("''");
        if (mesec.isEmpty())
            sql("ZEV.MDB", QStringLiteral("INSERT INTO %1 (ZNESEK, SPO, SKONTO, STRM, TIP) VALUES (%2,'%3','%4','%5',%6)")
                               .arg(table)
                               .arg(znesek, 0, 'f', 4)
                               .arg(QString::fromLatin1(spo), skonto, strm, t));
        else {
            sql("ZEV.MDB", QStringLiteral("INSERT INTO %1 (ZNESEK, SPO, SKONTO, STRM, TIP, MESEC) VALUES (%2,'%3','%4','%5',%6,'%7')")
                               .arg(table)
                               .arg(znesek, 0, 'f', 4)
                               .arg(QString::fromLatin1(spo), skonto, strm, t, mesec));
            // The month counts as built whole from the ledger as it is.
            const vb::Date first = vb::DateSerial(mesec.left(4).toInt(), mesec.right(2).toInt(), 1);
            const vb::Date last = vb::DateSerial(mesec.left(4).toInt(), mesec.right(2).toInt() + 1, 0);
            obol::recordMonth(mesec, first, last, obol::ledgerStateOf(first, last));
        }
    }
    void month(const QString &strm, const QString &skonto, const char *spo, const char *tip, double znesek,
               const QString &mesec = QStringLiteral("201103"))
    {
        stmt(QStringLiteral("OBOL_KUMULATIVNI"), mesec, strm, skonto, spo, tip, znesek);
    }
    // A period table as the statement build makes it.
    void periodTable(const QString &name)
    {
        sql("ZEV.MDB", QStringLiteral("CREATE TABLE %1 (ZNESEK CURRENCY, SPO VARCHAR(1), SKONTO VARCHAR(8), "
                                      "STRM VARCHAR(15), TIP VARCHAR(1))").arg(name));
    }
    bool hasTable(const QString &name) const
    {
        return count(QStringLiteral("SELECT name FROM sqlite_master WHERE name='%1'").arg(name)) == 1;
    }

    // A row of `obol`: date "yyyy-mm-dd", izvor NULL for a user row. A row of an allocation
    // carries its days, the month of its date up to that date; `withoutDays` writes it as an
    // older version of the program did, with no days.
    void obolRow(const char *datum, const QString &strm, const QString &vs, double znesek, const char *izvor,
                 const QString &opis = QStringLiteral("ročno"), bool withoutDays = false)
    {
        const QString d = QString::fromLatin1(datum);
        const bool days = izvor && !withoutDays;
        sql("ZEV.MDB", QStringLiteral("INSERT INTO obol (Datum, Strm, VS, Znesek, Opis, izvor%7) VALUES ('%1','%2','%3',%4,'%5',%6%8)")
                           .arg(d, strm, vs)
                           .arg(znesek, 0, 'f', 4)
                           .arg(opis, izvor ? QStringLiteral("'%1'").arg(QString::fromLatin1(izvor)) : QStringLiteral("NULL"),
                                days ? QStringLiteral(", DelitevOd, DelitevDo") : QString(),
                                days ? QStringLiteral(",'%1','%2'").arg(d.left(8) + QStringLiteral("01"), d) : QString()));
        // A month the test stored as built counts as built with this row (its statement rows are
        // the test's).
        const int y = d.left(4).toInt(), m = d.mid(5, 2).toInt();
        obol::refreshMonthRecord(d.left(4) + d.mid(5, 2), vb::DateSerial(y, m, 1), vb::DateSerial(y, m + 1, 0));
    }

    // The rows of `obol` in order of writing: "dd.mm.yyyy|Strm|VS|Znesek|Opis|izvor|PO|Konto",
    // amounts with two decimals (four when they have more), Null as "NULL".
    QStringList obol(const QString &where = {}) const
    {
        QStringList out;
        auto rs = std::make_shared<db::Recordset>();
        rs->setCursorLocation(db::adUseClient);
        rs->Open(QStringLiteral("SELECT Datum, Strm, VS, Znesek, Opis, izvor, PO, Konto FROM obol ") +
                     (where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where),
                 core::connections().cnZevShape, db::adOpenStatic, db::adLockReadOnly);
        while (!rs->EOF()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i) {
                const vb::Variant v = rs->fieldValue(i);
                if (v.isNull())
                    cells << QStringLiteral("NULL");
                else if (i == 0)
                    cells << vb::Format(v, QStringLiteral("dd.mm.yyyy"));
                else if (i == 3)
                    cells << amount(v.toCurrency());
                else
                    cells << v.toString();
            }
            out << cells.join(QLatin1Char('|'));
            rs->MoveNext();
        }
        return out;
    }

    static QString amount(vb::Currency c)
    {
        return QString::number(c.toDouble(), 'f', c.raw % 100 == 0 ? 2 : 4);
    }

    // Every row of every table of a database file, table by table, as "table|a|b|c" texts (the
    // rows of a table sorted, as a table's rows have no order): the state a failed run must
    // leave as it found it.
    QStringList snapshot(const char *name = "ZEV.MDB") const
    {
        QStringList out;
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(file(name).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << name;
            return out;
        }
        QStringList tables;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const QString &t : tables) {
            out << QStringLiteral("table ") + t;
            const QByteArray q = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t).toUtf8();
            if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) != SQLITE_OK)
                continue;
            QStringList rows;
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList cells{t};
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const auto *v = sqlite3_column_text(st, i);
                    cells << (v ? QString::fromUtf8(reinterpret_cast<const char *>(v)) : QStringLiteral("NULL"));
                }
                rows << cells.join(QLatin1Char('|'));
            }
            sqlite3_finalize(st);
            rows.sort();
            out << rows;
        }
        sqlite3_close(db);
        return out;
    }

    // The database refuses the n-th row written into `obol` from now on (and every later one).
    void refuseObolInsert(int n)
    {
        sql("ZEV.MDB", QStringLiteral("CREATE TABLE zapisano (n INTEGER); INSERT INTO zapisano VALUES (0);"
                                      "CREATE TRIGGER zavrni BEFORE INSERT ON obol BEGIN "
                                      "UPDATE zapisano SET n = n + 1; "
                                      "SELECT RAISE(ABORT, 'zapis zavrnjen') WHERE (SELECT n FROM zapisano) >= %1; END;")
                           .arg(n));
    }

    // How many rows a query on the own database gives.
    long count(const QString &select) const { return static_cast<long>(rows(select).size()); }
};

} // namespace alloctest
