#pragma once

// From the library to what the remote shows and back: a reference with its
// label and texts, and the reference a typed text names.

#include "remote_api.h"

#include <QList>
#include <QString>

#include <optional>

namespace versalume {

class Library;
struct Translation;

// The reference's label in the first translation's language and its texts,
// first translation first; a translation that lacks the verse adds no text.
RemoteRef remote_ref(const Library& lib, const QList<Translation>& translations, int book,
                     int chapter, int verse, std::optional<int> verse_end = std::nullopt);

struct NamedReference {
    int book = 0;
    int chapter = 1;
    int verse = 1;
    std::optional<int> verse_end;
};

// What text names, as Enter in the search box takes it: a reference (chapter
// and verse default to 1; the first book when several match), else the best
// word-search hit; nothing when neither finds anything.
std::optional<NamedReference> name_reference(const Library& lib, const QString& text);

} // namespace versalume
