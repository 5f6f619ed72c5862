#include "refparse.h"

#include <QChar>

#include <algorithm>
#include <climits>
#include <tuple>

namespace versalume {

namespace {

bool is_ascii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The common case while typing: nothing to decompose, fold ASCII by hand.
QString normalize_ascii(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            out.append(QChar(u + ('a' - 'A')));
        else if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            out.append(c);
    }
    return out;
}

} // namespace

QString normalize(const QString& text)
{
    if (is_ascii(text))
        return normalize_ascii(text);

    // Only the lower-case comma-below and cedilla forms are folded here; the
    // capitals decompose under NFKD (cedilla) or keep a combining comma that
    // the letter filter drops.
    QString folded = text;
    folded.replace(QChar(0x0219), QLatin1Char('s')).replace(QChar(0x015F), QLatin1Char('s'));
    folded.replace(QChar(0x021B), QLatin1Char('t')).replace(QChar(0x0163), QLatin1Char('t'));
    const QString lowered = folded.normalized(QString::NormalizationForm_KD).toLower();

    QString out;
    out.reserve(lowered.size());
    for (qsizetype i = 0; i < lowered.size(); ++i) {
        const QChar c = lowered.at(i);
        if (c.isHighSurrogate() && i + 1 < lowered.size() && lowered.at(i + 1).isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, lowered.at(i + 1));
            if (QChar::isLetterOrNumber(cp))
                out.append(c).append(lowered.at(i + 1));
            ++i;
        } else if (c.isLetterOrNumber()) {
            out.append(c);
        }
    }
    return out;
}

std::optional<int> ParseResult::book_id() const
{
    if (candidates.size() == 1)
        return candidates.front();
    return std::nullopt;
}

bool ParseResult::complete() const
{
    return book_id() && chapter && verse;
}

bool ParseResult::chapter_only() const
{
    return book_id() && chapter && !verse;
}

ReferenceParser::ReferenceParser(const std::vector<AliasPair>& aliases,
                                 const QHash<int, QSet<QString>>& primary)
{
    for (const AliasPair& pair : aliases) {
        if (pair.first.isEmpty())
            continue;
        QList<int>& ids = exact_[pair.first];
        if (!ids.contains(pair.second))
            ids.append(pair.second);
        sorted_.push_back(pair);
    }
    // QString's operator< compares UTF-16 code units, which for the letters
    // and digits left by normalize is code-point order.
    std::sort(sorted_.begin(), sorted_.end());
    sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
    // Ranked on every keystroke: decide once which entries are full names.
    primary_.reserve(sorted_.size());
    for (const AliasPair& pair : sorted_)
        primary_.push_back(primary.value(pair.second).contains(pair.first));
}

QList<int> ReferenceParser::match_books(const QString& fragment, int limit) const
{
    if (fragment.isEmpty())
        return {};
    const auto exact = exact_.constFind(fragment);
    if (exact != exact_.constEnd())
        return exact.value();

    // (rank, alias length, book id): full names first, then shorter aliases,
    // then the lower id.
    using Hit = std::tuple<int, qsizetype, int>;
    std::vector<Hit> hits;
    // The prefix hits form one run of the sorted list.
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), AliasPair(fragment, INT_MIN));
    for (; it != sorted_.end() && it->first.startsWith(fragment); ++it) {
        const bool primary = primary_[size_t(it - sorted_.begin())];
        hits.emplace_back(primary ? 0 : 1, it->first.size(), it->second);
    }
    if (hits.empty()) {
        for (const AliasPair& pair : sorted_) {
            if (pair.first.contains(fragment))
                hits.emplace_back(2, pair.first.size(), pair.second);
        }
    }
    std::sort(hits.begin(), hits.end());

    QList<int> out;
    for (const Hit& hit : hits) {
        if (out.size() >= limit)
            break;
        const int id = std::get<2>(hit);
        if (!out.contains(id))
            out.append(id);
    }
    return out;
}

namespace {

bool is_number_char(QChar c)
{
    static const QString punctuation = QStringLiteral(":.,;-\u2013");
    return c.isDigit() || c.isSpace() || punctuation.contains(c);
}

qsizetype skip_space(const QString& s, qsizetype i)
{
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return i;
}

// The ordinal at the start of the trimmed text as "1".."3", with the index
// just past it; ("", 0) when there is none. A digit is tried first; one to
// three i's count only when white space or "." follows them.
std::pair<QString, qsizetype> read_ordinal(const QString& s)
{
    if (s.isEmpty())
        return {QString(), 0};
    const QChar first = s.at(0);
    if (first == QLatin1Char('1') || first == QLatin1Char('2') || first == QLatin1Char('3'))
        return {QString(first), 1};
    qsizetype n = 0;
    while (n < s.size() && (s.at(n) == QLatin1Char('i') || s.at(n) == QLatin1Char('I')))
        ++n;
    if (n == 0 || n > 3 || n == s.size())
        return {QString(), 0};
    const QChar next = s.at(n);
    if (!next.isSpace() && next != QLatin1Char('.'))
        return {QString(), 0};
    return {QString::number(n), n};
}

// Every maximal digit run, saturating at PARSE_NUMBER_MAX so that a long run
// compares above any chapter or verse count instead of overflowing.
QList<int> read_numbers(const QString& s)
{
    QList<int> numbers;
    qsizetype i = 0;
    while (i < s.size()) {
        if (!s.at(i).isDigit()) {
            ++i;
            continue;
        }
        long long value = 0;
        for (; i < s.size() && s.at(i).isDigit(); ++i)
            value = std::min<long long>(value * 10 + s.at(i).digitValue(), PARSE_NUMBER_MAX);
        numbers.append(static_cast<int>(value));
    }
    return numbers;
}

} // namespace

ParseResult ReferenceParser::parse(const QString& text, int limit) const
{
    ParseResult result;
    result.raw = text;
    const QString s = text.trimmed();
    if (s.isEmpty())
        return result;

    const auto [ordinal, after_ordinal] = read_ordinal(s);
    const qsizetype book_start = skip_space(s, after_ordinal);
    qsizetype first_digit = book_start;
    while (first_digit < s.size() && !s.at(first_digit).isDigit())
        ++first_digit;
    // Letters or other text after the numbers: not a reference.
    for (qsizetype i = first_digit; i < s.size(); ++i) {
        if (!is_number_char(s.at(i)))
            return result;
    }

    result.book_query = ordinal + normalize(s.mid(book_start, first_digit - book_start));
    if (!result.book_query.isEmpty())
        result.candidates = match_books(result.book_query, limit);

    const QList<int> numbers = read_numbers(s.mid(first_digit));
    if (numbers.size() > 0)
        result.chapter = numbers.at(0);
    if (numbers.size() > 1)
        result.verse = numbers.at(1);
    if (numbers.size() > 2 && numbers.at(2) >= numbers.at(1))
        result.verse_end = numbers.at(2);
    return result;
}

ReferenceParser book_table_parser()
{
    QHash<int, QSet<QString>> primary;
    for (const BookRow& row : BOOKS)
        primary.insert(row.id, {normalize(row.english_name()), normalize(row.romanian_name())});
    return ReferenceParser(alias_pairs(), primary);
}

} // namespace versalume
