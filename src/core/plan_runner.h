#pragma once

// The service plan as the projection session runs it: an item made ready or
// projected, the next item projected, the ready reference added. It sits
// beside the session, so every front end that has the session (the control
// window, a remote) can share the one plan. Qt Core only.

#include "service_plan.h"

#include <QObject>
#include <QString>

namespace versalume {

class ProjectionSession;

class PlanRunner : public QObject {
    Q_OBJECT

public:
    // The session is shared, not owned, and must outlive the runner. The
    // plan is kept beside the session's settings file and read from there.
    explicit PlanRunner(ProjectionSession& session, QObject* parent = nullptr);

    ServicePlan& plan() { return plan_; }
    const ServicePlan& plan() const { return plan_; }
    ProjectionSession& session() const { return session_; }
    // The runner made a child of the session, for any front end that has
    // only the session; nullptr when there is none.
    static PlanRunner* of(const ProjectionSession& session);

    // Makes the item ready and the plan's current one (a tap). False for an
    // unread line or a row outside the plan.
    bool make_ready(int row);
    // Makes the item ready and projects it (a double tap).
    bool project(int row);
    // Projects the readable item after the current one; at the end of the
    // plan nothing changes and message() says so.
    bool project_next();
    // Appends the ready reference: the verse or passage, or the whole
    // chapter when only a chapter is ready. The new row, or -1 when nothing
    // is ready.
    int add_ready();

    // Why the kept plan could not be read at start ("" when it was): the
    // plan then starts empty and the file is left alone.
    QString load_error() const { return load_error_; }

signals:
    // A line for the operator: the end of the plan, a plan that could not
    // be kept.
    void message(const QString& text);

private:
    bool select_reading(const RefTriple& reading);
    void follow_projection();
    QString t(const QString& key) const;

    ProjectionSession& session_;
    ServicePlan plan_;
    QString load_error_;
};

} // namespace versalume
