// The plan import's reading of PLAN.XLS against a workbook whose sheet entries all name one sheet:
// the amounts are not taken once for each entry, the workbook is refused as damaged.
#include "oboledit/planimport.h"
#include "platform/office/xlsfixture.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace {

// The workbook stream with every sheet entry pointing at the first sheet.
QByteArray entriesSharingTheFirstSheet(QByteArray stream)
{
    qint64 first = -1;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const int type = quint8(stream[at]) | quint8(stream[at + 1]) << 8;
        const int size = quint8(stream[at + 2]) | quint8(stream[at + 3]) << 8;
        if (type == 0x000A)
            break; // the end of the globals
        if (type == 0x0085) {
            if (first < 0)
                first = at + 4;
            else
                stream.replace(at + 4, 4, stream.mid(first, 4));
        }
        at += 4 + size;
    }
    return stream;
}

} // namespace

TEST(PlanImportReading, SheetEntriesSharingOneSheetAreADamagedWorkbook)
{
    using xlsfixture::Cell;
    const xlsfixture::Sheet sheet{QStringLiteral("Plan"),
                                  {{0, 2, Cell::Text, 0, QStringLiteral("4100")},
                                   {1, 0, Cell::Text, 0, QStringLiteral("1100")},
                                   {1, 2, Cell::Number, 1500, {}}}};
    testsupport::TempDir dir;
    const QString sound = dir.write("ZDRAV.XLS", xlsfixture::workbook({sheet, sheet, sheet}));
    const oboledit::PlanWorkbook three = oboledit::readPlanWorkbook(sound, [] { return true; });
    ASSERT_TRUE(three.ok) << three.error.toStdString();
    EXPECT_EQ(three.rows.size(), 3u); // three sheets of their own: each is read

    const QString shared = dir.write(
        "PLAN.XLS", xlsfixture::compoundFile(entriesSharingTheFirstSheet(xlsfixture::workbookStream({sheet, sheet, sheet}))));
    const oboledit::PlanWorkbook w = oboledit::readPlanWorkbook(shared, [] { return true; });
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.rows.empty());
    EXPECT_EQ(w.error, QStringLiteral("Datoteka %1 ni veljaven Excelov delovni zvezek.").arg(shared));
}
