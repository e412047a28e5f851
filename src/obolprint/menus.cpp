#include "obolprint/menus.h"

#include "core/tols.h"
#include "obol/obolsql.h"
#include "obol/statementwindow.h"
#include "obolprint/izpisobol.h"
#include "obolprint/izpisobolmas.h"
#include "obolprint/izpisobolpor.h"
#include "obolprint/printsource.h"
#include "platform/db/recordset.h"
#include "platform/grid/datacontrol.h"
#include "platform/grid/flexgrid.h"
#include "platform/grid/maskeddatebox.h"
#include "platform/vb/convert.h"
#include "platform/vb/typeddate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

namespace obolprint {

namespace {

QString code(db::Recordset &rs) { return core::NzString(rs.Fields(QStringLiteral("nalog")).Value()); }

bool pastEnd(const std::shared_ptr<db::Recordset> &list)
{
    return !list || list->State() != db::adStateOpen || list->EOF() || list->BOF();
}

void validateBoth(PrintFrame &d)
{
    bool cancel = false;
    d.nalog_Validate(0, cancel);
    d.nalog_Validate(1, cancel);
}

vb::Date fieldDate(const QString &text, const vb::Date &otherwise)
{
    // As the box's own check reads it: a text it refuses is no date.
    const vb::TypedDate d = vb::readTypedDate(text);
    return d.ok() ? d.date : otherwise;
}

IzpisObol *showStatementDialog(obol::StatementWindow &w, IzpisObol *d)
{
    d->Combo1->setEnabled(!w.Check3->isChecked() && !w.ChKPLAN->isChecked());
    auto list = w.DATA2->Recordset();
    if (w.Gridpod->Col() == w.Gridpod->Cols() - 1) {
        d->Option2->setChecked(true);
        d->Option2_Click();
    } else if (list && list->State() == db::adStateOpen && !(list->BOF() && list->EOF())) {
        auto last = list->Clone();
        last->MoveLast();
        d->nalog[1]->setEditText(code(*last));
        // A sheet that ran to the end of the list leaves it past its last row: the range is then
        // the whole list, as the mass printout offers it.
        if (pastEnd(list)) {
            auto first = list->Clone();
            first->MoveFirst();
            d->nalog[0]->setEditText(code(*first));
        } else {
            d->nalog[0]->setEditText(code(*list));
        }
        validateBoth(*d);
    }
    d->show();
    d->raise();
    return d;
}

// The range of the whole list and the level boxes of the window's level.
void presetMass(obol::StatementWindow &w, IzpisObolMas *d)
{
    auto list = w.DATA2->Recordset();
    // The whole list, wherever an earlier printout left it (a sheet of every cost centre leaves
    // it past its last row).
    if (list && list->State() == db::adStateOpen && !(list->BOF() && list->EOF())) {
        list->MoveLast();
        d->nalog[1]->setEditText(code(*list));
        list->MoveFirst();
        d->nalog[0]->setEditText(code(*list));
        validateBoth(*d);
    }
    const bool levels[3][3] = {{true, false, false}, {true, true, false}, {true, true, true}};
    const int level = w.Option3->isChecked() ? 0 : w.Option2->isChecked() ? 1 : w.Option1->isChecked() ? 2 : -1;
    if (level >= 0) {
        d->Check1->setChecked(levels[level][0]);
        d->Check2->setChecked(levels[level][1]);
        d->Check3->setChecked(levels[level][2]);
    }
    // A field without a date stands for the earliest or the latest day.
    w.state().obdobjeOd = fieldDate(w.datumod->Text(), vb::DateSerial(1950, 1, 1));
    w.state().obdobjeDo = fieldDate(w.datumdo->Text(), vb::DateSerial(2500, 12, 31));
}

} // namespace

IzpisObol *menutiskaj(obol::StatementWindow &w)
{
    return showStatementDialog(w, IzpisObol::instance(w.cumulative(), statementSource(&w)));
}

IzpisObolMas *mnuMASizpis(obol::StatementWindow &w)
{
    auto *d = IzpisObolMas::instance(w.cumulative(), statementSource(&w));
    presetMass(w, d);
    // The cumulative table, or the period table of the statement shown (not of a period typed
    // or refused since).
    const auto &s = w.state();
    if (w.cumulative())
        d->imetab = QStringLiteral("OBOL_KUMULATIVNI");
    else
        d->imetab = s.shown.opened ? obol::periodTableName(s.shown.from, s.shown.to)
                                   : obol::periodTableName(s.obdobjeOd, s.obdobjeDo);
    d->show();
    d->raise();
    return d;
}

IzpisObolPor *mnuportisk(obol::StatementWindow &w)
{
    auto *d = IzpisObolPor::instance(statementSource(&w));
    auto list = w.DATA2->Recordset();
    if (!pastEnd(list)) {
        d->nalog[0]->setEditText(code(*list));
        d->nalog[1]->setEditText(code(*list));
        validateBoth(*d);
    } else if (list && list->State() == db::adStateOpen && !(list->BOF() && list->EOF())) {
        // No current cost centre after a sheet that ran to the end of the list: the whole list.
        auto first = list->Clone(), last = list->Clone();
        first->MoveFirst();
        last->MoveLast();
        d->nalog[0]->setEditText(code(*first));
        d->nalog[1]->setEditText(code(*last));
        validateBoth(*d);
    }
    d->datumod->setMaskedText(w.datumod->Text());
    d->datumdo->setMaskedText(w.datumdo->Text());
    d->show();
    d->raise();
    return d;
}

} // namespace obolprint
