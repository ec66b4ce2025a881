// Program entry (placeholder until the start-up sequence lands).
#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  return 0;
}
