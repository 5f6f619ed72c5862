#pragma once

// The verse database's layout, shared by the importer that writes it and the
// library that reads it, so the two cannot drift apart.
//
// The importer stamps the file with PRAGMA user_version = SCHEMA_VERSION. A
// file without the stamp (version 0) comes from an importer older than this
// header: it has no "verse_counts" and no prefix terms in its index, and the
// program still reads it, counting verses from "verses" itself and searching
// the index as it is.

namespace versalume::schema {

// 1: "verse_counts"; prefix terms of 3 and 4 characters in "verses_fts".
inline constexpr int SCHEMA_VERSION = 1;

// The verses' primary key serves the chapter reads; "verse_counts" holds the
// highest verse of every chapter, so start-up reads a few thousand small rows
// instead of every verse's text. The index is contentless, since the program
// only needs its rowids, MATCH and bm25, and the text is in "verses" anyway.
// Its prefix terms answer the prefix queries of common short words ("the*",
// "lord*") from one entry instead of merging every term that starts with
// them. Words of one or two letters are searched whole, so a 2-character
// prefix index would only cost space; a 5-character one measured no faster.
inline constexpr const char* CREATE_TABLES = R"(
CREATE TABLE IF NOT EXISTS translations(
    id INTEGER PRIMARY KEY,
    code TEXT NOT NULL UNIQUE,
    lang TEXT NOT NULL,
    name TEXT NOT NULL,
    license TEXT);
CREATE TABLE IF NOT EXISTS verses(
    translation_id INTEGER NOT NULL,
    book_id INTEGER NOT NULL,
    chapter INTEGER NOT NULL,
    verse INTEGER NOT NULL,
    text TEXT NOT NULL,
    PRIMARY KEY (translation_id, book_id, chapter, verse)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS fts_map(
    id INTEGER PRIMARY KEY,
    translation_id INTEGER NOT NULL,
    book_id INTEGER NOT NULL,
    chapter INTEGER NOT NULL,
    verse INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS verse_counts(
    translation_id INTEGER NOT NULL,
    book_id INTEGER NOT NULL,
    chapter INTEGER NOT NULL,
    verses INTEGER NOT NULL,
    PRIMARY KEY (translation_id, book_id, chapter)) WITHOUT ROWID;
)";

inline constexpr const char* CREATE_INDEX = R"(
CREATE VIRTUAL TABLE IF NOT EXISTS verses_fts USING fts5(
    text, content='', prefix='3 4', tokenize='unicode61 remove_diacritics 2');
)";

// Rewrites "verse_counts" from "verses"; run after every change of verses.
inline constexpr const char* REFRESH_COUNTS = R"(
DELETE FROM verse_counts;
INSERT INTO verse_counts(translation_id, book_id, chapter, verses)
    SELECT translation_id, book_id, chapter, MAX(verse) FROM verses
    GROUP BY translation_id, book_id, chapter;
)";

// What the library reads at start-up: the stored counts of a stamped file,
// or the same figures computed from "verses" in an older one.
inline constexpr const char* READ_COUNTS =
    "SELECT translation_id, book_id, chapter, verses FROM verse_counts";
inline constexpr const char* READ_COUNTS_UNSTAMPED =
    "SELECT translation_id, book_id, chapter, MAX(verse) FROM verses"
    " GROUP BY translation_id, book_id, chapter";

} // namespace versalume::schema
