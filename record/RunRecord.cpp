// The run record over Qt SQL's SQLite driver.
#include "RunRecord.h"

#include "RecordCheck.h"

#include "core/FileLayer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <map>

namespace kelt::flow {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS runs ("
    " id INTEGER PRIMARY KEY, session INTEGER NOT NULL, step INTEGER NOT NULL,"
    " design TEXT NOT NULL, command TEXT NOT NULL, directory TEXT NOT NULL,"
    " started INTEGER NOT NULL, ended INTEGER NOT NULL,"
    " started_ok INTEGER NOT NULL, start_error TEXT NOT NULL,"
    " waited INTEGER NOT NULL, exited INTEGER NOT NULL,"
    " exit_code INTEGER NOT NULL, crashed INTEGER NOT NULL,"
    " log TEXT NOT NULL, errors INTEGER NOT NULL, warnings INTEGER NOT NULL,"
    " stopped INTEGER NOT NULL DEFAULT 0,"
    " interrupted INTEGER NOT NULL DEFAULT 0,"
    " owner INTEGER NOT NULL DEFAULT 0,"
    " step_failure TEXT NOT NULL DEFAULT '',"
    " restored_from TEXT NOT NULL DEFAULT '',"
    " restored_made TEXT NOT NULL DEFAULT '',"
    " restored_by TEXT NOT NULL DEFAULT '',"
    " restored_key TEXT NOT NULL DEFAULT '',"
    " saved_ms INTEGER NOT NULL DEFAULT 0)";
// Records made by earlier versions get the columns added since.
// interrupted: the run's end is not recorded (set when it starts, cleared
// when it ends); owner: the KELT process that runs it, 0 once it ended.
// saved_ms: how long the run a restored step's products came from took.
constexpr const char* kLaterColumns[] = {"stopped", "interrupted", "owner",
                                         "saved_ms"};
// step_failure: what the step found wrong itself once its programs had
// ended well (a file it needed missing, a log it judged), kept on the
// session's last run so that every reader of the record judges the session
// as the step did.
// restored_from, _made, _by, _key: a step whose products a result cache
// restored is recorded as one run of no program, with the store it came
// from ("local", "shared", "team"; empty for a run of a program), when and
// by which KELT the cached run was kept, and the cache record's key.
constexpr const char* kLaterTextColumns[] = {"step_failure", "restored_from",
                                             "restored_made", "restored_by",
                                             "restored_key"};
// The warnings of each tool's last good run, by the log it writes: the Tool
// Output window lists a run's warnings that are not among them.
constexpr const char* kWarningsSchema =
    "CREATE TABLE IF NOT EXISTS good_warnings ("
    " log TEXT NOT NULL, line INTEGER NOT NULL, text TEXT NOT NULL)";
// Per design and step, the last good run's times and facts (inputs,
// outputs, options) in their text form.
constexpr const char* kFactsSchema =
    "CREATE TABLE IF NOT EXISTS step_facts ("
    " design TEXT NOT NULL, step TEXT NOT NULL, started INTEGER NOT NULL,"
    " ended INTEGER NOT NULL, facts BLOB NOT NULL,"
    " PRIMARY KEY (design, step))";
// Per design and step, what the last rebuild of the step found
// (Reproducibility.h's text form).
constexpr const char* kRebuildsSchema =
    "CREATE TABLE IF NOT EXISTS rebuilds ("
    " design TEXT NOT NULL, step TEXT NOT NULL, checked INTEGER NOT NULL,"
    " result BLOB NOT NULL, PRIMARY KEY (design, step))";
constexpr const char* kIndex = "CREATE INDEX IF NOT EXISTS runs_by_step"
                               " ON runs (design, step, started)";
// The history lists runs newest first, by step and result, and says how many
// there are: without these each look went through every run.
constexpr const char* kIndexByTime =
    "CREATE INDEX IF NOT EXISTS runs_by_time ON runs (started, id)";
constexpr const char* kIndexByStepTime =
    "CREATE INDEX IF NOT EXISTS runs_by_step_time ON runs (step, started, id)";
constexpr const char* kIndexByResult =
    "CREATE INDEX IF NOT EXISTS runs_by_result ON runs (step, started_ok,"
    " stopped, interrupted, waited, exited, crashed, exit_code, errors)";
constexpr const char* kColumns =
    "id, session, step, design, command, directory, started, ended,"
    " started_ok, start_error, waited, exited, exit_code, crashed, log,"
    " errors, warnings, stopped, interrupted, owner, step_failure,"
    " restored_from, restored_made, restored_by, restored_key, saved_ms";
// The runs RunFailed calls failed, in SQL.
constexpr const char* kFailed =
    "(started_ok = 0 OR stopped = 1 OR interrupted = 1 OR (waited = 1 AND"
    " exited = 1 AND (crashed = 1 OR exit_code <> 0)) OR errors > 0 OR"
    " step_failure <> '')";

// A session (one button press) is read as at most this many runs.
constexpr int kRunsPerSession = 8;

// How long a write waits for another KELT process to finish its own.
constexpr int kBusyTimeoutMs = 1000;

int g_connections = 0;

qint64 Millis(RunClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             t.time_since_epoch())
      .count();
}

RunClock::time_point FromMillis(qint64 ms) {
  return RunClock::time_point(std::chrono::milliseconds(ms));
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// A name, command line or path as the database keeps it: text when it is
// UTF-8, else its bytes as a blob. Either way it comes back byte for byte,
// and two names that differ in a byte never share a key (text would turn
// every byte that is not UTF-8 into the same replacement character). Rows
// of UTF-8 names are stored as they always were.
QVariant Bytes(const std::string& s) {
  const QString text = Q(s);
  if (text.toStdString() == s)
    return text;
  return QByteArray::fromStdString(s);
}

std::string FromBytes(const QVariant& value) {
  if (value.typeId() == QMetaType::QByteArray)
    return value.toByteArray().toStdString();
  return value.toString().toStdString();
}

std::string Why(const QSqlError& error) {
  const std::string text = error.text().toStdString();
  return text.empty() ? "unknown error" : text;
}

// SQLite's "database disk image is malformed" and "file is not a database"
// (a locked, busy, read-only or full database is no damage).
bool IsDamage(const QSqlError& error) {
  bool number = false;
  const int code = error.nativeErrorCode().toInt(&number) & 0xff;
  return number && (code == 11 || code == 26);
}

// The error's text when it is damage, else empty.
std::string DamageIn(const QSqlError& error) {
  return IsDamage(error) ? Why(error) : std::string();
}

// The columns a table of ours has had from its first version: a table of
// that name without one of them was made by some other program.
struct OwnTable {
  const char* name;
  std::vector<const char*> columns;
};
const OwnTable kOwnTables[] = {
    {"runs",
     {"id", "session", "step", "design", "command", "directory", "started",
      "ended", "started_ok", "start_error", "waited", "exited", "exit_code",
      "crashed", "log", "errors", "warnings"}},
    {"good_warnings", {"log", "line", "text"}},
    {"step_facts", {"design", "step", "started", "ended", "facts"}},
    {"rebuilds", {"design", "step", "checked", "result"}}};

// Why the database is not a run record of ours (its tables of our names
// are something else), empty when it can be one.
std::string Foreign(QSqlDatabase& db, std::string& problem) {
  for (const OwnTable& table : kOwnTables) {
    QSqlQuery q(db);
    q.prepare("SELECT type FROM sqlite_master WHERE name = ?");
    q.addBindValue(QString::fromLatin1(table.name));
    if (!q.exec()) {
      problem = Why(q.lastError());
      return DamageIn(q.lastError());
    }
    if (!q.next())
      continue;
    const std::string type = q.value(0).toString().toStdString();
    if (type != "table")
      return std::string("its ") + table.name + " is a " + type +
             ", not a table of KELT's run record";
    QSqlQuery info(db);
    std::vector<QString> present;
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)")
                       .arg(QLatin1String(table.name)))) {
      problem = Why(info.lastError());
      return DamageIn(info.lastError());
    }
    while (info.next())
      present.push_back(info.value(1).toString());
    for (const char* column : table.columns)
      if (std::find(present.begin(), present.end(), QLatin1String(column)) ==
          present.end())
        return std::string("its table ") + table.name + " has no column " +
               column + ": it is not KELT's run record";
  }
  return {};
}

// True while the process with this id runs (ours, or another KELT on the
// same project).
bool OwnerRuns(qint64 pid) {
  if (pid <= 0)
    return false;
  if (pid == QCoreApplication::applicationPid())
    return true;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
    return false;
  // Its number may have gone to another program since.
  QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
  if (!name.open(QIODevice::ReadOnly))
    return true; // no process names to look at here
  const QByteArray program = name.readAll().trimmed();
  return program == "kelt" ||
         program == QCoreApplication::applicationName().toUtf8();
}

RunRow RowFrom(const QSqlQuery& q) {
  RunRow r;
  r.id = q.value(0).toLongLong();
  r.session = q.value(1).toLongLong();
  r.step = static_cast<ChartStep>(q.value(2).toInt());
  r.design = FromBytes(q.value(3));
  r.command = FromBytes(q.value(4));
  r.directory = FromBytes(q.value(5));
  r.started = FromMillis(q.value(6).toLongLong());
  r.ended = FromMillis(q.value(7).toLongLong());
  r.startedOk = q.value(8).toInt() != 0;
  r.startError = FromBytes(q.value(9));
  r.waited = q.value(10).toInt() != 0;
  r.exited = q.value(11).toInt() != 0;
  r.exitCode = q.value(12).toInt();
  r.crashed = q.value(13).toInt() != 0;
  r.log = FromBytes(q.value(14));
  r.errors = q.value(15).toInt();
  r.warnings = q.value(16).toInt();
  r.stopped = q.value(17).toInt() != 0;
  r.interrupted = q.value(18).toInt() != 0;
  // A run whose KELT is still there is under way, not interrupted.
  if (r.interrupted && OwnerRuns(q.value(19).toLongLong())) {
    r.interrupted = false;
    r.inProgress = true;
  }
  r.stepFailure = FromBytes(q.value(20));
  if (const std::string store = FromBytes(q.value(21)); !store.empty())
    r.restored =
        RestoredFrom{store, FromBytes(q.value(22)), FromBytes(q.value(23)),
                     FromBytes(q.value(24)), q.value(25).toLongLong()};
  return r;
}

// Binds the columns after id in kColumns' order.
void BindRow(QSqlQuery& q, const RunRow& run, bool open) {
  q.addBindValue(QVariant::fromValue<qint64>(run.session));
  q.addBindValue(static_cast<int>(run.step));
  q.addBindValue(Bytes(run.design));
  q.addBindValue(Bytes(run.command));
  q.addBindValue(Bytes(run.directory));
  q.addBindValue(Millis(run.started));
  q.addBindValue(Millis(run.ended));
  q.addBindValue(run.startedOk ? 1 : 0);
  q.addBindValue(Bytes(run.startError));
  q.addBindValue(run.waited ? 1 : 0);
  q.addBindValue(run.exited ? 1 : 0);
  q.addBindValue(run.exitCode);
  q.addBindValue(run.crashed ? 1 : 0);
  q.addBindValue(Bytes(run.log));
  q.addBindValue(run.errors);
  q.addBindValue(run.warnings);
  q.addBindValue(run.stopped ? 1 : 0);
  q.addBindValue(open || run.interrupted ? 1 : 0);
  q.addBindValue(QVariant::fromValue<qint64>(
      open ? QCoreApplication::applicationPid() : 0));
  q.addBindValue(Bytes(run.stepFailure));
  const RestoredFrom none;
  const RestoredFrom& restored = run.restored ? *run.restored : none;
  q.addBindValue(Bytes(restored.store));
  q.addBindValue(Bytes(restored.madeAt));
  q.addBindValue(Bytes(restored.madeBy));
  q.addBindValue(Bytes(restored.key));
  q.addBindValue(QVariant::fromValue<qint64>(restored.savedMs));
}

// The damage a quick check of the open database finds, empty when none.
std::string Damage(QSqlDatabase& db) {
  QSqlQuery q(db);
  if (!q.exec("PRAGMA quick_check"))
    return IsDamage(q.lastError()) ? Why(q.lastError()) : std::string();
  std::string found;
  while (q.next()) {
    const std::string line = q.value(0).toString().toStdString();
    if (line != "ok" && found.empty())
      found = line;
  }
  // The check's report runs over lines; the message is one line.
  for (char& c : found)
    if (c == '\n' || c == '\r')
      c = ' ';
  if (q.lastError().isValid() && IsDamage(q.lastError()) && found.empty())
    found = Why(q.lastError());
  return found;
}

} // namespace

RunRecord::RunRecord() = default;

RunRecord::~RunRecord() {
  Close();
}

bool RunRecord::Fail(const std::string& what, const std::string& detail) {
  m_error = "Run history " + m_path + " " + what + ": " + detail +
            "; KELT works on without it.";
  return false;
}

bool RunRecord::Open(const std::string& path) {
  Close();
  m_path = path;
  m_error.clear();
  m_readOnly = false;
  m_factsReadable = true;
  m_trusted.reset();
  const QFileInfo info(Q(path));
  if (!info.dir().exists())
    return Fail("cannot be created",
                "no directory " + info.dir().path().toStdString());
  // Neither is KELT's to set aside: the one who made it says what it is.
  if (info.isDir())
    return Fail("cannot be used",
                "it is a directory; rename or remove it to have runs recorded");
  if (info.exists() && !info.isReadable())
    return Fail("cannot be read",
                "no permission; give KELT read and write access to it, or "
                "remove it to have a new one started");
  const bool readOnly = info.exists() && !info.isWritable();
  // Every page is read only when the file is not the one last known sound.
  const std::optional<RecordStamp> before = StampOf(path);
  const bool check = before && before != CheckedStamp(path);
  std::string problem;
  std::string damage;
  if (!Connect(readOnly, check, problem, damage)) {
    if (damage.empty())
      return Fail("cannot be used", problem);
    return SetAside(damage);
  }
  m_trusted = StampOf(path);
  if (m_trusted && (check || !before))
    RememberChecked(path, *m_trusted);
  if (readOnly)
    Fail("is read-only", "runs are not recorded");
  return true;
}

bool RunRecord::SetAside(const std::string& damage) {
  // The file is kept for whoever wants to rescue it, and the project gets a
  // new record.
  Close();
  m_trusted.reset();
  m_idsSetAside = std::max(m_idsSetAside, m_lastIdGiven);
  const QFileInfo info(Q(m_path));
  const QString aside = info.dir().filePath(
      info.completeBaseName() + "-damaged-" +
      QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
      "." + info.suffix());
  // A name already taken is not renamed over.
  const std::string asideName = aside.toStdString();
  const bool taken = Exist(asideName);
  if (!taken)
    RenameFile(m_path, asideName);
  if (taken || DosError()) {
    ClearDosError();
    return Fail("is damaged (" + damage + ")", "it cannot be set aside as " +
                                                   asideName +
                                                   "; move it away to "
                                                   "have a new one started");
  }
  if (Exist(m_path + "-journal") && !Exist(asideName + "-journal"))
    RenameFile(m_path + "-journal", asideName + "-journal");
  ClearDosError();
  std::string problem;
  std::string again;
  if (!Connect(false, false, problem, again))
    return Fail("cannot be created", problem);
  m_trusted = StampOf(m_path);
  if (m_trusted)
    RememberChecked(m_path, *m_trusted);
  m_error = "Run history " + m_path + " was damaged (" + damage +
            "); it is kept as " + asideName + " and a new one is started.";
  return true;
}

bool RunRecord::Damaged(const std::string& damage) {
  return !damage.empty() && SetAside(damage);
}

void RunRecord::Wrote(bool ours) {
  m_trusted = ours ? StampOf(m_path) : std::nullopt;
}

bool RunRecord::Ours() const {
  return m_trusted && StampOf(m_path) == m_trusted;
}

bool RunRecord::Connect(bool readOnly, bool check, std::string& problem,
                        std::string& damage) {
  const QString name = QStringLiteral("kelt_runs_%1").arg(++g_connections);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(Q(m_path));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1%2")
                             .arg(kBusyTimeoutMs)
                             .arg(readOnly ? ";QSQLITE_OPEN_READONLY" : ""));
    bool ok = db.open();
    problem = ok ? "" : Why(db.lastError());
    if (ok) {
      QSqlQuery q(db);
      // A file that is not a database, or whose first page is damaged,
      // fails here.
      ok = q.exec("SELECT count(*) FROM sqlite_master") && q.next();
      if (!ok) {
        problem = Why(q.lastError());
        damage = DamageIn(q.lastError());
      }
    }
    if (ok) {
      damage = Foreign(db, problem);
      ok = damage.empty() && problem.empty();
    }
    if (ok && check) {
      // Damage further in: every page is read once, the cost growing with
      // the history's size.
      damage = Damage(db);
      ok = damage.empty();
    }
    if (ok && !readOnly) {
      QSqlQuery q(db);
      ok = q.exec(kSchema) && q.exec(kIndex) && q.exec(kIndexByTime) &&
           q.exec(kIndexByStepTime) && q.exec(kWarningsSchema) &&
           q.exec(kFactsSchema) && q.exec(kRebuildsSchema);
      if (ok) {
        QSqlQuery columns(db);
        std::vector<QString> present;
        if (columns.exec("PRAGMA table_info(runs)"))
          while (columns.next())
            present.push_back(columns.value(1).toString());
        for (const char* column : kLaterColumns)
          if (ok && std::find(present.begin(), present.end(),
                              QLatin1String(column)) == present.end())
            ok = q.exec(QStringLiteral("ALTER TABLE runs ADD COLUMN %1"
                                       " INTEGER NOT NULL DEFAULT 0")
                            .arg(QLatin1String(column)));
        for (const char* column : kLaterTextColumns)
          if (ok && std::find(present.begin(), present.end(),
                              QLatin1String(column)) == present.end())
            ok = q.exec(QStringLiteral("ALTER TABLE runs ADD COLUMN %1"
                                       " TEXT NOT NULL DEFAULT ''")
                            .arg(QLatin1String(column)));
        // The result index names columns an older record gets first.
        ok = ok && q.exec(kIndexByResult);
      }
      if (!ok) {
        problem = Why(q.lastError());
        damage = DamageIn(q.lastError());
      }
    }
    if (!ok) {
      db.close();
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(name);
      return false;
    }
  }
  m_connection = name.toStdString();
  m_readOnly = readOnly;
  return true;
}

void RunRecord::Close() {
  if (m_connection.empty())
    return;
  const QString name = Q(m_connection);
  m_connection.clear();
  {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  // Left as this session knew it sound: the next open need not read it all.
  if (Ours())
    RememberChecked(m_path, *m_trusted);
  m_trusted.reset();
}

std::optional<std::vector<std::string>>
RunRecord::GoodWarnings(const std::string& log) {
  if (m_connection.empty())
    return std::nullopt;
  QSqlDatabase db = QSqlDatabase::database(Q(m_connection), false);
  QSqlQuery q(db);
  q.prepare("SELECT text FROM good_warnings WHERE log = ? ORDER BY line");
  q.addBindValue(Bytes(log));
  if (!q.exec()) {
    if (!Damaged(DamageIn(q.lastError())))
      Fail("could not be read", Why(q.lastError()));
    return std::nullopt;
  }
  std::vector<std::string> texts;
  while (q.next())
    texts.push_back(FromBytes(q.value(0)));
  return texts;
}

bool RunRecord::KeepGoodWarnings(const std::string& log,
                                 const std::vector<std::string>& warnings) {
  if (m_connection.empty())
    return false;
  QSqlDatabase db = QSqlDatabase::database(Q(m_connection), false);
  const bool ours = Ours();
  // One transaction: the old list stays whole unless the new one is in.
  bool ok = db.transaction();
  QSqlQuery q(db);
  if (ok) {
    q.prepare("DELETE FROM good_warnings WHERE log = ?");
    q.addBindValue(Bytes(log));
    ok = q.exec();
  }
  for (std::size_t i = 0; ok && i < warnings.size(); ++i) {
    q.prepare("INSERT INTO good_warnings (log, line, text) VALUES (?, ?, ?)");
    q.addBindValue(Bytes(log));
    q.addBindValue(static_cast<int>(i));
    q.addBindValue(Bytes(warnings[i]));
    ok = q.exec();
  }
  ok = ok && db.commit();
  if (!ok) {
    const QSqlError error =
        q.lastError().isValid() ? q.lastError() : db.lastError();
    db.rollback();
    // A record found damaged is replaced, and the new one takes them.
    if (Damaged(DamageIn(error)))
      return KeepGoodWarnings(log, warnings);
    Fail("did not take the warnings", Why(error));
    return false;
  }
  Wrote(ours);
  return true;
}

bool RunRecord::Add(const RunRow& run) {
  if (Store(run, 0, false))
    return true;
  m_memory.push_back(run);
  return false;
}

std::int64_t RunRecord::Begin(const RunRow& run) {
  return Store(run, 0, true) ? m_lastId : 0;
}

bool RunRecord::Finish(std::int64_t id, const RunRow& run) {
  if (id == 0)
    return Add(run);
  if (Store(run, id, false))
    return true;
  m_memory.push_back(run);
  return false;
}

bool RunRecord::Store(const RunRow& run, std::int64_t id, bool open) {
  // The rows of a record set aside are gone: the run's end is a new row.
  if (id != 0 && id <= m_idsSetAside)
    id = 0;
  std::string damage;
  if (StoreOnce(run, id, open, damage))
    return true;
  // Found damaged under way: the run goes into the record that replaces it.
  return Damaged(damage) && StoreOnce(run, 0, open, damage);
}

bool RunRecord::StoreOnce(const RunRow& run, std::int64_t id, bool open,
                          std::string& damage) {
  if (m_connection.empty())
    return false;
  QSqlDatabase db = QSqlDatabase::database(Q(m_connection), false);
  const bool ours = Ours();
  bool ok = db.transaction();
  if (ok) {
    QSqlQuery q(db);
    if (id == 0) {
      // Above every id handed out before a record was set aside, so that
      // no run's end can land on another run's row.
      q.prepare(QStringLiteral("INSERT INTO runs (") + kColumns +
                ") VALUES ((SELECT max(coalesce(max(id), 0), ?) + 1 FROM runs),"
                " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                " ?, ?, ?, ?, ?)");
      q.addBindValue(QVariant::fromValue<qint64>(m_idsSetAside));
      BindRow(q, run, open);
    } else {
      QString set;
      const QStringList columns =
          QString(kColumns).split(',', Qt::SkipEmptyParts);
      for (int i = 1; i < columns.size(); ++i)
        set += (i > 1 ? ", " : "") + columns[i].trimmed() + " = ?";
      q.prepare("UPDATE runs SET " + set + " WHERE id = ?");
      BindRow(q, run, open);
      q.addBindValue(QVariant::fromValue<qint64>(id));
    }
    ok = q.exec() && (id == 0 || q.numRowsAffected() == 1);
    if (ok && id == 0)
      m_lastId = q.lastInsertId().toLongLong();
    ok = ok && db.commit();
    if (!ok) {
      const QSqlError error = q.lastError().isValid()    ? q.lastError()
                              : db.lastError().isValid() ? db.lastError()
                                                         : QSqlError();
      db.rollback();
      damage = DamageIn(error);
      Fail("did not take a run",
           error.isValid() ? Why(error) : "the run's row is gone");
    }
  } else {
    damage = DamageIn(db.lastError());
    Fail("did not take a run", Why(db.lastError()));
  }
  if (ok) {
    Wrote(ours);
    m_lastIdGiven = std::max(m_lastIdGiven, m_lastId);
  }
  return ok;
}

std::optional<StepFacts> RunRecord::GoodFacts(const std::string& design,
                                              const std::string& step) {
  if (m_connection.empty())
    return std::nullopt;
  QSqlQuery q(QSqlDatabase::database(Q(m_connection), false));
  q.prepare("SELECT started, ended, facts FROM step_facts"
            " WHERE design = ? AND step = ?");
  q.addBindValue(Q(design));
  q.addBindValue(Q(step));
  if (!q.exec()) {
    // A record set aside has no facts: nothing to compare with.
    if (Damaged(DamageIn(q.lastError())))
      return std::nullopt;
    m_factsReadable = false;
    Fail("could not be read", Why(q.lastError()));
    return std::nullopt;
  }
  if (!q.next())
    return std::nullopt;
  const QByteArray text = q.value(2).toByteArray();
  // Facts that do not read back are no good run to compare with.
  std::optional<StepFacts> facts =
      DecodeFacts(std::string_view(text.constData(), text.size()));
  if (facts) {
    facts->startedNs = q.value(0).toLongLong();
    facts->endedNs = q.value(1).toLongLong();
  }
  return facts;
}

bool RunRecord::KeepGoodFacts(const std::string& design,
                              const std::string& step, const StepFacts& facts) {
  if (!KeepsFacts())
    return false;
  QSqlQuery q(QSqlDatabase::database(Q(m_connection), false));
  const std::string text = EncodeFacts(facts);
  q.prepare("INSERT OR REPLACE INTO step_facts (design, step, started, ended,"
            " facts) VALUES (?, ?, ?, ?, ?)");
  q.addBindValue(Q(design));
  q.addBindValue(Q(step));
  q.addBindValue(QVariant::fromValue<qint64>(facts.startedNs));
  q.addBindValue(QVariant::fromValue<qint64>(facts.endedNs));
  q.addBindValue(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  const bool ours = Ours();
  if (!q.exec()) {
    if (Damaged(DamageIn(q.lastError())))
      return KeepGoodFacts(design, step, facts);
    return Fail("did not take the step's files", Why(q.lastError()));
  }
  Wrote(ours);
  return true;
}

bool RunRecord::ForgetGoodFacts(const std::string& design,
                                const std::string& step) {
  if (!KeepsFacts())
    return false;
  QSqlQuery q(QSqlDatabase::database(Q(m_connection), false));
  q.prepare("DELETE FROM step_facts WHERE design = ? AND step = ?");
  q.addBindValue(Q(design));
  q.addBindValue(Q(step));
  const bool ours = Ours();
  if (!q.exec()) {
    // The new record that replaces a damaged one has none to forget.
    if (Damaged(DamageIn(q.lastError())))
      return true;
    return Fail("did not take the step's files", Why(q.lastError()));
  }
  Wrote(ours);
  return true;
}

std::optional<Reproducibility> RunRecord::LastRebuild(const std::string& design,
                                                      const std::string& step) {
  if (m_connection.empty())
    return std::nullopt;
  QSqlDatabase db = QSqlDatabase::database(Q(m_connection), false);
  // A read-only record of an older KELT has no such table: no rebuild.
  if (m_readOnly && !db.tables().contains(QStringLiteral("rebuilds")))
    return std::nullopt;
  QSqlQuery q(db);
  q.prepare("SELECT result FROM rebuilds WHERE design = ? AND step = ?");
  q.addBindValue(Bytes(design));
  q.addBindValue(Q(step));
  if (!q.exec()) {
    if (!Damaged(DamageIn(q.lastError())))
      Fail("could not be read", Why(q.lastError()));
    return std::nullopt;
  }
  if (!q.next())
    return std::nullopt;
  const QByteArray text = q.value(0).toByteArray();
  return DecodeReproducibility(std::string_view(text.constData(), text.size()));
}

bool RunRecord::KeepRebuild(const std::string& design, const std::string& step,
                            const Reproducibility& result) {
  if (!KeepsFacts())
    return false;
  QSqlQuery q(QSqlDatabase::database(Q(m_connection), false));
  const std::string text = EncodeReproducibility(result);
  q.prepare("INSERT OR REPLACE INTO rebuilds (design, step, checked, result)"
            " VALUES (?, ?, ?, ?)");
  q.addBindValue(Bytes(design));
  q.addBindValue(Q(step));
  q.addBindValue(QVariant::fromValue<qint64>(result.checkedNs));
  q.addBindValue(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  const bool ours = Ours();
  if (!q.exec()) {
    if (Damaged(DamageIn(q.lastError())))
      return KeepRebuild(design, step, result);
    return Fail("did not take the rebuild's result", Why(q.lastError()));
  }
  Wrote(ours);
  return true;
}

std::vector<RunRow> RunRecord::Sessions(const std::string& design,
                                        ChartStep step, int sessions) {
  // The newest runs of the step, read backwards along the index, until
  // enough sessions are seen: the cost does not grow with the history.
  const int limit = sessions * kRunsPerSession;
  std::vector<RunRow> rows;
  if (!m_connection.empty()) {
    QSqlQuery q(QSqlDatabase::database(Q(m_connection), false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + kColumns +
              " FROM runs WHERE design = ? AND step = ?"
              " ORDER BY started DESC, id DESC LIMIT ?");
    q.addBindValue(Bytes(design));
    q.addBindValue(static_cast<int>(step));
    q.addBindValue(limit);
    if (q.exec())
      while (q.next())
        // A run under way is no part of a finished session yet.
        if (RunRow row = RowFrom(q); !row.inProgress)
          rows.push_back(std::move(row));
    if (q.lastError().isValid() && Damaged(DamageIn(q.lastError())))
      rows.clear();
  }
  for (const RunRow& run : m_memory)
    if (run.design == design && run.step == step)
      rows.push_back(run);
  std::stable_sort(
      rows.begin(), rows.end(),
      [](const RunRow& a, const RunRow& b) { return a.started > b.started; });
  // Only whole sessions within the newest `sessions` ones.
  std::vector<std::int64_t> seen;
  std::vector<RunRow> kept;
  for (RunRow& row : rows) {
    if (std::find(seen.begin(), seen.end(), row.session) == seen.end()) {
      if (static_cast<int>(seen.size()) == sessions)
        continue;
      seen.push_back(row.session);
    }
    kept.push_back(std::move(row));
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

namespace {

// The rows grouped by session, newest session first.
std::vector<std::vector<RunRow>> BySession(std::vector<RunRow> rows) {
  std::map<std::int64_t, std::vector<RunRow>> groups;
  for (RunRow& row : rows)
    groups[row.session].push_back(std::move(row));
  std::vector<std::vector<RunRow>> sessions;
  for (auto& [id, runs] : groups)
    sessions.push_back(std::move(runs));
  std::sort(sessions.begin(), sessions.end(), [](const auto& a, const auto& b) {
    return a.back().started > b.back().started;
  });
  return sessions;
}

std::string NoTime(RunClock::time_point) {
  return {};
}

} // namespace

std::vector<RunRow> RunRecord::LastSession(const std::string& design,
                                           ChartStep step) {
  std::vector<std::vector<RunRow>> sessions =
      BySession(Sessions(design, step, 1));
  return sessions.empty() ? std::vector<RunRow>{} : std::move(sessions.front());
}

std::optional<RunClock::time_point>
RunRecord::LastGoodEnd(const std::string& design, ChartStep step) {
  // A good session is looked for among the recent ones; a step that failed
  // this often in a row is judged by its product files alone.
  constexpr int kRecentSessions = 20;
  for (const auto& session :
       BySession(Sessions(design, step, kRecentSessions))) {
    const std::optional<SessionOutcome> outcome = JudgeSession(session, NoTime);
    if (outcome && !outcome->failed)
      return outcome->ended;
  }
  return std::nullopt;
}

std::optional<std::chrono::seconds>
RunRecord::ExpectedDuration(const std::string& design, ChartStep step,
                            int count) {
  std::vector<std::chrono::seconds> durations;
  for (const auto& session : BySession(Sessions(design, step, count * 2))) {
    const std::optional<SessionOutcome> outcome = JudgeSession(session, NoTime);
    if (!outcome || outcome->failed)
      continue;
    // A restore takes no time of the step's tools: how long they take is
    // what a session that ran them says.
    if (std::any_of(session.begin(), session.end(),
                    [](const RunRow& run) { return run.restored.has_value(); }))
      continue;
    // The step's own tools: the log read in the viewer afterwards (or
    // before) is no part of how long the step takes.
    durations.push_back(std::chrono::duration_cast<std::chrono::seconds>(
        outcome->ended - outcome->started));
    if (static_cast<int>(durations.size()) == count)
      break;
  }
  if (durations.empty())
    return std::nullopt;
  std::sort(durations.begin(), durations.end());
  const std::size_t mid = durations.size() / 2;
  if (durations.size() % 2 == 1)
    return durations[mid];
  return (durations[mid - 1] + durations[mid]) / 2;
}

namespace {

// The WHERE clause of the history's filters; the step is bound first.
QString HistoryFilter(std::optional<ChartStep> step,
                      const std::string& result) {
  QString sql = QStringLiteral(" WHERE 1");
  if (step)
    sql += " AND step = ?";
  if (result == "failed")
    sql += QStringLiteral(" AND ") + kFailed;
  else if (result == "ok")
    sql += QStringLiteral(" AND NOT ") + kFailed + " AND waited = 1";
  else if (result == "left running")
    sql += QStringLiteral(" AND NOT ") + kFailed + " AND waited = 0";
  return sql;
}

bool Matches(const RunRow& run, std::optional<ChartStep> step,
             const std::string& result) {
  return (!step || run.step == *step) &&
         (result.empty() || RunResultText(run) == result);
}

void Cut(std::string& text, int maxText) {
  if (maxText > 0 && text.size() > static_cast<std::size_t>(maxText))
    text.resize(static_cast<std::size_t>(maxText));
}

} // namespace

std::vector<RunRow> RunRecord::Runs(std::optional<ChartStep> step,
                                    const std::string& result, int limit) {
  return RunsPage(step, result, limit, 0, 0);
}

std::vector<RunRow> RunRecord::RunsPage(std::optional<ChartStep> step,
                                        const std::string& result, int limit,
                                        int offset, int maxText) {
  // The runs kept in memory are the newest (the database refused them this
  // session): they come first.
  std::vector<RunRow> memory;
  for (const RunRow& run : m_memory)
    if (Matches(run, step, result))
      memory.push_back(run);
  std::stable_sort(
      memory.begin(), memory.end(),
      [](const RunRow& a, const RunRow& b) { return a.started > b.started; });
  std::vector<RunRow> rows;
  for (std::size_t i = static_cast<std::size_t>(std::max(offset, 0));
       i < memory.size() && static_cast<int>(rows.size()) < limit; ++i)
    rows.push_back(memory[i]);
  const std::size_t fromMemory = rows.size();
  const int dbOffset = std::max(0, offset - static_cast<int>(memory.size()));
  const int dbLimit = limit - static_cast<int>(rows.size());
  if (!m_connection.empty() && dbLimit > 0) {
    QString columns = QString::fromLatin1(kColumns);
    if (maxText > 0)
      for (const char* text : {"command", "directory", "start_error"})
        columns.replace(QString::fromLatin1(text) + ",",
                        QStringLiteral("substr(%1, 1, %2),")
                            .arg(QString::fromLatin1(text))
                            .arg(maxText));
    const QString sql = QStringLiteral("SELECT ") + columns + " FROM runs" +
                        HistoryFilter(step, result) +
                        " ORDER BY started DESC, id DESC LIMIT ? OFFSET ?";
    QSqlQuery q(QSqlDatabase::database(Q(m_connection), false));
    q.setForwardOnly(true);
    q.prepare(sql);
    if (step)
      q.addBindValue(static_cast<int>(*step));
    q.addBindValue(dbLimit);
    q.addBindValue(dbOffset);
    if (q.exec())
      while (q.next())
        // Under way in another KELT: not failed (yet).
        if (RunRow row = RowFrom(q); result != "failed" || !row.inProgress)
          rows.push_back(std::move(row));
    // Rows of a damaged record: it is set aside, the new one is empty.
    if (q.lastError().isValid() && Damaged(DamageIn(q.lastError())))
      rows.resize(fromMemory);
  }
  for (RunRow& row : rows) {
    Cut(row.command, maxText);
    Cut(row.directory, maxText);
    Cut(row.startError, maxText);
  }
  return rows;
}

std::int64_t RunRecord::CountRuns(std::optional<ChartStep> step,
                                  const std::string& result) {
  std::int64_t count = 0;
  for (const RunRow& run : m_memory)
    count += Matches(run, step, result) ? 1 : 0;
  if (m_connection.empty())
    return count;
  QSqlQuery q(QSqlDatabase::database(Q(m_connection), false));
  q.prepare(QStringLiteral("SELECT count(*) FROM runs") +
            HistoryFilter(step, result));
  if (step)
    q.addBindValue(static_cast<int>(*step));
  if (q.exec() && q.next())
    count += q.value(0).toLongLong();
  else
    Damaged(DamageIn(q.lastError()));
  return count;
}

} // namespace kelt::flow
