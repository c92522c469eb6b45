// The smallest Qt Widgets program that shows one empty window: the yardstick
// for the window program's start-up time and memory. With --screenshot FILE
// it does what `mervick --screenshot FILE` does once its window is shown
// (grab the window into a PNG and quit), so the two are measured alike.

#include <QApplication>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(600, 400);
    window.show();

    const QStringList arguments = QApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--screenshot"));
    if (at >= 0 && at + 1 < arguments.size()) {
        const QString file = arguments[at + 1];
        QTimer::singleShot(0, &window, [&window, file] {
            window.grab().save(file, "PNG");
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
