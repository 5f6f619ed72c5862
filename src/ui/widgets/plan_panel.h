#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace versalume {

class ServicePlan;
class TapButton;

// The service plan as large touch items, one per reading, in a column that
// a finger scrolls. A tap reports picked, a double tap activated; dragging
// an item by its grip on the right moves it in the plan. Below, buttons to
// add the ready reference, remove the current item, edit the plan as text
// and project the next item. It edits the plan only by moving and removing
// items; everything else it reports.
class PlanPanel : public QFrame {
    Q_OBJECT
public:
    explicit PlanPanel(ServicePlan* plan, QWidget* parent = nullptr);

    // The header, the buttons' texts and the tooltip of unread items.
    struct Texts {
        QString title, add, remove, edit, next, unread;
    };
    void set_texts(const Texts& texts);
    // The next button beside the others (a wide, low panel) or on a row of
    // its own beneath them (a narrow column).
    void set_buttons_in_one_row(bool one_row);

    // Rows in plan order; only the first plan->count() are in use.
    const QList<TapButton*>& item_buttons() const { return items_; }
    QWidget* grip(int row) const;
    QPushButton* add_button() const { return add_; }
    QPushButton* remove_button() const { return remove_; }
    QPushButton* edit_button() const { return edit_; }
    QPushButton* next_button() const { return next_; }
    QScrollArea* scroll_area() const { return area_; }
    // The row a drag would drop on now; -1 while nothing is dragged.
    int drop_row() const { return dragging_ >= 0 ? drop_ : -1; }

signals:
    void picked(int row);
    void activated(int row);
    void add_requested();
    void edit_requested();
    void next_requested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void show_current();
    int drop_row_at(int y) const;
    void place_indicator();
    void end_drag(bool drop);

    QPointer<ServicePlan> plan_;
    Texts texts_;
    QLabel* title_ = nullptr;
    QScrollArea* area_ = nullptr;
    QWidget* host_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QList<QWidget*> row_widgets_;
    QList<TapButton*> items_;
    QList<QLabel*> grips_;
    QFrame* indicator_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* next_ = nullptr;
    int dragging_ = -1;   // the row held by its grip
    int drop_ = -1;       // where it would land
};

} // namespace versalume
