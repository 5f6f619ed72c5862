#pragma once

// What the remote sees and asks for, as plain values: the state it reads
// (references with their texts), the commands it sends, and their JSON.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace versalume {

// One reference as the remote shows it, texts in the projection's order.
struct RemoteRef {
    struct Text {
        QString lang;
        QString text;
        bool operator==(const Text& o) const { return lang == o.lang && text == o.text; }
    };
    int book = 0;
    int chapter = 0;
    int verse = 0;
    std::optional<int> verse_end;
    QString label;   // "Ioan 3:16"
    QList<Text> texts;

    bool operator==(const RemoteRef& o) const
    {
        return book == o.book && chapter == o.chapter && verse == o.verse
               && verse_end == o.verse_end && label == o.label && texts == o.texts;
    }
    bool operator!=(const RemoteRef& o) const { return !(*this == o); }
};

struct RemoteState {
    std::optional<RemoteRef> ready;
    std::optional<RemoteRef> live;
    bool on_air = false;
    std::optional<RemoteRef> next;   // what follows the live reference

    bool operator==(const RemoteState& o) const
    {
        return ready == o.ready && live == o.live && on_air == o.on_air && next == o.next;
    }
    bool operator!=(const RemoteState& o) const { return !(*this == o); }
};

// One item of the service plan: a reading, or a line that names none (shown
// as written, never taken).
struct RemotePlanItem {
    QString label;   // "1 Corinteni 13:4-7", or the line as written
    bool readable = false;
    int book = 0;
    int chapter = 0;
    int verse = 0;
    std::optional<int> verse_end;

    bool operator==(const RemotePlanItem& o) const
    {
        return label == o.label && readable == o.readable && book == o.book
               && chapter == o.chapter && verse == o.verse && verse_end == o.verse_end;
    }
};

struct RemotePlan {
    QList<RemotePlanItem> items;
    int current = -1;   // the item last taken from the plan
    int next = -1;      // the readable item after it

    bool operator==(const RemotePlan& o) const
    {
        return items == o.items && current == o.current && next == o.next;
    }
};

QJsonObject to_json(const RemoteRef& ref);
// {"ready": R|null, "live": R|null, "on_air": bool, "next": R|null}
QJsonObject to_json(const RemoteState& state);
// {"items": [{"label", "readable", "book", "chapter", "verse", "verse_end"}],
//  "current": n, "next": n}; an unread line has only label and readable.
QJsonObject to_json(const RemotePlan& plan);
// The same reading, whatever the labels' language.
bool same_reading(const RemotePlanItem& a, const RemotePlanItem& b);

// A command of the API, from a POST body or a WebSocket message.
struct RemoteCommand {
    enum class Kind { Select, Project, Step, StepChapter, Release, Auth, PlanItem };
    Kind kind = Kind::Release;
    std::optional<QString> ref;   // select, project
    int delta = 0;                // step, step_chapter
    QString pin;                  // auth
    // plan: the row and the reading the client saw there, so that a plan
    // changed meanwhile is never taken for the one the client showed.
    int row = -1;
    RemotePlanItem seen;
    bool project = false;         // plan: project it, not only make it ready
};

// Longest reference text taken: longer is refused, not cut.
constexpr int MAX_REF_CHARS = 200;
// Largest step taken in one command.
constexpr int MAX_STEP = 1000;
// Largest plan row and verse number a command may name.
constexpr int MAX_INDEX = 100000;

// The JSON object in body; an empty body reads as {}. On failure, nothing
// and a one-line reason.
std::optional<QJsonObject> parse_json_object(const QByteArray& body, QString* reason);

// The command named by an API path's last part ("project", "step", ...) with
// the fields of body; on failure nothing and a one-line reason.
std::optional<RemoteCommand> command_from_json(const QString& name, const QJsonObject& body,
                                               QString* reason);

// A WebSocket message: {"type": "project", "ref": "..."} and so on.
std::optional<RemoteCommand> command_from_message(const QByteArray& message, QString* reason);

} // namespace versalume
