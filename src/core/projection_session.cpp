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
    if (live_ && on_air() && !push_live(false))
        note = read_error_note();
    emit translations_changed();
    set_note(note);
}

// ---------------------------------------------------------------------------
// Sinks

void ProjectionSession::set_sinks(const QList<OutputSink*>& sinks)
{
    sinks_ = sinks;
}

// ---------------------------------------------------------------------------
// Selection

bool ProjectionSession::select(std::optional<int> book, std::optional<int> chapter, std::optional<int> verse)
{
    QString note;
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

void ProjectionSession::step(int delta)
{
    if (!book_ || !chapter_)
        return;
    const int from = verse_.value_or(1);
    const std::optional<VerseRef> to = delta > 0 ? lib_.next_verse(*book_, *chapter_, from)
                                                 : lib_.prev_verse(*book_, *chapter_, from);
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
    if (!book_)
        return;
    const int chapter = chapter_.value_or(1) + delta;
    if (chapter < 1 || chapter > lib_.chapter_count(*book_))
        return;
    const bool was_on = on_air();
    if (select(book_, chapter, 1) && was_on)
        project_ready(true);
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
    // The label speaks the language of the text on top: an output showing
    // the second translation alone, or above the first, names the verse in
    // that translation's language.
    if (!slide.lines.isEmpty() && slide.lines.first().slot == QLatin1String("second")) {
        if (const auto second = secondary())
            slide.reference = lib_.reference_label(book, chapter, verse, second->lang);
    }
    return slide;
}

bool ProjectionSession::push_live(bool begin)
{
    if (!live_)
        return true;
    // Every slide is made before any sink changes: a failed read leaves all
    // of them exactly as they were.
    QList<Slide> slides;
    try {
        for (const OutputSink* sink : std::as_const(sinks_))
            slides.append(slide_for(sink->config(), sink->kind(), live_->book, live_->chapter, live_->verse));
    } catch (const DatabaseError&) {
        return false;
    }
    if (begin) {
        for (OutputSink* sink : std::as_const(sinks_))
            sink->begin_live();
    }
    for (int i = 0; i < sinks_.size(); ++i)
        sinks_[i]->show_live(slides[i]);
    return true;
}

bool ProjectionSession::refresh_live()
{
    return push_live(false);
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
    live_ = RefTriple{*book_, *chapter_, *verse_};
    if (!push_live(!was_on)) {
        live_ = previous;
        set_note(read_error_note());
        return false;
    }
    push_history(*live_, stepping);
    note_.clear();
    emit live_changed();
    emit projected(was_on);
    return true;
}

void ProjectionSession::release()
{
    if (!on_air())
        return;
    for (OutputSink* sink : std::as_const(sinks_))
        sink->release();
    live_.reset();
    note_.clear();
    emit live_changed();
}

void ProjectionSession::push_history(const RefTriple& reference, bool stepping)
{
    // Stepping through a passage records the passage once: the front entry
    // follows the steps while they stay in its chapter.
    if (stepping && !history_.isEmpty() && history_.first().book == reference.book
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
