/*
 * Turns font descriptions, comma lists of name, size and styles, into font changes on the engine's
 * output. SETFONT puts the document font there, NOVIFONT applies one description on top of what is
 * set, and dokfont builds a description from a section's definition keys and hands it to NOVIFONT
 * with a scale. Texts already taken apart are kept in static tables keyed by the text. Changes run
 * through passOver, so a refused step does not stop the steps after it.
 */
#include "report/fonts.h"

#include "report/pages.h"

#include "report/definition.h"
#include "report/draw.h"
#include "report/expression.h"
#include "core/tols.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/text/textkey.h"

#include <QHash>

namespace report {
namespace {

// Runs one step of a font change; a refusal of the output is passed over.
template <typename F>
void passOver(F &&f)
{
    try {
        f();
    } catch (const vb::Error &) {
    } catch (const std::exception &) {
    }
}

// The name, size and styles of a font list: the parts depend on the text alone, so each
// distinct text is taken apart once.
struct FontList {
    QString name, size, styles;
};

// Valid until the next call.
const FontList &fontList(const QString &lt)
{
    static QHash<text::TextKey, FontList> cache;
    auto it = cache.constFind(lt);
    if (it != cache.constEnd())
        return *it;
    QString list = lt;
    FontList f;
    f.name = core::NextToken(list);
    f.size = core::NextToken(list);
    f.styles = core::NextToken(list);
    // Past 10000 texts the table starts anew, which also ends the life of references handed out
    // earlier.
    if (cache.size() > 10000)
        cache.clear();
    return *cache.insert(lt, f);
}

} // namespace

void NOVIFONT(EngineState &st, const QString &lt, double fr)
{
    if (lt.isEmpty())
        return;
    Surface &o = st.out();
    const FontList &parts = fontList(lt);
    const QString &name = parts.name;
    // A copy, because pretvori works on it in place and the cached part must stay as written for
    // the next caller.
    QString size = parts.size;
    const QString &styles = parts.styles;
    if (!name.isEmpty())
        passOver([&] { draw::setFontName(st, name); });
    pretvori(st, size);
    size = vb::Trim(size);
    if (!size.isEmpty()) {
        passOver([&] {
            const double current = o.FontSize();
            // With a current size of 10, "+2" gives 12, "-2" gives 8, "*1.5" gives 15 and "9"
            // gives 9. The factor `fr` comes after that, so "+2" at 0.5 ends as 6.
            double s = 0;
            if (size.startsWith(QLatin1Char('+')) || size.startsWith(QLatin1Char('-')))
                s = current + (size.startsWith(QLatin1Char('-')) ? -1 : 1) * vb::Val(size.mid(1));
            else if (size.startsWith(QLatin1Char('*')))
                s = current * vb::Val(size.mid(1));
            else
                s = vb::Val(size);
            if (s > 0)
                draw::setFontSize(st, float(s * fr), QStringLiteral("Fontsize"));
        });
    }
    // N goes first so that it can be joined with others: "NB" clears all three styles and then
    // sets bold.
    if (styles.contains(QLatin1Char('N'))) {
        passOver([&] { draw::setFontBold(st, false); });
        passOver([&] { draw::setFontUnderline(st, false); });
        passOver([&] { draw::setFontItalic(st, false); });
    }
    if (styles.contains(QLatin1Char('B')))
        passOver([&] { draw::setFontBold(st, true); });
    if (styles.contains(QLatin1Char('U')))
        passOver([&] { draw::setFontUnderline(st, true); });
    if (styles.contains(QLatin1Char('I')))
        passOver([&] { draw::setFontItalic(st, true); });
    passOver([&] {
        // The name is read before the character set changes and is put back if that change
        // replaced it.
        const QString before = o.FontName();
        draw::setFontCharset(st, 238);
        if (o.FontName() != before)
            draw::setFontName(st, before);
    });
}

void SETFONT(EngineState &st)
{
    Surface &o = st.out();
    const FontSpec &f = st.documentFont;
    const double size = f.size * textFontScale(st);
    if (!st.toScreen()) {
        // The group is one step: the first refusal skips the setters after it, while the screen
        // branch passes over each refusal by itself.
        passOver([&] {
            o.setFontName(f.name);
            o.setFontSize(size);
            o.setFontBold(f.bold);
            o.setFontItalic(f.italic);
            o.setFontUnderline(f.underline);
        });
    } else {
        passOver([&] { draw::setFontName(st, f.name); });
        passOver([&] { draw::setFontSize(st, size); });
        passOver([&] { draw::setFontBold(st, f.bold); });
        passOver([&] { draw::setFontUnderline(st, f.underline); });
    }
    passOver([&] { draw::setFontCharset(st, 238); });
    passOver([&] { draw::setPrinterBackgroundOpaque(st, false); });
}

double turnedPageScale(EngineState &st)
{
    // The same on the preview as on paper: "150%" only zooms the preview's picture.
    double s = 1.0;
    const bool definitionLandscape = defValue(st, QStringLiteral("NASTAVITVE"), QStringLiteral("FORMAT")).toUpper()
                                     == QLatin1String("L");
    // For a lying definition on upright paper of 11906 by 16838 the scale is about 0.71; for the
    // reverse it is about 1.41.
    if (definitionLandscape != st.dialog().Lezece()) {
        const Surface &p = st.printerSurface();
        if (p.ScaleHeight() != 0)
            s = p.ScaleWidth() / p.ScaleHeight();
    }
    return s;
}

void dokfont(EngineState &st, const QString &se)
{
    double f = turnedPageScale(st);
    QString fontText;
    // PFL is the section's own font for a lying page and is used unscaled; without it PF is taken
    // with the turned page's scale.
    if (st.dialog().Lezece()) {
        fontText = defValue(st, se, QStringLiteral("PFL"));
        if (!fontText.isEmpty())
            f = 1;
    }
    if (fontText.isEmpty())
        fontText = defValue(st, se, QStringLiteral("PF"));
    if (fontText.isEmpty())
        return;
    // The font list of the columns, made once per distinct text.
    static QHash<text::TextKey, QString> lists;
    auto it = lists.constFind(fontText);
    if (it == lists.constEnd()) {
        QString list = fontText;
        // From Arial,9,B the name and the size are kept, and the styles give way to N.
        const QString name = core::NextToken(list);
        const QString size = core::NextToken(list);
        if (lists.size() > 10000)
            lists.clear();
        // Quoted again so that a name or size holding a comma stays one item.
        it = lists.insert(fontText, QLatin1Char('"') + name + QLatin1String("\",\"") + size + QLatin1String("\",N"));
    }
    NOVIFONT(st, *it, f);
}

} // namespace report
