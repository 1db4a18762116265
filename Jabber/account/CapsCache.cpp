// The capabilities cache and the feature answer for a JID.
#include "CapsCache.h"
#include "ContactTable.h"
#include <windows.h>

namespace XmppCaps
{
// RegisterOwnCaps files every row of kCapsExtTable under this node, so looking up one of the own
// entries means passing the same text.
const char kOwnCapsNode[] = "http://zavpda.ru/caps";
const char kOwnVersion[] = "0.1.1.1";

// The size 35 stands both here and in the header's declaration, so a new row means changing both.
// Two rows share one description, so only the xmlns can serve as a key.
const Feature kDiscoFeatureTable[35] = {
    {"http://jabber.org/protocol/disco#info", "Supports Service Discovery info"},
    {"http://jabber.org/protocol/disco#items", "Supports Service Discovery items list"},
    {"http://jabber.org/protocol/caps", "Can inform about its Jabber capabilities"},
    {"http://jabber.org/protocol/si", "Supports stream initiation (for filetransfers for ex.)"},
    {"http://jabber.org/protocol/si/profile/file-transfer", "Supports stream initiation for file transfers"},
    {"http://jabber.org/protocol/bytestreams", "Supports file transfers via SOCKS5 Bytestreams"},
    {"http://jabber.org/protocol/ibb", "Supports file transfers via In-Band Bytestreams"},
    {"jabber:iq:oob", "Supports file transfers via Out-of-Band Bytestreams"},
    {"http://jabber.org/protocol/commands", "Supports execution of Ad-Hoc commands"},
    {"jabber:iq:register", "Supports in-band registration"},
    {"http://jabber.org/protocol/muc", "Supports multi-user chat"},
    {"http://jabber.org/protocol/chatstates", "Can report chat state in a chat session"},
    {"jabber:iq:last", "Can report information about the last activity of the user"},
    {"jabber:iq:version", "Can report own version information"},
    {"urn:xmpp:time", "Can report local time of the user"},
    {"urn:xmpp:ping", "Can send and receive ping requests"},
    {"jabber:x:data", "Supports data forms"},
    {"jabber:x:event",
     "Can request and respond to events relating to the delivery, display, and composition of messages"},
    {"vcard-temp", "Supports vCard"},
    {"jabber:iq:avatar", "Supports iq-based avatars"},
    {"http://jabber.org/protocol/xhtml-im", "Supports xHTML formatting of chat messages"},
    {"jabber:iq:agents", "Supports Jabber Browsing"},
    {"jabber:iq:browse", "Supports Jabber Browsing"},
    {"http://jabber.org/protocol/feature-neg", "Can negotiate options for specific features"},
    {"http://jabber.org/protocol/amp", "Can request advanced processing of message stanzas"},
    {"http://jabber.org/protocol/mood", "Can report information about user moods"},
    {"http://jabber.org/protocol/mood+notify", "Receives information about user moods"},
    {"http://jabber.org/protocol/pubsub", "Supports generic publish-subscribe functionality"},
    {"http://miranda-im.org/caps/secureim", "Supports SecureIM plugin for Miranda IM"},
    {"jabber:iq:privacy", "Can block communications from particular other users using Privacy lists"},
    {"urn:xmpp:receipts", "Supports Message Receipts"},
    {"http://jabber.org/protocol/tune", "Can report information about the music to which a user is listening"},
    {"http://jabber.org/protocol/tune+notify", "Receives information about the music to which a user is listening"},
    {"jabber:iq:private", "Supports private XML Storage (for bookmakrs and other)"},
    {"http://www.xmpp.org/extensions/xep-0224.html#ns", "Supports attention requests ('nudge')"},
};

// The row with the null name ends the loop in RegisterOwnCaps and has to stay last. The tune mask
// needs the upper half of the 64 bits: 0x100000000 reaches Set as low 0 and high 1.
const OwnCaps kCapsExtTable[6] = {
    {"secureim", 0x10000000ull}, {"cmds", 0x100ull},         {"mood", 0x4000000ull},
    {"tune", 0x100000000ull},    {kOwnVersion, 0x6467FCFDull}, {nullptr, 0},
};
}

using namespace XmppCaps;

namespace
{
// Wraps GetTickCount in a plain function so that its address fits the type of s_tick. The count
// returns to 0 after about 49.7 days, so times taken from it are compared by unsigned difference.
uint32_t SystemTick()
{
    return GetTickCount();
}

struct KnownClient
{
    const wchar_t* name;
    uint64_t mask;
};
// Masks for clients that tell their name and version but no caps node. JidFeatures copies a row
// into the cache the first time it meets such a client. Bit 63 has to stay clear, or Known would
// take the mask for a special value.
const KnownClient kKnownClients[] = {
    {L"Bombus", 0x1000000000073158ull},
    {L"BombusMod", 0x1000000000073158ull},
    {L"neos", 0x1000000000023080ull},
    {L"sim", 0x1000000000022080ull},
};

// Ten seconds, used both for the age of a pending cache entry and for the two query times of a
// resource.
const uint32_t kPendingMs = 10000;
// As a query time this means answered or given up, so the waiting branches in JidFeatures are
// skipped.
const uint32_t kDone = 0xFFFFFFFFu;
}

uint32_t (*CCapsCache::s_tick)() = SystemTick;

// Finds or creates the node, then the version below it, and overwrites the value. A repeated pair
// therefore updates its entry and adds no second one. An exception, such as a failed allocation,
// becomes 0.
int CCapsCache::Set(const CZavString& node, const CZavString& version, uint32_t low, uint32_t high, uint32_t extra)
{
    // Held to the end because n and v point into vectors that another insert could move.
    CZavLock lock(m_lock);
    try
    {
        Node* n = nullptr;
        for (Node& each : m_nodes)
            if (each.name == node)
            {
                n = &each;
                break;
            }
        if (!n)
        {
            // Inserting at the front shifts the other nodes, so n is taken from front()
            // afterwards. If adding the version then fails, the node stays without versions and
            // Lookup answers kUnknown for it.
            m_nodes.insert(m_nodes.begin(), Node{node, {}});
            n = &m_nodes.front();
        }
        Version* v = nullptr;
        for (Version& each : n->versions)
            if (each.name == version)
            {
                v = &each;
                break;
            }
        if (!v)
        {
            n->versions.insert(n->versions.begin(), Version{version, kUnknown, kDone, 0});
            v = &n->versions.front();
        }
        // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
        v->value = (static_cast<uint64_t>(high) << 32) | low;
        v->extra = extra;
        // Storing kPending starts the ten-second clock, and storing it again restarts it. Other
        // values have no clock.
        v->pendingSince = v->value == kPending ? s_tick() : 0;
        return 1;
    }
    catch (...)
    {
        return 0;
    }
}

// Finds the mask of a pair and also ages it, so a lookup can change the entry.
uint64_t CCapsCache::Lookup(const CZavString& node, const CZavString& version)
{
    CZavLock lock(m_lock);
    for (Node& n : m_nodes)
        if (n.name == node)
        {
            for (Version& v : n.versions)
                if (v.name == version)
                {
                    // The unsigned difference holds across the wrap: from 0xFFFFFF00 to 0x100 is
                    // 512 ms. At exactly 10000 ms the entry is still pending. Once turned into
                    // kTimedOut it stays so until Set replaces it or Clear drops it.
                    if (v.value == kPending && s_tick() - v.pendingSince > kPendingMs)
                    {
                        v.value = kTimedOut;
                        v.pendingSince = 0;
                    }
                    return v.value;
                }
            // Set keeps one node per name, so no later node can hold the version.
            return kUnknown;
        }
    return kUnknown;
}

// Can be repeated, since Set overwrites. Clear drops these rows as well, so they have to be
// registered again after it.
void CCapsCache::RegisterOwnCaps()
{
    CZavString node(kOwnCapsNode, 65001);
    for (const OwnCaps* row = kCapsExtTable; row->name; ++row)
        Set(node, CZavString(row->name, 65001), static_cast<uint32_t>(row->mask), static_cast<uint32_t>(row->mask >> 32),
            kDone);
}

void CCapsCache::Clear()
{
    CZavLock lock(m_lock);
    m_nodes.clear();
}

// Tries three sources in order: the caps node with its extensions, the client name with its
// version, then the resource's own query results. The result may be a special value, so test it
// with Known before testing feature bits.
uint64_t JidFeatures(CContactTable& table, CCapsCache& cache, const CZavString& jidIn, bool complete)
{
    CZavString jid(jidIn.GetLength() > 511 ? jidIn.Substring(0, 511) : jidIn);
    // A bare JID is completed with the contact's best resource. Without one it stays bare and the
    // contact's bare record is used below.
    if (complete && XmppJid::ResourceSlash(jid) < 0)
    {
        CZavString best = table.GetBestResource(jid);
        if (best.GetLength())
        {
            jid += CZavString(L"/") + best;
            if (jid.GetLength() > 511)
                jid = jid.Substring(0, 511);
        }
    }
    // Held to the end because c and r point into the table's records. Get takes the same lock
    // again on this thread, so it must be re-entrant. The cache's lock is taken inside this one,
    // so code holding that one must not wait for the table.
    CZavLock lock(table.Lock());
    // Kind 8 matches the full JID, so such a record goes before the roster contact.
    CXmppContact* c = table.Get(8, jid);
    if (!c)
        c = table.Get(0, jid);
    if (!c)
        return kUnknown;
    CXmppResource* r = nullptr;
    if (XmppJid::ResourceSlash(jid) < 0)
        r = &c->bare;
    else
    {
        CZavString name = XmppJid::Resource(jid);
        if (name.GetLength() == 0)
            return kUnknown;
        for (CXmppResource& each : c->resources)
            if (each.name == name)
            {
                r = &each;
                break;
            }
    }
    if (!r)
        return kUnknown;
    if (r->capsNode.GetLength() && r->capsVersion.GetLength())
    {
        uint64_t value = cache.Lookup(r->capsNode, r->capsVersion);
        bool pending = false;
        uint64_t start = 0;
        if (value == kTimedOut)
        {
            // The caps query timed out, but a feature query was made for this resource, so what
            // was learned stands as the answer. Otherwise the extensions are still tried.
            if (r->featureQueryTime != 0)
                return r->learnedFeatures;
            value = kUnknown;
        }
        if (value == kPending)
            pending = true;
        else if (Known(value))
            start = value;
        // Extensions, space-separated.
        CZavString ext = r->capsExtensions;
        int n = ext.GetLength();
        int from = 0;
        // Runs one step past the last unit so that the last word is closed too. For "cmds mood"
        // the words end at i = 4 and i = 9. Two spaces in a row give i == from and no lookup.
        for (int i = 0; i <= n; ++i)
        {
            if (i < n && ext.Data()[i] != ' ')
                continue;
            if (i > from)
            {
                uint64_t v = cache.Lookup(r->capsNode, ext.Substring(from, i - from));
                if (v == kPending)
                    pending = true;
                else if (Known(v))
                    start |= v;
            }
            from = i + 1;
        }
        // One pending part makes the whole answer pending, because a partial mask would look
        // final. Unknown parts add nothing, so without any known part the result is the learned
        // mask, possibly 0.
        return pending ? kPending : (start | r->learnedFeatures);
    }
    bool hasName = r->clientName.GetLength() != 0;
    bool hasVersion = r->clientVersion.GetLength() != 0;
    if (hasName && hasVersion)
    {
        uint64_t value = cache.Lookup(r->clientName, r->clientVersion);
        if (value == kUnknown)
            for (const KnownClient& k : kKnownClients)
                if (r->clientName == CZavString(k.name))
                {
                    cache.Set(r->clientName, r->clientVersion, static_cast<uint32_t>(k.mask),
                              static_cast<uint32_t>(k.mask >> 32), kDone);
                    value = k.mask;
                    break;
                }
        // Special values go back unchanged, since adding feature bits would turn them into values
        // no caller could recognise.
        return Known(value) ? (value | r->learnedFeatures) : value;
    }
    // With half of the pair there is nothing to look up; 0 is a known mask without features.
    if (hasName || hasVersion)
        return 0;
    uint32_t now = CCapsCache::s_tick();
    // While the caps query is young the answer is pending. Once it is too old, kDone is stored and
    // this and later calls go on to the feature query. Here exactly 10000 ms already counts as too
    // old.
    if (r->capsQueryTime != 0 && r->capsQueryTime != kDone)
    {
        if (now - r->capsQueryTime < kPendingMs)
            return kPending;
        r->capsQueryTime = kDone;
    }
    if (r->featureQueryTime == 0)
        return 0;
    if (r->featureQueryTime == kDone)
        return r->discoveredFeatures | r->learnedFeatures;
    if (now - r->featureQueryTime < kPendingMs)
        return kPending;
    // Storing kDone sends later calls to the branch that returns the stored masks, without another
    // wait.
    r->featureQueryTime = kDone;
    return 0;
}
