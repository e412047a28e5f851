// The sums of a stored amount column are kept while the file they were read from stands still.
// They belong to that file, not to the connection object: a connection closed and opened again on
// another file (as the OBOL-variant switch reopens the own connections on ZEV1.MDB) is answered
// from the file it now reads.
#include "fixture.h"

#include "platform/db/ado.h"
#include "platform/db/columnsums.h"

namespace {

const char *kSumsHeld = "CREATE TABLE plan (Strm VARCHAR(15), znesek CURRENCY);"
                     "INSERT INTO plan VALUES ('1', 5); INSERT INTO plan VALUES ('2', 7);";
// Each amount fits, their sum does not (as another program may write them).
const char *kSumsPastTheLimit = "CREATE TABLE plan (Strm VARCHAR(15), znesek CURRENCY);"
                            "INSERT INTO plan VALUES ('1', 600000000000000); INSERT INTO plan VALUES ('2', 600000000000000);";

void checkPlanSums(const std::shared_ptr<db::Connection> &cn)
{
    db::requireSumsHeld(cn, QStringLiteral("plan"), QStringLiteral("znesek"), {QStringLiteral("Strm")}, db::adCurrency,
                        QStringLiteral("Znesek"));
}

} // namespace

TEST(SumsCache, AConnectionReopenedOnAnotherFileIsAnsweredFromThatFile)
{
    dbtest::Fixture f;
    f.create("ZEV.MDB", kSumsHeld);
    f.create("ZEV1.MDB", kSumsPastTheLimit);
    const struct {
        const char *name;
        const char *first, *second;
        bool refused;
    } cases[] = {
        {"held sums, then a file past the limit", "ZEV.MDB", "ZEV1.MDB", true},
        {"a file past the limit, then held sums", "ZEV1.MDB", "ZEV.MDB", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto cn = f.open(c.first);
        // Asked twice of the first file: the second answer is the kept one.
        for (int i = 0; i < 2; ++i) {
            if (c.refused)
                EXPECT_NO_THROW(checkPlanSums(cn));
            else
                EXPECT_THROW(checkPlanSums(cn), db::SumNotHeld);
        }
        cn->Close();
        cn->Open(dbtest::shortJetConnectionString(f.path(c.second)));
        if (c.refused)
            EXPECT_THROW(checkPlanSums(cn), db::SumNotHeld);
        else
            EXPECT_NO_THROW(checkPlanSums(cn));
        cn->Close();
    }
}
