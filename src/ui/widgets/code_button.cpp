#include "code_button.h"
#include "sizing.h"

#include <QLabel>
#include <QVBoxLayout>

namespace versalume {

CodeButton::CodeButton(QWidget* parent)
    : QPushButton(parent), ordinal_(new QLabel(this)), stem_(new QLabel(this))
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(3, 2, 3, 3);
    box->setSpacing(0);
    ordinal_->setObjectName(QStringLiteral("codeOrdinal"));
    stem_->setObjectName(QStringLiteral("codeStem"));
    for (QLabel* label : {ordinal_, stem_}) {
        label->setAlignment(Qt::AlignCenter);
        // A tap anywhere on the button must reach the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setProperty(ACTIVE, bool_text(false));
    }
    // The ordinal line exists on every button, so all stems line up.
    box->addWidget(ordinal_, 0);
    box->addWidget(stem_, 1);
}

void CodeButton::set_code(int ordinal, const QString& stem)
{
    ordinal_->setText(ordinal != 0 ? QString::number(ordinal) : QString());
    stem_->setText(stem);
    updateGeometry();
}

void CodeButton::set_active(bool active)
{
    const QString value = bool_text(active);
    set_active_property(ordinal_, value);
    set_active_property(stem_, value);
}

QSize CodeButton::sizeHint() const
{
    ensurePolished();
    return layout()->sizeHint();
}

} // namespace versalume
