#include "markup.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace versalume::importer {

namespace {

constexpr QChar PILCROW(0x00B6);

// Characters of raw text kept per verse: four times what a cleaned verse may
// hold, room for the white space that cleaning collapses.
constexpr qsizetype MAX_RAW_CHARS = 4 * 64 * 1024;

bool no_space_before(QChar c)
{
    switch (c.category()) {
    case QChar::Punctuation_Close:
    case QChar::Punctuation_FinalQuote:
        return true;
    default:
        return QStringView(u",.;:!?'\u2019\u2026-\u2013\u2014").contains(c);
    }
}

bool no_space_after(QChar c)
{
    switch (c.category()) {
    case QChar::Punctuation_Open:
    case QChar::Punctuation_InitialQuote:
        return true;
    default:
        return QStringView(u"\u201E\u201A'-\u2013\u2014").contains(c);
    }
}

// Elements whose content is never verse text.
// Elements that mark words and phrases inside the running text; a module may
// even split a word with them ("give</w>n"), so they are no word boundary.
bool inline_element(QStringView name)
{
    static const QStringView INLINE[] = {u"w", u"hi", u"transChange", u"divineName", u"seg", u"foreign",
                                         u"q", u"name", u"abbr", u"inscription", u"mentioned", u"a"};
    for (QStringView d : INLINE)
        if (name == d)
            return true;
    return false;
}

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
    if (cut_)
        return;
    if (out_.size() + text.size() > MAX_RAW_CHARS) {
        out_ += text.left(MAX_RAW_CHARS + 1 - out_.size());
        cut_ = true;
        return;
    }
    out_ += text;
}

QString TextCollector::take()
{
    QString result = cut_ ? out_ : clean_text(out_);
    out_.clear();
    pending_space_ = false;
    cut_ = false;
    return result;
}

void OsisFilter::start(const OsisTag& tag)
{
    bool drop = dropped_element(tag.name);
    if (tag.name == u"chapter" && tag.end_milestone)
        ended_ = true;
    if (tag.name == u"div") {
        const bool aside = aside_division(tag.type);
        if (tag.sub_type == u"x-preverse")
            preverse_ = tag.start_milestone;
        else if (tag.type == u"book" && tag.end_milestone)
            ended_ = true;
        else if (aside && tag.start_milestone)
            aside_ = true;
        else if (aside && tag.end_milestone)
            aside_ = false;
        else
            drop = aside;   // a container division
        divisions_.push_back(drop);
    }
    if (drop)
        ++dropped_;
    if (!inline_element(tag.name))
        text_.boundary();
}

void OsisFilter::end(QStringView name)
{
    bool drop = dropped_element(name);
    if (name == u"div" && !divisions_.empty()) {
        drop = divisions_.back();
        divisions_.pop_back();
    }
    if (drop && dropped_ > 0)
        --dropped_;
    if (!inline_element(name))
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

OsisTag osis_tag(const QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attrs = xml.attributes();
    return {xml.name(), attrs.value(QLatin1String("type")), attrs.value(QLatin1String("subType")),
            attrs.hasAttribute(QLatin1String("sID")), attrs.hasAttribute(QLatin1String("eID"))};
}

namespace {

// The value of attribute key inside a tag's text ("w lemma=\"x\" type='y'").
QStringView attribute(QStringView tag, QStringView key)
{
    qsizetype at = 0;
    while ((at = tag.indexOf(key, at)) >= 0) {
        const qsizetype after = at + key.size();
        const bool starts_word = at > 0 && tag[at - 1].isSpace();
        at = after;
        if (!starts_word || after + 1 >= tag.size() || tag[after] != u'=')
            continue;
        const QChar quote = tag[after + 1];
        const qsizetype close = tag.indexOf(quote, after + 2);
        if ((quote != u'"' && quote != u'\'') || close < 0)
            return {};
        return tag.mid(after + 2, close - after - 2);
    }
    return {};
}

bool has_attribute(QStringView tag, QStringView key)
{
    for (qsizetype at = 0; (at = tag.indexOf(key, at)) >= 0; at += key.size())
        if (at > 0 && tag[at - 1].isSpace() && at + key.size() < tag.size() && tag[at + key.size()] == u'=')
            return true;
    return false;
}

// A numeric character reference as text: what it names when that is a
// character, else U+FFFD, so neither NUL nor a lone surrogate nor a value
// beyond Unicode reaches the database.
QString character(QStringView digits, int base)
{
    bool ok = false;
    const uint code = digits.toUInt(&ok, base);
    const bool valid = ok && code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)
                    && !digits.startsWith(u'+') && !digits.startsWith(u'-');
    const char32_t c = valid ? char32_t(code) : char32_t(0xFFFD);
    return QString::fromUcs4(&c, 1);
}

QString decode_entities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype semi = text[i] == u'&' ? text.indexOf(u';', i) : -1;
        if (semi < 0 || semi - i > 10) {
            out += text[i];
            continue;
        }
        const QStringView name = text.mid(i + 1, semi - i - 1);
        if (name == u"amp") out += u'&';
        else if (name == u"lt") out += u'<';
        else if (name == u"gt") out += u'>';
        else if (name == u"quot") out += u'"';
        else if (name == u"apos") out += u'\'';
        else if (name.startsWith(u"#x") || name.startsWith(u"#X")) out += character(name.mid(2), 16);
        else if (name.startsWith(u'#')) out += character(name.mid(1), 10);
        else {
            out += text[i];
            continue;
        }
        i = semi;
    }
    return out;
}

} // namespace

QString strip_osis_fragment(const QString& raw)
{
    // Markers a conversion left in the text ("\\nd LORD\\nd*", "\\+nd*").
    static const QRegularExpression usfm(QStringLiteral("\\\\\\+?[a-z]+[0-9]?\\*? ?"));
    OsisFilter filter;
    std::vector<QStringView> open;
    qsizetype i = 0;
    while (i < raw.size() && !filter.ended()) {
        const qsizetype lt = raw.indexOf(u'<', i);
        const qsizetype text_end = lt < 0 ? raw.size() : lt;
        if (text_end > i) {
            QString text = decode_entities(QStringView(raw).mid(i, text_end - i));
            if (text.contains(u'\\'))
                text.remove(usfm);
            filter.characters(text);
        }
        if (lt < 0)
            break;
        const qsizetype gt = raw.indexOf(u'>', lt);
        if (gt < 0)
            break;   // a tag cut off at the end of the entry
        QStringView tag = QStringView(raw).mid(lt + 1, gt - lt - 1);
        i = gt + 1;
        if (tag.startsWith(u'!') || tag.startsWith(u'?'))
            continue;   // comments and processing instructions
        const bool closing = tag.startsWith(u'/');
        const bool empty = tag.endsWith(u'/');
        tag = tag.mid(closing ? 1 : 0, tag.size() - (closing ? 1 : 0) - (empty ? 1 : 0));
        qsizetype name_end = 0;
        while (name_end < tag.size() && !tag[name_end].isSpace())
            ++name_end;
        QStringView name = tag.left(name_end);
        if (const qsizetype colon = name.indexOf(u':'); colon >= 0)
            name = name.mid(colon + 1);
        if (closing) {
            // An end tag this entry never opened belongs to an earlier verse;
            // one that skips open elements closes them too.
            const auto match = std::find(open.rbegin(), open.rend(), name);
            if (match == open.rend())
                continue;
            const auto keep = open.size() - std::size_t(match - open.rbegin()) - 1;
            while (open.size() > keep) {
                filter.end(open.back());
                open.pop_back();
            }
            continue;
        }
        filter.start({name, attribute(tag, u"type"), attribute(tag, u"subType"), has_attribute(tag, u"sID"),
                      has_attribute(tag, u"eID")});
        if (empty)
            filter.end(name);
        else
            open.push_back(name);
    }
    return filter.take();
}

} // namespace versalume::importer
