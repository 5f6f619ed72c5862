// book_id<TAB>chapter<TAB>verse<TAB>text, one verse a line, under a header
// line that names the columns (in any order); book ids are those of the book
// table (1 Genesis ... 66 Revelation).

#include "booktable.h"
#include "markup.h"
#include "readers.h"
#include "text_encoding.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace versalume::importer {

namespace {

constexpr std::array<QStringView, 4> COLUMNS = {u"book_id", u"chapter", u"verse", u"text"};
enum Column { BOOK, CHAPTER, VERSE, TEXT };

// The first three tab-separated fields and the rest of the line, which may
// hold tabs when it is the text.
std::array<QStringView, 4> fields(QStringView row)
{
    std::array<QStringView, 4> out;
    for (int k = 0; k < 3; ++k) {
        const qsizetype tab = row.indexOf(u'\t');
        if (tab < 0)
            return {};
        out[k] = row.left(tab);
        row = row.mid(tab + 1);
    }
    out[3] = row;
    return out;
}

// Where each column is, from the header line: the four known names in any
// order; anything else would put numbers or text in the wrong place.
std::array<int, 4> column_order(QStringView header, const QString& where)
{
    const QList<QStringView> names = header.split(u'\t');
    std::array<int, 4> at = {-1, -1, -1, -1};
    bool known = names.size() == 4;
    for (qsizetype k = 0; known && k < names.size(); ++k) {
        const auto column = std::find_if(COLUMNS.begin(), COLUMNS.end(), [&](QStringView name) {
            return names[k].trimmed().compare(name, Qt::CaseInsensitive) == 0;
        });
        known = column != COLUMNS.end() && at[column - COLUMNS.begin()] < 0;
        if (known)
            at[column - COLUMNS.begin()] = int(k);
    }
    if (!known)
        throw ImportError(QStringLiteral("%1: the header names the columns '%2'; expected book_id, chapter, verse "
                                         "and text, separated by tabs, in any order")
                              .arg(where, header.toString().replace(QLatin1Char('\t'), QStringLiteral("', '"))));
    return at;
}

} // namespace

void read_tsv(const QString& path, Encoding encoding, BibleBuilder& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("%1: cannot read: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    // A line holds at most a verse and its numbers; one longer is refused
    // before it is read whole.
    const qint64 longest_line = MAX_VERSE_BYTES + 1024;
    std::array<int, 4> at = {BOOK, CHAPTER, VERSE, TEXT};
    qint64 line = 0;
    bool first = true;
    while (!file.atEnd()) {
        const QByteArray bytes = file.readLine(longest_line);
        ++line;
        const QString where = place(path, line);
        if (!bytes.endsWith('\n') && !file.atEnd())
            throw ImportError(QStringLiteral("%1: the line is longer than 64 KiB; a verse may hold at most 64 KiB")
                                  .arg(where));
        QString row = decode_text(bytes, encoding, path, line);
        if (line == 1 && row.startsWith(QChar(0xFEFF)))
            row.remove(0, 1);
        while (row.endsWith(QLatin1Char('\n')) || row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        if (row.trimmed().isEmpty())
            continue;
        bool numeric = false;
        (void)QStringView(row).left(row.indexOf(QLatin1Char('\t'))).trimmed().toInt(&numeric);
        if (first && !numeric) {   // the header line
            first = false;
            at = column_order(row, where);
            continue;
        }
        first = false;
        const std::array<QStringView, 4> field = fields(row);
        if (field[3].isNull())
            throw ImportError(QStringLiteral("%1: expected book_id, chapter, verse and text separated by tabs")
                                  .arg(where));
        const int book = positive_number(field[at[BOOK]], "book", where);
        if (book > BOOK_COUNT)
            throw ImportError(QStringLiteral("%1: unknown book id %2 (book ids are 1 to %3)")
                                  .arg(where).arg(book).arg(BOOK_COUNT));
        const int chapter = positive_number(field[at[CHAPTER]], "chapter", where);
        const int verse = positive_number(field[at[VERSE]], "verse", where);
        out.add(book, chapter, verse, clean_text(field[at[TEXT]].toString()), where);
        out.progress(size > 0 ? int(file.pos() * 100 / size) : 0, book);
    }
}

} // namespace versalume::importer
