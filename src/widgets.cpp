#include "widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace versalume {

int _fit(int available, int minimum, int spacing, int margins, int lo, int hi)
{
    const int usable = available - margins;
    if (usable <= 0)
        return lo;
    const int n = (usable + spacing) / (minimum + spacing);
    return qMax(lo, qMin(hi, n));
}

_Metrics::_Metrics(double scale, int base_min_w, int base_min_h, int base_max_h)
{
    const double s = qBound(0.75, scale, 2.0);
    min_w = int(base_min_w * s);
    min_h = int(base_min_h * s);
    max_h = int(base_max_h * s);
}

void _enable_drag_scroll(QScrollArea*) {}

void TapButton::mouseDoubleClickEvent(QMouseEvent* event) { QPushButton::mouseDoubleClickEvent(event); }

CodeButton::CodeButton(QWidget* parent)
    : QPushButton(parent), ordinal_(new QLabel(this)), stem_(new QLabel(this)) {}
void CodeButton::set_code(int, const QString&) {}
void CodeButton::set_active(bool) {}
QSize CodeButton::sizeHint() const { return QPushButton::sizeHint(); }
QSize CodeButton::minimumSizeHint() const { return QPushButton::minimumSizeHint(); }

BookGrid::BookGrid(double scale, QWidget* parent)
    : QWidget(parent), metrics_(scale, 70, 52, 68), group_(new QButtonGroup(this)),
      grid_(new QGridLayout(this)), ot_header_(new QLabel(this)), nt_header_(new QLabel(this)) {}
void BookGrid::set_header_texts(const QString&, const QString&) {}
void BookGrid::populate(const QList<Book>&, const QString&, const QString&) {}
void BookGrid::set_current(std::optional<int> book_id) { current_ = book_id; }
int BookGrid::column_count() const { return 9; }
QPair<int, int> BookGrid::rows_needed(int) const { return {0, 0}; }
QSize BookGrid::minimumSizeHint() const { return QWidget::minimumSizeHint(); }
void BookGrid::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
void BookGrid::showEvent(QShowEvent* event) { QWidget::showEvent(event); }

RangeGrid::RangeGrid(double scale, QWidget* parent)
    : QWidget(parent), metrics_(scale, 66, 58, 92), num_group_(new QButtonGroup(this)),
      band_group_(new QButtonGroup(this)), strip_(new QWidget(this)), strip_layout_(new QHBoxLayout(strip_)),
      host_(new QWidget(this)), grid_(new QGridLayout(host_)), prev_(new QPushButton(strip_)),
      next_(new QPushButton(strip_)), band_label_(new QLabel(strip_)) {}
void RangeGrid::set_count(int count, std::optional<int> current) { count_ = qMax(0, count); current_ = current; }
void RangeGrid::set_current(std::optional<int> number) { current_ = number; }
QSize RangeGrid::minimumSizeHint() const { return QWidget::minimumSizeHint(); }
void RangeGrid::wheelEvent(QWheelEvent* event) { QWidget::wheelEvent(event); }
void RangeGrid::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
void RangeGrid::showEvent(QShowEvent* event) { QWidget::showEvent(event); }

VerseRow::VerseRow(QWidget* parent)
    : QFrame(parent), number_label_(new QLabel(this)), text_label_(new QLabel(this)) {}
void VerseRow::set_verse(int number, const QString&, int) { number_ = number; }
void VerseRow::set_active(bool) {}
void VerseRow::mouseReleaseEvent(QMouseEvent* event) { QFrame::mouseReleaseEvent(event); }
void VerseRow::mouseDoubleClickEvent(QMouseEvent* event) { QFrame::mouseDoubleClickEvent(event); }

VerseReader::VerseReader(double scale, QWidget* parent)
    : QWidget(parent), title(new QLabel(this)), up(new QPushButton(this)), down(new QPushButton(this)),
      scale_(scale), title_row_(new QHBoxLayout), scroll_(new QScrollArea(this)), host_(new QWidget),
      host_layout_(new QVBoxLayout(host_)) { scroll_->setWidget(host_); delete title_row_; title_row_ = nullptr; }
void VerseReader::set_header_widget(QWidget* widget) { header_ = widget; }
void VerseReader::set_chapter(const QString&, const QMap<int, QString>& verses, std::optional<int> current)
{ verses_ = verses; current_ = current; }
void VerseReader::set_current(std::optional<int> verse, bool) { current_ = verse; }
QSize VerseReader::minimumSizeHint() const { return QWidget::minimumSizeHint(); }
void VerseReader::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

StageTabs::StageTabs(const StageList&, QWidget* parent) : QWidget(parent), group_(new QButtonGroup(this)) {}
void StageTabs::set_current(const QString& key) { current_ = key; }
void StageTabs::set_value(const QString&, const QString&) {}
void StageTabs::set_titles(const StageList&) {}
void StageTabs::set_reachable(const QString&, bool) {}

SelectorBlock::SelectorBlock(const StageList& stages, const QList<QWidget*>&, QWidget* parent)
    : QWidget(parent), tabs(new StageTabs(stages, this)), stack_(new QStackedWidget(this)) {}
void SelectorBlock::show_stage(const QString&) {}
QString SelectorBlock::stage() const { return QString(); }

SegmentedControl::SegmentedControl(const StageList&, const QString&, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)), layout_(new QHBoxLayout(this)) {}
void SegmentedControl::set_options(const StageList&, const QString&) {}
void SegmentedControl::set_current(const QString& key) { current_ = key; }

HistoryStrip::HistoryStrip(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {}
void HistoryStrip::set_items(const QList<HistoryItem>& items) { items_ = items; }
QSize HistoryStrip::sizeHint() const { return QWidget::sizeHint(); }
void HistoryStrip::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

TranslationBar::TranslationBar(QWidget* parent)
    : QWidget(parent), top(new QComboBox(this)), bottom(new QComboBox(this)), swap_btn(new QPushButton(this)) {}
void TranslationBar::set_translations(const QList<Translation>&, const QString&, const QString&, const QString&) {}
void TranslationBar::swap() {}
QPair<QString, QString> TranslationBar::pair() const { return {}; }

} // namespace versalume
