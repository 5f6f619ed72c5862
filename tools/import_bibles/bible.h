#pragma once

// What every reader produces: the verses of one translation with what the
// source says about itself, checked as they arrive (numbers, duplicates,
// books outside the 66).

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace versalume::importer {

// A failed import. The message is one line that already names the file and
// the place ("kjv.xml:12:5: malformed XML: ...").
class ImportError : public std::runtime_error
{
public:
    explicit ImportError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// "file:line:column", "file:line" or "file", for messages.
QString place(const QString& file, qint64 line = 0, qint64 column = 0);

// What a source says about the translation; options override it.
struct SourceMeta
{
    QString code;
    QString lang;
    QString name;
    QString license;
};

// What a source may hold, well beyond any real Bible (Psalms has 150
// chapters, Psalm 119 176 verses, the longest verse a few hundred characters)
// and small enough that a typo or a hostile file cannot make the program build
// a huge grid or the importer a huge database.
constexpr int MAX_CHAPTER = 200;
constexpr int MAX_VERSE = 200;
constexpr qsizetype MAX_VERSE_BYTES = 64 * 1024;   // UTF-8
constexpr qsizetype MAX_NAME_CHARS = 200;

struct VerseRow
{
    int book = 0;
    int chapter = 0;
    int verse = 0;
    QString text;
};

// A book, chapter or verse number: a positive integer, for chapters and
// verses at most MAX_CHAPTER and MAX_VERSE; with allow_range the first number
// of a bridged range ("4-5") is taken. Anything else throws.
int positive_number(QStringView text, const char* what, const QString& where,
                    bool allow_range = false);

// The two-letter code for a language name found in a source ("eng", "RUM",
// "en-US", "ro"); the text itself, lower-cased, when it is not known.
QString language_code(const QString& text);

class BibleBuilder
{
public:
    explicit BibleBuilder(bool strict) : strict_(strict) {}

    SourceMeta meta;

    // Adds one verse. Empty text (a verse the source leaves out) is skipped;
    // a verse seen before, numbers beyond the limits and text over
    // MAX_VERSE_BYTES throw, naming the place.
    void add(int book, int chapter, int verse, const QString& text, const QString& where);
    // A book outside the 66 (a deuterocanonical book, a glossary): skipped
    // with one warning for all of them, or an error under --strict.
    void unknown_book(const QString& name, const QString& where);
    void warn(const QString& message) { warnings_ << message; }

    // Called by readers as they move on; shown on a terminal by main.
    std::function<void(int percent, int book)> on_progress;
    void progress(int percent, int book);

    const std::vector<VerseRow>& verses() const { return verses_; }
    QStringList warnings() const;
    bool empty() const { return verses_.empty(); }

private:
    bool strict_;
    std::vector<VerseRow> verses_;
    QHash<quint64, QString> seen_;   // (book, chapter, verse) -> where it was
    QStringList warnings_;
    QStringList unknown_books_;
    int last_book_ = -1;
    int last_percent_ = -1;
};

} // namespace versalume::importer
