// A data module on a private database made from the schema, for the query builder tests.
#pragma once

#include "bid/u_dm_main.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tw::bid::testing {

using db::TSqlDatabase;

inline void Exec(TSqlDatabase& db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db.Handle(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "sqlite3_exec failed";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql);
    }
}

inline std::string SchemaText() {
    std::ifstream in(TW_SCHEMA_SQL);
    if (!in) throw std::runtime_error(std::string("cannot read ") + TW_SCHEMA_SQL);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A data module whose main connection holds the empty tables and MJ_Loop's rows 1 to 3.
struct TTestDm {
    Tdm_main dm;
    TTestDm() {
        dm.dbMain = std::make_unique<TSqlDatabase>("");
        Exec(*dm.dbMain, SchemaText());
        Exec(*dm.dbMain, "INSERT INTO MJ_Loop VALUES (1), (2), (3);");
    }
    void Sql(const std::string& sql) { Exec(*dm.dbMain, sql); }
};

} // namespace tw::bid::testing
