/*
 * Starts a bare Qt application with one empty main window, and supplies path helpers, an empty
 * icon path, a do-nothing taskbar call and a start-up plan that only copies the arguments.
 */
#include "app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>

namespace versalume {

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.show();
    return app.exec();
}

} // namespace versalume

namespace versalume {
QString _base_dir() { return QCoreApplication::applicationDirPath(); }
QString _db_path() { return _base_dir() + QStringLiteral("/data/bibles.sqlite"); }
QString _icon_path() { return QString(); }
void _own_the_taskbar_button() {}
// The environment reader and the desktop flag go unused here, and no switch is looked for or
// removed.
StartupPlan _plan_startup(const QStringList& args, const std::function<QString(const char*)>&, bool)
{
    StartupPlan plan;
    plan.qt_args = args;
    return plan;
}
} // namespace versalume
