/*
 * Writes a parameter file from command-line options, or reads one and prints it as JSON.
 * ParamsMain chooses Write or Read by args[1]. Write lets the option table fill a Contents, then
 * encodes it and saves the bytes. Read loads and decodes the file and then runs a series of
 * checks, where the first that fails decides the message and nothing is printed to standard
 * output. Wrong usage is thrown as std::invalid_argument, while trouble with a file is reported on
 * stderr and returns 1.
 */
#include "ParamsCommand.h"

#include <cstdio>
#include <stdexcept>

#include "Json.h"
#include "OptionTable.h"
#include "RunOptions.h"
#include "StandardOutput.h"
#include "engine/document/ParameterFile.h"
#include "engine/system/SafeFileWriter.h"

namespace zorvi::cli {

namespace {

// The options of `params write`, into c.
OptionTable WriteTable(ParameterFile::Contents& c) {
    // The closures keep a reference to c, so c must outlive any use of the table that takes an
    // option. Their narrowing casts rely on the ranges already checked: a colour is at most 126
    // and fits 8 bits, and a seed arrives as an unsigned 32-bit value.
    OptionTable t;
    t.Size("lattice size, {range} (default 25)",
           [&c](std::int64_t n) { c.size = static_cast<std::int32_t>(n); })
        .Probability("--prob", "P", "open probability, {range} (default 0.5)",
                     [&c](double p) { c.prob = p; })
        .Mode("percolation kind (default bond)",
              [&c](Percolation m) { c.mode = StoredPercolation(m); })
        .Lattice("lattice (default square)", [&c](LatticeKind k) { c.latticeType = k; })
        .Seed("--seed", "seed, {range} (default 0)",
              [&c](std::int64_t s) { c.seed = static_cast<std::uint32_t>(s); })
        .NextColour("colour of the first cluster, {range} (default 1)",
                    [&c](std::int64_t n) { c.nextColour = static_cast<std::uint8_t>(n); });
    return t;
}

int Write(const std::vector<std::string>& args) {
    // args[2] is the file, and the options start at args[3].
    if (args.size() < 3) throw std::invalid_argument("params write needs a file name");
    ParameterFile::Contents c;
    // Set here so that a command without --seed writes the 0 its help names.
    c.seed = 0;
    const OptionTable table = WriteTable(c);
    // Every option of write takes a value: one without is named so before any other check.
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
        // Take moves i onto the value, so the loop's own step lands on the next option name.
        if (!table.Take(args, i)) throw std::invalid_argument("unknown option " + args[i]);
    }
    // Reached only when all options have been accepted, so a bad option throws before the file is
    // written.
    const auto bytes = ParameterFile::Encode(c);
    std::string reason;
    if (!SafeFileWriter::WriteFile(args[2], bytes.data(), bytes.size(), &reason)) {
        std::fprintf(stderr, "zorvi-cli: cannot write %s: %s\n", args[2].c_str(), reason.c_str());
        return 1;
    }
    return 0;
}

int Read(const std::vector<std::string>& args) {
    if (args.size() != 3) throw std::invalid_argument("params read needs exactly one file name");
    ParameterFile::Loaded loaded;
    std::string reason;
    if (!ParameterFile::Load(args[2], loaded, reason)) {
        std::fprintf(stderr, "Failed to open document.\n%s: %s\n", args[2].c_str(), reason.c_str());
        return 1;
    }
    const ParameterFile::Parsed parsed = ParameterFile::Decode(loaded.bytes);
    using Status = ParameterFile::Status;
    // A file that ends too early is turned away before its contents are looked at.
    if (parsed.status == Status::Empty || parsed.status == Status::Truncated) {
        std::fprintf(stderr, "Unexpected file format.\n%s\n", args[2].c_str());
        return 1;
    }
    const ParameterFile::Contents& c = parsed.contents;
    // Every field outside its range is named, also those the program would bring into range.
    const auto outside = ParameterFile::OutOfRangeFields(c, parsed.fieldsRead);
    // Stands before the general status test so that a range error gets a line for each field, not
    // just the message. A field in the list is enough to refuse the file, even if the status is
    // Ok.
    if (parsed.status == Status::OutOfRange || !outside.empty()) {
        std::fprintf(stderr, "%s\n", ParameterFile::Message(Status::OutOfRange).c_str());
        for (const auto& f : outside)
            std::fprintf(stderr, "%s: %s (%s)\n", f.name.c_str(), f.value.c_str(),
                         f.allowed.c_str());
        return 1;
    }
    // Takes the statuses not handled above; from here on the contents are known to be complete and
    // in range.
    if (parsed.status != Status::Ok) {
        std::fprintf(stderr, "%s\n", ParameterFile::Message(parsed.status).c_str());
        return 1;
    }
    // Just a warning: it goes to stderr, so standard output still holds nothing but the JSON, and
    // the return value is not affected.
    if (loaded.longer || (c.version == 1 && loaded.bytes.size() > ParameterFile::kVersion1Size))
        std::fprintf(stderr, "zorvi-cli: %s: bytes after the last field are ignored\n",
                     args[2].c_str());
    Json j;
    // The seed is shown as a signed number: one written as 4294967295 prints as -1, and --seed
    // reads both back to the same 32 bits. For version 1 the lattice is shown as kind 0, whatever
    // latticeType holds.
    j.Field("version", int{c.version})
        .Field("size", c.size)
        .Field("prob", c.prob)
        .Field("mode", RunOptions::ModeName(PercolationFromStored(c.mode)))
        .Field("lattice", RunOptions::KindName(c.version == 1 ? 0 : c.latticeType))
        .Field("next_colour", int{c.nextColour})
        .Field("seed", std::int64_t{static_cast<std::int32_t>(c.seed)});
    // Output that cannot be written counts as failure, so a caller reading the JSON can tell from
    // the return value.
    return WriteStandardOutput(j.Str() + "\n", "zorvi-cli") ? 0 : 1;
}

int ParamsMain(const std::vector<std::string>& args, int, char**) {
    // The size is tested before args[1] is read; a missing or different word falls through to the
    // usage error.
    if (args.size() >= 2 && args[1] == "write") return Write(args);
    if (args.size() >= 2 && args[1] == "read") return Read(args);
    throw std::invalid_argument("params takes 'write FILE [options]' or 'read FILE'");
}

}  // namespace

const Command& ParamsCommand() {
    static const std::string options = [] {
        // The table's closures refer to scratch, which ends with this lambda. That does no harm,
        // as Help reads the stored texts and calls no closure.
        ParameterFile::Contents scratch;
        return OptionTable::HelpEntry("write FILE", "write FILE (29 bytes) from these options:") +
               WriteTable(scratch).Help(4) +
               OptionTable::HelpEntry("read FILE",
                                      "print FILE as JSON: version, size, prob, mode, lattice,\n"
                                      "next_colour, seed");
    }();
    // The command is given the characters of options, so options is static as well and is built
    // first.
    static const Command command = {
        "params",
        "params write|read FILE [options]",
        "Write a version 2 parameter file, or print one as JSON",
        options.c_str(),
        false,
        nullptr,
        "  zorvi-cli params write p.bin --size 50 --lattice honeycomb --prob 0.65\n"
        "  zorvi-cli params read p.bin\n",
        &ParamsMain,
    };
    return command;
}

}  // namespace zorvi::cli
