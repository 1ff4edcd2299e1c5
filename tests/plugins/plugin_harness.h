/*
 * Opens one plug-in library with dlopen, takes its record through the exported entry point and
 * makes an instance, then forwards calls to the record's slots with that instance. A test checks
 * ok(), then calls configure, open, read or write, and close in that order; the forwarding methods
 * use the record unchecked. The rest gives tests fixture paths, whole-file reads and a temporary
 * folder.
 */
#pragma once
// Direct access to one of our plug-in libraries in the build tree: the
// record and one instance, without the host, so that a plug-in's slots are
// tested on their own.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/io_plugin.h"

class DirectPlugin {
public:
    explicit DirectPlugin(const char *name)
    {
        std::string path = std::string(AX_BUILD_DIR) + "/bin/plugins/" + name + ".so";
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) return;
        auto get = reinterpret_cast<AxGetPluginRecFunc>(dlsym(handle_, "axGetPluginRec"));
        if (get != nullptr) rec_ = reinterpret_cast<AxIoPluginRec *>(get());
        // Every step needs the one before it, so instance_ is set only when all of them worked,
        // and ok() can test that alone.
        if (rec_ != nullptr) instance_ = rec_->header.init_instance("");
    }
    ~DirectPlugin()
    {
        // The instance goes first, because the code that frees it lives in the library that
        // dlclose may unmap.
        if (instance_ != nullptr) rec_->header.free_instance(instance_);
        if (handle_ != nullptr) dlclose(handle_);
    }
    // A copy would free the same instance a second time.
    DirectPlugin(const DirectPlugin &) = delete;
    DirectPlugin &operator=(const DirectPlugin &) = delete;

    bool ok() const { return instance_ != nullptr; }
    AxIoPluginRec *rec() const { return rec_; }
    void *instance() const { return instance_; }

    int typeIndex(const char *type) const
    {
        // The list ends at a null entry. An unknown name gives -1, which configure passes on for
        // set_file_type to refuse.
        for (int i = 0; rec_->file_type_list[i] != nullptr; i++) {
            if (strcmp(rec_->file_type_list[i], type) == 0) return i;
        }
        return -1;
    }
    // The settings that the host makes before opening; 1 when all taken.
    int configure(const char *type, int code, int channels, double rate) const
    {
        // A null type or a zero number skips that setting. The first refusal returns at once, with
        // the earlier settings already made.
        if (type != nullptr && rec_->set_file_type(instance_, typeIndex(type)) != 1) return 0;
        if (code > 0 && rec_->set_samp_bit(instance_, code) != 1) return 0;
        if (channels > 0 && rec_->set_num_channel(instance_, channels) != 1) return 0;
        if (rate > 0 && rec_->set_samp_rate(instance_, rate) != 1) return 0;
        return 1;
    }
    int open(const std::string &file, const char *mode) const
    {
        return rec_->open(instance_, file.c_str(), mode);
    }
    int close() const { return rec_->close(instance_); }
    // The length counts samples across all channels, so six stereo frames are 12, while seek takes
    // frames.
    int32_t read(void *data, int32_t length) const
    {
        return rec_->direction.input.read(instance_, data, length);
    }
    int32_t write(void *data, int32_t length) const
    {
        return rec_->direction.output.write(instance_, data, length);
    }
    int seek(int64_t point) const { return rec_->direction.input.seek(instance_, point); }
    int64_t totalLength() const { return rec_->direction.input.get_total_length(instance_); }

private:
    void *handle_ = nullptr;
    AxIoPluginRec *rec_ = nullptr;
    void *instance_ = nullptr;
};

inline std::string fixturePath(const char *name) { return std::string(AX_FIXTURE_DIR) + "/" + name; }

inline std::vector<unsigned char> fileBytes(const std::string &path)
{
    std::vector<unsigned char> bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    // A file that cannot be opened gives the same empty result as an empty file.
    if (fp == nullptr) return bytes;
    unsigned char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, fp)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(fp);
    return bytes;
}

// A private folder for the files a test writes, removed with its contents.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/ax_plugins_XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
        // afterwards; on failure path_ stays empty.
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // The error_code form reports a failed removal through ignored instead of throwing from
        // the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    std::string file(const char *name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
