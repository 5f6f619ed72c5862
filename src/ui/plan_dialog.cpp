/*
 * Edits a service plan as plain text. The constructor writes the plan's items into an editor, with
 * book names in the dialog's language. Open and Save move that text to and from files, and OK
 * parses the editor back into items. Parsing always goes through read_plan_text, whose unread
 * lines become a note after opening and the errors() list after OK. Only accept changes plan_;
 * opening or saving touches just the editor, the message label and the file.
 */
#include "plan_dialog.h"

#include "i18n.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace versalume {

namespace {

// Qt filter syntax: two filters separated by ";;", the first showing only .txt files and the
// second showing every file.
const char* const FILE_FILTER = "Text (*.txt);;* (*)";

} // namespace

// Each error becomes "line: „text” (problem)", with the problem key translated into lang, and the
// pieces are joined with "; ". An empty list gives an empty string.
QString describe_plan_errors(const QList<PlanLineError>& errors, const QString& lang)
{
    QStringList parts;
    for (const PlanLineError& e : errors) {
        parts.append(QStringLiteral("%1: „%2” (%3)")
                         .arg(e.line)
                         .arg(e.text, versalume::tr(lang, plan_problem_key(e.problem))));
    }
    return parts.join(QStringLiteral("; "));
}

PlanTextDialog::PlanTextDialog(ServicePlan& plan, const QString& lang, QWidget* parent)
    : QDialog(parent), plan_(plan), lang_(lang)
{
    setObjectName(QStringLiteral("planTextDialog"));
    setWindowTitle(versalume::tr(lang_, QStringLiteral("plan_text_title")));
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(versalume::tr(lang_, QStringLiteral("plan_text_hint")), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    // The plan in the dialog's language, so the operator reads and edits the
    // names the file will hold.
    ServicePlan shown(plan.library());
    // This is a separate plan over the same library, so setting its language for the text leaves
    // the real plan's language as it was.
    shown.set_items(plan.items());
    shown.set_lang(lang_);
    editor_ = new QPlainTextEdit(shown.to_text(), this);
    editor_->setObjectName(QStringLiteral("planText"));
    layout->addWidget(editor_, 1);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("statusLabel"));
    message_->setWordWrap(true);
    layout->addWidget(message_);

    auto* row = new QHBoxLayout;
    open_ = new QPushButton(versalume::tr(lang_, QStringLiteral("plan_open")), this);
    save_ = new QPushButton(versalume::tr(lang_, QStringLiteral("plan_save")), this);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    row->addWidget(open_);
    row->addWidget(save_);
    row->addStretch(1);
    row->addWidget(box);
    layout->addLayout(row);

    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both file dialogs use the button's text as their title. A cancelled dialog returns an empty
    // path, and then nothing happens.
    connect(open_, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, open_->text(), QString(),
                                                          QString::fromLatin1(FILE_FILTER));
        if (!path.isEmpty())
            open_file(path);
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, save_->text(), QString(),
                                                          QString::fromLatin1(FILE_FILTER));
        if (!path.isEmpty())
            save_file(path);
    });
    resize(640, 480);
}

bool PlanTextDialog::open_file(const QString& path)
{
    QString text;
    QString error;
    if (!ServicePlan::read_text_file(path, text, error)) {
        message_->setText(error);
        return false;
    }
    editor_->setPlainText(text);
    // The text is parsed only to report unread lines. The editor keeps the file's text exactly as
    // read, and the plan stays unchanged until OK.
    const PlanText read = read_plan_text(plan_.library(), text);
    message_->setText(read.errors.isEmpty() ? QString()
                                            : fill(versalume::tr(lang_, QStringLiteral("plan_unread_note")),
                                                   describe_plan_errors(read.errors, lang_)));
    return true;
}

bool PlanTextDialog::save_file(const QString& path)
{
    // A fresh plan is built from the editor's text, so the file is written in the dialog's
    // language without touching plan_. On success the message shows the path; on failure it shows
    // the writer's error.
    ServicePlan written(plan_.library());
    written.set_lang(lang_);
    written.add_text(editor_->toPlainText());
    if (!written.save(path)) {
        message_->setText(written.error());
        return false;
    }
    message_->setText(QDir::toNativeSeparators(path));
    return true;
}

void PlanTextDialog::accept()
{
    const PlanText read = read_plan_text(plan_.library(), editor_->toPlainText());
    // Kept so the caller can still read the unread lines through errors() after the dialog has
    // closed.
    errors_ = read.errors;
    // An edit in the middle of the service keeps its place in the plan.
    const int current = plan_.current();
    // current is a row index, negative when no item is current. The reference at that row is
    // remembered before the items are replaced, then looked up among the new items. For example,
    // if row 2 held a reference that now sits at row 0, row 0 becomes current.
    const std::optional<RefTriple> was =
        current >= 0 ? std::optional<RefTriple>(plan_.items().at(current).ref) : std::nullopt;
    plan_.set_items(read.items);
    if (was)
        plan_.set_current(plan_.find(*was));
    QDialog::accept();
}

} // namespace versalume
