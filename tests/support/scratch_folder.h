// A fresh folder for one test's files, removed with its contents afterwards;
// plain C++, for the tests that must not pull in Qt.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tonare_test {

// Made under the system's temporary directory; Valid() is false if that failed.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tonare-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    // A test may have taken the write permission away from the folder or an
    // entry in it; it is given back so that everything goes.
    ~ScratchFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
        }
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Valid() const { return !path_.empty(); }
    std::filesystem::path Path() const { return path_; }

    // Every file and folder inside, relative to the folder.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
            names.push_back(entry.path().lexically_relative(path_).string());
        }
        return names;
    }

private:
    std::filesystem::path path_;
};

}  // namespace tonare_test
