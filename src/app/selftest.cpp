// The installation check run by "--selftest": builds the control surface
// without showing it, projects one verse through the ordinary path and prints
// what it found.

#include "selftest.h"

#include "app.h"
#include "control_window.h"
#include "library.h"
#include "ndi_out.h"
#include "ndi_output.h"
#include "output_window.h"
#include "projection_session.h"
#ifdef VERSALUME_REMOTE
#include "remote_addresses.h"
#include "remote_link.h"
#endif
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryFile>
#ifdef VERSALUME_REMOTE
#include <QTcpServer>
#endif

#include <cmath>
#include <cstdio>

namespace versalume {

namespace {

// Counted in code points, not UTF-16 units: selftest_excerpt keeps at most this many before it
// appends the ellipsis.
const int EXCERPT_LENGTH = 60;
// The font warning appears only below this count, so exactly 10 families pass without a warning.
const int FEW_FONTS = 10;

// The label is decoded as UTF-8 and joined to the value with no separator, so the spaces inside
// each label are what line up the colons in the report.
QString field(const char* label, const QString& value)
{
    return QString::fromUtf8(label) + value;
}

// Sends the UTF-8 bytes straight to stdout with fwrite, not through a Qt stream, and ends each
// call with exactly one newline.
void print(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed line by line, so a crash further on still leaves what was found.
    std::fflush(stdout);
}

// Prints each line in order. An empty list prints nothing, which is how the settings warning stays
// out of the report when saving works.
void print(const QStringList& lines)
{
    for (const QString& line : lines)
        print(line);
}

// Copies each screen Qt reports, in Qt's order, into plain SelftestScreen records, so the report
// functions never touch QScreen. A QGuiApplication must already exist.
QList<SelftestScreen> qt_screens()
{
    QList<SelftestScreen> result;
    for (const QScreen* screen : QGuiApplication::screens())
        result.append({screen->name(), screen->geometry(), screen->devicePixelRatio()});
    return result;
}

} // namespace

QString selftest_pad(const QString& text, int width)
{
    // Counting code points makes a character outside the BMP count once. For example, a
    // 6-character name padded to 18 gets 12 spaces.
    const auto length = static_cast<int>(text.toUcs4().size());
    // Text that is already at or past the width is returned whole, never cut.
    return length >= width ? text : text + QString(width - length, QLatin1Char(' '));
}

QStringList selftest_head_lines(const QString& base_dir, const QString& db_path,
                                const QString& icon_path, const QString& stats,
                                const QList<Translation>& translations)
{
    // The banner and the four installation facts always come first. An empty icon path is shown as
    // "(none found)" rather than as a blank value.
    QStringList lines{
        "Versalume self-test",
        field("  base folder   : ", base_dir),
        field("  database      : ", db_path),
        field("  icon          : ", icon_path.isEmpty() ? QStringLiteral("(none found)") : icon_path),
        field("  index         : ", stats),
    };
    // One line per translation, in the order the library gives them. The code is padded to 16 code
    // points so that the names after it line up.
    for (const Translation& t : translations)
        lines.append(field("  translation   : ",
                           QString("%1 %2 (%3)").arg(selftest_pad(t.code, 16), t.name, t.lang)));
    return lines;
}

bool selftest_passed(const QString& reference, const QString& primary)
{
    // Both conditions must hold. "Ioan 3:16" with text passes. "Ioan 3:1" fails, and so does any
    // reference whose primary text is empty.
    return !primary.isEmpty() && reference.endsWith(QStringLiteral("3:16"));
}

QString selftest_excerpt(const QString& text)
{
    // The top line is printed even when there is no text, so an empty projection shows this marker
    // instead of a bare label.
    if (text.isEmpty())
        return QStringLiteral("(empty)");
    // Counted in code points, so a letter outside the BMP is never split.
    const QList<uint> points = text.toUcs4().mid(0, EXCERPT_LENGTH);
    // The QList<uint> buffer is read as char32_t, which has the same width. The ellipsis is added
    // even when the text is shorter than 60, so "Pentru" becomes "Pentru…".
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size())
        + QString::fromUtf8("…");
}

QStringList selftest_projection_lines(const QString& reference, const QString& primary,
                                      const QString& secondary)
{
    // The reference and the top line are always reported.
    QStringList lines{
        field("  projected     : ", reference),
        field("  top line      : ", selftest_excerpt(primary)),
    };
    // A projection with a single translation gives two lines. A bottom line is added only when
    // there is secondary text.
    if (!secondary.isEmpty())
        lines.append(field("  bottom line   : ", selftest_excerpt(secondary)));
    return lines;
}

QString selftest_window_line(QSize floor)
{
    // A floor of 900 by 600, for example, prints "  smallest window: 900 x 600".
    return QString("  smallest window: %1 x %2").arg(floor.width()).arg(floor.height());
}

QStringList selftest_font_lines(int families)
{
    QStringList lines{QString("  fonts available: %1").arg(families)};
    // With 9 families, for example, the count line is followed by the warning line.
    if (families < FEW_FONTS)
        lines.append(QString::fromUtf8("     ! almost no fonts — text metrics will be wrong"));
    return lines;
}

bool selftest_is_scaled(double ratio)
{
    // A tolerance of 0.01 on either side of 1.0: a ratio of 1.005 counts as unscaled, while 1.25
    // counts as scaled.
    return std::fabs(ratio - 1.0) >= 0.01;
}

QString selftest_scaling_note(double ratio)
{
    // The empty result fills the screen line's last placeholder with nothing, so unscaled screens
    // get no note.
    if (!selftest_is_scaled(ratio))
        return QString();
    // nearbyint follows the default rounding mode: halves go to the even number.
    const auto percent = static_cast<long long>(std::nearbyint(ratio * 100.0));
    return QString("  (Windows scaling %1%)").arg(percent);
}

QStringList selftest_screen_lines(const QList<SelftestScreen>& screens, QSize floor)
{
    QStringList lines{QString("  screens       : %1").arg(screens.size())};
    QList<int> too_small;
    QList<int> scaled;
    for (int i = 0; i < screens.size(); ++i) {
        const SelftestScreen& s = screens[i];
        const QRect& g = s.geometry;
        // The multi-argument arg fills all seven placeholders in one pass, so a screen name
        // containing "%" is never substituted a second time. Screens are numbered from 1.
        lines.append(QString("     %1. %2 %3x%4 at %5,%6%7")
                         .arg(QString::number(i + 1), selftest_pad(s.name, 18),
                              QString::number(g.width()), QString::number(g.height()),
                              QString::number(g.x()), QString::number(g.y()),
                              selftest_scaling_note(s.ratio)));
        // A screen is flagged when either side is below the floor. For example, 1280x720 against a
        // floor of 900x800 is flagged because of its height.
        if (g.width() < floor.width() || g.height() < floor.height())
            too_small.append(i + 1);
        if (selftest_is_scaled(s.ratio))
            scaled.append(i + 1);
    }
    // Fewer than two also covers a report with no screens at all.
    if (screens.size() < 2)
        lines.append(QString::fromUtf8("     ! only one screen — the projector output will share it"));
    // All warnings come after the per-screen lines: size warnings first, then scaling warnings,
    // each in screen order.
    for (int n : too_small)
        lines.append(QString("     ! screen %1 is smaller than the control window needs").arg(n));
    for (int n : scaled)
        lines.append(QString("     ! screen %1 uses display scaling, which makes every target "
                             "bigger and the window's minimum larger with it")
                         .arg(n));
    return lines;
}

QStringList selftest_settings_lines(const QString& settings_path, bool writable)
{
    if (writable)
        return {};
    // The path is shown with native separators, so Windows users see backslashes.
    return {QString::fromUtf8("     ! settings cannot be saved to %1 — changes last only until the "
                              "program closes; copy the program folder somewhere writable")
                .arg(QDir::toNativeSeparators(settings_path))};
}

bool selftest_settings_writable(const QString& settings_path)
{
    const QFileInfo info(settings_path);
    if (info.exists()) {
        QFile file(settings_path);
        // Append keeps the file's contents, whereas WriteOnly alone would truncate them. A
        // directory at the path counts as not writable.
        return info.isFile() && file.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    // Tried rather than read from the folder's permissions, which do not tell
    // the whole story on Windows (Program Files, folder rights).
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.versalume-XXXXXX"));
    // The probe file is removed automatically when probe goes out of scope, so the check leaves
    // nothing behind in the folder.
    return probe.open();
}

QStringList selftest_remote_lines(bool enabled, const SelftestPort& port, const QString& first_url)
{
    const char* label = "  remote        : ";
    // Nothing about the port is reported while the remote is off.
    if (!enabled)
        return {field(label, QStringLiteral("off (enable it in Settings)"))};
    if (port.opened) {
        // Without a network address the line says so instead of showing an empty URL.
        return {field(label, QString::fromUtf8("port %1 free  ·  %2")
                                 .arg(port.port)
                                 .arg(first_url.isEmpty() ? QStringLiteral("no network address")
                                                          : first_url))};
    }
    // Port in use is reported apart from other failures because its remedy is to choose another
    // port.
    if (port.in_use) {
        return {field(label, QStringLiteral("port %1 is in use").arg(port.port)),
                QString::fromUtf8("     ! another program holds port %1 (this one, if it is "
                                  "running) — the remote cannot start; choose another port in "
                                  "Settings")
                    .arg(port.port)};
    }
    // Any other failure falls through to here and quotes the system's error text.
    return {field(label, QStringLiteral("port %1 cannot be opened").arg(port.port)),
            QString::fromUtf8("     ! %1 — the remote cannot start").arg(port.error)};
}

QString selftest_ndi_line(bool enabled, const QString& status)
{
    // The sender's status is shown only when NDI is enabled.
    return field("  ndi           : ", enabled ? status : QStringLiteral("off (enable it in Settings)"));
}

QString selftest_result_line(bool passed)
{
    return field("  result        : ", passed ? QStringLiteral("OK") : QStringLiteral("FAILED"));
}

namespace {

#ifdef VERSALUME_REMOTE
// The remote's port taken and let go at once, as the program would take it
// on every address; nothing is checked while the remote is off.
SelftestPort remote_port_check(const Settings& settings)
{
    // The port is filled in even when the remote is off, but the remote line does not use it in
    // that case.
    SelftestPort result;
    result.port = RemoteLink::configured_port(settings);
    if (!settings.remote_enabled())
        return result;
    QTcpServer probe;
    // QHostAddress::Any binds every address, as the running remote would.
    result.opened = probe.listen(QHostAddress::Any, result.port);
    if (!result.opened) {
        // AddressInUseError is the one error the report explains with its own advice.
        result.in_use = probe.serverError() == QAbstractSocket::AddressInUseError;
        result.error = probe.errorString();
    }
    // Releasing the port at once means the check never keeps it from the real remote or from
    // another program.
    probe.close();
    return result;
}
#endif

} // namespace

// Report order: installation facts, settings, projection, window, fonts, screens, remote, NDI, and
// finally the result. The exit code depends only on the projection.
int _selftest(Library& library, Settings& settings)
{
    print(selftest_head_lines(_base_dir(), _db_path(), _icon_path(), library.stats(),
                              library.translations()));
    // This runs before any window exists, so the warning is printed even if a later step crashes.
    print(selftest_settings_lines(settings.path(), selftest_settings_writable(settings.path())));

    // Ioan 3:16 through the session and the same outputs the operator's
    // projection uses, none of them put on a display.
    ProjectionSession session(library, settings);
    // Set to never show on screen, the output still receives slides. value(0) gives a default
    // ScreenConfig when no screens are configured.
    OutputWindow screen;
    screen.setAttribute(Qt::WA_DontShowOnScreen, true);
    screen.set_config(settings.screens().value(0));
    // The NDI sender and stream are always built so that the sender's status can be reported. The
    // stream receives slides only when NDI is enabled.
    NdiSender sender(settings);
    NdiOutput stream(sender);
    stream.set_config(stream_config(settings));
    const auto [ndi_width, ndi_height] = stream_size(settings);
    stream.set_size(QSize(ndi_width, ndi_height));
    QList<OutputSink*> sinks{&screen};
    if (settings.ndi_enabled())
        sinks.append(&stream);
    session.set_sinks(sinks);
    // Book 43 is John (Ioan) in the book table, so this selects John 3:16, the reference
    // selftest_passed looks for.
    session.select(43, 3, 16);
    session.project();

    // The pass is judged on the slide the output actually received, not on the session's own
    // state.
    const Slide slide = screen.slide();
    const bool passed = selftest_passed(slide.reference, slide.primary());
    print(selftest_projection_lines(slide.reference, slide.primary(), slide.secondary()));

    // The control window laid out completely for its floor size, never put
    // on a display and never started: it takes no screen.
    ControlWindow window(library, settings);
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    // Showing the window and processing events completes its layout, so minimumSizeHint reflects
    // the real widgets.
    window.show();
    QApplication::processEvents();
    // The same floor is used for the window line and for the screen size checks.
    const QSize floor = window.minimumSizeHint();
    print(selftest_window_line(floor));
    print(selftest_font_lines(static_cast<int>(QFontDatabase::families().size())));
    print(selftest_screen_lines(qt_screens(), floor));
#ifdef VERSALUME_REMOTE
    // value(0) yields an empty string when there is no network address, which the remote line
    // reports as "no network address".
    print(selftest_remote_lines(settings.remote_enabled(), remote_port_check(settings),
                                remote_addresses(RemoteLink::configured_port(settings)).value(0)));
#else
    print(QStringList{field("  remote        : ", QStringLiteral("not in this build"))});
#endif
    print(selftest_ndi_line(settings.ndi_enabled(), sender.status()));

    // Closing saves the window's geometry as the program's close does.
    window.close();
    // Released only after the window has closed and every line has been printed.
    session.release();
    print(selftest_result_line(passed));
    // 0 for a projected John 3:16, 1 otherwise.
    return passed ? 0 : 1;
}

} // namespace versalume
