/*
 * Maps format names to Format values and back, works out a source's format when none is given, and
 * passes the source to that format's reader. Detection uses only the path and the first 64 KiB. A
 * missing name with no folder or suffix is a SWORD module, and a folder or .zip is USFM. Text
 * starting with '<' is told apart by its XML root element. USFM markers mean USFM, and a first
 * line with three tabs means TSV. read_source detects only when the format is Auto, and it fails
 * when the reader produced no verses.
 */
#include "readers.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace versalume::importer {

namespace {

struct FormatName
{
    Format format;
    const char* name;
};

// One row per named format. Auto has no row, so an unknown name maps to Auto and Auto's name comes
// out as "auto".
constexpr FormatName FORMAT_NAMES[] = {
    {Format::Sword, "sword"}, {Format::Osis, "osis"}, {Format::Zefania, "zefania"},
    {Format::Usfx, "usfx"},   {Format::Usfm, "usfm"}, {Format::Tsv, "tsv"},
};

// A name meant as a file rather than a SWORD module: it has a folder or a
// file suffix. Module names are plain words ("engKJV2006eb").
bool looks_like_path(const QString& source)
{
    // For example, both "bibles/kjv.xml" and "kjv.xml" count as paths. "engKJV2006eb" has no
    // separator and no dot, so its suffix is empty.
    return source.contains(QLatin1Char('/')) || source.contains(QLatin1Char('\\'))
        || !QFileInfo(source).suffix().isEmpty();
}

Format xml_format(const QString& path, const QByteArray& head, Encoding encoding)
{
    QXmlStreamReader xml;
    // Other encodings are decoded to text first, so the reader works on characters and does not
    // work out the bytes' encoding itself.
    if (encoding == Encoding::Utf8)
        xml.addData(head);
    else
        xml.addData(decode_text(head, encoding, path));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView root = xml.name();
        if (root.compare(u"osis", Qt::CaseInsensitive) == 0)
            return Format::Osis;
        if (root.compare(u"XMLBIBLE", Qt::CaseInsensitive) == 0)
            return Format::Zefania;
        if (root.compare(u"usfx", Qt::CaseInsensitive) == 0)
            return Format::Usfx;
        throw ImportError(QStringLiteral("%1: not a Bible format this tool knows (root element <%2>)")
                              .arg(place(path, xml.lineNumber(), xml.columnNumber()), root.toString()));
    }
    // Reached only when no start element was found; a premature end means the head ran out before
    // any root element began.
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        throw ImportError(QStringLiteral("%1: no root element in the first %2 bytes")
                              .arg(path).arg(head.size()));
    const QStringView declared = xml.documentEncoding();
    if (encoding == Encoding::Utf8 && (declared.isEmpty() || declared.compare(u"utf-8", Qt::CaseInsensitive) == 0))
        decode_text(head.left(head.size() - 3), Encoding::Utf8, path);   // the reason, with its line

    throw ImportError(QStringLiteral("%1: malformed XML: %2")
                          .arg(place(path, xml.lineNumber(), xml.columnNumber()), xml.errorString()));
}

} // namespace

// The match ignores case, so "OSIS" gives Format::Osis. Both "auto" and unknown names give Auto,
// which run reports as an unknown format.
Format format_by_name(const QString& name)
{
    for (const FormatName& f : FORMAT_NAMES)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return f.format;
    return Format::Auto;
}

QString format_name(Format format)
{
    for (const FormatName& f : FORMAT_NAMES)
        if (f.format == format)
            return QString::fromLatin1(f.name);
    return QStringLiteral("auto");
}

Format detect_format(const QString& source, Encoding encoding)
{
    const QFileInfo info(source);
    // A name that is neither an existing file nor path-like is taken as an installed SWORD module;
    // whether that module exists is left to read_sword.
    if (!info.exists()) {
        if (looks_like_path(source))
            throw ImportError(QStringLiteral("%1: no such file or folder").arg(source));
        return Format::Sword;
    }
    if (info.isDir() || info.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0)
        return Format::Usfm;

    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("%1: cannot read: %2").arg(source, file.errorString()));
    // Only the first 64 KiB (1 << 16 bytes) is examined. A UTF-8 byte order mark is dropped so
    // that '<' or "\id " is seen at the very start.
    QByteArray head = file.read(1 << 16);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    if (head.trimmed().isEmpty())
        throw ImportError(QStringLiteral("%1: the file is empty").arg(source));
    if (head.trimmed().startsWith('<'))
        return xml_format(source, head, encoding);
    if (head.trimmed().startsWith("\\id ") || head.contains("\n\\c ")
        || head.contains("\n\\v "))
        return Format::Usfm;
    // Without a newline, indexOf gives -1 and left(-1) keeps the whole head. "GEN\t1\t1\tIn the
    // beginning" has three tabs, one between each pair of columns.
    const QByteArray first_line = head.left(head.indexOf('\n'));
    if (first_line.count('\t') >= 3)
        return Format::Tsv;
    throw ImportError(QStringLiteral("%1: cannot tell the format; name it with --format").arg(source));
}

void read_source(const QString& source, Format format, Encoding encoding, BibleBuilder& out)
{
    // An explicit format skips detection. The Auto case is never chosen through detect_format,
    // which returns a concrete format or throws.
    switch (format == Format::Auto ? detect_format(source, encoding) : format) {
    case Format::Sword: read_sword(source, out); break;
    case Format::Osis: read_osis(source, encoding, out); break;
    case Format::Zefania: read_zefania(source, encoding, out); break;
    case Format::Usfx: read_usfx(source, encoding, out); break;
    case Format::Usfm: read_usfm(source, encoding, out); break;
    case Format::Tsv: read_tsv(source, encoding, out); break;
    case Format::Auto: break;
    }
    if (out.empty())
        throw ImportError(QStringLiteral("%1: no verses found").arg(source));
}

} // namespace versalume::importer
