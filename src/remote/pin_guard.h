#pragma once

// The remote's control PIN and the per-address count of wrong tries. Pure:
// the caller gives the time, so lock-outs are tested without waiting.

#include <QHash>
#include <QString>

namespace versalume {

// Compares two byte strings in time that depends only on their lengths, so a
// client cannot learn a PIN digit by digit from the answer's timing.
bool constant_time_equal(const QByteArray& a, const QByteArray& b);

class PinGuard {
public:
    enum class Verdict { Accepted, Wrong, Locked };

    static constexpr int PIN_DIGITS = 6;
    static constexpr int MAX_WRONG = 5;
    static constexpr qint64 LOCKOUT_MS = 60 * 1000;
    // Addresses remembered at once; past it the oldest entries go, so a
    // flood of spoofed sources cannot grow the table without bound.
    static constexpr int MAX_TRACKED = 4096;

    // Six random digits from the system's cryptographic source.
    static QString generate_pin();
    // Exactly PIN_DIGITS ASCII digits.
    static bool is_valid_pin(const QString& pin);

    // An invalid PIN (empty included) accepts nothing.
    void set_pin(const QString& pin);
    bool has_pin() const { return !pin_.isEmpty(); }
    // Whether pin is the PIN now set (no count, no lock-out).
    bool matches(const QString& pin) const
    {
        return has_pin() && constant_time_equal(pin.toUtf8(), pin_.toUtf8());
    }

    // Checks offered against the PIN for the client at address. While the
    // address is locked out nothing is compared, the right PIN included.
    // The MAX_WRONG-th wrong try locks the address for LOCKOUT_MS; a right
    // one clears its count.
    Verdict check(const QString& address, const QString& offered, qint64 now_ms);
    bool locked(const QString& address, qint64 now_ms) const;
    // Milliseconds until the address may try again, 0 when it may now.
    qint64 retry_after_ms(const QString& address, qint64 now_ms) const;

private:
    struct Tries {
        int wrong = 0;
        qint64 locked_until = 0;
        qint64 last = 0;
    };
    void prune(qint64 now_ms);

    QString pin_;
    QHash<QString, Tries> tries_;
};


} // namespace versalume
