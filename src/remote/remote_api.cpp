/*
 * Turns the remote's plain state values into JSON and turns POST bodies and WebSocket messages
 * into RemoteCommand values. parse_json_object reads the bytes, command_from_message takes the
 * command name from the "type" field, and command_from_json checks that command's fields by name;
 * plan rows go through plan_command. Every failure returns nothing and writes a one-line reason
 * for the client. Numbers pass through int_field, so a value that is out of range or has a
 * fraction is refused, never clamped. Plan items that are not readable carry only their label and
 * readable flag.
 */
#include "remote_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace versalume {

namespace {

// An absent reference becomes an explicit JSON null, so "ready", "live" and "next" are always
// present in the state object.
QJsonValue ref_or_null(const std::optional<RemoteRef>& ref)
{
    return ref ? QJsonValue(to_json(*ref)) : QJsonValue(QJsonValue::Null);
}

// A whole number within [low, high]; JSON numbers are doubles, so 1.5 or 1e9
// are refused rather than rounded or wrapped.
std::optional<int> int_field(const QJsonValue& value, int low, int high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The range is checked before the cast, so int(d) never overflows: 2.0 passes as 2, 2.5 fails,
    // and 1e9 fails against a high of 100000.
    if (std::floor(d) != d || d < low || d > high)
        return std::nullopt;
    return int(d);
}

std::optional<int> step_field(const QJsonValue& value)
{
    // 1001 or -1001 is refused here; zero passes and is refused by the step command itself.
    return int_field(value, -MAX_STEP, MAX_STEP);
}

QJsonValue int_or_null(const std::optional<int>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// {"row": 2, "book": 19, "chapter": 23, "verse": 1, "verse_end": 6, "project": true}
std::optional<RemoteCommand> plan_command(const QJsonObject& body, QString* reason)
{
    RemoteCommand cmd;
    cmd.kind = RemoteCommand::Kind::PlanItem;
    // Only the range is checked here, not whether the plan has that row.
    const auto row = int_field(body.value("row"), 0, MAX_INDEX);
    if (!row) {
        *reason = QStringLiteral("\"row\" must be a whole number from 0");
        return std::nullopt;
    }
    cmd.row = *row;
    // The reading the client saw at that row.
    for (const auto& [key, field] : {std::pair{"book", &RemotePlanItem::book},
                                     std::pair{"chapter", &RemotePlanItem::chapter},
                                     std::pair{"verse", &RemotePlanItem::verse}}) {
        const auto number = int_field(body.value(key), 1, MAX_INDEX);
        if (!number) {
            *reason = QStringLiteral("\"%1\" must be the item's %1, a whole number from 1")
                          .arg(QLatin1String(key));
            return std::nullopt;
        }
        // The pointer to member writes the field named by the key, so all three numbers get the
        // same rule and the same message.
        cmd.seen.*field = *number;
    }
    const QJsonValue end = body.value("verse_end");
    // A missing or null verse_end means a single verse.
    if (!end.isUndefined() && !end.isNull()) {
        const auto number = int_field(end, 1, MAX_INDEX);
        if (!number) {
            *reason = QStringLiteral("\"verse_end\" must be null or a whole number from 1");
            return std::nullopt;
        }
        // An end that is not past the verse is accepted but dropped, so verse 5 with end 5 or 3
        // reads as verse 5 alone and matches a single-verse item in same_reading.
        if (*number > cmd.seen.verse)
            cmd.seen.verse_end = number;
    }
    // same_reading also compares readable, and only readable items name a reading.
    cmd.seen.readable = true;
    const QJsonValue project = body.value("project");
    // A missing "project" means false; 1 or "true" is refused.
    if (!project.isUndefined() && !project.isBool()) {
        *reason = QStringLiteral("\"project\" must be true or false");
        return std::nullopt;
    }
    cmd.project = project.toBool(false);
    return cmd;
}

} // namespace

QJsonObject to_json(const RemoteRef& ref)
{
    QJsonArray texts;
    for (const RemoteRef::Text& t : ref.texts)
        texts.append(QJsonObject{{"lang", t.lang}, {"text", t.text}});
    return {
        {"book", ref.book},
        {"chapter", ref.chapter},
        {"verse", ref.verse},
        {"verse_end", int_or_null(ref.verse_end)},
        {"label", ref.label},
        {"texts", texts},
    };
}

QJsonObject to_json(const RemoteState& state)
{
    return {
        {"ready", ref_or_null(state.ready)},
        {"live", ref_or_null(state.live)},
        {"on_air", state.on_air},
        {"next", ref_or_null(state.next)},
    };
}

QJsonObject to_json(const RemotePlan& plan)
{
    QJsonArray items;
    for (const RemotePlanItem& item : plan.items) {
        // The label and readable flag are always written; the reading's numbers only for readable
        // items.
        QJsonObject json{{"label", item.label}, {"readable", item.readable}};
        if (item.readable) {
            json.insert("book", item.book);
            json.insert("chapter", item.chapter);
            json.insert("verse", item.verse);
            json.insert("verse_end", int_or_null(item.verse_end));
        }
        items.append(json);
    }
    return {{"items", items}, {"current", plan.current}, {"next", plan.next}};
}

bool same_reading(const RemotePlanItem& a, const RemotePlanItem& b)
{
    // The label is left out of the comparison.
    return a.readable == b.readable && a.book == b.book && a.chapter == b.chapter
           && a.verse == b.verse && a.verse_end == b.verse_end;
}

std::optional<QJsonObject> parse_json_object(const QByteArray& body, QString* reason)
{
    // A body of only whitespace counts as empty, so commands with no fields, such as release, can
    // be posted with no body.
    if (body.trimmed().isEmpty())
        return QJsonObject{};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        *reason = QStringLiteral("malformed JSON at offset %1: %2")
                      .arg(error.offset)
                      .arg(error.errorString());
        return std::nullopt;
    }
    // Valid JSON that is not an object, such as an array, is refused.
    if (!doc.isObject()) {
        *reason = QStringLiteral("expected a JSON object");
        return std::nullopt;
    }
    return doc.object();
}

std::optional<RemoteCommand> command_from_json(const QString& name, const QJsonObject& body,
                                               QString* reason)
{
    RemoteCommand cmd;
    if (name == "select" || name == "project") {
        cmd.kind = name == "select" ? RemoteCommand::Kind::Select : RemoteCommand::Kind::Project;
        const QJsonValue ref = body.value("ref");
        // For project, a missing or null ref leaves cmd.ref empty. For select, a missing ref is an
        // error, and a null ref falls through to the string check below.
        if (ref.isUndefined() || (ref.isNull() && cmd.kind == RemoteCommand::Kind::Project)) {
            if (cmd.kind == RemoteCommand::Kind::Select) {
                *reason = QStringLiteral("\"ref\" is required");
                return std::nullopt;
            }
            return cmd;   // project the ready reference
        }
        if (!ref.isString()) {
            *reason = QStringLiteral("\"ref\" must be a string");
            return std::nullopt;
        }
        const QString text = ref.toString().trimmed();
        // Surrounding spaces are trimmed before the check, so "   " counts as empty; text over
        // MAX_REF_CHARS is refused whole.
        if (text.isEmpty() || text.size() > MAX_REF_CHARS) {
            *reason = QStringLiteral("\"ref\" must hold 1 to %1 characters").arg(MAX_REF_CHARS);
            return std::nullopt;
        }
        cmd.ref = text;
        return cmd;
    }
    if (name == "step") {
        // contains() is true even for a null value. Exactly one of the two keys must be present:
        // both, or neither, is refused.
        const bool by_verse = body.contains("delta");
        const bool by_chapter = body.contains("chapter");
        if (by_verse == by_chapter) {
            *reason = QStringLiteral("step takes one of \"delta\" or \"chapter\"");
            return std::nullopt;
        }
        const auto delta = step_field(body.value(by_verse ? "delta" : "chapter"));
        if (!delta || *delta == 0) {
            *reason = QStringLiteral("the step must be a non-zero whole number within ±%1")
                          .arg(MAX_STEP);
            return std::nullopt;
        }
        cmd.kind = by_verse ? RemoteCommand::Kind::Step : RemoteCommand::Kind::StepChapter;
        cmd.delta = *delta;
        return cmd;
    }
    if (name == "plan")
        return plan_command(body, reason);
    if (name == "release") {
        cmd.kind = RemoteCommand::Kind::Release;
        return cmd;
    }
    if (name == "auth") {
        // {"pin": 123456} is refused; an empty string is accepted here.
        const QJsonValue pin = body.value("pin");
        if (!pin.isString()) {
            *reason = QStringLiteral("\"pin\" must be a string");
            return std::nullopt;
        }
        cmd.kind = RemoteCommand::Kind::Auth;
        cmd.pin = pin.toString();
        return cmd;
    }
    *reason = QStringLiteral("unknown command");
    return std::nullopt;
}

std::optional<RemoteCommand> command_from_message(const QByteArray& message, QString* reason)
{
    const auto body = parse_json_object(message, reason);
    if (!body)
        return std::nullopt;
    // The message's other fields serve as the command body, so {"type": "step", "delta": 1} reads
    // the same as POSTing {"delta": 1} to step.
    const QJsonValue type = body->value("type");
    if (!type.isString()) {
        *reason = QStringLiteral("\"type\" must be a string");
        return std::nullopt;
    }
    return command_from_json(type.toString(), *body, reason);
}

} // namespace versalume
