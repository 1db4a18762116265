// CTreeMap against std::map, and CZavString UTF-8 decoding against a bare MultiByteToWideChar loop.
#include <map>
#include <random>
#include <string>
#include <vector>
#include "Bench.h"
#include "TreeMap.h"
#include "ZavString.h"

// Runs insert, find and erase over the same 200000 keys on CIdMap and std::map, then 200000 UTF-8
// conversions through CZavString and MultiByteToWideChar. Results go into a volatile sink, so the
// compiler can't drop the measured loops. The find and erase parts share one filled pair of
// containers, so erase has to come last.
int main()
{
    std::mt19937 rng(7);
    // The fixed seed gives the same keys on each run. Keys may repeat (about five equal pairs are
    // expected in 200000 draws of 32 bits).
    std::vector<unsigned> keys(200000);
    for (auto& k : keys)
        k = rng();
    volatile unsigned sink = 0;

    double treeInsert = Bench::Best(3, [&] {
        CIdMap t;
        for (unsigned k : keys)
            t.Insert({k, k});
        sink = sink + t.GetCount();
    });
    double mapInsert = Bench::Best(3, [&] {
        std::map<unsigned, unsigned> m;
        for (unsigned k : keys)
            m.emplace(k, k);
        sink = sink + static_cast<unsigned>(m.size());
    });
    Bench::Report("CTreeMap insert 200k", treeInsert, "std::map", mapInsert);

    CIdMap tree;
    std::map<unsigned, unsigned> map;
    for (unsigned k : keys)
        tree.Insert({k, k}), map.emplace(k, k);
    double treeFind = Bench::Best(3, [&] {
        for (unsigned k : keys)
            sink = sink + (tree.Find({k, 0}) != nullptr);
    });
    double mapFind = Bench::Best(3, [&] {
        for (unsigned k : keys)
            sink = sink + static_cast<unsigned>(map.count(k));
    });
    Bench::Report("CTreeMap find 200k", treeFind, "std::map", mapFind);

    // One round, because the erasing empties the tree: a second would time lookups in an empty
    // one.
    double treeErase = Bench::Best(1, [&] {
        for (unsigned k : keys)
            tree.Erase({k, 0});
    });
    double mapErase = Bench::Best(1, [&] {
        for (unsigned k : keys)
            map.erase(k);
    });
    Bench::Report("CTreeMap erase 200k", treeErase, "std::map", mapErase);

    // A 64-byte mixed Latin/Cyrillic UTF-8 text, as on the wire.
    std::string text;
    // Each pass adds 19 bytes, so the text stops at 76 bytes, which decode to 52 UTF-16 units.
    while (text.size() < 64)
        text += "Hello \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ";
    const int n = 200000;
    double ours = Bench::Best(3, [&] {
        for (int i = 0; i < n; ++i)
        {
            CZavString s(text.data(), static_cast<int>(text.size()), 65001u);
            sink = sink + s.GetLength();
        }
    });
    double bare = Bench::Best(3, [&] {
        wchar_t out[128];
        for (int i = 0; i < n; ++i)
            sink = sink + MultiByteToWideChar(65001, 0, text.data(), static_cast<int>(text.size()), out, 128);
    });
    Bench::Report("CZavString from UTF-8 x200k", ours, "MultiByteToWideChar", bare);
    return 0;
}
