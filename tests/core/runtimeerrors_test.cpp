// The run-time errors that reach the error box read Slovenian, with their VB numbers.
#include "platform/ui/errorbox.h"
#include "support/testprompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "platform/vb/variant.h"

#include <functional>

#include <gtest/gtest.h>

// Runs one failing call per row, catches its vb::Error, passes it to ui::showErrorBox and compares
// the text the prompter received. Each row has its own TestPrompter with one queued answer, so the
// text read belongs to that row. A row that raises nothing is recorded as a failure and skipped,
// as it has no message to read.
TEST(RuntimeErrors, ReachTheErrorBoxInSlovenian)
{
    struct Case {
        std::function<void()> fails;
        long number;
        const char *text;
    } cases[] = {
        {[] { vb::CInt(vb::Variant(1e6)); }, 6, "Prekoračitev"},
        {[] { vb::CDbl(vb::Variant(QStringLiteral("abc"))); }, 13, "Neujemanje tipov"},
        {[] { vb::Mid(QStringLiteral("abc"), 0); }, 5, "Neveljaven klic procedure ali argument"},
        {[] { vb::CLng(vb::Variant::null()); }, 94, "Neveljavna uporaba vrednosti Null"},
        {[] { vb::raise(11); }, 11, "Deljenje z nič"},
        {[] { vb::raise(53); }, 53, "Datoteke ni mogoče najti"},
        {[] { vb::raise(76); }, 76, "Poti ni mogoče najti"},
        {[] { vb::raise(9999); }, 9999, "Napaka, ki jo je določila aplikacija ali objekt"},
    };
    for (const Case &c : cases) {
        ui::TestPrompter p;
        p.answer(ui::vbOK);
        try {
            c.fails();
            ADD_FAILURE() << "no error: " << c.text;
            continue;
        } catch (const vb::Error &e) {
            ui::showErrorBox(QStringLiteral("ODPRIBAZE"), e);
        }
        // For CInt of 1e6 the number is 6, so the expected text is "Številka napake: ODPRIBAZE6",
        // a carriage return, "ZEV", another carriage return and "Prekoračitev".
        EXPECT_EQ(p.last().text, QStringLiteral("Številka napake: ODPRIBAZE%1\rZEV\r").arg(c.number) + QString::fromUtf8(c.text));
    }
}
