#pragma once
// A code combo box whose drop-down opens the window's own picker instead of a list, with the
// focus events the forms check their codes in: GotFocus, Validate (false keeps the focus in the
// box) and LostFocus. Validate runs only when the focus moves to another control of the same
// window; LostFocus also when another window takes the focus.
#include <QComboBox>

#include <functional>

namespace codelists {

class DropDownCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownCombo(QWidget *parent = nullptr);

    std::function<void()> onDropDown;
    std::function<void()> onGotFocus;
    std::function<bool()> onValidate;
    std::function<void()> onLostFocus;

    void showPopup() override;
    void hidePopup() override {}

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool refocus_ = false;
};

} // namespace codelists
