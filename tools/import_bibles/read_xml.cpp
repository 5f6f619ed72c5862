// The three XML formats: OSIS, Zefania and USFX. Each is read as a stream, so
// a whole Bible never sits in memory twice.

#include "booktable.h"
#include "markup.h"
#include "readers.h"
#include "text_encoding.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace versalume::importer {

namespace {

// Bundles the file, its QXmlStreamReader and the chosen encoding, so that every reader below gets
// one source of tokens, its place for messages, its progress and its error check; the file must
// outlive the reader that may read from it.
class XmlFile
{
public:
    // Throws ImportError when the file cannot be opened. UTF-8 files are streamed from the device
    // as the reader pulls tokens; any other encoding is read and decoded whole first, so a bad
    // byte fails here, before any XML is parsed.
    XmlFile(const QString& path, Encoding encoding) : path_(path), file_(path), encoding_(encoding)
    {
        if (!file_.open(QIODevice::ReadOnly))
            throw ImportError(QStringLiteral("%1: cannot read: %2").arg(path, file_.errorString()));
        if (encoding == Encoding::Utf8) {
            xml.setDevice(&file_);
        } else {
            // Decoded here, as the operator says; the reader then ignores
            // whatever encoding the file declares.
            xml.addData(decode_text(file_.readAll(), encoding, path));
        }
    }

    // Public, so the readers call atEnd, attributes, name and text on it directly; tokens should
    // still be pulled through next(), which is where the entity check happens.
    QXmlStreamReader xml;

    // Every token passes through here; the check fires on the DTD token, before any entity in the
    // file could be used.
    QXmlStreamReader::TokenType next()
    {
        const auto token = xml.readNext();
        // Bible files need no entities; declared ones would let a small file
        // expand into an enormous one.
        if (token == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty())
            throw ImportError(QStringLiteral("%1: the file declares XML entities (<!ENTITY>), which Bible files do "
                                             "not use; remove them").arg(where()));
        return token;
    }
    // The reader's current line and column, so a message points at the token just read.
    QString where() const { return place(path_, xml.lineNumber(), xml.columnNumber()); }
    // How far the device has been read: for example, position 512 of a 2048-byte file gives 25. An
    // empty file gives 0 rather than dividing by zero.
    int percent() const { return file_.size() > 0 ? int(file_.pos() * 100 / file_.size()) : 0; }
    // Meant for the end of each read loop: atEnd() also turns true when the reader meets an error,
    // so without this call a broken file would end the import quietly with whatever verses came
    // before the error.
    void check() const
    {
        if (!xml.hasError())
            return;
        // May throw its own, more specific error first; if the bytes turn out to be valid UTF-8,
        // the general XML error below is thrown.
        check_encoding();
        throw ImportError(QStringLiteral("%1: malformed XML: %2").arg(where(), xml.errorString()));
    }
    // Names are compared case-insensitively, so "VERS" also matches "vers" and "Verse".
    bool is(QStringView name) const { return xml.name().compare(name, Qt::CaseInsensitive) == 0; }
    // Gives an empty view when the attribute is absent, which positive_number and the isEmpty
    // checks then handle.
    QStringView attr(const char* name) const { return xml.attributes().value(QLatin1String(name)); }
    // Reads up to the matching end tag, including the text of child elements, and collapses
    // whitespace. It consumes that end tag, so the caller's loop never sees the EndElement of this
    // element.
    QString element_text() { return xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified(); }

private:
    // The reader reports text in the wrong encoding without its place: a
    // file meant as UTF-8 that is not gets the line and a hint instead.
    void check_encoding() const
    {
        // Only when UTF-8 was asked for and the file declares UTF-8 or nothing; a file declaring
        // another encoding was decoded by the reader itself, and rereading it as UTF-8 would give
        // a false hint.
        const QStringView declared = xml.documentEncoding();
        if (encoding_ != Encoding::Utf8
            || !(declared.isEmpty() || declared.compare(u"utf-8", Qt::CaseInsensitive) == 0))
            return;
        // The whole file is read again; decode_text throws with the line and an --encoding hint if
        // any byte is not UTF-8.
        QFile again(path_);
        if (again.open(QIODevice::ReadOnly))
            decode_text(again.readAll(), Encoding::Utf8, path_);
    }

    QString path_;
    QFile file_;
    Encoding encoding_;
};

// The verse being read, until the next verse, chapter or book closes it.
struct OpenVerse
{
    // Verses of book 0 are still tracked, so chapter and verse numbers are checked, but close()
    // never hands them on.
    int book = 0;   // 0: a book outside the 66, whose text is skipped
    int chapter = 0;
    int verse = 0;
    QString where;
    bool open = false;

    // The caller always passes take(), which empties its collector even when nothing is open, so
    // text read between verses never carries over into the next verse.
    void close(QString text, BibleBuilder& out)
    {
        if (open && book > 0)
            out.add(book, chapter, verse, text, where);
        open = false;
    }
};

// The text of a verse in Zefania or USFX: what the listed elements hold is
// left out, and every element but the inline one marks a word boundary.
class MarkedText
{
public:
    // The names are kept as views, so they must outlive this object; the callers pass string
    // literals.
    MarkedText(std::initializer_list<QStringView> dropped, QStringView inline_element)
        : dropped_names_(dropped), inline_(inline_element)
    {
    }

    // dropped_ counts the nesting of dropped elements: a NOTE inside a NOTE keeps the text dropped
    // until both have ended.
    void start(const XmlFile& file)
    {
        dropped_ += listed(file) ? 1 : 0;
        if (!file.is(inline_))
            text_.boundary();
    }
    void end(const XmlFile& file)
    {
        // Never goes below zero, so an end tag whose start came before the verse opened cannot let
        // notes leak into later text.
        dropped_ -= listed(file) && dropped_ > 0 ? 1 : 0;
        if (!file.is(inline_))
            text_.boundary();
    }
    // Text inside any dropped element is ignored; all other text, including text inside the inline
    // element, is kept.
    void characters(QStringView text)
    {
        if (dropped_ == 0)
            text_.text(text);
    }
    QString take() { return text_.take(); }

private:
    bool listed(const XmlFile& file) const
    {
        return std::any_of(dropped_names_.begin(), dropped_names_.end(),
                           [&file](QStringView name) { return file.is(name); });
    }

    std::vector<QStringView> dropped_names_;
    QStringView inline_;
    TextCollector text_;
    // How deep the reader is inside listed elements; 0 means the text is verse text.
    int dropped_ = 0;
};

// "Gen.1.1", "KJV:Gen.1.1" or "Gen.1.1!a"; several ids separated by spaces
// (a combined verse) count as the first.
void parse_osis_ref(QStringView id, const QString& where, BibleBuilder& out, OpenVerse& verse)
{
    // Trace for "KJV:Gen.1.1!a Gen.1.2": cutting at the first space gives "KJV:Gen.1.1!a", the
    // part after the colon gives "Gen.1.1!a", and cutting at the bang leaves "Gen.1.1", which
    // splits into three parts.
    QStringView ref = id.trimmed();
    ref = ref.left(ref.indexOf(u' ') < 0 ? ref.size() : ref.indexOf(u' '));
    if (const qsizetype colon = ref.indexOf(u':'); colon >= 0)
        ref = ref.mid(colon + 1);
    if (const qsizetype bang = ref.indexOf(u'!'); bang >= 0)
        ref = ref.left(bang);
    const QList<QStringView> parts = ref.split(u'.');
    // "Gen.1" or "Gen.1.1.2" fails here; the message shows the id as written in the file.
    if (parts.size() != 3)
        throw ImportError(QStringLiteral("%1: verse id '%2' is not of the form Book.Chapter.Verse")
                              .arg(where, id.toString()));
    // An unknown book is reported, but the verse is still opened with book 0, so its number is
    // checked while its text is later discarded.
    verse.book = book_id_by_osis(parts[0].toString());
    if (verse.book == 0)
        out.unknown_book(parts[0].toString(), where);
    verse.chapter = positive_number(parts[1], "chapter", where);
    verse.verse = positive_number(parts[2], "verse", where);
    verse.where = where;
    verse.open = true;
}

// Consumes tokens up to and including </header>, so the caller must undo its depth count for the
// header. Only elements before the end of the first <work> fill the metadata, and each field keeps
// the first value found.
void read_osis_header(XmlFile& file, SourceMeta& meta)
{
    bool first_work = true;
    while (!file.xml.atEnd()) {
        const auto token = file.next();
        if (token == QXmlStreamReader::EndElement && file.is(u"header"))
            return;
        if (token == QXmlStreamReader::EndElement && file.is(u"work"))
            first_work = false;
        if (token != QXmlStreamReader::StartElement || !first_work)
            continue;
        if (file.is(u"title") && meta.name.isEmpty())
            meta.name = file.element_text();
        else if (file.is(u"rights") && meta.license.isEmpty())
            meta.license = file.element_text();
        else if (file.is(u"language") && meta.lang.isEmpty())
            meta.lang = language_code(file.element_text());
    }
}

} // namespace

void read_osis(const QString& path, Encoding encoding, BibleBuilder& out)
{
    XmlFile file(path, encoding);
    OsisFilter filter;
    OpenVerse verse;
    int depth = 0;
    int verse_parent = 0;                 // depth of the element holding the open verse
    bool milestone_end_pending = false;   // a self-closing <verse sID/> also reports its end

    while (!file.xml.atEnd()) {
        switch (file.next()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // These overwrite whatever the metadata held before, unlike the header fields, which
            // only fill empty ones.
            if (file.is(u"osisText")) {
                out.meta.lang = language_code(file.attr("xml:lang").toString());
                out.meta.code = file.attr("osisIDWork").toString();
            } else if (file.is(u"header")) {
                read_osis_header(file, out.meta);
                --depth;
            } else if (file.is(u"verse")) {
                const auto attrs = file.xml.attributes();
                // Any <verse> tag ends the verse before it. This matters for milestones, where
                // <verse sID/> or <verse eID/> is the only mark that the previous verse has ended.
                verse.close(filter.take(), out);
                // The reader reports a self-closing milestone as a start and an end; the flag
                // keeps that end from closing the verse that was just opened.
                milestone_end_pending = attrs.hasAttribute(QLatin1String("sID"))
                                     || attrs.hasAttribute(QLatin1String("eID"));
                if (attrs.hasAttribute(QLatin1String("eID")))
                    break;
                // A milestone may carry only sID: for <verse sID="Gen.1.1"/> the id comes from
                // sID.
                const QStringView id = file.attr("osisID").isEmpty() ? file.attr("sID") : file.attr("osisID");
                parse_osis_ref(id, file.where(), out, verse);
                // Remembers the enclosing element, so a milestone verse whose eID is missing still
                // closes when that element ends.
                verse_parent = depth - 1;
                out.progress(file.percent(), verse.book);
            } else if (verse.open) {
                filter.start(osis_tag(file.xml));
                // The filter can also end the verse at an ordinary tag; the verse is then closed
                // at once, and later text is not collected until the next verse.
                if (filter.ended())
                    verse.close(filter.take(), out);
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (file.is(u"verse")) {
                if (!milestone_end_pending)
                    verse.close(filter.take(), out);
                milestone_end_pending = false;
            } else if (verse.open && depth < verse_parent) {
                verse.close(filter.take(), out);   // a milestone verse whose eID never came
            } else if (verse.open) {
                filter.end(file.xml.name());
            }
            break;
        case QXmlStreamReader::Characters:
            if (verse.open)
                filter.characters(file.xml.text());
            break;
        default:
            break;
        }
    }
    // A milestone verse still open when the file ends has no closing tag, so it is closed here.
    file.check();
    verse.close(filter.take(), out);
}

// Each <VERS> element holds exactly one verse, closed at its own end tag, so no verse is left open
// after the loop. Metadata elements are matched wherever they appear, and the first value of each
// field wins.
void read_zefania(const QString& path, Encoding encoding, BibleBuilder& out)
{
    XmlFile file(path, encoding);
    // Markup inside <VERS> whose content is not verse text; STYLE may sit inside a word.
    MarkedText text({u"NOTE", u"XREF", u"CAPTION", u"DIV", u"REMARK", u"MEDIA"}, u"STYLE");
    OpenVerse verse;
    int book = 0;
    int chapter = 0;

    while (!file.xml.atEnd()) {
        switch (file.next()) {
        case QXmlStreamReader::StartElement:
            if (file.is(u"INFORMATION")) {
                continue;
            } else if (file.is(u"title") && out.meta.name.isEmpty()) {
                out.meta.name = file.element_text();
            } else if (file.is(u"identifier") && out.meta.code.isEmpty()) {
                out.meta.code = file.element_text();
            } else if (file.is(u"language") && out.meta.lang.isEmpty()) {
                out.meta.lang = language_code(file.element_text());
            } else if (file.is(u"rights") && out.meta.license.isEmpty()) {
                out.meta.license = file.element_text();
            } else if (file.is(u"BIBLEBOOK")) {
                // Book numbers above BOOK_COUNT are reported by bname, or by bnumber when bname is
                // empty, and become 0, so their verses are read but not added.
                book = positive_number(file.attr("bnumber"), "book", file.where());
                if (book > BOOK_COUNT) {
                    const QStringView name = file.attr("bname");
                    out.unknown_book(name.isEmpty() ? file.attr("bnumber").toString() : name.toString(),
                                     file.where());
                    book = 0;
                }
                // Reset so that a VERS before the new book's first CHAPTER is caught as a verse
                // outside a chapter.
                chapter = 0;
                out.progress(file.percent(), book);
            } else if (file.is(u"CHAPTER")) {
                chapter = positive_number(file.attr("cnumber"), "chapter", file.where());
            } else if (file.is(u"VERS")) {
                verse = {book, chapter, positive_number(file.attr("vnumber"), "verse", file.where(), true),
                         file.where(), true};
                // Checked only for known books, since the verses of book 0 are discarded anyway.
                if (chapter == 0 && book > 0)
                    throw ImportError(QStringLiteral("%1: verse outside a chapter").arg(file.where()));
            } else if (verse.open) {
                text.start(file);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (file.is(u"VERS"))
                verse.close(text.take(), out);
            else if (verse.open)
                text.end(file);
            break;
        case QXmlStreamReader::Characters:
            if (verse.open)
                text.characters(file.xml.text());
            break;
        default:
            break;
        }
    }
    file.check();
}

// USFX marks verses with empty <v/> and <ve/> elements, so a verse runs from its <v> to the next
// v, ve, c or book, or to the end of the file. Unlike Zefania, every other element is passed to
// MarkedText even outside a verse, so the nesting of dropped elements stays counted.
void read_usfx(const QString& path, Encoding encoding, BibleBuilder& out)
{
    XmlFile file(path, encoding);
    // Notes, headings, book titles and other text that is not verse text.
    MarkedText text({u"f", u"x", u"fe", u"ef", u"ex", u"s", u"d", u"h", u"toc", u"id", u"ide", u"rem", u"cl",
                     u"cp", u"ca", u"va", u"vp", u"fig", u"mt", u"ms", u"mr", u"r", u"sr", u"periph", u"rq",
                     u"sts", u"note"},
                    u"w");
    OpenVerse verse;
    int book = 0;
    int chapter = 0;

    while (!file.xml.atEnd()) {
        switch (file.next()) {
        case QXmlStreamReader::StartElement:
            if (file.is(u"languageCode")) {
                out.meta.lang = language_code(file.element_text());
            } else if (file.is(u"book")) {
                verse.close(text.take(), out);
                const QString id = file.attr("id").toString();
                book = book_id_by_usfm(id);
                chapter = 0;
                if (book == 0)
                    out.unknown_book(id, file.where());
                out.progress(file.percent(), book);
            } else if (file.is(u"c")) {
                verse.close(text.take(), out);
                chapter = positive_number(file.attr("id"), "chapter", file.where());
            } else if (file.is(u"v")) {
                verse.close(text.take(), out);
                verse = {book, chapter, positive_number(file.attr("id"), "verse", file.where(), true),
                         file.where(), true};
                if (chapter == 0 && book > 0)
                    throw ImportError(QStringLiteral("%1: verse outside a chapter").arg(file.where()));
            } else if (file.is(u"ve")) {
                verse.close(text.take(), out);
            } else {
                text.start(file);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (file.is(u"book")) {
                verse.close(text.take(), out);
            } else if (!file.is(u"v") && !file.is(u"c") && !file.is(u"ve")) {
                text.end(file);
            }
            break;
        case QXmlStreamReader::Characters:
            if (verse.open)
                text.characters(file.xml.text());
            break;
        default:
            break;
        }
    }
    file.check();
    // The last verse has no following v, c or book tag, so it is closed here.
    verse.close(text.take(), out);
}

} // namespace versalume::importer
