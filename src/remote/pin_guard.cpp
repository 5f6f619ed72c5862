/*
 * Keeps the remote's PIN and counts wrong tries per client address, with the caller supplying the
 * time. check first turns away locked addresses, then compares in constant time. A right PIN
 * deletes the address's entry; a wrong one raises its count, and the MAX_WRONG-th sets a lock-out
 * ending LOCKOUT_MS after now_ms. The table is pruned only when a new address arrives while it is
 * full.
 */
#include "pin_guard.h"

#include <QRandomGenerator>

#include <algorithm>

namespace versalume {

QString PinGuard::generate_pin()
{
    QString pin;
    for (int i = 0; i < PIN_DIGITS; ++i)
        pin += QChar('0' + int(QRandomGenerator::system()->bounded(10u)));
    return pin;
}

bool PinGuard::is_valid_pin(const QString& pin)
{
    return pin.size() == PIN_DIGITS
           && std::all_of(pin.begin(), pin.end(),
                          [](QChar c) { return c >= '0' && c <= '9'; });
}

void PinGuard::set_pin(const QString& pin)
{
    // A rejected PIN also clears any PIN set earlier, so has_pin() turns false.
    pin_ = is_valid_pin(pin) ? pin : QString();
}

bool constant_time_equal(const QByteArray& a, const QByteArray& b)
{
    // Every byte of the longer string is visited whatever the contents.
    const qsizetype n = std::max(a.size(), b.size());
    // Seeding diff with the length difference keeps strings of unequal length from ever matching,
    // even when the shorter one equals the longer with its trailing zero bytes removed, as with
    // "12" against "12\0".
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? uchar(a[i]) : 0;
        const unsigned char y = i < b.size() ? uchar(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

bool PinGuard::locked(const QString& address, qint64 now_ms) const
{
    return retry_after_ms(address, now_ms) > 0;
}

qint64 PinGuard::retry_after_ms(const QString& address, qint64 now_ms) const
{
    const auto it = tries_.constFind(address);
    // A lock-out ending at or before now counts as over: locked_until 60000 checked at now 60000
    // gives 0.
    if (it == tries_.constEnd() || it->locked_until <= now_ms)
        return 0;
    return it->locked_until - now_ms;
}

PinGuard::Verdict PinGuard::check(const QString& address, const QString& offered,
                                  qint64 now_ms)
{
    if (locked(address, now_ms))
        return Verdict::Locked;
    const bool right = has_pin()
                       && constant_time_equal(offered.toUtf8(), pin_.toUtf8());
    if (right) {
        tries_.remove(address);
        return Verdict::Accepted;
    }
    // Pruning runs only for an address not yet tracked, so an address already in the table never
    // triggers eviction.
    if (!tries_.contains(address) && tries_.size() >= MAX_TRACKED)
        prune(now_ms);
    Tries& t = tries_[address];
    // Resetting the whole entry clears the stale locked_until as well as the count.
    if (t.locked_until != 0 && t.locked_until <= now_ms)
        t = Tries{};   // the minute is over: a fresh count
    t.last = now_ms;
    // Example: wrong tries at 1000, 2000, 3000 and 4000, then a fifth at 5000, make wrong 5. It is
    // reset to 0 and the address is locked until 65000.
    if (++t.wrong >= MAX_WRONG) {
        t.wrong = 0;
        t.locked_until = now_ms + LOCKOUT_MS;
    }
    return Verdict::Wrong;
}

void PinGuard::prune(qint64 now_ms)
{
    // Expired lock-outs first, then the least recently seen half.
    for (auto it = tries_.begin(); it != tries_.end();) {
        if (it->locked_until != 0 && it->locked_until <= now_ms)
            it = tries_.erase(it);
        else
            ++it;
    }
    if (tries_.size() < MAX_TRACKED)
        return;
    QList<qint64> seen;
    for (const Tries& t : std::as_const(tries_))
        seen.append(t.last);
    // nth_element places the median last-seen time at the middle. Entries seen at or before it and
    // not still locked are dropped, so about half go while active lock-outs stay.
    std::nth_element(seen.begin(), seen.begin() + seen.size() / 2, seen.end());
    const qint64 cut = seen[seen.size() / 2];
    for (auto it = tries_.begin(); it != tries_.end();) {
        if (it->last <= cut && it->locked_until <= now_ms)
            it = tries_.erase(it);
        else
            ++it;
    }
}

} // namespace versalume
