#pragma once
// The small rich-text editor of the letters and agreements windows: a command bar with the
// colour, font and size boxes, bold, underline, copy, paste, open and save, above the text.
#include "communication/richtextbox.h"

#include <QColor>
#include <QFrame>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QToolBar;
class QToolButton;

namespace communication {

// The font families the font box offers (the display's, in the system's order) and the number
// of fonts the printer reports (0: the printer has no list of its own). Replaced in tests.
void setFontSources(std::function<QStringList()> displayFamilies, std::function<int()> printerFontCount);
QStringList fontBoxEntries();

// The entries of the colour box and their colour values (red in the lowest byte).
struct ColourEntry {
    const char *name;
    long value;
};
extern const ColourEntry kColours[4];
QColor colourOfValue(long value);

class Klavzula : public QFrame {
    Q_OBJECT
public:
    enum class Host { Letters, Agreements };
    Klavzula(Host host, QWidget *parent = nullptr);

    RichTextBox *RACTXT = nullptr;
    QToolBar *KLavtlb = nullptr;
    QComboBox *Barve = nullptr;
    QComboBox *cmbFontName = nullptr;
    QComboBox *CmbFontsize = nullptr;
    QLabel *Label2 = nullptr; // the letter body's file (letters only)
    QList<QToolButton *> buttons; // positions 2..7 of the bar: "Krepko" … "Shrani"

    // Fills the three boxes and selects black, the first font and "10".
    void Polnifonte();
    // The start values of the window: "Arial CE", 10, nothing bold, italic or underlined.
    void startValues();
    // The command bar, by the button's description.
    void KLavtlb_ButtonClick(const QString &description, bool down);
    void EditCopy();
    void EditPaste();
    void Gumb_RTFcitaj();
    void Gumb_RTFshrani();
    void RACTXT_SelChange();
    void Barve_Click();
    void cmbFontName_Click();
    void CmbFontsize_Click();

    QToolButton *button(const QString &description) const;

    // Agreements: the batch save before "Shrani"; the text opened with "Čitaj" is taken over.
    std::function<void()> beforeSave;
    std::function<void()> afterOpen;

private:
    void applyFormat(const QTextCharFormat &f);
    Host host_;
    bool filling_ = false;
};

} // namespace communication
