#include <gtest/gtest.h>

#include "engine/lattice/SimulationParameters.h"
#include "engine/system/MemorySettingsStore.h"

using namespace zorvi;

TEST(ProfileSetting, FreshStoreGivesTheDefaultsAndWritesNothing) {
    MemorySettingsStore store;
    SimulationParameters p;
    p.Load(store);
    EXPECT_EQ(p.N(), 25);
    EXPECT_EQ(p.Mode.Int(), 1);
    EXPECT_EQ(p.P(), 0.5);
    EXPECT_EQ(p.Prob.text, "0.500000");
    EXPECT_EQ(p.Kind(), 0);
    EXPECT_TRUE(store.WriteLog().empty());
}

TEST(ProfileSetting, RealsPersistToSixDecimalsAndUnchangedValuesAreNotWritten) {
    MemorySettingsStore store;
    SimulationParameters p;
    p.Load(store);
    EXPECT_TRUE(p.Prob.SetReal(&store, 0.1234567));
    EXPECT_EQ(p.P(), 0.1234567);
    EXPECT_EQ(store.Values().at("Prob"), "0.123457");
    EXPECT_FALSE(p.Prob.SetReal(&store, 0.1234567));
    EXPECT_EQ(store.WriteLog().size(), 1u);
    SimulationParameters next;
    next.Load(store);
    EXPECT_EQ(next.P(), 0.123457);
}

TEST(ProfileSetting, StoredTextIsReadUpToTheFirstCharacterThatIsNoNumber) {
    for (auto [text, value] : std::vector<std::pair<const char*, double>>{
             {"  0.25abc", 0.25}, {"abc", 0.0}, {"1e-1", 0.1}, {"", 0.0}}) {
        MemorySettingsStore store;
        store.WriteString("Prob", text);
        SimulationParameters p;
        p.Load(store);
        EXPECT_EQ(p.P(), value) << text;
    }
}

TEST(ProfileSetting, ValuesARunCannotUseFallBackToDefaults) {
    MemorySettingsStore store;
    store.WriteInt("Size", 0);
    store.WriteInt("Mode", 7);
    store.WriteInt("LatticeType", -1);
    store.WriteString("Prob", "nan");
    SimulationParameters p;
    p.Load(store);
    EXPECT_EQ(p.N(), 25);
    EXPECT_EQ(p.Mode.Int(), 1);
    EXPECT_EQ(p.Kind(), 0);
    EXPECT_EQ(p.P(), 0.5);
    store.WriteInt("Size", 10000);
    p.Load(store);
    EXPECT_EQ(p.N(), 10000);
    // A probability must be finite and within [0, 1]; the bounds themselves are kept.
    for (auto [text, value] : std::vector<std::pair<const char*, double>>{{"inf", 0.5},
                                                                          {"-inf", 0.5},
                                                                          {"-0.1", 0.5},
                                                                          {"1.5", 0.5},
                                                                          {"7", 0.5},
                                                                          {"0", 0.0},
                                                                          {"1", 1.0}}) {
        store.WriteString("Prob", text);
        p.Load(store);
        EXPECT_EQ(p.P(), value) << text;
    }
}

// Bond or site is stored as "Mode" (1 bond, anything else site) and shown as the radio order of
// Percolation (0 bond, 1 site): the two numberings meet only in the conversion.
TEST(ProfileSetting, PercolationIsStoredAsModeOneForBonds) {
    MemorySettingsStore store;
    SimulationParameters p;
    p.Load(store);
    EXPECT_EQ(p.Elements(), Percolation::Bond);
    p.SetElements(Percolation::Site);
    EXPECT_EQ(p.Mode.Int(), 0);
    EXPECT_FALSE(p.IsBond());
    p.SetElements(Percolation::Bond);
    EXPECT_EQ(p.Mode.Int(), 1);
    for (const std::int32_t stored : {0, 2, -1, 7})
        EXPECT_EQ(PercolationFromStored(stored), Percolation::Site);
    EXPECT_EQ(static_cast<int>(Percolation::Bond), 0);
    EXPECT_EQ(static_cast<int>(Percolation::Site), 1);
}
