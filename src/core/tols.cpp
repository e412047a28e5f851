/*
 * Text, value and window helpers that keep no state between calls. NextToken and NextLine consume
 * their input: each returns the front of the caller's string and shortens that string in place, so
 * repeated calls walk through it. The two letter converters share one table and let characters
 * without a row through, apart from the semicolon in mode "SCZ". The Nz routines for a field read
 * its value and hand it to their vb::Variant twins. The hourglass pair works on the application's
 * override cursor stack, which is shared with the rest of the program.
 */
#include "core/tols.h"

#include "platform/db/recordset.h"
#include "platform/text/codepage.h"
#include "platform/text/dospages.h"
#include "platform/vb/convert.h"
#include "platform/ui/settle.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QWidget>

namespace core {
namespace {

void checkLength(const QString &text)
{
    if (text.size() > kMaxRoutineText)
        vb::raise(vb::err::Overflow);
}

const QChar kCodeOne(1);

// The Slovenian letters and their forms in the three DOS-era targets.
struct DosForm {
    char16_t letter;
    char yu;         // 7-bit national form
    char plain;      // plain letter
};
// formOf searches from the top and takes the first match, so the order of the rows is free but a
// second row for the same letter would have no effect.
constexpr DosForm kForms[] = {
    {0x0161, '{', 's'},  // š
    {0x0160, '[', 'S'},  // Š
    {0x017E, '`', 'z'},  // ž
    {0x017D, '@', 'Z'},  // Ž
    {0x010D, '~', 'c'},  // č
    {0x010C, '^', 'C'},  // Č
    {0x0111, '|', 'd'},  // đ
    {0x0110, '\\', 'D'}, // Đ
};

const DosForm *formOf(QChar c)
{
    for (const DosForm &f : kForms)
        if (f.letter == c.unicode())
            return &f;
    return nullptr;
}

// The character that Windows-1250 reads for a byte.
QChar asAnsi(int byte)
{
    // Used to carry a code page 852 byte inside a QString: š is byte E7 there, Windows-1250 reads
    // E7 as ç, so the text holds ç and encoding it as Windows-1250 gives E7 again.
    return text::cp1250ToUnicode(static_cast<unsigned char>(byte));
}

QString blankWhenEmpty(const QString &s)
{
    return s.isEmpty() ? QStringLiteral(" ") : s;
}

// Enough copies of `fill` to pad `text` to `length` (at least as long as the gap); an empty
// fill is an invalid call.
QString padding(const QString &text, int length, const QString &fill)
{
    // Must come before the division below, which would divide by zero.
    if (fill.isEmpty())
        vb::raise(vb::err::InvalidProcedureCall);
    // Rounds the gap up to whole fills. For "7", length 4 and fill "ab" that is (4 - 1 + 2 - 1) /
    // 2 = 2 copies; PadLeft then cuts "abab7" to "bab7" and PadRight cuts "7abab" to "7aba".
    const qsizetype times = (length - text.size() + fill.size() - 1) / fill.size();
    return fill.repeated(times);
}

} // namespace

QString NextToken(QString &text)
{
    checkLength(text);
    bool quoted = false;
    QString token;
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (!quoted && (c == QLatin1Char(';') || c == QLatin1Char(',')))
            break;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // The two quote characters are not told apart, so a ' can be closed by a ". A quote
            // without a partner makes the rest of the text, separators included, part of this
            // token.
            quoted = !quoted;
            continue;
        }
        token += c == kCodeOne ? QChar(QLatin1Char('"')) : c;
    }
    // Only a comma with something behind it leaves a rest: "a, b;c" gives "a" and leaves "b;c",
    // and the next call gives "b" and empties the text at the semicolon. The bound also keeps
    // text[i] inside the string when no separator was found.
    if (i < n - 1 && text[i] == QLatin1Char(',')) {
        qsizetype rest = i + 1;
        while (rest < n && text[rest] == QLatin1Char(' '))
            ++rest;
        text = text.mid(rest);
    } else {
        text.clear();
    }
    return token;
}

QString NextLine(QString &text)
{
    checkLength(text);
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    if (cr < 0) {
        QString line = text;
        text.clear();
        return line;
    }
    QString line = text.left(cr);
    // "ab\r\ncd" has cr = 2, so rest goes from 3 to 4 and "cd" remains.
    qsizetype rest = cr + 1;
    if (rest < text.size() && text[rest] == QLatin1Char('\n'))
        ++rest;
    text = text.mid(rest);
    return line;
}

QString WindowsToCodePage(const vb::Variant &value, const QString &mode)
{
    // This mode leaves before the length check and the blank for an empty result, so neither
    // applies to it.
    if (mode == QLatin1String("000"))
        return vb::CStr(value);
    if (value.isNull())
        return QStringLiteral(" ");
    const QString s = vb::CStr(value);
    checkLength(s);

    enum { Yu, Plain, Cp852 } target = Cp852;
    if (mode == QLatin1String("437"))
        target = Yu;
    else if (mode == QLatin1String("SCZ"))
        target = Plain;

    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (const DosForm *f = formOf(c)) {
            switch (target) {
            case Yu: out += QLatin1Char(f->yu); break;
            case Plain: out += QLatin1Char(f->plain); break;
            case Cp852: out += asAnsi(text::unicodeToCp852(c)); break;
            }
        } else if (c == QLatin1Char(';') && target == Plain) {
            out += QLatin1Char(',');
        } else {
            out += c;
        }
    }
    return blankWhenEmpty(out);
}

QString WindowsToYuAscii(const vb::Variant &value)
{
    if (value.isNull())
        return QStringLiteral(" ");
    const QString s = vb::CStr(value);
    checkLength(s);
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const DosForm *f = formOf(c);
        // đ and Đ keep their Windows letters here.
        if (f && f->plain != 'd' && f->plain != 'D')
            out += QLatin1Char(f->yu);
        else
            out += c;
    }
    return blankWhenEmpty(out);
}

vb::Currency NzCurrency(const vb::Variant &value)
{
    if (value.isNull())
        return vb::Currency{};
    // What CCur refuses becomes 0, and the caller cannot tell it from a stored 0.
    try {
        return vb::CCur(value);
    } catch (const vb::Error &) {
        return vb::Currency{};
    }
}

QString NzString(const vb::Variant &value)
{
    if (value.isNull())
        return {};
    return vb::CStr(value);
}

bool NzBoolean(const vb::Variant &value)
{
    if (value.isNull())
        return false;
    return vb::CBool(value);
}

bool IsNullOrEmpty(const vb::Variant &value)
{
    return value.isNull() || value.isEmpty();
}

vb::Currency NzCurrency(const db::Field &field)
{
    return NzCurrency(field.Value());
}

QString NzString(const db::Field &field)
{
    return NzString(field.Value());
}

bool NzBoolean(const db::Field &field)
{
    return NzBoolean(field.Value());
}

bool IsNullOrEmpty(const db::Field &field)
{
    return IsNullOrEmpty(field.Value());
}

QString PadLeft(const QString &text, int length, const QString &fill)
{
    if (length <= 0)
        return {};
    // Texts that are long enough end here, so padding is called only for a real gap and an empty
    // fill does no harm to them.
    if (text.size() >= length)
        return text.right(length);
    return (padding(text, length, fill) + text).right(length);
}

QString PadRight(const QString &text, int length, const QString &fill)
{
    if (length <= 0)
        return {};
    if (text.size() >= length)
        return text.left(length);
    return (text + padding(text, length, fill)).left(length);
}

bool IsFormLoaded(const QString &formName)
{
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows)
        if (w->objectName().compare(formName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool FieldExists(db::Recordset &rs, const QString &fieldName)
{
    const db::Fields fields = rs.Fields();
    for (int i = fields.Count() - 1; i >= 0; --i)
        if (fields.Item(i).Name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void HourglassOn()
{
    if (!qApp)
        return;
    // An Escape right after Tiskaj waits until the print is done (see ui::settle).
    ui::settle();
    // Changing the top cursor instead of pushing another keeps repeated calls from deepening the
    // stack.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void HourglassOff()
{
    if (!qApp)
        return;
    ui::settle();
    // Pops every override cursor, including those set elsewhere, because one left on the stack
    // would still cover the normal pointer.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace core
