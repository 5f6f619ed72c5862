#pragma once

// The projection session: what is ready, what is live, what was projected,
// in which translations. It is the only place these change; the control
// window, and any other front end, ask it to change them and redraw from its
// signals. Qt Core only: no widget, no window, no screen.

#include "library.h"
#include "passage.h"
#include "settings.h"
#include "slide.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <optional>

namespace versalume {

class OutputSink;

class ProjectionSession : public QObject {
    Q_OBJECT

public:
    // Both are shared, not owned, and must outlive the session. The history
    // is read from the settings here and written back on every change.
    ProjectionSession(Library& library, Settings& settings, QObject* parent = nullptr);

    Library& library() const { return lib_; }
    Settings& settings() const { return settings_; }

    // ---- state ----
    // The ready reference: a book, then its chapter, then a verse.
    std::optional<int> book() const { return book_; }
    std::optional<int> chapter() const { return chapter_; }
    std::optional<int> verse() const { return verse_; }
    // The last verse of a ready passage; none for a single verse.
    std::optional<int> verse_end() const { return verse_end_; }
    // The ready reference as one value (a passage with its end verse); none
    // until a verse is ready.
    std::optional<RefTriple> ready() const;
    // The ready chapter's text in the reader's translation (empty without a
    // chapter).
    const Chapter& chapter_text() const { return chapter_text_; }
    // What the sinks show, while on air (a passage with its end verse).
    std::optional<RefTriple> live() const { return live_; }
    // The page of a live passage shown now, from 0, and the number of pages:
    // those of the output that needs the most (1 for a single verse).
    int page() const { return page_; }
    int page_count() const;
    // Newest first.
    const QList<RefTriple>& history() const { return history_; }
    // The note of the last operation ("" when all went well).
    const QString& note() const { return note_; }
    // Any sink holds an audience's screen.
    bool on_air() const;

    // ---- translations ----
    // The top translation: the configured one, else the library's first.
    std::optional<Translation> primary() const;
    // The bottom one, when shown and not the same as the top.
    std::optional<Translation> secondary() const;
    // The translations the reader may show, and the one it shows.
    QList<Translation> reader_choices() const;
    Translation reader_translation() const;
    // The language the screens' reference label is written in.
    QString output_lang() const;
    // The interface language: "ro" or "en"; book names follow it.
    QString ui_lang() const;
    // Sets the projected pair (bottom "" = none), re-reads the ready chapter
    // and repaints the live slide.
    void set_translations(const QString& top, const QString& bottom);

    // ---- sinks ----
    // The outputs the live verse goes to; not owned. Replacing them while on
    // air shows the live verse on the new ones.
    void set_sinks(const QList<OutputSink*>& sinks);
    const QList<OutputSink*>& sinks() const { return sinks_; }

    // ---- operations ----
    // Makes a reference ready. A book alone clears chapter and verse; a
    // chapter is clamped to the book, a verse to the chapter (with a note).
    // False when the book is not in the database or the chapter could not be
    // read: nothing changed then, and the note says why.
    bool select(std::optional<int> book, std::optional<int> chapter = std::nullopt,
                std::optional<int> verse = std::nullopt);
    // A verse touched on a grid or in the reader of the ready chapter: made
    // ready, and projected at once when auto-project is on. Typing never
    // projects by itself.
    bool touch_verse(int verse);
    // Makes a reference ready, a passage when its verse_end passes its verse
    // (clamped to the chapter; a passage of one verse is that verse).
    bool select(const RefTriple& reference);
    // Extends the ready verse to a passage from it to `verse` (either way);
    // the ready verse itself makes it a single verse again.
    bool extend_to(int verse);
    // A typed reference or words, through the library's parser.
    ParseResult parse(const QString& text) const { return lib_.parse(text); }
    // Puts the ready verse (verse 1 of a ready chapter) on every sink. False
    // when nothing is ready, when no shown translation holds it, or when the
    // texts could not be read; the sinks then keep what they show and the
    // note says why. Projected while a shown translation lacks it, the note
    // names that translation.
    bool project();
    // Takes everything off air.
    void release();
    // The next or previous verse, across chapters and books; on air, it is
    // projected at once. While a passage is live: its next or previous page,
    // then the verse after (or before) the passage. Verses no shown
    // translation holds are passed over.
    void step(int delta);
    // The first verse of the next or previous chapter of the same book that
    // a shown translation holds.
    void step_chapter(int delta);
    // Shows the live verse again on every sink with the current settings
    // (after a settings change or new sinks); nothing without a live verse.
    // False when the texts could not be read or no shown translation holds
    // the verse any more: the sinks keep what they show, the note says why.
    bool refresh_live();
    // The verse a step of `delta` (+1 next, -1 previous) goes to from
    // `verse`: the nearest one a shown translation holds; none past the ends.
    std::optional<VerseRef> neighbour(int book, int chapter, int verse, int delta) const;

    // The slide of a verse for one output configuration; its reference label
    // is in the language of the translation on top.
    Slide slide_for(const ScreenConfig& config, OutputKind kind, int book, int chapter, int verse) const;
    // The verse in the top and the bottom translation ("" when missing).
    QPair<QString, QString> texts(int book, int chapter, int verse) const;
    // The slide of a passage's page (verses `span` of `verses`) for one
    // output configuration, labelled with the whole passage.
    Slide passage_slide(const ScreenConfig& config, OutputKind kind, const RefTriple& passage,
                        const QList<int>& verses, PageSpan span) const;
    // The pages `sink` splits the passage into: the fewest whose every page
    // reads at the smallest readable size on that output.
    QList<PageSpan> pages_for(const OutputSink& sink, const RefTriple& passage,
                              const QList<int>& verses) const;
    // The verses of a passage that either translation holds.
    QList<int> passage_verses(const RefTriple& passage) const;
    // The note shown when the database could not be read.
    QString read_error_note() const;

signals:
    void ready_changed();
    // The live reference changed: projected (set) or released (none).
    void live_changed();
    // A projection succeeded; was_on_air: something was on screen before.
    void projected(bool was_on_air);
    void history_changed();
    // Another page of the live passage is shown.
    void page_changed();
    void note_changed(const QString& note);
    void translations_changed();

private:
    // Shows the live reference on every sink: "" when done, else the note
    // saying why not, and every sink keeps what it shows.
    QString push_live(bool begin);
    bool project_ready(bool stepping);
    void push_history(const RefTriple& reference, bool stepping);
    // Pages the live passage on every sink afresh (new passage, settings or
    // sinks); throws DatabaseError when the texts cannot be read.
    void repage();
    // The transition setting, handed to every sink before it changes.
    void apply_transition();
    // Names the reference in the language of the slide's top text.
    void label_by_top(Slide& slide, const RefTriple& reference) const;
    // Both translations' chapter texts (empty where a translation is off).
    QPair<Chapter, Chapter> chapters(int book, int chapter) const;
    // The translations the outputs show: the top one, and the bottom one
    // when shown.
    QList<Translation> shown_translations() const;
    // Whether any of `shown` has text for the verse.
    bool held(const QList<Translation>& shown, const VerseRef& verse) const;
    // The shown translations without text for any verse of `reference`;
    // throws DatabaseError when a chapter cannot be read.
    QList<Translation> missing_in(const RefTriple& reference) const;
    // "Ioan 3:17 (lipsește în …)": the reference (a book alone when
    // `reference` has no chapter) and the translations that lack it.
    QString missing_note(const RefTriple& reference, const QList<Translation>& absent) const;
    // The page `sink` shows while the passage's leading output shows page_.
    int page_on(int sink_index) const;
    void set_note(const QString& note);
    QString t(const QString& key) const;

    Library& lib_;
    Settings& settings_;
    std::optional<int> book_, chapter_, verse_;
    std::optional<int> verse_end_;
    std::optional<int> pending_end_;          // the end select(RefTriple) asks for
    Chapter chapter_text_;
    std::optional<RefTriple> live_;
    QList<Translation> live_absent_;          // the shown ones lacking the live reference
    QList<int> live_verses_;                  // the live passage's verses
    QList<QList<PageSpan>> sink_pages_;       // per sink, its pages of them
    int page_ = 0;
    bool paged_ = false;                      // sink_pages_ hold the live passage
    QList<RefTriple> history_;
    QString note_;
    QList<OutputSink*> sinks_;
};

} // namespace versalume
