// USFM: one plain-text file per book, marked up with backslash markers. A
// folder of such files, a .zip of them, or a single file.

#include "booktable.h"
#include "markup.h"
#include "readers.h"
#include "text_encoding.h"
#include "zip_input.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace versalume::importer {

namespace {

// Notes and other inline spans that end with their own closing marker
// ("\f ... \f*") and hold no verse text.
bool is_note(QStringView m)
{
    static const QStringView NOTES[] = {u"f", u"fe", u"x", u"ef", u"ex", u"fig", u"va", u"vp",
                                        u"ca", u"rq", u"fm", u"cat", u"jmp"};
    return std::find(std::begin(NOTES), std::end(NOTES), m) != std::end(NOTES);
}

// Paragraph markers whose line is a heading, title or comment, not verse
// text: dropped up to the next paragraph marker.
bool is_heading(QStringView m)
{
    static const QStringView HEADINGS[] = {
        u"id", u"ide", u"usfm", u"h", u"toc", u"toca", u"rem", u"sts", u"mt", u"mte", u"ms",
        u"mr", u"s", u"sr", u"r", u"d", u"sp", u"cl", u"cp", u"sd", u"lit", u"periph",
        u"imt", u"imte", u"is", u"ip", u"ipi", u"im", u"imi", u"ipq", u"imq", u"ipr",
        u"iq", u"ib", u"ili", u"iot", u"io", u"iex", u"ie", u"restore"};
    return std::find(std::begin(HEADINGS), std::end(HEADINGS), m) != std::end(HEADINGS);
}

// Paragraph markers of verse text: they end a heading's line.
bool is_paragraph(QStringView m)
{
    static const QStringView PARAGRAPHS[] = {
        u"p", u"m", u"po", u"pr", u"cls", u"pmo", u"pm", u"pmc", u"pmr", u"pi", u"mi", u"nb",
        u"pc", u"ph", u"b", u"q", u"qr", u"qc", u"qa", u"qm", u"qd", u"lh", u"li", u"lf",
        u"lim", u"tr", u"th", u"thr", u"tc", u"tcr", u"pb"};
    return std::find(std::begin(PARAGRAPHS), std::end(PARAGRAPHS), m) != std::end(PARAGRAPHS);
}

// "s1" -> "s", "+wj" -> "wj", "qt-s" -> "qt": the marker's family.
QStringView family(QStringView marker)
{
    if (marker.startsWith(u'+'))
        marker = marker.mid(1);
    if (const qsizetype dash = marker.indexOf(u'-'); dash > 0)
        marker = marker.left(dash);
    while (marker.size() > 1 && marker.back().isDigit())
        marker.chop(1);
    return marker;
}

class UsfmBook
{
public:
    UsfmBook(const QString& path, int percent, BibleBuilder& out) : path_(path), percent_(percent), out_(out) {}

    void read(const QString& text);

private:
    // The next whitespace-separated word after a marker, consumed.
    QStringView word(const QString& text, qsizetype& i) const;
    QString where() const { return place(path_, line_); }
    void close_verse();

    QString path_;
    int percent_;
    BibleBuilder& out_;
    TextCollector text_;
    int line_ = 1;
    int book_ = -1;   // -1 before \id; 0 for a book outside the 66
    int chapter_ = 0;
    int verse_ = 0;
    QString verse_where_;
    bool heading_ = false;   // inside a heading's line
    QString note_end_;       // the closing marker of the note being skipped
    int note_line_ = 0;      // where that note began
    bool attributes_ = false;   // after "|" in a character span: word attributes
};

QStringView UsfmBook::word(const QString& text, qsizetype& i) const
{
    while (i < text.size() && text[i].isSpace() && text[i] != u'\n')
        ++i;
    const qsizetype begin = i;
    while (i < text.size() && !text[i].isSpace() && text[i] != u'\\')
        ++i;
    return QStringView(text).mid(begin, i - begin);
}

void UsfmBook::close_verse()
{
    if (verse_ > 0 && book_ > 0)
        out_.add(book_, chapter_, verse_, text_.take(), verse_where_);
    text_.take();
    verse_ = 0;
}

void UsfmBook::read(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != u'\\') {
            const bool keep = verse_ > 0 && note_end_.isEmpty() && !heading_;
            qsizetype run = i;
            while (run < text.size() && text[run] != u'\\' && text[run] != u'\n' && text[run] != u'|')
                ++run;
            if (run > i) {
                if (keep && !attributes_)
                    text_.text(QStringView(text).mid(i, run - i));
                i = run;
            } else if (text[i] == u'\n') {
                ++line_;
                if (keep && !attributes_)
                    text_.text(u" ");
                ++i;
            } else {
                // "\w grace|strong="G5485"\w*": word attributes up to the next marker.
                attributes_ = attributes_ || keep;
                ++i;
            }
            continue;
        }
        // A marker: "\name", "\name*" or "\*" (the end of a milestone).
        qsizetype end = i + 1;
        while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'+' || text[end] == u'-'
                                     || text[end] == u'_'))
            ++end;
        const QStringView name = QStringView(text).mid(i + 1, end - i - 1);
        const bool closing = end < text.size() && text[end] == u'*';
        i = closing ? end + 1 : end;
        if (!closing && i < text.size() && text[i] == u' ')
            ++i;   // the one space that ends an opening marker
        attributes_ = false;

        const QStringView f = family(name);
        if (!note_end_.isEmpty()) {
            if (closing && name == note_end_)
                note_end_.clear();
            if (closing || (f != u"v" && f != u"c" && f != u"id"))
                continue;
            // A note never spans verses: one left open would swallow the rest of the book.
            out_.warn(QStringLiteral("%1: \\%2 opened on line %3 is not closed before \\%4; closed there")
                          .arg(where(), note_end_).arg(note_line_).arg(f));
            note_end_.clear();
        }
        if (closing || name.isEmpty()) {
            text_.boundary();
        } else if (f == u"id") {
            close_verse();
            const QString id = word(text, i).toString();
            book_ = book_id_by_usfm(id);
            if (book_ == 0)
                out_.unknown_book(id, where());
            out_.progress(percent_, book_);
            heading_ = true;
        } else if (f == u"c") {
            close_verse();
            chapter_ = positive_number(word(text, i), "chapter", where());
            heading_ = false;
        } else if (f == u"v") {
            close_verse();
            const QStringView number = word(text, i);
            verse_where_ = where();
            verse_ = positive_number(number, "verse", verse_where_, true);
            if (book_ < 0)
                throw ImportError(QStringLiteral("%1: verse before the \\id line").arg(verse_where_));
            if (chapter_ == 0)
                throw ImportError(QStringLiteral("%1: verse outside a chapter").arg(verse_where_));
            heading_ = false;
        } else if (is_note(f)) {
            note_end_ = name.toString();
            note_line_ = line_;
        } else if (is_heading(f)) {
            heading_ = true;
        } else {
            if (is_paragraph(f))
                heading_ = false;
            text_.boundary();
        }
    }
    if (!note_end_.isEmpty())
        out_.warn(QStringLiteral("%1: \\%2 is not closed by the end of the file").arg(place(path_, note_line_), note_end_));
    close_verse();
}

// The USFM files in a folder and its subfolders; links are left out of an
// unpacked zip, whose links could name any file on the machine.
QStringList usfm_files(const QString& folder, bool follow_links = true)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.usfm"), QStringLiteral("*.sfm"), QStringLiteral("*.USFM"),
                             QStringLiteral("*.SFM")},
                    follow_links ? QDir::Files : QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

void read_usfm(const QString& path, Encoding encoding, BibleBuilder& out)
{
    const QFileInfo info(path);
    std::optional<UnpackedZip> unpacked;
    QStringList files;
    if (info.isDir()) {
        files = usfm_files(path);
    } else if (info.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0) {
        unpacked.emplace(path);
        files = usfm_files(unpacked->path(), false);
    } else {
        files = {path};
    }
    if (files.isEmpty())
        throw ImportError(QStringLiteral("%1: no .usfm or .sfm files").arg(path));

    const bool zipped = !info.isDir() && files.first() != path;
    for (qsizetype k = 0; k < files.size(); ++k) {
        QFile file(files[k]);
        if (!file.open(QIODevice::ReadOnly))
            throw ImportError(QStringLiteral("%1: cannot read: %2").arg(files[k], file.errorString()));
        // Messages name a file inside a zip by its path in the archive.
        const QString shown = zipped ? path + QLatin1Char('/') + QDir(unpacked->path()).relativeFilePath(files[k])
                                     : files[k];
        UsfmBook book(shown, int(k * 100 / files.size()), out);
        QString text = decode_text(file.readAll(), encoding, shown);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        book.read(text);
    }
}

} // namespace versalume::importer
