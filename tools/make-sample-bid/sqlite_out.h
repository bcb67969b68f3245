// Thin owners of SQLite handles for writing a database, and a table writer that learns its
// columns from the database itself so the schema is described in one place only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sample {

class ESampleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Database {
public:
    // Creates (or opens) the file for writing.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Exec(const std::string& sql);
    sqlite3* Handle() const { return db_; }
    // Closes the connection now, reporting a failure (the destructor cannot).
    void Close();

private:
    sqlite3* db_ = nullptr;
};

struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const;
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement Prepare(Database& db, const std::string& sql);

// Appends rows to one table. Columns not set in a row are stored as NULL. Column names must be
// spelled as the schema spells them; an unknown name is a fault of the generator.
class TableWriter {
public:
    TableWriter(Database& db, std::string table);

    TableWriter& Text(std::string_view column, std::string_view value);
    TableWriter& Int(std::string_view column, std::int64_t value);
    TableWriter& Real(std::string_view column, double value);
    TableWriter& Blob(std::string_view column, std::span<const std::uint8_t> value);
    TableWriter& Null(std::string_view column);
    void Insert();

    const std::vector<std::string>& Columns() const { return columns_; }
    bool HasColumn(std::string_view column) const;

private:
    int Index(std::string_view column);

    Database& db_;
    std::string table_;
    std::vector<std::string> columns_;
    std::map<std::string, int, std::less<>> index_;
    Statement insert_;
    // Rows are usually filled in the same column order; remembering it spares the lookups.
    std::vector<int> order_;
    std::size_t position_ = 0;
};

} // namespace sample
