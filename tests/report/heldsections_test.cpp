// Sections of a definition held in memory for a run are taken apart once: they must still give
// each record its own values, follow a recordset whose fields change, and a later holding of a
// changed file must read the file again.
#include "report/definition.h"
#include "report/sections.h"
#include "reportfixture.h"

using reporttest::memoryRecordset;
using reporttest::ReportTest;

namespace {

vb::Variant cur(double d)
{
    return vb::Variant(vb::Currency::fromDouble(d));
}

const char *const kSections = "[POZITIVNO]\nNT=1\nT1=plus\nT1P=AL,10,10\n"
                              "[NEGATIVNO]\nNT=1\nT1=minus\nT1P=AL,10,10\n";

class HeldSectionTest : public ReportTest {
protected:
    QStringList printed()
    {
        QStringList t;
        for (const auto &d : surface->drawn)
            t << d.text;
        surface->clearLog();
        return t;
    }
    // Runs ZAPIS once per record, as a body section runs, the definition held in memory.
    QStringList runRecords(const std::vector<std::shared_ptr<db::Recordset>> &records)
    {
        QStringList out;
        const report::DefinitionInMemory held(st);
        for (const auto &rs : records) {
            st.recordsets[1] = rs;
            report::SEKCIJA(st, QStringLiteral("ZAPIS"));
            out << printed().join('|');
        }
        return out;
    }
};

TEST_F(HeldSectionTest, EachRecordGetsItsOwnValuesAndAChangedFileIsReadAgain)
{
    define(QString::fromUtf8(kSections)
           + "[ZAPIS]\nNT=2\nPOGOJ1=RS1.Z,>,#VAR(1)#,POZITIVNO,NEGATIVNO\n"
             "T2=#RS1.VRSTA#:\nT2P=AL,10,10\nT2V=RS1.Z\nVAR(1)=RS1.Z\n");
    vars(1);
    report::handover().ReportVars[1] = cur(0);
    const auto zFirst = [](double z, const char *vrsta) {
        return memoryRecordset({{"Z", db::adCurrency}, {"VRSTA", db::adVarWChar}}, {{cur(z), QString::fromUtf8(vrsta)}});
    };
    // The third record's recordset has its fields the other way round.
    const auto third = memoryRecordset({{"VRSTA", db::adVarWChar}, {"Z", db::adCurrency}}, {{QStringLiteral("C"), cur(7)}});
    // VAR(1) keeps the amount before: 5 > 0, 3 > 5 fails, 7 > 3.
    EXPECT_EQ(runRecords({zFirst(5, "A"), zFirst(3, "B"), third}),
              (QStringList{"plus|A:5", "minus|B:3", "plus|C:7"}));

    // The file changed between two runs: the second run prints what it says now.
    define(QString::fromUtf8(kSections)
           + "[ZAPIS]\nNT=2\nPOGOJ1=RS1.Z,<,#VAR(1)#,POZITIVNO,NEGATIVNO\n"
             "T2=znesek:\nT2P=AL,10,10\nT2V=RS1.Z\n");
    EXPECT_EQ(runRecords({zFirst(1, "A")}), (QStringList{"plus|znesek:1"}));
}

} // namespace
