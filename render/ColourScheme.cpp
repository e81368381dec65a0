#include "ColourScheme.h"

#include <ctime>
#include <mutex>

namespace zorvi {

const Rgb ColourScheme::kSeven[7] = {
    {0, 0, 0}, {0, 0, 192}, {0, 192, 0}, {192, 0, 0}, {0, 192, 192}, {192, 0, 192}, {192, 192, 0},
};

const Rgb ColourScheme::kFifteen[15] = {
    {0, 0, 0},     {0, 0, 255},   {0, 255, 0},   {255, 0, 0},     {0, 255, 255},
    {255, 0, 255}, {255, 255, 0}, {0, 0, 128},   {0, 128, 0},     {128, 0, 0},
    {128, 128, 0}, {128, 0, 128}, {0, 128, 128}, {255, 128, 255}, {128, 255, 255},
};

namespace {

// The colour generator: a rand()-like linear congruential sequence of its own (the classic
// C library recurrence, 15-bit outputs), never the simulation's generator.
struct ColourRandom {
    std::mutex lock;
    bool seeded = false;
    std::uint32_t state = 1;
};

ColourRandom& Generator() {
    static ColourRandom g;
    return g;
}

}  // namespace

void ColourScheme::SeedRandom(std::uint32_t seed) {
    ColourRandom& g = Generator();
    std::lock_guard<std::mutex> hold(g.lock);
    g.state = seed;
    g.seeded = true;
}

int ColourScheme::NextRandom() {
    ColourRandom& g = Generator();
    std::lock_guard<std::mutex> hold(g.lock);
    if (!g.seeded) {
        g.state = static_cast<std::uint32_t>(std::time(nullptr));
        g.seeded = true;
    }
    g.state = g.state * 214013u + 2531011u;
    return static_cast<int>((g.state >> 16) & 0x7FFFu);
}

Rgb ColourScheme::RandomColour() {
    const int r = NextRandom() % 192 + 32;
    const int g = NextRandom() % 256;
    const int b = NextRandom() % 192 + 32;
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b)};
}

int ColourScheme::Count() const {
    switch (mode_) {
        case ColourMode::Seven:
            return 7;
        case ColourMode::Fifteen:
            return 15;
        case ColourMode::Random:
            return 128;
        case ColourMode::Monochrome:
        case ColourMode::OneRandom:
            break;
    }
    return 1;
}

int ColourScheme::Index(std::int8_t L) const {
    switch (mode_) {
        case ColourMode::Seven:
            return L % 7;
        case ColourMode::Fifteen:
            return L % 15;
        case ColourMode::Random:
            return L % 128;
        case ColourMode::Monochrome:
        case ColourMode::OneRandom:
            break;
    }
    return 0;
}

Rgb ColourScheme::Colour(int i) const {
    switch (mode_) {
        case ColourMode::Monochrome:
            return kBlack;
        case ColourMode::Seven:
            return (i >= 0 && i < 7) ? kSeven[i] : kBlack;
        case ColourMode::Fifteen:
            return (i >= 0 && i < 15) ? kFifteen[i] : kBlack;
        case ColourMode::Random:
        case ColourMode::OneRandom:
            break;
    }
    return RandomColour();
}

std::vector<Rgb> ColourScheme::PassColours() const {
    std::vector<Rgb> colours;
    const int n = Count();
    colours.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) colours.push_back(Colour(i));
    return colours;
}

}  // namespace zorvi
