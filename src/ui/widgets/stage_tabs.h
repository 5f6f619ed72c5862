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
    QPushButton* tab(const QString& key) const { return tabs_.value(key); }

signals:
    void picked(const QString& key);

private:
    void on_pick(const QString& key);

    QHash<QString, QString> titles_;
    QStringList keys_;
    QHash<QString, QPushButton*> tabs_;
    QString current_;
    QButtonGroup* group_;
};

} // namespace versalume
