// The font names of the printouts on the installed fonts, and the one text measure.
#include "platform/print/printfont.h"
#include "platform/print/textmetrics.h"

#include <gtest/gtest.h>

using namespace print;

TEST(PrintFonts, NamesOfThePrintoutsMapToInstalledFamilies)
{
    const struct {
        const char *name;
        const char *family;
    } cases[] = {
        {"Arial CE", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},
        {"MS Sans Serif", "DejaVu Sans"},
        {"Courier New CE", "DejaVu Sans Mono"},
        {"Times New Roman CE", "DejaVu Serif"},
        {"ni take pisave", "DejaVu Sans"},
        {"", "DejaVu Sans"},
        {"DejaVu Serif", "DejaVu Serif"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(installedFamily(c.name), c.family) << c.name;
}

TEST(PrintFonts, TheMeasureAddsUpAndScalesWithTheSize)
{
    auto m = fontMetrics();
    FontSpec f;
    f.name = QStringLiteral("Arial CE");
    f.size = 10;
    const double x = m->advance(QStringLiteral("X"), f);
    // A 10-point sans-serif X is a little more than half its size wide (200 twips em).
    EXPECT_GT(x, 100);
    EXPECT_LT(x, 160);
    // No kerning and no ligatures: widths add up letter by letter.
    EXPECT_NEAR(m->advance(QString(20, QLatin1Char('X')), f), 20 * x, 1e-6);
    EXPECT_NEAR(m->advance(QStringLiteral("fi"), f),
                m->advance(QStringLiteral("f"), f) + m->advance(QStringLiteral("i"), f), 1e-6);
    EXPECT_NEAR(m->advance(QStringLiteral("AV"), f),
                m->advance(QStringLiteral("A"), f) + m->advance(QStringLiteral("V"), f), 1e-6);
    // Blanks count, at the end too.
    EXPECT_GT(m->advance(QStringLiteral("X  "), f), x);

    FontSpec big = f;
    big.size = 20;
    EXPECT_NEAR(m->advance(QStringLiteral("Sestavljeno besedilo"), big),
                2 * m->advance(QStringLiteral("Sestavljeno besedilo"), f), 0.5); // 1/64 of a twip a glyph
    EXPECT_NEAR(m->lineHeight(big), 2 * m->lineHeight(f), 0.1);

    FontSpec bold = f;
    bold.bold = true;
    EXPECT_GT(m->advance(QStringLiteral("Krepko"), bold), m->advance(QStringLiteral("Krepko"), f));
    // A line is taller than the size, and the base line lies inside it.
    EXPECT_GT(m->lineHeight(f), 200);
    EXPECT_LT(m->ascent(f), m->lineHeight(f));
}
