// Measured next to the program by the benchmark: a bare Qt Widgets window
// with one read-only field that shows the time, on a 500 ms timer. What it
// costs is what any Qt window ticking once a second costs on the machine.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTime>
#include <QTimer>

int main(int argc, char** argv) {
    qputenv("QT_XCB_NO_MITSHM", "1");  // as the program runs
    QApplication application(argc, argv);
    QDialog window;
    window.setWindowTitle("Reference");
    window.resize(596, 452);
    QLineEdit clock(&window);
    clock.setReadOnly(true);
    clock.setAlignment(Qt::AlignHCenter);
    clock.setGeometry(386, 277, 106, 21);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&clock] {
        const QString text = QTime::currentTime().toString("h:mm:ss AP");
        if (clock.text() != text) {
            clock.setText(text);
        }
    });
    tick.start(500);
    window.show();
    return application.exec();
}
