// The program's own start-up with one addition for tests: every modal
// message box is printed to standard output ("title|text") and dismissed,
// so that a run in normal mode can end on its own on the offscreen platform.

#include "app.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

static void dismiss_message_boxes()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        const QByteArray line = (box->windowTitle() + "|" + box->text() + "\n").toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        box->done(QMessageBox::Ok);
    });
    timer->start(20);
}
Q_COREAPP_STARTUP_FUNCTION(dismiss_message_boxes)

int main(int argc, char** argv)
{
    return versalume::main(argc, argv);
}
