/*
 * Screens each HTTP request on one connection from its head, before the HTTP server reads it. feed
 * collects bytes in head_ until a blank line ends the head, and on_head then reads Upgrade,
 * Transfer-Encoding and Content-Length from it. Body bytes are then skipped through body_left_
 * without being kept. The bytes after a body begin the next pipelined request. Any verdict other
 * than More sets spent_, and the gate gives no further judgement after that.
 */
#include "request_gate.h"

#include <QList>

#include <algorithm>

namespace versalume {

namespace {

// The end of the blank line that closes a head (CRLF or bare LF), or -1.
qsizetype head_end(const QByteArray& data, qsizetype from)
{
    const qsizetype lf = data.indexOf("\n\n", from);
    const qsizetype crlf = data.indexOf("\n\r\n", from);
    if (lf < 0 && crlf < 0)
        return -1;
    // The earlier of the two endings wins. For example, "GET / HTTP/1.1\r\n\r\n" has "\n\r\n" at
    // 15 and gives 18, the length of the whole head.
    if (crlf < 0 || (lf >= 0 && lf < crlf))
        return lf + 2;
    return crlf + 3;
}

} // namespace

RequestGate::Verdict RequestGate::feed(QByteArrayView chunk)
{
    if (spent_)
        return Verdict::Upgraded;
    QByteArray pending;
    while (!chunk.isEmpty()) {
        // Body bytes are only counted off, never stored.
        if (body_left_ > 0) {
            const qsizetype n = qsizetype(std::min<qint64>(body_left_, chunk.size()));
            body_left_ -= n;
            chunk = chunk.sliced(n);
            continue;
        }
        // Scanning from two bytes before the old end finds an ending split across chunks: a head
        // ending in "\n\r" followed by a chunk starting with "\n".
        const qsizetype scan_from = std::max<qsizetype>(0, head_.size() - 2);
        head_.append(chunk.data(), chunk.size());
        const qsizetype end = head_end(head_, scan_from);
        if (end < 0)
            return head_.size() > limit_ ? (spent_ = true, Verdict::TooLarge) : Verdict::More;
        const Verdict verdict = on_head(end);
        if (verdict != Verdict::More) {
            spent_ = true;
            return verdict;
        }
        // A copy is needed: the rest of this head_ (body or next request) would be lost with
        // head_.clear().
        pending = head_.mid(end);
        head_.clear();
        chunk = pending;
    }
    return Verdict::More;
}

RequestGate::Verdict RequestGate::on_head(qsizetype head_length)
{
    if (head_length > limit_)
        return Verdict::TooLarge;
    qint64 length = 0;
    const QList<QByteArray> lines = head_.left(head_length).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {   // the request line has no header
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // Lines without a name before a colon, including the blank ending line, are skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Only a WebSocket upgrade leaves HTTP; any other keeps the limits.
        if (name == "upgrade" && value.toLower() == "websocket")
            return Verdict::Upgraded;
        // With chunked or any other coding, the body size is unknown from the head, so the request
        // is refused.
        if (name == "transfer-encoding" && value.toLower() != "identity")
            return Verdict::LengthRequired;
        if (name == "content-length") {
            bool ok = false;
            length = value.toLongLong(&ok);
            if (!ok || length < 0)
                return Verdict::BadRequest;
        }
    }
    // The head and the announced body share one limit. With a limit of 65536 and a head of 300, a
    // Content-Length of 65300 exceeds 65236 and is refused.
    if (length > limit_ - head_length)
        return Verdict::TooLarge;
    body_left_ = length;
    return Verdict::More;
}

} // namespace versalume
