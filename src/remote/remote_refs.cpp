/*
 * Builds the RemoteRef the remote shows from the library, and resolves typed text into a
 * reference. remote_ref sets the label in the first translation's language and gathers each
 * translation's text, skipping those that are empty or fail to read. name_reference first parses
 * the text as a reference, clamping it with the library. If nothing parses, it takes the first
 * word-search hit.
 */
#include "remote_refs.h"

#include "library.h"

namespace versalume {

RemoteRef remote_ref(const Library& lib, const QList<Translation>& translations, int book,
                     int chapter, int verse, std::optional<int> verse_end)
{
    RemoteRef ref;
    ref.book = book;
    ref.chapter = chapter;
    ref.verse = verse;
    // An end not past the verse is dropped: 16 with an end of 16 is a single verse.
    if (verse_end && *verse_end > verse)
        ref.verse_end = verse_end;
    // With no translations, the label is in Romanian and texts stays empty.
    const QString lang = translations.isEmpty() ? QStringLiteral("ro") : translations.first().lang;
    ref.label = lib.reference_label(book, chapter, verse, lang, ref.verse_end);
    for (const Translation& t : translations) {
        QString text;
        try {
            text = lib.get_passage(t.id, book, chapter, verse, ref.verse_end);
        } catch (const DatabaseError&) {
            continue;   // an unreadable text is left out, as on the screens
        }
        if (!text.isEmpty())
            ref.texts.append({t.lang, text});
    }
    return ref;
}

std::optional<NamedReference> name_reference(const Library& lib, const QString& text)
{
    const ParseResult parsed = lib.parse(text);
    if (!parsed.candidates.isEmpty()) {
        NamedReference named;
        named.book = parsed.candidates.first();
        named.chapter = parsed.chapter.value_or(1);
        named.verse = parsed.verse.value_or(1);
        named.verse_end = parsed.verse_end;
        // The clamped chapter and verse replace the typed ones; an end that no longer lies past
        // the clamped verse is then dropped.
        const auto [chapter, verse] = lib.clamp(named.book, named.chapter, named.verse);
        named.chapter = chapter;
        named.verse = verse;
        if (named.verse_end && *named.verse_end <= named.verse)
            named.verse_end.reset();
        return named;
    }
    // Reached only when the text names no book.
    const QList<SearchHit> hits = lib.search_text(text, std::nullopt, 1);
    if (hits.isEmpty())
        return std::nullopt;
    const VerseRef& hit = hits.first().first;
    return NamedReference{hit.book_id, hit.chapter, hit.verse, std::nullopt};
}

} // namespace versalume
