#pragma once
// Qt's own dialogs (files, fonts, colours, printing) and its standard buttons in Slovenian, and
// Slovenian as the default locale of the widgets (decimal comma, dates).
#include <QString>

class QCoreApplication;

namespace ui {

// Loads Qt's Slovenian catalogue from Qt's translations folder into the application and makes
// Slovenian the default locale. Returns false (and changes nothing of the texts) when the
// catalogue is not installed.
bool installSlovenianQt(QCoreApplication &app);

// Takes the catalogue out again and restores the locale the program started with (tests).
void removeSlovenianQt();

// The catalogue's file, empty when it is not installed.
QString slovenianQtCatalogue();

} // namespace ui
