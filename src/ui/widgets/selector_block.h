#pragma once

#include "stage_tabs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QStackedWidget;

namespace versalume {

// Stage tabs over a stack of pages, one page per stage.
class SelectorBlock : public QWidget {
    Q_OBJECT
public:
    SelectorBlock(const StageList& stages, const QList<QWidget*>& pages, QWidget* parent = nullptr);

    void show_stage(const QString& key);
    QString stage() const;
    QStackedWidget* stack() const { return stack_; }

    StageTabs* tabs;

signals:
    void stage_changed(const QString& key);

private:
    QStringList keys_;
    QStackedWidget* stack_;
};

} // namespace versalume
