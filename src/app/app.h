#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace versalume {

class Library;
class Settings;

// Start-up: turns the command line into normal operation or the self-test and
// returns the process's exit code. argv must outlive the call.
int main(int argc, char** argv);

// The installation check run by "--selftest": prints its report to standard
// output and returns 0 when a verse could be projected, 1 otherwise.
int _selftest(Library& library, Settings& settings);

// The folder that holds the executable; everything is found relative to it.
QString _base_dir();
// <base>/data/bibles.sqlite
QString _db_path();
// <base>/assets/icon.ico, else icon.png; "" when neither exists.
QString _icon_path();
// Windows: the taskbar identity "Versalume.Projector.1"; elsewhere nothing.
void _own_the_taskbar_button();

// What the command line and the environment decide before Qt starts.
struct StartupPlan
{
    bool selftest = false;        // "--selftest" was given
    bool force_offscreen = false; // set QT_QPA_PLATFORM=offscreen before Qt starts
    QStringList qt_args;          // the arguments Qt receives, program name first
    int removed = -1;             // index of the "--selftest" taken out, -1 for none
};

// Pure: args is the full argument list (program name first); env reads one
// environment variable; desktop_os is true on Windows and macOS, where the
// platform is never forced.
StartupPlan _plan_startup(const QStringList& args,
                          const std::function<QString(const char*)>& env,
                          bool desktop_os);

} // namespace versalume
