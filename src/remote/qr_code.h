#pragma once

// A small QR code encoder for the addresses the Remote tab shows: byte mode,
// error correction level M, versions 1 to 10 (up to 213 bytes), the mask
// chosen by the standard's penalty rules. Enough for any URL of this program;
// longer text is refused rather than cut.

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace versalume {

class QrCode {
public:
    static constexpr int MAX_VERSION = 10;

    // The symbol for text, or nothing when it is longer than version 10 holds.
    static std::optional<QrCode> encode(const QByteArray& text);

    int version() const { return version_; }
    int mask() const { return mask_; }
    // Modules per side, without the quiet zone.
    int size() const { return size_; }
    // True for a dark module; x is the column, y the row.
    bool dark(int x, int y) const { return modules_.at(y * size_ + x); }

    // Most bytes a symbol of version holds at level M.
    static int capacity(int version);
    // The Reed-Solomon error correction codewords of data (degree ecc_length,
    // the field of the QR code: x^8 + x^4 + x^3 + x^2 + 1).
    static QByteArray error_correction(const QByteArray& data, int ecc_length);

private:
    explicit QrCode(int version);

    void draw_function_patterns();
    void draw_finder(int x, int y);
    void draw_alignment(int x, int y);
    void draw_format(int mask);
    void draw_version();
    void draw_codewords(const QByteArray& codewords);
    void apply_mask(int mask);
    long penalty() const;
    void set_function(int x, int y, bool dark);
    bool module(int x, int y) const { return modules_.at(y * size_ + x); }

    int version_ = 1;
    int size_ = 21;
    int mask_ = 0;
    QList<bool> modules_;
    QList<bool> function_;   // finder, timing, alignment, format and version
};

} // namespace versalume
