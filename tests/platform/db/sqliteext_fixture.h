#pragma once
// A small in-memory SQLite database with the Jet extensions registered, for the tests of the
// translator and the extensions: run SQL text, read the rows back as texts.
#include "platform/db/jetsql.h"
#include "platform/db/sqliteext.h"

#include <sqlite3.h>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace dbsqltest {

class MemoryDb {
public:
    MemoryDb()
    {
        sqlite3_open(":memory:", &db_);
        db::registerSqliteExtensions(db_);
    }
    ~MemoryDb() { sqlite3_close(db_); }
    MemoryDb(const MemoryDb &) = delete;
    MemoryDb &operator=(const MemoryDb &) = delete;

    sqlite3 *handle() const { return db_; }

    // Runs SQLite text (several statements allowed); fails the test on an error.
    void exec(const QString &sql)
    {
        char *message = nullptr;
        int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << "\n" << sql.toStdString();
        sqlite3_free(message);
    }

    // Runs one SQLite statement and gives its rows, each as its cells joined by "|"
    // (NULL written as "<null>", reals as SQLite prints them). An error gives "ERROR: …".
    QStringList rows(const QString &sql)
    {
        QStringList out;
        sqlite3_stmt *stmt = nullptr;
        QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, utf8.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return {QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db_))};
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
                    cells << QStringLiteral("<null>");
                else
                    cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
            }
            out << cells.join(QLatin1Char('|'));
        }
        if (rc != SQLITE_DONE)
            out = QStringList{QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db_))};
        sqlite3_finalize(stmt);
        return out;
    }

    // The first cell of the first row.
    QString value(const QString &sql)
    {
        QStringList r = rows(sql);
        return r.isEmpty() ? QStringLiteral("<no row>") : r.first().section(QLatin1Char('|'), 0, 0);
    }

    // Translates Jet SQL and runs it: the rows of a query, or the changes of other statements.
    QStringList jet(const QString &jetSql)
    {
        db::TranslatedSql t = db::translateJetSql(jetSql);
        if (t.kind == db::TranslatedSql::Select)
            return rows(t.sql);
        exec(t.sql);
        return {QString::number(sqlite3_changes(db_))};
    }

private:
    sqlite3 *db_ = nullptr;
};

} // namespace dbsqltest
