/*
 * Turns a file's bytes into a QString: as UTF-8, which is checked byte by byte first, or through a
 * single-byte encoding. In the single-byte path, bytes below 0x80 stay as they are and each byte
 * above is looked up in one of three bands taken from the ENCODINGS row of its encoding. The same
 * table gives the accepted names and aliases for encoding_by_name and the list that encoding_names
 * returns. Every failure throws ImportError with the file and the line of the offending byte,
 * counted from first_line.
 */
#include "text_encoding.h"

#include "bible.h"

#include <algorithm>

namespace versalume::importer {

namespace {

// The upper halves (bytes 0x80 to 0xFF) of the single-byte encodings, from
// the Unicode consortium's mapping tables, in three bands: 0x80-0x9F (control
// codes in the ISO encodings, signs in the Windows ones), 0xA0-0xBF (signs and
// some letters) and 0xC0-0xFF (letters). A band an encoding has no table for
// maps each byte to the same code point, as Latin-1 does; 0 marks a byte the
// encoding leaves undefined.
// Bytes 0x80 to 0x9F.
constexpr char16_t CP1250_C1[32] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
};
// cp1252 has a table only for this band; its other two bands are null in ENCODINGS and so map each
// byte to the same code point.
constexpr char16_t CP1252_C1[32] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,
};
// Bytes 0xA0 to 0xBF.
constexpr char16_t CP1250_SIGNS[32] = {
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
};
constexpr char16_t ISO_8859_2_SIGNS[32] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,
};
constexpr char16_t ISO_8859_16_SIGNS[32] = {
    0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7,
    0x0161, 0x00A9, 0x0218, 0x00AB, 0x0179, 0x00AD, 0x017A, 0x017B,
    0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7,
    0x017E, 0x010D, 0x0219, 0x00BB, 0x0152, 0x0153, 0x0178, 0x017C,
};
// Bytes 0xC0 to 0xFF: cp1250 and iso-8859-2 place the same letters there.
constexpr char16_t CENTRAL_EUROPEAN_LETTERS[64] = {
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// iso-8859-16 is the only encoding here with its own letters band; cp1250 and iso-8859-2 share
// CENTRAL_EUROPEAN_LETTERS.
constexpr char16_t ISO_8859_16_LETTERS[64] = {
    0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0106, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A,
    0x0170, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0118, 0x021A, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x0111, 0x0144, 0x00F2, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x015B,
    0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF,
};

// One row of ENCODINGS: the enum value, its canonical name, one alias accepted on input, and the
// three lookup bands.
struct EncodingName
{
    Encoding encoding;
    const char* name;
    const char* alias;
    // The three bands of the upper half; nullptr: the byte is the code point.
    const char16_t* controls;
    const char16_t* signs;
    const char16_t* letters;
};

// utf-8 must stay the first row: decode_text drops the first name with mid(1) so that its hint
// lists only the other encodings, and encoding_names keeps this order.
constexpr EncodingName ENCODINGS[] = {
    {Encoding::Utf8, "utf-8", "utf8", nullptr, nullptr, nullptr},
    {Encoding::Cp1250, "cp1250", "windows-1250", CP1250_C1, CP1250_SIGNS, CENTRAL_EUROPEAN_LETTERS},
    {Encoding::Iso8859_2, "iso-8859-2", "latin2", nullptr, ISO_8859_2_SIGNS, CENTRAL_EUROPEAN_LETTERS},
    {Encoding::Iso8859_16, "iso-8859-16", "latin10", nullptr, ISO_8859_16_SIGNS, ISO_8859_16_LETTERS},
    {Encoding::Cp1252, "cp1252", "windows-1252", CP1252_C1, nullptr, nullptr},
    {Encoding::Latin1, "iso-8859-1", "latin1", nullptr, nullptr, nullptr},
};

// The code point of a byte of the upper half in e; 0 when undefined.
char16_t upper_half(const EncodingName& e, uchar byte)
{
    // Trace: byte 0xA5 falls in the signs band, whose first byte is 0xA0, so it reads entry 5 of
    // that band; when the band pointer is null, the result is 0xA5 itself.
    const char16_t* band = byte < 0xA0 ? e.controls : byte < 0xC0 ? e.signs : e.letters;
    const int first = byte < 0xA0 ? 0x80 : byte < 0xC0 ? 0xA0 : 0xC0;
    return band ? band[byte - first] : char16_t(byte);
}

const EncodingName& entry(Encoding encoding)
{
    // The encoding must have a row in ENCODINGS; find_if's result is dereferenced without a check.
    return *std::find_if(std::begin(ENCODINGS), std::end(ENCODINGS),
                         [encoding](const EncodingName& e) { return e.encoding == encoding; });
}

qint64 line_of(QByteArrayView bytes, qsizetype offset, qint64 first_line)
{
    return first_line + std::count(bytes.begin(), bytes.begin() + offset, '\n');
}

// Length of the valid UTF-8 sequence starting at p (1 to 4), or 0.
int sequence_length(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int length;
    unsigned char low = 0x80;   // the allowed range of the second byte rules out
    unsigned char high = 0xBF;  // overlong forms, surrogates and values past U+10FFFF
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms, and lead
    // bytes above 0xF4 are left out because they would go past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // 0xE0 needs a second byte of at least 0xA0 to rule out overlong three-byte forms; 0xED
        // allows no more than 0x9F, which keeps out the surrogates U+D800 to U+DFFF.
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        // 0xF0 needs at least 0x90 to rule out overlong four-byte forms; 0xF4 allows no more than
        // 0x8F, which caps the value at U+10FFFF.
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data counts as invalid.
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    // The remaining bytes must be continuation bytes of the form 10xxxxxx: E2 82 AC gives 3, but
    // E2 82 41 gives 0.
    for (int k = 2; k < length; ++k)
        if ((p[k] & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

// " Windows-1250 " gives Cp1250: the name is trimmed and compared case-insensitively against both
// name and alias; an unknown name gives nullopt.
std::optional<Encoding> encoding_by_name(const QString& name)
{
    const QString wanted = name.trimmed();
    for (const EncodingName& e : ENCODINGS)
        if (wanted.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0
            || wanted.compare(QLatin1String(e.alias), Qt::CaseInsensitive) == 0)
            return e.encoding;
    return std::nullopt;
}

QStringList encoding_names()
{
    QStringList names;
    for (const EncodingName& e : ENCODINGS)
        names << QString::fromLatin1(e.name);
    return names;
}

// Gives the byte offset of the first invalid sequence, or -1 when every byte belongs to one; empty
// data gives -1.
qsizetype invalid_utf8_at(QByteArrayView bytes)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = begin + bytes.size();
    for (const unsigned char* p = begin; p < end;) {
        const int length = sequence_length(p, end);
        if (length == 0)
            return p - begin;
        p += length;
    }
    return -1;
}

QString decode_text(QByteArrayView bytes, Encoding encoding, const QString& path, qint64 first_line)
{
    const EncodingName& e = entry(encoding);
    // Validating first means that fromUtf8 never quietly replaces bad bytes with U+FFFD; the first
    // bad byte fails the import instead.
    if (encoding == Encoding::Utf8) {
        const qsizetype bad = invalid_utf8_at(bytes);
        if (bad >= 0)
            throw ImportError(QStringLiteral("%1: the text is not UTF-8 (byte 0x%2); if the file is in another "
                                             "encoding, name it with --encoding (%3)")
                                  .arg(place(path, line_of(bytes, bad, first_line)))
                                  .arg(uchar(bytes[bad]), 2, 16, QLatin1Char('0'))
                                  .arg(encoding_names().mid(1).join(QStringLiteral(", "))));
        return QString::fromUtf8(bytes);
    }
    // One QChar per byte, so the text has exactly as many characters as the input has bytes; every
    // slot is written below, so the memory can start uninitialized.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar byte = uchar(bytes[i]);
        char16_t c = byte;
        if (byte >= 0x80) {
            c = upper_half(e, byte);
            // A 0 from the table marks a byte the encoding leaves undefined, so no table entry can
            // stand for U+0000; a real NUL byte is below 0x80 and never looked up.
            if (c == 0)
                throw ImportError(QStringLiteral("%1: byte 0x%2 is not a character in %3; is the file in "
                                                 "another encoding?")
                                      .arg(place(path, line_of(bytes, i, first_line)))
                                      .arg(byte, 2, 16, QLatin1Char('0'))
                                      .arg(QLatin1String(e.name)));
        }
        out[i] = QChar(c);
    }
    return text;
}

} // namespace versalume::importer
