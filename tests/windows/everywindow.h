#pragma once
// The shared demo firm opened as the main window opens it, partners and sales included, on
// 1 April 2025, with every window of the menu registered: the start of the tests that walk every
// registered window.
#include "app/allwindows.h"
#include "core/globals.h"
#include "platform/vb/datetime.h"
#include "support/demofirm.h"

#include <QDateTime>
#include <QDir>

namespace windowstest {

inline void openFirmWithEveryWindow()
{
    const QString firm = testsupport::sharedDemoFirm();
    testsupport::openDemoFirm(firm, [&](core::Settings &s) {
        s.partnerConnStr = testsupport::demoJet(QDir(firm).filePath(QStringLiteral("PARTNER.MDB")));
        s.gaxConnStr = testsupport::demoJet(QDir(firm).filePath(QStringLiteral("GAX.MDB")));
    });
    core::connections().cnPart = testsupport::openDemoFile(firm, "PARTNER.MDB", false);
    vb::setClockForTesting(QDateTime(QDate(2025, 4, 1), QTime(9, 0)));
    app::registerAllWindows();
}

} // namespace windowstest
