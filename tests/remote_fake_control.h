/*
 * Implements RemoteControl in memory so the remote server's tests can see what it was asked to do.
 * Each command appends a line to calls and updates current or plan_now, which state() and plan()
 * return. A test drives the server and then compares the call log and the reported state. An empty
 * returned string means success; any other string is the refusal text.
 */
#pragma once

// A recording stand-in for the projection behind the remote's server.

#include "remote_server.h"

#include <QStringList>

namespace versalume::remote_test {

inline const QByteArray PIN = "314159";

inline RemoteRef ref_for(const QString& text, int verse = 16)
{
    // Every reference is book 43, chapter 3, with the text in both languages, so tests tell
    // selections apart by their text.
    return RemoteRef{43, 3, verse, std::nullopt, text, {{"ro", "text " + text}, {"en", "en " + text}}};
}

// Records every command; "nonsense" is refused as the real parser would.
class FakeControl : public RemoteControl {
public:
    RemoteState state() const override { return current; }
    QString select(const QString& text) override
    {
        calls << "select " + text;
        if (text == "nonsense")
            return "no reference in \"nonsense\"";
        current.ready = ref_for(text);
        return {};
    }
    QString project(const std::optional<QString>& text) override
    {
        // Without text it projects whatever is ready and logs "-"; with nothing ready it refuses
        // and stays off air.
        calls << "project " + text.value_or("-");
        if (text)
            current.ready = ref_for(*text);
        if (!current.ready)
            return "nothing is ready";
        current.live = current.ready;
        current.on_air = true;
        return {};
    }
    QString step(int delta) override
    {
        calls << QString("step %1").arg(delta);
        // Only a live verse moves; stepping with nothing live is still logged and succeeds.
        if (current.live)
            current.live->verse += delta;
        return {};
    }
    QString step_chapter(int delta) override
    {
        calls << QString("chapter %1").arg(delta);
        return {};
    }
    QString release() override
    {
        calls << "release";
        current.live.reset();
        current.on_air = false;
        return {};
    }

    RemotePlan plan() const override { return plan_now; }
    QString take_plan_item(int row, bool project) override
    {
        calls << QString("plan %1%2").arg(row).arg(project ? " project" : "");
        plan_now.current = row;
        return {};
    }

    RemoteState current;
    RemotePlan plan_now;
    QStringList calls;
};

} // namespace versalume::remote_test
