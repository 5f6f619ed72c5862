#include "markup.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace versalume::importer {

namespace {

constexpr QChar PILCROW(0x00B6);

bool no_space_before(QChar c)
{
    switch (c.category()) {
    case QChar::Punctuation_Close:
    case QChar::Punctuation_FinalQuote:
        return true;
    default:
        return QStringView(u",.;:!?'\u2019\u2026-").contains(c);
    }
}

bool no_space_after(QChar c)
{
    switch (c.category()) {
    case QChar::Punctuation_Open:
    case QChar::Punctuation_InitialQuote:
        return true;
    default:
        return QStringView(u"\u201E\u201A'-").contains(c);
    }
}

// Elements whose content is never verse text.
bool dropped_element(QStringView name)
{
    static const QStringView DROPPED[] = {u"note", u"title", u"figure", u"speaker", u"rdg", u"catchWord"};
    for (QStringView d : DROPPED)
        if (name == d)
            return true;
    return false;
}

// Divisions around the text rather than of it: what a module appends to its
// last verse (the glossary) or puts before a book.
bool aside_division(QStringView type)
{
    return type == u"glossary" || type == u"introduction" || type == u"preface"
        || type == u"colophon" || type == u"appendix" || type == u"x-license";
}

bool is_milestone_start(const QXmlStreamReader& xml)
{
    return xml.attributes().hasAttribute(QStringLiteral("sID"));
}

} // namespace

QString clean_text(const QString& text)
{
    QString s = text;
    s.remove(PILCROW);
    return s.simplified();
}

void TextCollector::text(QStringView text)
{
    if (text.isEmpty())
        return;
    if (pending_space_ && !out_.isEmpty()) {
        const QChar last = out_.back();
        const QChar next = text.front();
        if (!last.isSpace() && !next.isSpace() && !no_space_after(last) && !no_space_before(next))
            out_ += QLatin1Char(' ');
    }
    pending_space_ = false;
    out_ += text;
}

QString TextCollector::take()
{
    QString result = clean_text(out_);
    out_.clear();
    pending_space_ = false;
    return result;
}

void OsisFilter::start(const QXmlStreamReader& xml)
{
    const QStringView name = xml.name();
    const auto attrs = xml.attributes();
    const QStringView type = attrs.value(QStringLiteral("type"));
    if (name == u"chapter" && attrs.hasAttribute(QStringLiteral("eID")))
        ended_ = true;
    bool drop = dropped_element(name);
    if (name == u"div") {
        const bool aside = aside_division(type);
        if (attrs.value(QStringLiteral("subType")) == u"x-preverse")
            preverse_ = is_milestone_start(xml);
        else if (type == u"book" && attrs.hasAttribute(QStringLiteral("eID")))
            ended_ = true;
        else if (aside && attrs.hasAttribute(QStringLiteral("sID")))
            aside_ = true;
        else if (aside && attrs.hasAttribute(QStringLiteral("eID")))
            aside_ = false;
        else
            drop = aside;   // a container division
        divisions_.push_back(drop);
    }
    if (drop)
        ++dropped_;
    if (name != u"hi")   // formatting may sit inside a word
        text_.boundary();
}

void OsisFilter::end(const QXmlStreamReader& xml)
{
    const QStringView name = xml.name();
    bool drop = dropped_element(name);
    if (name == u"div" && !divisions_.empty()) {
        drop = divisions_.back();
        divisions_.pop_back();
    }
    if (drop && dropped_ > 0)
        --dropped_;
    if (name != u"hi")
        text_.boundary();
}

void OsisFilter::characters(QStringView text)
{
    if (dropped_ == 0 && !preverse_ && !aside_ && !ended_)
        text_.text(text);
}

QString OsisFilter::take()
{
    dropped_ = 0;
    preverse_ = false;
    aside_ = false;
    ended_ = false;
    divisions_.clear();
    return text_.take();
}

QString strip_osis_fragment(const QString& raw, bool* ok)
{
    QXmlStreamReader xml(QStringLiteral("<r>") + raw + QStringLiteral("</r>"));
    xml.setNamespaceProcessing(false);
    OsisFilter filter;
    while (!xml.atEnd() && !filter.ended()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: filter.start(xml); break;
        case QXmlStreamReader::EndElement: filter.end(xml); break;
        case QXmlStreamReader::Characters: filter.characters(xml.text()); break;
        default: break;
        }
    }
    *ok = !xml.hasError();
    if (*ok)
        return filter.take();
    // Not well-formed: still better than nothing, and the caller warns.
    static const QRegularExpression notes(QStringLiteral("<(note|title)\\b.*?</\\1>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = raw;
    text.remove(notes);
    text.replace(tags, QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return clean_text(text);
}

} // namespace versalume::importer
