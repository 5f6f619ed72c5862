/*
 * Declares a row of mutually exclusive options, each a checkable button found by a string key and
 * labelled from the StageList it is built from.
 */
#pragma once

#include "stage_tabs.h"

#include <QHash>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;

namespace versalume {

// Two or three mutually exclusive options in a row.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const StageList& options = {}, const QString& current = QString(),
                              QWidget* parent = nullptr);

    void set_options(const StageList& options, const QString& current = QString());
    void set_current(const QString& key);
    QString current() const { return current_; }
    // Gives a null pointer for a key with no button.
    QPushButton* button(const QString& key) const { return buttons_.value(key); }

signals:
    void changed(const QString& key);

private:
    // keeps the options' order, while buttons_ finds a button by its key.
    QStringList keys_;
    QHash<QString, QPushButton*> buttons_;
    QString current_;
    QButtonGroup* group_;
    QHBoxLayout* layout_;
};

} // namespace versalume
