#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "engine/system/SafeFileWriter.h"
#include "engine/system/TempFileRegistry.h"
#include "tests/support/FileFaults.h"

using namespace zorvi;
using zorvi::test::FileSizeLimit;
using zorvi::test::Names;
using zorvi::test::ReadAll;
using zorvi::test::WriteAll;
namespace fs = std::filesystem;

namespace {

class SafeWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/zorvi-safe-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }
    static mode_t Mode(const fs::path& p) {
        struct stat st {};
        stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    fs::path dir;
};

const std::string kNew = "new contents\n";

}  // namespace

TEST_F(SafeWrite, ReplacesTheFileALinkPointsToAndKeepsItsMode) {
    struct Case {
        const char* what;
        const char* path;    // written through this name
        const char* target;  // where the bytes must land
        bool link;           // path stays a symbolic link
        mode_t mode;         // the target's mode before, 0 for a new file
    } cases[] = {
        {"new file", "a", "a", false, 0},
        {"existing file keeps 0640", "b", "b", false, 0640},
        {"link to an existing file", "c-link", "c", true, 0600},
        {"dangling link", "d-link", "d", true, 0},
        {"link into a subfolder", "e-link", "sub/e", true, 0644},
    };
    fs::create_directory(dir / "sub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mode != 0) {
            WriteAll(dir / c.target, "old");
            fs::permissions(dir / c.target, static_cast<fs::perms>(c.mode));
        }
        if (c.link) fs::create_symlink(c.target, dir / c.path);
        std::string error;
        ASSERT_TRUE(
            SafeFileWriter::WriteFile((dir / c.path).string(), kNew.data(), kNew.size(), &error))
            << error;
        EXPECT_EQ(ReadAll(dir / c.target), kNew);
        EXPECT_EQ(fs::is_symlink(dir / c.path), c.link);
        if (c.mode != 0) {
            EXPECT_EQ(Mode(dir / c.target), c.mode);
        }
    }
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(Mode(dir / "a"), 0666 & ~mask);  // a new file as any program creates one
    EXPECT_EQ(Names(dir),
              (std::vector<std::string>{"a", "b", "c", "c-link", "d", "d-link", "e-link", "sub"}));
    EXPECT_EQ(TempFileRegistry::Count(), 0);
}

TEST_F(SafeWrite, AFailedWriteKeepsTheOriginalBytesAndLeavesNoTemporaryFile) {
    const std::string original = "original bytes";
    const std::string big(3 << 20, 'x');  // more than the writer's buffer: written in pieces
    struct Case {
        const char* what;
        std::string path;
        const std::string& bytes;
        rlim_t limit;  // 0: none
        const char* error;
    } cases[] = {
        {"file-size limit below the new size", (dir / "keep").string(), kNew, 5, "File too large"},
        {"file-size limit in mid-stream", (dir / "keep").string(), big, 1 << 20, "File too large"},
        {"missing folder", (dir / "no/such/keep").string(), kNew, 0, "No such file or directory"},
        {"a folder as the target", dir.string(), kNew, 0, "Is a directory"},
        {"full device", "/dev/full", kNew, 0, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(dir / "keep", original);
        std::string error;
        bool ok = false;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.limit) limit = std::make_unique<FileSizeLimit>(c.limit);
            ok = SafeFileWriter::WriteFile(c.path, c.bytes.data(), c.bytes.size(), &error);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ReadAll(dir / "keep"), original);
        EXPECT_EQ(Names(dir), std::vector<std::string>{"keep"});
    }
    EXPECT_EQ(TempFileRegistry::Count(), 0);
}

TEST_F(SafeWrite, NothingChangesUntilCommitAndAbortDropsEverything) {
    WriteAll(dir / "keep", "old");
    {
        SafeFileWriter writer((dir / "keep").string());
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.Write(kNew));
        EXPECT_EQ(ReadAll(dir / "keep"), "old");
        EXPECT_EQ(Names(dir).size(), 2u);  // the temporary file beside it
        EXPECT_EQ(TempFileRegistry::Count(), 1);
    }  // destroyed without Commit
    EXPECT_EQ(ReadAll(dir / "keep"), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"keep"});
    EXPECT_EQ(TempFileRegistry::Count(), 0);
}

TEST_F(SafeWrite, AFatalSignalRemovesTheTemporaryFileAndStillKillsTheProcess) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        WriteAll(dir / "keep", "old");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SafeFileWriter writer((dir / "keep").string());
            if (!writer.Open() || !writer.Write(kNew)) _exit(3);
            raise(sig);
            _exit(4);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(ReadAll(dir / "keep"), "old");
        EXPECT_EQ(Names(dir), std::vector<std::string>{"keep"});
    }
}

// A really full file system, where root may mount a small one.
TEST_F(SafeWrite, AFullFileSystemKeepsTheOriginal) {
    if (geteuid() != 0 || mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here; the file-size limit stands in for it";
    WriteAll(dir / "keep", "original");
    const std::string big(256 << 10, 'x');
    std::string error;
    EXPECT_FALSE(
        SafeFileWriter::WriteFile((dir / "keep").string(), big.data(), big.size(), &error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(ReadAll(dir / "keep"), "original");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"keep"});
    umount(dir.c_str());
}

// Another user in a folder anyone may write: the folder would allow replacing any file, but a
// file that user may not write is refused, as the shell's ">" refuses it, and keeps its bytes
// and its owner.
TEST_F(SafeWrite, AFileTheUserMayNotWriteIsNotReplaced) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    struct Case {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool replaced;
    };
    for (const Case& c : {Case{"root's, read-only", 0, 0444, false},
                          Case{"root's, writable by the group only", 0, 0664, false},
                          Case{"the user's own, read-only", kNobody, 0444, false},
                          Case{"the user's own, writable", kNobody, 0644, true}}) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "target";
        WriteAll(file, "original");
        ASSERT_EQ(chown(file.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(30);
            std::string error;
            if (SafeFileWriter::WriteFile(file.string(), kNew.data(), kNew.size(), &error))
                _exit(0);
            _exit(error == "Permission denied" ? 10 : 20);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.replaced ? 0 : 10);
        EXPECT_EQ(ReadAll(file), c.replaced ? kNew : "original");
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(Names(dir), std::vector<std::string>{"target"});
        fs::remove(file);
    }
}
