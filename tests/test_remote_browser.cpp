// The remote's pages in a real browser against the running program: headless
// Chromium loads /stage and / from it, a projection is made through the API,
// and the stage page shows the live verse (read from its DOM); the remote
// page's buttons drive the program once the PIN is given. With SHOT_DIR set,
// screenshots of both pages at phone and 1920x1080 sizes are saved there.

#include "cdp_client.h"
#include "remote_program.h"

#include <QtTest>

using namespace versalume;
using namespace versalume::remote_test;

namespace {

// The program is started with this PIN; it is typed into the page's dialog and passed to http()
// for API calls.
const QByteArray PIN = "246810";

// Returns JavaScript source, not a value; browser.eval or wait_until evaluates it in the page.
QString js_text(const char* id)
{
    return QStringLiteral("document.getElementById('%1').textContent").arg(id);
}

// Makes a JavaScript string literal by serializing a one-element JSON array and stripping the
// brackets, so quotes, backslashes and non-ASCII text are escaped: ab"c becomes ["ab\"c"] and then
// "ab\"c".
QString js_quote(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

// QtTest runs private slots in declaration order against one browser and one program, so each slot
// starts from the state the previous one left, such as Ioan 3:16 being live when the remote page
// slot begins.
class TestRemoteBrowser : public QObject {
    Q_OBJECT

private:
    Chromium browser;
    RunningProgram program;
    QNetworkAccessManager net;
    QString base;
    // Read once at construction; when it is empty, shot() saves nothing.
    QString shots = QString::fromLocal8Bit(qgetenv("SHOT_DIR"));

    // A failing QVERIFY here returns only from this helper, not from the slot that called it.
    void shot(const QString& name)
    {
        if (!shots.isEmpty())
            QVERIFY(browser.screenshot(shots + "/" + name));
    }

private slots:
    // Each start returns an empty string on success or a failure message. The plan has three
    // lines; the middle one, "zzz 9", cannot be parsed and later shows as a disabled item.
    void initTestCase()
    {
        QString failure = browser.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        failure = program.start(VERSALUME_EXE, PIN, "ro", "Psalmii 23:1-3\nzzz 9\nIoan 3:16\n");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The port is known only after the program has started, so the base URL is built here.
        base = QStringLiteral("http://127.0.0.1:%1").arg(program.port());
    }

    void stage_shows_the_live_verse()
    {
        QVERIFY(browser.open(base + "/stage", 1920, 1080, false));
        // A non-empty clock means the page's script is running before the projection is made.
        QVERIFY(browser.wait_until(js_text("clock") + " !== ''"));
        // The projection is made through the API, not through the page, so the stage must follow a
        // change it did not cause.
        const HttpAnswer projected = http(net, "POST", program.port(), "/api/project",
                                          R"({"ref": "ioan 3 16"})", PIN);
        QCOMPARE(projected.status, 200);
        // The expected texts come from the same fixtures the program uses; book 43, chapter 3,
        // verse 16, with the English text shown as the second line.
        const QString ro = fixture::default_fixture_text(fixture::DEFAULT_FIXTURE_RO, 43, 3, 16);
        const QString en = fixture::default_fixture_text(fixture::DEFAULT_FIXTURE_EN, 43, 3, 16);
        // js_quote lets verse text with diacritics or quotes be compared inside the page.
        QVERIFY(browser.wait_until(js_text("live-text") + " === " + js_quote(ro)));
        QCOMPARE(browser.eval(js_text("live-label")).toString(), QString("Ioan 3:16"));
        QCOMPARE(browser.eval(js_text("live-text2")).toString(), en);
        // What comes next, smaller.
        QCOMPARE(browser.eval(js_text("next-label")).toString(), QString("Ioan 3:17"));
        // Computed font sizes are strings such as "48px", so the unit is removed before comparing
        // them as numbers.
        QVERIFY(browser.eval("getComputedStyle(document.getElementById('next-text')).fontSize")
                    .toString().remove("px").toDouble()
                < browser.eval("getComputedStyle(document.getElementById('live-text')).fontSize")
                      .toString().remove("px").toDouble());
        // Dark.
        QCOMPARE(browser.eval("getComputedStyle(document.body).backgroundColor").toString(),
                 QString("rgb(0, 0, 0)"));
        shot("remote-stage-1920x1080.png");
        // A fresh page load starts empty, so the wait is repeated at phone size before the
        // screenshot.
        QVERIFY(browser.open(base + "/stage", 412, 915, true));
        QVERIFY(browser.wait_until(js_text("live-text") + " === " + js_quote(ro)));
        shot("remote-stage-phone.png");
    }

    void remote_page_drives_the_program()
    {
        QVERIFY(browser.open(base + "/", 412, 915, true));
        QVERIFY(browser.wait_until(js_text("live-label") + " === 'Ioan 3:16'"));
        // The interface language of the program.
        QCOMPARE(browser.eval(js_text("project")).toString(), QString("PROIECTEAZĂ"));
        // Next without a PIN first opens the PIN dialog; once the PIN is given, the step is
        // carried out and verse 17 goes live.
        browser.eval("document.getElementById('next').click()");
        QVERIFY(browser.wait_until("document.getElementById('pin-dialog').open"));
        browser.eval(QString("document.getElementById('pin').value = '%1'; "
                             "document.getElementById('pin-ok').click()").arg(QString(PIN)));
        QVERIFY(browser.wait_until(js_text("live-label") + " === 'Ioan 3:17'"));
        // The API confirms the step reached the program, not only the page.
        QCOMPARE(http(net, "GET", program.port(), "/api/state").json.value("live").toObject()
                     .value("verse").toInt(), 17);
        // Typing selects through the program's parser; Enter projects.
        browser.eval("const s = document.getElementById('search'); s.value = 'ps 23 1'; "
                     "s.dispatchEvent(new Event('input'))");
        // Setting value from script fires no event, so input is dispatched by hand; the selection
        // shows as ready, not live.
        QVERIFY(browser.wait_until(js_text("ready-label") + " === 'Psalmii 23:1'"));
        shot("remote-phone.png");
        // requestSubmit runs the form's submit handlers, which form.submit() would skip.
        browser.eval("document.getElementById('search-form').requestSubmit()");
        QVERIFY(browser.wait_until(js_text("live-label") + " === 'Psalmii 23:1'"));
        browser.eval("document.getElementById('release').click()");
        // The release is checked through the API, polling until live is null in the state.
        QVERIFY(wait_for([&] {
            return http(net, "GET", program.port(), "/api/state").json.value("live").isNull();
        }));
        QVERIFY(browser.open(base + "/", 1920, 1080, false));
        // The ready selection survives the release and shows on a newly opened page.
        QVERIFY(browser.wait_until(js_text("ready-label") + " === 'Psalmii 23:1'"));
        shot("remote-1920x1080.png");
    }

    void plan_items_are_tapped_and_projected()
    {
        QVERIFY(browser.open(base + "/", 412, 915, true));
        const QString items = "document.querySelectorAll('#plan-items .plan-item')";
        // One item for each plan line, the unreadable line included.
        QVERIFY(browser.wait_until(items + ".length === 3"));
        QVERIFY(!browser.eval("document.getElementById('plan').hidden").toBool());
        QCOMPARE(browser.eval(items + "[0].textContent").toString(), QString("Psalmii 23:1-3"));
        QCOMPARE(browser.eval(items + "[1].disabled").toBool(), true);   // the unread line
        // Big enough for a thumb.
        QVERIFY(browser.eval(items + "[0].getBoundingClientRect().height").toDouble() >= 48);

        // A tap makes it ready, marked as the plan's current item.
        browser.eval(items + "[0].click()");
        // The page may already hold the PIN from an earlier page, so the dialog is only answered
        // if it opens within the short wait.
        if (browser.wait_until("document.getElementById('pin-dialog').open", 1000))
            browser.eval(QString("document.getElementById('pin').value = '%1'; "
                                 "document.getElementById('pin-ok').click()").arg(QString(PIN)));
        QVERIFY(browser.wait_until(js_text("ready-label") + " === 'Psalmii 23:1-3'"));
        // The tapped row is marked current, and row 2, not the unread row 1, is marked as coming.
        QVERIFY(browser.wait_until(items + "[0].classList.contains('current')"));
        QVERIFY(browser.wait_until(items + "[2].classList.contains('coming')"));
        shot("remote-plan-phone.png");
        // PROJECT puts the passage on; the stage shows it whole, and the plan's
        // next reading as what comes next.
        browser.eval("document.getElementById('project').click()");
        QVERIFY(browser.wait_until(js_text("live-label") + " === 'Psalmii 23:1-3'"));
        // Book 19 is the plan's first reading, Psalmii 23.
        const auto ro = [](int verse) {
            return fixture::default_fixture_text(fixture::DEFAULT_FIXTURE_RO, 19, 23, verse);
        };
        QVERIFY(browser.open(base + "/stage", 1920, 1080, false));
        QVERIFY(browser.wait_until(js_text("live-label") + " === 'Psalmii 23:1-3'"));
        // The passage's three verses are joined with single spaces.
        QCOMPARE(browser.eval(js_text("live-text")).toString(), ro(1) + " " + ro(2) + " " + ro(3));
        // What comes next on the stage is the plan's next reading, not Psalmii 23:4.
        QCOMPARE(browser.eval(js_text("next-label")).toString(), QString("Ioan 3:16"));
        shot("remote-stage-passage-1920x1080.png");

        // The plan's Next button projects the next reading, past the unread line.
        QVERIFY(browser.open(base + "/", 1920, 1080, false));
        QVERIFY(browser.wait_until(items + ".length === 3"));
        // Next skips the disabled row 1 to reach Ioan 3:16; with row 2 being the last, the button
        // then becomes disabled.
        browser.eval("document.getElementById('plan-next').click()");
        QVERIFY(browser.wait_until(js_text("live-label") + " === 'Ioan 3:16'"));
        QVERIFY(browser.wait_until(items + "[2].classList.contains('current')"));
        QVERIFY(browser.eval("document.getElementById('plan-next').disabled").toBool());
        shot("remote-plan-1920x1080.png");
    }

    // The program and the browser are stopped in the reverse of their start order.
    void cleanupTestCase()
    {
        program.stop();
        browser.stop();
    }
};

QTEST_GUILESS_MAIN(TestRemoteBrowser)
#include "test_remote_browser.moc"
