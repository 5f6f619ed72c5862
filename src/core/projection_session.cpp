#include "projection_session.h"

#include "i18n.h"
#include "output_sink.h"

#include <algorithm>

namespace versalume {

ProjectionSession::ProjectionSession(Library& library, Settings& settings, QObject* parent)
    : QObject(parent), lib_(library), settings_(settings), history_(settings.history())
{
}

QString ProjectionSession::t(const QString& key) const
{
    return versalume::tr(ui_lang(), key);
}

QString ProjectionSession::ui_lang() const
{
    return settings_.lang_ui() == QLatin1String("en") ? QStringLiteral("en")
                                                                                 : QStringLiteral("ro");
}

QString ProjectionSession::read_error_note() const
{
    return ui_lang() == QLatin1String("en")
        ? QStringLiteral("The verse text could not be read from the database")
        : QStringLiteral("Textul versetului nu a putut fi citit din baza de date");
}

void ProjectionSession::set_note(const QString& note)
{
    note_ = note;
    emit note_changed(note_);
}

bool ProjectionSession::on_air() const
{
    return std::any_of(sinks_.begin(), sinks_.end(), [](const OutputSink* s) { return s->on_screen(); });
}

// ---------------------------------------------------------------------------
// Translations

std::optional<Translation> ProjectionSession::primary() const
{
    // What the translation bar shows on top is what is projected: a code that
    // names no translation means the library's first one.
    if (auto t = lib_.translation_by_code(settings_.lang_primary()))
        return t;
    if (!lib_.translations().isEmpty())
        return lib_.translations().first();
    return std::nullopt;
}

std::optional<Translation> ProjectionSession::secondary() const
{
    if (!settings_.lang_show_secondary())
        return std::nullopt;
    const auto second = lib_.translation_by_code(settings_.lang_secondary());
    const auto first = primary();
    if (!second || (first && first->id == second->id))
        return std::nullopt;
    return second;
}

QString ProjectionSession::output_lang() const
{
    const auto t = primary();
    return t ? t->lang : QStringLiteral("ro");
}

QList<Translation> ProjectionSession::reader_choices() const
{
    QList<Translation> out;
    const auto add = [&](const QString& code) {
        const auto t = lib_.translation_by_code(code);
        if (t && !out.contains(*t))
            out.append(*t);
    };
    add(settings_.lang_primary());
    if (settings_.lang_show_secondary())
        add(settings_.lang_secondary());
    if (out.isEmpty() && !lib_.translations().isEmpty())
        out.append(lib_.translations().first());
    return out;
}

Translation ProjectionSession::reader_translation() const
{
    const QList<Translation> choices = reader_choices();
    const QString wanted = settings_.ui_reader_lang();
    for (const Translation& t : choices) {
        if (!wanted.isEmpty() && t.code == wanted)
            return t;
    }
    return choices.value(0);
}

void ProjectionSession::set_translations(const QString& top, const QString& bottom)
{
    if (top.isEmpty())
        return;
    settings_.set_lang_primary(top);
    settings_.set_lang_show_secondary(!bottom.isEmpty());
    if (!bottom.isEmpty())
        settings_.set_lang_secondary(bottom);
    QString note;
    if (book_ && chapter_) {
        try {
            chapter_text_ = lib_.get_chapter(reader_translation().id, *book_, *chapter_);
        } catch (const DatabaseError&) {
            note = read_error_note();
        }
    }
    paged_ = false;
    if (live_ && on_air())
        note = push_live(false);
    emit translations_changed();
    set_note(note);
}

// ---------------------------------------------------------------------------
// Sinks

void ProjectionSession::set_sinks(const QList<OutputSink*>& sinks)
{
    sinks_ = sinks;
    paged_ = false;
}

// ---------------------------------------------------------------------------
// Selection

bool ProjectionSession::select(std::optional<int> book, std::optional<int> chapter, std::optional<int> verse)
{
    QString note;
    const std::optional<int> wanted_end = pending_end_;
    pending_end_.reset();
    std::optional<int> end;
    // Work out the new ready reference first and read its chapter; only when
    // that read succeeds does anything change, so a database failure keeps
    // the last good selection everywhere.
    std::optional<int> b = book_, c = chapter_, v = verse_;
    if (book && book != b) {
        b = book;
        c.reset();
        v.reset();
    }
    if (!b) {
        set_note(QString());
        return true;
    }
    const int chapters = lib_.chapter_count(*b);
    // A book the database lacks has no verse to clamp to: another book's
    // verse would be the wrong one on the screens.
    if (chapters == 0) {
        set_note(missing_note(RefTriple{*b, 0, 0}, shown_translations()));
        return false;
    }
    if (chapter) {
        c = std::max(1, std::min(*chapter, chapters));
        v.reset();
    }
    Chapter text;
    if (c) {
        const int v_max = lib_.verse_count(*b, *c);
        lib_.prefetch(*b, *c);
        if (verse) {
            if (*verse > v_max)
                note = fill(t(QStringLiteral("clamped")), QString::number(v_max));
            v = std::max(1, std::min(*verse, v_max));
            // A passage ends within the chapter; one verse long, it is that verse.
            if (wanted_end && std::min(*wanted_end, v_max) > *v)
                end = std::min(*wanted_end, v_max);
        }
        try {
            text = lib_.get_chapter(reader_translation().id, *b, *c);
        } catch (const DatabaseError&) {
            set_note(read_error_note());
            return false;
        }
    }
    book_ = b;
    chapter_ = c;
    verse_ = v;
    verse_end_ = end;
    chapter_text_ = text;
    note_ = note;
    emit ready_changed();
    return true;
}

bool ProjectionSession::touch_verse(int verse)
{
    if (!book_ || !chapter_ || !select(book_, chapter_, verse))
        return false;
    if (settings_.ui_auto_project() && verse_)
        project();
    return true;
}

bool ProjectionSession::select(const RefTriple& reference)
{
    pending_end_ = reference.is_range() ? std::optional<int>(reference.verse_end) : std::nullopt;
    return select(reference.book, reference.chapter, reference.verse);
}

bool ProjectionSession::extend_to(int verse)
{
    if (!book_ || !chapter_ || !verse_)
        return false;
    const int anchor = *verse_;
    if (!select(RefTriple{*book_, *chapter_, std::min(anchor, verse), std::max(anchor, verse)}))
        return false;
    // A touch, like a tap on a verse: projected at once with auto-project.
    if (settings_.ui_auto_project())
        project();
    return true;
}

std::optional<RefTriple> ProjectionSession::ready() const
{
    if (!book_ || !chapter_ || !verse_)
        return std::nullopt;
    return RefTriple{*book_, *chapter_, *verse_, verse_end_.value_or(0)};
}

void ProjectionSession::step(int delta)
{
    if (!book_ || !chapter_)
        return;
    // A live passage moves page by page while it is what is ready.
    if (live_ && live_->is_range() && ready() == live_ && on_air()) {
        const int next = page_ + (delta > 0 ? 1 : -1);
        if (next >= 0 && next < page_count()) {
            const int before = page_;
            page_ = next;
            if (const QString why = push_live(false); !why.isEmpty()) {
                page_ = before;
                set_note(why);
                return;
            }
            emit page_changed();
            return;
        }
    }
    // Beyond a passage: the verse after its last, or before its first.
    const int from = delta > 0 && verse_end_ ? *verse_end_ : verse_.value_or(1);
    const std::optional<VerseRef> to = neighbour(*book_, *chapter_, from, delta);
    if (!to)
        return;
    const bool was_on = on_air();
    // A fresh selection: the ready book is cleared first, so the chapter and
    // verse start afresh even within the same book.
    const auto saved_book = book_;
    book_.reset();
    if (!select(to->book_id, to->chapter, to->verse)) {
        book_ = saved_book;
        return;
    }
    if (was_on)
        project_ready(true);
}

void ProjectionSession::step_chapter(int delta)
{
    if (!book_ || delta == 0)
        return;
    const QList<Translation> shown = shown_translations();
    const int direction = delta > 0 ? 1 : -1;
    // Chapter steps never leave the book; a chapter no shown translation
    // holds is passed over.
    for (int chapter = chapter_.value_or(1) + delta; chapter >= 1 && chapter <= lib_.chapter_count(*book_);
         chapter += direction) {
        for (int verse = 1; verse <= lib_.verse_count(*book_, chapter); ++verse) {
            if (!held(shown, VerseRef{*book_, chapter, verse}))
                continue;
            const bool was_on = on_air();
            if (select(book_, chapter, verse) && was_on)
                project_ready(true);
            return;
        }
    }
}

std::optional<VerseRef> ProjectionSession::neighbour(int book, int chapter, int verse, int delta) const
{
    const QList<Translation> shown = shown_translations();
    std::optional<VerseRef> at = VerseRef{book, chapter, verse};
    // Each step moves on, and there is none past either end of the Bible.
    do {
        at = delta > 0 ? lib_.next_verse(at->book_id, at->chapter, at->verse)
                       : lib_.prev_verse(at->book_id, at->chapter, at->verse);
    } while (at && !held(shown, *at));
    return at;
}

QList<Translation> ProjectionSession::shown_translations() const
{
    QList<Translation> out;
    if (const auto first = primary())
        out.append(*first);
    if (const auto second = secondary())
        out.append(*second);
    return out;
}

bool ProjectionSession::held(const QList<Translation>& shown, const VerseRef& verse) const
{
    for (const Translation& t : shown) {
        // The stored counts rule most absent verses out without a read.
        if (verse.verse < 1 || verse.verse > lib_.verse_count_in(t.id, verse.book_id, verse.chapter))
            continue;
        try {
            if (!lib_.get_verse(t.id, verse.book_id, verse.chapter, verse.verse).value_or(QString()).isEmpty())
                return true;
        } catch (const DatabaseError&) {
            // Stopped here, where selecting it tells the operator, rather
            // than stepping on past a chapter that cannot be read.
            return true;
        }
    }
    return false;
}

QList<Translation> ProjectionSession::missing_in(const RefTriple& reference) const
{
    QList<Translation> out;
    for (const Translation& t : shown_translations()) {
        const Chapter verses = lib_.get_chapter(t.id, reference.book, reference.chapter);
        const auto end = verses.upperBound(reference.last());
        const bool any = std::any_of(verses.lowerBound(reference.verse), end,
                                     [](const QString& text) { return !text.isEmpty(); });
        if (!any)
            out.append(t);
    }
    return out;
}

QString ProjectionSession::missing_note(const RefTriple& reference, const QList<Translation>& absent) const
{
    QStringList names;
    for (const Translation& t : absent)
        names.append(t.name.isEmpty() ? t.code : t.name);
    const QString what = reference.chapter > 0
        ? lib_.reference_label(reference.book, reference.chapter, reference.verse, ui_lang(), reference.last())
        : lib_.book_name(reference.book, ui_lang());
    return what + QLatin1Char(' ') + fill(t(QStringLiteral("missing")), names.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------------------
// Projection

QPair<QString, QString> ProjectionSession::texts(int book, int chapter, int verse) const
{
    // get_verse reads through the chapter cache; a database failure reaches
    // the caller, which then leaves the sinks as they are.
    const auto text_in = [&](const std::optional<Translation>& t) {
        return t ? lib_.get_verse(t->id, book, chapter, verse).value_or(QString()) : QString();
    };
    return {text_in(primary()), text_in(secondary())};
}

Slide ProjectionSession::slide_for(const ScreenConfig& config, OutputKind kind, int book, int chapter,
                                   int verse) const
{
    Slide slide = compose_slide(settings_, kind, config, lib_.reference_label(book, chapter, verse, output_lang()),
                                texts(book, chapter, verse));
    label_by_top(slide, RefTriple{book, chapter, verse});
    return slide;
}

void ProjectionSession::label_by_top(Slide& slide, const RefTriple& reference) const
{
    // The label speaks the language of the text on top: an output showing
    // the second translation alone, or above the first, names the verse in
    // that translation's language.
    if (!slide.lines.isEmpty() && slide.lines.first().slot == QLatin1String("second")) {
        if (const auto second = secondary())
            slide.reference = lib_.reference_label(reference.book, reference.chapter, reference.verse, second->lang,
                                                   reference.last());
    }
}

QPair<Chapter, Chapter> ProjectionSession::chapters(int book, int chapter) const
{
    const auto chapter_in = [&](const std::optional<Translation>& t) {
        return t ? lib_.get_chapter(t->id, book, chapter) : Chapter();
    };
    return {chapter_in(primary()), chapter_in(secondary())};
}

QList<int> ProjectionSession::passage_verses(const RefTriple& passage) const
{
    const auto [first, second] = chapters(passage.book, passage.chapter);
    return versalume::passage_verses(first, second, passage.verse, passage.last());
}

Slide ProjectionSession::passage_slide(const ScreenConfig& config, OutputKind kind, const RefTriple& passage,
                                       const QList<int>& verses, PageSpan span) const
{
    const auto [first, second] = chapters(passage.book, passage.chapter);
    const QString label = lib_.reference_label(passage.book, passage.chapter, passage.verse, output_lang(),
                                               passage.last());
    Slide slide = compose_slide(settings_, kind, config, label, page_texts(first, second, verses, span));
    label_by_top(slide, passage);
    return slide;
}

QList<PageSpan> ProjectionSession::pages_for(const OutputSink& sink, const RefTriple& passage,
                                             const QList<int>& verses) const
{
    const auto [first, second] = chapters(passage.book, passage.chapter);
    const double min_pct = std::clamp(settings_.output_min_text_pct(), 0.0, 50.0);
    return paginate(verse_lengths(first, second, verses), [&](int from, int to) {
        return sink.readable(passage_slide(sink.config(), sink.kind(), passage, verses, {from, to}), min_pct);
    });
}

void ProjectionSession::repage()
{
    live_verses_.clear();
    sink_pages_.clear();
    if (live_ && live_->is_range()) {
        live_verses_ = passage_verses(*live_);
        for (const OutputSink* sink : std::as_const(sinks_))
            sink_pages_.append(pages_for(*sink, *live_, live_verses_));
    }
    paged_ = true;
    page_ = std::clamp(page_, 0, page_count() - 1);
}

int ProjectionSession::page_count() const
{
    qsizetype most = 1;
    for (const QList<PageSpan>& pages : sink_pages_)
        most = std::max(most, pages.size());
    return int(most);
}

int ProjectionSession::page_on(int sink_index) const
{
    // The output with the most pages leads; every other shows its page that
    // holds the first verse of the leading output's page.
    int lead = -1;
    for (int i = 0; i < sink_pages_.size(); ++i) {
        if (lead < 0 || sink_pages_[i].size() > sink_pages_[lead].size())
            lead = i;
    }
    if (lead < 0 || page_ >= sink_pages_[lead].size())
        return 0;
    if (sink_index == lead)
        return page_;
    return std::max(0, page_of(sink_pages_.value(sink_index), sink_pages_[lead][page_].first));
}

void ProjectionSession::apply_transition()
{
    // Clamped so a hand-edited file cannot hold the screens in a fade.
    const int ms = std::clamp(settings_.output_transition_ms(), 0, 1000);
    for (OutputSink* sink : std::as_const(sinks_))
        sink->set_transition(ms);
}

QString ProjectionSession::push_live(bool begin)
{
    if (!live_)
        return {};
    // Every slide is made before any sink changes: a failed read, or a verse
    // no shown translation holds (a black slide), leaves all of them
    // exactly as they were.
    QList<Slide> slides;
    try {
        const QList<Translation> absent = missing_in(*live_);
        if (absent.size() == shown_translations().size())
            return missing_note(*live_, absent);
        live_absent_ = absent;
        if (!paged_)
            repage();
        for (int i = 0; i < sinks_.size(); ++i) {
            const OutputSink* sink = sinks_[i];
            if (live_->is_range()) {
                const QList<PageSpan> pages = sink_pages_.value(i);
                const PageSpan all{0, int(live_verses_.size()) - 1};
                slides.append(passage_slide(sink->config(), sink->kind(), *live_, live_verses_,
                                            pages.value(page_on(i), all)));
            } else {
                slides.append(slide_for(sink->config(), sink->kind(), live_->book, live_->chapter, live_->verse));
            }
        }
    } catch (const DatabaseError&) {
        paged_ = false;
        return read_error_note();
    }
    apply_transition();
    if (begin) {
        for (OutputSink* sink : std::as_const(sinks_))
            sink->begin_live();
    }
    for (int i = 0; i < sinks_.size(); ++i)
        sinks_[i]->show_live(slides[i]);
    return {};
}

bool ProjectionSession::refresh_live()
{
    paged_ = false;
    const QString why = push_live(false);
    if (!why.isEmpty())
        set_note(why);
    return why.isEmpty();
}

bool ProjectionSession::project()
{
    return project_ready(false);
}

bool ProjectionSession::project_ready(bool stepping)
{
    if (!book_ || !chapter_)
        return false;
    if (!verse_) {
        select(book_, chapter_, 1);
        if (!verse_)
            return false;
    }
    const bool was_on = on_air();
    const std::optional<RefTriple> previous = live_;
    const int previous_page = page_;
    live_ = ready();
    page_ = 0;
    paged_ = false;
    if (const QString why = push_live(!was_on); !why.isEmpty()) {
        live_ = previous;
        page_ = previous_page;
        paged_ = false;
        set_note(why);
        return false;
    }
    push_history(*live_, stepping);
    // On air in one translation only: the strip says which one lacks it.
    note_ = live_absent_.isEmpty() ? QString() : missing_note(*live_, live_absent_);
    emit live_changed();
    emit projected(was_on);
    return true;
}

void ProjectionSession::release()
{
    if (!on_air()) {
        // Released already, a fade out may still run: a second release ends
        // it at once.
        for (OutputSink* sink : std::as_const(sinks_))
            sink->settle();
        return;
    }
    apply_transition();
    for (OutputSink* sink : std::as_const(sinks_))
        sink->release();
    live_.reset();
    page_ = 0;
    paged_ = false;
    note_.clear();
    emit live_changed();
}

void ProjectionSession::push_history(const RefTriple& reference, bool stepping)
{
    // Stepping through a passage records the passage once: the front entry
    // follows the steps while they stay in its chapter.
    // A passage stays: the operator chose it, the steps past it did not.
    if (stepping && !history_.isEmpty() && !history_.first().is_range() && history_.first().book == reference.book
        && history_.first().chapter == reference.chapter)
        history_.removeFirst();
    history_.removeAll(reference);
    history_.prepend(reference);
    // A negative size (hand-edited file) keeps none.
    const int keep = std::max(0, settings_.ui_history_size());
    while (history_.size() > keep)
        history_.removeLast();
    settings_.set_history(history_);
    emit history_changed();
}

} // namespace versalume
