#pragma once
// A font of the printer object, as the program sets it (name, size in points, styles,
// character set), and the installed font that stands for it.
#include <QFont>
#include <QString>

namespace print {

struct FontSpec {
    QString name = QStringLiteral("Arial");
    double size = 10;           // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
    int charset = 0;            // kept for the callers; every text is Unicode here

    bool operator==(const FontSpec &o) const = default;
    // Name, size and styles in one text: the key of the measure caches.
    QString key() const;
};

// The installed family that stands for a font name of the printouts: the face-name table of
// platform/fonts ("Arial CE" and "MS Sans Serif" print in Liberation Sans, "Times New Roman CE"
// in Liberation Serif, "Courier New CE" in Liberation Mono), the same on every machine.
QString installedFamily(const QString &name);

// The Qt font of a printer font: the installed family, the size in twips as its pixel size
// (for painters whose unit is the twip), the styles, no hinting and no kerning.
QFont qtFont(const FontSpec &f);

} // namespace print
