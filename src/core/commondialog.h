#pragma once
// The main window's common dialog "Dialog", lent to every window that needs an open, save,
// font, colour or printer dialog. It keeps its properties between uses, as one shared control
// does: a window sets what it needs, shows the dialog and reads the choice back. Every dialog
// goes through the prompter, so tests script the answers.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace core {

// Flags of the open and save dialogs.
namespace cdl {
constexpr long OFNReadOnly = 0x1;
constexpr long OFNOverwritePrompt = 0x2;  // a save dialog asks before replacing a file
constexpr long OFNHideReadOnly = 0x4;
constexpr long OFNNoChangeDir = 0x8;      // the current folder stays as it was
constexpr long OFNFileMustExist = 0x1000;
// Flags of the font dialog.
constexpr long CFScreenFonts = 0x1;
constexpr long CFPrinterFonts = 0x2;
constexpr long CFBoth = 0x3;
constexpr long CFEffects = 0x100;         // underline and strikeout offered
// The error a cancelled dialog raises when CancelError is set.
constexpr long Cancel = 32755;
} // namespace cdl

class CommonDialog : public QObject {
public:
    explicit CommonDialog(QObject *parent = nullptr);

    // Shared by every dialog.
    QString DialogTitle;
    long Flags = 0;
    bool CancelError = false; // a cancelled dialog raises vb::Error 32755

    // Open and save: the filter ("Opis|*.a;*.b|..."), the proposed and then the chosen file
    // (full path), its name alone, the folder to start in and the extension added to a name
    // typed without one.
    QString Filter;
    int FilterIndex = 0;
    QString FileName;
    QString FileTitle;
    QString InitDir;
    QString DefaultExt;

    // Font.
    QString FontName;
    double FontSize = 0;
    bool FontBold = false, FontItalic = false, FontUnderline = false, FontStrikethru = false;

    // Colour, as the platform writes it (&HBBGGRR).
    long Color = 0;

    // Printer: the printer chosen, and whether the choice becomes the program's printer.
    QString PrinterName;
    bool PrinterDefault = true;

    // Each shows its dialog modally. A cancelled dialog leaves the properties as they were and,
    // with CancelError, raises vb::Error 32755.
    void ShowOpen();
    void ShowSave();
    void ShowFont();
    void ShowColor();
    void ShowPrinter();

    // Where the printer dialog gets the printers from and how a choice becomes the program's
    // printer. A part left empty: the system's printers and its default printer, and nothing
    // further to do with the choice.
    struct PrinterAccess {
        std::function<QStringList()> list;
        std::function<QString()> current;
        std::function<void(const QString &)> select;
    };
    static void setPrinterAccess(PrinterAccess access);

private:
    void fileDialog(bool save);
    [[noreturn]] void cancelled() const;
};

// The main window's Dialog; before the main window exists (and in tests of single windows)
// one of its own for the process.
CommonDialog &mainDialog();
// The main window registers its Dialog (nullptr when it goes).
void setMainDialog(CommonDialog *dialog);

} // namespace core
