// book_id<TAB>chapter<TAB>verse<TAB>text, one verse a line, under a header
// line; book ids are those of the book table (1 Genesis ... 66 Revelation).

#include "booktable.h"
#include "markup.h"
#include "readers.h"

#include <QFile>

namespace versalume::importer {

void read_tsv(const QString& path, BibleBuilder& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("%1: cannot read: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    qint64 line = 0;
    bool first = true;
    while (!file.atEnd()) {
        QString row = QString::fromUtf8(file.readLine());
        ++line;
        if (line == 1 && row.startsWith(QChar(0xFEFF)))
            row.remove(0, 1);
        while (row.endsWith(QLatin1Char('\n')) || row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        if (row.trimmed().isEmpty())
            continue;
        const QString where = place(path, line);
        const QList<QStringView> fields = QStringView(row).split(u'\t');
        bool numeric = false;
        (void)fields[0].trimmed().toInt(&numeric);
        if (first && !numeric) {   // the header line
            first = false;
            continue;
        }
        first = false;
        if (fields.size() < 4)
            throw ImportError(QStringLiteral("%1: expected book_id, chapter, verse and text separated by tabs")
                                  .arg(where));
        const int book = positive_number(fields[0], "book", where);
        if (book > BOOK_COUNT)
            throw ImportError(QStringLiteral("%1: unknown book id %2 (book ids are 1 to %3)")
                                  .arg(where).arg(book).arg(BOOK_COUNT));
        const int chapter = positive_number(fields[1], "chapter", where);
        const int verse = positive_number(fields[2], "verse", where);
        // The text is everything after the third tab.
        const qsizetype text_at = fields[0].size() + fields[1].size() + fields[2].size() + 3;
        out.add(book, chapter, verse, clean_text(row.mid(text_at)), where);
        out.progress(size > 0 ? int(file.pos() * 100 / size) : 0, book);
    }
}

} // namespace versalume::importer
