/*
 * Turns host addresses into http URLs for the remote. Only IPv4 addresses are kept, duplicates are
 * dropped, and outside addresses come before loopback ones. The port-only overload collects the
 * addresses of interfaces that are both up and running, marking each with its interface's loopback
 * flag.
 */
#include "remote_addresses.h"

#include <QNetworkInterface>

namespace versalume {

QStringList remote_addresses(const QList<std::pair<QHostAddress, bool>>& ips, quint16 port)
{
    QStringList outside, loopback;
    for (const auto& [ip, is_loopback] : ips) {
        // IPv6 addresses are skipped, so a host with only IPv6 addresses gets an empty list.
        if (ip.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const QString url = QStringLiteral("http://%1:%2/").arg(ip.toString()).arg(port);
        QStringList& list = is_loopback ? loopback : outside;
        // Duplicates are checked within each list, keeping the first occurrence's position.
        if (!list.contains(url))
            list.append(url);
    }
    return outside + loopback;
}

QStringList remote_addresses(quint16 port)
{
    QList<std::pair<QHostAddress, bool>> ips;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning))
            continue;
        const bool loopback = flags & QNetworkInterface::IsLoopBack;
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            ips.append({entry.ip(), loopback});
    }
    return remote_addresses(ips, port);
}

} // namespace versalume
