#pragma once

// What several benchmarks share: three 1920x1080 offscreen screens (the
// control window and two outputs) with the test tree's fake NDI runtime, and
// the timing of a piece of work.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace versalume::bench {

// Call before the QApplication is made. The screens' description is written
// into tmp, which must outlive the application.
inline void use_three_screens(const QTemporaryDir& tmp, const char* argv0)
{
    const QString screens = tmp.filePath(QStringLiteral("screens.json"));
    QFile json(screens);
    if (!json.open(QIODevice::WriteOnly))
        return;
    QByteArray list;
    for (int i = 0; i < 3; ++i)
        list += QByteArray(i ? "," : "") + "{\"name\":\"S" + QByteArray::number(i) + "\",\"x\":"
            + QByteArray::number(1920 * i)
            + ",\"y\":0,\"width\":1920,\"height\":1080,\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}";
    json.write("{\"synchronousWindowSystemEvents\": false, \"windowFrameMargins\": false, \"screens\": [" + list + "]}");
    json.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("NDI_RUNTIME_DIR_V6"))
        qputenv("NDI_RUNTIME_DIR_V6",
                QFileInfo(QString::fromLocal8Bit(argv0)).dir().filePath(QStringLiteral("../tests/fake_ndi")).toLocal8Bit());
}

// `runs` timings of fn in milliseconds, after one warm-up run (font caches,
// glyph rasterising).
inline std::vector<double> timings(int runs, const std::function<void()>& fn)
{
    fn();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace versalume::bench
