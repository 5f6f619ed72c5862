#include "remote_link.h"

#include "projection_session.h"
#include "remote_refs.h"

namespace versalume {

namespace {

constexpr quint16 DEFAULT_PORT = 4316;

} // namespace

RemoteLink::RemoteLink(ProjectionSession& session, QObject* parent)
    : QObject(parent), session_(session), server_(*this)
{
    // Changes made together (a projection moves ready and live) are sent once.
    for (auto signal : {&ProjectionSession::ready_changed, &ProjectionSession::live_changed,
                        &ProjectionSession::translations_changed})
        connect(&session_, signal, &server_, &RemoteServer::state_changed);
    connect(&session_, &ProjectionSession::projected, &server_, &RemoteServer::state_changed);
}

void RemoteLink::apply_settings(const QHostAddress& address)
{
    Settings& settings = session_.settings();
    server_.set_language(session_.ui_lang());
    if (!settings.remote_enabled()) {
        server_.stop();
        running_port_ = 0;
        problem_.clear();
        return;
    }
    QString pin = settings.remote_pin();
    if (!PinGuard::is_valid_pin(pin)) {
        pin = PinGuard::generate_pin();
        settings.set_remote_pin(pin);
    }
    server_.set_pin(pin);
    const int port = settings.remote_port();
    // A hand-edited port outside the usable range means the default.
    const quint16 wanted = port >= 1 && port <= 65535 ? quint16(port) : DEFAULT_PORT;
    if (server_.is_running() && running_port_ == wanted)
        return;
    problem_.clear();
    running_port_ = 0;
    if (server_.start(wanted, address))
        running_port_ = wanted;
    else
        problem_ = QStringLiteral("port %1: %2").arg(wanted).arg(server_.error());
}

QList<Translation> RemoteLink::translations() const
{
    QList<Translation> out;
    if (const auto top = session_.primary())
        out.append(*top);
    if (const auto bottom = session_.secondary())
        out.append(*bottom);
    return out;
}

RemoteRef RemoteLink::ref(int book, int chapter, int verse) const
{
    return remote_ref(session_.library(), translations(), book, chapter, verse);
}

RemoteState RemoteLink::state() const
{
    RemoteState state;
    if (session_.book() && session_.chapter() && session_.verse())
        state.ready = ref(*session_.book(), *session_.chapter(), *session_.verse());
    if (const auto live = session_.live()) {
        state.live = ref(live->book, live->chapter, live->verse);
        if (const auto next = session_.library().next_verse(live->book, live->chapter, live->verse))
            state.next = ref(next->book_id, next->chapter, next->verse);
    }
    state.on_air = session_.on_air();
    return state;
}

QString RemoteLink::select(const QString& text)
{
    const auto named = name_reference(session_.library(), text);
    if (!named)
        return QStringLiteral("nothing found for \"%1\"").arg(text);
    if (!session_.select(named->book, named->chapter, named->verse))
        return session_.read_error_note().isEmpty() ? QStringLiteral("the chapter could not be read")
                                                    : session_.read_error_note();
    return {};
}

QString RemoteLink::project(const std::optional<QString>& text)
{
    if (text) {
        const QString failure = select(*text);
        if (!failure.isEmpty())
            return failure;
    }
    if (!session_.book() || !session_.chapter())
        return QStringLiteral("nothing is ready");
    if (!session_.project())
        return QStringLiteral("the verse could not be read");
    return {};
}

QString RemoteLink::step(int delta)
{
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
    session_.release();
    return {};
}

} // namespace versalume
