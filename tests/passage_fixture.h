/*
 * Extends the default fixture with two passages for paging tests. write_passage_fixture_db takes
 * the default verses and, for each of the two fixture translations, appends Psalm 119:1-176 as
 * book 19 and 1 Corinthians 13:1-13 as book 46. It then writes them with the default translation
 * list.
 */
#pragma once

// The default fixture and two passages to page: Psalm 119:1-176 with verses
// of some 150 characters in both translations, and 1 Corinthians 13:1-13
// with short ones (the English of 13:4-7 as the King James Version has it).

#include "fixture_db.h"

namespace versalume::fixture {

inline QString psalm_119_text(int tid, int verse)
{
    // Any id other than DEFAULT_FIXTURE_RO gets the English text.
    const bool ro = tid == DEFAULT_FIXTURE_RO;
    // Only the prefix differs between verses: English verse 7 reads "Psalm 7: Blessed are…", and
    // every verse shares the same body.
    return QStringLiteral("%1 %2: ").arg(ro ? QStringLiteral("Ps") : QStringLiteral("Psalm")).arg(verse)
        + QString(ro ? "Ferice de cei fără prihană în calea lor, care umblă întotdeauna după Legea Domnului "
                       "și păzesc învățăturile Lui din toată inima lor."
                     : "Blessed are the undefiled in the way, who walk in the law of the LORD and keep his "
                       "testimonies, that seek him with the whole heart.");
}

inline QString corinthians_13_text(int tid, int verse)
{
    static const char* const EN[] = {
        "Charity suffereth long, and is kind; charity envieth not; charity vaunteth not itself, is not "
        "puffed up,",
        "Doth not behave itself unseemly, seeketh not her own, is not easily provoked, thinketh no evil;",
        "Rejoiceth not in iniquity, but rejoiceth in the truth;",
        "Beareth all things, believeth all things, hopeth all things, endureth all things.",
    };
    static const char* const RO[] = {
        "Iubirea rabdă mult și este bună; iubirea nu invidiază; iubirea nu se laudă și nu se "
        "îngâmfă,",
        "nu se poartă urât, nu își caută interesul, nu se irită, nu ține socoteala răului,",
        "nu se bucură de nedreptate, ci se bucură împreună cu adevărul;",
        "toate le suportă, toate le crede, toate le speră, toate le rabdă.",
    };
    // Verses 4 to 7 index the arrays from 0, so verse 4 is element 0; other verses keep the
    // default fixture's text.
    if (verse >= 4 && verse <= 7)
        return QString::fromUtf8(tid == DEFAULT_FIXTURE_RO ? RO[verse - 4] : EN[verse - 4]);
    return default_fixture_text(tid, 46, 13, verse);
}

inline bool write_passage_fixture_db(const QString& path)
{
    std::vector<FixtureVerse> verses = default_fixture_verses();
    for (int tid : {DEFAULT_FIXTURE_RO, DEFAULT_FIXTURE_EN}) {
        for (int v = 1; v <= 176; ++v)
            verses.push_back({tid, 19, 119, v, psalm_119_text(tid, v)});
        for (int v = 1; v <= 13; ++v)
            verses.push_back({tid, 46, 13, v, corinthians_13_text(tid, v)});
    }
    return write_fixture_db(path, default_fixture_translations(), verses);
}

} // namespace versalume::fixture
