/*
 * Holds two combo boxes, each item carrying a translation code as its data, plus a button that
 * swaps them. The bottom box has an extra first item with an empty code, meaning none. Each index
 * change reaches report, which emits changed with both codes unless loading_ is set. This way a
 * refill emits nothing and a swap emits once.
 */
#include "translation_bar.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace versalume {

namespace {

// The item whose data is `code` (the empty text for none), else the first.
void select_code(QComboBox* combo, const QString& code)
{
    const int index = combo->findData(code);
    // A code that is not found, and an empty code asked of the top box, both fall back to index 0.
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

TranslationBar::TranslationBar(QWidget* parent)
    : QWidget(parent), top(new QComboBox(this)), bottom(new QComboBox(this)),
      swap_btn(new QPushButton(QStringLiteral("⇅"), this))
{
    for (QComboBox* combo : {top, bottom}) {
        combo->setObjectName(QStringLiteral("translationPick"));
        combo->setFocusPolicy(Qt::NoFocus);
        connect(combo, &QComboBox::currentIndexChanged, this, &TranslationBar::report);
    }
    swap_btn->setObjectName(QStringLiteral("swapButton"));
    swap_btn->setFocusPolicy(Qt::NoFocus);
    connect(swap_btn, &QPushButton::clicked, this, &TranslationBar::swap);

    // Adding the first item changes the current index, so the guard keeps this from emitting.
    loading_ = true;
    bottom->addItem(QStringLiteral("—"), QString());
    loading_ = false;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(top, 1);
    row->addWidget(swap_btn, 0);
    row->addWidget(bottom, 1);
}

void TranslationBar::set_translations(const QList<Translation>& translations, const QString& top_code,
                                      const QString& bottom_code, const QString& none_label)
{
    loading_ = true;
    // The guard clears loading_ however the function exits.
    const auto done = qScopeGuard([this] { loading_ = false; });
    top->clear();
    bottom->clear();
    // The none item sits at index 0, so an unknown bottom code selects none.
    bottom->addItem(none_label, QString());
    for (const Translation& t : translations) {
        // A language "en" and a name "Standard" give "EN  ·  Standard".
        const QString text = t.lang.toUpper() + QStringLiteral("  ·  ") + t.name;
        top->addItem(text, t.code);
        bottom->addItem(text, t.code);
    }
    select_code(top, top_code);
    select_code(bottom, bottom_code);
}

QPair<QString, QString> TranslationBar::pair() const
{
    return {top->currentData().toString(), bottom->currentData().toString()};
}

void TranslationBar::report()
{
    if (loading_)
        return;
    const QPair<QString, QString> codes = pair();
    emit changed(codes.first, codes.second);
}

void TranslationBar::swap()
{
    const QPair<QString, QString> codes = pair();
    // This check needs the bottom box's none item to carry an empty code.
    if (codes.second.isEmpty())
        return;  // "none" cannot go on top
    loading_ = true;
    select_code(top, codes.second);
    select_code(bottom, codes.first);
    loading_ = false;
    // Both selections were made under the guard, so changed fires once, with the swapped pair.
    report();
}

} // namespace versalume
