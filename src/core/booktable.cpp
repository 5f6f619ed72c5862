/*
 * Holds the fixed table of the 66 books, giving for each its id, OSIS code, English and Romanian
 * names, ordinal, four-letter stems, testament and typing aliases, alongside a separate id-to-USFM
 * map. The lookups rely on row i holding id i + 1, on ids 1 to 66 each having one USFM code, and
 * on unique OSIS codes, USFM codes and ordinal-plus-stem pairs. book_table_violation checks
 * exactly those rules and returns the first one broken. check_book_table turns a broken rule into
 * a fatal error. alias_pairs flattens the names, codes, stems and aliases of every row into
 * normalized search keys paired with their book id, and passes these to the reference parser.
 */
#include "booktable.h"

#include "refparse.h"

#include <QSet>
#include <QtGlobal>

#include <set>

namespace versalume {

// Stems are four letters where four read well and the usual shorter form
// where four would make an odd word. The Romanian I-books stay apart (IOSU,
// IOV, IOEL, IONA, IOAN, IUDA; JUDE is Judecători). Older three-letter stems
// live on among the aliases so operators who learned them keep typing them.
const std::array<BookRow, BOOK_COUNT> BOOKS = {{
    {1, "Gen", "Genesis", "Geneza", 0, "GENE", "GENE", "OT", {"gen", "ge", "gn", "facerea"}},
    {2, "Exod", "Exodus", "Exodul", 0, "EXOD", "EXOD", "OT", {"ex", "exo", "exod", "iesirea"}},
    {3, "Lev", "Leviticus", "Leviticul", 0, "LEVI", "LEVI", "OT", {"lev", "lv", "levitic"}},
    {4, "Num", "Numbers", "Numeri", 0, "NUMB", "NUME", "OT", {"num", "nm"}},
    {5, "Deut", "Deuteronomy", "Deuteronomul", 0, "DEUT", "DEUT", "OT", {"deut", "dt", "deuteronom", "deu"}},
    {6, "Josh", "Joshua", "Iosua", 0, "JOSH", "IOSU", "OT", {"ios", "iosua", "josh", "jos"}},
    {7, "Judg", "Judges", "Judecători", 0, "JUDG", "JUDE", "OT", {"jud", "judecatori", "judg", "jdg"}},
    {8, "Ruth", "Ruth", "Rut", 0, "RUTH", "RUT", "OT", {"rut", "ruth", "rt"}},
    {9, "1Sam", "1 Samuel", "1 Samuel", 1, "SAMU", "SAMU", "OT", {"1sam", "1sa", "1s"}},
    {10, "2Sam", "2 Samuel", "2 Samuel", 2, "SAMU", "SAMU", "OT", {"2sam", "2sa", "2s"}},
    {11, "1Kgs", "1 Kings", "1 Împărați", 1, "KING", "ÎMPĂ", "OT", {"1imp", "1imparati", "1kgs", "1ki", "1regi", "1împ"}},
    {12, "2Kgs", "2 Kings", "2 Împărați", 2, "KING", "ÎMPĂ", "OT", {"2imp", "2imparati", "2kgs", "2ki", "2regi", "2împ"}},
    {13, "1Chr", "1 Chronicles", "1 Cronici", 1, "CHRO", "CRON", "OT", {"1cron", "1cronici", "1chr", "1ch", "1cro"}},
    {14, "2Chr", "2 Chronicles", "2 Cronici", 2, "CHRO", "CRON", "OT", {"2cron", "2cronici", "2chr", "2ch", "2cro"}},
    {15, "Ezra", "Ezra", "Ezra", 0, "EZRA", "EZRA", "OT", {"ezra", "ezr"}},
    {16, "Neh", "Nehemiah", "Neemia", 0, "NEHE", "NEEM", "OT", {"nee", "neemia", "neh", "ne"}},
    {17, "Esth", "Esther", "Estera", 0, "ESTH", "ESTE", "OT", {"est", "estera", "esth"}},
    {18, "Job", "Job", "Iov", 0, "JOB", "IOV", "OT", {"iov", "job"}},
    {19, "Ps", "Psalms", "Psalmii", 0, "PSAL", "PSAL", "OT", {"ps", "psalm", "psalmi", "psalmii", "psalmul", "psa"}},
    {20, "Prov", "Proverbs", "Proverbe", 0, "PROV", "PROV", "OT", {"prov", "pr", "proverbe", "proverbele", "pilde", "pro"}},
    {21, "Eccl", "Ecclesiastes", "Eclesiastul", 0, "ECCL", "ECLE", "OT", {"ecl", "eclesiast", "eccl", "ec", "ecc"}},
    {22, "Song", "Song of Solomon", "Cântarea Cântărilor", 0, "SONG", "CÂNT", "OT", {"cant", "cantarea", "song", "sos", "ss", "sng", "cân"}},
    {23, "Isa", "Isaiah", "Isaia", 0, "ISAI", "ISAI", "OT", {"isa", "isaia", "is"}},
    {24, "Jer", "Jeremiah", "Ieremia", 0, "JERE", "IERE", "OT", {"ier", "ieremia", "jer", "je"}},
    {25, "Lam", "Lamentations", "Plângerile lui Ieremia", 0, "LAM", "PLÂN", "OT", {"plang", "plangeri", "plangerile", "lam", "plg"}},
    {26, "Ezek", "Ezekiel", "Ezechiel", 0, "EZEK", "EZEC", "OT", {"eze", "ezechiel", "ezek", "ezk"}},
    {27, "Dan", "Daniel", "Daniel", 0, "DANI", "DANI", "OT", {"dan", "daniel", "dn"}},
    {28, "Hos", "Hosea", "Osea", 0, "HOSE", "OSEA", "OT", {"osea", "hos", "ho", "ose"}},
    {29, "Joel", "Joel", "Ioel", 0, "JOEL", "IOEL", "OT", {"ioel", "joel", "jl", "jol", "ioe"}},
    {30, "Amos", "Amos", "Amos", 0, "AMOS", "AMOS", "OT", {"amos", "am", "amo"}},
    {31, "Obad", "Obadiah", "Obadia", 0, "OBAD", "OBAD", "OT", {"obad", "obadia", "ob", "oba"}},
    {32, "Jonah", "Jonah", "Iona", 0, "JONA", "IONA", "OT", {"iona", "jonah", "jon", "ion"}},
    {33, "Mic", "Micah", "Mica", 0, "MICA", "MICA", "OT", {"mica", "mic", "mch"}},
    {34, "Nah", "Nahum", "Naum", 0, "NAHU", "NAUM", "OT", {"naum", "nah", "na", "nam", "nau"}},
    {35, "Hab", "Habakkuk", "Habacuc", 0, "HABA", "HABA", "OT", {"hab", "habacuc", "habakkuk"}},
    {36, "Zeph", "Zephaniah", "Țefania", 0, "ZEPH", "ȚEFA", "OT", {"tef", "tefania", "sofonia", "zeph", "zep", "țef"}},
    {37, "Hag", "Haggai", "Hagai", 0, "HAGG", "HAGA", "OT", {"hagai", "hag", "hg"}},
    {38, "Zech", "Zechariah", "Zaharia", 0, "ZECH", "ZAHA", "OT", {"zah", "zaharia", "zech", "zec"}},
    {39, "Mal", "Malachi", "Maleahi", 0, "MALA", "MALE", "OT", {"mal", "maleahi", "malachi"}},
    {40, "Matt", "Matthew", "Matei", 0, "MATT", "MATE", "NT", {"mat", "matei", "mt", "matt", "matthew"}},
    {41, "Mark", "Mark", "Marcu", 0, "MARK", "MARC", "NT", {"mar", "marcu", "mk", "mark", "mc", "mrk"}},
    {42, "Luke", "Luke", "Luca", 0, "LUKE", "LUCA", "NT", {"luc", "luca", "lk", "luke", "lc", "luk"}},
    {43, "John", "John", "Ioan", 0, "JOHN", "IOAN", "NT", {"ioan", "in", "john", "jn", "jhn", "ioa"}},
    {44, "Acts", "Acts", "Faptele Apostolilor", 0, "ACTS", "FAPT", "NT", {"fapte", "faptele", "fap", "acts", "ac", "act"}},
    {45, "Rom", "Romans", "Romani", 0, "ROMA", "ROMA", "NT", {"rom", "romani", "rm"}},
    {46, "1Cor", "1 Corinthians", "1 Corinteni", 1, "CORI", "CORI", "NT", {"1cor", "1corinteni", "1co"}},
    {47, "2Cor", "2 Corinthians", "2 Corinteni", 2, "CORI", "CORI", "NT", {"2cor", "2corinteni", "2co"}},
    {48, "Gal", "Galatians", "Galateni", 0, "GALA", "GALA", "NT", {"gal", "galateni", "ga"}},
    {49, "Eph", "Ephesians", "Efeseni", 0, "EPHE", "EFES", "NT", {"ef", "efeseni", "eph", "ephesians", "efe"}},
    {50, "Phil", "Philippians", "Filipeni", 0, "PHIL", "FILP", "NT", {"fil", "filipeni", "phil", "php"}},
    {51, "Col", "Colossians", "Coloseni", 0, "COLO", "COLO", "NT", {"col", "coloseni"}},
    {52, "1Thess", "1 Thessalonians", "1 Tesaloniceni", 1, "THES", "TESA", "NT", {"1tes", "1tesaloniceni", "1th", "1thess", "1the"}},
    {53, "2Thess", "2 Thessalonians", "2 Tesaloniceni", 2, "THES", "TESA", "NT", {"2tes", "2tesaloniceni", "2th", "2thess", "2the"}},
    {54, "1Tim", "1 Timothy", "1 Timotei", 1, "TIMO", "TIMO", "NT", {"1tim", "1timotei", "1ti"}},
    {55, "2Tim", "2 Timothy", "2 Timotei", 2, "TIMO", "TIMO", "NT", {"2tim", "2timotei", "2ti"}},
    {56, "Titus", "Titus", "Tit", 0, "TITU", "TIT", "NT", {"tit", "titus", "tt"}},
    {57, "Phlm", "Philemon", "Filimon", 0, "PHLM", "FILM", "NT", {"filim", "filimon", "phlm", "phm", "flm"}},
    {58, "Heb", "Hebrews", "Evrei", 0, "HEBR", "EVRE", "NT", {"evr", "evrei", "heb", "hebrews"}},
    {59, "Jas", "James", "Iacov", 0, "JAS", "IACO", "NT", {"iac", "iacov", "jas", "jam", "james"}},
    {60, "1Pet", "1 Peter", "1 Petru", 1, "PETE", "PETR", "NT", {"1pet", "1petru", "1pe", "1ptr"}},
    {61, "2Pet", "2 Peter", "2 Petru", 2, "PETE", "PETR", "NT", {"2pet", "2petru", "2pe", "2ptr"}},
    {62, "1John", "1 John", "1 Ioan", 1, "JOHN", "IOAN", "NT", {"1ioan", "1in", "1jn", "1john", "1jhn", "1ioa"}},
    {63, "2John", "2 John", "2 Ioan", 2, "JOHN", "IOAN", "NT", {"2ioan", "2in", "2jn", "2john", "2jhn", "2ioa"}},
    {64, "3John", "3 John", "3 Ioan", 3, "JOHN", "IOAN", "NT", {"3ioan", "3in", "3jn", "3john", "3jhn", "3ioa"}},
    {65, "Jude", "Jude", "Iuda", 0, "JUDE", "IUDA", "NT", {"iuda", "jude", "jud", "iud"}},
    {66, "Rev", "Revelation", "Apocalipsa", 0, "REVE", "APOC", "NT", {"apoc", "apocalipsa", "rev", "revelatia", "re", "apo"}},
}};

// Keys are the book ids 1 to 66. std::map keeps them in id order, so iterating walks Genesis
// through Revelation.
const std::map<int, const char*> USFM_IDS = {
    {1, "GEN"},
    {2, "EXO"},
    {3, "LEV"},
    {4, "NUM"},
    {5, "DEU"},
    {6, "JOS"},
    {7, "JDG"},
    {8, "RUT"},
    {9, "1SA"},
    {10, "2SA"},
    {11, "1KI"},
    {12, "2KI"},
    {13, "1CH"},
    {14, "2CH"},
    {15, "EZR"},
    {16, "NEH"},
    {17, "EST"},
    {18, "JOB"},
    {19, "PSA"},
    {20, "PRO"},
    {21, "ECC"},
    {22, "SNG"},
    {23, "ISA"},
    {24, "JER"},
    {25, "LAM"},
    {26, "EZK"},
    {27, "DAN"},
    {28, "HOS"},
    {29, "JOL"},
    {30, "AMO"},
    {31, "OBA"},
    {32, "JON"},
    {33, "MIC"},
    {34, "NAM"},
    {35, "HAB"},
    {36, "ZEP"},
    {37, "HAG"},
    {38, "ZEC"},
    {39, "MAL"},
    {40, "MAT"},
    {41, "MRK"},
    {42, "LUK"},
    {43, "JHN"},
    {44, "ACT"},
    {45, "ROM"},
    {46, "1CO"},
    {47, "2CO"},
    {48, "GAL"},
    {49, "EPH"},
    {50, "PHP"},
    {51, "COL"},
    {52, "1TH"},
    {53, "2TH"},
    {54, "1TI"},
    {55, "2TI"},
    {56, "TIT"},
    {57, "PHM"},
    {58, "HEB"},
    {59, "JAS"},
    {60, "1PE"},
    {61, "2PE"},
    {62, "1JN"},
    {63, "2JN"},
    {64, "3JN"},
    {65, "JUD"},
    {66, "REV"},
};

std::vector<QString> BookRow::extra_aliases() const
{
    std::vector<QString> out;
    // The first null entry ends the list, so rows with fewer aliases need no separate count.
    for (const char* a : aliases) {
        if (!a)
            break;
        out.push_back(QString::fromUtf8(a));
    }
    return out;
}

const BookRow* book_row(int book_id)
{
    // Ids outside 1 to 66, including 0, give nullptr.
    if (book_id < 1 || book_id > BOOK_COUNT)
        return nullptr;
    // The row is found by position because row i holds id i + 1. For example, 43 gives BOOKS[42],
    // John.
    return &BOOKS[book_id - 1];
}

int book_id_by_osis(const QString& osis)
{
    for (const BookRow& row : BOOKS) {
        // The match is exact and case-sensitive: "Gen" gives 1 but "gen" does not match.
        if (osis == QLatin1String(row.osis))
            return row.id;
    }
    // 0 means not found. It can never be a real id because ids start at 1.
    return 0;
}

int book_id_by_usfm(const QString& usfm)
{
    for (const auto& [id, code] : USFM_IDS) {
        // The match ignores case, so "jhn" and "JHN" both give 43. Codes are tried in id order.
        if (usfm.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
            return id;
    }
    return 0;
}

QString usfm_id(int book_id)
{
    const auto it = USFM_IDS.find(book_id);
    // An id with no code gives a null QString.
    return it == USFM_IDS.end() ? QString() : QString::fromLatin1(it->second);
}

static QString with_ordinal(int ordinal, const QString& stem)
{
    // Ordinal 0 leaves the stem alone. Ordinal 2 with "SAMU" gives "2SAMU", which keeps 1 and 2
    // Samuel apart.
    return ordinal ? QString::number(ordinal) + stem : stem;
}

// Duplicates are kept, both within a row and across rows. Genesis adds "GENE" twice, once per
// stem, and "jud" is listed under both book 7 and book 65, so the vector can hold one key with two
// ids.
std::vector<AliasPair> alias_pairs()
{
    std::vector<AliasPair> pairs;
    // About ten keys per book is only an estimate. A row with seven aliases adds twelve keys, and
    // the vector simply grows.
    pairs.reserve(BOOK_COUNT * 10);
    for (const BookRow& row : BOOKS) {
        // Each key goes through normalize before it is stored, so lookups must normalize their
        // input the same way.
        const auto add = [&](const QString& text) { pairs.emplace_back(normalize(text), row.id); };
        add(row.english_name());
        add(row.romanian_name());
        add(QString::fromUtf8(row.osis));
        add(with_ordinal(row.ordinal, row.english_stem()));
        add(with_ordinal(row.ordinal, row.romanian_stem()));
        for (const QString& alias : row.extra_aliases())
            add(alias);
    }
    return pairs;
}

// The pointer-to-member picks which stem column is checked. Uniqueness applies to the pair, so
// "SAMU" may repeat under ordinals 1 and 2, and "JOHN" under 0 through 3.
static bool stems_unique(const std::vector<BookRow>& rows, const char* BookRow::*stem)
{
    std::set<std::pair<int, QString>> seen;
    for (const BookRow& row : rows) {
        // insert reports false the second time a pair appears, which is the first duplicate.
        if (!seen.insert({row.ordinal, QString::fromUtf8(row.*stem)}).second)
            return false;
    }
    return true;
}

// The rules are checked in a fixed order, and the message names only the first one broken. An
// empty string means the table passes.
QString book_table_violation(const std::vector<BookRow>& rows,
                             const std::map<int, const char*>& usfm_ids)
{
    if (rows.size() != BOOK_COUNT)
        return QStringLiteral("the table has %1 rows, not 66").arg(rows.size());
    for (int i = 0; i < BOOK_COUNT; ++i) {
        // Ids must match positions exactly, because book_row indexes by id - 1.
        if (rows[i].id != i + 1)
            return QStringLiteral("row %1 has id %2").arg(i + 1).arg(rows[i].id);
    }
    for (const BookRow& row : rows) {
        for (const QString& stem : {row.english_stem(), row.romanian_stem()}) {
            // Length is counted in UTF-16 units. Î, Ă, Â and Ț are each one unit, so "ÎMPĂ" is 4,
            // while "RUT", "IOV" and "TIT" are 3.
            if (stem.size() < 3 || stem.size() > 4)
                return QStringLiteral("stems are three or four characters");
        }
    }
    for (const BookRow& row : rows) {
        // Three is the highest ordinal, the one used by 3 John.
        if (row.ordinal < 0 || row.ordinal > 3)
            return QStringLiteral("ordinals are 0..3");
    }
    if (!stems_unique(rows, &BookRow::stem_en))
        return QStringLiteral("English ordinal+stem pairs must be unique");
    if (!stems_unique(rows, &BookRow::stem_ro))
        return QStringLiteral("Romanian ordinal+stem pairs must be unique");
    // The map must have exactly 66 entries, and each id from 1 to 66 must be present once, so no
    // foreign key can take the place of a missing id.
    bool keys_ok = usfm_ids.size() == BOOK_COUNT;
    for (int id = 1; keys_ok && id <= BOOK_COUNT; ++id)
        keys_ok = usfm_ids.count(id) == 1;
    if (!keys_ok)
        return QStringLiteral("a USFM id for every book");
    QSet<QString> usfm;
    for (const auto& entry : usfm_ids)
        usfm.insert(QString::fromUtf8(entry.second));
    // Fewer distinct codes than 66 means two books share a code.
    if (usfm.size() != BOOK_COUNT)
        return QStringLiteral("USFM ids must be unique");
    QSet<QString> osis;
    for (const BookRow& row : rows)
        osis.insert(QString::fromUtf8(row.osis));
    // OSIS codes must be distinct because book_id_by_osis returns the first match.
    if (osis.size() != BOOK_COUNT)
        return QStringLiteral("OSIS ids must be unique");
    return QString();
}

void check_book_table()
{
    // The table is copied into a vector because book_table_violation takes a vector of rows.
    const QString violation =
        book_table_violation(std::vector<BookRow>(BOOKS.begin(), BOOKS.end()), USFM_IDS);
    // qFatal aborts the process after printing the message.
    if (!violation.isEmpty())
        qFatal("%s", qPrintable(violation));
}

} // namespace versalume
