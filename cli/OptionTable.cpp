/*
 * Turns a command's declared options into both a command-line reader and the help text. The adders
 * for the different kinds wrap the caller's taker in a closure that converts the raw string, and
 * Add stores it as the last entry of options_. Parse walks the arguments and offers each to the
 * tables in order; Take finds the entry, steps onto its value and calls the closure. Bad input
 * leaves as std::invalid_argument. Alias, AlsoAccepts and Head change options_.back(), so they
 * must directly follow the option they are meant for.
 */
#include "OptionTable.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "engine/lattice/SimulationParameters.h"
#include "engine/system/SafeFileWriter.h"

namespace zorvi::cli {

namespace {

// The column the help texts start in.
constexpr std::size_t kHelpColumn = 25;

// The most threads a command may be asked to use.
constexpr std::int64_t kMaxThreads = 64;

// The colours clusters cycle through, 1 to kColours.
constexpr std::int64_t kColours = 126;

// The two bounds join the signed and unsigned 32-bit ranges, so a seed may be written in either
// form.
constexpr std::int64_t kSeedLowest = -2147483648LL;
constexpr std::int64_t kSeedHighest = 4294967295LL;

// A number for a reader: a power of ten from 10^7 up as 10^k, others in full.
std::string Readable(double v) {
    double power = 1e7;  // exact, as every power of ten up to 10^22 is
    // k and power move together: 1000000000 matches at k = 9 and gives "10^9", while 10000001
    // matches nothing and is written in full.
    for (int k = 7; k <= 18; ++k, power *= 10.0)
        if (v == power) return "10^" + std::to_string(k);
    char text[32];
    // Seventeen digits keep large bounds whole: 4294967295 prints as itself, where the default six
    // digits would give 4.29497e+09.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// "a or b", "a, b or c".
std::string Either(const std::vector<std::string>& words) {
    std::string s;
    for (std::size_t k = 0; k < words.size(); ++k) {
        // For three words, k = 1 puts ", " and k = 2, the last, puts " or ".
        if (k > 0) s += k + 1 == words.size() ? " or " : ", ";
        s += words[k];
    }
    return s;
}

std::string Replaced(std::string text, const std::string& what, const std::string& by) {
    // The search goes on behind the inserted text, so a replacement that contains what is not
    // replaced again. what must not be empty: an empty string matches at each position and the
    // loop would not end.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
    return text;
}

}  // namespace

std::int64_t OptionTable::ParseInteger(const std::string& s, const std::string& what,
                                       std::int64_t lo, std::int64_t hi) {
    // strtoll reads the longest number it can and leaves end at the first character it did not
    // use. Base 10 means "010" is ten, not eight.
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // The empty string needs its own test: end then points at the terminator, just as after a
    // fully read number. "12x" fails because end stops at the x.
    if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi)
        throw std::invalid_argument(what + " must be an integer from " + std::to_string(lo) +
                                    " to " + std::to_string(hi) + ", not '" + s + "'");
    return v;
}

double OptionTable::ParseReal(const std::string& s, const std::string& what) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // A number too large for a double, such as 1e999, comes back as infinity, so isfinite refuses
    // it along with a written "inf" or "nan"; errno is not needed.
    if (s.empty() || *end != '\0' || !std::isfinite(v))
        throw std::invalid_argument(what + " must be a number, not '" + s + "'");
    return v;
}

// The bounds pass through double, which is exact for integers up to 2^53 in magnitude.
std::string OptionTable::RangeText(std::int64_t lo, std::int64_t hi) {
    return Readable(static_cast<double>(lo)) + " to " + Readable(static_cast<double>(hi));
}

// Each kind of option is stored through here. An empty value marks a flag, and Take then passes
// nullptr to take; a kind whose closure reads the value must therefore give a non-empty one.
OptionTable& OptionTable::Add(const std::string& name, const std::string& value,
                              const std::string& range, const std::string& help,
                              std::function<void(const std::string&, const std::string*)> take) {
    Option o;
    o.names = {name};
    o.value = value;
    o.range = range;
    o.help = help;
    o.take = std::move(take);
    options_.push_back(std::move(o));
    return *this;
}

OptionTable& OptionTable::Flag(const std::string& name, const std::string& help, TakeFlag take) {
    return Add(name, "", "", help, [take](const std::string&, const std::string*) { take(); });
}

OptionTable& OptionTable::Integer(const std::string& name, const std::string& value,
                                  std::int64_t lo, std::int64_t hi, const std::string& help,
                                  TakeInteger take) {
    // lo and hi serve both the help and the check, so the two cannot drift apart. n is the name as
    // typed, so an error quotes an alias if that was used.
    return Add(name, value, RangeText(lo, hi), help,
               [take, lo, hi](const std::string& n, const std::string* v) {
                   take(ParseInteger(*v, n, lo, hi));
               });
}

OptionTable& OptionTable::Seed(const std::string& name, const std::string& help, TakeInteger take) {
    // The cast wraps modulo 2^32: -1 becomes 4294967295 and -2147483648 becomes 2147483648, while
    // values from 0 up stay as they are.
    return Integer(name, "S", kSeedLowest, kSeedHighest, help,
                   [take](std::int64_t v) { take(static_cast<std::uint32_t>(v)); });
}

OptionTable& OptionTable::Real(const std::string& name, const std::string& value,
                               const std::string& help, TakeReal take) {
    return Add(name, value, "", help,
               [take](const std::string& n, const std::string* v) { take(ParseReal(*v, n)); });
}

OptionTable& OptionTable::Probability(const std::string& name, const std::string& value,
                                      const std::string& help, TakeReal take) {
    return Add(name, value, "0 to 1", help, [take](const std::string& n, const std::string* v) {
        char* end = nullptr;
        const double p = std::strtod(v->c_str(), &end);
        // Written as a negated "inside" test because comparisons with NaN are false: "nan" fails
        // here, whereas p < 0 || p > 1 would let it through.
        if (v->empty() || *end != '\0' || !(p >= 0.0 && p <= 1.0))
            throw std::invalid_argument(n + " must be a number from 0 to 1, not '" + *v + "'");
        take(p);
    });
}

OptionTable& OptionTable::Positive(const std::string& name, const std::string& value, double most,
                                   const std::string& help, TakeReal take) {
    return Add(
        name, value, "above 0 and at most " + Readable(most), help,
        [take, most](const std::string& n, const std::string* v) {
            const double x = ParseReal(*v, n);
            // ParseReal has already refused NaN and infinities. 0 is refused here, while most
            // itself is accepted.
            if (!(x > 0.0 && x <= most))
                throw std::invalid_argument(n + " must be above 0 and at most " + Readable(most));
            take(x);
        });
}

OptionTable& OptionTable::Choice(const std::string& name, const std::vector<std::string>& choices,
                                 const std::string& help, TakeText take) {
    std::string shown;
    for (const std::string& c : choices) shown += (shown.empty() ? "" : "|") + c;
    // The closure does no check of its own. Take compares the value with the stored choices before
    // calling it, so the list has to be set on the entry just added.
    Add(name, shown, "", help, [take](const std::string&, const std::string* v) { take(*v); });
    options_.back().choices = choices;
    return *this;
}

OptionTable& OptionTable::File(const std::string& name, const std::string& value,
                               const std::string& help, TakeText take, bool standardOutput) {
    return Add(name, value, "", help,
               [take, standardOutput](const std::string& n, const std::string* v) {
                   if (v->empty()) throw std::invalid_argument(n + " needs a file name, not ''");
                   std::string reason;
                   // "-" skips the path check only when standardOutput is set; otherwise it is
                   // checked like any other file name.
                   if (!(standardOutput && *v == "-") && !SafeFileWriter::Check(*v, &reason))
                       throw std::invalid_argument("cannot write " + n + " " + *v + ": " + reason);
                   take(*v);
               });
}

OptionTable& OptionTable::Text(const std::string& name, const std::string& value,
                               const std::string& help, TakeText take) {
    return Add(name, value, "", help,
               [take](const std::string&, const std::string* v) { take(*v); });
}

OptionTable& OptionTable::Lattice(const std::string& help, std::function<void(LatticeKind)> take) {
    std::vector<std::string> names;
    for (const LatticeFacts& f : kLatticeFacts) names.push_back(f.name);
    // The result of the lookup is dereferenced untested, which relies on Take letting through only
    // names from kLatticeFacts. A word added with AlsoAccepts would get here too, so it must be
    // one the lookup knows.
    return Choice("--lattice", names, help,
                  [take](const std::string& v) { take(*LatticeKindNamed(v)); });
}

OptionTable& OptionTable::Mode(const std::string& help, std::function<void(Percolation)> take) {
    return Choice("--mode", {"bond", "site"}, help, [take](const std::string& v) {
        // Whatever is not "bond" counts as site, so a word added with AlsoAccepts would mean site.
        take(v == "bond" ? Percolation::Bond : Percolation::Site);
    });
}

OptionTable& OptionTable::Size(const std::string& help, TakeInteger take) {
    return Integer("--size", "N", kMinSize, kMaxSize, help, std::move(take));
}

OptionTable& OptionTable::NextColour(const std::string& help, TakeInteger take) {
    return Integer("--next-colour", "C", 1, kColours, help, std::move(take));
}

OptionTable& OptionTable::Threads(const std::string& help, TakeInteger take) {
    return Integer("--threads", "T", 1, kMaxThreads, help, std::move(take));
}

OptionTable& OptionTable::Boundary(const std::string& help, std::function<void(bool)> take) {
    return Choice("--boundary", {"open", "periodic"}, help,
                  [take](const std::string& v) { take(v == "periodic"); });
}

OptionTable& OptionTable::Alias(const std::string& name) {
    // Needs an option added before it, since back() of an empty vector is undefined. The new name
    // goes behind names[0], which stays the one Help shows.
    options_.back().names.push_back(name);
    return *this;
}

OptionTable& OptionTable::AlsoAccepts(const std::string& word) {
    options_.back().accepted.push_back(word);
    return *this;
}

OptionTable& OptionTable::Head(const std::string& head) {
    options_.back().head = head;
    return *this;
}

// The first match wins, so a name added twice to a table reaches only the earlier entry. The
// pointer leads into options_ and may dangle once another option is added.
const OptionTable::Option* OptionTable::Find(const std::string& name) const {
    for (const Option& o : options_)
        if (std::find(o.names.begin(), o.names.end(), name) != o.names.end()) return &o;
    return nullptr;
}

bool OptionTable::Take(const std::vector<std::string>& args, std::size_t& i) const {
    const std::string& name = args[i];
    const Option* o = Find(name);
    if (!o) return false;
    // A flag uses up just its own name, so i stays where it is.
    if (o->value.empty()) {
        o->take(name, nullptr);
        return true;
    }
    if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a value");
    // The next argument is the value whatever it looks like: in "--size --prob", "--prob" is read
    // as the size and refused there. name is bound to its element, so it still names the option
    // after i has moved.
    const std::string& value = args[++i];
    const auto among = [&value](const std::vector<std::string>& words) {
        return std::find(words.begin(), words.end(), value) != words.end();
    };
    // The extra accepted words pass the test but are left out of the message, which lists the
    // choices alone.
    if (!o->choices.empty() && !among(o->choices) && !among(o->accepted))
        throw std::invalid_argument(name + " must be " + Either(o->choices) + ", not '" + value +
                                    "'");
    o->take(name, &value);
    return true;
}

void OptionTable::Parse(const std::vector<std::string>& args, std::size_t first,
                        const std::vector<const OptionTable*>& tables) {
    for (std::size_t i = first; i < args.size(); ++i) {
        // any_of stops at the first table that takes the argument, so an earlier table wins over a
        // later one with the same name. i is shared by reference: Take's step onto a value carries
        // over into the loop, and when no table takes the argument i is unchanged and still points
        // at the unknown one.
        const bool taken = std::any_of(tables.begin(), tables.end(),
                                       [&](const OptionTable* t) { return t->Take(args, i); });
        if (!taken) throw std::invalid_argument("unknown option " + args[i]);
    }
}

std::string OptionTable::HelpEntry(const std::string& head, const std::string& text, int indent) {
    std::string s = std::string(static_cast<std::size_t>(indent), ' ') + head;
    // With indent 2, "--size N" fills 10 characters and gets 15 spaces to reach column 25. A head
    // that already reaches the column gets three spaces instead.
    s += s.size() < kHelpColumn ? std::string(kHelpColumn - s.size(), ' ') : "   ";
    for (std::size_t start = 0; start < text.size();) {
        // On the last line find returns npos, which min turns into the text's length; start then
        // passes the end and the loop stops. A final newline in text adds no blank line, and an
        // empty text leaves the head without a line end.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (start > 0) s += std::string(kHelpColumn, ' ');
        s.append(text, start, end - start).append("\n");
        start = end + 1;
    }
    return s;
}

std::string OptionTable::Help(int indent) const {
    std::string s;
    for (const Option& o : options_) {
        if (o.help.empty()) continue;
        const std::string head = !o.head.empty()   ? o.head
                                 : o.value.empty() ? o.names[0]
                                                   : o.names[0] + " " + o.value;
        // For a kind stored with no range, "{range}" is replaced by nothing.
        s += HelpEntry(head, Replaced(o.help, "{range}", o.range), indent);
    }
    return s;
}

}  // namespace zorvi::cli
