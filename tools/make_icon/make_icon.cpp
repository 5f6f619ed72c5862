// Draws the application icon at every size it is shipped in and writes
// icon.png (256 px) and a multi-size icon.ico into the given folder.
// Each size is drawn from the vector shapes, not scaled down from a large
// bitmap, so the small sizes stay sharp; below 32 px the fine page lines
// are left out.

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cstdio>

namespace {

const int ICO_SIZES[] = {16, 24, 32, 48, 64, 128, 256};

// One page of the open book in the 256-unit design grid; side -1 is the
// left page, +1 the right one.
QPainterPath page(int side)
{
    const double x_spine = 128.0;
    const double x_edge = 128.0 + side * 92.0;
    QPainterPath path;
    path.moveTo(x_spine, 118);
    path.cubicTo(x_spine + side * 30, 104, x_edge - side * 22, 104, x_edge, 112);
    path.lineTo(x_edge, 196);
    path.cubicTo(x_edge - side * 22, 188, x_spine + side * 30, 188, x_spine, 204);
    path.closeSubpath();
    return path;
}

void draw_background(QPainter& p)
{
    QLinearGradient fill(0, 0, 0, 256);
    fill.setColorAt(0.0, QColor("#2f6fe0"));
    fill.setColorAt(1.0, QColor("#16306f"));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 54, 54);
}

// The beam rises from the book's spine and widens towards the top.
void draw_beam(QPainter& p)
{
    QPainterPath beam;
    beam.moveTo(120, 122);
    beam.lineTo(48, 20);
    beam.lineTo(208, 20);
    beam.lineTo(136, 122);
    beam.closeSubpath();
    QLinearGradient glow(0, 122, 0, 20);
    glow.setColorAt(0.0, QColor(255, 214, 64, 250));
    glow.setColorAt(0.6, QColor(255, 224, 110, 170));
    glow.setColorAt(1.0, QColor(255, 236, 160, 110));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawPath(beam);

    QRadialGradient spark(128, 116, 34);
    spark.setColorAt(0.0, QColor(255, 244, 190, 255));
    spark.setColorAt(1.0, QColor(255, 214, 64, 0));
    p.setBrush(spark);
    p.drawEllipse(QPointF(128, 116), 34, 34);
}

// spine: the stroke width of the gutter between the pages, in design units;
// at least one device pixel so the book reads as open even at 16 px.
void draw_book(QPainter& p, bool fine, double spine)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#0e1f4a"));
    QPainterPath cover;
    cover.moveTo(28, 118);
    cover.lineTo(28, 208);
    cover.cubicTo(70, 196, 104, 200, 128, 216);
    cover.cubicTo(152, 200, 186, 196, 228, 208);
    cover.lineTo(228, 118);
    cover.closeSubpath();
    p.drawPath(cover);

    for (int side : {-1, 1}) {
        QLinearGradient paper(128, 0, 128 + side * 92, 0);
        paper.setColorAt(0.0, QColor("#e9edf5"));
        paper.setColorAt(1.0, QColor("#ffffff"));
        p.setBrush(paper);
        p.drawPath(page(side));
    }
    p.setPen(QPen(QColor("#8a9bbb"), spine, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(128, 120), QPointF(128, 202));
    if (!fine)
        return;
    p.setPen(QPen(QColor("#9fb0cc"), 5, Qt::SolidLine, Qt::RoundCap));
    for (int side : {-1, 1}) {
        for (int row = 0; row < 3; ++row) {
            const double y = 134 + row * 20;
            const double near_x = 128 + side * 20;
            const double far_x = 128 + side * 76;
            p.drawLine(QPointF(near_x, y + 2), QPointF(far_x, y - 4));
        }
    }
}

QImage draw_icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    draw_background(p);
    draw_beam(p);
    draw_book(p, size >= 32, std::max(4.0, 256.0 / size));
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A 32-bit DIB with its AND mask, the form every Windows version reads.
QByteArray dib(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    const int mask_stride = ((w + 31) / 32) * 4;
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint32(40) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32) << quint32(0)
      << quint32(w * h * 4 + mask_stride * h) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            s << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x])) << quint8(qAlpha(line[x]));
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(mask_stride, '\0');
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        s.writeRawData(row.constData(), row.size());
    }
    return out;
}

QByteArray png(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// The ICO container: a directory of entries, then the images. The 256 px
// entry is PNG-compressed, the smaller ones are DIBs.
QByteArray ico()
{
    QList<QByteArray> images;
    QList<int> sizes;
    for (int size : ICO_SIZES) {
        const QImage image = draw_icon(size);
        images.append(size >= 256 ? png(image) : dib(image));
        sizes.append(size);
    }
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint16(0) << quint16(1) << quint16(images.size());
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        const quint8 dim = sizes[i] >= 256 ? 0 : quint8(sizes[i]);
        s << dim << dim << quint8(0) << quint8(0) << quint16(1) << quint16(32) << quint32(images[i].size())
          << offset;
        offset += images[i].size();
    }
    for (const QByteArray& image : images)
        s.writeRawData(image.constData(), image.size());
    return out;
}

bool write_file(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QDir out(args.size() > 1 ? args.at(1) : QStringLiteral("assets"));
    if (!out.exists()) {
        std::fprintf(stderr, "no such folder: %s\n", qPrintable(out.path()));
        return 1;
    }
    const bool ok = write_file(out.filePath(QStringLiteral("icon.png")), png(draw_icon(256)))
        && write_file(out.filePath(QStringLiteral("icon.ico")), ico());
    if (ok && args.size() > 2) {
        // Previews at every size, for looking at the icon.
        for (int size : ICO_SIZES)
            draw_icon(size).save(QDir(args.at(2)).filePath(QStringLiteral("icon_%1.png").arg(size)));
    }
    return ok ? 0 : 1;
}
