#pragma once

// Watches the bytes of one HTTP connection before the HTTP server parses
// them, request by request, so a request over the limit is refused from its
// head instead of being read into memory first.

#include <QByteArray>
#include <QByteArrayView>

namespace versalume {

class RequestGate {
public:
    enum class Verdict {
        More,             // within the limit so far
        TooLarge,         // head and announced body together over the limit
        LengthRequired,   // a body without Content-Length (chunked)
        BadRequest,       // Content-Length unreadable
        Upgraded,         // the connection leaves HTTP (WebSocket); stop watching
    };

    explicit RequestGate(qint64 limit) : limit_(limit) {}

    // The next bytes received. After any verdict but More the gate is spent.
    Verdict feed(QByteArrayView chunk);

private:
    Verdict on_head(qsizetype head_length);

    qint64 limit_;
    QByteArray head_;
    qint64 body_left_ = 0;
    bool spent_ = false;
};

} // namespace versalume
