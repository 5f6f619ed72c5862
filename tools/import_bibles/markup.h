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
};

// The text rules of OSIS markup, fed token by token from a QXmlStreamReader
// positioned on a start element, end element or characters.
class OsisFilter
{
public:
    void start(const QXmlStreamReader& xml);
    void end(const QXmlStreamReader& xml);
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

// One raw verse entry of an OSIS-markup SWORD module (a fragment, not a
// document). ok is false when the fragment is not well-formed XML; the
// result is then the text with every tag removed.
QString strip_osis_fragment(const QString& raw, bool* ok);

} // namespace versalume::importer
