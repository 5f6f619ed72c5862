#pragma once

// The service plan: the readings prepared before a service, in the order they
// will be read. Typed or pasted as references (one per line or separated by
// ";"), kept in a plain text file of references one per line, and offered to
// any front end as a list model. A line that names no reading is kept as
// written, marked with the reason, so nothing the operator typed is lost.

#include "settings.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace versalume {

class Library;

// Why a line of a plan names no reading.
enum class PlanProblem {
    None,
    NotAReference,   // no book in it, or words after the numbers
    SeveralBooks,    // the name fits more than one book
    NoChapter,       // a book without a chapter
    NoSuchChapter,   // beyond the book's chapters (or 0)
    NoSuchVerse,     // beyond the chapter's verses (or 0), the start or the end
};

// The interface text key of a problem ("plan_not_reference", ...); "" for None.
QString plan_problem_key(PlanProblem problem);

struct PlanItem {
    RefTriple ref;                          // the reading, when there is no problem
    QString text;                           // the line as written, for an unread line
    PlanProblem problem = PlanProblem::None;

    bool readable() const { return problem == PlanProblem::None; }
    bool operator==(const PlanItem& o) const
    {
        return ref == o.ref && text == o.text && problem == o.problem;
    }
    bool operator!=(const PlanItem& o) const { return !(*this == o); }
};

// A line that names no reading: its number in the text (from 1), its text
// and why.
struct PlanLineError {
    int line = 0;
    QString text;
    PlanProblem problem = PlanProblem::None;
};

// One reference in either language's book names: "ioan 3 16", "1 Corinteni
// 13:4-7", "Psalms 23" (a chapter alone is the whole chapter). Checked
// against the library's chapter and verse counts, never clamped: a plan is
// read aloud later, so a typing slip must show now, not as a wrong verse.
PlanItem read_plan_item(const Library& library, const QString& text);

// Every reference in text, one per line or separated by ";"; blank pieces
// are skipped. Unread pieces are items with a problem, and also errors.
struct PlanText {
    QList<PlanItem> items;
    QList<PlanLineError> errors;
};
PlanText read_plan_text(const Library& library, const QString& text);

class ServicePlan : public QAbstractListModel {
    Q_OBJECT

public:
    // Besides Qt::DisplayRole (the label, or the unread line as written).
    enum Role {
        ReferenceRole = Qt::UserRole + 1,   // QVariantList {book, chapter, verse, verse_end}
        ReadableRole,                       // bool
        ProblemRole,                        // the problem's interface text key
        CurrentRole,                        // bool: the item last taken from the plan
    };

    // The library is shared, not owned, and must outlive the plan.
    explicit ServicePlan(const Library& library, QObject* parent = nullptr);

    const Library& library() const { return lib_; }

    // ---- the items ----
    const QList<PlanItem>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }
    // The label of a reading ("1 Corinteni 13:4-7") in the plan's language,
    // or the line as written; "" outside the plan.
    QString label(int row) const;
    // The language of book names shown and written ("ro" or "en").
    QString lang() const { return lang_; }
    void set_lang(const QString& lang);

    // ---- editing ----
    // Inserts before row; a row outside the plan appends. Returns the row.
    int insert(int row, const PlanItem& item);
    // Appends a reading; an empty reference (book 0) is refused with -1.
    int add(const RefTriple& ref);
    // Inserts every reference of text before row (appends for -1), unread
    // lines included and returned so the caller can say which.
    QList<PlanLineError> add_text(const QString& text, int row = -1);
    bool remove(int row);
    // Moves the item at from so that it ends up at row to.
    bool move(int from, int to);
    void clear();
    // Replaces every item at once.
    void set_items(const QList<PlanItem>& items);

    // ---- where the service is ----
    // The item last made ready or projected from the plan, -1 for none. It
    // follows its item through moves and removals.
    int current() const { return current_; }
    void set_current(int row);
    // The first readable item after the current one (the first readable one
    // when there is none); -1 when the plan has nothing further to read.
    int next_row() const;
    // The row of a reading equal to ref, searched from after the current
    // item onwards and then from the top; -1 when the plan lacks it.
    int find(const RefTriple& ref) const;

    // ---- the text file ----
    // The plan as text: one reference per line in the plan's language,
    // unread lines as written.
    QString to_text() const;
    // Replaces the plan with the references of a text file, UTF-8 (with or
    // without a byte-order mark) or, failing that, Windows' Central European
    // code page. False, with error(), when the file cannot be read: the plan
    // is then unchanged. Unread lines are kept and reported in errors.
    bool load(const QString& path, QList<PlanLineError>* errors = nullptr);
    // Writes to_text() atomically: the old file stays whole until the new one
    // is complete. False, with error(), when it cannot be written.
    bool save(const QString& path);
    QString error() const { return error_; }
    // The text of a plan file, decoded as load() decodes it, line ends made
    // "\n". False, with error set to a line naming the file, when it cannot
    // be read.
    static bool read_text_file(const QString& path, QString& text, QString& error);

    // ---- kept across restarts ----
    // "service_plan.txt" in the folder of the settings file.
    static QString store_path_for(const QString& settings_path);
    // Reads the plan kept at path (a missing file is an empty plan) and from
    // then on writes it there after every change. An existing file that
    // cannot be read is never overwritten: the plan is then kept nowhere and
    // the result is false, with error().
    bool keep_at(const QString& path);
    QString store_path() const { return store_path_; }

    // ---- QAbstractListModel ----
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool moveRows(const QModelIndex& source_parent, int source_row, int count,
                  const QModelIndex& destination_parent, int destination_child) override;

signals:
    void current_changed(int row);
    // A write of the kept plan failed; the plan stays in memory and the next
    // change tries again. message names the file.
    void store_failed(const QString& message);

private:
    void changed();
    void emit_current_changed(int previous);

    const Library& lib_;
    QList<PlanItem> items_;
    QString lang_ = QStringLiteral("ro");
    int current_ = -1;
    QString error_;
    QString store_path_;
};

} // namespace versalume
