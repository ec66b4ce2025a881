// The yardstick of the start-up benchmark: a Qt program that shows one main
// window and ends as soon as the event loop is idle.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Bare");
  window.menuBar()->addMenu("&File");
  window.setCentralWidget(new QLabel("bare"));
  window.resize(456, 447);
  window.show();
  QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
  return QApplication::exec();
}
