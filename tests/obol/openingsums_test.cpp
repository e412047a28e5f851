// A statement another program stored whose amounts of two cost centres of one group each fit an
// amount while their sum does not: the statement's own query adds them when a window opens (at
// "Enomestno" both centres fall in group 1). Both windows name the column and the rows in the
// words the grid's own sums use, in a plain box, and show no figures.
#include "statementwindows.h"

#include "platform/grid/flexgrid.h"

#include <gtest/gtest.h>

using namespace oboltest;

namespace {

const char *const kOpeningTooLarge = "Vsota stolpca \"Znesek\" je prevelika, program je ne more izračunati (vrstice %1).";

void expectNamedAtOpening(obol::StatementWindow &w, ui::TestPrompter &prompter, const QString &rows)
{
    w.resize(1200, 700);
    w.show();
    prompter.answer(ui::vbOK);
    w.Form_Activate();
    ASSERT_EQ(prompter.calls().size(), 1u) << prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(prompter.last().text, QString::fromUtf8(kOpeningTooLarge).arg(rows));
    EXPECT_EQ(prompter.last().title, "Napaka");
    for (int r = w.Gridpod->FixedRows(); r < w.Gridpod->Rows(); ++r)
        for (int c = 0; c < w.Gridpod->Cols(); ++c)
            EXPECT_EQ(w.Gridpod->TextMatrix(r, c), "") << r << "," << c;
    w.close();
}

} // namespace

TEST(OpeningSums, BothWindowsNameTheColumnAndRowsWhenTheStatementsOwnQueryCannotAddAGroup)
{
    {
        SCOPED_TRACE("the period window");
        Firm f;
        vb::setClockForTesting(QDateTime(QDate(2024, 4, 15), QTime(10, 0)));
        f.sql("ZEV.MDB", "DELETE FROM obdobje");
        f.sql("ZEV.MDB", "CREATE TABLE Obol_01012024_31032024 (ZNESEK CURRENCY, SPO VARCHAR(1), SKONTO VARCHAR(8), "
                         "STRM VARCHAR(15), TIP VARCHAR(1));"
                         "INSERT INTO Obol_01012024_31032024 (ZNESEK, SPO, SKONTO, STRM) VALUES "
                         "(900000000000000,'P','101','1100'), (800000000000000,'P','101','1200'), (5,'O','201','1100')");
        testsupport::TempDir windir;
        testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};
        ui::TestPrompter prompter;
        ui::PrompterGuard guard{prompter};
        auto w = statementWindow<obol::RukObol>();
        expectNamedAtOpening(*w, prompter, QStringLiteral("101/1100, 101/1200"));
        vb::setClockForTesting(QDateTime());
    }
    {
        SCOPED_TRACE("the cumulative window");
        WindowFirm f;
        f.sql("ZEV.MDB", "INSERT INTO OBOL_KUMULATIVNI (MESEC, SPO, SKONTO, STRM, ZNESEK) VALUES "
                         "('201205','P','101','1100',900000000000000), ('201205','P','101','1200',800000000000000), "
                         "('201205','O','201','1100',5)");
        auto w = statementWindow<obol::ZevObol>();
        expectNamedAtOpening(*w, f.prompter, QStringLiteral("201205/101/1100, 201205/101/1200"));
    }
}
