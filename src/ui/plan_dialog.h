#pragma once

// The service plan as text, for typing or pasting a whole plan at once and
// for opening and saving it as a file of references, one per line.

#include "service_plan.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace versalume {

class PlanTextDialog : public QDialog {
    Q_OBJECT
public:
    // lang: the interface language, for the texts and the book names written.
    PlanTextDialog(ServicePlan& plan, const QString& lang, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return editor_; }
    QPushButton* open_button() const { return open_; }
    QPushButton* save_button() const { return save_; }
    QLabel* message() const { return message_; }

    // Puts a file's references into the editor (OK then takes them into the
    // plan). False, with the reason in message(), when it cannot be read.
    bool open_file(const QString& path);
    // Writes the editor's references as a plan file in the dialog's
    // language, unread lines as they stand. False, with the reason shown.
    bool save_file(const QString& path);
    // The unread lines of the text taken in by OK.
    const QList<PlanLineError>& errors() const { return errors_; }

    void accept() override;

private:
    ServicePlan& plan_;
    QString lang_;
    QPlainTextEdit* editor_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* save_ = nullptr;
    QList<PlanLineError> errors_;
};

// "3: „text” (not a reference); 5: …" for a note about unread lines.
QString describe_plan_errors(const QList<PlanLineError>& errors, const QString& lang);

} // namespace versalume
