/*
 * TranslationBar's pickers and swap button are public for the owner to style and read.
 * set_translations fills both pickers and selects codes, and pair() returns the top and bottom
 * codes that changed also carries.
 */
#pragma once

#include "library.h"

#include <QList>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QComboBox;

namespace versalume {

// The two translations on the screens and their order.
class TranslationBar : public QWidget {
    Q_OBJECT
public:
    explicit TranslationBar(QWidget* parent = nullptr);

    void set_translations(const QList<Translation>& translations, const QString& top,
                          const QString& bottom, const QString& none_label = QStringLiteral("—"));
    void swap();
    QPair<QString, QString> pair() const;

    QComboBox* top;
    QComboBox* bottom;
    QPushButton* swap_btn;

signals:
    void changed(const QString& top, const QString& bottom);

private:
    void report();

    // This is true while the pickers are being filled or swapped, and it silences report.
    bool loading_ = false;
};

} // namespace versalume
