#pragma once
// A test that prints through the report printer: before it the report definitions are taken from
// the fixture's folder, opening a printed file does nothing and the printers are read afresh;
// after it the report printer is closed and files open as before. A fixture that asks for it
// also starts and ends with an empty handover.
// Header only: the test programs that include it link the report printer.
#include "core/globals.h"
#include "platform/office/opener.h"
#include "platform/print/printers.h"
#include "report/frmotisk.h"
#include "report/handover.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace testsupport {

class ReportPrinterTest : public ::testing::Test {
protected:
    enum class Handover { Kept, Reset };
    explicit ReportPrinterTest(Handover handover = Handover::Kept) : handover_(handover) {}

    // The folder of the report definitions, ending in "/": the project's own unless a fixture says otherwise.
    virtual QString reportsFolder() const { return sourceDir() + QStringLiteral("/data/reports/"); }

    void SetUp() override
    {
        if (handover_ == Handover::Reset)
            report::resetHandover();
        core::settings().reportsFolder = reportsFolder();
        office::setFileOpener([](const QString &) { return true; });
        print::refreshPrinters();
    }
    void TearDown() override
    {
        if (report::frmOTISK::instance()->isLoaded())
            report::frmOTISK::instance()->close();
        office::setFileOpener({});
        if (handover_ == Handover::Reset)
            report::resetHandover();
    }

private:
    Handover handover_;
};

} // namespace testsupport
