/*
 * Builds a demo installation in a temporary folder on the first call of firm() and gives every
 * agreement in it the same long rich text; later calls return the same Firm without writing again.
 */
#include "longtextfirm.h"

#include "platform/rtf/rtf.h"
#include "printwalk.h"
#include "sqlitefile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTextCursor>
#include <QTextDocument>

namespace longtextfirm {

QByteArray longRichText(const QString &what, int paragraphs)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(10);
    for (int i = 1; i <= paragraphs; ++i) {
        // A new QTextDocument already holds one empty block, so the first paragraph fills that one
        // and no blank paragraph is left at the top.
        if (i > 1)
            c.insertBlock();
        c.insertText(QStringLiteral("%1, odstavek %2: besedilo, ki teče čez več strani.").arg(what).arg(i, 3, 10, QLatin1Char('0')), f);
    }
    return rtf::write(doc);
}

const Firm &firm()
{
    static testsupport::TempDir dir;
    static const Firm written = [] {
        Firm f;
        // Enough postings and sales lines that the lists run over several pages.
        f.folder = printwalk::writeFirm(dir.path(), 4000, false, [](demo::Options &o) { o.salesLines = 1500; });
        sqlitefile::File partners(QDir(f.folder).filePath(QStringLiteral("PARTNER.MDB")));
        const auto first = partners.rows(QStringLiteral("SELECT idepa, KLJUC FROM DOGOVORI ORDER BY idepa, datum LIMIT 1"));
        // With no agreement in the table, partner and agreementKey stay empty.
        if (!first.isEmpty()) {
            f.partner = first[0][0];
            f.agreementKey = first[0][1];
        }
        // Apostrophes are doubled because the text is placed inside a quoted SQL literal.
        const QString text = QString::fromLatin1(longRichText(QStringLiteral("Dogovor"), 150)).replace(QLatin1Char('\''), QStringLiteral("''"));
        partners.exec(QStringLiteral("UPDATE DOGOVORI SET Text = '%1'").arg(text));
        return f;
    }();
    return written;
}

} // namespace longtextfirm
