#pragma once
// Program and system folders, and Windows paths on Linux.
#include <QString>

namespace vb {

// The program folder (VB's App.Path): $ZEV_HOME when set, else the executable's folder.
// No trailing slash. A relative $ZEV_HOME is resolved against the current folder of the first
// call (the program's start) and stays so when the program changes its current folder.
QString appPath();
// The Windows folder, where files named without a folder live: $ZEV_WINDIR when set,
// else ~/.config/zev; created when missing.
QString windowsFolder();
// A Windows path as a Linux path: "\" becomes "/"; a drive ("C:\ZEV\GK.MDB") is resolved
// against the program folder: <appPath>/ZEV/GK.MDB when that exists (any letter case),
// else <appPath>/GK.MDB; a path from the root of the drive ("\ZEV\GK.MDB") and a UNC path
// ("\\server\share\x") keep their folders below the program folder the same way. A relative
// path is taken relative to the current folder (or to `current` when it is given); a bare file
// name is returned as it is (callers decide where it lives).
QString mapWindowsPath(const QString &p);
// The same against the program folder `root` in place of appPath().
QString mapWindowsPath(const QString &p, const QString &root, const QString &current = {});
// The folder a folder key of the settings file names ("Izpisi", "delovni imenik"), for the
// program folder `app`: a value whose first "\" stands at the fourth place or later ("REP\")
// and one that begins with ".." ("..\REP\") are folders of the program folder; a drive, root
// or network path ("D:\REP\", "\REP\") is mapped as mapWindowsPath maps it (a closing "\"
// kept as "/"), and so is a path relative to the current folder (".\REP\", "RE\"), taken
// relative to `current` when it is given; any other value (a bare name, a path of this system)
// stays as written.
QString resolveSettingsFolder(const QString &value, const QString &app, const QString &current = {});
// The existing file or folder whose path matches `path` component by component without
// regard to letter case; the (mapped) path unchanged when nothing matches.
QString findFileNoCase(const QString &path);

} // namespace vb
