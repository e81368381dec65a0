#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/lattice/LatticeKind.h"
#include "engine/lattice/Percolation.h"

namespace zorvi::cli {

// The options of one command, each written once: its name, the value it takes and the values
// it allows, its help and what taking it does. Reading the command line (with the errors for a
// missing, malformed or out-of-range value) and the options section of the command's help both
// come from the table, so a range is written in one place.
//
// A help text may have several lines: the first follows the option, the others are indented
// under it. In it "{range}" stands for the values the option allows ("1 to 10000"). An option
// whose help is empty is read but not listed: an earlier line shows it (as "--prob-from A
// --prob-to B --prob-step H" does).
class OptionTable {
  public:
    // What taking an option does with its value, checked and converted.
    using TakeFlag = std::function<void()>;
    using TakeInteger = std::function<void(std::int64_t)>;
    using TakeReal = std::function<void(double)>;
    using TakeText = std::function<void(const std::string&)>;

    // A taker that keeps the value, whose range the option has checked, in to.
    static TakeInteger Store(std::optional<std::int32_t>& to) {
        return [&to](std::int64_t v) { to = static_cast<std::int32_t>(v); };
    }

    // --name alone.
    OptionTable& Flag(const std::string& name, const std::string& help, TakeFlag take);
    // An integer from lo to hi.
    OptionTable& Integer(const std::string& name, const std::string& value, std::int64_t lo,
                         std::int64_t hi, const std::string& help, TakeInteger take);
    // A seed, 32 bits written signed or unsigned; taken as the unsigned value.
    OptionTable& Seed(const std::string& name, const std::string& help, TakeInteger take);
    // Any finite number.
    OptionTable& Real(const std::string& name, const std::string& value, const std::string& help,
                      TakeReal take);
    // A number from 0 to 1.
    OptionTable& Probability(const std::string& name, const std::string& value,
                             const std::string& help, TakeReal take);
    // A number above 0 and at most most.
    OptionTable& Positive(const std::string& name, const std::string& value, double most,
                          const std::string& help, TakeReal take);
    // One of the choices, which the help shows as the value ("bond|site").
    OptionTable& Choice(const std::string& name, const std::vector<std::string>& choices,
                        const std::string& help, TakeText take);
    // A file the command will write: checked now, by the test the writer makes, so that a path
    // that cannot be written is bad usage before any work. With standardOutput "-" passes too.
    OptionTable& File(const std::string& name, const std::string& value, const std::string& help,
                      TakeText take, bool standardOutput = false);
    // Any text, checked by the taker.
    OptionTable& Text(const std::string& name, const std::string& value, const std::string& help,
                      TakeText take);

    // The options several commands share, with the same values everywhere; the help is the
    // command's own.
    OptionTable& Lattice(const std::string& help, std::function<void(LatticeKind)> take);
    OptionTable& Mode(const std::string& help, std::function<void(Percolation)> take);
    OptionTable& Size(const std::string& help, TakeInteger take);
    OptionTable& NextColour(const std::string& help, TakeInteger take);
    OptionTable& Threads(const std::string& help, TakeInteger take);
    OptionTable& Boundary(const std::string& help, std::function<void(bool periodic)> take);

    // Changes the option added last: another name it is known by, words accepted beside its
    // choices without being listed, or what the help shows in place of its name and value.
    OptionTable& Alias(const std::string& name);
    OptionTable& AlsoAccepts(const std::string& word);
    OptionTable& Head(const std::string& head);

    // Takes the option at args[i] with its value (i moves onto the value); false when it is
    // none of the table's. Throws std::invalid_argument, with a message naming the option as
    // written and what it accepts, for a missing or bad value.
    bool Take(const std::vector<std::string>& args, std::size_t& i) const;
    // Takes every argument from args[first] on; throws std::invalid_argument for one that is
    // no option of the tables given.
    static void Parse(const std::vector<std::string>& args, std::size_t first,
                      const std::vector<const OptionTable*>& tables);

    // The options section of the help: one entry per listed option, in the table's order, each
    // indent spaces in.
    std::string Help(int indent = 2) const;
    // One entry of a help: the head, then the text from the help's column (further on, past
    // three spaces, when the head is longer), its later lines under the first.
    static std::string HelpEntry(const std::string& head, const std::string& text, int indent = 2);

    // The checks behind the kinds above, for values read from within an option's value.
    static std::int64_t ParseInteger(const std::string& s, const std::string& what, std::int64_t lo,
                                     std::int64_t hi);
    static double ParseReal(const std::string& s, const std::string& what);
    // "1 to 10000"; a large power of ten as 10^9.
    static std::string RangeText(std::int64_t lo, std::int64_t hi);

  private:
    struct Option {
        std::vector<std::string> names;     // the first is listed, all are accepted
        std::string value;                  // what the help calls the value; empty for a flag
        std::string range;                  // what {range} stands for
        std::vector<std::string> choices;   // listed and accepted; none: any value
        std::vector<std::string> accepted;  // accepted besides the choices, not listed
        std::string head;
        std::string help;
        // Converts and checks the value (nullptr for a flag) written after the name given.
        std::function<void(const std::string& name, const std::string* value)> take;
    };

    OptionTable& Add(const std::string& name, const std::string& value, const std::string& range,
                     const std::string& help,
                     std::function<void(const std::string&, const std::string*)> take);
    const Option* Find(const std::string& name) const;

    std::vector<Option> options_;
};

}  // namespace zorvi::cli
