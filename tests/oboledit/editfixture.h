#pragma once
// The OBOL data editors on the small OBOL firm: its kinds (letter codes of variant 1 too) and
// cost centres, with the rows a test puts into obol and plan.
#include "obol/obolfixture.h"

#include "platform/grid/datagrid.h"
#include "support/testprompter.h"

#include <QApplication>
#include <QDir>

namespace edittest {

struct Editors : ::testing::Test {
    oboltest::Firm firm;
    ui::TestPrompter prompts;
    // The boxes are OK-only: the tests compare their texts.
    const bool quiet = (prompts.setProblemHandler([](const ui::ScriptedPrompter::Call &) {}), true);
    testsupport::TempDir windir;
    testsupport::EnvGuard windirEnv{"ZEV_WINDIR", windir.path()};

    template <typename W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }
    // Types a value into column `col` of the current row and leaves the cell for `next`; true
    // when it was accepted.
    static bool type(grid::DataGrid *g, int col, const QString &text, int next = -1)
    {
        g->setCol(col);
        g->Columns(col).setText(text);
        g->setCol(next >= 0 ? next : (col == 0 ? 1 : 0));
        return g->Col() != col;
    }
    QStringList rows(const char *select) const { return firm.rows(QString::fromUtf8(select)); }
};

inline QString shot(const QString &name) { return testsupport::shotFile(name); }

} // namespace edittest
