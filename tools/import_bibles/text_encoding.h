#pragma once

// The text encodings Bible files come in. Files are read as UTF-8 unless the
// operator names another encoding; text that is not valid in the encoding is
// an error naming the file and line, never replacement characters in the
// database.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace versalume::importer {

enum class Encoding { Utf8, Cp1250, Iso8859_2, Iso8859_16, Cp1252, Latin1 };

// "utf-8", "cp1250" (or "windows-1250"), "iso-8859-2" (or "latin2"),
// "iso-8859-16" (or "latin10"), "cp1252", "iso-8859-1"; nothing for others.
std::optional<Encoding> encoding_by_name(const QString& name);
// The names --encoding takes, for help and messages.
QStringList encoding_names();

// Decodes bytes of a file, the first of which is on first_line. Invalid UTF-8,
// or a byte the encoding leaves undefined, throws ImportError naming the file
// and line, with a hint at --encoding.
QString decode_text(QByteArrayView bytes, Encoding encoding, const QString& path, qint64 first_line = 1);

// The offset of the first byte that is not part of valid UTF-8 (overlong
// forms, surrogates and code points beyond U+10FFFF are invalid), or -1.
qsizetype invalid_utf8_at(QByteArrayView bytes);

} // namespace versalume::importer
