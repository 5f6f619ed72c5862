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

QJsonObject to_json(const RemoteRef& ref);
// {"ready": R|null, "live": R|null, "on_air": bool, "next": R|null}
QJsonObject to_json(const RemoteState& state);

// A command of the API, from a POST body or a WebSocket message.
struct RemoteCommand {
    enum class Kind { Select, Project, Step, StepChapter, Release, Auth };
    Kind kind = Kind::Release;
    std::optional<QString> ref;   // select, project
    int delta = 0;                // step, step_chapter
    QString pin;                  // auth
};

// Longest reference text taken: longer is refused, not cut.
constexpr int MAX_REF_CHARS = 200;
// Largest step taken in one command.
constexpr int MAX_STEP = 1000;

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
