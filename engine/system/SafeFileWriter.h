#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zorvi {

// Writes a user's file so that it is either complete or untouched. The bytes go to a fresh
// temporary file in the target's folder; Commit checks every write, flushes, fsyncs and
// renames it over the target. A symbolic link is followed, so the file it points to is
// replaced and the link stays; an existing file keeps its permissions (and, where allowed,
// its owner). On any failure the temporary file is removed, the original is left as it was
// and Error() holds the system's reason ("No space left on device"). A fatal signal removes
// the temporary file too (TempFileRegistry).
//
// An existing file that the user may not write (mode 0444, another user's file in a shared
// folder) is refused with the system's reason, as the shell's ">" refuses it.
//
// A target that exists but is no regular file (a terminal, a pipe, /dev/null) cannot be
// replaced; it is written directly. A directory is refused.
class SafeFileWriter {
  public:
    explicit SafeFileWriter(std::string path);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool Open();
    // Buffered; a failure is kept and makes Commit fail.
    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Writes size bytes at offset of the new contents, unbuffered and from any number of threads
    // at once: a file whose length is known before its parts are made can be written in any
    // order. Only where the target is replaced (Positional()); a failure is kept and makes
    // Commit fail. Not to be mixed with Write.
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Whether WriteAt can be used: open, and not writing straight into a device or a pipe.
    bool Positional() const { return fd_ >= 0 && !direct_; }
    // Makes the new contents the target's. After a failure nothing of them is left.
    bool Commit();
    // Drops everything written so far; the target stays as it was.
    void Abort();

    const std::string& Path() const { return path_; }
    // The target after following symbolic links.
    const std::string& Target() const { return target_; }
    // The reason of the first failure, or empty.
    const std::string& Error() const { return error_; }

    // Whether path could be written, by the same test Open makes (a temporary file is made
    // beside the target and removed again); a device or a pipe is only asked whether it may be
    // written. False with the system's reason in *error (when given).
    static bool Check(const std::string& path, std::string* error);
    // Open, Write and Commit in one; on failure *error (when given) is the reason.
    static bool WriteFile(const std::string& path, const void* data, std::size_t size,
                          std::string* error);

  private:
    bool Fail(int err);
    bool FlushBuffer();
    // Keeps the first failure of WriteAt, which may run on several threads.
    void Note(int err);

    std::string path_;
    std::string target_;
    std::string temp_;
    std::string error_;
    std::mutex errorMutex_;
    std::atomic<bool> positionalFailed_{false};
    std::vector<char> buffer_;
    int fd_ = -1;
    int slot_ = -1;
    bool direct_ = false;  // writing straight into a device or pipe
    bool committed_ = false;
};

}  // namespace zorvi
