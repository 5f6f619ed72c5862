/*
 * Builds a QR symbol in byte mode at level M. encode picks the smallest version whose capacity
 * holds the text, then packs the mode, count, bytes, terminator and pad bytes. It splits them into
 * blocks, adds Reed-Solomon codewords to each and interleaves the result. The function patterns
 * are drawn next and flagged in function_, so codeword placement and masking skip them. Codeword
 * bits are laid in a zigzag, then all eight masks are tried and the one with the lowest penalty is
 * kept. draw_format writes the format bits each time a mask is tried and again for the mask
 * chosen.
 */
#include "qr_code.h"

#include <algorithm>
#include <cstdlib>

namespace versalume {

namespace {

// Level M, by version (index 0 unused): error correction codewords per
// block and the number of blocks.
constexpr int ECC_PER_BLOCK[QrCode::MAX_VERSION + 1] = {0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26};
constexpr int BLOCKS[QrCode::MAX_VERSION + 1] = {0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5};

// Modules left for data and error correction once every function pattern
// is drawn.
int raw_data_modules(int version)
{
    // The whole grid less the finders, separators, timing patterns and format area. Version 1
    // gives (16+128)*1+64 = 208 modules, 26 codewords.
    int result = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int alignments = version / 7 + 2;
        // Takes off the alignment patterns, less where they cross the timing lines. Version 2 has
        // one pattern: (25*2-10)*2-55 = 25, so 384-25 = 359 modules remain.
        result -= (25 * alignments - 10) * alignments - 55;
        // The two 18-module version blocks, present from version 7 on.
        if (version >= 7)
            result -= 36;
    }
    return result;
}

int data_codewords(int version)
{
    // Version 1: 208/8 = 26 raw codewords, less 10 error correction codewords in one block, leaves
    // 16 data codewords.
    return raw_data_modules(version) / 8 - ECC_PER_BLOCK[version] * BLOCKS[version];
}

// Bits of the byte mode's character count.
int count_bits(int version)
{
    // Only version 10, the largest here, spends 16 bits on the length.
    return version <= 9 ? 8 : 16;
}

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x^2 + 1.
quint8 gf_multiply(quint8 x, quint8 y)
{
    int z = 0;
    for (int i = 7; i >= 0; --i) {
        // Shifts z left and, when bit 8 comes out set, reduces by 0x11D, the field polynomial with
        // its x^8 term. Then x is added in if bit i of y is set, taking y's bits from the top.
        z = (z << 1) ^ ((z >> 7) * 0x11D);
        z ^= ((y >> i) & 1) * x;
    }
    return quint8(z);
}

// The generator polynomial's coefficients, highest power first without the
// leading 1: the product of (x - 2^i) for i below degree.
QByteArray rs_divisor(int degree)
{
    // Starts from the polynomial 1 and multiplies in (x - root) once per degree, with root running
    // 1, 2, 4, ... in the field. Subtraction is XOR, so each coefficient becomes coeff*root XOR
    // the next one.
    QByteArray result(degree, '\0');
    result[degree - 1] = 1;
    quint8 root = 1;
    for (int i = 0; i < degree; ++i) {
        for (int j = 0; j < degree; ++j) {
            result[j] = char(gf_multiply(quint8(result[j]), root));
            if (j + 1 < degree)
                result[j] = char(quint8(result[j]) ^ quint8(result[j + 1]));
        }
        root = gf_multiply(root, 0x02);
    }
    return result;
}

// Alignment pattern centres along either axis.
QList<int> alignment_positions(int version, int size)
{
    if (version == 1)
        return {};
    const int count = version / 7 + 2;
    // The spacing is rounded to an even number. Version 7: count 3, step (28+6+1)/4*2 = 16, size
    // 45, so the centres are 6, 22 and 38.
    const int step = (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    QList<int> result;
    for (int i = 0, pos = size - 7; i < count - 1; ++i, pos -= step)
        result.prepend(pos);
    result.prepend(6);
    return result;
}

// Stores bits in order, each appended value most significant bit first. bytes() drops a trailing
// partial byte, which is why encode pads to a byte boundary before calling it.
class BitBuffer {
public:
    void append(quint32 value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            bits_.append(((value >> i) & 1) != 0);
    }
    int size() const { return int(bits_.size()); }
    QByteArray bytes() const
    {
        QByteArray out(size() / 8, '\0');
        for (int i = 0; i < size(); ++i) {
            if (bits_.at(i))
                out[i >> 3] = char(quint8(out[i >> 3]) | (1 << (7 - (i & 7))));
        }
        return out;
    }

private:
    QList<bool> bits_;
};

} // namespace

int QrCode::capacity(int version)
{
    // Subtracts the 4 mode bits and the count field and rounds down to whole bytes. Version 1
    // gives (128-4-8)/8 = 14 bytes, and version 10 gives (1728-4-16)/8 = 213.
    return (data_codewords(version) * 8 - 4 - count_bits(version)) / 8;
}

QByteArray QrCode::error_correction(const QByteArray& data, int ecc_length)
{
    const QByteArray divisor = rs_divisor(ecc_length);
    QByteArray result(ecc_length, '\0');
    for (char byte : data) {
        // Polynomial long division. The next data byte XOR the leading remainder coefficient sets
        // the factor; the remainder shifts left one place and factor times the divisor is XORed
        // in. What remains after the last byte is the error correction.
        const quint8 factor = quint8(byte) ^ quint8(result[0]);
        result.remove(0, 1);
        result.append('\0');
        for (int i = 0; i < ecc_length; ++i)
            result[i] = char(quint8(result[i]) ^ gf_multiply(quint8(divisor[i]), factor));
    }
    return result;
}

QrCode::QrCode(int version)
    : version_(version), size_(version * 4 + 17), modules_(size_ * size_, false),
      function_(size_ * size_, false)
{
}

std::optional<QrCode> QrCode::encode(const QByteArray& text)
{
    int version = 1;
    // Takes the smallest version that fits, so short text gives the smallest symbol.
    while (version <= MAX_VERSION && capacity(version) < text.size())
        ++version;
    if (version > MAX_VERSION)
        return std::nullopt;

    // Byte mode, the count, the bytes; a terminator and padding to capacity.
    BitBuffer bits;
    bits.append(0b0100, 4);
    bits.append(quint32(text.size()), count_bits(version));
    for (char byte : text)
        bits.append(quint8(byte), 8);
    const int capacity_bits = data_codewords(version) * 8;
    // The terminator is up to four zero bits, fewer when the data nearly fills the capacity.
    bits.append(0, std::min(4, capacity_bits - bits.size()));
    bits.append(0, (8 - bits.size() % 8) % 8);
    // Pads alternate 0xEC and 0x11, since XOR with 0xEC^0x11 swaps one for the other.
    for (quint8 pad = 0xEC; bits.size() < capacity_bits; pad ^= 0xEC ^ 0x11)
        bits.append(pad, 8);
    const QByteArray data = bits.bytes();

    // Split into blocks, each with its error correction, then interleaved.
    const int blocks = BLOCKS[version];
    const int ecc_length = ECC_PER_BLOCK[version];
    const int raw_codewords = raw_data_modules(version) / 8;
    // When raw codewords do not divide evenly, the first short_blocks blocks are one codeword
    // shorter. Version 8 has 242 raw codewords in 4 blocks: short_length 60, short_blocks 2, so
    // the data blocks hold 38, 38, 39 and 39 bytes.
    const int short_blocks = blocks - raw_codewords % blocks;
    const int short_length = raw_codewords / blocks;
    QList<QByteArray> parts;
    for (int i = 0, at = 0; i < blocks; ++i) {
        const int length = short_length - ecc_length + (i < short_blocks ? 0 : 1);
        QByteArray part = data.mid(at, length);
        at += length;
        const QByteArray ecc = error_correction(part, ecc_length);
        if (i < short_blocks)
            part.append('\0');   // a place holder, skipped when interleaving
        parts.append(part + ecc);
    }
    QByteArray codewords;
    for (int i = 0; i < parts.first().size(); ++i) {
        for (int j = 0; j < blocks; ++j) {
            // Skips the placeholder column: at index short_length - ecc_length only the long
            // blocks give a byte. For version 8, index 38 takes bytes from blocks 2 and 3 only.
            if (i != short_length - ecc_length || j >= short_blocks)
                codewords.append(parts[j][i]);
        }
    }

    QrCode code(version);
    code.draw_function_patterns();
    code.draw_codewords(codewords);
    // The mask that leaves the fewest patterns a reader could stumble on.
    long best_penalty = -1;
    int best = 0;
    for (int mask = 0; mask < 8; ++mask) {
        code.apply_mask(mask);
        code.draw_format(mask);
        const long p = code.penalty();
        if (best_penalty < 0 || p < best_penalty) {
            best_penalty = p;
            best = mask;
        }
        code.apply_mask(mask);   // undone: masks are their own inverse
    }
    code.mask_ = best;
    code.apply_mask(best);
    code.draw_format(best);
    return code;
}

void QrCode::set_function(int x, int y, bool dark)
{
    modules_[y * size_ + x] = dark;
    function_[y * size_ + x] = true;
}

void QrCode::draw_function_patterns()
{
    for (int i = 0; i < size_; ++i) {
        // Timing patterns along row and column 6, dark on even positions. The finders drawn next
        // overwrite the stretch they share.
        set_function(6, i, i % 2 == 0);
        set_function(i, 6, i % 2 == 0);
    }
    // Finder centres sit 3 modules in. The 9x9 area includes the light separator ring and is
    // clipped at the symbol's edge.
    draw_finder(3, 3);
    draw_finder(size_ - 4, 3);
    draw_finder(3, size_ - 4);
    const QList<int> centres = alignment_positions(version_, size_);
    const int n = int(centres.size());
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Not over the three finder patterns.
            if ((i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0))
                continue;
            draw_alignment(centres[i], centres[j]);
        }
    }
    draw_format(0);   // reserves the area; the chosen mask's bits come later
    draw_version();
}

void QrCode::draw_finder(int x, int y)
{
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const int distance = std::max(std::abs(dx), std::abs(dy));
            const int xx = x + dx, yy = y + dy;
            if (xx >= 0 && xx < size_ && yy >= 0 && yy < size_)
                set_function(xx, yy, distance != 2 && distance != 4);
        }
    }
}

void QrCode::draw_alignment(int x, int y)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx)
            set_function(x + dx, y + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
    }
}

void QrCode::draw_format(int mask)
{
    // Level M is 00, then the mask; BCH(15,5), masked by 0x5412.
    const int data = mask;
    // Remainder of data·x^10 divided by 0x537. Level M's two bits are 00, so the data is just the
    // mask number.
    int rem = data;
    for (int i = 0; i < 10; ++i)
        rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    const int bits = ((data << 10) | rem) ^ 0x5412;
    const auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
    // Beside the top-left finder.
    for (int i = 0; i <= 5; ++i)
        set_function(8, i, bit(i));
    set_function(8, 7, bit(6));
    set_function(8, 8, bit(7));
    set_function(7, 8, bit(8));
    for (int i = 9; i < 15; ++i)
        set_function(14 - i, 8, bit(i));
    // Again beside the other two.
    for (int i = 0; i < 8; ++i)
        set_function(size_ - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i)
        set_function(8, size_ - 15 + i, bit(i));
    // Always dark, at column 8, row size-8.
    set_function(8, size_ - 8, true);   // the dark module
}

void QrCode::draw_version()
{
    if (version_ < 7)
        return;
    // BCH(18,6).
    int rem = version_;
    for (int i = 0; i < 12; ++i)
        rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
    const long bits = (long(version_) << 12) | rem;
    for (int i = 0; i < 18; ++i) {
        const bool dark = ((bits >> i) & 1) != 0;
        // Each bit is written twice: in the 3-wide, 6-tall block beside the top-right finder, and
        // at the mirrored position beside the bottom-left one.
        const int a = size_ - 11 + i % 3;
        const int b = i / 3;
        set_function(a, b, dark);
        set_function(b, a, dark);
    }
}

void QrCode::draw_codewords(const QByteArray& codewords)
{
    // Two columns at a time from the right, up then down, skipping the
    // vertical timing pattern; what is left over stays light.
    const int total = int(codewords.size()) * 8;
    int i = 0;
    for (int right = size_ - 1; right >= 1; right -= 2) {
        // Column 6 holds the vertical timing pattern, so from there on the pairs move one column
        // left: (5,4), (3,2), (1,0).
        if (right == 6)
            right = 5;
        for (int step = 0; step < size_; ++step) {
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                // Direction alternates pair by pair. For size 21, the pair at 20 goes up, 18 down
                // and so on, and after the skip 5 goes down following 8 up, so the alternation
                // holds.
                const bool upward = ((right + 1) & 2) == 0;
                const int y = upward ? size_ - 1 - step : step;
                // Modules past the last codeword bit stay light. Version 2 has 359 modules for 44
                // codewords, leaving 7.
                if (!function_.at(y * size_ + x) && i < total) {
                    modules_[y * size_ + x] = ((quint8(codewords[i >> 3]) >> (7 - (i & 7))) & 1) != 0;
                    ++i;
                }
            }
        }
    }
}

void QrCode::apply_mask(int mask)
{
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            bool invert = false;
            switch (mask) {
            case 0: invert = (x + y) % 2 == 0; break;
            case 1: invert = y % 2 == 0; break;
            case 2: invert = x % 3 == 0; break;
            case 3: invert = (x + y) % 3 == 0; break;
            case 4: invert = (x / 3 + y / 2) % 2 == 0; break;
            case 5: invert = x * y % 2 + x * y % 3 == 0; break;
            case 6: invert = (x * y % 2 + x * y % 3) % 2 == 0; break;
            default: invert = ((x + y) % 2 + x * y % 3) % 2 == 0; break;
            }
            // Function modules are never inverted. Inversion is an XOR, so applying the same mask
            // twice restores the grid.
            if (invert && !function_.at(y * size_ + x))
                modules_[y * size_ + x] = !modules_[y * size_ + x];
        }
    }
}

long QrCode::penalty() const
{
    long result = 0;
    const auto at = [this](bool rows, int line, int i) { return rows ? module(i, line) : module(line, i); };
    // Runs of five or more alike, and finder-like patterns, in rows and columns.
    static const bool FINDER_BEFORE[11] = {1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0};
    static const bool FINDER_AFTER[11] = {0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1};
    for (bool rows : {true, false}) {
        for (int line = 0; line < size_; ++line) {
            int run = 1;
            for (int i = 1; i <= size_; ++i) {
                if (i < size_ && at(rows, line, i) == at(rows, line, i - 1)) {
                    ++run;
                    continue;
                }
                // A run of 5 scores 3 and each extra module adds 1, so a run of 7 scores 5.
                if (run >= 5)
                    result += 3 + (run - 5);
                run = 1;
            }
            // Matches 1011101 with four light modules on one side, in both orientations; each
            // match adds 40.
            for (int i = 0; i + 11 <= size_; ++i) {
                bool before = true, after = true;
                for (int k = 0; k < 11; ++k) {
                    before = before && at(rows, line, i + k) == FINDER_BEFORE[k];
                    after = after && at(rows, line, i + k) == FINDER_AFTER[k];
                }
                result += (before ? 40 : 0) + (after ? 40 : 0);
            }
        }
    }
    // Two-by-two blocks of one colour.
    for (int y = 0; y + 1 < size_; ++y) {
        for (int x = 0; x + 1 < size_; ++x) {
            const bool c = module(x, y);
            if (c == module(x + 1, y) && c == module(x, y + 1) && c == module(x + 1, y + 1))
                result += 3;
        }
    }
    // Dark modules far from half.
    const long total = long(size_) * size_;
    const long dark = std::count(modules_.begin(), modules_.end(), true);
    // Counts whole 5% steps away from half dark: the rounded-up quotient minus one. With 441
    // modules and 260 dark, |5200-4410| = 790, (790+440)/441 = 2, so k = 1 and 10 points are
    // added.
    const long k = (std::labs(dark * 20 - total * 10) + total - 1) / total - 1;
    result += k * 10;
    return result;
}

} // namespace versalume
