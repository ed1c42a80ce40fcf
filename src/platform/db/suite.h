// The suite's database objects on the ADO-style layer: SuiteDatabase/SuiteRecordset (the suite's
// database object and its DAO-like recordset), ServerDataHelper (the server data helper) and
// ScratchDatabase (the print scratch database, a SQLite file in place of the Jet one).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

namespace db {

// A recordset with the suite's (DAO-like) rules: moving discards an edit that was not updated,
// Update without Edit or AddNew is 3020, and after AddNew + Update the current row is the one
// that was current before AddNew (LastModified names the new row).
class SuiteRecordset {
 public:
  explicit SuiteRecordset(RecordsetPtr rs) : rs_(std::move(rs)) {}

  bool Eof() const { return rs_->Eof(); }
  bool Bof() const { return rs_->Bof(); }
  void MoveFirst();
  void MoveNext();
  void MovePrevious();
  void MoveLast();
  long RecordCount() const;  // 0 when empty or closed

  RecordsetPtr AdoRecordset() const { return rs_; }
  Field Fields(const std::string& name) { return rs_->GetField(name); }
  Field Fields(long index) { return rs_->GetField(index); }
  // The default member: a field's value by name.
  com::Variant operator()(const std::string& name) { return rs_->GetField(name).Value(); }

  bool FindFirst(const std::string& criteria) { return rs_->FindFirst(criteria); }
  bool FindNext(const std::string& criteria) { return rs_->FindNext(criteria); }
  bool NoMatch() const { return rs_->NoMatch(); }
  void SetFilter(const std::string& criteria) { rs_->SetFilter(criteria); }
  const std::string& Filter() const { return rs_->Filter(); }

  void Edit();
  void AddNew();
  void Update();
  void CancelUpdate() { rs_->CancelUpdate(); }
  void Delete() { rs_->Delete(); }
  void Close();  // closing a closed recordset does nothing

  com::Variant Bookmark() const { return rs_->Bookmark(); }
  void SetBookmark(const com::Variant& bookmark);
  com::Variant LastModified() const { return rs_->LastModified(); }
  const std::string& Source() const { return rs_->Source(); }
  long State() const { return rs_->State(); }

 private:
  RecordsetPtr rs_;
  com::Variant beforeAdd_;
};
using SuiteRecordsetPtr = std::shared_ptr<SuiteRecordset>;

class SuiteDatabase {
 public:
  // Opens its own connection. Errors (missing folder or database) go to the caller.
  void Open(const std::string& connectionString);
  // Works on `connection`, open and owned by another object: one session for both (one
  // transaction, one set of temporary tables), and the database's schema read once. Close then
  // leaves the connection open to its owner.
  void Open(ConnectionPtr connection);
  bool IsOpen() const { return connection_ && connection_->State() == adStateOpen; }
  void Close();

  // Opens a recordset on an SQL text or a table name, positioned on its first row. It is
  // editable when it reads one base table, unless `lockType` is adLockReadOnly (1). `options`
  // with dbDenyWrite (1) or dbDenyRead (2) on a table name takes the database's write lock first
  // (Connection::LockTable: held to the end of an open transaction; 3262 when another session
  // writes). The other optional arguments are accepted and ignored. Failures raise.
  SuiteRecordsetPtr Query(const std::string& source, const com::Variant& type = com::Variant(),
                          const com::Variant& options = com::Variant(),
                          const com::Variant& lockType = com::Variant(),
                          const com::Variant& extra = com::Variant());
  // Runs a statement or batch; no result. Failures raise.
  void Execute(const std::string& sql, long options = -1);
  // One transaction over everything run through this object (nesting as the connection's; Write
  // takes the write lock at the start, see TransactionMode).
  void BeginTrans(TransactionMode mode = TransactionMode::Deferred);
  void CommitTrans();
  void Rollback();
  // The connection underneath (3704 when not open).
  ConnectionPtr AdoConnection() const;

 private:
  ConnectionPtr connection_;
  bool owned_ = true;
};
using SuiteDatabasePtr = std::shared_ptr<SuiteDatabase>;

// One transaction through the suite database: see InTransaction on a connection.
void InTransaction(SuiteDatabase& suiteDb, const std::function<void()>& work,
                   TransactionMode mode = TransactionMode::Deferred);

class ServerDataHelper {
 public:
  // Connects on its own connection; a failure leaves Status() false (its text in LastError()).
  bool Init(const std::string& connectionString);
  bool Status() const;
  // A client-side, read-only recordset of the query with its record count. Failures raise.
  RecordsetPtr OpenX(const std::string& sql);
  // Runs a batch; true when it ran. Failures raise. Not connected: 3704.
  bool ExecuteX(const std::string& sql);
  ConnectionPtr GetConnection() const { return connection_; }
  const std::string& LastError() const { return lastError_; }

 private:
  ConnectionPtr connection_;
  std::string lastError_;
};

// The print scratch database: a SQLite file under the name the module gives ("pl_CO_KITOCATemp.mdb"
// in the current folder). Execute takes the module's Jet DDL (memo, LONG, TEXT (n)) and maps the
// types to this layer's declarations.
class ScratchDatabase {
 public:
  // Deletes `path` (with its journal files) and creates it empty. When the file cannot be removed,
  // opens it as it is and `Recreated()` is false.
  static std::shared_ptr<ScratchDatabase> Create(const std::string& path);
  static std::shared_ptr<ScratchDatabase> Open(const std::string& path);

  void Execute(const std::string& sql);
  // A recordset on a query or table name; editable for a single table.
  RecordsetPtr OpenRecordset(const std::string& source, long lockType = adLockOptimistic);
  // The table definitions, refreshed from the file.
  std::vector<std::string> TableNames() const;
  const std::string& Name() const { return path_; }
  bool Recreated() const { return recreated_; }
  void Close();
  ConnectionPtr GetConnection() const { return connection_; }

  // The DDL as this layer runs it ("[FIELD0] memo" → "[FIELD0] ntext COLLATE SQLSRV", ...).
  static std::string MapJetTypes(const std::string& sql);

 private:
  std::string path_;
  bool recreated_ = false;
  ConnectionPtr connection_;
};
using ScratchDatabasePtr = std::shared_ptr<ScratchDatabase>;

}  // namespace db
