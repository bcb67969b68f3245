// The data module: the connections of the process and the opening of the bid databases.
// The shared query builders join it as the jobs that need them arrive.
#pragma once

#include "db/u_SqlDb.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tw::db {

class Tdm_main {
public:
    std::string sMainDbPath;   // the bid database, or the basic bid database for "101"
    std::string sSecondDbPath; // zorvbiddata.db in the data folder

    std::unique_ptr<TSqlDatabase> dbMain;   // every job's queries and statements
    std::unique_ptr<TSqlDatabase> dbSecond; // opened at start; no job uses it
    // Connections that single jobs open on a database file named by a job parameter.
    std::unique_ptr<TSqlDatabase> dbJob1, dbJob2, dbJob3, dbJob4, dbJob5, dbJob6;

    // Makes the data folder the current folder and opens dbMain on sMainDbPath (replaced by
    // the basic bid database when orgCode is "101") and dbSecond.
    void OpenDatabases(const std::string& orgCode, const std::filesystem::path& dataFolder);
};

} // namespace tw::db
