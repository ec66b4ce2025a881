// Filling a run record for the benchmarks.
#include "HistoryFill.h"

#include "record/RunRecord.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

// Fills the record in one transaction (the program writes one per run).
void FillHistory(const std::string& path, int runs, int longCommands,
                 int commandBytes) {
  {
    // Opening through RunRecord first creates the runs table that the INSERT below relies on; the
    // block ends this object before the second connection is opened.
    kelt::flow::RunRecord schema;
    schema.Open(path);
  }
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench_fill");
  db.setDatabaseName(QString::fromStdString(path));
  db.open();
  db.transaction();
  QSqlQuery q(db);
  // Prepared once for all rows; the seven placeholders are filled by position, so the addBindValue
  // calls must keep the column order.
  q.prepare("INSERT INTO runs (session, step, design, command, directory,"
            " started, ended, started_ok, start_error, waited, exited,"
            " exit_code, crashed, log, errors, warnings) VALUES (?, ?, ?, ?,"
            " '/p', ?, ?, 1, '', 1, 1, ?, 0, '', -1, -1)");
  const QString longCommand =
      QStringLiteral("qbuild ") + QString(commandBytes, QLatin1Char('x'));
  for (int i = 0; i < runs; ++i) {
    q.addBindValue(i / 3);
    q.addBindValue(i % 5);
    q.addBindValue(i % 50 == 0 ? "top.1" : "other" + QString::number(i % 40));
    // With 1000 runs and 20 long commands, rows 980 to 999 get the long one.
    q.addBindValue(i >= runs - longCommands
                       ? longCommand
                       : QStringLiteral("qbuild -p q1 top top.bit"));
    // Starts rise by 1000 per row and ends follow 500 later, so higher rows are newer.
    q.addBindValue(qint64(1'700'000'000'000) + i * 1000);
    q.addBindValue(qint64(1'700'000'000'000) + i * 1000 + 500);
    q.addBindValue(i % 7 == 0 ? 2 : 0);
    q.exec();
  }
  db.commit();
  db.close();
  // Drops this handle first, as removeDatabase warns about a connection still in use.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase("bench_fill");
}
