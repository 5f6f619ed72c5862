#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

class QButtonGroup;

namespace versalume {

// (key, title) pairs in display order.
using StageList = QList<QPair<QString, QString>>;

// One stage tab. It asks for the room of its stage's title alone, so the
// row shares its width equally whatever the tabs show, and it draws its text
// elided to the room it has: a long book name ends in "…" instead of being
// cut through a glyph. text() stays the whole text.
class StageTab : public QPushButton {
    Q_OBJECT
public:
    StageTab(const QString& title, QWidget* parent = nullptr);

    void set_title(const QString& title);
    QString shown_text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

// The row of stage tabs; each tab also shows what is chosen at its stage.
class StageTabs : public QWidget {
    Q_OBJECT
public:
    explicit StageTabs(const StageList& stages, QWidget* parent = nullptr);

    void set_current(const QString& key);
    QString current() const { return current_; }
    void set_value(const QString& key, const QString& value);
    void set_titles(const StageList& stages);
    void set_reachable(const QString& key, bool reachable);
    StageTab* tab(const QString& key) const { return tabs_.value(key); }

signals:
    void picked(const QString& key);

private:
    void on_pick(const QString& key);

    QHash<QString, QString> titles_;
    QStringList keys_;
    QHash<QString, StageTab*> tabs_;
    QString current_;
    QButtonGroup* group_;
};

} // namespace versalume
