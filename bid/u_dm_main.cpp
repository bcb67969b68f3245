#include "bid/u_dm_main.h"

#include <stdexcept>
#include <system_error>

namespace tw::bid {

using namespace db;

namespace fs = std::filesystem;

std::unique_ptr<TSqlDatabase> OpenExistingDatabase(const std::string& path) {
    if (path.empty()) throw std::runtime_error("데이터베이스 파일이 지정되지 않았습니다.");
    std::error_code ec;
    // A wrong path must not leave an empty database behind: nothing is created here.
    if (!fs::is_regular_file(path, ec))
        throw std::runtime_error("데이터베이스 파일을 찾을 수 없습니다: " + path);
    return std::make_unique<TSqlDatabase>(path, TSqlDatabase::ExistingOnly);
}

void Tdm_main::OpenDatabases(const std::string& orgCode, const fs::path& dataFolder) {
    // The data folder stays the current folder for the rest of the process; a failure to
    // change there leaves the folder as it was and the paths are formed from that.
    std::error_code ec;
    fs::current_path(dataFolder, ec);
    const fs::path here = fs::current_path(ec);

    if (orgCode == "101") sMainDbPath = (here / "basicbiddataPPS.db").string();
    sSecondDbPath = (here / "zorvbiddata.db").string();

    dbMain = OpenExistingDatabase(sMainDbPath);
}

TSqlDatabase& Tdm_main::Second() {
    if (!dbSecond) dbSecond = OpenExistingDatabase(sSecondDbPath);
    return *dbSecond;
}

} // namespace tw::bid
