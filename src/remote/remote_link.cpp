/*
 * Connects the remote server to the projection session. RemoteLink implements RemoteControl: the
 * server's commands become calls on the session or the plan runner, and its state queries are
 * built from them. Session and plan signals are forwarded to the server's state_changed, so
 * clients hear of each change. apply_settings decides whether the server runs and with which PIN,
 * port and address. start_server tries to listen; on failure it records a problem for the operator
 * and re-arms a single-shot retry timer. Each command method returns an empty string on success,
 * or a reason for the client.
 */
#include "remote_link.h"

#include "i18n.h"
#include "plan_runner.h"
#include "projection_session.h"
#include "remote_refs.h"

namespace versalume {

namespace {

// A port taken by another program may be let go (an earlier copy of the
// program closing): the remote tries again this often until it runs.
constexpr int RETRY_MS = 5000;

std::optional<int> end_of(const RefTriple& reference)
{
    // A single verse gives no end, so the remote shows no range for it.
    return reference.is_range() ? std::optional<int>(reference.verse_end) : std::nullopt;
}

// reference lies inside reading: the same chapter, no verse outside it.
bool within(const RefTriple& reference, const RefTriple& reading)
{
    // For a reading of 3:16-18, the references 3:17 and 3:16-18 lie inside it; 3:15 and 3:18-19 do
    // not.
    return reference.book == reading.book && reference.chapter == reading.chapter
           && reference.verse >= reading.verse && reference.last() <= reading.last();
}

} // namespace

RemoteLink::RemoteLink(ProjectionSession& session, QObject* parent)
    : QObject(parent), session_(session), server_(*this)
{
    // Changes made together (a projection moves ready and live) are sent once.
    for (auto signal : {&ProjectionSession::ready_changed, &ProjectionSession::live_changed,
                        &ProjectionSession::translations_changed})
        connect(&session_, signal, &server_, &RemoteServer::state_changed);
    // A projection also changes what clients see, so it is forwarded to the server too.
    connect(&session_, &ProjectionSession::projected, &server_, &RemoteServer::state_changed);
    // Single-shot: the timer runs again only when start_server fails again.
    retry_.setSingleShot(true);
    retry_.setInterval(RETRY_MS);
    connect(&retry_, &QTimer::timeout, this, &RemoteLink::start_server);
    // Called now in case the runner already exists; apply_settings calls it again for a runner
    // created later.
    follow_plan();
}

quint16 RemoteLink::configured_port(const Settings& settings)
{
    const int port = settings.remote_port();
    // 0, negative numbers and values above 65535 fall back to DEFAULT_PORT.
    return port >= 1 && port <= 65535 ? quint16(port) : DEFAULT_PORT;
}

void RemoteLink::follow_plan()
{
    // runner_ is a QPointer, so it turns null if the runner is destroyed; a later call then looks
    // the runner up again. Connections are made once for each runner found.
    if (runner_)
        return;
    runner_ = PlanRunner::of(session_);
    if (!runner_)
        return;
    // Any edit may change the items, the current one or what comes next.
    ServicePlan* plan = &runner_->plan();
    RemoteServer* server = &server_;
    // The server is the context object, so these connections end when either the server or the
    // plan is destroyed.
    const auto changed = [server] { server->state_changed(); };
    connect(plan, &QAbstractItemModel::rowsInserted, server, changed);
    connect(plan, &QAbstractItemModel::rowsRemoved, server, changed);
    connect(plan, &QAbstractItemModel::rowsMoved, server, changed);
    connect(plan, &QAbstractItemModel::modelReset, server, changed);
    connect(plan, &QAbstractItemModel::dataChanged, server, changed);
    connect(plan, &ServicePlan::current_changed, server, changed);
    // Clients are told once at once, so they see the plan that now exists.
    server_.state_changed();
}

void RemoteLink::apply_settings(const QHostAddress& address)
{
    follow_plan();
    Settings& settings = session_.settings();
    server_.set_language(session_.ui_lang());
    // When the remote is off, the timer, the server, the port and the problem are all cleared, so
    // no stale message stays.
    if (!settings.remote_enabled()) {
        retry_.stop();
        server_.stop();
        running_port_ = 0;
        set_problem({});
        return;
    }
    QString pin = settings.remote_pin();
    // The generated PIN is stored, so the operator can read it in the settings.
    if (!PinGuard::is_valid_pin(pin)) {
        pin = PinGuard::generate_pin();
        settings.set_remote_pin(pin);
    }
    server_.set_pin(pin);
    const quint16 wanted = configured_port(settings);
    // With nothing changed, the running server and its clients are left alone; the PIN was already
    // updated above. A stopped server, or a different port or address, leads to a restart.
    if (server_.is_running() && running_port_ == wanted && address_ == address)
        return;
    wanted_port_ = wanted;
    address_ = address;
    start_server();
}

void RemoteLink::start_server()
{
    // Stopping the timer first means a manual apply and a pending retry do not both start the
    // server.
    retry_.stop();
    running_port_ = 0;
    if (server_.start(wanted_port_, address_)) {
        running_port_ = wanted_port_;
        set_problem({});
        return;
    }
    const QString lang = session_.ui_lang();
    // A busy port gets its own message, since it may free up; other errors carry the server's
    // text. Both are in the interface language.
    set_problem(server_.port_in_use()
                    ? fill(versalume::tr(lang, QStringLiteral("remote_port_busy")), QString::number(wanted_port_))
                    : fill(versalume::tr(lang, QStringLiteral("remote_failed")),
                           QStringLiteral("port %1: %2").arg(wanted_port_).arg(server_.error())));
    // Retries after RETRY_MS with the same port and address.
    retry_.start();
}

void RemoteLink::set_problem(const QString& problem)
{
    // Emits only on a change, so repeated failures during retries do not signal again.
    if (problem == problem_)
        return;
    problem_ = problem;
    emit problem_changed(problem_);
}

QList<Translation> RemoteLink::translations() const
{
    QList<Translation> out;
    // The primary translation comes first; remote_ref takes the label's language from the first.
    if (const auto top = session_.primary())
        out.append(*top);
    if (const auto bottom = session_.secondary())
        out.append(*bottom);
    return out;
}

RemoteRef RemoteLink::ref(const RefTriple& reference) const
{
    return remote_ref(session_.library(), translations(), reference.book, reference.chapter,
                      reference.verse, end_of(reference));
}

std::optional<RemoteRef> RemoteLink::next_after(const RefTriple& live) const
{
    // Example: the current item is Ps 23:1-6. A live 23:6 is inside it and ends with it, so the
    // plan's next item is returned. A live 23:4 falls through to the verse after it.
    if (runner_) {
        const ServicePlan& plan = runner_->plan();
        const int current = plan.current();
        const int next = plan.next_row();
        // Read through to the end of the current reading, the plan goes on.
        if (current >= 0 && next >= 0 && plan.items().at(current).readable()) {
            const RefTriple& reading = plan.items().at(current).ref;
            if (within(live, reading) && live.last() == reading.last())
                return ref(plan.items().at(next).ref);
        }
    }
    // After a passage, the verse after its last (passing over verses no
    // shown translation holds, as Next does).
    if (const auto verse = session_.neighbour(live.book, live.chapter, live.last(), 1))
        return ref(RefTriple{verse->book_id, verse->chapter, verse->verse});
    return std::nullopt;
}

RemoteState RemoteLink::state() const
{
    RemoteState state;
    if (const auto ready = session_.ready())
        state.ready = ref(*ready);
    if (const auto live = session_.live()) {
        state.live = ref(*live);
        // next is set only when something is live.
        state.next = next_after(*live);
    }
    state.on_air = session_.on_air();
    return state;
}

RemotePlan RemoteLink::plan() const
{
    RemotePlan out;
    // With no runner, the plan is empty and current and next are -1.
    if (!runner_)
        return out;
    const ServicePlan& plan = runner_->plan();
    for (int row = 0; row < plan.count(); ++row) {
        const PlanItem& item = plan.items().at(row);
        RemotePlanItem shown;
        shown.label = plan.label(row);
        shown.readable = item.readable();
        if (shown.readable) {
            shown.book = item.ref.book;
            shown.chapter = item.ref.chapter;
            shown.verse = item.ref.verse;
            shown.verse_end = end_of(item.ref);
        }
        out.items.append(shown);
    }
    out.current = plan.current();
    out.next = plan.next_row();
    return out;
}

QString RemoteLink::read_failure() const
{
    // The session's note says why: a book this database lacks, a verse no
    // shown translation holds, or a read that failed.
    if (!session_.note().isEmpty())
        return session_.note();
    // A generic reason is used when the session gave neither note.
    return session_.read_error_note().isEmpty() ? QStringLiteral("the chapter could not be read")
                                                : session_.read_error_note();
}

QString RemoteLink::select(const QString& text)
{
    const auto named = name_reference(session_.library(), text);
    if (!named)
        return QStringLiteral("nothing found for \"%1\"").arg(text);
    // A passage is made ready whole, as the search box makes it.
    if (!session_.select(RefTriple{named->book, named->chapter, named->verse,
                                   named->verse_end.value_or(0)}))
        return read_failure();
    return {};
}

QString RemoteLink::project(const std::optional<QString>& text)
{
    if (text) {
        // A failed selection returns before projecting, leaving the live reference as it was.
        const QString failure = select(*text);
        if (!failure.isEmpty())
            return failure;
    }
    if (!session_.book() || !session_.chapter())
        return QStringLiteral("nothing is ready");
    // The session's note is used when it gives one; otherwise a generic reason.
    if (!session_.project())
        return session_.note().isEmpty() ? QStringLiteral("the verse could not be read") : session_.note();
    return {};
}

QString RemoteLink::take_plan_item(int row, bool project)
{
    if (!runner_)
        return QStringLiteral("there is no plan");
    if (!runner_->make_ready(row))
        return read_failure();
    // The item is projected only when asked; otherwise it is only made ready.
    if (project && !session_.project())
        return QStringLiteral("the verse could not be read");
    return {};
}

QString RemoteLink::step(int delta)
{
    // Steps one verse at a time through the session's own rules, so -3 calls step(-1) three times.
    // Parsed commands keep delta within ±MAX_STEP.
    for (int i = 0; i < std::abs(delta); ++i)
        session_.step(delta > 0 ? 1 : -1);
    return {};
}

QString RemoteLink::step_chapter(int delta)
{
    for (int i = 0; i < std::abs(delta); ++i)
        session_.step_chapter(delta > 0 ? 1 : -1);
    return {};
}

QString RemoteLink::release()
{
    // Always reports success.
    session_.release();
    return {};
}

} // namespace versalume
