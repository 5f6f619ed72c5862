#pragma once

// Joins the network remote to the projection session: the server reads and
// drives the same ready and live references as the operator, hears of every
// change, and is started, moved or stopped as the "remote/" settings say.

#include "remote_server.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace versalume {

class PlanRunner;
class Settings;
class ProjectionSession;
struct RefTriple;
struct Translation;

class RemoteLink : public QObject, public RemoteControl {
    Q_OBJECT

public:
    static constexpr quint16 DEFAULT_PORT = 4316;

    explicit RemoteLink(ProjectionSession& session, QObject* parent = nullptr);

    // The port the settings name; a hand-edited one outside the usable range
    // means the default.
    static quint16 configured_port(const Settings& settings);

    // Starts, restarts or stops the server as the settings say. A remote that
    // is on without a valid PIN (first use, a hand-edited file) gets a new
    // random one, stored. A port another program holds is tried again every
    // few seconds, and problem() says so meanwhile.
    // The address is all of the machine's unless a test names one.
    void apply_settings(const QHostAddress& address = QHostAddress::Any);
    RemoteServer& server() { return server_; }
    // Empty, or why the server is not running although it should, for the
    // operator in the interface language.
    QString problem() const { return problem_; }

    RemoteState state() const override;
    QString select(const QString& text) override;
    QString project(const std::optional<QString>& text) override;
    QString step(int delta) override;
    QString step_chapter(int delta) override;
    QString release() override;
    RemotePlan plan() const override;
    QString take_plan_item(int row, bool project) override;

signals:
    // The server could not start, or runs again after it could not ("").
    void problem_changed(const QString& problem);

private:
    QList<Translation> translations() const;
    RemoteRef ref(const RefTriple& reference) const;
    // What follows the live reading: the plan's next item once the live
    // reading reaches the end of the plan's current one (the whole of it, or
    // its last verse stepped to), else the next verse.
    std::optional<RemoteRef> next_after(const RefTriple& live) const;
    // Hears of the plan's changes once the plan exists.
    void follow_plan();
    // Listens where apply_settings said; on failure says why and tries again.
    void start_server();
    void set_problem(const QString& problem);
    QString read_failure() const;

    ProjectionSession& session_;
    RemoteServer server_;
    QPointer<PlanRunner> runner_;
    QString problem_;
    QTimer retry_;
    quint16 wanted_port_ = DEFAULT_PORT;
    QHostAddress address_ = QHostAddress::Any;
    quint16 running_port_ = 0;
};

} // namespace versalume
