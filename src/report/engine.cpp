/*
 * Supplies the dialog choices of a run, with fixed defaults when none are attached, and returns
 * the state to its starting values.
 */
#include "report/engine.h"

#include "platform/db/recordset.h"

namespace report {

const DialogChoices &EngineState::dialog() const
{
    // Static because a reference to it is returned; all states without choices share this one
    // object.
    static const FixedChoices defaults;
    if (choices)
        return *choices;
    return defaults;
}

void EngineState::resetForRun()
{
    // Entries recorded earlier are lost here, so the reset must precede the drawing. The attached
    // choices, userMarginMm and heldPrinter are not touched.
    pageCommands.clear();
    pageNumber = 0;
    sheetNumber = 1;
    headerCount = 0;
    inHeader = false;
    bodyCopies = 1;
    bodyLevel = 0;
    inGroup = false;
    groupRecordset.reset();
    exportHeadTexts = nullptr;
    exportValueRows = 0;
    exportFilledCells = 0;
    rtfPrinting = false;
    softRtf = false;
    inItemBody = false;
    rangeEnded = false;
    pageTurned = false;
    widthFactor = 1.0;
    heightFactor = 1.0;
    pageEndReserve = 12;
    separatorTop = 0;
    rowBottom = 0;
    textTopY = 0;
    sectionDepth = 0;
    checkedDefinition.clear();
    definitionHeld = false;
    definitionValues.clear();
    definitionSections.clear();
    definitionKeyLines.clear();
}

} // namespace report
