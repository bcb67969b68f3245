// Thin layer over the SQLite C interface: one connection (TSqlDatabase) and one result set read
// completely into memory (TSqlTable). Texts go in and come out as UTF-8, unconverted.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace tw::db {

// Every failure of this layer. Code() is SQLite's error code of the connection when the message
// carries one, otherwise 0.
class ESqlException : public std::runtime_error {
public:
    explicit ESqlException(const std::string& message, int code = 0)
        : std::runtime_error(message), fCode(code) {}
    int Code() const noexcept { return fCode; }

private:
    int fCode;
};

// Text for an SQLite result code, as this layer puts it into its messages.
std::string SqliteCodeText(int code);

// One Korean sentence naming why the database refused (full, read-only, locked, damaged ...),
// shown before the technical text; empty for codes with nothing plainer to say.
std::string SqliteCause(int code);

enum class TSqlParamKind { Integer, Float, Text };

// One pending named parameter; the name carries its leading colon (":BI_commitID").
struct TSqlParam {
    std::string Name;
    TSqlParamKind Kind = TSqlParamKind::Text;
    std::int64_t IntegerValue = 0;
    double FloatValue = 0.0;
    std::string TextValue;
};

// Kind of a result column, fixed once for the whole result set.
enum class TSqlColumnKind { Integer, Float, Text, Blob, Null };

// A result set, independent of the connection once built. The current row index runs from 0 to
// RowTotal(); it equals RowTotal() at the end.
class TSqlTable {
public:
    int RowTotal() const noexcept { return fRowTotal; }
    bool AtEnd() const noexcept { return fRow >= fRowTotal; }
    bool AtFirst() const noexcept { return fRow == 0; }
    bool StepForward() noexcept;
    bool StepBack() noexcept;
    bool Rewind() noexcept;
    int RowIndex() const noexcept { return fRow; }

    // 0 for a result set without rows: the columns are taken from the first row.
    int ColumnTotal() const noexcept { return static_cast<int>(fNames.size()); }
    // Upper-cased name and kind of a column.
    const std::string& ColumnName(int column) const;
    TSqlColumnKind ColumnKind(int column) const;
    // Kind of the current row's value: a column without a declared type holds each number as
    // it was stored (a fraction after whole numbers stays a float); Null when absent.
    TSqlColumnKind ValueKind(int column) const {
        const Value& value = CellAt(column);
        switch (value.kind) {
        case TValueKind::Absent:
            return TSqlColumnKind::Null;
        case TValueKind::Integer:
            return TSqlColumnKind::Integer;
        case TValueKind::Float:
            return TSqlColumnKind::Float;
        case TValueKind::Bytes:
            break;
        }
        return fKinds[static_cast<std::size_t>(column)];
    }

    // Case-insensitive; the first of two equal names wins.
    int ColumnIndexOf(std::string_view name) const;

    // Values of the current row.
    std::string TextAt(int column) const;
    std::string TextByName(std::string_view name) const;
    // The accessors of numbers are read for every cell of large results: kept inline.
    double FloatAt(int column) const {
        const Value& value = CellAt(column);
        switch (value.kind) {
        case TValueKind::Absent:
            return 0.0;
        case TValueKind::Integer:
            return static_cast<double>(value.integer);
        case TValueKind::Float:
            return value.number;
        case TValueKind::Bytes:
            break;
        }
        NotANumber();
    }
    std::int64_t IntegerAt(int column) const {
        const Value& value = CellAt(column);
        switch (value.kind) {
        case TValueKind::Absent:
            return 0;
        case TValueKind::Integer:
            return value.integer;
        case TValueKind::Float:
            return TruncatedToInteger(value.number);
        case TValueKind::Bytes:
            break;
        }
        NotANumber();
    }
    std::string BlobTextAt(int column) const;
    // True when the current row's value is NULL (or an empty blob).
    bool IsAbsent(int column) const { return CellAt(column).kind == TValueKind::Absent; }

private:
    friend class TSqlDatabase;
    // One value in 16 bytes: a number, or the place of its bytes (texts and blobs) in the byte
    // store. A result of many rows holds millions of them: a variant with a string each took
    // two and a half times the room, a heap block for every longer text and a copy of all of
    // them whenever the vector grew.
    enum class TValueKind : std::uint8_t { Absent, Integer, Float, Bytes };
    // Trivial, so that a block of them is made without touching each.
    struct Value {
        TValueKind kind;
        std::uint32_t size; // bytes
        union {
            std::int64_t integer;
            double number;
            const char* bytes;
        };
        std::string_view Bytes() const { return {bytes, size}; }
    };
    static Value IntegerValue(std::int64_t value);
    static Value FloatValue(double value);

    void AddRow(sqlite3_stmt* stmt);
    Value NumberValue(sqlite3_value* cell, int type, TSqlColumnKind kind, bool declared);
    static void CheckMemory(sqlite3_stmt* stmt);
    Value BytesValue(const char* bytes, std::size_t size);
    Value& NewValue();
    const Value& CellAt(int column) const {
        if (AtEnd() || column < 0 || column >= ColumnTotal()) NoCell(column);
        const auto index =
            static_cast<std::size_t>(fRow) * fNames.size() + static_cast<std::size_t>(column);
        return fValues[index / kValuesPerBlock][index % kValuesPerBlock];
    }
    [[noreturn, gnu::cold]] void NoCell(int column) const;
    [[noreturn, gnu::cold]] static void NotANumber();
    void CheckColumn(int column) const;
    // Float to 64-bit integer, truncated toward zero and held inside the integer range.
    static std::int64_t TruncatedToInteger(double value) {
        if (std::isnan(value)) return 0;
        if (value >= 9223372036854775808.0) return INT64_MAX;
        if (value < -9223372036854775808.0) return INT64_MIN;
        return static_cast<std::int64_t>(value);
    }

    // Values and bytes live in blocks that never move once filled: the result grows without
    // copying what it holds, and the bytes of a value stay where its value points.
    static constexpr std::size_t kValuesPerBlock = 4096;
    static constexpr std::size_t kBytesPerBlock = 256 * 1024;

    int fRowTotal = 0;
    int fRow = 0;
    std::vector<std::string> fNames;
    std::vector<TSqlColumnKind> fKinds;
    std::vector<bool> fDeclared; // the column's kind comes from its declared type
    std::size_t fValueCount = 0; // row-major, fRowTotal * ColumnTotal()
    std::vector<std::unique_ptr<Value[]>> fValues;
    std::vector<std::unique_ptr<char[]>> fBytes;
    char* fBytesAt = nullptr;   // free room in the block being filled
    std::size_t fBytesFree = 0; // bytes left there
};

// One open connection. No busy timeout: a lock held elsewhere fails the statement at once.
class TSqlDatabase {
public:
    // Whether opening may create a missing file.
    enum TOpenMode { CreateIfMissing, ExistingOnly };

    // Opens the database file, creating it when missing unless the mode says ExistingOnly (then
    // a missing file raises and nothing is created); an empty path opens a private temporary
    // database.
    explicit TSqlDatabase(const std::string& path, TOpenMode mode = CreateIfMissing);
    ~TSqlDatabase();
    TSqlDatabase(TSqlDatabase&&) noexcept;
    TSqlDatabase& operator=(TSqlDatabase&&) noexcept;
    TSqlDatabase(const TSqlDatabase&) = delete;
    TSqlDatabase& operator=(const TSqlDatabase&) = delete;

    // Runs the first statement of the text with the pending parameters and returns all its rows.
    std::unique_ptr<TSqlTable> OpenResult(std::string_view sql);
    // Runs the first statement of the text, which must finish without returning a row.
    void RunStatement(std::string_view sql);

    void StartTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    // True while a transaction begun by StartTransaction is open.
    bool InTransaction() const noexcept;

    void AddIntegerParam(std::string name, std::int64_t value);
    void AddFloatParam(std::string name, double value);
    void AddTextParam(std::string name, std::string_view value);
    const std::vector<TSqlParam>& PendingParams() const noexcept { return fParams; }

    const std::string& Path() const noexcept { return fPath; }
    sqlite3* Handle() const noexcept { return fDb.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const noexcept;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

    Statement Prepare(std::string_view sql);
    // Parameter indexes of a statement by the place of their name among the pending ones.
    using TParamIndexes = std::vector<std::pair<std::string, int>>;
    void BindParams(sqlite3_stmt* stmt, TParamIndexes* known = nullptr);
    void RunControl(const char* sql);
    std::string LongForm(const char* message, std::string_view sql) const;
    [[noreturn]] void Fail(const char* message, std::string_view sql, sqlite3_stmt* stmt) const;

    // A statement RunStatement prepared, kept for the next run of the same text: writers run
    // one text row after row, and preparing it again each time cost as much as running it.
    struct TKeptStatement {
        std::string sql;
        Statement stmt;
        TParamIndexes indexes;
    };
    // `reused`: the statement was kept from an earlier run, not prepared now.
    TKeptStatement& KeptStatement(std::string_view sql, bool& reused);

    std::string fPath;
    std::unique_ptr<sqlite3, Closer> fDb;
    std::vector<TSqlParam> fParams;
    bool fTransactionOpen = false;
    std::vector<TKeptStatement> fKept;
};

// Rolls back, when it is destroyed, a transaction that it started and that was neither committed
// nor rolled back, so that an exception leaving a job does not leave the transaction open.
class TSqlTransaction {
public:
    explicit TSqlTransaction(TSqlDatabase& db);
    ~TSqlTransaction();
    TSqlTransaction(const TSqlTransaction&) = delete;
    TSqlTransaction& operator=(const TSqlTransaction&) = delete;

    void Commit();
    void Rollback();

private:
    TSqlDatabase& fDb;
    bool fOpen = true;
};

} // namespace tw::db
