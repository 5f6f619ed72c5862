#include "app.h"

#include <QApplication>
#include <QMainWindow>

namespace versalume {

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.show();
    return app.exec();
}

} // namespace versalume
