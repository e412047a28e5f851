#pragma once
// Where the pickers stand and how big they are (all in screen twips): the drop-down picker
// under a combo box and the lookup list over a grid cell.
namespace dialogs {

struct PickerGeometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool levo = false; // opened to the left
};

struct PickerInput {
    int left = 0, top = 0;
    bool levo = false;
    int maxw = 0, maxh = 0;  // 0 = no limit
    int columnsWidth = 0;    // the widths of the grid's columns added up
    int rowHeight = 0;
    int visibleRows = 0;     // rows the grid shows at its loaded size
};

// The drop-down picker: 600 + the columns wide, 350 + a row for the caption and each row shown
// high; to the left of Left when levo; cut at maxw (not when levo) and maxh.
PickerGeometry comboPickerGeometry(const PickerInput &in);

// The lookup list: as the drop-down picker, except that without room on the right (less than
// to the left of Left) it turns to the left from the target cell's right edge.
// targetColumnWidth: the width of the target column of the caller's grid.
PickerGeometry cellLookupGeometry(const PickerInput &in, int targetColumnWidth);

// Never smaller than a column of 600 and one row under the caption; inside the screen.
PickerGeometry clampToScreen(PickerGeometry g, int rowHeight, int screenLeft, int screenTop, int screenWidth,
                             int screenHeight);

} // namespace dialogs
