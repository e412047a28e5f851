#pragma once
// A plan window on the real display over the analytic plan firm, as a user of level 01 opens
// it: what is stored of plan 80001 and the plan a list stands on.
#include "xdisplay/realinput.h"

#include "core/globals.h"
#include "core/tols.h"
#include "dialogs/adofind.h"
#include "planning/analytic_fixture.h"
#include "platform/db/recordset.h"
#include "platform/grid/datagrid.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace xdisplay {

template <class Param>
class PlanWindowOnRealDisplay : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override { core::user().userLevel = QStringLiteral("01"); }
    void TearDown() override
    {
        if (dialogs::ADOFind::isLoaded())
            dialogs::ADOFind::instance().Unload();
        delete w.data();
        drain();
        core::user().userLevel.clear();
    }
    QString stored(const char *column)
    {
        return core::NzString(
            firm.scalar(QStringLiteral("SELECT %1 FROM stroskovniplan WHERE projekt = '80001'").arg(QLatin1String(column))));
    }
    static QString currentPlan(grid::DataGrid *list)
    {
        auto rs = list->Recordset();
        return rs && !rs->EOF() && !rs->BOF() ? core::NzString(rs->Fields(QStringLiteral("projekt")).Value()) : QString();
    }

    plantest::AnalyticFirm firm;
    QPointer<QWidget> w;
};

} // namespace xdisplay
