#pragma once

#include "code_button.h"
#include "sizing.h"
#include "library.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QGridLayout;
class QLabel;

namespace versalume {

// All 66 books at once: two testament blocks in Bible order, one block in
// any other order. The column count follows the width, aiming at 9.
class BookGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int MIN_COLUMNS = 8;  // columns the minimum width holds

    explicit BookGrid(double scale = 1.0, QWidget* parent = nullptr);

    // A new touch scale (clamped to 0.75 .. 2.0): the metrics, the buttons'
    // maximum height and the layout follow at once.
    void set_scale(double scale);

    void set_header_texts(const QString& ot, const QString& nt);
    void populate(const QList<Book>& books, const QString& lang = QStringLiteral("ro"),
                  const QString& order = QStringLiteral("canonical"));
    void set_current(std::optional<int> book_id);
    std::optional<int> current() const { return current_; }

    // Read-only views for the owner and for tests.
    int columns() const { return cols_; }
    CodeButton* button(int book_id) const { return buttons_.value(book_id); }
    QLabel* ot_header() const { return ot_header_; }
    QLabel* nt_header() const { return nt_header_; }
    const _Metrics& metrics() const { return metrics_; }
    // Column count and (button rows, header rows) for the current width.
    int column_count() const;
    QPair<int, int> rows_needed(int cols) const;

    QSize minimumSizeHint() const override;

signals:
    void selected(int book_id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Entry {
        int id;
        bool old_testament;
    };
    struct LayoutKey {
        int cols;
        QString order;
        int count;
        bool operator==(const LayoutKey& o) const {
            return cols == o.cols && order == o.order && count == o.count;
        }
    };

    CodeButton* button_for(int book_id);
    void mark(std::optional<int> previous, std::optional<int> now);
    void relayout(bool force);
    void lay_out(bool force);
    int code_width() const;
    int code_height() const;
    void on_tap(int book_id);

    _Metrics metrics_;
    QHash<int, CodeButton*> buttons_;
    std::optional<int> current_;
    QString order_ = QStringLiteral("canonical");
    QString lang_ = QStringLiteral("ro");
    QList<Entry> books_;
    int cols_ = 0;
    std::optional<LayoutKey> key_;
    bool busy_ = false;
    bool restyle_pending_ = false;
    QButtonGroup* group_;
    QGridLayout* grid_;
    QLabel* ot_header_;
    QLabel* nt_header_;
};

} // namespace versalume
