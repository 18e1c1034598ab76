#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("check_nhso_end_point_f"));
    window.setWindowTitle(QStringLiteral("check_nhso_end_point_f"));
    window.show();
    return app.exec();
}
