#pragma once
// The masked edit box of the date fields: a line edit under a "##.##.####" mask whose text keeps
// the prompt characters of the places not typed yet ("12.  .    "), with the masked edit
// control's members the windows use (Text, ClipText, FormattedText, Mask, Format, PromptChar,
// SelStart, SelLength).
//
// A click puts the caret where it was clicked, but never past the first place not typed yet: a
// click into the blank part of an empty box starts the date at its first place.
//
// A "," typed is taken as "." (the decimal key of the numeric pad), and typing the separator
// moves on to the next part of the date, so "1.2." fills the day and the month; typed over a
// selection, the separator empties the places selected first.
//
// Under the date mask the box reads its date by the one reader of typed dates (vb/typeddate.h):
// on leaving, a text that is no date, or a date outside the firm's years, is refused by the
// field's name before any hook of the window runs; an accepted date is written back whole
// ("15.6.26" becomes "15.06.2026"). The code that acts on the value takes typedDate(), never a
// reading of its own.
//
// Validation on leaving the box: a hook installed with setValidation() runs when the focus is about
// to go to another control of the same window (Tab, a click, a mnemonic). When it returns false
// the box keeps the focus, a click that would have taken it away does nothing and the user hears
// a beep. A control whose property "CausesValidation" is false (a cancel button) does not cause
// the validation: the focus moves and the hook does not run.
#include "platform/vb/typeddate.h"

#include <QLineEdit>

#include <functional>

namespace grid {

class MaskedDateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedDateBox(QWidget *parent = nullptr);
    ~MaskedDateBox() override;

    // The mask in the masked edit notation: "#" a digit, "9" an optional digit, "?" a letter,
    // "A" a letter or digit, "&" any character, "\" makes the next character a literal; every
    // other character is a literal. The empty mask makes a plain text box.
    QString Mask() const { return mask_; }
    void setMask(const QString &mask);

    // The character shown in the places not typed yet (a blank unless set).
    QChar PromptChar() const { return prompt_; }
    void setPromptChar(QChar c);

    // The text as shown, with the prompt characters (10 characters under the date mask).
    QString Text() const;
    // Sets the text. Under a mask the text must fit it: the same length, the literals in their
    // places, and in every other place a character the mask takes or the prompt character. The
    // empty text clears the box. A text that does not fit is refused: false, the box unchanged.
    bool setMaskedText(const QString &text);
    // Only the typed characters, without literals and prompts.
    QString ClipText() const;

    // A VB Format pattern ("dd/mm/yyyy") for FormattedText.
    QString Format() const { return format_; }
    void setFormat(const QString &pattern) { format_ = pattern; }
    // The text as the box shows it without the focus: a complete date formatted with Format;
    // without a Format, or for a text that is not a complete date the one reader of typed dates
    // takes (vb/typeddate.h), Text itself.
    QString FormattedText() const;

    int SelStart() const;
    void setSelStart(int position);
    int SelLength() const;
    void setSelLength(int length);

    // Whether the box holds a date under the "##.##.####" mask.
    bool isDateBox() const;
    // The date typed, read by the one reader of typed dates (the masked completion included).
    vb::TypedDate typedDate() const;
    // The field's name as the user sees it, for the messages that refuse its value: the name set
    // here, else the text of the label whose buddy the box is, else the label just before it
    // (to its left on its row, or above it), else its accessible name, else its object name.
    QString fieldName() const;
    void setFieldName(const QString &name) { fieldName_ = name; }
    // The check of the typed date alone (see above): true for an empty box or a date, which is
    // then written back whole; otherwise the refusal is shown and false comes back.
    bool checkTypedDate();

    // The validation hook (see above); an empty function removes it.
    void setValidation(std::function<bool()> validate) { validate_ = std::move(validate); }
    // Runs the validation hook now; true without a hook.
    bool validateNow();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool fitsMask(const QString &text) const;
    bool isInputPlace(int index) const;
    bool takes(int index, QChar c) const;
    // The first input place not typed yet; the mask's length when every place is typed.
    int firstEmptyPlace() const;
    // Whether the focus moving to `target` causes validation.
    bool causesValidation(const QWidget *target) const;
    void watchApplication(bool on);

    QString mask_;
    QString literals_;     // per place: the literal, or QChar() for an input place
    QString placeKinds_;   // per input place: the mask character
    QChar prompt_ = QLatin1Char(' ');
    QString format_;
    QString fieldName_;
    std::function<bool()> validate_;
    bool validated_ = false;    // the focus change under way was already validated
    bool refusedFocusChange_ = false; // until the events of a refused focus change are through
    bool swallowRelease_ = false; // a click refused by the validation: its release goes too
    bool watching_ = false;
    bool inValidation_ = false;
};

} // namespace grid
