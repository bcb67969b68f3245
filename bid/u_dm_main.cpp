#include "bid/u_dm_main.h"

#include <system_error>

namespace tw::bid {

using namespace db;

void Tdm_main::OpenDatabases(const std::string& orgCode, const std::filesystem::path& dataFolder) {
    // The data folder stays the current folder for the rest of the process; a failure to
    // change there leaves the folder as it was and the paths are formed from that.
    std::error_code ec;
    std::filesystem::current_path(dataFolder, ec);
    const std::filesystem::path here = std::filesystem::current_path(ec);

    if (orgCode == "101") sMainDbPath = (here / "basicbiddataPPS.db").string();
    sSecondDbPath = (here / "zorvbiddata.db").string();

    dbMain = std::make_unique<TSqlDatabase>(sMainDbPath);
    dbSecond = std::make_unique<TSqlDatabase>(sSecondDbPath);
}

} // namespace tw::bid
