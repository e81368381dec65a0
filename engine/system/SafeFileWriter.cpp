#include "SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "TempFileRegistry.h"

namespace zorvi {

namespace {

constexpr std::size_t kBufferBytes = 1 << 20;
constexpr int kMaxLinks = 40;

std::string Reason(int err) {
    char buf[256];
    // The GNU variant returns the text, which need not be in buf.
    return strerror_r(err, buf, sizeof buf);
}

std::string DirName(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the symbolic links of a path that does not lead to an existing file (a new file,
// or a link whose target is still to be made).
std::string FollowDanglingLinks(std::string path) {
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) break;
        link[n] = '\0';
        path = link[0] == '/' ? std::string(link) : DirName(path) + "/" + link;
    }
    return path;
}

std::string TempName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    std::string base = BaseName(target);
    if (base.size() > 120) base.resize(120);  // stays well inside NAME_MAX
    const auto tick = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    return DirName(target) + "/." + base + "." + std::to_string(getpid()) + "." +
           std::to_string(counter.fetch_add(1)) + "." + std::to_string(tick % 1000000) + ".tmp";
}

}  // namespace

SafeFileWriter::SafeFileWriter(std::string path) : path_(std::move(path)) {}

SafeFileWriter::~SafeFileWriter() {
    if (!committed_) Abort();
}

bool SafeFileWriter::Open() {
    if (path_.empty()) return Fail(ENOENT);
    struct stat st {};
    bool existing = false;
    if (stat(path_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe: written in place, there is nothing to replace.
            direct_ = true;
            target_ = path_;
            fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            return fd_ >= 0 ? true : Fail(errno);
        }
        char* real = realpath(path_.c_str(), nullptr);
        if (!real) return Fail(errno);
        target_ = real;
        std::free(real);
        // Replacing needs only the folder's permission; the file's own is honoured too, as the
        // shell's ">" would: a file the user may not write stays as it is.
        if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return Fail(errno);
        existing = true;
    } else if (errno == ENOENT) {
        target_ = FollowDanglingLinks(path_);
    } else {
        return Fail(errno);
    }

    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = TempName(target_);
        slot_ = TempFileRegistry::Add(temp_.c_str());
        fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) break;
        const int err = errno;
        TempFileRegistry::Remove(slot_);
        slot_ = -1;
        temp_.clear();
        if (err != EEXIST) return Fail(err);
    }
    if (fd_ < 0) return Fail(EEXIST);
    if (existing) {
        // The owner first: changing it may clear the set-id bits that the mode then restores.
        if ((st.st_uid != geteuid() || st.st_gid != getegid()) &&
            fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // Not allowed for an ordinary user; the file becomes the writer's, as any new file.
        }
        if (fchmod(fd_, st.st_mode & 07777) != 0) return Fail(errno);
    }
    buffer_.reserve(kBufferBytes);
    return true;
}

bool SafeFileWriter::Check(const std::string& path, std::string* error) {
    struct stat st {};
    int err = 0;
    if (!path.empty() && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // Opening a pipe would wait for its reader; its permission is all there is to know.
        if (S_ISDIR(st.st_mode))
            err = EISDIR;
        else if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            err = errno;
    } else {
        SafeFileWriter writer(path);
        if (writer.Open()) {
            writer.Abort();
            return true;
        }
        if (error) *error = writer.Error();
        return false;
    }
    if (err == 0) return true;
    if (error) *error = Reason(err);
    return false;
}

bool SafeFileWriter::Write(const void* data, std::size_t size) {
    if (!error_.empty() || fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const std::size_t take = std::min(size, kBufferBytes - buffer_.size());
        buffer_.insert(buffer_.end(), p, p + take);
        p += take;
        size -= take;
        if (buffer_.size() == kBufferBytes && !FlushBuffer()) return false;
    }
    return true;
}

bool SafeFileWriter::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (positionalFailed_.load(std::memory_order_relaxed) || !Positional()) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Note(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void SafeFileWriter::Note(int err) {
    const std::lock_guard lock(errorMutex_);
    if (error_.empty()) error_ = Reason(err);
    positionalFailed_ = true;
}

bool SafeFileWriter::FlushBuffer() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(errno);
        if (n == 0) return Fail(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return true;
}

bool SafeFileWriter::Commit() {
    if (!error_.empty() || fd_ < 0) {
        if (error_.empty()) error_ = Reason(EBADF);
        Abort();
        return false;
    }
    if (!FlushBuffer()) return false;
    if (!direct_ && fsync(fd_) != 0 && errno != EINVAL) return Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR) return Fail(errno);
    if (direct_) {
        committed_ = true;
        return true;
    }
    if (rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno);
    committed_ = true;
    TempFileRegistry::Remove(slot_);
    slot_ = -1;
    temp_.clear();
    // The rename itself reaches the disk with the folder.
    const int dir = open(DirName(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void SafeFileWriter::Abort() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    TempFileRegistry::Remove(slot_);
    slot_ = -1;
    buffer_.clear();
}

bool SafeFileWriter::Fail(int err) {
    if (error_.empty()) error_ = Reason(err);
    Abort();
    return false;
}

bool SafeFileWriter::WriteFile(const std::string& path, const void* data, std::size_t size,
                               std::string* error) {
    SafeFileWriter writer(path);
    const bool ok = writer.Open() && writer.Write(data, size) && writer.Commit();
    if (!ok && error) *error = writer.Error();
    return ok;
}

}  // namespace zorvi
