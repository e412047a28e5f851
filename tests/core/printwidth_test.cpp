// Captions padded to the printed width of n letters X.
#include "core/printwidth.h"

#include "platform/print/printsurface.h"
#include "platform/print/recordingdevice.h"

#include <gtest/gtest.h>

using core::PadToPrinterWidth;
using namespace print;

namespace {

std::unique_ptr<PrintSurface> printer(std::shared_ptr<TextMetrics> metrics)
{
    return std::make_unique<PrintSurface>(std::make_unique<RecordingDevice>(), QStringLiteral("Snemalnik"),
                                          PageSetup(), std::move(metrics));
}

// A font whose blank has no width.
class NoBlankWidth : public TextMetrics {
public:
    double advance(const QString &line, const FontSpec &) override
    {
        double w = 0;
        for (QChar c : line)
            w += c == QLatin1Char(' ') ? 0 : 100;
        return w;
    }
    double lineHeight(const FontSpec &) override { return 240; }
    double ascent(const FontSpec &) override { return 200; }
};

} // namespace

TEST(PadToPrinterWidth, PadsToTheWidthOfNLettersX)
{
    // Real fonts: a blank is narrower than an X, so more blanks than letters are needed.
    auto p = printer(fontMetrics());
    p->setFontName(QStringLiteral("Arial CE"));
    p->setFontSize(10);
    for (const QString &text : {QString(), QStringLiteral("4100   Proizvodnja"), QStringLiteral("SKUPAJ")}) {
        SCOPED_TRACE(text.toStdString());
        const QString padded = PadToPrinterWidth(*p, text, 20);
        const double target = p->TextWidth(QString(20, QLatin1Char('X')));
        EXPECT_TRUE(padded.startsWith(text));
        EXPECT_EQ(padded.mid(text.size()).trimmed(), QString());
        EXPECT_GE(p->TextWidth(padded), target);
        EXPECT_LT(p->TextWidth(padded.chopped(1)), target);
    }
    // A text wider than 20 X comes back as it was, never cut.
    const QString wide(25, QLatin1Char('W'));
    EXPECT_EQ(PadToPrinterWidth(*p, wide, 20), wide);
    EXPECT_EQ(PadToPrinterWidth(*p, QStringLiteral("abc"), 0), QStringLiteral("abc"));
}

TEST(PadToPrinterWidth, OnTheRecordingPrinterEveryLetterIsAsWideAsX)
{
    auto p = printer(fixedMetrics());
    EXPECT_EQ(PadToPrinterWidth(*p, QString(), 20), QString(20, QLatin1Char(' ')));
    EXPECT_EQ(PadToPrinterWidth(*p, QStringLiteral("4100"), 6), QStringLiteral("4100  "));
}

TEST(PadToPrinterWidth, ABlankOfNoWidthEndsThePadding)
{
    auto p = printer(std::make_shared<NoBlankWidth>());
    EXPECT_EQ(PadToPrinterWidth(*p, QStringLiteral("AB"), 20), QStringLiteral("AB"));
}
