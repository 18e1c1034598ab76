#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("start_f"));
    window.setWindowTitle(QStringLiteral("ZIB RUN TIME by yoz [ v.670910 ]"));
    window.show();
    return app.exec();
}
