#pragma once

#include <QList>
#include <QHostAddress>
#include <QStringList>

namespace versalume {

// The remote's addresses to open on a phone: "http://<ip>:<port>/" for each
// IPv4 address of an interface that is up, loopback last (only useful on
// this machine itself).
QStringList remote_addresses(quint16 port);
// The same from a given list of (address, is loopback) pairs; for tests.
QStringList remote_addresses(const QList<std::pair<QHostAddress, bool>>& ips, quint16 port);

} // namespace versalume
