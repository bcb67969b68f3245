#include "db/u_SqlDb.h"

#include "base/FloatText.h"

#include <sqlite3.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace tw::db {

namespace {

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCased(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = UpperAscii(c);
    return result;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// Declared types are compared exactly: "integer" in small letters is a text column.
TSqlColumnKind KindOfDeclaredType(const char* declared) {
    const std::string_view type(declared);
    if (type == "INTEGER" || type == "BOOLEAN") return TSqlColumnKind::Integer;
    if (type == "NUMERIC" || type == "FLOAT" || type == "DOUBLE" || type == "REAL")
        return TSqlColumnKind::Float;
    if (type == "BLOB") return TSqlColumnKind::Blob;
    return TSqlColumnKind::Text;
}

TSqlColumnKind KindOfValue(int sqliteType) {
    switch (sqliteType) {
    case SQLITE_INTEGER:
        return TSqlColumnKind::Integer;
    case SQLITE_FLOAT:
        return TSqlColumnKind::Float;
    case SQLITE_TEXT:
        return TSqlColumnKind::Text;
    case SQLITE_BLOB:
        return TSqlColumnKind::Blob;
    default:
        return TSqlColumnKind::Null;
    }
}


bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number written with thousands separators ("1,234.5", "-12,000"), as the text without its
// commas; nothing for any other text, which SQLite's own reading then serves.
std::optional<std::string> UngroupedNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::string plain;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) plain += text[i++];
    if (i >= text.size() || !IsDigit(text[i])) return std::nullopt;
    bool grouped = false;
    for (; i < text.size() && text[i] != '.'; ++i) {
        if (IsDigit(text[i])) {
            plain += text[i];
        } else if (text[i] == ',' && i + 1 < text.size() && IsDigit(text[i + 1])) {
            grouped = true;
        } else {
            return std::nullopt;
        }
    }
    if (i < text.size()) {
        plain += text[i++];
        for (; i < text.size(); ++i) {
            if (!IsDigit(text[i])) return std::nullopt;
            plain += text[i];
        }
    }
    if (!grouped) return std::nullopt;
    return plain;
}

// The pending parameters belong to the next statement only, even when it fails to prepare:
// left over, they would be bound to a later statement.
struct UsedUpParams {
    std::vector<TSqlParam>& params;
    ~UsedUpParams() { params.clear(); }
};

} // namespace

std::string SqliteCause(int code) {
    switch (code & 0xff) {
    case SQLITE_FULL:
        return "디스크 공간이 부족합니다.";
    case SQLITE_READONLY:
        return "데이터베이스 파일이 읽기 전용이라 쓸 수 없습니다.";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "다른 프로그램이 데이터베이스를 사용하고 있습니다.";
    case SQLITE_IOERR:
        return "디스크를 읽거나 쓰는 중 오류가 발생했습니다.";
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return "데이터베이스 파일을 열 수 없습니다.";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "데이터베이스 파일이 손상되었습니다.";
    default:
        return {};
    }
}

std::string SqliteCodeText(int code) {
    switch (code) {
    case 0:
        return "Successful result";
    case 1:
        return "SQL error or missing database";
    case 2:
        return "An internal logic error in SQLite";
    case 3:
        return "Access permission denied";
    case 4:
        return "Callback routine requested an abort";
    case 5:
        return "The database file is locked";
    case 6:
        return "A table in the database is locked";
    case 7:
        return "A malloc() failed";
    case 8:
        return "Attempt to write a readonly database";
    case 9:
        return "Operation terminated by sqlite3_interrupt()";
    case 10:
        return "Some kind of disk I/O error occurred";
    case 11:
        return "The database disk image is malformed";
    case 12:
        return "(Internal Only) Table or record not found";
    case 13:
        return "Insertion failed because database is full";
    case 14:
        return "Unable to open the database file";
    case 15:
        return "Database lock protocol error";
    case 16:
        return "Database is empty";
    case 17:
        return "The database schema changed";
    case 18:
        return "Too much data for one row of a table";
    case 19:
        return "Abort due to contraint violation";
    case 20:
        return "Data type mismatch";
    case 21:
        return "Library used incorrectly";
    case 22:
        return "Uses OS features not supported on host";
    case 23:
        return "Authorization denied";
    case 24:
        return "Auxiliary database format error";
    case 25:
        return "2nd parameter to sqlite3_bind out of range";
    case 26:
        return "File opened that is not a database file";
    case 100:
        return "sqlite3_step() has another row ready";
    case 101:
        return "sqlite3_step() has finished executing";
    default:
        return "Unknown SQLite Error Code \"" + std::to_string(code) + "\"";
    }
}

// ---------------------------------------------------------------------------------------------
// TSqlTable

bool TSqlTable::StepForward() noexcept {
    if (AtEnd()) return false;
    ++fRow;
    return true;
}

bool TSqlTable::StepBack() noexcept {
    if (fRow == 0) return false;
    --fRow;
    return true;
}

bool TSqlTable::Rewind() noexcept {
    if (fRowTotal == 0) return false;
    fRow = 0;
    return true;
}

void TSqlTable::NoCell(int column) const {
    if (AtEnd()) throw ESqlException("Table is at End of File");
    throw ESqlException("Column index out of range: " + std::to_string(column));
}

void TSqlTable::NotANumber() {
    throw ESqlException("Not an integer or numeric field");
}

void TSqlTable::CheckColumn(int column) const {
    if (column < 0 || column >= ColumnTotal())
        throw ESqlException("Column index out of range: " + std::to_string(column));
}

const std::string& TSqlTable::ColumnName(int column) const {
    CheckColumn(column);
    return fNames[static_cast<std::size_t>(column)];
}

TSqlColumnKind TSqlTable::ColumnKind(int column) const {
    CheckColumn(column);
    return fKinds[static_cast<std::size_t>(column)];
}

int TSqlTable::ColumnIndexOf(std::string_view name) const {
    if (fRowTotal == 0)
        throw ESqlException("Field " + std::string(name) + " Not found. Empty dataset");
    for (std::size_t i = 0; i < fNames.size(); ++i)
        if (SameTextIgnoringCase(fNames[i], name)) return static_cast<int>(i);
    throw ESqlException("Field not found in dataset: " + std::string(name));
}



std::string TSqlTable::TextAt(int column) const {
    const Value& value = CellAt(column);
    switch (value.kind) {
    case TValueKind::Absent:
        return {};
    // A number column may hold integers and floats side by side: each reads as what it is.
    case TValueKind::Integer:
        return std::to_string(value.integer);
    case TValueKind::Float:
        return FloatToStrGeneral(value.number);
    case TValueKind::Bytes:
        break;
    }
    return std::string(value.Bytes());
}


std::string TSqlTable::TextByName(std::string_view name) const {
    const int column = ColumnIndexOf(name);
    const TSqlColumnKind kind = fKinds[static_cast<std::size_t>(column)];
    if ((kind == TSqlColumnKind::Integer || kind == TSqlColumnKind::Float) && IsAbsent(column))
        return "0";
    return TextAt(column);
}



std::string TSqlTable::BlobTextAt(int column) const {
    const Value& value = CellAt(column);
    if (value.kind == TValueKind::Absent) return {};
    if (fKinds[static_cast<std::size_t>(column)] != TSqlColumnKind::Blob)
        throw ESqlException("Not a Blob field");
    return std::string(value.Bytes());
}

TSqlTable::Value TSqlTable::IntegerValue(std::int64_t integer) {
    Value value{};
    value.kind = TValueKind::Integer;
    value.integer = integer;
    return value;
}

TSqlTable::Value TSqlTable::FloatValue(double number) {
    Value value{};
    value.kind = TValueKind::Float;
    value.number = number;
    return value;
}

// Copies the bytes into the byte store. A value larger than a quarter block gets a block of its
// own, so that a few long texts leave no half-empty blocks behind.
TSqlTable::Value TSqlTable::BytesValue(const char* bytes, std::size_t size) {
    if (size > UINT32_MAX) throw ESqlException("Too much data for one row of a table");
    Value value{};
    value.kind = TValueKind::Bytes;
    value.size = static_cast<std::uint32_t>(size);
    value.bytes = "";
    if (size == 0) return value;
    char* at = nullptr;
    if (size > kBytesPerBlock / 4) {
        fBytes.push_back(std::make_unique_for_overwrite<char[]>(size));
        at = fBytes.back().get();
    } else {
        if (size > fBytesFree) {
            fBytes.push_back(std::make_unique_for_overwrite<char[]>(kBytesPerBlock));
            fBytesAt = fBytes.back().get();
            fBytesFree = kBytesPerBlock;
        }
        at = fBytesAt;
        fBytesAt += size;
        fBytesFree -= size;
    }
    std::memcpy(at, bytes, size);
    value.bytes = at;
    return value;
}

TSqlTable::Value& TSqlTable::NewValue() {
    if (fValueCount % kValuesPerBlock == 0)
        fValues.push_back(std::make_unique_for_overwrite<Value[]>(kValuesPerBlock));
    Value& value = fValues.back()[fValueCount % kValuesPerBlock];
    ++fValueCount;
    value = Value{};
    return value;
}

// The value of a number column. A declared INTEGER keeps whole numbers only; a column without
// a declared type keeps each value as stored, so that a fraction after whole numbers is not cut.
// A text with thousands separators is the number it writes, not SQLite's reading up to the
// first comma.
TSqlTable::Value TSqlTable::NumberValue(sqlite3_value* cell, int type, TSqlColumnKind kind,
                                        bool declared) {
    const bool wholeOnly = declared && kind == TSqlColumnKind::Integer;
    if (type == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        const int size = sqlite3_value_bytes(cell);
        if (const auto plain =
                UngroupedNumber(text ? std::string_view(text, static_cast<std::size_t>(size))
                                     : std::string_view())) {
            if (plain->find('.') == std::string::npos && kind == TSqlColumnKind::Integer) {
                std::int64_t whole = 0;
                const char* first = plain->data() + (plain->front() == '+' ? 1 : 0);
                const auto r = std::from_chars(first, plain->data() + plain->size(), whole);
                if (r.ec == std::errc()) return IntegerValue(whole);
            }
            const double value = std::strtod(plain->c_str(), nullptr);
            if (wholeOnly) return IntegerValue(TruncatedToInteger(value));
            return FloatValue(value);
        }
    }
    if (kind == TSqlColumnKind::Integer) {
        if (wholeOnly || type == SQLITE_INTEGER)
            return IntegerValue(static_cast<std::int64_t>(sqlite3_value_int64(cell)));
        const double value = sqlite3_value_double(cell);
        if (type == SQLITE_FLOAT || value != std::trunc(value)) return FloatValue(value);
        return IntegerValue(static_cast<std::int64_t>(sqlite3_value_int64(cell)));
    }
    if (!declared && type == SQLITE_INTEGER)
        return IntegerValue(static_cast<std::int64_t>(sqlite3_value_int64(cell)));
    return FloatValue(sqlite3_value_double(cell));
}

// Appends the current row of a stepped statement. The first row fixes the columns and the kinds
// of the declared ones; a column without a declared type takes the kind of its first value that
// is not NULL. Each value is fetched from the statement once and read from there: every call
// for a column costs a look-up of its own.
void TSqlTable::AddRow(sqlite3_stmt* stmt) {
    if (fRowTotal == INT_MAX) throw ESqlException("Too many rows in result");
    if (fRowTotal == 0) {
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            const char* name = sqlite3_column_name(stmt, c);
            fNames.push_back(UpperCased(name ? name : ""));
            const char* declared = sqlite3_column_decltype(stmt, c);
            fDeclared.push_back(declared != nullptr);
            fKinds.push_back(declared ? KindOfDeclaredType(declared) : TSqlColumnKind::Null);
        }
    }
    ++fRowTotal;
    for (std::size_t c = 0; c < fKinds.size(); ++c) {
        Value& value = NewValue();
        sqlite3_value* cell = sqlite3_column_value(stmt, static_cast<int>(c));
        const int type = sqlite3_value_type(cell);
        if (type == SQLITE_NULL) continue;
        if (fKinds[c] == TSqlColumnKind::Null) fKinds[c] = KindOfValue(type);
        switch (fKinds[c]) {
        case TSqlColumnKind::Integer:
        case TSqlColumnKind::Float:
            value = NumberValue(cell, type, fKinds[c], fDeclared[c]);
            break;
        case TSqlColumnKind::Blob: {
            const void* bytes = sqlite3_value_blob(cell);
            const int size = sqlite3_value_bytes(cell);
            // An empty blob reads as absent.
            if (bytes != nullptr && size > 0)
                value = BytesValue(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
            else
                CheckMemory(stmt);
            break;
        }
        case TSqlColumnKind::Text:
        case TSqlColumnKind::Null: {
            // SQLite's text form of whatever the value is.
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
            const int size = sqlite3_value_bytes(cell);
            if (text == nullptr) CheckMemory(stmt);
            value = BytesValue(text, text ? static_cast<std::size_t>(size) : 0);
            break;
        }
        }
    }
}

// A value that is not NULL came back without its bytes: when SQLite could not make them, the
// row is not taken as it stands.
void TSqlTable::CheckMemory(sqlite3_stmt* stmt) {
    if (sqlite3_errcode(sqlite3_db_handle(stmt)) != SQLITE_NOMEM) return;
    throw ESqlException("Could not retrieve data.\rError [" + std::to_string(SQLITE_NOMEM) +
                            "]: " + SqliteCodeText(SQLITE_NOMEM) + ".",
                        SQLITE_NOMEM);
}

// ---------------------------------------------------------------------------------------------
// TSqlDatabase

void TSqlDatabase::Closer::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

void TSqlDatabase::Finalizer::operator()(sqlite3_stmt* stmt) const noexcept {
    sqlite3_finalize(stmt);
}

TSqlDatabase::TSqlDatabase(const std::string& path, TOpenMode mode) : fPath(path) {
    sqlite3* handle = nullptr;
    // A connection is used by one thread only: no per-call locking.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX |
                      (mode == CreateIfMissing || path.empty() ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    fDb.reset(handle);
    if (rc != SQLITE_OK) {
        const std::string reason = handle ? sqlite3_errmsg(handle) : "unknown error";
        throw ESqlException("Failed to open database \"" + path + "\" : " + reason, rc);
    }
}

TSqlDatabase::~TSqlDatabase() = default;
TSqlDatabase::TSqlDatabase(TSqlDatabase&&) noexcept = default;
TSqlDatabase& TSqlDatabase::operator=(TSqlDatabase&&) noexcept = default;

std::string TSqlDatabase::LongForm(const char* message, std::string_view sql) const {
    const int code = fDb ? sqlite3_errcode(fDb.get()) : 0;
    std::string text = message;
    if (code != 0) {
        text += ".\rError [" + std::to_string(code) + "]: " + SqliteCodeText(code) + ".\r\"" +
                std::string(sql) + "\": " + sqlite3_errmsg(fDb.get());
    }
    return text;
}

void TSqlDatabase::Fail(const char* message, std::string_view sql, sqlite3_stmt* stmt) const {
    // The connection's error is read before the reset, which may change it.
    const int code = fDb ? sqlite3_errcode(fDb.get()) : 0;
    std::string text = LongForm(message, sql);
    if (stmt) sqlite3_reset(stmt);
    throw ESqlException(text, code);
}

TSqlDatabase::Statement TSqlDatabase::Prepare(std::string_view sql) {
    if (!fDb) throw ESqlException("Database is not open");
    // SQLite takes the length as an int and reads no further.
    if (sql.size() >= static_cast<std::size_t>(INT_MAX)) throw ESqlException("SQL text too long");
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v2(fDb.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement stmt(raw);
    if (rc != SQLITE_OK) Fail("Error executing SQL", sql, nullptr);
    if (!stmt) throw ESqlException("Could not prepare SQL statement");
    return stmt;
}

// Binds the pending parameters by name in the order they were added (a later value of one name
// wins; names the statement does not use are dropped).
void TSqlDatabase::BindParams(sqlite3_stmt* stmt, TParamIndexes* known) {
    for (std::size_t i = 0; i < fParams.size(); ++i) {
        const TSqlParam& param = fParams[i];
        // A writer binds the same names in the same order row after row: the index found for
        // the name at this place last time is taken again without a search.
        int index = 0;
        if (known && i < known->size() && (*known)[i].first == param.Name) {
            index = (*known)[i].second;
        } else {
            index = sqlite3_bind_parameter_index(stmt, param.Name.c_str());
            if (known) {
                if (known->size() <= i) known->resize(i + 1);
                (*known)[i] = {param.Name, index};
            }
        }
        if (index == 0) continue;
        switch (param.Kind) {
        case TSqlParamKind::Integer:
            sqlite3_bind_int64(stmt, index, param.IntegerValue);
            break;
        case TSqlParamKind::Float:
            sqlite3_bind_double(stmt, index, param.FloatValue);
            break;
        case TSqlParamKind::Text:
            sqlite3_bind_text64(stmt, index, param.TextValue.data(), param.TextValue.size(),
                                SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
    }
}

std::unique_ptr<TSqlTable> TSqlDatabase::OpenResult(std::string_view sql) {
    UsedUpParams usedUp{fParams};
    Statement stmt = Prepare(sql);
    BindParams(stmt.get());
    fParams.clear();

    auto table = std::make_unique<TSqlTable>();
    for (;;) {
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE) break;
        if (rc == SQLITE_BUSY) throw ESqlException("Could not prepare SQL statement", rc);
        if (rc != SQLITE_ROW) Fail("Could not retrieve data", sql, stmt.get());
        table->AddRow(stmt.get());
    }
    return table;
}

TSqlDatabase::TKeptStatement& TSqlDatabase::KeptStatement(std::string_view sql, bool& reused) {
    reused = true;
    for (TKeptStatement& kept : fKept)
        if (kept.sql == sql) return kept;
    reused = false;
    // A few texts are enough for the writers of one job.
    constexpr std::size_t kKeptStatements = 8;
    Statement stmt = Prepare(sql);
    if (fKept.size() >= kKeptStatements) fKept.erase(fKept.begin());
    fKept.push_back({std::string(sql), std::move(stmt), {}});
    return fKept.back();
}

void TSqlDatabase::RunStatement(std::string_view sql) {
    UsedUpParams usedUp{fParams};
    bool reused = false;
    TKeptStatement& kept = KeptStatement(sql, reused);
    sqlite3_stmt* stmt = kept.stmt.get();
    // Reset whatever way this run ends: a kept statement holds no lock and no values of a run.
    struct Reset {
        sqlite3_stmt* stmt;
        ~Reset() {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } reset{stmt};
    BindParams(stmt, &kept.indexes);
    fParams.clear();
    if (sqlite3_step(stmt) == SQLITE_DONE) return;
    const int code = sqlite3_errcode(fDb.get());
    const std::string text = LongForm("Error executing SQL statement", sql);
    // A kept statement is prepared again inside the step after a schema change: a text that
    // no longer prepares fails as it would have if prepared afresh.
    if (reused && code == SQLITE_ERROR) Prepare(sql);
    throw ESqlException(text, code);
}

// Transaction control leaves the pending parameters to the statement they were added for.
void TSqlDatabase::RunControl(const char* sql) {
    Statement stmt = Prepare(sql);
    if (sqlite3_step(stmt.get()) != SQLITE_DONE)
        Fail("Error executing SQL statement", sql, stmt.get());
}

bool TSqlDatabase::InTransaction() const noexcept {
    // SQLite ends a transaction by itself after some failures (a full disk, an I/O error).
    return fTransactionOpen && fDb && sqlite3_get_autocommit(fDb.get()) == 0;
}

void TSqlDatabase::StartTransaction() {
    if (InTransaction()) throw ESqlException("Transaction already open");
    RunControl("BEGIN TRANSACTION");
    fTransactionOpen = true;
}

void TSqlDatabase::CommitTransaction() {
    try {
        RunControl("COMMIT");
    } catch (...) {
        fTransactionOpen = InTransaction();
        throw;
    }
    fTransactionOpen = false;
}

void TSqlDatabase::RollbackTransaction() {
    try {
        RunControl("ROLLBACK");
    } catch (...) {
        fTransactionOpen = InTransaction();
        throw;
    }
    fTransactionOpen = false;
}

void TSqlDatabase::AddIntegerParam(std::string name, std::int64_t value) {
    TSqlParam param;
    param.Name = std::move(name);
    param.Kind = TSqlParamKind::Integer;
    param.IntegerValue = value;
    fParams.push_back(std::move(param));
}

void TSqlDatabase::AddFloatParam(std::string name, double value) {
    TSqlParam param;
    param.Name = std::move(name);
    param.Kind = TSqlParamKind::Float;
    param.FloatValue = value;
    fParams.push_back(std::move(param));
}

void TSqlDatabase::AddTextParam(std::string name, std::string_view value) {
    TSqlParam param;
    param.Name = std::move(name);
    param.Kind = TSqlParamKind::Text;
    param.TextValue = value;
    fParams.push_back(std::move(param));
}

// ---------------------------------------------------------------------------------------------
// TSqlTransaction

TSqlTransaction::TSqlTransaction(TSqlDatabase& db) : fDb(db) {
    fDb.StartTransaction();
}

TSqlTransaction::~TSqlTransaction() {
    if (!fOpen || !fDb.InTransaction()) return;
    try {
        fDb.RollbackTransaction();
    } catch (...) {
        // Nothing more can be done here; SQLite discards the transaction when the connection
        // closes.
    }
}

void TSqlTransaction::Commit() {
    fDb.CommitTransaction();
    fOpen = false;
}

void TSqlTransaction::Rollback() {
    fOpen = false;
    fDb.RollbackTransaction();
}

} // namespace tw::db
