// A refusal that every letter of a run would meet is told once, and the run ends there.
#include "commfixture.h"

#include "communication/dopisi.h"

#include <QPushButton>

namespace {

using commtest::CommFixture;

struct LettersRefused : CommFixture {
    std::unique_ptr<communication::DOPISI> window;
    void TearDown() override
    {
        window.reset();
        CommFixture::TearDown();
    }
};

// A definition key whose value no number holds (the continuous form's height) is refused by
// name before anything is printed: "Izpiši vse" says so once for ten partners, not ten times,
// and that none of the ten letters was printed.
TEST_F(LettersRefused, ARefusedDefinitionKeyIsToldOnceForTheWholeRun)
{
    {
        QFile shipped(testsupport::installedReports() + "POR_DOPIS1.INI");
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QByteArray bytes = shipped.readAll();
        ASSERT_TRUE(bytes.contains("[NASTAVITVE]"));
        bytes.replace("[NASTAVITVE]", "[NASTAVITVE]\r\nVINCH=1E+999");
        commtest::writeFile(reports.file("POR_DOPIS1.INI"), bytes);
    }
    partnertest::goTo(*list, "P01");
    window = std::make_unique<communication::DOPISI>();
    window->show();
    prompts.allowUnusedAnswers();
    for (int i = 0; i < 12; ++i)
        prompts.answer(ui::vbOK);
    window->VSE->click();
    EXPECT_EQ(printers.documents, 0);
    // The refusal once, then how far the run came.
    ASSERT_EQ(prompts.calls().size(), 2u) << prompts.texts().join('\n').toStdString();
    EXPECT_TRUE(prompts.texts().front().contains("VINCH")) << prompts.texts().front().toStdString();
    EXPECT_EQ(prompts.texts().back(), "Izpis vseh dopisov je bil končan predčasno: izpisanih je 0 od 10 dopisov.");
    // The run stopped at the partner it was refused for.
    EXPECT_EQ(list->rs->Fields("Idepa").Value().toString(), "P01");
}

} // namespace
