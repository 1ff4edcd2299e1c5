/*
 * Swaps the process environment for the lifetime of one object: the constructor saves four
 * variables and redirects them, and the destructor restores them and deletes the folder. Both call
 * _axResetFolders after the change, so that folders worked out earlier are not used on. Objects
 * may nest but must not overlap otherwise.
 */
#pragma once
// A private temporary folder that stands in for the user's home and XDG
// folders during a test, and restores the environment afterwards.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/folders.h"

class TempHome {
public:
    TempHome()
    {
        // mkdtemp fills in the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/ax_test_XXXXXX";
        path_ = mkdtemp(pattern);
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
            const char *old = getenv(name);
            // was_set tells an unset variable from an empty one.
            saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
        }
        setenv("HOME", path_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CACHE_HOME");
        unsetenv("TMPDIR");
        _axResetFolders();
    }
    ~TempHome()
    {
        for (const Saved &entry : saved_) {
            if (entry.was_set) {
                setenv(entry.name.c_str(), entry.value.c_str(), 1);
            } else {
                unsetenv(entry.name.c_str());
            }
        }
        _axResetFolders();
        std::error_code ignored;
        // A test may have left the folder write-protected, which would block the removal. The
        // error_code forms report failures without throwing from a destructor.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
    struct Saved {
        std::string name;
        bool was_set;
        std::string value;
    };
    std::string path_;
    std::vector<Saved> saved_;
};
