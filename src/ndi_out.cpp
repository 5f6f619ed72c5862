/*
 * An NDI sender that never finds a runtime: available is false, frames given to it are dropped,
 * the timer's ticks do nothing, and stop halts the timer and sets the status to "disabled".
 */
#include "ndi_out.h"

#include <QTimer>

namespace versalume {

NdiSender::NdiSender(Settings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &NdiSender::_tick);
}

NdiSender::~NdiSender() { stop(); }
bool NdiSender::available() { return false; }
QString NdiSender::interface_name() { return {}; }
QString NdiSender::install_hint() { return {}; }
QString NdiSender::start() { return m_status; }
void NdiSender::stop() { m_timer->stop(); m_status = QStringLiteral("disabled"); }
// Yields "disabled", the status that stop has just set.
QString NdiSender::restart() { stop(); return start(); }
bool NdiSender::transparent() const { return false; }
void NdiSender::set_frame(const QImage&) {}
void NdiSender::_tick() {}

} // namespace versalume
