/*
 * Runs a ServicePlan through a ProjectionSession: a plan row is made ready by selecting its
 * reference in the session, then projected, and the plan's current row moves only after the
 * session accepts it. The runner also listens for the session's projections, so a plan reading
 * projected by other means becomes current. Plan store failures reach the operator through
 * message().
 */
#include "plan_runner.h"

#include "i18n.h"
#include "library.h"
#include "projection_session.h"

namespace versalume {

PlanRunner::PlanRunner(ProjectionSession& session, QObject* parent)
    : QObject(parent), session_(session), plan_(session.library())
{
    plan_.set_lang(session_.ui_lang());
    connect(&plan_, &ServicePlan::store_failed, this,
            [this](const QString& error) { emit message(fill(t(QStringLiteral("plan_store_failed")), error)); });
    // A failed read is kept in load_error_ for the front end to show, not emitted.
    if (!plan_.keep_at(ServicePlan::store_path_for(session_.settings().path())))
        load_error_ = fill(t(QStringLiteral("plan_store_failed")), plan_.error());
    connect(&session_, &ProjectionSession::projected, this, &PlanRunner::follow_projection);
}

PlanRunner* PlanRunner::of(const ProjectionSession& session)
{
    // Finds a runner only when it was created with the session as its parent.
    return session.findChild<PlanRunner*>(QString(), Qt::FindDirectChildrenOnly);
}

QString PlanRunner::t(const QString& key) const
{
    return versalume::tr(session_.ui_lang(), key);
}

bool PlanRunner::select_reading(const RefTriple& reading)
{
    return session_.select(reading);
}

bool PlanRunner::make_ready(int row)
{
    if (row < 0 || row >= plan_.count() || !plan_.items().at(row).readable())
        return false;
    if (!select_reading(plan_.items().at(row).ref))
        return false;
    // Set only after the session accepted the selection, so a failed select leaves the current row
    // unchanged.
    plan_.set_current(row);
    return true;
}

bool PlanRunner::project(int row)
{
    return make_ready(row) && session_.project();
}

bool PlanRunner::project_next()
{
    const int row = plan_.next_row();
    if (row < 0) {
        emit message(t(QStringLiteral("plan_end")));
        return false;
    }
    return project(row);
}

int PlanRunner::add_ready()
{
    const auto book = session_.book();
    const auto chapter = session_.chapter();
    if (!book || !chapter)
        return -1;
    // A ready passage goes in whole; a chapter alone becomes all its verses.
    RefTriple reading = session_.ready().value_or(RefTriple{*book, *chapter, 1});
    if (!session_.verse()) {
        const int verses = session_.library().verse_count(*book, *chapter);
        // A 25-verse chapter becomes verses 1 to 25; a one-verse chapter gets verse_end 0, a
        // single verse.
        reading.verse_end = verses > 1 ? verses : 0;
    }
    return plan_.add(reading);
}

// A reading of the plan projected by other means (typed, tapped on the
// grids) becomes the current item, so the next one follows it.
void PlanRunner::follow_projection()
{
    const auto live = session_.live();
    if (!live)
        return;
    const int current = plan_.current();
    // When the current item already matches, it is kept even if find() would return an earlier row
    // holding the same reference.
    if (current >= 0 && plan_.items().at(current).ref == *live)
        return;
    const int row = plan_.find(*live);
    if (row >= 0)
        plan_.set_current(row);
}

} // namespace versalume
