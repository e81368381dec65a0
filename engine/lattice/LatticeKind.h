#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/system/UiText.h"

namespace zorvi {

// The four lattices, numbered as LatticeType stores them and as the settings' radio groups
// count them.
enum LatticeKind : std::int32_t {
    kSquare = 0,
    kCarpet = 1,
    kTriangular = 2,
    kHoneycomb = 3,
};

inline constexpr std::array<LatticeKind, 4> kLatticeKinds{kSquare, kCarpet, kTriangular,
                                                          kHoneycomb};

// A count that grows with the lattice size: perN x N + plus.
struct SizeTerm {
    std::int32_t perN;
    std::int32_t plus;
    constexpr std::int64_t At(std::int64_t n) const { return perN * n + plus; }
};

// Everything the program states about one lattice, so that no other place spells it again.
struct LatticeFacts {
    LatticeKind kind;
    // The lattice whose rows, points, faces and grid it has: the carpet is the square lattice
    // with holes, every other kind is its own.
    LatticeKind shape;
    const char* name;   // in parameter listings and on the command line: "square"
    const char* label;  // the settings' radio button and the statistics window's list
    const char* infoText;  // the status bar's summary: "三角格子" where the button says "3角格子"
    // The parameter bar's radio button. The carpet has none: while the document is a carpet,
    // the square button stands for it.
    const char* barLabel;
    const char* caption;  // the printed page's caption, in English
    // Rows y = 0..N of rowWidth points; per row rowWidth - 1 horizontal bonds, and between two
    // rows crossPerRow bond records.
    SizeTerm rowWidth;
    SizeTerm crossPerRow;
};

inline constexpr std::array<LatticeFacts, 4> kLatticeFacts{{
    {kSquare,
     kSquare,
     "square",
     ZORVI_TEXT("engine", "正方格子"),
     ZORVI_TEXT("engine", "正方格子"),
     ZORVI_TEXT("engine", "正方"),
     "Square lattice",
     {1, 1},
     {1, 1}},
    {kCarpet,
     kSquare,
     "carpet",
     ZORVI_TEXT("engine", "シェルピンスキーカーペット格子"),
     ZORVI_TEXT("engine", "シェルピンスキーカーペット格子"),
     nullptr,
     "Sierpinski carpet lattice",
     {1, 1},
     {1, 1}},
    {kTriangular,
     kTriangular,
     "triangular",
     ZORVI_TEXT("engine", "3角格子"),
     ZORVI_TEXT("engine", "三角格子"),
     ZORVI_TEXT("engine", "3角"),
     "triangular lattice",
     {1, 1},
     {2, 1}},
    {kHoneycomb,
     kHoneycomb,
     "honeycomb",
     ZORVI_TEXT("engine", "6角格子"),
     ZORVI_TEXT("engine", "六角格子"),
     ZORVI_TEXT("engine", "6角"),
     "Honeycomb lattice",
     {2, 2},
     {1, 1}},
}};

constexpr bool IsLatticeKind(std::int64_t k) {
    return k >= kSquare && k <= kHoneycomb;
}

// The facts of a kind; nullptr for a number that is no lattice.
constexpr const LatticeFacts* FindFacts(std::int64_t k) {
    return IsLatticeKind(k) ? &kLatticeFacts[static_cast<std::size_t>(k)] : nullptr;
}

// The facts of a kind that is one of the four.
constexpr const LatticeFacts& FactsOf(LatticeKind kind) {
    return kLatticeFacts[static_cast<std::size_t>(kind)];
}

// The lattice whose rows a kind has; any number that is no lattice is taken as the square.
constexpr LatticeKind ShapeOf(std::int64_t k) {
    const LatticeFacts* f = FindFacts(k);
    return f ? f->shape : kSquare;
}

// The kind with this name ("square", "carpet", "triangular", "honeycomb").
constexpr std::optional<LatticeKind> LatticeKindNamed(std::string_view name) {
    for (const LatticeFacts& f : kLatticeFacts)
        if (name == f.name) return f.kind;
    return std::nullopt;
}

// The name of a kind, "unknown" for a number that is no lattice.
constexpr const char* LatticeName(std::int64_t k) {
    const LatticeFacts* f = FindFacts(k);
    return f ? f->name : "unknown";
}

}  // namespace zorvi
