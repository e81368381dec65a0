// zorvi-sweep: `zorvi-cli sweep` spread over the processes of an MPI job. Process k runs
// realisations k, k + K, k + 2K, ...; the exact totals are gathered on process 0 and added in
// process order, so the output is that of zorvi-cli sweep with the same options, byte for
// byte apart from the time taken.
//
//   mpirun -np K zorvi-sweep --lattice square --mode site --size 512 --runs 10000 --json
#include <mpi.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "StandardOutput.h"
#include "SweepCommand.h"
#include "engine/system/MemoryProbe.h"

namespace {

int Sweep(const std::vector<std::string>& args, int rank, int processes) {
    using zorvi::cli::SweepCommand;
    // Every process reads the same options, so all of them agree on whether they are good.
    const std::size_t first = !args.empty() && args[0] == "sweep" ? 1 : 0;
    SweepCommand command(args, first);
    if (command.HelpAsked()) {
        if (rank == 0)
            std::printf("Usage: mpirun -np K zorvi-sweep [options of zorvi-cli sweep]\n\n%s",
                        SweepCommand::Help());
        return 0;
    }
    // One seed for all: process 0's (its clock's, when no --seed is given).
    std::uint32_t seed = command.Settings().seed;
    MPI_Bcast(&seed, 1, MPI_UINT32_T, 0, MPI_COMM_WORLD);
    command.SetSeed(seed);

    // The processes on one node share its memory: the budget, measured before any of them
    // takes memory, is split evenly among them, and they refuse together when a share is
    // too small.
    MPI_Comm node;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank, MPI_INFO_NULL, &node);
    int local = 1;
    MPI_Comm_size(node, &local);
    MPI_Comm_free(&node);
    std::uint64_t share = zorvi::MemoryProbe::BudgetBytes(static_cast<std::uint64_t>(local));
    MPI_Allreduce(MPI_IN_PLACE, &share, 1, MPI_UINT64_T, MPI_MIN, MPI_COMM_WORLD);
    zorvi::MemoryProbe::SetSource([share] { return share; });
    const std::uint64_t need = command.BytesNeeded(processes);
    int fits = need <= share ? 1 : 0, most = local;
    MPI_Allreduce(MPI_IN_PLACE, &fits, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    MPI_Allreduce(MPI_IN_PLACE, &most, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    if (!fits) {
        if (rank == 0)
            std::fprintf(stderr,
                         "zorvi-sweep: not enough memory: each process needs %.0f MiB, and %.0f "
                         "MiB are available to each of the %d processes on a node\n",
                         static_cast<double>(need) / 1048576.0,
                         static_cast<double>(share) / 1048576.0, most);
        return 1;
    }

    const double start = MPI_Wtime();
    const std::size_t grid = command.Settings().grid.size();
    const bool canonical = command.Settings().CanonicalTotals();
    zorvi::SweepTotals totals(grid, canonical);
    const bool ran =
        command.Run(totals, rank, processes, rank == 0) == zorvi::PercolationSweep::Status::Done;
    int allRan = ran ? 1 : 0;
    MPI_Allreduce(MPI_IN_PLACE, &allRan, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    if (!allRan) {
        // Process 0 has said why when it failed itself.
        if (rank == 0 && ran)
            std::fprintf(stderr, "zorvi-sweep: another process ran out of memory\n");
        return 1;
    }

    const std::vector<std::uint64_t> mine = totals.Pack();
    const int words = static_cast<int>(mine.size());
    std::vector<std::uint64_t> all(rank == 0 ? mine.size() * static_cast<std::size_t>(processes)
                                             : 0);
    MPI_Gather(mine.data(), words, MPI_UINT64_T, all.data(), words, MPI_UINT64_T, 0,
               MPI_COMM_WORLD);
    // The realisations' own thresholds, when kept, gathered the same way and put in order.
    if (command.KeepsThresholds()) {
        const std::vector<std::uint64_t> own = command.Thresholds().Pack();
        int size = static_cast<int>(own.size());
        std::vector<int> sizes(rank == 0 ? static_cast<std::size_t>(processes) : 0);
        MPI_Gather(&size, 1, MPI_INT, sizes.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
        std::vector<int> offsets(sizes.size());
        int sum = 0;
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            offsets[k] = sum;
            sum += sizes[k];
        }
        std::vector<std::uint64_t> gathered(static_cast<std::size_t>(sum));
        MPI_Gatherv(own.data(), size, MPI_UINT64_T, gathered.data(), sizes.data(), offsets.data(),
                    MPI_UINT64_T, 0, MPI_COMM_WORLD);
        if (rank == 0) {
            zorvi::SweepThresholds& kept = command.Thresholds();
            kept = zorvi::SweepThresholds(kept.Elements());
            kept.AddPacked(gathered.data(), gathered.size());
            kept.Sort();
        }
    }
    if (rank != 0) return 0;
    zorvi::SweepTotals merged(grid, canonical);
    for (int k = 0; k < processes; ++k) {
        const auto begin = all.begin() + static_cast<std::ptrdiff_t>(k) * words;
        merged.Merge(zorvi::SweepTotals::Unpack({begin, begin + words}, grid, canonical));
    }
    return command.Report(merged, MPI_Wtime() - start);
}

}  // namespace

int main(int argc, char** argv) {
    MPI_Init(&argc, &argv);
    int rank = 0, processes = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &processes);
    zorvi::cli::SweepCommand::SetProgramName("zorvi-sweep");
    int code = 0;
    try {
        code = Sweep(std::vector<std::string>(argv + 1, argv + argc), rank, processes);
    } catch (const zorvi::cli::SweepUsageError& e) {
        if (rank == 0) std::fprintf(stderr, "zorvi-sweep: %s\n", e.what());
        code = zorvi::cli::SweepCommand::kUsageExit;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "zorvi-sweep: not enough memory\n");
        code = 1;
    } catch (const std::exception& e) {
        // Anything else: a message, never an abort of the job.
        std::fprintf(stderr, "zorvi-sweep: %s\n", e.what());
        code = 1;
    }
    if (rank == 0 && !zorvi::cli::FinishStandardOutput("zorvi-sweep") && code == 0) code = 1;
    // The exit code of process 0 is the job's.
    MPI_Bcast(&code, 1, MPI_INT, 0, MPI_COMM_WORLD);
    MPI_Finalize();
    return code;
}
