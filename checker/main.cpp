#include "check_nhso_end_point_u.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The main window ends the program itself, once the handler that closed it has returned.
    app.setQuitOnLastWindowClosed(false);
    const auto window = std::make_unique<Tcheck_nhso_end_point_f>();
    window->show();
    return app.exec();
}
