// import_bibles: builds the verse database the program reads, from the Bible
// files churches have (SWORD modules, OSIS, Zefania, USFX, USFM, TSV).

#include "bible.h"
#include "booktable.h"
#include "database.h"
#include "interrupts.h"
#include "readers.h"
#include "zip_input.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
// Lets the terminal checks below use the POSIX name on Windows as well.
#define isatty _isatty
#else
#include <unistd.h>
#endif

namespace versalume::importer {

namespace {

// One translation to import: where it comes from and what the command line
// says about it.
struct Job
{
    // Path, or module name, given to read_source. A format of Auto means it is detected, and empty
    // fields in given mean the option was not passed.
    QString source;
    Format format = Format::Auto;
    SourceMeta given;
    Encoding encoding = Encoding::Utf8;
};

// A translation fully read and with settled metadata, kept in memory until every source is read;
// its warnings are printed only after the commit.
struct Imported
{
    SourceMeta meta;
    std::vector<VerseRow> verses;
    QStringList warnings;
};

// Flushed on every call so that the progress lines, which rely on '\r', show at once.
void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// For example, a tool at /opt/v/tools/import_bibles gives /opt/v/data/bibles.sqlite, with
// cleanPath removing the "..".
QString default_db()
{
    // The tool lives in tools/ inside the program's folder; the program reads data/ beside itself.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../data/bibles.sqlite"));
}

// The options win over what the source says; a code from the source is
// prefixed with its language ("RCCV" in Romanian becomes "ro_rccv").
SourceMeta settle_meta(const Job& job, const SourceMeta& found)
{
    SourceMeta meta = found;
    meta.lang = job.given.lang.isEmpty() ? found.lang : job.given.lang;
    if (!job.given.code.isEmpty()) {
        meta.code = job.given.code;
    } else if (!found.code.isEmpty()) {
        // Example: a found code "RCCV" with lang "ro" becomes "rccv" and then "ro_rccv". A found
        // code "ro RCCV" becomes "ro_rccv" and gets no second prefix.
        meta.code = found.code.toLower().simplified().replace(QLatin1Char(' '), QLatin1Char('_'));
        if (!meta.lang.isEmpty() && !meta.code.startsWith(meta.lang + QLatin1Char('_')))
            meta.code = meta.lang + QLatin1Char('_') + meta.code;
    }
    if (meta.code.isEmpty())
        throw ImportError(QStringLiteral("%1: the source names no translation code; give one with --code")
                              .arg(job.source));
    // Compiled once on the first call; a code such as "en kjv" or "ro/rccv" is rejected here.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (!valid.match(meta.code).hasMatch())
        throw ImportError(QStringLiteral("translation code '%1' may hold only letters, digits, '_', '-' and '.'")
                              .arg(meta.code));
    // A language can still come from the code's prefix, so "en_kjv" with no language found or
    // given yields "en".
    if (meta.lang.isEmpty() && meta.code.contains(QLatin1Char('_')))
        meta.lang = meta.code.section(QLatin1Char('_'), 0, 0).toLower();
    if (meta.lang.isEmpty())
        throw ImportError(QStringLiteral("%1: the source names no language; give one with --lang (ro, en, ...)")
                              .arg(job.source));
    if (!job.given.name.isEmpty())
        meta.name = job.given.name;
    if (meta.name.isEmpty())
        meta.name = meta.code;
    // The length is counted in code points, so a character outside the Basic Multilingual Plane
    // counts once, not twice as its UTF-16 length would.
    if (const qsizetype length = meta.name.toUcs4().size(); length > MAX_NAME_CHARS)
        throw ImportError(QStringLiteral("%1: the translation name is %2 characters long; a name may hold at most "
                                         "%3 (give a shorter one with --name)")
                              .arg(job.source).arg(length).arg(MAX_NAME_CHARS));
    if (!job.given.license.isEmpty())
        meta.license = job.given.license;
    return meta;
}

Imported read_job(const Job& job, bool strict)
{
    BibleBuilder builder(strict);
    if (isatty(fileno(stderr))) {
        // Progress is shown only on a terminal, so redirected output holds no carriage-return
        // lines. The lambda holds job by reference and runs only during read_source below.
        builder.on_progress = [&job](int percent, int book) {
            const BookRow* row = book_row(book);
            const QString name = row ? row->english_name() : QString();
            // The '\r' returns to the line start, so each update overwrites the last. The percent
            // is right-aligned in 3 characters, and the book name is padded to 16 so a short name
            // covers a longer one.
            print(stderr, QStringLiteral("\rReading %1  %2%  %3").arg(job.source).arg(percent, 3)
                              .arg(name.leftJustified(16)));
        };
    }
    read_source(job.source, job.format, job.encoding, builder);
    // The progress line is erased by a run of spaces wider than it, 60 plus the source's length,
    // with the cursor put back at the line start.
    if (builder.on_progress)
        print(stderr, QStringLiteral("\r%1\r").arg(QString(), 60 + job.source.size()));
    // settle_meta runs only after the whole source is read, so a missing code or language is
    // reported after reading and before the database is opened.
    return {settle_meta(job, builder.meta), builder.verses(), builder.warnings()};
}

QString summary(const Imported& t)
{
    QSet<int> books;
    QSet<int> chapters;
    for (const VerseRow& v : t.verses) {
        books.insert(v.book);
        // Each chapter gets a key unique across books: chapter 3 of book 1 is 1003, and chapter 3
        // of book 2 is 2003.
        chapters.insert(v.book * 1000 + v.chapter);
    }
    const qsizetype warnings = t.warnings.size();
    return QStringLiteral("%1 (%2): %3 books, %4 chapters, %5 verses, %6 %7\n")
        .arg(t.meta.code, t.meta.name)
        .arg(books.size())
        .arg(chapters.size())
        .arg(t.verses.size())
        .arg(warnings)
        .arg(warnings == 1 ? QStringLiteral("warning") : QStringLiteral("warnings"));
}

int import_jobs(const QList<Job>& jobs, const QString& db, bool strict)
{
    // Every source is read and settled before the WorkingCopy takes the database lock. A bad
    // source therefore fails without waiting for another import or touching the database.
    remove_stale_unpack_folders();
    std::vector<Imported> all;
    QSet<QString> codes;
    for (const Job& job : jobs) {
        all.push_back(read_job(job, strict));
        // Two sources that settle to the same code are rejected; without this check, the later put
        // would replace the earlier translation in the same run.
        if (codes.contains(all.back().meta.code))
            throw ImportError(QStringLiteral("two sources would both be '%1'").arg(all.back().meta.code));
        codes.insert(all.back().meta.code);
    }
    WorkingCopy copy(db);
    for (const Imported& t : all) {
        if (isatty(fileno(stderr)))
            print(stderr, QStringLiteral("Writing %1 ...\r").arg(t.meta.code));
        // put takes the verses by value and t is const, so the verses are copied.
        copy.put(t.meta, t.verses);
    }
    // Warnings and summaries come only after the renamed copy is in place. If commit throws, the
    // only output is main's error line.
    copy.commit();
    // Forty spaces cover the "Writing CODE ..." line before the results are printed.
    if (isatty(fileno(stderr)))
        print(stderr, QStringLiteral("\r%1\r").arg(QString(), 40));
    for (const Imported& t : all) {
        for (const QString& w : t.warnings)
            print(stderr, QStringLiteral("warning: %1\n").arg(w));
        print(stdout, summary(t));
    }
    print(stdout, QStringLiteral("Wrote %1\n").arg(QDir::toNativeSeparators(db)));
    return 0;
}

int list(const QString& db)
{
    const auto translations = list_translations(db);
    if (translations.empty()) {
        print(stdout, QStringLiteral("No translations in %1\n").arg(QDir::toNativeSeparators(db)));
        return 0;
    }
    // The code column is at least 4 wide so the CODE header fits. Ids are right-aligned in 3
    // characters and verse counts in 7.
    int code_width = 4;
    for (const TranslationInfo& t : translations)
        code_width = std::max(code_width, int(t.code.size()));
    const auto row = [code_width](const QString& id, const QString& code, const QString& lang,
                                  const QString& verses, const QString& name) {
        return QStringLiteral("%1  %2  %3  %4  %5\n")
            .arg(id, 3).arg(code.leftJustified(code_width)).arg(lang.leftJustified(4))
            .arg(verses, 7).arg(name);
    };
    print(stdout, row(QStringLiteral("ID"), QStringLiteral("CODE"), QStringLiteral("LANG"), QStringLiteral("VERSES"),
                      QStringLiteral("NAME")));
    for (const TranslationInfo& t : translations)
        print(stdout, row(QString::number(t.id), t.code, t.lang, QString::number(t.verses), t.name));
    return 0;
}

int remove(const QString& db, const QString& code)
{
    // Checked first, because WorkingCopy would otherwise start from an empty database for a
    // missing file.
    if (!QFileInfo(db).isFile())
        throw ImportError(QStringLiteral("%1: no database there").arg(db));
    remove_stale_unpack_folders();
    WorkingCopy copy(db);
    // Throwing here skips commit, so the working copy is deleted with the object and the database
    // stays as it was.
    if (!copy.remove(code))
        throw ImportError(QStringLiteral("%1: no translation with the code '%2'").arg(db, code));
    copy.commit();
    print(stdout, QStringLiteral("Removed %1 from %2\n").arg(code, QDir::toNativeSeparators(db)));
    return 0;
}

// The texts ./run installs: Debian's KJV and WEB modules.
QList<Job> default_jobs()
{
    // Each default job has a fixed Sword format and full metadata, so settle_meta takes the code,
    // language, name and licence from here rather than from the module.
    const QString public_domain = QStringLiteral("Public Domain");
    return {
        {QStringLiteral("engKJV2006eb"), Format::Sword,
         {QStringLiteral("en_kjv"), QStringLiteral("en"), QStringLiteral("King James Version"), public_domain}},
        {QStringLiteral("engWEB2015eb"), Format::Sword,
         {QStringLiteral("en_web"), QStringLiteral("en"), QStringLiteral("World English Bible"), public_domain}},
    };
}

// Returns 2 for a usage error and 0 for success. An ImportError goes up to main, which returns 1.
int run(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Adds a Bible translation to the verse database, or replaces the one with the same code.\n"
        "SOURCE is an installed SWORD module's name, an OSIS, Zefania or USFX file, a folder or\n"
        ".zip of USFM files, or a TSV file (book_id, chapter, verse, text)."));
    parser.addHelpOption();
    const QCommandLineOption code({QStringLiteral("code")}, QStringLiteral("Translation code, e.g. ro_rccv."),
                                  QStringLiteral("code"));
    const QCommandLineOption lang({QStringLiteral("lang")}, QStringLiteral("Language code: ro, en, ..."),
                                  QStringLiteral("lang"));
    const QCommandLineOption name({QStringLiteral("name")}, QStringLiteral("Display name."), QStringLiteral("name"));
    const QCommandLineOption license({QStringLiteral("license")}, QStringLiteral("Licence or copyright text."),
                                     QStringLiteral("text"));
    const QCommandLineOption db({QStringLiteral("db")}, QStringLiteral("Database file (default: %1).")
                                    .arg(QDir::toNativeSeparators(default_db())), QStringLiteral("path"));
    const QCommandLineOption format({QStringLiteral("format")},
                                    QStringLiteral("Source format: sword, osis, zefania, usfx, usfm, tsv "
                                                   "(default: detected)."),
                                    QStringLiteral("format"));
    const QCommandLineOption encoding({QStringLiteral("encoding")},
                                      QStringLiteral("Text encoding of a TSV, USFM or XML file: %1 (default: utf-8).")
                                          .arg(encoding_names().join(QStringLiteral(", "))),
                                      QStringLiteral("name"));
    const QCommandLineOption strict({QStringLiteral("strict")},
                                    QStringLiteral("Fail on books outside the 66 instead of skipping them."));
    const QCommandLineOption list_option({QStringLiteral("list")},
                                         QStringLiteral("List the database's translations with their verse counts."));
    const QCommandLineOption remove_option({QStringLiteral("remove")}, QStringLiteral("Remove a translation."),
                                           QStringLiteral("code"));
    const QCommandLineOption defaults({QStringLiteral("defaults")},
                                      QStringLiteral("Import the bundled texts: SWORD modules engKJV2006eb (en_kjv) "
                                                     "and engWEB2015eb (en_web)."));
    parser.addOptions({code, lang, name, license, db, format, encoding, strict, list_option, remove_option, defaults});
    parser.addPositionalArgument(QStringLiteral("SOURCE"), QStringLiteral("What to import."));
    if (!parser.parse(arguments)) {
        print(stderr, QStringLiteral("error: %1\n").arg(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);

    const QString path = parser.isSet(db) ? parser.value(db) : default_db();
    const QStringList sources = parser.positionalArguments();
    // Exactly one mode may be chosen: "--list kjv.xml" counts 2 and is refused. Two sources count
    // as one mode, so the size test catches them.
    const int modes = int(parser.isSet(list_option)) + int(parser.isSet(remove_option))
                    + int(parser.isSet(defaults)) + int(!sources.isEmpty());
    if (modes != 1 || sources.size() > 1) {
        print(stderr, QStringLiteral("error: give one SOURCE, or one of --defaults, --list, --remove CODE "
                                     "(see --help)\n"));
        return 2;
    }
    Format chosen = Format::Auto;
    // format_by_name also returns Auto for unknown names, so Auto doubles as the error signal, and
    // "--format auto" is refused as unknown too.
    if (parser.isSet(format) && (chosen = format_by_name(parser.value(format))) == Format::Auto) {
        print(stderr, QStringLiteral("error: unknown format '%1'\n").arg(parser.value(format)));
        return 2;
    }

    // The lookup runs even when the option is unset. Only a set option that matches nothing is an
    // error; otherwise the job falls back to UTF-8 through value_or.
    const std::optional<Encoding> text_encoding = encoding_by_name(parser.value(encoding));
    if (parser.isSet(encoding) && !text_encoding) {
        print(stderr, QStringLiteral("error: unknown encoding '%1' (known: %2)\n")
                          .arg(parser.value(encoding), encoding_names().join(QStringLiteral(", "))));
        return 2;
    }

    // Listing and removing ignore --format, --encoding, --strict and the metadata options.
    if (parser.isSet(list_option))
        return list(path);
    if (parser.isSet(remove_option))
        return remove(path, parser.value(remove_option));
    if (parser.isSet(defaults))
        return import_jobs(default_jobs(), path, parser.isSet(strict));
    const Job job{sources.first(), chosen,
                  {parser.value(code), parser.value(lang), parser.value(name), parser.value(license)},
                  text_encoding.value_or(Encoding::Utf8)};
    return import_jobs({job}, path, parser.isSet(strict));
}

} // namespace

} // namespace versalume::importer

int main(int argc, char** argv)
{
    // Runs before QCoreApplication, so the signals are blocked before any thread exists, and every
    // later thread inherits the mask.
    versalume::importer::install_interrupt_cleanup();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("import_bibles"));
    try {
        return versalume::importer::run(QCoreApplication::arguments());
    } catch (const versalume::importer::ImportError& error) {
        // On a terminal the progress line is still open.
        const char* newline = isatty(fileno(stderr)) ? "\n" : "";
        // The leading newline moves an error off a progress line that is still open on a terminal.
        versalume::importer::print(stderr, QStringLiteral("%1error: %2\n")
                                               .arg(QLatin1String(newline), error.message()));
        return 1;
    }
}
