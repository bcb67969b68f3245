#include "sqlite_out.h"

#include <sqlite3.h>

namespace sample {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    // A null handle means SQLite could not even allocate a connection, so there is no message to
    // ask it for.
    throw ESampleError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

} // namespace

Database::Database(const std::string& path) {
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 can return a handle even when it fails; its message is read first, and the
    // handle is closed before throwing.
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw ESampleError("cannot create " + path + ": " + message);
    }
}

Database::~Database() {
    if (db_) sqlite3_close_v2(db_);
}

void Database::Close() {
    if (!db_) return;
    // The handle is cleared only on success, so after a failed close the destructor still releases
    // it with the deferring close.
    if (sqlite3_close(db_) != SQLITE_OK) Fail(db_, "cannot close the database");
    db_ = nullptr;
}

void Database::Exec(const std::string& sql) {
    char* message = nullptr;
    // The message that sqlite3_exec allocates is preferred over the connection's message and must
    // be released with sqlite3_free.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw ESampleError("SQL failed: " + text);
    }
}

void StatementDeleter::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

Statement Prepare(Database& db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in sql is compiled, and any tail is ignored; passing the byte
    // length spares SQLite a scan for the terminator.
    if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), static_cast<int>(sql.size()), &stmt,
                           nullptr) != SQLITE_OK)
        Fail(db.Handle(), "cannot prepare \"" + sql + "\"");
    return Statement(stmt);
}

TableWriter::TableWriter(Database& db, std::string table) : db_(db), table_(std::move(table)) {
    // An unknown table gives no rows rather than an error, which the empty check below turns into
    // an exception.
    Statement info = Prepare(db_, "SELECT name FROM pragma_table_info('" + table_ + "')");
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0));
        // Parameters are numbered from 1 in column order: for columns (id, name), index_ maps id
        // to 1 and name to 2.
        index_.emplace(name, static_cast<int>(columns_.size()) + 1);
        columns_.emplace_back(name);
    }
    if (columns_.empty()) throw ESampleError("no table " + table_ + " in the schema");
    std::string sql = "INSERT INTO " + table_ + " (";
    std::string values;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        sql += (i ? ", " : "") + columns_[i];
        values += i ? ", ?" : "?";
    }
    // For columns id and name this prepares INSERT INTO t (id, name) VALUES (?, ?).
    insert_ = Prepare(db_, sql + ") VALUES (" + values + ")");
}

bool TableWriter::HasColumn(std::string_view column) const {
    return index_.find(column) != index_.end();
}

int TableWriter::Index(std::string_view column) {
    // If this row names, at the same position, the column the previous row named there, the map
    // lookup is skipped. Otherwise the looked-up index replaces the remembered one, so order_
    // follows a changed order. For example, rows setting a then b record order_ = {1, 2}, and each
    // later a-then-b row takes the fast path twice.
    if (position_ < order_.size() && columns_[order_[position_] - 1] == column)
        return order_[position_++];
    const auto it = index_.find(column);
    if (it == index_.end()) throw ESampleError("no column " + std::string(column) + " in " + table_);
    if (position_ < order_.size())
        order_[position_] = it->second;
    else
        order_.push_back(it->second);
    ++position_;
    return it->second;
}

TableWriter& TableWriter::Text(std::string_view column, std::string_view value) {
    sqlite3_bind_text64(insert_.get(), Index(column), value.data(), value.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
    return *this;
}

TableWriter& TableWriter::Int(std::string_view column, std::int64_t value) {
    sqlite3_bind_int64(insert_.get(), Index(column), value);
    return *this;
}

TableWriter& TableWriter::Real(std::string_view column, double value) {
    sqlite3_bind_double(insert_.get(), Index(column), value);
    return *this;
}

TableWriter& TableWriter::Blob(std::string_view column, std::span<const std::uint8_t> value) {
    sqlite3_bind_blob64(insert_.get(), Index(column), value.data(), value.size(), SQLITE_TRANSIENT);
    return *this;
}

TableWriter& TableWriter::Null(std::string_view column) {
    sqlite3_bind_null(insert_.get(), Index(column));
    return *this;
}

void TableWriter::Insert() {
    const int rc = sqlite3_step(insert_.get());
    // Reset and clearing come before the failure check, so even after a failed row the statement
    // is ready again and no value carries over into the next row; that is how unset columns become
    // NULL.
    sqlite3_reset(insert_.get());
    sqlite3_clear_bindings(insert_.get());
    position_ = 0;
    if (rc != SQLITE_DONE) Fail(db_.Handle(), "cannot insert into " + table_);
}

} // namespace sample
