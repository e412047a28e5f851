#pragma once
// What a caller hands to the report printer and what a run leaves behind, shared by every
// window: the report parameters, the report variables, and the pages recorded by the last
// preview run. Tests reset them with resetHandover().
#include "platform/vb/variant.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace db {
class Recordset;
}

namespace report {

// One recorded drawing step of a preview run: the member name of the drawing surface, the
// call kind (1 an operation, 4 a property assignment) and its argument (a value, or a list
// of values for "Line", "PaintPicture" and "RTF").
struct PreviewEntry {
    QString name;
    int kind = 4;
    QVariant arg;
};

using PreviewPage = std::vector<PreviewEntry>;

struct Handover {
    // Element i is the value of "#P<i>#" and PAR(i).
    std::vector<vb::Variant> reportParams;
    // The report variables of the run (VAR(j)), created by the run driver from NVAR.
    std::vector<vb::Variant> ReportVars;
    // The preview pages, indexed from 1 (element 0 is no page); they outlive the preview window.
    std::vector<PreviewPage> previewPages;
    // The entries of the preview run that size and place its drawing (scale, paper, margins),
    // kept apart from the pages: the first page holds them too, but it is not kept when the
    // page range begins later.
    PreviewPage previewSetup;
    // The report printer window closes itself after a preview run (the letters window).
    bool unloadAfterPreview = false;
    // The report name of the caller: its family of definitions ("POR_TEST" lists POR_TEST*.INI).
    QString ImeIzpisa;
    // The caller's recordset, taken by a definition slot written "RS0".
    std::shared_ptr<db::Recordset> Rs0;
    // Every LOOP document begins on a page of its own.
    bool Vsaknasvojostran = false;
    // No progress window is shown by the run (the caller shows its own).
    bool Nedovolistatus = false;
    // The fax number for the FAX button ("" asks for it).
    QString Mfax;
    // The item rows of level 1 are left out (only its sums are printed).
    bool DOKBREZPOSTAVK = false;
    // Figures the user may not see, and the elements that select them: a definition of the family
    // that reads one of these elements (#P<i># or PAR(i)), or a table of cost centres' rows in its
    // queries, is refused with these words before it runs; one that reads neither runs (a price
    // list beside the stock lists).
    QString figuresRefusal;
    std::vector<int> figureElements;
};

Handover &handover();
void resetHandover();

// A report a caller hands to the report printer (frmOTISK::handOver): what goes into the shared
// hand-over and what the caller sets on the printer once it is shown.
struct ReportRequest {
    QString ImeIzpisa;
    std::vector<vb::Variant> reportParams;
    std::shared_ptr<db::Recordset> Rs0;       // kept as the printer has it when not given
    std::optional<bool> Vsaknasvojostran;     // kept as the printer has it when not given
    bool DOKBREZPOSTAVK = false;              // set only when true
    std::optional<QString> Mfax;              // kept when not given
    bool hideFax = false;                     // the FAX button hidden
    QString figuresRefusal;                   // as Handover's, set with every request
    std::vector<int> figureElements;
    bool landscape = false;                   // "Ležeče" chosen
};

} // namespace report
