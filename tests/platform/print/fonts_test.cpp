// The font names of the printouts on the installed fonts, and the one text measure.
#include "platform/fonts/facenames.h"
#include "platform/print/printfont.h"
#include "platform/print/textmetrics.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace print;

// The Windows names map to the metric-compatible Liberation families whatever else the
// machine has installed (with fonts-urw-base35 the machine's aliases make "Arial" Nimbus Sans),
// and Qt draws in exactly that family: the font it loads is the one the table names.
TEST(PrintFonts, NamesOfThePrintoutsMapToTheLiberationFamilies)
{
    const struct {
        const char *name;
        const char *family;
    } cases[] = {
        {"Arial CE", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},
        {"Verdana", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times New Roman CE", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier New CE", "Liberation Mono"},
        {"Times New Roman \t Baltic", "Liberation Serif"},
        {"Courier New Cyr", "Liberation Mono"},
        {"Courier NewCE", "Liberation Sans"}, // no word of its own: an unknown family
        {"Courier New ce", "Liberation Sans"},
        {"ni take pisave", "Liberation Sans"},
        {"", "Liberation Sans"},
        {"DejaVu Serif", "DejaVu Serif"}, // an installed family is itself
    };
    for (const auto &c : cases) {
        EXPECT_EQ(installedFamily(c.name), c.family) << c.name;
        EXPECT_EQ(fonts::family(c.name), c.family) << c.name;
        EXPECT_EQ(QFontInfo(fonts::font(c.name, 10)).family(), c.family) << c.name;
        FontSpec f;
        f.name = c.name;
        f.bold = true;
        EXPECT_EQ(QFontInfo(qtFont(f)).family(), c.family) << c.name;
    }
    // A font from elsewhere (a chart's theme, a font dialog) keeps its size and styles.
    QFont themed(QStringLiteral("arial"), 14);
    themed.setItalic(true);
    const QFont r = fonts::resolved(themed);
    EXPECT_EQ(QFontInfo(r).family(), "Liberation Sans");
    EXPECT_EQ(r.pointSizeF(), 14);
    EXPECT_TRUE(r.italic());
}

// The windows' font: the sans family at the pixel size of 8-point MS Sans Serif.
TEST(PrintFonts, TheWindowsFontIsTheResolvedSansAtElevenPixels)
{
    const QFont f = fonts::windowFont();
    EXPECT_EQ(QFontInfo(f).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(f).pixelSize(), 11);
    // The test program runs with it, as the program does.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "Liberation Sans");
}

// Liberation Sans has the widths of Arial: a 10-point "X" is 1366/2048 of the 200-twip em wide.
TEST(PrintFonts, TheSansMeasuresAsArial)
{
    FontSpec f;
    f.name = QStringLiteral("Arial CE");
    f.size = 10;
    EXPECT_NEAR(fontMetrics()->advance(QStringLiteral("X"), f), 200.0 * 1366 / 2048, 0.5);
    f.name = QStringLiteral("Courier New CE");
    EXPECT_NEAR(fontMetrics()->advance(QStringLiteral("X"), f), 200.0 * 1229 / 2048, 0.5);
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

// Amounts and dates are measured without shaping them: every such text must come out exactly as
// wide as the shaper makes it, in each family, size and style the printouts use.
TEST(PrintFonts, AmountsAndDatesMeasureExactlyAsShaped)
{
    auto m = fontMetrics();
    const QString characters = QStringLiteral("0123456789 .,-+:/()%");
    QStringList texts = {QStringLiteral("31.03.2025"), QStringLiteral("1.234.567,89"), QStringLiteral("-0,01"),
                         QStringLiteral(" 12:30"),     QStringLiteral("(15 %)"),       QStringLiteral("  "),
                         QStringLiteral("1/2"),        QStringLiteral("+7"),           QStringLiteral("11111111111")};
    // And a few hundred others of those characters, the same every run.
    quint32 seed = 12345;
    for (int i = 0; i < 300; ++i) {
        QString t;
        for (int n = 1 + int(seed % 17); n > 0; --n) {
            seed = seed * 1103515245u + 12345u;
            t += characters[int((seed >> 16) % quint32(characters.size()))];
        }
        texts << t;
    }
    struct Face {
        const char *name;
        double size;
        bool bold, italic;
    };
    for (const Face face : {Face{"Arial CE", 8, false, false}, Face{"Arial CE", 8, true, false},
                            Face{"Arial", 9.75, false, true}, Face{"Times New Roman CE", 10, false, false},
                            Face{"Courier New CE", 10, true, false}, Face{"Arial Narrow", 7, false, false}}) {
        FontSpec f;
        f.name = QString::fromLatin1(face.name);
        f.size = face.size;
        f.bold = face.bold;
        f.italic = face.italic;
        const QFontMetricsF shaper(qtFont(f), twipsDevice());
        for (const QString &t : std::as_const(texts))
            EXPECT_EQ(m->advance(t, f), shaper.horizontalAdvance(t)) << face.name << " \"" << t.toStdString() << '"';
    }
}
