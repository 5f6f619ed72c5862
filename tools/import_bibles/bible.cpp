#include "bible.h"

#include <QRegularExpression>

#include <algorithm>

namespace versalume::importer {

ImportError::ImportError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString place(const QString& file, qint64 line, qint64 column)
{
    if (line <= 0)
        return file;
    if (column <= 0)
        return QStringLiteral("%1:%2").arg(file).arg(line);
    return QStringLiteral("%1:%2:%3").arg(file).arg(line).arg(column);
}

namespace {

int digits_value(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 6)
        return 0;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return 0;
    return text.toInt();
}

} // namespace

int positive_number(QStringView text, const char* what, const QString& where, bool allow_range)
{
    int value = digits_value(text);
    if (value == 0 && allow_range) {
        const qsizetype dash = std::max(text.indexOf(u'-'), text.indexOf(u'\u2013'));
        if (dash > 0 && digits_value(text.mid(dash + 1)) > 0)
            value = digits_value(text.left(dash));
    }
    if (value <= 0)
        throw ImportError(QStringLiteral("%1: %2 number '%3' is not a positive integer")
                              .arg(where, QString::fromLatin1(what), text.toString()));
    return value;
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
    if (const int cut = code.indexOf(region); cut > 0)
        code.truncate(cut);   // "en-US" -> "en"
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
    if (text.isEmpty())
        return;
    const quint64 key = (quint64(book) << 40) | (quint64(chapter) << 20) | quint64(verse);
    const auto seen = seen_.constFind(key);
    if (seen != seen_.constEnd())
        throw ImportError(QStringLiteral("%1: verse %2 %3:%4 appears twice (first at %5)")
                              .arg(where).arg(book).arg(chapter).arg(verse).arg(*seen));
    seen_.insert(key, where);
    verses_.push_back({book, chapter, verse, text});
}

void BibleBuilder::unknown_book(const QString& name, const QString& where)
{
    if (strict_)
        throw ImportError(QStringLiteral("%1: unknown book '%2' (not one of the 66 books)").arg(where, name));
    if (!unknown_books_.contains(name))
        unknown_books_ << name;
}

void BibleBuilder::progress(int percent, int book)
{
    if (!on_progress || (percent == last_percent_ && book == last_book_))
        return;
    last_percent_ = percent;
    last_book_ = book;
    on_progress(percent, book);
}

QStringList BibleBuilder::warnings() const
{
    QStringList all = warnings_;
    if (!unknown_books_.isEmpty())
        all << QStringLiteral("skipped %1 book(s) outside the 66: %2")
                   .arg(unknown_books_.size())
                   .arg(unknown_books_.join(QStringLiteral(", ")));
    return all;
}

} // namespace versalume::importer
