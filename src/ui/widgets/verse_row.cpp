#include "verse_row.h"
#include "hold_detector.h"
#include "sizing.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTextLine>
#include <QtMath>

#include <memory>

namespace versalume {

namespace {

// A plain-text label that draws as QLabel does (lines on whole pixels, left
// or right aligned from the top) but keeps its shaped lines between paints:
// a re-centring scroll repaints every visible row, and shaping each verse
// and verse number again was a large part of a verse change.
class ShapedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    bool event(QEvent* event) override
    {
        const bool done = QLabel::event(event);
        if (event->type() == QEvent::Polish)
            refresh_background();
        return done;
    }

    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            refresh_background();
    }

    void paintEvent(QPaintEvent* event) override
    {
        const Qt::Alignment align = alignment();
        if (margin() != 0 || indent() > 0 || frameWidth() != 0 || frameShape() != QFrame::NoFrame
            || !isEnabled() || buddy() || textFormat() == Qt::RichText
            || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()))
            || text().contains(QLatin1Char('\t'))
            || (align != (Qt::AlignLeft | Qt::AlignTop) && align != (Qt::AlignRight | Qt::AlignTop))) {
            QLabel::paintEvent(event);
            return;
        }
        const QRect area = contentsRect();
        if (!shaped_ || shaped_text_ != text() || shaped_font_ != font() || shaped_width_ != area.width()
            || shaped_wrap_ != wordWrap())
            shape(area.width());
        if (shaped_->lineCount() == 0)
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
        const bool right = align & Qt::AlignRight;
        const qreal left = right ? area.width() - shaped_bounds_.width() : 0;
        if (!QRectF(area).contains(QRectF(QPointF(area.x() + left, area.y()), shaped_bounds_)))
            painter.setClipRect(area, Qt::IntersectClip);
        for (int i = 0; i < shaped_->lineCount(); ++i) {
            const QTextLine line = shaped_->lineAt(i);
            const qreal x = right ? area.width() - line.horizontalAdvance() : 0;
            line.draw(&painter, QPointF(area.x() + x, area.y()));
        }
    }

private:
    // The sheet gives the verse labels a transparent background, which Qt
    // would still paint through the style for every label of every visible
    // row; the row beneath already shows through, so that painting is
    // skipped while the background stays fully transparent.
    void refresh_background()
    {
        const QBrush brush = palette().brush(backgroundRole());
        const bool clear = brush.style() == Qt::SolidPattern && brush.color().alpha() == 0
                           && !autoFillBackground();
        if (testAttribute(Qt::WA_NoSystemBackground) != clear)
            setAttribute(Qt::WA_NoSystemBackground, clear);
    }

    void shape(int width)
    {
        shaped_text_ = text();
        shaped_font_ = font();
        shaped_width_ = width;
        shaped_wrap_ = wordWrap();
        QString shown = shaped_text_;
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        shaped_ = std::make_unique<QTextLayout>(shown, shaped_font_, this);
        shaped_->setCacheEnabled(true);
        QTextOption option(alignment());
        option.setWrapMode(shaped_wrap_ ? QTextOption::WordWrap : QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        if (!shaped_wrap_)
            option.setFlags(QTextOption::IncludeTrailingSpaces);
        shaped_->setTextOption(option);
        const qreal line_width = shaped_wrap_ ? qMax<qreal>(0, width) : qreal(0x01000000);
        const qreal leading = QFontMetricsF(shaped_font_, this).leading();
        qreal height = -leading;
        qreal widest = 0;
        shaped_->beginLayout();
        for (QTextLine line = shaped_->createLine(); line.isValid(); line = shaped_->createLine()) {
            line.setLineWidth(line_width);
            height = qCeil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.height();
            widest = qMax(widest, line.naturalTextWidth());
        }
        shaped_->endLayout();
        shaped_bounds_ = QSizeF(widest, height);
    }

    QString shaped_text_;
    QFont shaped_font_;
    int shaped_width_ = -1;
    bool shaped_wrap_ = false;
    QSizeF shaped_bounds_;
    std::unique_ptr<QTextLayout> shaped_;
};

// The verse text: a word-wrapped label that remembers its height for the
// last few widths and its size hints. A change of verse re-polishes two
// rows, and the reader's layout then asks every row of the chapter for its
// height again; a plain label would lay out each verse's text anew, some
// 60 ms for 176 verses. The answers depend only on the text, the font and
// the margins, which are all part of the key, so a restyle that changes the
// font still measures.
class VerseText : public ShapedLabel {
public:
    using ShapedLabel::ShapedLabel;

    int heightForWidth(int width) const override
    {
        refresh_key();
        for (const QPair<int, int>& known : std::as_const(heights_)) {
            if (known.first == width)
                return known.second;
        }
        const int height = QLabel::heightForWidth(width);
        if (heights_.size() >= MAX_WIDTHS)
            heights_.removeFirst();
        heights_.append({width, height});
        return height;
    }

    QSize sizeHint() const override
    {
        refresh_key();
        if (!size_hint_.isValid())
            size_hint_ = QLabel::sizeHint();
        return size_hint_;
    }

    QSize minimumSizeHint() const override
    {
        refresh_key();
        if (!minimum_size_hint_.isValid())
            minimum_size_hint_ = QLabel::minimumSizeHint();
        return minimum_size_hint_;
    }

private:
    struct Key {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        bool operator==(const Key& o) const
        {
            return margin == o.margin && indent == o.indent && margins == o.margins && text == o.text
                && font == o.font;
        }
    };

    void refresh_key() const
    {
        const Key key{text(), font(), contentsMargins(), margin(), indent()};
        if (key == key_)
            return;
        key_ = key;
        heights_.clear();
        size_hint_ = QSize();
        minimum_size_hint_ = QSize();
    }

    static constexpr int MAX_WIDTHS = 4;
    mutable Key key_;
    mutable QList<QPair<int, int>> heights_;
    mutable QSize size_hint_;
    mutable QSize minimum_size_hint_;
};

} // namespace

VerseRow::VerseRow(QWidget* parent)
    : QFrame(parent), number_label_(new ShapedLabel(this)), text_label_(new VerseText(this)),
      hold_(new HoldDetector(this))
{
    connect(hold_, &HoldDetector::held, this, [this] { emit held(number_); });
    setObjectName(QStringLiteral("verseRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 12, 7);
    row->setSpacing(12);
    number_label_->setObjectName(QStringLiteral("verseNumber"));
    number_label_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    text_label_->setObjectName(QStringLiteral("verseText"));
    text_label_->setWordWrap(true);
    text_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_label_->setTextInteractionFlags(Qt::NoTextInteraction);
    text_label_->setMinimumWidth(40);
    text_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    row->addWidget(number_label_, 0, Qt::AlignTop);
    row->addWidget(text_label_, 1);
    // A row never demands the width of its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(number_label_),
                            static_cast<QWidget*>(text_label_)})
        widget->setProperty(ACTIVE, bool_text(false));
}

void VerseRow::set_verse(int number, const QString& text, int number_width)
{
    number_ = number;
    number_label_->setText(QString::number(number));
    number_label_->setFixedWidth(number_width);
    text_label_->setText(text);
}

void VerseRow::set_active(bool active)
{
    const QString value = bool_text(active);
    set_active_property(this, value);
    set_active_property(number_label_, value);
    set_active_property(text_label_, value);
}

void VerseRow::set_in_range(bool in_range)
{
    const QString value = bool_text(in_range);
    set_state_property(this, RANGE, value);
    set_state_property(text_label_, RANGE, value);
}

void VerseRow::cancel_hold()
{
    hold_->cancel();
}

void VerseRow::mousePressEvent(QMouseEvent* event)
{
    hold_->press(event);
    QFrame::mousePressEvent(event);
}

void VerseRow::mouseMoveEvent(QMouseEvent* event)
{
    hold_->move(event);
    QFrame::mouseMoveEvent(event);
}

void VerseRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool was_hold = hold_->release();
    if (!was_hold && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(number_);
    QFrame::mouseReleaseEvent(event);
}

void VerseRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    QFrame::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit activated(number_);
}

} // namespace versalume
