// Reference parsing as the search box meets it: the time per parse call for
// typical keystroke strings, then a fuzz run of at least a million random and
// mutated strings that checks the parser never fails and keeps its promises
// (verse_end never below verse; at most 12 candidates unless the book part is
// an exact alias). Exits 1 when a promise is broken.
//
//   bench_parse [strings]   (default 1000000)

#include "refparse.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>

using namespace versalume;

namespace {

const char* const KEYSTROKES[] = {
    "i", "io", "ioa", "ioan", "ioan 3", "ioan 3 1", "ioan 3 16", "mat 3 16", "mat3:22",
    "1 cor 13 4-7", "ii cor 5", "ps 23", "psalmul 23 1", "ma", "e", "x", "13",
    "\xc3\x8e" "mp\xc4\x83" "ra\xc8\x9bi 2 3", "fiindca dumnezeu", "mat 3 16 abc",
};

// Pieces that make typing mistakes, other scripts and hostile input.
const char* const PIECES[] = {
    "1", "2", "3", "i", "ii", "iii", "I", " ", "  ", ".", ":", ",", ";", "-", "\xe2\x80\x93",
    "mat", "ioan", "ps", "cor", "jud", "jude", "e", "x", "a", "\xc3\x8emp", "\xc8\x9b", "\xc5\x9e",
    "\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82", "\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xbe",
    "\xd9\xa3", "\xef\xbc\x93", "\xf0\x9f\x98\x80", "\xe4\xb8\xad\xe6\x96\x87", "\t", "\n", "\r",
    "\x01", "\x1f", "\x7f", "99999999999999999999999999999999999999", "0", "000", "16", "4-7",
};

struct FuzzCounts
{
    long strings = 0;
    long matched = 0;     // the grammar accepted the text
    long with_books = 0;
    long complete = 0;
    long broken = 0;      // a promise not kept
};

QString random_piece(QRandomGenerator& rng)
{
    return QString::fromUtf8(PIECES[rng.bounded(int(std::size(PIECES)))]);
}

QString random_text(QRandomGenerator& rng)
{
    QString text;
    const int parts = int(rng.bounded(10));
    for (int i = 0; i < parts; ++i) {
        if (rng.bounded(8) == 0)
            text += QChar(char16_t(rng.bounded(0x10000)));   // any code unit, lone surrogates too
        else
            text += random_piece(rng);
    }
    return text;
}

// A keystroke string with one typing slip: a character dropped, doubled,
// replaced or a piece inserted.
QString mutated_text(QRandomGenerator& rng)
{
    QString text = QString::fromUtf8(KEYSTROKES[rng.bounded(int(std::size(KEYSTROKES)))]);
    const int at = text.isEmpty() ? 0 : int(rng.bounded(int(text.size())));
    switch (rng.bounded(4)) {
    case 0: text.remove(at, 1); break;
    case 1: text.insert(at, text.mid(at, 1)); break;
    case 2: text.replace(at, 1, QChar(char16_t(rng.bounded(0x3000)))); break;
    default: text.insert(at, random_piece(rng)); break;
    }
    return text;
}

bool keeps_promises(const ReferenceParser& parser, const QString& text, const ParseResult& r)
{
    if (r.raw != text)
        return false;
    if (r.verse_end && (!r.verse || *r.verse_end < *r.verse))
        return false;
    if (r.verse && !r.chapter)
        return false;
    // match_books with limit 0 returns only an exact alias's books.
    if (r.candidates.size() > 12 && parser.match_books(r.book_query, 0).size() != r.candidates.size())
        return false;
    for (int id : r.candidates) {
        if (id < 1 || id > 66)
            return false;
    }
    return true;
}

void time_keystrokes(const ReferenceParser& parser)
{
    std::printf("%-24s %12s %6s\n", "typed", "ns/parse", "books");
    const int rounds = 20000;
    for (const char* typed : KEYSTROKES) {
        const QString text = QString::fromUtf8(typed);
        int books = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            books += int(parser.parse(text).candidates.size());
        const double ns = double(timer.nsecsElapsed()) / rounds;
        std::printf("%-24s %12.0f %6d\n", typed, ns, books / rounds);
    }
}

FuzzCounts fuzz(const ReferenceParser& parser, long strings)
{
    FuzzCounts counts;
    QRandomGenerator rng(0x5eed);
    for (; counts.strings < strings; ++counts.strings) {
        const QString text = counts.strings % 2 ? mutated_text(rng) : random_text(rng);
        try {
            const ParseResult r = parser.parse(text);
            counts.matched += (!r.book_query.isEmpty() || r.chapter) ? 1 : 0;
            counts.with_books += r.candidates.isEmpty() ? 0 : 1;
            counts.complete += r.complete() ? 1 : 0;
            if (!keeps_promises(parser, text, r)) {
                ++counts.broken;
                std::printf("promise broken by: %s\n", text.toUtf8().constData());
            }
        } catch (const std::exception& e) {
            ++counts.broken;
            std::printf("parse threw %s on: %s\n", e.what(), text.toUtf8().constData());
        }
    }
    return counts;
}

} // namespace

int main(int argc, char** argv)
{
    const long strings = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1000000L;
    QElapsedTimer build;
    build.start();
    const ReferenceParser parser = book_table_parser();
    std::printf("parser built in %.2f ms\n\n", build.nsecsElapsed() / 1e6);

    time_keystrokes(parser);

    QElapsedTimer timer;
    timer.start();
    const FuzzCounts c = fuzz(parser, strings);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("\nfuzz: %ld strings in %.2f s (%.0f strings/s)\n", c.strings, seconds, c.strings / seconds);
    std::printf("      %ld accepted by the grammar, %ld with books, %ld complete references\n",
                c.matched, c.with_books, c.complete);
    std::printf("      %ld broken promises\n", c.broken);
    return c.broken ? 1 : 0;
}
