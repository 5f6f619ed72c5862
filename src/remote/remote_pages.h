#pragma once

// The remote's embedded pages: a fixed table from URL path to a compiled-in
// resource. Nothing is ever read from disk, so no URL can reach a file.

#include <QByteArray>
#include <QString>

#include <optional>

namespace versalume {

struct PageAsset {
    const char* path;       // "/", "/stage", "/remote.js"
    const char* resource;   // ":/remote/remote.html"
    const char* type;       // the Content-Type
    bool html;              // carries the language and its strings
};

std::optional<PageAsset> find_page(const QString& path);

// The asset's bytes; an HTML page gets the language code and the strings of
// that language (a JSON data block the scripts read).
QByteArray render_page(const PageAsset& page, const QString& lang);

// The pages load only their own scripts and styles and talk only to this
// server; no other site may frame them.
extern const char* const PAGE_SECURITY_POLICY;

// The pages' strings in lang as a JSON object: the control surface's own
// words where it has them (PROJECT, RELEASE, ...), and the pages' few more.
QByteArray page_strings(const QString& lang);

} // namespace versalume
