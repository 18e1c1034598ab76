/*
 * Shows the launcher window and runs the event loop until it ends.
 */
#include "start_u.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Tstart_f start_f;
    start_f.show();
    return app.exec();
}
