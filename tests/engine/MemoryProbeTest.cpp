/*
 * Checks how a memory budget is worked out from what the system reports. The first test writes
 * small proc and cgroup trees to a temporary folder, lets MemoryProbe::Read turn them into facts
 * and passes those to BudgetOf. The last test fills in the facts by hand, which reaches
 * address-space limits and several processes without any files. Between them, one test asks the
 * real machine, where only relations between the values can be checked.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/system/MemoryProbe.h"
#include "tests/support/FileFaults.h"

using zorvi::MemoryProbe;
using zorvi::test::WriteAll;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1ull << 20;
constexpr std::uint64_t kGiB = 1ull << 30;

// A made-up /proc and cgroup tree: meminfo, /proc/self/cgroup and files below the cgroup root.
struct Machine {
    // In units of 1024 bytes, as meminfo gives them, while the budgets are in bytes.
    std::uint64_t totalKb, availableKb;
    // Lines of the form number:controllers:path; cgroup v2 has the number 0 and an empty
    // controller list.
    std::string cgroupLines;
    std::vector<std::pair<std::string, std::string>> files;  // below the cgroup root
};

}  // namespace

// The reserve is a tenth of the total or limit, but at least 256 MiB. A 4 GiB limit with 1 GiB in
// use leaves 3 GiB less 0.4 GiB. For a 2 GiB limit a tenth is only about 205 MiB, so 256 MiB is
// taken. With 200 MiB available the reserve is larger than the room, and the result must be 0, not
// an unsigned wrap-around.
TEST(MemoryProbe, TheBudgetIsTheTightestRoomLessTheReserve) {
    // 2^63 less 4096: cgroup v1 reports a huge number where v2 writes "max", and it must not count
    // as a real limit.
    const std::string v1Unlimited = "9223372036854771712";
    struct Case {
        const char* what;
        Machine machine;
        std::uint64_t budget;
    } cases[] = {
        {"host only: a tenth of 16 GiB is kept back",
         {16 * kGiB / 1024, 8 * kGiB / 1024, "0::/\n", {}},
         8 * kGiB - 16 * kGiB / 10},
        {"small host: at least 256 MiB is kept back",
         {kGiB / 1024, 512 * kMiB / 1024, "0::/\n", {}},
         256 * kMiB},
        {"available below the reserve: nothing", {kGiB / 1024, 200 * kMiB / 1024, "0::/\n", {}}, 0},
        {"cgroup v2 limit: max minus current, reserve from the limit",
         {16 * kGiB / 1024,
          8 * kGiB / 1024,
          "0::/box\n",
          {{"box/memory.max", std::to_string(4 * kGiB)},
           {"box/memory.current", std::to_string(kGiB)}}},
         3 * kGiB - 4 * kGiB / 10},
        {"cgroup v2 without a limit",
         {16 * kGiB / 1024,
          8 * kGiB / 1024,
          "0::/box\n",
          {{"box/memory.max", "max"}, {"box/memory.current", std::to_string(kGiB)}}},
         8 * kGiB - 16 * kGiB / 10},
        {"cgroup v2: a parent's limit is tighter",
         {16 * kGiB / 1024,
          8 * kGiB / 1024,
          "0::/a/b\n",
          {{"a/b/memory.max", "max"},
           {"a/b/memory.current", std::to_string(kGiB)},
           {"a/memory.max", std::to_string(2 * kGiB)},
           {"a/memory.current", std::to_string(kGiB)}}},
         kGiB - 256 * kMiB},
        {"cgroup namespace: the group is the root",
         {16 * kGiB / 1024,
          8 * kGiB / 1024,
          "0::/not/visible/here\n",
          {{"memory.max", std::to_string(2 * kGiB)}, {"memory.current", "0"}}},
         2 * kGiB - 256 * kMiB},
        {"cgroup v1 memory controller",
         {16 * kGiB / 1024,
          8 * kGiB / 1024,
          "5:cpu,memory:/job\n0::/\n",
          {{"memory/job/memory.limit_in_bytes", std::to_string(3 * kGiB)},
           {"memory/job/memory.usage_in_bytes", std::to_string(kGiB)}}},
         2 * kGiB - 3 * kGiB / 10},
        {"cgroup v1 without a limit",
         {16 * kGiB / 1024,
          8 * kGiB / 1024,
          "4:memory:/\n",
          {{"memory/memory.limit_in_bytes", v1Unlimited},
           {"memory/memory.usage_in_bytes", std::to_string(kGiB)}}},
         8 * kGiB - 16 * kGiB / 10},
    };
    char name[] = "/tmp/zorvi-memory-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path root = name;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both trees are cleared for each case; a limit file left by an earlier one could
        // otherwise tighten the next budget.
        fs::remove_all(root / "proc");
        fs::remove_all(root / "cgroup");
        fs::create_directories(root / "proc/self");
        // Made for the v2 cases as well, so a memory folder without limit files must not change
        // their budgets.
        fs::create_directories(root / "cgroup/memory");
        // MemFree is 1 kB so that reading it in place of MemAvailable would give a budget of 0 and
        // fail the cases that expect more.
        WriteAll(root / "proc/meminfo", "MemTotal:       " + std::to_string(c.machine.totalKb) +
                                            " kB\nMemFree:  1 kB\nMemAvailable:   " +
                                            std::to_string(c.machine.availableKb) + " kB\n");
        WriteAll(root / "proc/self/cgroup", c.machine.cgroupLines);
        for (const auto& [file, text] : c.machine.files) {
            fs::create_directories((root / "cgroup" / file).parent_path());
            // The newline is part of what Read must cope with, after numbers and after "max"
            // alike.
            WriteAll(root / "cgroup" / file, text + "\n");
        }
        const auto facts = MemoryProbe::Read((root / "proc").string(), (root / "cgroup").string());
        EXPECT_EQ(MemoryProbe::BudgetOf(facts), c.budget);
    }
    fs::remove_all(root);
}

TEST(MemoryProbe, ThisMachineHasABudgetBelowItsAvailableMemory) {
    const auto facts = MemoryProbe::Read();
    ASSERT_NE(facts.hostAvailable, MemoryProbe::kUnknown);
    // BudgetBytes is not given these facts, so the two figures may come from different moments;
    // the reserve keeps the budget below the available memory as long as that changes little in
    // between.
    EXPECT_LT(MemoryProbe::BudgetBytes(), facts.hostAvailable);
    EXPECT_TRUE(MemoryProbe::Fits(0));
    // Asking for all available memory must fail, since the reserve is never handed out.
    EXPECT_FALSE(MemoryProbe::Fits(facts.hostAvailable));
}

// An address-space limit narrows the budget to the room below it, less the reserve for
// stacks and arenas, even when the machine's memory is not known.
TEST(MemoryProbe, AnAddressSpaceLimitNarrowsTheBudget) {
    constexpr std::uint64_t kGiB = 1ull << 30;
    struct Case {
        std::uint64_t available;
        std::uint64_t addressRoom;
        std::uint64_t budget;
    };
    // In turn: the address room is tighter than memory; 100 MiB of room is less than the reserve
    // and gives 0; with memory unknown the room alone decides; and with 64 GiB of room, memory
    // decides.
    for (const Case& c :
         {Case{8 * kGiB, kGiB, kGiB - MemoryProbe::kMinReserve}, Case{8 * kGiB, 100ull << 20, 0},
          Case{MemoryProbe::kUnknown, 2 * kGiB, 2 * kGiB - MemoryProbe::kMinReserve},
          Case{kGiB, 64 * kGiB, kGiB - MemoryProbe::kMinReserve}}) {
        MemoryProbe::Facts facts;
        facts.hostTotal = 2 * kGiB;  // a reserve of the least, 256 MiB
        facts.hostAvailable = c.available;
        facts.addressRoom = c.addressRoom;
        // The total is made unknown too, so that nothing about the host's memory can enter the
        // result.
        if (c.available == MemoryProbe::kUnknown) facts.hostTotal = MemoryProbe::kUnknown;
        EXPECT_EQ(MemoryProbe::BudgetOf(facts), c.budget) << c.addressRoom;
    }
    // Processes on one node split the machine's memory, not their own address spaces.
    MemoryProbe::Facts node;
    node.hostTotal = 2 * kGiB;
    // The reserve is added on top so that exactly 8 GiB remain to be shared: four processes get 2
    // GiB each.
    node.hostAvailable = 8 * kGiB + MemoryProbe::kMinReserve;
    EXPECT_EQ(MemoryProbe::BudgetOf(node, 4), 2 * kGiB);
    // Leaves 1 GiB of address room after the reserve. That is below the 2 GiB share of four
    // processes and is not itself divided by four.
    node.addressRoom = kGiB + MemoryProbe::kMinReserve;
    EXPECT_EQ(MemoryProbe::BudgetOf(node, 4), kGiB);
    // Sixteen processes get 8 GiB / 16 = 512 MiB each, now less than the 1 GiB of address room, so
    // memory decides again.
    EXPECT_EQ(MemoryProbe::BudgetOf(node, 16), kGiB / 2);
}
