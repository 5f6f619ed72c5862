#pragma once

// Joins the network remote to the projection session: the server reads and
// drives the same ready and live references as the operator, hears of every
// change, and is started, moved or stopped as the "remote/" settings say.

#include "remote_server.h"

#include <QObject>

namespace versalume {

class ProjectionSession;
struct Translation;

class RemoteLink : public QObject, public RemoteControl {
    Q_OBJECT

public:
    explicit RemoteLink(ProjectionSession& session, QObject* parent = nullptr);

    // Starts, restarts or stops the server as the settings say. A remote that
    // is on without a valid PIN (first use, a hand-edited file) gets a new
    // random one, stored.
    // The address is all of the machine's unless a test names one.
    void apply_settings(const QHostAddress& address = QHostAddress::Any);
    RemoteServer& server() { return server_; }
    // Empty, or why the server is not running although it should.
    QString problem() const { return problem_; }

    RemoteState state() const override;
    QString select(const QString& text) override;
    QString project(const std::optional<QString>& text) override;
    QString step(int delta) override;
    QString step_chapter(int delta) override;
    QString release() override;

private:
    QList<Translation> translations() const;
    RemoteRef ref(int book, int chapter, int verse) const;

    ProjectionSession& session_;
    RemoteServer server_;
    QString problem_;
    quint16 running_port_ = 0;
};

} // namespace versalume
