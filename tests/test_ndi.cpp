// The NDI sender end to end against the fake runtime (tests/fake_ndi), which
// is found through NDI_RUNTIME_DIR_V6 and records what it receives.

#include "ndi_out.h"
#include "settings.h"

#include "fake_ndi.h"

#include <QDir>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <vector>

#include <cstring>
#include <memory>

using namespace versalume;

namespace {

// The fake runtime's file name, as the loader looks for it on this system.
#ifdef Q_OS_WIN
const QString RUNTIME_FILE = "Processing.NDI.Lib.x64.dll";
#else
const QString RUNTIME_FILE = "libndi.so.6";
#endif

uint32_t pack(const char* four)
{
    return uint32_t(uint8_t(four[0])) | uint32_t(uint8_t(four[1])) << 8
        | uint32_t(uint8_t(four[2])) << 16 | uint32_t(uint8_t(four[3])) << 24;
}

// The fake's checksum of n repetitions of one 4-byte pixel.
uint64_t checksum_of_solid(const uint8_t px[4], size_t pixels)
{
    std::vector<uint8_t> bytes(pixels * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = px[i % 4];
    return fake_ndi_checksum(bytes.data(), bytes.size());
}

QImage solid(int w, int h, const QColor& c,
             QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage img(w, h, format);
    img.fill(c);
    return img;
}

} // namespace

class TestNdi : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<NdiSender> m_ndi;
    FakeNdiState* m_fake = nullptr;

    void enable(int fps = 30, const QString& background = "projector")
    {
        m_settings->set("ndi/enabled", true);
        m_settings->set("ndi/fps", fps);
        m_settings->set("ndi/background", background);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("NDI_RUNTIME_DIR_V6"),
                 "run through ctest, which points NDI_RUNTIME_DIR_V6 at the fake runtime");
        QVERIFY(NdiSender::available());
        // The same file the sender loaded: the loader hands back the same
        // instance, so its records are the ones the sender filled.
        QLibrary lib(QDir(qEnvironmentVariable("NDI_RUNTIME_DIR_V6")).filePath(RUNTIME_FILE));
        auto state = reinterpret_cast<FakeNdiStateFn>(lib.resolve("fake_ndi_state"));
        QVERIFY2(state, "the runtime found is not the fake");
        m_fake = state();
    }

    void init()
    {
        std::memset(m_fake, 0, sizeof *m_fake);
        QVERIFY(m_dir.isValid());
        QFile::remove(m_dir.filePath("halvern.ini"));
        m_settings = std::make_unique<Settings>(m_dir.filePath("halvern.ini"));
        m_ndi = std::make_unique<NdiSender>(*m_settings);
    }

    void cleanup()
    {
        m_ndi.reset();
        // Destroying the sender object destroys the runtime's sender.
        QCOMPARE(m_fake->live_senders, 0);
        m_settings.reset();
    }

    void interface_name_is_file_and_version()
    {
        QCOMPARE(NdiSender::interface_name(), RUNTIME_FILE + " 6.0-fake");
    }

    void disabled_creates_nothing()
    {
        QCOMPARE(m_ndi->status(), QString("disabled"));
        QCOMPARE(m_ndi->start(), QString("disabled"));
        QCOMPARE(m_ndi->restart(), QString("disabled"));
        QCOMPARE(m_fake->initialize_calls, 0);
        QCOMPARE(m_fake->create_calls, 0);
        QVERIFY(!m_ndi->pacing());
    }

    void running_status_and_source_name_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("status");
        QTest::newRow("default") << "Versalume" << "projector" << "Versalume"
                                 << "Versalume @ 30fps (" + RUNTIME_FILE + " 6.0-fake)";
        QTest::newRow("empty name") << "" << "" << "Versalume"
                                    << "Versalume @ 30fps (" + RUNTIME_FILE + " 6.0-fake)";
        QTest::newRow("transparent") << "Sala mare" << "transparent" << "Sala mare"
                                     << "Sala mare @ 30fps (" + RUNTIME_FILE + " 6.0-fake)  ·  alpha";
        QTest::newRow("custom") << "Foaier" << "custom" << "Foaier"
                                << "Foaier @ 30fps (" + RUNTIME_FILE + " 6.0-fake)";
    }
    void running_status_and_source_name()
    {
        QFETCH(QString, name);
        QFETCH(QString, background);
        QFETCH(QString, published);
        QFETCH(QString, status);
        enable(30, background);
        m_settings->set("ndi/name", name);
        QCOMPARE(m_ndi->restart(), status);
        QCOMPARE(m_ndi->status(), status);
        QCOMPARE(QString::fromUtf8(m_fake->name), published);
        QVERIFY(m_fake->groups_null);
        QVERIFY(!m_fake->clock_video);
        QVERIFY(!m_fake->clock_audio);
        QCOMPARE(m_ndi->transparent(), background == "transparent");
    }

    void interval_from_fps_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("interval");
        QTest::newRow("0") << 0 << 1 << 1000;
        QTest::newRow("1") << 1 << 1 << 1000;
        QTest::newRow("25") << 25 << 25 << 40;
        QTest::newRow("30") << 30 << 30 << 33;
        QTest::newRow("60") << 60 << 60 << 16;
        QTest::newRow("75") << 75 << 60 << 16;
    }
    void interval_from_fps()
    {
        QFETCH(int, fps);
        QFETCH(int, used);
        QFETCH(int, interval);
        enable(fps);
        QVERIFY(m_ndi->restart().contains(QString(" @ %1fps (").arg(used)));
        QVERIFY(m_ndi->pacing());
        QCOMPARE(m_ndi->interval(), interval);
        m_ndi->set_frame(solid(1920, 1080, Qt::black));
        m_ndi->_tick();
        QCOMPARE(m_fake->frame_rate_n, used);
        QCOMPARE(m_fake->frame_rate_d, 1);
    }

    // A frame goes out as declared: size, stride, progressive, synthesised
    // timecode, and BGRA only when the background is transparent.
    void frame_declaration_data()
    {
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("fourcc");
        QTest::newRow("transparent") << "transparent" << "BGRA";
        QTest::newRow("projector") << "projector" << "BGRX";
        QTest::newRow("custom") << "custom" << "BGRX";
    }
    void frame_declaration()
    {
        QFETCH(QString, background);
        QFETCH(QString, fourcc);
        enable(1, background);
        m_ndi->restart();
        m_ndi->set_frame(solid(1920, 1080, QColor(10, 20, 30)));
        // A new picture goes out at once, the next copy a second later.
        QTRY_COMPARE(m_fake->sends, 1);
        QCOMPARE(m_fake->fourcc, pack(fourcc.toLatin1().constData()));
        QCOMPARE(m_fake->xres, 1920);
        QCOMPARE(m_fake->yres, 1080);
        QCOMPARE(m_fake->stride, 1920 * 4);
        QCOMPARE(m_fake->frame_format_type, 1);
        QCOMPARE(m_fake->aspect, 0.0f);
        QCOMPARE(m_fake->timecode, INT64_MAX);
        QVERIFY(m_fake->metadata_null);
        const uint8_t px[4] = {30, 20, 10, 255};
        QCOMPARE(m_fake->checksum, checksum_of_solid(px, 1920 * 1080));
    }

    // 960x600 becomes 1920x1080, aspect ignored; premultiplied alpha turns
    // into straight alpha.
    void picture_scaled_and_unpremultiplied()
    {
        enable(1, "transparent");
        m_ndi->restart();
        m_ndi->set_frame(solid(960, 600, QColor(255, 0, 0, 128)));
        QTRY_COMPARE(m_fake->sends, 1);
        QCOMPARE(m_fake->xres, 1920);
        QCOMPARE(m_fake->yres, 1080);
        QCOMPARE(m_fake->stride, 7680);
        const uint8_t* p = m_fake->first_pixel;
        QCOMPARE(int(p[0]), 0);
        QCOMPARE(int(p[1]), 0);
        QVERIFY(p[2] >= 254);
        QCOMPARE(int(p[3]), 128);
        QCOMPARE(m_fake->checksum, checksum_of_solid(p, 1920 * 1080));
    }

    // A step of a fade is blended on the sender thread: white fading in
    // over transparent goes out as white at that alpha, straight, every
    // pixel alike; the sizes are the stream's even when the frames differ.
    void fade_step_blended_by_the_sender()
    {
        enable(1, "transparent");
        m_ndi->restart();
        m_ndi->set_fade(solid(960, 600, Qt::transparent), solid(1920, 1080, Qt::white), 64);
        QTRY_COMPARE(m_fake->sends, 1);
        QCOMPARE(m_fake->xres, 1920);
        QCOMPARE(m_fake->yres, 1080);
        const uint8_t* p = m_fake->first_pixel;
        QCOMPARE(int(p[3]), (255 * 64) >> 8);
        for (int c = 0; c < 3; ++c)
            QVERIFY2(p[c] >= 253, qPrintable(QString::number(p[c])));
        QCOMPARE(m_fake->checksum, checksum_of_solid(p, 1920 * 1080));
        // The next step, then the end: the frame itself.
        m_ndi->set_fade(solid(1920, 1080, Qt::transparent), solid(1920, 1080, Qt::white), 192);
        QTRY_COMPARE(m_fake->sends, 2);
        QCOMPARE(int(m_fake->first_pixel[3]), (255 * 192) >> 8);
        m_ndi->set_frame(solid(1920, 1080, Qt::white));
        QTRY_COMPARE(m_fake->sends, 3);
        const uint8_t white[4] = {255, 255, 255, 255};
        QCOMPARE(m_fake->checksum, checksum_of_solid(white, 1920 * 1080));
    }

    void frames_ignored_while_stopped()
    {
        enable();
        m_ndi->set_frame(solid(1920, 1080, Qt::red));
        m_ndi->restart();
        m_ndi->_tick();
        QCOMPARE(m_fake->sends, 0);
    }

    // The cached frame survives stop: a new start sends it again.
    void cached_frame_survives_stop()
    {
        enable(1);
        m_ndi->restart();
        m_ndi->set_frame(solid(1920, 1080, QColor(1, 2, 3), QImage::Format_ARGB32));
        QTRY_COMPARE(m_fake->sends, 1);
        m_ndi->stop();
        QCOMPARE(m_ndi->status(), QString("disabled"));
        QVERIFY(!m_ndi->pacing());
        QCOMPARE(m_fake->live_senders, 0);
        m_ndi->_tick();
        QCOMPARE(m_fake->sends, 1);
        m_ndi->restart();
        m_ndi->_tick();
        QCOMPARE(m_fake->sends, 2);
        const uint8_t px[4] = {3, 2, 1, 255};
        QCOMPARE(m_fake->checksum, checksum_of_solid(px, 1920 * 1080));
    }

    // The timer sends on its own, one interval after the start.
    void timer_sends_repeatedly()
    {
        enable(60);
        m_ndi->restart();
        m_ndi->set_frame(solid(1920, 1080, Qt::blue));
        QTRY_VERIFY_WITH_TIMEOUT(m_fake->sends >= 3, 5000);
    }

    // A frame of an earlier size is never sent: the status says why and the
    // timer stops, while the sender stays until the next restart.
    void stale_frame_size_is_a_send_error()
    {
        enable(1);
        m_ndi->restart();
        m_ndi->set_frame(solid(1920, 1080, Qt::blue));
        QTRY_COMPARE(m_fake->sends, 1);
        m_settings->set("ndi/width", 1280);
        m_settings->set("ndi/height", 720);
        m_ndi->restart();
        m_ndi->_tick();
        QCOMPARE(m_fake->sends, 1);
        QVERIFY2(m_ndi->status().startsWith("NDI send error: "), qPrintable(m_ndi->status()));
        QVERIFY(!m_ndi->pacing());
        QVERIFY(m_ndi->running());
        // Still caching in the failed state, but sending nothing; the next
        // restart sends.
        m_ndi->set_frame(solid(640, 360, Qt::blue));
        QTest::qWait(100);
        QCOMPARE(m_fake->sends, 1);
        m_ndi->restart();
        m_ndi->_tick();
        QCOMPARE(m_fake->sends, 2);
        QCOMPARE(m_fake->xres, 1280);
        QCOMPARE(m_fake->yres, 720);
    }

    void start_failures_data()
    {
        QTest::addColumn<bool>("fail_init");
        QTest::addColumn<bool>("fail_create");
        QTest::newRow("initialise fails") << true << false;
        QTest::newRow("create fails") << false << true;
    }
    void start_failures()
    {
        QFETCH(bool, fail_init);
        QFETCH(bool, fail_create);
        m_fake->fail_initialize = fail_init;
        m_fake->fail_create = fail_create;
        enable();
        const QString status = m_ndi->restart();
        QVERIFY2(status.startsWith("NDI failed to start: "), qPrintable(status));
        QVERIFY(status.size() > QString("NDI failed to start: ").size());
        QVERIFY(!m_ndi->pacing());
        QVERIFY(!m_ndi->running());
        m_ndi->set_frame(solid(1920, 1080, Qt::red));
        m_ndi->_tick();
        QCOMPARE(m_fake->sends, 0);
        // A failed create gives back what initialise took.
        QCOMPARE(m_fake->destroy_calls, fail_create ? 1 : 0);
        m_fake->fail_initialize = m_fake->fail_create = 0;
        QVERIFY(m_ndi->restart().startsWith("Versalume @ "));
    }

    // Hand-edited sizes never crash and never send a frame of another size
    // than declared: the start refuses them with a reason.
    void hand_edited_sizes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        for (const char* key : {"ndi/width", "ndi/height"}) {
            for (int v : {0, -5, 100000})
                QTest::newRow(qPrintable(QString("%1=%2").arg(key).arg(v))) << QString(key) << v;
        }
    }
    void hand_edited_sizes()
    {
        QFETCH(QString, key);
        QFETCH(int, value);
        enable();
        m_settings->set(key, value);
        QVERIFY2(m_ndi->restart().startsWith("NDI failed to start: "), qPrintable(m_ndi->status()));
        m_ndi->set_frame(solid(960, 600, Qt::red));
        m_ndi->_tick();
        QCOMPARE(m_fake->sends, 0);

        // Edited while running: the picture is not scaled to the new size,
        // the stream goes on at the size it declared.
        m_settings->set(key, key == "ndi/width" ? 1920 : 1080);
        m_settings->set("ndi/fps", 1);
        m_ndi->restart();
        m_ndi->set_frame(solid(960, 600, Qt::red));
        m_settings->set(key, value);
        m_ndi->set_frame(solid(960, 600, Qt::green));
        QTRY_COMPARE(m_fake->sends, 1);
        QCOMPARE(int(m_fake->first_pixel[2]), 255);   // the red one
        QCOMPARE(m_fake->xres, 1920);
        QCOMPARE(m_fake->yres, 1080);
        QCOMPARE(m_fake->stride, 1920 * 4);
    }

    // A send the runtime takes its time over never holds up the caller: with
    // every send stuck inside the runtime, handing over pictures still
    // returns at once (were it to wait, this test would hang). Pictures
    // handed over meanwhile are not queued up: the newest goes out next.
    void stuck_send_never_blocks_the_caller()
    {
        enable(60);
        m_ndi->restart();
        m_fake->hold_sends = 1;
        m_ndi->set_frame(solid(64, 36, QColor(1, 0, 0), QImage::Format_ARGB32));
        QTRY_COMPARE(m_fake->sends_in_progress, 1);
        for (int i = 2; i <= 9; ++i)
            m_ndi->set_frame(solid(64, 36, QColor(i, 0, 0), QImage::Format_ARGB32));
        QCOMPARE(m_fake->sends, 0);
        QVERIFY(m_ndi->pacing());
        m_fake->hold_sends = 0;
        QTRY_VERIFY(m_fake->sends >= 2);
        QCOMPARE(int(m_fake->sent_first_pixels[0][2]), 1);
        QCOMPARE(int(m_fake->sent_first_pixels[1][2]), 9);
        m_ndi->stop();   // joins a sender thread that is sending
        QCOMPARE(m_fake->overlapping_sends, 0);
    }

    // With a runtime costing 8 ms a send at 60 fps, a run of pictures goes
    // out in the order handed over and ends with the last one; no send
    // starts while another is running.
    void slow_runtime_keeps_frames_in_order()
    {
        enable(60);
        m_fake->send_cost_us = 8000;
        m_ndi->restart();
        for (int i = 1; i <= 40; ++i) {
            m_ndi->set_frame(solid(320, 180, QColor(i, 0, 0), QImage::Format_ARGB32));
            QTest::qWait(3);
        }
        QTRY_COMPARE(int(m_fake->first_pixel[2]), 40);
        const int sent = std::min<int>(m_fake->sends, FAKE_NDI_LOG_MAX);
        int last = 0;
        for (int k = 0; k < sent; ++k) {
            const int shown = m_fake->sent_first_pixels[k][2];
            QVERIFY2(shown >= last, qPrintable(QString("frame %1 after %2").arg(shown).arg(last)));
            last = shown;
        }
        QCOMPARE(m_fake->overlapping_sends, 0);
        QCOMPARE(m_fake->wrong_size_frames, 0);
    }

    // Nothing ticks without a picture, and nothing at all once stopped.
    void no_sending_without_a_picture_or_after_stop()
    {
        enable(60);
        m_ndi->restart();
        QTest::qWait(150);
        QCOMPARE(m_fake->sends, 0);
        m_ndi->set_frame(solid(1920, 1080, Qt::blue));
        QTRY_VERIFY(m_fake->sends >= 3);
        m_ndi->stop();
        QVERIFY(!m_ndi->pacing());
        QCOMPARE(m_ndi->interval(), 0);
        QVERIFY(m_ndi->findChildren<QTimer*>().isEmpty());
        const int sent = m_fake->sends;
        QTest::qWait(150);
        QCOMPARE(m_fake->sends, sent);
    }

    void stop_always_disabled()
    {
        enable();
        m_ndi->restart();
        m_ndi->stop();
        m_ndi->stop();
        QCOMPARE(m_ndi->status(), QString("disabled"));
        QCOMPARE(m_fake->send_destroy_calls, 1);
        QCOMPARE(m_fake->destroy_calls, 1);
    }
};

QTEST_MAIN(TestNdi)
#include "test_ndi.moc"
