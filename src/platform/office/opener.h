#pragma once
// Opening a written file in the desktop's application for its type (the spreadsheet, the word
// processor). Tests install their own opener, which records the call and opens nothing.
#include <QString>

#include <functional>

namespace office {

// Returns false when no application could be started for the file.
using FileOpener = std::function<bool(const QString &path)>;

bool openWithDesktop(const QString &path);

// Installs an opener in place of the desktop's; an empty function restores the desktop's.
void setFileOpener(FileOpener opener);

} // namespace office
