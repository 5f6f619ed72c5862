// All touch widgets in one window, styled with the dark theme, as the control
// surface puts them together: the book grid, the chapter grid, a selector
// block paging the 176 verses of the longest chapter, the verse reader with
// the translation bar in its title row, the book-order control and the
// history strip.
//
//   widget_demo                    shows the window until it is closed
//   widget_demo --shot file.png    grabs the screen once laid out, checks what
//                                  an operator must see and exits (1 on a fault)

#include "theme.h"
#include "widget_input.h"
#include "widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace versalume;

namespace {

const char* WORDS[] = {"Ferice", "de", "cei", "fără", "prihană", "în", "calea", "lor", "care",
                       "umblă", "totdeauna", "după", "Legea", "Domnului", "păzesc", "învățăturile",
                       "Lui", "și", "-L", "caută", "din", "toată", "inima"};

// A chapter shaped like Psalm 119: 176 verses of varied length.
Chapter long_chapter()
{
    Chapter verses;
    // The count comes from the array's size, so the modulo arithmetic below stays in range however
    // many words the pool holds (23 here).
    const int word_count = int(sizeof(WORDS) / sizeof(WORDS[0]));
    for (int v = 1; v <= 176; ++v) {
        QStringList text;
        // Gives each verse 10 to 32 words. For example, verse 1 gets 10 + 7 % 23 = 17 words, and
        // verse 105 gets 10 + 735 % 23 = 10 + 22 = 32.
        const int length = 10 + (v * 7) % 23;
        for (int i = 0; i < length; ++i)
            text << QString::fromUtf8(WORDS[(v + i * 5) % word_count]);
        verses.insert(v, text.join(QLatin1Char(' ')) + QLatin1Char('.'));
    }
    return verses;
}

QLabel* column_header(const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("columnHeader"));
    return label;
}

// Holds the window by value and plain pointers into it. The pointers stay null until build() runs.
// After that, the window owns each widget through its layouts.
struct Demo {
    QWidget window;
    BookGrid* books = nullptr;
    RangeGrid* chapters = nullptr;
    RangeGrid* verses = nullptr;
    SelectorBlock* block = nullptr;
    VerseReader* reader = nullptr;
    TranslationBar* translations = nullptr;
    SegmentedControl* order = nullptr;
    HistoryStrip* history = nullptr;
};

void build(Demo& d)
{
    d.window.setWindowTitle(QStringLiteral("Versalume widgets"));
    // The style sheet is set on the window before any child exists. Each widget picks it up once
    // the layouts parent it into the window.
    d.window.setStyleSheet(stylesheet(1.0, QStringLiteral("dark")));

    d.order = new SegmentedControl({{QStringLiteral("canonical"), QStringLiteral("Canonic")},
                                    {QStringLiteral("alpha"), QStringLiteral("A–Z")}});
    d.history = new HistoryStrip;
    auto* top = new QHBoxLayout;
    top->addWidget(d.order, 0);
    top->addWidget(d.history, 1);

    d.books = new BookGrid(1.0);
    d.books->populate(testing::table_books());
    // Book 19 is the same book id that every history entry uses below.
    d.books->set_current(19);
    auto* book_column = new QVBoxLayout;
    book_column->addWidget(column_header(QStringLiteral("CARTE")));
    book_column->addWidget(d.books, 1);

    d.chapters = new RangeGrid(1.0);
    d.chapters->set_count(150, 119);
    d.verses = new RangeGrid(1.0);
    // These numbers match the verse list: long_chapter() has 176 verses, and the reader marks
    // verse 105 as current.
    d.verses->set_count(176, 105);
    auto* book_page = new QLabel(QStringLiteral("Psalmi"));
    book_page->setAlignment(Qt::AlignCenter);
    auto* chapter_page = new QLabel(QStringLiteral("119"));
    chapter_page->setAlignment(Qt::AlignCenter);
    // Stage keys and pages pair up by position, so the verse grid is the third page and belongs to
    // the "verse" key.
    d.block = new SelectorBlock({{QStringLiteral("book"), QStringLiteral("CARTE")},
                                 {QStringLiteral("chapter"), QStringLiteral("CAPITOL")},
                                 {QStringLiteral("verse"), QStringLiteral("VERSET")}},
                                {book_page, chapter_page, d.verses});
    d.block->tabs->set_value(QStringLiteral("book"), QStringLiteral("Psalmi"));
    d.block->tabs->set_value(QStringLiteral("chapter"), QStringLiteral("119"));
    d.block->tabs->set_value(QStringLiteral("verse"), QStringLiteral("105"));
    // Only the shown stage is laid out. The check on number_buttons() skips hidden buttons, so
    // showing this stage is what lets that check see the verse grid.
    d.block->show_stage(QStringLiteral("verse"));
    auto* middle = new QVBoxLayout;
    middle->addWidget(column_header(QStringLiteral("CAPITOL")));
    middle->addWidget(d.chapters, 2);
    middle->addWidget(d.block, 3);

    d.translations = new TranslationBar;
    d.translations->set_translations(
        {{1, QStringLiteral("ro_rccv"), QStringLiteral("ro"), QStringLiteral("Cornilescu corectată"), {}},
         {2, QStringLiteral("en_kjv"), QStringLiteral("en"), QStringLiteral("King James Version"), {}}},
        QStringLiteral("ro_rccv"), QStringLiteral("en_kjv"), QStringLiteral("fără a doua"));
    d.reader = new VerseReader(1.0);
    d.reader->set_header_widget(d.translations);
    // check() expects verse 105 to be scrolled into view, boxed as the active row, and its number
    // uncut.
    d.reader->set_chapter(QStringLiteral("PSALMI 119"), long_chapter(), 105);

    QList<HistoryItem> items;
    const QStringList labels = {"Psalmi 119:105", "Ioan 3:16", "1 Corinteni 13:4", "Romani 8:28",
                                "Geneza 1:1", "Matei 5:9", "Isaia 40:31", "Filipeni 4:13",
                                "Evrei 11:1", "Iacov 1:5", "Efeseni 2:8", "Psalmi 23:1",
                                "Proverbe 3:5", "Apocalipsa 22:21"};
    // Fourteen entries, all with book 19 and chapter 119, whose verse fields run from 105 to 118.
    // The shown label is taken from the list as written.
    for (int i = 0; i < labels.size(); ++i)
        items.append({19, 119, 105 + i, labels[i]});
    d.history->set_items(items);

    auto* columns = new QHBoxLayout;
    // Stretch factors 5:3:5 split the width between the book column, the middle column and the
    // reader.
    columns->addLayout(book_column, 5);
    columns->addLayout(middle, 3);
    columns->addWidget(d.reader, 5);
    // Giving the root layout the window as its parent reparents every widget added through the
    // nested layouts.
    auto* root = new QVBoxLayout(&d.window);
    root->addLayout(top);
    root->addLayout(columns, 1);
}

// What an operator must see; each fault is printed.
int check(const Demo& d)
{
    // Each fault is printed to stderr and counted. main turns any count above zero into exit
    // status 1.
    int faults = 0;
    const auto fault = [&faults](const QString& what) {
        std::fprintf(stderr, "widget_demo: %s\n", qPrintable(what));
        ++faults;
    };
    if (d.books->columns() < 9)
        fault(QStringLiteral("the book grid has %1 columns").arg(d.books->columns()));
    for (const Book& book : testing::table_books()) {
        const QLabel* stem = d.books->button(book.id)->stem_label();
        if (stem->width() < stem->sizeHint().width())
            fault(QStringLiteral("the code of book %1 is clipped").arg(book.id));
    }
    // Each visible scroll bar adds its own fault, so two bars count twice.
    for (const QScrollBar* bar : d.window.findChildren<QScrollBar*>())
        if (bar->isVisible())
            fault(QStringLiteral("a scroll bar shows"));
    const VerseRow* row = d.reader->row(105);
    // Maps the row's top-left corner into the viewport's coordinates. Only the row's centre has to
    // fall inside the viewport, so a row cut off at an edge still passes.
    const QRect in_viewport(row->mapTo(d.reader->scroll_area()->viewport(), QPoint(0, 0)), row->size());
    if (!d.reader->scroll_area()->viewport()->rect().contains(in_viewport.center()))
        fault(QStringLiteral("the current verse is not in view"));
    const QLabel* number = row->number_label();
    if (number->width() < number->fontMetrics().horizontalAdvance(number->text()))
        fault(QStringLiteral("the verse number %1 is cut").arg(number->text()));
    if (d.reader->active_row() != row)
        fault(QStringLiteral("the current verse is not boxed"));
    // Only buttons visible on screen are measured. A button is cut when it is narrower than the
    // advance width of its number.
    for (const TapButton* button : d.verses->number_buttons())
        if (button->isVisible() && button->width() < button->fontMetrics().horizontalAdvance(button->text()))
            fault(QStringLiteral("number %1 is cut").arg(button->text()));
    return faults;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Demo demo;
    build(demo);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window starts at the screen's origin. It is 1900 by 1040 or the screen's size, whichever
    // is smaller in each direction.
    demo.window.setGeometry(screen.x(), screen.y(), qMin(1900, screen.width()), qMin(1040, screen.height()));
    demo.window.show();

    const QStringList args = app.arguments();
    // indexOf returns -1 when the flag is absent. Without a flag, or with no path after it, the
    // demo just runs interactively.
    const int shot = int(args.indexOf(QStringLiteral("--shot")));
    if (shot < 0 || shot + 1 >= args.size())
        return app.exec();

    int result = 0;
    // The 800 ms delay gives the window time to show and lay out before the grab. grabWindow(0)
    // captures the whole primary screen.
    QTimer::singleShot(800, &app, [&] {
        const QString path = args.at(shot + 1);
        if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path)) {
            std::fprintf(stderr, "widget_demo: cannot write %s\n", qPrintable(path));
            result = 1;
        }
        // The checks run even when the image could not be saved. Either failure alone sets the
        // result to 1.
        if (check(demo) > 0)
            result = 1;
        app.quit();
    });
    // The lambda writes result by reference. exec() returns once the lambda calls quit(), and
    // result is only read after that.
    app.exec();
    return result;
}
