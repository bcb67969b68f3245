// make-sample-bid: writes a realistic, deterministic bid database (see UsageText).
#include "options.h"
#include "sample.h"
#include "sqlite_out.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes the temporary file unless the result was renamed into place.
class TempFile {
public:
    explicit TempFile(const std::string& target) {
        std::string pattern = target + ".tmp-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            throw sample::ESampleError("cannot create a file beside " + target + ": " +
                                std::strerror(errno));
        // mkstemp makes the file private; give it the mode an ordinary new file gets.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        close(fd);
        path_ = pattern;
    }
    ~TempFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return path_; }
    // Flushes the finished file to disk, then moves it over the target in one step.
    void RenameTo(const std::string& target) {
        const int fd = open(path_.c_str(), O_RDONLY);
        if (fd < 0 || fsync(fd) != 0) {
            const std::string reason = std::strerror(errno);
            if (fd >= 0) close(fd);
            throw sample::ESampleError("cannot write " + target + ": " + reason);
        }
        close(fd);
        if (std::rename(path_.c_str(), target.c_str()) != 0)
            throw sample::ESampleError("cannot write " + target + ": " + std::strerror(errno));
        path_.clear();
    }

private:
    std::string path_;
};

} // namespace

int main(int argc, char** argv) {
    sample::Options options;
    try {
        options = sample::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const sample::EUsageError& error) {
        std::cerr << "make-sample-bid: " << error.message << "\n" << sample::UsageText();
        return 1;
    }
    if (options.help) {
        std::cout << sample::UsageText();
        return 0;
    }
    try {
        if (std::filesystem::is_directory(options.output))
            throw sample::ESampleError(options.output + " is a folder");
        TempFile temp(options.output);
        {
            sample::Database db(temp.Path());
            sample::WriteSample(db, options);
            db.Close();
        }
        temp.RenameTo(options.output);
    } catch (const std::exception& error) {
        std::cerr << "make-sample-bid: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
