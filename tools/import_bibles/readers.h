#pragma once

// The Bible formats the importer reads. Each reader fills a BibleBuilder and
// throws ImportError, naming the file and place, on input it cannot take.

#include "bible.h"
#include "text_encoding.h"

#include <QString>

namespace versalume::importer {

enum class Format { Auto, Sword, Osis, Zefania, Usfx, Usfm, Tsv };

// "sword", "osis", "zefania", "usfx", "usfm", "tsv"; Auto for anything else.
Format format_by_name(const QString& name);
QString format_name(Format format);

// What a source is, from its content: an XML root element, a folder or zip
// of USFM files, a tab-separated table, else the name of a SWORD module.
Format detect_format(const QString& source, Encoding encoding = Encoding::Utf8);

// Files are read in the given encoding; SWORD modules say their own.
void read_source(const QString& source, Format format, Encoding encoding, BibleBuilder& out);

void read_osis(const QString& path, Encoding encoding, BibleBuilder& out);
void read_zefania(const QString& path, Encoding encoding, BibleBuilder& out);
void read_usfx(const QString& path, Encoding encoding, BibleBuilder& out);
// A folder, a .zip, or a single .usfm/.sfm file.
void read_usfm(const QString& path, Encoding encoding, BibleBuilder& out);
void read_tsv(const QString& path, Encoding encoding, BibleBuilder& out);
// An installed SWORD module, by its name ("engKJV2006eb").
void read_sword(const QString& module, BibleBuilder& out);
// Whether this build can read SWORD modules.
bool sword_supported();

} // namespace versalume::importer
