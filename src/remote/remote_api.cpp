#include "remote_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace versalume {

namespace {

QJsonValue ref_or_null(const std::optional<RemoteRef>& ref)
{
    return ref ? QJsonValue(to_json(*ref)) : QJsonValue(QJsonValue::Null);
}

// An integer field within [-MAX_STEP, MAX_STEP]; JSON numbers are doubles, so
// 1.5 or 1e9 are refused rather than rounded or wrapped.
std::optional<int> step_field(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (std::floor(d) != d || std::fabs(d) > MAX_STEP)
        return std::nullopt;
    return int(d);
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
        {"verse_end", ref.verse_end ? QJsonValue(*ref.verse_end) : QJsonValue(QJsonValue::Null)},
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

std::optional<QJsonObject> parse_json_object(const QByteArray& body, QString* reason)
{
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
        if (text.isEmpty() || text.size() > MAX_REF_CHARS) {
            *reason = QStringLiteral("\"ref\" must hold 1 to %1 characters").arg(MAX_REF_CHARS);
            return std::nullopt;
        }
        cmd.ref = text;
        return cmd;
    }
    if (name == "step") {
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
    if (name == "release") {
        cmd.kind = RemoteCommand::Kind::Release;
        return cmd;
    }
    if (name == "auth") {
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
    const QJsonValue type = body->value("type");
    if (!type.isString()) {
        *reason = QStringLiteral("\"type\" must be a string");
        return std::nullopt;
    }
    return command_from_json(type.toString(), *body, reason);
}

} // namespace versalume
