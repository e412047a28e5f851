#pragma once
// Reading and writing settings in INI files with the behaviour of the Windows profile
// functions that the program's settings rely on:
//  - section and key are compared without regard to case; the first entry of a key wins;
//  - the value is the text after the first "=", blanks around it removed, and without the
//    quotes when it is enclosed in a pair of single or of double quotes;
//  - a read fills a buffer of a given length: at most length-1 characters come back;
//  - a write creates the file and the section when missing, replaces a value in place,
//    adds a new key after the last line of its section, keeps every other line byte for
//    byte, and never leaves a half-written file behind.
// A file named without a folder lives in the Windows folder (vb::windowsFolder()); Windows
// paths are mapped, and an existing file is found whatever the letter case of its path.
// The functions keep the parse of recently read files; call them from the UI thread only.
#include <QString>

namespace ini {

// The file a name stands for (see above). An empty name gives an empty path.
QString resolvePath(const QString &file);

// The value of the key, or `defaultText` when the file, the section or the key is missing;
// cut to bufferLength-1 characters (nothing for a length below 2). Like the Windows
// function, trailing blanks of the default text are dropped.
QString readString(const QString &section, const QString &key, const QString &defaultText,
                   int bufferLength, const QString &file);

// Writes the key's value, up to its first line break; false when the file cannot be written (the file on disk then
// stays as it was), with the reason in words for the user in `why` (a read-only folder, a full
// disk, another user's write that did not end within five seconds, a value with characters the
// file's code page has not: the key and the characters named).
bool writeString(const QString &section, const QString &key, const QString &value,
                 const QString &file, QString *why = nullptr);

// The characters of `value` that the file cannot hold as it is encoded (Windows-1250 for a file
// without a byte order mark, and for one that does not exist yet), each once; empty when it holds
// them all. A window that saves typed text asks before it writes anything, to refuse the text by
// its field and keep it typed.
QString missingCharacters(const QString &value, const QString &file);

// Such characters as the user is told them: "Ж, →".
QString charactersNamed(const QString &characters);
// The reason writeString gives for such a value of `key`, in words for the user.
QString missingCharactersText(const QString &key, const QString &characters);

} // namespace ini
