// Helpers for running the audio device without a sound card: SDL 1.2's `disk`
// driver writes every block it would play into a file in a scratch folder.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace disk_audio {

// 2048 frames of two 16-bit samples.
constexpr std::size_t BlockBytes = 8192;
using Block = std::array<uint8_t, BlockBytes>;

using tonare_test::ScratchFolder;

// Selects SDL's disk writer for the next AudioOpen. `delayMs` is the pause SDL's
// audio thread takes after each block, paused or not.
inline void UseDiskDriver(const std::filesystem::path& file, int delayMs) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
}

inline std::uintmax_t FileBytes(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

// Waits until the file holds at least `bytes` bytes; false after `timeout`.
inline bool WaitForFileBytes(const std::filesystem::path& file, std::uintmax_t bytes,
                             std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (FileBytes(file) < bytes) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The whole blocks of the file, in order; a trailing partial block is dropped.
inline std::vector<Block> ReadBlocks(const std::filesystem::path& file) {
    std::vector<Block> blocks(FileBytes(file) / BlockBytes);
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(blocks.data()), static_cast<std::streamsize>(blocks.size() * BlockBytes));
    return blocks;
}

inline bool IsSilent(const Block& block) {
    for (uint8_t byte : block) {
        if (byte != 0) return false;
    }
    return true;
}

// A named pipe for the disk writer to play into, read by the test like a sound
// server: Leave() closes the reading end, so SDL's next write fails as when a
// server goes away. SIGPIPE is ignored, so that write returns EPIPE instead of
// ending the process.
class PipeListener {
public:
    explicit PipeListener(const std::filesystem::path& path) : path_(path) {
        signal(SIGPIPE, SIG_IGN);
        // Opened for reading first, without waiting: SDL's open for writing then
        // finds a reader and does not block.
        if (mkfifo(path.c_str(), 0600) == 0) fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~PipeListener() { Leave(); }
    PipeListener(const PipeListener&) = delete;
    PipeListener& operator=(const PipeListener&) = delete;

    bool Valid() const { return fd_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }

    // Reads until `bytes` that are not all zero have come, or `timeout` passed;
    // reading keeps SDL's writes from blocking on a full pipe.
    bool WaitForSound(std::size_t bytes, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::size_t sounding = 0;
        std::array<uint8_t, BlockBytes> chunk{};
        while (sounding < bytes && std::chrono::steady_clock::now() < deadline) {
            const ssize_t got = read(fd_, chunk.data(), chunk.size());
            if (got <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            for (ssize_t i = 0; i < got; ++i) sounding += chunk[static_cast<std::size_t>(i)] != 0 ? 1 : 0;
        }
        return sounding >= bytes;
    }

    void Leave() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace disk_audio
