#pragma once
// How the writers of workbooks put a file in place: the workbook is written to a new temporary
// file beside its destination (so that the rename at the end stays on one file system) and
// renamed over the destination only when it is complete. Every failure is told in words for the
// user, with its real cause (a read-only folder, a file where a folder should be, a full disk).
#include <QString>

#include <xlsxwriter.h>

namespace office {

// A new empty file ".<name>.XXXXXX" beside `path`, readable and writable by its owner alone (it
// will hold the firm's data). False, with the reason in `why`, when it cannot be made.
bool reserveBeside(const QString &path, QString *temp, QString *why);

// Renames the finished `temp` over `path`; false with the reason in `why`.
bool putInPlace(const QString &temp, const QString &path, QString *why);

// The reason in words why the workbook library could not write `path`.
QString workbookRefused(const QString &path, lxw_error e);

} // namespace office
