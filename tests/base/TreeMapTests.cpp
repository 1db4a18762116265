// CTreeMap against std::map with the red-black invariants checked throughout.
#include <gtest/gtest.h>
#include <map>
#include <random>
#include "TreeMap.h"

namespace
{
void ExpectSame(const CIdMap& tree, const std::map<unsigned, unsigned>& ref)
{
    ASSERT_GT(tree.CheckInvariants(), 0);
    ASSERT_EQ(ref.size(), tree.GetCount());
    CIdMap::Iterator it(tree);
    auto r = ref.begin();
    for (CIdEntry* e = it.First(0); e; e = it.Next(1), ++r)
    {
        ASSERT_NE(ref.end(), r);
        ASSERT_EQ(r->first, e->key);
        ASSERT_EQ(r->second, e->value);
    }
    ASSERT_EQ(ref.end(), r);
    // And backwards.
    auto rr = ref.rbegin();
    for (CIdEntry* e = it.First(1); e; e = it.Next(0), ++rr)
        ASSERT_EQ(rr->first, e->key);
    ASSERT_EQ(ref.rend(), rr);
}
}

TEST(TreeMap, AscendingInsertEraseEvens)
{
    CIdMap tree;
    std::map<unsigned, unsigned> ref;
    for (unsigned k = 1; k <= 1000; ++k)
    {
        EXPECT_EQ(1, tree.Insert({k, k * 2}));
        ref[k] = k * 2;
    }
    ExpectSame(tree, ref);
    for (unsigned k = 2; k <= 1000; k += 2)
    {
        EXPECT_EQ(1, tree.Erase({k, 0}));
        ref.erase(k);
    }
    EXPECT_EQ(500u, tree.GetCount());
    ExpectSame(tree, ref);
}

TEST(TreeMap, DuplicatesAbsentKeysAndEmpty)
{
    CIdMap tree;
    EXPECT_EQ(1, tree.Erase({5, 0}));
    CIdMap::Iterator it(tree);
    EXPECT_EQ(nullptr, it.First(0));
    EXPECT_EQ(nullptr, tree.Find({1, 0}));
    tree.Insert({7, 70});
    EXPECT_EQ(1, tree.Insert({7, 99}));
    EXPECT_EQ(1u, tree.GetCount());
    EXPECT_EQ(70u, tree.Find({7, 0})->value);
    EXPECT_EQ(1, tree.Erase({8, 0}));
    EXPECT_EQ(1u, tree.GetCount());
    tree.Clear();
    EXPECT_EQ(0u, tree.GetCount());
    EXPECT_EQ(nullptr, it.First(1));
}

TEST(TreeMap, GroupsBeforeContacts)
{
    CIdMap tree;
    for (unsigned k : {0x80000002u, 2u, 0x80000001u, 3u, 1u})
        tree.Insert({k, 0});
    std::vector<unsigned> order;
    CIdMap::Iterator it(tree);
    for (CIdEntry* e = it.First(0); e; e = it.Next(1))
        order.push_back(e->key);
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 0x80000001u, 0x80000002u}), order);
}

TEST(TreeMap, RandomisedAgainstStdMap)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 4; ++round)
    {
        CIdMap tree;
        std::map<unsigned, unsigned> ref;
        unsigned range = round == 0 ? 16 : (round == 1 ? 200 : 5000);
        for (int step = 0; step < 6000; ++step)
        {
            unsigned k = rng() % range;
            if (rng() % 3)
            {
                tree.Insert({k, static_cast<unsigned>(step)});
                ref.emplace(k, static_cast<unsigned>(step));
            }
            else
            {
                tree.Erase({k, 0});
                ref.erase(k);
            }
            if (step % 500 == 0)
                ExpectSame(tree, ref);
            CIdEntry* found = tree.Find({k, 0});
            ASSERT_EQ(ref.count(k) != 0, found != nullptr);
        }
        ExpectSame(tree, ref);
        // Erase down to nothing, checking as it shrinks.
        while (!ref.empty())
        {
            auto victim = ref.begin();
            std::advance(victim, rng() % ref.size());
            tree.Erase({victim->first, 0});
            ref.erase(victim);
            if (ref.size() % 97 == 0)
                ExpectSame(tree, ref);
        }
        EXPECT_EQ(0u, tree.GetCount());
        EXPECT_EQ(1, tree.CheckInvariants());
        // Clear on a populated tree leaves nothing.
        for (unsigned k = 0; k < 100; ++k)
            tree.Insert({100 - k, 0});
        tree.Clear();
        EXPECT_EQ(0u, tree.GetCount());
    }
}
