#pragma once
// A document engine under a temporary home: the plug-ins built beside the
// test program only, the engine state at its initial values with its
// temporary folder set, a scratch folder for input files, and helpers for
// files and hashes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/wave/engine_state.h"
#include "app/wave/temp_file.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "base/plugin/plugin.h"
#include "tests/base/temp_home.h"

inline std::vector<unsigned char> fileBytes(const std::string &path)
{
    std::vector<unsigned char> bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr) return bytes;
    int c;
    while ((c = fgetc(fp)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    fclose(fp);
    return bytes;
}

template <typename T> void writeValues(const std::string &path, const std::vector<T> &values)
{
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(fwrite(values.data(), sizeof(T), values.size(), fp), values.size());
    ASSERT_EQ(fclose(fp), 0);
}

inline void writeText(const std::string &path, const std::string &text)
{
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    fputs(text.c_str(), fp);
    ASSERT_EQ(fclose(fp), 0);
}

// 64-bit FNV-1a, the hash of the fixtures' expected data.
inline uint64_t fnv1a64(const void *data, size_t size)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

inline std::string appFixture(const std::string &name)
{
    return std::string(AX_FIXTURE_DIR) + "/app/" + name;
}

class WaveHarness : public ::testing::Test {
protected:
    TempHome home;
    OvWaveStateRec state;
    std::vector<OvWaveRec *> waves;

    void SetUp() override
    {
        setenv("AX_PLUGIN_PATH", "/nonexistent/ax_app_test_plugins", 1);
        axSetPluginSearchPath(nullptr);
        ovInitWaveStateRec(&state);
        ASSERT_EQ(ovSetTempDir(&state, ""), 1);
    }
    void TearDown() override
    {
        for (OvWaveRec *wave : waves) ovFreeWave(wave, 1);
    }

    // Frees the wave with the test.
    OvWaveRec *keep(OvWaveRec *wave)
    {
        if (wave != nullptr) waves.push_back(wave);
        return wave;
    }

    std::string input(const std::string &name) const { return home / name; }
};
