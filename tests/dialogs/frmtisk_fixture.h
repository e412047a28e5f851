#pragma once
// The grid printer's test bench: two recording printers and the PDF printer, the fixed
// measure (a 10-point character 100 twips wide, 120 in bold, a line 240 twips high), a
// program folder of its own for logo.TXT, the scripted prompter, and a list to print.
#include "dialogs/frmtisk.h"

#include "platform/db/rowdata.h"
#include "platform/grid/datagrid.h"
#include "platform/print/printers.h"
#include "platform/print/printsurface.h"
#include "platform/print/recordingdevice.h"
#include "support/testprompter.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "support/testsupport.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace tisktest {

// Printers that record; every ended document is kept with its printer's name.
class RecordingPrinters : public print::PrinterSystem {
public:
    struct Delivered {
        QString printer;
        print::RecordedDocument document;
    };
    std::vector<Delivered> delivered;

    std::vector<print::PrinterInfo> printers() override
    {
        print::PrinterInfo a{QStringLiteral("Laser A"), print::PrinterKind::Other, {}, true};
        print::PrinterInfo b{QStringLiteral("Laser B"), print::PrinterKind::Other, {}, false};
        return {a, b, print::pdfPrinterInfo()};
    }
    std::unique_ptr<print::PrintDevice> open(const print::PrinterInfo &p) override
    {
        if (p.kind == print::PrinterKind::Pdf)
            return print::openPdfPrinter();
        return std::make_unique<Device>(*this, p.deviceName);
    }

private:
    class Device : public print::RecordingDevice {
    public:
        Device(RecordingPrinters &owner, QString name) : owner_(owner), name_(std::move(name)) {}
        void endDocument() override
        {
            owner_.delivered.push_back({name_, open});
            RecordingDevice::endDocument();
        }

    private:
        RecordingPrinters &owner_;
        QString name_;
    };
};

class GridPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        before_ = print::setPrinterSystem(&printers);
        print::Printer().setMetrics(print::fixedMetrics());
    }
    void TearDown() override
    {
        if (dialogs::frmTISK::isLoaded())
            dialogs::frmTISK::instance()->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete grid;
        print::setPrinterSystem(before_);
    }

    // A list of `rows` rows: Šifra (text), Znesek (currency, "#,##0.00"), Datum (date).
    std::shared_ptr<db::Recordset> list(int rows)
    {
        std::vector<db::ColumnDef> defs(3);
        defs[0].name = QStringLiteral("Šifra");
        defs[0].type = db::adVarWChar;
        defs[1].name = QStringLiteral("Znesek");
        defs[1].type = db::adCurrency;
        defs[2].name = QStringLiteral("Datum");
        defs[2].type = db::adDate;
        std::vector<std::vector<vb::Variant>> data;
        for (int i = 1; i <= rows; ++i)
            data.push_back({vb::Variant(QStringLiteral("Š%1").arg(i)),
                            vb::Variant(vb::Currency::fromRaw(i * 123456789LL)),
                            vb::Variant(vb::DateSerial(2012, 1 + i % 12, 1 + i % 28))});
        return db::Recordset::fromRows(defs, data);
    }

    // The grid of the list, its Znesek column formatted.
    grid::DataGrid *gridOf(const std::shared_ptr<db::Recordset> &rs)
    {
        delete grid;
        grid = new grid::DataGrid;
        grid->ClearFields();
        grid->setRecordset(rs);
        grid->Columns(1).setNumberFormat(QStringLiteral("#,##0.00"));
        return grid;
    }

    dialogs::frmTISK *open(const std::shared_ptr<db::Recordset> &rs, const QString &title = QStringLiteral("Šifrant"))
    {
        return dialogs::printList(gridOf(rs), rs, title);
    }

    // The pages the printers received.
    std::vector<const print::RecordedPage *> pages() const
    {
        std::vector<const print::RecordedPage *> out;
        for (const auto &d : printers.delivered)
            for (const auto &p : d.document.pages)
                out.push_back(&p);
        return out;
    }

    QString today() const { return vb::CStr(vb::Variant(vb::Today())); }

    testsupport::TempDir home;
    testsupport::EnvGuard zevHome{"ZEV_HOME", home.path()};
    ui::TestPrompter prompter;
    RecordingPrinters printers;
    grid::DataGrid *grid = nullptr;

private:
    print::PrinterSystem *before_ = nullptr;
};

} // namespace tisktest
