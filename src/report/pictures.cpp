/*
 * Places one file named in a section's list: pictures are painted, plain text is printed at the
 * pen and rich text goes to the engine's rich-text object. slika takes the list apart from the
 * left, so an item's place alone tells its meaning. The name is resolved to a path first, then the
 * pen is moved, and the last three letters of the name choose the branch. On the screen a painted
 * picture is also handed to MojGDIfun with the same arguments, so the two calls must change
 * together.
 */
#include "report/pictures.h"
#include "report/definition.h"

#include "report/draw.h"
#include "report/expression.h"
#include "report/pages.h"
#include "report/sqlsource.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/tols.h"
#include "platform/text/codepage.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

#include <cmath>

namespace report {
namespace {

// A folder does not count as a file. An empty name joined to the reports folder gives only the
// folder, so slika leaves without drawing.
bool exists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo f(vb::findFileNoCase(vb::mapWindowsPath(path)));
    return f.exists() && f.isFile();
}

// The file as found on disk, with its whole path: a preview replayed later still finds it.
QString found(const QString &path)
{
    return QFileInfo(vb::findFileNoCase(vb::mapWindowsPath(path))).absoluteFilePath();
}

// Either slash counts as a finished folder. "C:\REP" and "A.BMP" give "C:\REP/A.BMP"; exists and
// found both pass the mixed form through mapWindowsPath.
QString joinFolder(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace

void slika(EngineState &st, const QString &lt)
{
    QString list = lt;
    QString name = core::NextToken(list).toUpper();
    PARAMETRIVSQL(name, false);
    // A name that already names a file (a path holds "/" and "-", which the expressions would
    // split) is used as it stands.
    if (!exists(name))
        name = valueText(rspolje(st, name));
    name = name.toUpper();
    if (!exists(name)) {
        name = joinFolder(core::settings().reportsFolder, name);
        if (!exists(name))
            return;
    }
    // From here `name` (upper case) serves the comparisons and `path` (as found on disk) the
    // reading and painting.
    QString path = found(name);

    Surface &o = st.out();
    double y = o.CurrentY();
    double x = o.CurrentX();
    if (!list.isEmpty()) {
        const QString item = core::NextToken(list);
        // An empty item keeps the pen's y. At a height factor of 1, 10 becomes 567 twips; x below
        // takes no height factor.
        if (!item.isEmpty())
            y = std::nearbyint(vb::CDbl(rspolje(st, item)) * 56.7 * st.heightFactor);
        draw::setY(st, y, QStringLiteral("Currenty"));
    }
    if (!list.isEmpty()) {
        const QString item = core::NextToken(list);
        if (!item.isEmpty())
            x = std::nearbyint(vb::CDbl(rspolje(st, item)) * 56.7);
        draw::setX(st, x);
    }

    const QString kind = name.right(3);
    if (kind == QLatin1String("TXT") || kind == QLatin1String("RTF") || kind == QLatin1String("DAT")) {
        const QString device = st.printerSurface().DeviceName().toUpper();
        if (device.contains(QLatin1String("FAX")) || device.contains(QLatin1String("PDF"))) {
            // Only these two names have an alternative for fax and PDF devices; if it is not
            // found, the path stays as it was.
            const QString swap = name == QLatin1String("FIRMAC.RTF") ? QStringLiteral("FIRMAFAX.RTF")
                                 : name == QLatin1String("REG.RTF")  ? QStringLiteral("REGFAX.RTF")
                                                                     : QString();
            if (!swap.isEmpty() && exists(swap))
                path = found(swap);
        }
        // A file that does not open leaves the content empty and raises no error here.
        QString content;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            content = text::decodeCp1250(f.readAll());
        if (kind == QLatin1String("RTF")) {
            // A block placed below the foot of the sheet printed would be left out unseen.
            keepAreaOnPaper(st, QRectF(QPointF(x, y), QSizeF(0, o.TextHeight(QStringLiteral("H")))));
            if (!st.richText)
                throw vb::Error(438, QStringLiteral("ZEV"),
                                QStringLiteral("Izpis obogatenega besedila (RTF) ni na voljo."));
            st.richText->RTFtisk(st, content, 0);
        } else {
            draw::print(st, content, false);
        }
        return;
    }
    if (list.isEmpty()) {
        if (core::isBlank(name))
            return;
        // At its own size: 15 twips a pixel.
        const QSize own = QImageReader(path).size();
        // An unreadable image reports -1 by -1, which max turns into an empty area. 100 by 40
        // pixels are tested as 1500 by 600 twips, before painting, because a refusal must come
        // before any ink.
        keepAreaOnPaper(st, QRectF(QPointF(x, y), QSizeF(std::max(0, own.width()) * 15.0, std::max(0, own.height()) * 15.0)));
        o.PaintPicture(path, x, y);
        if (st.toScreen())
            MojGDIfun(st, QStringLiteral("PaintPicture"), 4, QVariantList{path, x, y});
        // The pen's y goes to the picture's top, not below it, so what follows at the pen starts
        // level with the picture.
        draw::setY(st, y);
        return;
    }
    const double w = defTwips(core::NextToken(list));
    const double h = defTwips(core::NextToken(list));
    if (core::isBlank(name))
        return;
    // A negative size would give a rectangle with swapped edges: x 1000 with width -300 is tested
    // as 700 to 1000.
    keepAreaOnPaper(st, QRectF(QPointF(x, y), QSizeF(w, h)).normalized());
    o.PaintPicture(path, x, y, w, h);
    if (st.toScreen())
        MojGDIfun(st, QStringLiteral("PaintPicture"), 4, QVariantList{path, x, y, w, h});
}

} // namespace report
