// DATEVALUE of a quoted date rewritten for SQL Server at the ends of the date range.
#include "core/sqlserver.h"
#include "platform/vb/error.h"
#include "support/vberror.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlServerDates, QuotedDatesAtTheEndsOfTheRange)
{
    const struct {
        const char *date;
        const char *literal; // nullptr: the translator raises `error`
        long error = 0;
    } cases[] = {
        {"1.1.100 9:00", "'01000101'"},
        {"1.1.100", "'01000101'"},
        {"1.1.100 23:59:59", "'01000101'"},
        {"31.12.9999 23:59:59", "'99991231'"},
        {"31.12.0099", nullptr, vb::err::TypeMismatch},
        {"1.1.10000", nullptr, vb::err::TypeMismatch},
    };
    for (const auto &c : cases) {
        QString sql = QStringLiteral("select * from t where d >= datevalue('%1')").arg(QString::fromLatin1(c.date));
        EXPECT_EQ(testsupport::errorOf([&] { core::TranslateSqlForServer(sql); }), c.error) << c.date;
        if (c.literal) {
            EXPECT_EQ(sql, QStringLiteral("SELECT * FROM T WHERE D >= ") + QString::fromLatin1(c.literal)) << c.date;
        }
    }
}

} // namespace
