// The mass printout asked for a statement whose table is not there at all, through the statement
// window's "Masovni izpis" and "V redu": it tells the months as the statement windows tell them
// (which months, those no build can fill and why) and names who may build only for months a
// build can fill; nothing is handed to the report printer.
#include "demofirm.h"

#include "core/accountgroups.h"
#include "obol/rukobol.h"
#include "obol/zevobol.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/register.h"
#include "platform/grid/maskeddatebox.h"

#include <QAction>

using namespace printtest;

namespace {

const QString kBuiltByWhomWords = QStringLiteral("Kreira ga lahko");

} // namespace

TEST(MassPrintoutUnbuilt, AMissingStatementTableNamesTheMonthsNoBuildCanFill)
{
    const struct {
        const char *name;
        bool cumulative;
        const char *od, *dd;
        const char *allowed; // the allowed period's rows, none when empty
        QStringList says;    // lines the message holds
        bool who;            // whether it names who may build
    } cases[] = {
        {"cumulative, months after the working year", true, "01.12.2025", "31.01.2026", "",
         {"KUMULATIVNI OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!", "Manjkajo meseci: 12.2025, 01.2026.",
          "Meseci 01.2026 so za delovnim letom 2025"},
         true},
        {"cumulative, only months after the working year", true, "01.01.2026", "28.02.2026", "",
         {"KUMULATIVNI OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!", "Manjkajo meseci: 01.2026, 02.2026.",
          "Meseci 01.2026, 02.2026 so za delovnim letom 2025"},
         false},
        {"cumulative, months outside the allowed period", true, "01.03.2025", "31.03.2025",
         "('2025-06-01','2025-12-31')", {"Meseci 03.2025 niso v dovoljenem datumskem obdobju"}, false},
        {"cumulative, months a build can fill", true, "01.03.2025", "31.03.2025", "",
         {"Manjkajo meseci: 03.2025."}, true},
        {"period, months after the working year", false, "01.01.2026", "31.01.2026", "",
         {"OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!", "Meseci 01.2026 so za delovnim letom 2025"}, false},
        {"period, months outside the allowed period", false, "01.03.2025", "31.03.2025",
         "('2025-06-01','2025-12-31')",
         {"OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!", "Meseci 03.2025 niso v dovoljenem datumskem obdobju"}, false},
        {"period, months a build can fill", false, "01.03.2025", "31.03.2025", "",
         {"OBOL ZA PODANO OBDOBJE ŠE NI KREIRAN!"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DemoFirm f;
        core::settings().workingYear = 2025;
        if (*c.allowed)
            DemoFirm::exec(QStringLiteral("INSERT INTO obdobje VALUES ") + QString::fromUtf8(c.allowed));
        // An own database where no cumulative statement was ever built.
        DemoFirm::exec(QStringLiteral("DROP TABLE OBOL_KUMULATIVNI"));
        ASSERT_FALSE(core::MainTableExists(QStringLiteral("OBOL_KUMULATIVNI")));
        ui::TestPrompter prompter;
        ui::PrompterGuard guard{prompter};
        obolprint::registerWindows();
        std::unique_ptr<obol::StatementWindow> w;
        if (c.cumulative)
            w = std::make_unique<obol::ZevObol>();
        else
            w = std::make_unique<obol::RukObol>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->prviPrikaz = false; // shown without opening a statement
        w->show();
        // The dates typed, nothing built.
        w->datumod->setMaskedText(QString::fromLatin1(c.od));
        w->datumdo->setMaskedText(QString::fromLatin1(c.dd));
        w->mnuMASizpis->trigger();
        auto *d = obolprint::IzpisObolMas::instance(c.cumulative, nullptr);
        ASSERT_TRUE(d->isVisible());
        prompter.answer(ui::vbOK);
        d->Dodaj->click();
        ASSERT_EQ(prompter.calls().size(), 1u) << prompter.texts().join(" | ").toStdString();
        const QString text = prompter.calls()[0].text;
        for (const QString &line : c.says)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << " in: " << text.toStdString();
        EXPECT_EQ(text.contains(kBuiltByWhomWords), c.who) << text.toStdString();
        EXPECT_TRUE(report::handover().ImeIzpisa.isEmpty());
        EXPECT_FALSE(report::frmOTISK::instance()->isLoaded());
        d->close();
        w->close();
    }
}
