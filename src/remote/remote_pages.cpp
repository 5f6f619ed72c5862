/*
 * Serves the remote's web pages from compiled-in resources. find_page looks a request path up in a
 * fixed table. render_page reads the resource and, for HTML pages, fills the {{lang}} and
 * {{strings}} placeholders. page_strings builds the strings object from two sources: the control
 * surface's translation table for shared words, and a local table for words only the pages use.
 * The language is narrowed to "en" or "ro".
 */
#include "remote_pages.h"

#include "i18n.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace versalume {

// Anything not listed is blocked. script-src 'self' keeps inline scripts from running, which is
// why the strings reach the pages as a JSON data block that scripts read.
const char* const PAGE_SECURITY_POLICY =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self' ws: wss:; "
    "img-src 'self' data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

namespace {

// Paths match whole and case-sensitively; a path such as "/remote.html" finds nothing.
const PageAsset PAGES[] = {
    {"/", ":/remote/remote.html", "text/html; charset=utf-8", true},
    {"/stage", ":/remote/stage.html", "text/html; charset=utf-8", true},
    {"/common.js", ":/remote/common.js", "text/javascript; charset=utf-8", false},
    {"/remote.js", ":/remote/remote.js", "text/javascript; charset=utf-8", false},
    {"/stage.js", ":/remote/stage.js", "text/javascript; charset=utf-8", false},
    {"/remote.css", ":/remote/remote.css", "text/css; charset=utf-8", false},
    {"/stage.css", ":/remote/stage.css", "text/css; charset=utf-8", false},
};

// Words the control surface has: taken from its own table.
const char* const SHARED_KEYS[] = {"project", "release", "prev", "next", "ready", "live",
                                   "nothing", "no_results", "plan", "plan_next", "plan_unread"};

// Words only the pages use.
const QHash<QString, QHash<QString, QString>> PAGE_STRINGS = {
    {"ro", {
        {"pin_title", QStringLiteral(u"PIN-ul telecomenzii")},
        {"pin_hint", QStringLiteral(u"Cele 6 cifre din Setări › Telecomandă")},
        {"pin_ok", QStringLiteral(u"Conectează")},
        {"wrong_pin", QStringLiteral(u"PIN greșit")},
        {"locked", QStringLiteral(u"Prea multe încercări. Așteptați un minut.")},
        {"offline", QStringLiteral(u"Fără legătură cu programul…")},
        {"search", QStringLiteral(u"ioan 3 16 · ps 23 · 1 cor 13 4-7")},
        {"coming", QStringLiteral(u"URMEAZĂ")},
        {"plan_changed", QStringLiteral(u"Planul s-a schimbat; alegeți din nou.")},
    }},
    {"en", {
        {"pin_title", QStringLiteral(u"Remote PIN")},
        {"pin_hint", QStringLiteral(u"The 6 digits in Settings › Remote")},
        {"pin_ok", QStringLiteral(u"Connect")},
        {"wrong_pin", QStringLiteral(u"Wrong PIN")},
        {"locked", QStringLiteral(u"Too many tries. Wait a minute.")},
        {"offline", QStringLiteral(u"No connection to the program…")},
        {"search", QStringLiteral(u"john 3 16 · ps 23 · 1 cor 13 4-7")},
        {"coming", QStringLiteral(u"NEXT")},
        {"plan_changed", QStringLiteral(u"The plan has changed; pick again.")},
    }},
};

// The same fallback as the control surface: Romanian but for "en".
QString page_lang(const QString& lang)
{
    // Any other code, including an empty one, gives "ro".
    return lang == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("ro");
}

} // namespace

std::optional<PageAsset> find_page(const QString& path)
{
    for (const PageAsset& page : PAGES) {
        if (path == QLatin1String(page.path))
            return page;
    }
    return std::nullopt;
}

QByteArray page_strings(const QString& lang)
{
    const QString code = page_lang(lang);
    QJsonObject strings;
    for (const char* key : SHARED_KEYS)
        strings.insert(key, tr(code, key));
    // The code is always "en" or "ro", and both are in PAGE_STRINGS.
    const auto& own = PAGE_STRINGS[code];
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        strings.insert(it.key(), it.value());
    return QJsonDocument(strings).toJson(QJsonDocument::Compact);
}

QByteArray render_page(const PageAsset& page, const QString& lang)
{
    QFile file(QString::fromLatin1(page.resource));
    // A resource that cannot be opened gives empty bytes, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // Scripts and styles are sent unchanged.
    if (!page.html)
        return bytes;
    // "</" cannot end the data block early once escaped.
    QByteArray strings = page_strings(lang);
    strings.replace("</", "<\\/");
    // The language is filled in before the strings, so a "{{lang}}" inside a string value stays as
    // written.
    bytes.replace("{{lang}}", page_lang(lang).toLatin1());
    bytes.replace("{{strings}}", strings);
    return bytes;
}

} // namespace versalume
