/*
 * Turns typed or saved plan text into checked Bible references and keeps them as a Qt list model
 * with one current row. Each line is split at ';', and every piece is parsed by the library and
 * checked against its chapter and verse counts; a piece that fails stays in the list with a
 * problem code. Every change to the list goes through the model's begin/end notifications and
 * moves current_ so it follows the same item. It then calls changed(), which rewrites the store
 * file whenever keep_at has set one. Files are read with an encoding guess and written whole
 * through QSaveFile.
 */
#include "service_plan.h"

#include "library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace versalume {

QString plan_problem_key(PlanProblem problem)
{
    // Maps each problem to a translation key; None, and any value outside the enum, give an empty
    // string.
    switch (problem) {
    case PlanProblem::None: return QString();
    case PlanProblem::NotAReference: return QStringLiteral("plan_not_reference");
    case PlanProblem::SeveralBooks: return QStringLiteral("plan_several_books");
    case PlanProblem::NoChapter: return QStringLiteral("plan_no_chapter");
    case PlanProblem::NoSuchChapter: return QStringLiteral("plan_no_such_chapter");
    case PlanProblem::NoSuchVerse: return QStringLiteral("plan_no_such_verse");
    }
    return QString();
}

namespace {

// The one book a plan line names. Several candidates are accepted only when
// the line spells one of them out in full ("Iuda" beside "Iuda" the alias of
// two books): a plan is read later, so guessing between books is no help.
std::optional<int> named_book(const Library& library, const ParseResult& parsed)
{
    // A single candidate is taken as it is, without checking how it was spelled.
    if (const auto id = parsed.book_id())
        return id;
    std::optional<int> found;
    for (int id : parsed.candidates) {
        const auto book = library.book_by_id(id);
        if (!book)
            continue;
        if (normalize(book->name_en) == parsed.book_query || normalize(book->name_ro) == parsed.book_query) {
            // Two different books both spelled out in full make the line ambiguous.
            if (found && *found != id)
                return std::nullopt;
            found = id;
        }
    }
    return found;
}

PlanItem unread(const QString& text, PlanProblem problem)
{
    PlanItem item;
    item.text = text;
    item.problem = problem;
    return item;
}

} // namespace

PlanItem read_plan_item(const Library& library, const QString& text)
{
    const QString line = text.trimmed();
    const ParseResult parsed = library.parse(line);
    // Covers both text the parser rejects and a book part that matches no alias.
    if (parsed.candidates.isEmpty())
        return unread(line, PlanProblem::NotAReference);
    const auto book = named_book(library, parsed);
    if (!book)
        return unread(line, PlanProblem::SeveralBooks);
    if (!parsed.chapter)
        return unread(line, PlanProblem::NoChapter);
    const int chapter = *parsed.chapter;
    // A chapter past the end, a saturated overlong number included, is reported rather than
    // clamped.
    if (chapter < 1 || chapter > library.chapter_count(*book))
        return unread(line, PlanProblem::NoSuchChapter);
    const int verses = library.verse_count(*book, chapter);
    // A chapter the library reports with no verses counts as missing.
    if (verses < 1)
        return unread(line, PlanProblem::NoSuchChapter);

    PlanItem item;
    item.ref.book = *book;
    item.ref.chapter = chapter;
    if (!parsed.verse) {
        // A chapter alone is read whole.
        item.ref.verse = 1;
        // verse_end 0 marks a single verse: a one-verse chapter is stored as verse 1 alone, and a
        // 50-verse chapter as verses 1 to 50.
        item.ref.verse_end = verses > 1 ? verses : 0;
        return item;
    }
    const int verse = *parsed.verse;
    // The parser drops a third number below the verse, so "3:16-5" reads as verse 16 alone.
    const int end = parsed.verse_end.value_or(verse);
    if (verse < 1 || verse > verses || end > verses)
        return unread(line, PlanProblem::NoSuchVerse);
    item.ref.verse = verse;
    // An end equal to the verse, as in "3:16-16", is stored as a single verse.
    item.ref.verse_end = end > verse ? end : 0;
    return item;
}

PlanText read_plan_text(const Library& library, const QString& text)
{
    PlanText out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        for (const QString& piece : lines.at(n).split(QLatin1Char(';'))) {
            if (piece.trimmed().isEmpty())
                continue;
            PlanItem item = read_plan_item(library, piece);
            // Line numbers count from 1 in the text's own lines; several pieces on one line share
            // its number.
            if (!item.readable())
                out.errors.append({n + 1, item.text, item.problem});
            // Unreadable items are kept too, so the plan shows the line with its problem.
            out.items.append(std::move(item));
        }
    }
    return out;
}

// ---------------------------------------------------------------------------

ServicePlan::ServicePlan(const Library& library, QObject* parent)
    : QAbstractListModel(parent), lib_(library)
{
}

QString ServicePlan::label(int row) const
{
    // Rows outside the list give an empty label.
    if (row < 0 || row >= count())
        return QString();
    const PlanItem& item = items_.at(row);
    if (!item.readable())
        return item.text;
    const RefTriple& r = item.ref;
    return lib_.reference_label(r.book, r.chapter, r.verse, lang_,
                                r.is_range() ? std::optional<int>(r.verse_end) : std::nullopt);
}

void ServicePlan::set_lang(const QString& lang)
{
    if (lang == lang_)
        return;
    lang_ = lang;
    // A language change relabels every row, and there is no range to report when there are no
    // rows. changed() also saves, since to_text writes labels in this language.
    if (!items_.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {Qt::DisplayRole});
    changed();
}

int ServicePlan::insert(int row, const PlanItem& item)
{
    // Any row outside 0..count(), -1 included, appends.
    if (row < 0 || row > count())
        row = count();
    beginInsertRows(QModelIndex(), row, row);
    items_.insert(row, item);
    // The current item stays the same item: an insert at or above it pushes it down one row.
    if (current_ >= row)
        ++current_;
    endInsertRows();
    changed();
    return row;
}

int ServicePlan::add(const RefTriple& ref)
{
    // A book id of 0 or below adds nothing and gives -1.
    if (ref.book <= 0)
        return -1;
    PlanItem item;
    item.ref = ref;
    // A reading that is not a range is stored with verse_end 0, the single-verse form that
    // read_plan_item also produces.
    if (!ref.is_range())
        item.ref.verse_end = 0;
    return insert(-1, item);
}

QList<PlanLineError> ServicePlan::add_text(const QString& text, int row)
{
    PlanText read = read_plan_text(lib_, text);
    // Only blank text adds nothing; unreadable pieces are still inserted, and their errors are
    // returned.
    if (read.items.isEmpty())
        return read.errors;
    if (row < 0 || row > count())
        row = count();
    const int added = static_cast<int>(read.items.size());
    // One notification covers the whole block of added rows.
    beginInsertRows(QModelIndex(), row, row + added - 1);
    for (int i = 0; i < added; ++i)
        items_.insert(row + i, read.items.at(i));
    if (current_ >= row)
        current_ += added;
    endInsertRows();
    changed();
    return read.errors;
}

bool ServicePlan::remove(int row)
{
    return removeRows(row, 1);
}

bool ServicePlan::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count())
        return false;
    if (from == to)
        return true;
    // Qt counts the destination before the move: below, it is one further.
    return moveRows(QModelIndex(), from, 1, QModelIndex(), to > from ? to + 1 : to);
}

void ServicePlan::clear()
{
    set_items({});
}

void ServicePlan::set_items(const QList<PlanItem>& items)
{
    // A reset always leaves no current row, so current_changed fires only when there was one
    // before.
    const int previous = current_;
    beginResetModel();
    items_ = items;
    current_ = -1;
    endResetModel();
    emit_current_changed(previous);
    changed();
}

void ServicePlan::set_current(int row)
{
    // Any row outside the list clears the current row to -1.
    if (row < -1 || row >= count())
        row = -1;
    if (row == current_)
        return;
    const int previous = current_;
    current_ = row;
    // Both the old and the new current row repaint; -1 is skipped.
    for (int r : {previous, current_}) {
        if (r >= 0)
            emit dataChanged(index(r), index(r), {CurrentRole});
    }
    emit current_changed(current_);
}

void ServicePlan::emit_current_changed(int previous)
{
    if (previous != current_)
        emit current_changed(current_);
}

int ServicePlan::next_row() const
{
    // Unreadable items are skipped, and -1 means none is left below the current row. With current_
    // at -1 the search starts at row 0.
    for (int row = current_ + 1; row < count(); ++row) {
        if (items_.at(row).readable())
            return row;
    }
    return -1;
}

int ServicePlan::find(const RefTriple& ref) const
{
    for (int i = 0; i < count(); ++i) {
        // From just after the current item, round to the top: the same
        // reading twice in a plan is met in the order of the service.
        const int row = (current_ + 1 + i) % count();
        const PlanItem& item = items_.at(row);
        if (item.readable() && item.ref == ref)
            return row;
    }
    return -1;
}

QString ServicePlan::to_text() const
{
    QString text;
    // Readable rows are written as labels in the current language, and unreadable rows as their
    // own text.
    for (int row = 0; row < count(); ++row)
        text += label(row) + QLatin1Char('\n');
    return text;
}

namespace {

// UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped), else
// the system's 8-bit code page (a file saved as "ANSI" on a Romanian Windows
// is Central European), else Latin-1, which reads any byte.
QString decode_plan(const QByteArray& bytes)
{
    // The whole buffer is decoded before hasError is checked, so one bad sequence anywhere moves
    // on to the next encoding.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder system(QStringConverter::System);
    text = system(bytes);
    if (!system.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace

bool ServicePlan::read_text_file(const QString& path, QString& text, QString& error)
{
    QFile file(path);
    QByteArray bytes;
    // A failed open and a failed read are both reported by the same check, with Qt's error text.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    // Carriage returns are removed, so CRLF files split into the same lines as LF files.
    text = decode_plan(bytes).remove(QLatin1Char('\r'));
    return true;
}

bool ServicePlan::load(const QString& path, QList<PlanLineError>* errors)
{
    QString text;
    // On failure error_ holds the reason; on success it is cleared below, once the file has been
    // read.
    if (!read_text_file(path, text, error_))
        return false;
    PlanText read = read_plan_text(lib_, text);
    error_.clear();
    if (errors)
        *errors = read.errors;
    // Replaces the whole list and resets the current row; when a store path is set, changed()
    // writes it out.
    set_items(read.items);
    return true;
}

bool ServicePlan::save(const QString& path)
{
    QSaveFile file(path);
    const QByteArray bytes = to_text().toUtf8();
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file in
    // place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    error_.clear();
    return true;
}

QString ServicePlan::store_path_for(const QString& settings_path)
{
    // The plan is kept in the same directory as the settings file.
    return QFileInfo(settings_path).dir().filePath(QStringLiteral("service_plan.txt"));
}

bool ServicePlan::keep_at(const QString& path)
{
    store_path_.clear();   // no write of the old store while the new one loads
    if (QFile::exists(path)) {
        // When the load fails, store_path_ stays empty, so nothing is saved until a later keep_at
        // succeeds.
        if (!load(path))
            return false;
    } else {
        set_items({});
    }
    // Set only after the load, so the load's own changed() does not rewrite the file it has just
    // read.
    store_path_ = path;
    return true;
}

void ServicePlan::changed()
{
    if (store_path_.isEmpty())
        return;
    // Every change saves the whole plan. A failure is reported by signal, and the list keeps the
    // change.
    if (!save(store_path_))
        emit store_failed(error_);
}

// ---------------------------------------------------------------------------

int ServicePlan::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the root has rows.
    return parent.isValid() ? 0 : count();
}

QVariant ServicePlan::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return QVariant();
    const PlanItem& item = items_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return label(index.row());
    case ReferenceRole:
        if (!item.readable())
            return QVariant();
        // The end is the verse itself for a single verse, so the list always holds four numbers.
        return QVariantList{item.ref.book, item.ref.chapter, item.ref.verse,
                            item.ref.is_range() ? item.ref.verse_end : item.ref.verse};
    case ReadableRole:
        return item.readable();
    case ProblemRole:
        return plan_problem_key(item.problem);
    case CurrentRole:
        return index.row() == current_;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ServicePlan::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ReferenceRole, "reference");
    names.insert(ReadableRole, "readable");
    names.insert(ProblemRole, "problem");
    names.insert(CurrentRole, "current");
    return names;
}

bool ServicePlan::removeRows(int row, int count_, const QModelIndex& parent)
{
    // Removals that are empty or reach past the end are refused, and the model is left untouched.
    if (parent.isValid() || row < 0 || count_ < 1 || row + count_ > count())
        return false;
    const int previous = current_;
    beginRemoveRows(QModelIndex(), row, row + count_ - 1);
    items_.remove(row, count_);
    // With rows 2..3 removed, a current_ of 5 becomes 3 and a current_ of 3 becomes 1.
    if (current_ >= row + count_)
        current_ -= count_;
    else if (current_ >= row)
        current_ = row - 1;   // the next item is then the one after the removed ones
    endRemoveRows();
    emit_current_changed(previous);
    changed();
    return true;
}

bool ServicePlan::moveRows(const QModelIndex& source_parent, int source_row, int count_,
                           const QModelIndex& destination_parent, int destination_child)
{
    // A destination inside the moved block or just past it is refused here, as beginMoveRows would
    // also refuse it.
    if (source_parent.isValid() || destination_parent.isValid() || source_row < 0 || count_ < 1
        || source_row + count_ > count() || destination_child < 0 || destination_child > count()
        || (destination_child >= source_row && destination_child <= source_row + count_))
        return false;
    if (!beginMoveRows(QModelIndex(), source_row, source_row + count_ - 1, QModelIndex(), destination_child))
        return false;
    const int previous = current_;
    // Where the first moved item lands once the block is out of the list.
    const int to = destination_child > source_row ? destination_child - count_ : destination_child;
    QList<PlanItem> block = items_.mid(source_row, count_);
    items_.remove(source_row, count_);
    for (int i = 0; i < count_; ++i)
        items_.insert(to + i, block.at(i));
    if (current_ >= source_row && current_ < source_row + count_) {
        current_ = to + (current_ - source_row);
    } else {
        // Other items shift by the block's size when it leaves from above them or lands at or
        // above them. With current_ 2 and row 0 moved to destination 4, current_ becomes 1.
        if (current_ > source_row)
            current_ -= count_;
        if (current_ >= to)
            current_ += count_;
    }
    endMoveRows();
    emit_current_changed(previous);
    changed();
    return true;
}

} // namespace versalume
