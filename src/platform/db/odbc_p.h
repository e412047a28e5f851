#pragma once
// What the files of the ODBC backend share: odbcbackend.cpp (the connection, statements, writes
// and catalogue) and odbc_values.cpp (wide text, the driver's diagnostics, the types and values of
// columns and parameters). Only those files include this header.
#include "platform/db/backend.h"
#include "platform/vb/variant.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <utility>
#include <vector>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with UTF-16 wide characters expected");

namespace db::odbc {

inline const QString kSource = QStringLiteral("db.Odbc");

inline std::u16string wide(const QString &s)
{
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<size_t>(s.size()));
}

inline SQLWCHAR *wptr(std::u16string &s)
{
    return reinterpret_cast<SQLWCHAR *>(s.data());
}

inline QString fromWide(const SQLWCHAR *p, SQLLEN chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), static_cast<qsizetype>(chars));
}

inline bool ok(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

struct Diagnostics {
    QString state;
    QString text;
    long native = 0;
};

Diagnostics diagnostics(SQLSMALLINT type, SQLHANDLE handle);
[[noreturn]] void raiseOdbc(SQLSMALLINT type, SQLHANDLE handle, const QString &what, const QString &sql = {});
QString quoteName(const QString &name);
// A table with its schema (or database.schema), each part quoted.
QString qualifiedTable(const QString &schema, const QString &table);
// "db.dbo.t" into ("db.dbo", "t"); brackets removed.
std::pair<QString, QString> splitQualified(const QString &name);
// ADO type and size of an ODBC column description.
std::pair<int, long> adoTypeOf(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT decimals);
QString currencyText(vb::Currency c);
// A single-table SELECT ("… FROM t [WHERE|ORDER|GROUP …]"): the table, else empty.
QString singleTableOf(const QString &sql);

// One statement handle, freed when it goes.
class Statement {
public:
    Statement(SQLHDBC dbc, int timeout);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    SQLHSTMT get() const { return h_; }

    // Runs the text; SQL_NO_DATA (a statement that touched no row) is fine.
    void execDirect(const QString &sql);

    long rowCount();

    // Text of a column of the current row (Null when the cell is NULL).
    vb::Variant text(SQLUSMALLINT col);

    template <typename T>
    bool fixed(SQLUSMALLINT col, SQLSMALLINT cType, T &value)
    {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(h_, col, cType, &value, sizeof(T), &ind);
        if (!ok(rc))
            raiseOdbc(SQL_HANDLE_STMT, h_, QStringLiteral("Podatka ni mogoče prebrati."));
        return ind != SQL_NULL_DATA;
    }

    vb::Variant value(SQLUSMALLINT col, int adoType);

private:
    SQLHSTMT h_ = SQL_NULL_HSTMT;
};

// Parameters of one statement, kept alive until it has run.
class Parameters {
public:
    explicit Parameters(size_t n) { params_.reserve(n); }

    void add(const vb::Variant &value, int adoType);

    void bind(SQLHSTMT stmt, const QString &sql);

private:
    struct Param {
        std::vector<char> bytes;
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        SQLULEN size = 1;
        SQLSMALLINT decimals = 0;
        SQLLEN ind = 0;
    };
    std::vector<Param> params_;
};

// The value of a result column of a catalogue function as text.
QString catalogText(Statement &st, SQLUSMALLINT col);
long catalogNumber(Statement &st, SQLUSMALLINT col);
// The FreeTDS driver by name when unixODBC knows it, else by its library.
QString resolveDriver(SQLHENV env, const QString &connStr);

} // namespace db::odbc
