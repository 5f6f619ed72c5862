/*
 * Checks and collects the verses that readers hand over. place formats positions for error
 * messages. positive_number checks book, chapter and verse numbers against per-kind limits, and
 * language_code reduces a source's language name to a short code. As a reader parses, it calls
 * add, unknown_book and progress on a BibleBuilder. The builder keeps verses in arrival order,
 * rejects duplicates and values out of range, and keeps unknown book names for one warning that
 * warnings() appends.
 */
#include "bible.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <limits>

namespace versalume::importer {

ImportError::ImportError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString place(const QString& file, qint64 line, qint64 column)
{
    // A non-positive line drops the column too: place("a.xml", 0, 5) gives "a.xml", and
    // place("a.xml", 12, 0) gives "a.xml:12".
    if (line <= 0)
        return file;
    if (column <= 0)
        return QStringLiteral("%1:%2").arg(file).arg(line);
    return QStringLiteral("%1:%2:%3").arg(file).arg(line).arg(column);
}

namespace {

// The value of a run of ASCII digits; -1 for anything else, and a value above
// every limit for a number too long to hold.
qint64 digits_value(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return -1;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return -1;
    // Past 12 digits the value is capped above every limit rather than parsed, so it fails as too
    // large instead of overflowing: "  42 " gives 42, "4a" and "" give -1.
    return text.size() > 12 ? std::numeric_limits<qint64>::max() : text.toLongLong();
}

struct NumberLimit
{
    const char* what;
    qint64 largest;
    const char* reason;
};

constexpr NumberLimit LIMITS[] = {
    {"chapter", MAX_CHAPTER, "no book has more than %1 chapters"},
    {"verse", MAX_VERSE, "no chapter has more than %1 verses"},
    {"book", 999, "book numbers go up to %1"},
};

const NumberLimit& limit_of(const char* what)
{
    for (const NumberLimit& limit : LIMITS)
        if (std::strcmp(limit.what, what) == 0)
            return limit;
    // Any name not in the table gets the book limit.
    return LIMITS[2];
}

} // namespace

int positive_number(QStringView text, const char* what, const QString& where, bool allow_range)
{
    qint64 value = digits_value(text);
    if (value < 0 && allow_range) {
        // indexOf gives -1 when a dash is absent, so max picks whichever dash is present.
        const qsizetype dash = std::max(text.indexOf(u'-'), text.indexOf(u'\u2013'));
        // "4-5" yields 4. "-5" (dash at 0) and "4-0" (right side not positive) leave -1 and throw
        // below.
        if (dash > 0 && digits_value(text.mid(dash + 1)) > 0)
            value = digits_value(text.left(dash));
    }
    // "0" also lands here, since digits_value gives 0.
    if (value <= 0)
        throw ImportError(QStringLiteral("%1: %2 number '%3' is not a positive integer")
                              .arg(where, QString::fromLatin1(what), text.toString()));
    const NumberLimit& limit = limit_of(what);
    if (value > limit.largest)
        throw ImportError(QStringLiteral("%1: %2 number '%3' is too large (%4)")
                              .arg(where, QString::fromLatin1(what), text.trimmed().toString(),
                                   QString::fromLatin1(limit.reason).arg(limit.largest)));
    return int(value);
}

QString language_code(const QString& text)
{
    // ISO 639-2/3 codes as Bible files write them, for the languages a
    // church here meets; anything else passes through.
    static const QHash<QString, QString> THREE = {
        {QStringLiteral("eng"), QStringLiteral("en")}, {QStringLiteral("ron"), QStringLiteral("ro")},
        {QStringLiteral("rum"), QStringLiteral("ro")}, {QStringLiteral("rom"), QStringLiteral("ro")},
        {QStringLiteral("deu"), QStringLiteral("de")}, {QStringLiteral("ger"), QStringLiteral("de")},
        {QStringLiteral("fra"), QStringLiteral("fr")}, {QStringLiteral("fre"), QStringLiteral("fr")},
        {QStringLiteral("spa"), QStringLiteral("es")}, {QStringLiteral("hun"), QStringLiteral("hu")},
        {QStringLiteral("ukr"), QStringLiteral("uk")}, {QStringLiteral("rus"), QStringLiteral("ru")},
        {QStringLiteral("ita"), QStringLiteral("it")}, {QStringLiteral("por"), QStringLiteral("pt")},
    };
    QString code = text.trimmed().toLower();
    static const QRegularExpression region(QStringLiteral("[-_]"));
    // cut > 0 keeps a leading separator in the code.
    if (const int cut = code.indexOf(region); cut > 0)
        code.truncate(cut);   // "en-US" -> "en"
    // Looked up after lower-casing and cutting, so "RUM-x" gives "ro".
    if (const auto it = THREE.constFind(code); it != THREE.constEnd())
        return *it;
    if (code == QLatin1String("english"))
        return QStringLiteral("en");
    if (code == QLatin1String("romanian") || code == QLatin1String("română"))
        return QStringLiteral("ro");
    return code;
}

void BibleBuilder::add(int book, int chapter, int verse, const QString& text, const QString& where)
{
    // Empty text returns before the duplicate check and is not recorded, so a later non-empty copy
    // of that verse is accepted.
    if (text.isEmpty())
        return;
    if (chapter > MAX_CHAPTER || verse > MAX_VERSE)
        throw ImportError(QStringLiteral("%1: verse %2 %3:%4 is beyond the largest chapter (%5) or verse (%6) number")
                              .arg(where).arg(book).arg(chapter).arg(verse).arg(MAX_CHAPTER).arg(MAX_VERSE));
    // Counting UTF-8 bytes only when the text could be that long.
    if (text.size() * 3 > MAX_VERSE_BYTES && text.toUtf8().size() > MAX_VERSE_BYTES)
        throw ImportError(QStringLiteral("%1: verse %2 %3:%4 is longer than 64 KiB; a verse may hold at most 64 KiB")
                              .arg(where).arg(book).arg(chapter).arg(verse));
    // Chapter and verse get 20 bits each, far above their limits of 200. For example, 43, 3, 16
    // gives (43<<40)|(3<<20)|16.
    const quint64 key = (quint64(book) << 40) | (quint64(chapter) << 20) | quint64(verse);
    const auto seen = seen_.constFind(key);
    if (seen != seen_.constEnd())
        throw ImportError(QStringLiteral("%1: verse %2 %3:%4 appears twice (first at %5)")
                              .arg(where).arg(book).arg(chapter).arg(verse).arg(*seen));
    // Only the first place is stored, so every later duplicate names it.
    seen_.insert(key, where);
    verses_.push_back({book, chapter, verse, text});
}

void BibleBuilder::unknown_book(const QString& name, const QString& where)
{
    if (strict_)
        throw ImportError(QStringLiteral("%1: unknown book '%2' (not one of the 66 books)").arg(where, name));
    // Each name is kept once, in order of first appearance.
    if (!unknown_books_.contains(name))
        unknown_books_ << name;
}

void BibleBuilder::progress(int percent, int book)
{
    // Both last values start at -1, so the first call always reaches the callback; repeats of the
    // same pair are dropped.
    if (!on_progress || (percent == last_percent_ && book == last_book_))
        return;
    last_percent_ = percent;
    last_book_ = book;
    on_progress(percent, book);
}

QStringList BibleBuilder::warnings() const
{
    // A copy, so repeated calls never append the unknown-books line to warnings_.
    QStringList all = warnings_;
    if (!unknown_books_.isEmpty())
        all << QStringLiteral("skipped %1 book(s) outside the 66: %2")
                   .arg(unknown_books_.size())
                   .arg(unknown_books_.join(QStringLiteral(", ")));
    return all;
}

} // namespace versalume::importer
