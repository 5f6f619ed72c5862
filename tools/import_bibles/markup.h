#pragma once

// Turning marked-up verse text into the plain text the program shows: notes,
// titles and cross references dropped, a space kept where elements meet,
// white space collapsed, pilcrows dropped.

#include <QString>
#include <QStringView>

#include <vector>

class QXmlStreamReader;

namespace versalume::importer {

// Collapses white space to single spaces, trims, drops "¶".
QString clean_text(const QString& text);

// Gathers the text of one verse. Where elements meet, a space is put in only
// between two pieces of text that would otherwise run together ("God" and
// "created" around a dropped note), never before closing punctuation or after
// opening punctuation ("earth" and "." stay together).
//
// A verse's text is kept up to a bound far above what a verse may hold, so a
// hostile source cannot make it grow without end; a verse cut there comes out
// uncleaned and longer than any verse may be, and is refused when added.
class TextCollector
{
public:
    void text(QStringView text);
    void boundary() { pending_space_ = true; }
    // The cleaned text; the collector starts afresh.
    QString take();
    bool empty() const { return out_.isEmpty(); }

private:
    QString out_;
    bool pending_space_ = false;
    bool cut_ = false;
};

// What the text rules need to know of an OSIS start tag.
struct OsisTag
{
    QStringView name;
    QStringView type;
    QStringView sub_type;
    bool start_milestone = false;   // has sID
    bool end_milestone = false;     // has eID
};

// The text rules of OSIS markup, fed token by token: from a document read
// with QXmlStreamReader, or from a SWORD module's verse entry.
class OsisFilter
{
public:
    void start(const OsisTag& tag);
    void end(QStringView name);
    void characters(QStringView text);
    // The entry's verse text is over: its chapter or book closed.
    bool ended() const { return ended_; }
    // The verse's text; the filter starts afresh.
    QString take();

private:
    TextCollector text_;
    int dropped_ = 0;
    bool preverse_ = false;   // headings a module puts before the verse
    bool aside_ = false;      // inside a glossary or introduction milestone
    bool ended_ = false;
    std::vector<bool> divisions_;   // per open <div>: whether it drops its content
};

// The tag QXmlStreamReader stands on (a start element).
OsisTag osis_tag(const QXmlStreamReader& xml);

// One raw verse entry of an OSIS-markup SWORD module: a fragment, not a
// document. Entries may leave elements open or close ones opened in another
// verse, and some carry stray USFM markers ("\\nd LORD"), so they are read
// with a forgiving tag scanner.
QString strip_osis_fragment(const QString& raw);

} // namespace versalume::importer
