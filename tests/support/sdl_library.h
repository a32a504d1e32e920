// Which SDL 1.2 a process runs on, from its memory map: classic SDL 1.2, or
// sdl12-compat, the library that loads SDL 2 by name (which classic SDL 1.2
// never mentions). Read from the mapped file itself, so the answer does not
// depend on whether sdl12-compat has loaded SDL 2 yet. A test run meant for
// one of them checks that it really got it: a wrong LD_LIBRARY_PATH or a
// missing package would otherwise test the other library under this one's name.
//
// The suite sets TONARE_SDL12 to "classic" or "sdl12-compat" for the runs that
// go through SDL (tonare_add_gtest_cases with SDL12, TonareTests.cmake).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace tonare_test {

enum class Sdl12 { None, Classic, Compat, Sdl12Count };

inline const char* Sdl12Name(Sdl12 library) {
    switch (library) {
    case Sdl12::Classic: return "classic";
    case Sdl12::Compat: return "sdl12-compat";
    default: return "none";
    }
}

// The SDL 1.2 mapped into process `pid` ("self" for this one).
inline Sdl12 LoadedSdl12(const std::string& pid = "self") {
    std::ifstream maps("/proc/" + pid + "/maps");
    std::string library;
    for (std::string line; library.empty() && std::getline(maps, line);) {
        const std::size_t path = line.find('/');
        if (path != std::string::npos && line.find("/libSDL-1.2.so", path) != std::string::npos) {
            library = line.substr(path);
        }
    }
    if (library.empty()) return Sdl12::None;
    std::ifstream file(library, std::ios::binary);
    const std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return contents.find("libSDL2-2.0.so") != std::string::npos ? Sdl12::Compat : Sdl12::Classic;
}

// The SDL 1.2 this run must be on; None when TONARE_SDL12 is not set.
inline Sdl12 ExpectedSdl12() {
    const char* wanted = std::getenv("TONARE_SDL12");
    if (!wanted) return Sdl12::None;
    const std::string name = wanted;
    return name == Sdl12Name(Sdl12::Compat) ? Sdl12::Compat : Sdl12::Classic;
}

// Fails the current test when process `pid` is not on the SDL 1.2 asked for.
inline void ExpectSdl12(const std::string& pid = "self") {
    const Sdl12 expected = ExpectedSdl12();
    if (expected == Sdl12::None) return;
    EXPECT_STREQ(Sdl12Name(LoadedSdl12(pid)), Sdl12Name(expected))
        << "process " << pid << " is not on the SDL 1.2 this run is for"
        << (expected == Sdl12::Compat ? " (is libsdl1.2-compat installed? scripts/install-deps)" : "");
}

// For a test program that uses SDL itself: checks its own SDL 1.2 once, before
// its first test.
class Sdl12Check : public ::testing::Environment {
public:
    void SetUp() override { ExpectSdl12(); }
};

}  // namespace tonare_test
