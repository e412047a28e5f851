#pragma once
// The demo firm written into a folder and opened with every window of the program registered,
// for the tests that walk or drive the program's own windows; the clock stands in November 2025.
#include "app/allwindows.h"
#include "core/globals.h"
#include "platform/vb/datetime.h"
#include "support/demofirm.h"
#include "support/testsupport.h"

#include <QDir>

namespace xdisplay {

inline void openDemoWindows(const QString &folder)
{
    testsupport::writeDemoFirm(folder, 300);
    testsupport::openDemoFirm(folder, [&](core::Settings &s) {
        s.partnerConnStr = testsupport::demoJet(QDir(folder).filePath(QStringLiteral("PARTNER.MDB")));
        s.gaxConnStr = testsupport::demoJet(QDir(folder).filePath(QStringLiteral("GAX.MDB")));
        s.reportsFolder = testsupport::installedReports();
        s.delovniImenik = folder + QLatin1Char('/');
    });
    core::connections().cnPart = testsupport::openDemoFile(folder, "PARTNER.MDB", false);
    vb::setClockForTesting(QDateTime(QDate(2025, 11, 20), QTime(9, 0)));
    app::registerAllWindows();
}

inline void closeDemoWindows()
{
    vb::setClockForTesting(QDateTime());
    testsupport::closeDemoFirm();
}

} // namespace xdisplay
