#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace TavFuzz {

// A private folder, under TMPDIR when it is set, for the files a harness writes and reads back;
// removed with everything in it when the fuzzer exits.
class ScratchFolder {
public:
    static const ScratchFolder& Instance() {
        static const ScratchFolder folder;
        return folder;
    }

    std::string Path(const char* name) const { return path_ + "/" + name; }

    // Replaces the named file with the bytes; aborts when it cannot, since no run would mean anything.
    void Write(const char* name, const uint8_t* data, std::size_t size) const {
        const int descriptor = open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (descriptor < 0 || (size > 0 && write(descriptor, data, size) != static_cast<ssize_t>(size))) {
            std::abort();
        }
        close(descriptor);
    }

private:
    ScratchFolder() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "tavelin-file-fuzz-XXXXXX").string();
        if (error || mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    // Whatever the harness and the library left there goes with it: saves write files of their own.
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::string path_;
};

}  // namespace TavFuzz
