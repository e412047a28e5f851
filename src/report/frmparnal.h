#pragma once
// The label prompt "Parametri nalepke": before each record of a label report the user sees the
// values prepared in VAR(1)..VAR(6), may change them, skips the record, prints all the rest
// without asking, or cancels the printing. Everything goes through the report variables.
#include "platform/vb/variant.h"

#include <QDialog>

#include <vector>

class QLineEdit;

namespace report {

// The texts of the six fields from VAR(1)..VAR(6), in the order Ident, Naziv, Koda, kolicina,
// Vpcena, Mpcena; a Null shows as an empty text. Fewer than 7 variables raise error 9.
std::vector<QString> labelPromptTexts(const std::vector<vb::Variant> &vars);
// "Izpiši nalepke": the fields written back (count: the leading number; prices "##,##0.00").
void labelPromptAccept(std::vector<vb::Variant> &vars, const std::vector<QString> &texts);

class FrmPARnal : public QDialog {
public:
    // Reads and writes the run's report variables (handover().ReportVars).
    explicit FrmPARnal(QWidget *parent = nullptr);

    void OKButton_Click();
    // The rules of the number boxes, applied before the labels are printed; false when one refuses.
    bool boxesAccepted();
    void Preskoci_Click();
    void Command1_Click();
    void CancelButton_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *field(const char *name, int left, int top, int width);
    std::vector<QLineEdit *> fields_; // Ident, Naziv, Koda, kolicina, Vpcena, Mpcena
};

// Shows the prompt modally (the hook a report run installs for the label prompt).
void showLabelPrompt();

} // namespace report
