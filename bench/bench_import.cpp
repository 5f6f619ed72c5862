// Time to import the King James Version and the size of the database it
// makes: from the SWORD module when it is installed, and from the project's
// TSV corpus when it is present. Runs the built importer as a process, the
// way ./run does; best of three runs.
//
//   bench_import [path/to/en_kjv.tsv.xz]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Each case runs the importer this many times, each into a fresh database, and reports the fastest
// wall-clock time; a single failed run ends the case.
constexpr int RUNS = 3;

// Holds one case's outcome: ok only after every run succeeded, best_ms the fastest run, bytes the
// database size after the last run, error the importer's trimmed stderr when a run failed.
struct Result
{
    bool ok = false;
    qint64 best_ms = 0;
    qint64 bytes = 0;
    QString error;
};

Result time_import(const QString& tool, const QStringList& args)
{
    Result result;
    for (int i = 0; i < RUNS; ++i) {
        // A new temporary directory per run means the importer never finds a database left by an
        // earlier run, and the directory goes away at the end of the iteration.
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(tool, QStringList{QStringLiteral("--db"), db} + args);
        // With -1 the wait has no time limit; a failed start, a crash or a non-zero exit code ends
        // the case with ok still false, so report prints a skipped line.
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            result.error = QString::fromUtf8(process.readAllStandardError()).trimmed();
            return result;
        }
        const qint64 ms = timer.elapsed();
        // The first run seeds best_ms, since the starting 0 would otherwise always be the minimum;
        // runs of 900, 850 and 870 ms give 850.
        result.best_ms = i == 0 ? ms : std::min(result.best_ms, ms);
        result.bytes = QFileInfo(db).size();
    }
    result.ok = true;
    return result;
}

void report(const char* what, const Result& r)
{
    if (!r.ok) {
        std::printf("%-34s skipped: %s\n", what, qPrintable(r.error));
        return;
    }
    // Sizes are in MiB: 10485760 bytes prints as 10.0 MB.
    std::printf("%-34s %7.2f s   database %6.1f MB (%lld bytes)\n", what, r.best_ms / 1000.0,
                r.bytes / 1048576.0, static_cast<long long>(r.bytes));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString here = QCoreApplication::applicationDirPath();
    // The importer is found relative to this executable's own directory, so the benchmark must run
    // from its build location.
    const QString tool = QDir::cleanPath(here + QStringLiteral("/../tools/import_bibles"));
    if (!QFileInfo(tool).isExecutable()) {
        std::fprintf(stderr, "no importer at %s; build the import_bibles target first\n", qPrintable(tool));
        return 1;
    }
    std::printf("import_bibles, best of %d runs\n", RUNS);
    report("KJV from SWORD (engKJV2006eb)", time_import(tool, {QStringLiteral("engKJV2006eb")}));
    report("KJV + WEB (--defaults)", time_import(tool, {QStringLiteral("--defaults")}));

    const QString xz = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                : QDir::cleanPath(here + QStringLiteral("/../../../shared/data/en_kjv.tsv.xz"));
    QTemporaryDir dir;
    const QString tsv = dir.filePath(QStringLiteral("en_kjv.tsv"));
    QProcess unpack;
    // The TSV is unpacked to a plain file in a directory that lives until main returns, so the
    // file is still there for all three import runs.
    unpack.setStandardOutputFile(tsv);
    unpack.start(QStringLiteral("xz"), {QStringLiteral("-dc"), xz});
    // A missing file, a failed xz or a non-zero exit skips the TSV case with a line naming the
    // compressed path.
    if (QFileInfo(xz).isFile() && unpack.waitForFinished(-1) && unpack.exitCode() == 0)
        report("KJV from TSV (en_kjv.tsv)", time_import(tool, {QStringLiteral("--code"), QStringLiteral("en_kjv"), tsv}));
    else
        std::printf("%-34s skipped: no %s\n", "KJV from TSV", qPrintable(xz));
    return 0;
}
