#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

namespace versalume {

// A small picture of what an output shows (or would show): the output's own
// rendered frame, kept as it is (shared, not copied) and scaled only when
// painted, so following the outputs costs a screen nothing. Empty, it shows
// a dark panel with its placeholder text.
class FramePreview : public QWidget {
    Q_OBJECT

public:
    explicit FramePreview(QWidget* parent = nullptr);

    // The frame to show; a null image empties the preview.
    void set_frame(const QImage& frame);
    const QImage& frame() const { return frame_; }
    bool is_empty() const { return frame_.isNull(); }

    // A short name on a line above the picture ("PE ECRAN").
    void set_caption(const QString& text);
    const QString& caption() const { return caption_; }
    // Shown while empty ("nothing on screen").
    void set_placeholder(const QString& text);
    const QString& placeholder() const { return placeholder_; }
    // The aspect ratio kept while empty (that of the screen it stands for).
    void set_aspect(QSize size);

    // Where the frame is drawn: the largest rectangle of its aspect ratio
    // centred in the widget below the caption's line.
    QRect picture_rect() const;

    // Fixes the widget's size to a picture this wide and the caption's line
    // above it, kept as the caption and the font change.
    void set_picture_width(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont caption_font() const;
    int caption_height() const;  // the caption's line above the picture, 0 without one

    QImage frame_;
    QString placeholder_;
    QString caption_;
    QSize aspect_{16, 9};
    int picture_width_ = 0;   // 0: sized by its layout
    void apply_picture_width();
};

} // namespace versalume
