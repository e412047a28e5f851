#pragma once
// What the two pickers share: a borderless window (no task-bar entry) holding one read-only
// data grid, Tabela, over the caller's recordset, placed in screen twips; the type-ahead of its
// grid; and the recordset listener through which every completed move of the list is written
// back to the caller at once.
#include "dialogs/pickergeometry.h"
#include "dialogs/typeahead.h"
#include "platform/db/recordset.h"

#include <QWidget>

#include <memory>

namespace grid {
class DataGrid;
}

namespace dialogs {

class PickerWindow : public QWidget, protected db::RecordsetEvents {
public:
    // The recordset to pick from (the caller's own, filtered and sorted by it).
    std::shared_ptr<db::Recordset> rs;
    grid::DataGrid *Tabela = nullptr;

    // The window's place and size in screen twips.
    int Left() const;
    void setLeft(int twips);
    int Top() const;
    void setTop(int twips);
    int Width() const;
    int Height() const;

    bool isLoaded() const { return loaded_; }
    // Closes the window: the members the window forgets go back to their start values.
    virtual void Unload();

    const TypeAhead &typeAhead() const { return typeAhead_; }

protected:
    PickerWindow(const QString &name, int loadedWidth, int loadedHeight);
    ~PickerWindow() override;

    // Makes the window loaded again after an unload (the start values of a load).
    void load();
    virtual void onLoad() {}
    // Sizes the window from the geometry (clamped to the screen) and shows it.
    void showAt(PickerGeometry g);
    // The geometry input of the grid at the window's loaded size.
    PickerInput pickerInput(int left, int top, bool levo, int maxw, int maxh) const;
    // A printable key typed in the grid: the type-ahead search on the current column's field.
    void typeAheadKey(int ascii);
    void attach();
    void detach();

    void resizeEvent(QResizeEvent *e) override;

    TypeAhead typeAhead_;

private:
    int loadedWidth_, loadedHeight_;
    int left_ = 0, top_ = 0;
    bool loaded_ = false;
    std::shared_ptr<db::Recordset> attached_;
};

// Gives the focus to a control of another window, making that window the active one.
void focusControl(QWidget *control);

// Keeps the window's place (as set in twips) inside the screen that holds it.
PickerGeometry screenClamped(const PickerGeometry &g, int rowHeight);

} // namespace dialogs
