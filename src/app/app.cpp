#include "app.h"

#include "booktable.h"
#include "control_window.h"
#include "library.h"
#include "settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace versalume {

namespace {

const char* const SELFTEST_SWITCH = "--selftest";

#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
constexpr bool DESKTOP_OS = true;
#else
constexpr bool DESKTOP_OS = false;
#endif

// The message of a database that is missing or unreadable: the self-test's
// lines on standard output, otherwise a message box. Either way exit code 2.
int report_database_failure(bool selftest, const QString& message)
{
    if (selftest) {
        const QByteArray text = QStringLiteral("Versalume self-test\n  FAILED: %1\n").arg(message).toUtf8();
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        std::fflush(stdout);
    } else {
        QMessageBox::critical(nullptr, QStringLiteral("Versalume"), message);
    }
    return 2;
}

#ifdef Q_OS_WIN
// A windowed program has no console: the self-test's report goes to the
// command prompt that started it. A redirected output (a file, a pipe) is
// left alone. The report is UTF-8 ("…", "—", ș, ț), which a console on its
// OEM code page would garble, so a console is switched to UTF-8 whether it
// is attached here or was there from the start.
void attach_parent_console()
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
        DWORD mode = 0;
        if (GetConsoleMode(out, &mode))
            SetConsoleOutputCP(CP_UTF8);
        return;
    }
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;   // started from Explorer: there is no console to report to
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    SetConsoleOutputCP(CP_UTF8);
}
#else
void attach_parent_console() {}
#endif

} // namespace

QString _base_dir()
{
    return QCoreApplication::applicationDirPath();
}

QString _db_path()
{
    return _base_dir() + QStringLiteral("/data/bibles.sqlite");
}

QString _icon_path()
{
    // The build keeps no separate folder of packaged data: only the base
    // folder's assets are searched.
    for (const char* name : {"icon.ico", "icon.png"}) {
        const QString path = _base_dir() + QStringLiteral("/assets/") + QLatin1String(name);
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

void _own_the_taskbar_button()
{
#ifdef Q_OS_WIN
    // Looked up at run time so that a shell without the function costs
    // nothing; its result does not matter to the program.
    using SetAppId = HRESULT(WINAPI*)(PCWSTR);
    if (HMODULE shell = LoadLibraryW(L"shell32.dll")) {
        if (auto set_id = reinterpret_cast<SetAppId>(
                reinterpret_cast<void*>(GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID"))))
            set_id(L"Versalume.Projector.1");
    }
#endif
}

StartupPlan _plan_startup(const QStringList& args,
                          const std::function<QString(const char*)>& env,
                          bool desktop_os)
{
    StartupPlan plan;
    plan.qt_args = args;
    plan.removed = static_cast<int>(args.indexOf(QLatin1String(SELFTEST_SWITCH)));
    plan.selftest = plan.removed >= 0;
    if (!plan.selftest)
        return plan;   // normal operation never touches the environment
    plan.qt_args.removeAt(plan.removed);
    bool display = false;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        display = display || !env(name).isEmpty();
    plan.force_offscreen = !display && !desktop_os;
    return plan;
}

int main(int argc, char** argv)
{
    check_book_table();

    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const StartupPlan plan =
        _plan_startup(args, [](const char* name) { return qEnvironmentVariable(name); }, DESKTOP_OS);

    if (plan.selftest)
        attach_parent_console();
    // Qt picks its platform when the application object is created.
    if (plan.force_offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    _own_the_taskbar_button();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);

    // Qt gets the process's own argument bytes, less the switch it does not know.
    std::vector<char*> qt_argv;
    for (int i = 0; i < argc; ++i) {
        if (i != plan.removed)
            qt_argv.push_back(argv[i]);
    }
    int qt_argc = static_cast<int>(qt_argv.size());
    qt_argv.push_back(nullptr);
    QApplication app(qt_argc, qt_argv.data());
    QCoreApplication::setApplicationName(QStringLiteral("Versalume"));
    QCoreApplication::setOrganizationName(QStringLiteral("Versalume"));

    const QString icon = _icon_path();
    if (!icon.isEmpty())
        QApplication::setWindowIcon(QIcon(icon));

    std::unique_ptr<Library> library;
    try {
        library = std::make_unique<Library>(_db_path());
    } catch (const DatabaseNotFoundError& e) {
        return report_database_failure(plan.selftest, e.message());
    } catch (const DatabaseError& e) {
        // A file that is there but is no readable verse database stops the
        // program the same way, naming the file and SQLite's reason.
        return report_database_failure(plan.selftest, e.message());
    }

    Settings settings;
    if (plan.selftest)
        return _selftest(*library, settings);

    ControlWindow window(*library, settings);
    window.start();
    return app.exec();
}

} // namespace versalume
