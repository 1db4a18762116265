// One-way packet classes: a received class packs nothing, a sent class recognises no frame.
#include <memory>
#include "AuthPackets.h"
#include "BuddyPackets.h"
#include "Capabilities.h"
#include "CloseChannel.h"
#include "LocationPackets.h"
#include "LoginChannel.h"
#include "MessagePackets.h"
#include "MetaPackets.h"
#include "OscarTestUtil.h"
#include "RatePackets.h"
#include "ServicePackets.h"
#include "SsiPackets.h"
#include "UvoAccount.h"
#include "UvoSearchRequest.h"

// Calls Pack, GetPackedSize and Unpack through CFlapPacket pointers to hold packet classes to one
// direction. The first test expects size 0 and an untouched output buffer from received classes
// that were just constructed. The second packs each sent class in its list and feeds the frame
// back to the same object, which must answer 0. Both loops take their length from the array with
// sizeof, so a new class is covered by adding a row.
TEST(Direction, ReceivedClassesPackNothing)
{
    std::unique_ptr<CFlapPacket> received[] = {
        std::unique_ptr<CFlapPacket>(new CServerClosePacket),
        std::unique_ptr<CFlapPacket>(new CServerHelloPacket),
        std::unique_ptr<CFlapPacket>(new CAuthKeyPacket),
        std::unique_ptr<CFlapPacket>(new CLoginReplyPacket),
        std::unique_ptr<CFlapPacket>(new CServerFamiliesPacket),
        std::unique_ptr<CFlapPacket>(new CFamilyVersionsReplyPacket),
        std::unique_ptr<CFlapPacket>(new CRateClassesPacket),
        std::unique_ptr<CFlapPacket>(new COwnInfoPacket),
        std::unique_ptr<CFlapPacket>(new CUserStatusPacket),
        std::unique_ptr<CFlapPacket>(new CAuthRequestPacket),
        std::unique_ptr<CFlapPacket>(new CAuthReplyPacket),
        std::unique_ptr<CFlapPacket>(new CSsiResultPacket),
        std::unique_ptr<CFlapPacket>(new CSsiRosterPacket),
        std::unique_ptr<CFlapPacket>(new CMetaReplyPacket),
        std::unique_ptr<CFlapPacket>(new CMetaInfoReplyPacket),
        std::unique_ptr<CFlapPacket>(new CMetaBasicInfoPacket),
        std::unique_ptr<CFlapPacket>(new CMetaWorkInfoPacket),
        std::unique_ptr<CFlapPacket>(new CMetaMoreInfoPacket),
        std::unique_ptr<CFlapPacket>(new CMetaAboutPacket),
        std::unique_ptr<CFlapPacket>(new CMetaInterestsPacket),
        std::unique_ptr<CFlapPacket>(new COfflineMessagePacket),
        std::unique_ptr<CFlapPacket>(new CMetaSearchResultPacket),
        std::unique_ptr<CFlapPacket>(new CReceivedMessagePacket),
        std::unique_ptr<CFlapPacket>(new CClientResponsePacket),
    };
    for (size_t i = 0; i < sizeof(received) / sizeof(received[0]); ++i)
    {
        // 0xEE fills the buffer so that even a single written zero would show. Each class gets a
        // new buffer.
        Bytes buffer(32, 0xEE);
        EXPECT_EQ(0u, received[i]->Pack(buffer.data())) << "class " << i;
        EXPECT_EQ(0u, received[i]->GetPackedSize()) << "class " << i;
        EXPECT_EQ(Bytes(32, 0xEE), buffer) << "class " << i;
    }
}

TEST(Direction, SentClassesRecogniseNoFrame)
{
    CCapabilityTable table;
    CUvoAccount account;
    account.m_settings.m_accountName = CZavString(L"123456789");
    CUvoSearchRequest search;
    CTlvChain chain;
    // One item serves both packets that take a chain, CSsiAddItemPacket and CMetaSetInfoPacket.
    chain.Add(CTlv(0x0131, static_cast<uint16_t>(7)));
    CLoginReplyPacket reply;
    Bytes replyFrame = Snac(0x17, 0x03, Wr().Tlv(6, B("01 02 03")).v);
    // CBosLoginPacket is built from reply further down, so reply has to be filled first; this
    // frame carries only TLV 6.
    reply.Unpack(replyFrame.data(), static_cast<int>(replyFrame.size()));
    // This object and classes are passed on as constructed, with nothing unpacked into them.
    CAuthKeyPacket key;
    CRateClassesPacket classes;
    uint8_t digest[16] = {};
    CFamilyVersionsPacket versions(1, 2);
    // The family has to be added before the array is built, because the packet there is a copy of
    // versions; a later addition would not reach it.
    versions.AddFamily(CFamilyVersion{1, 4});
    // Locals are destroyed in reverse order, so the packets in this array go before account,
    // table, search, reply and the other objects they were built from. New inputs belong above the
    // array as well.
    std::unique_ptr<CFlapPacket> sent[] = {
        std::unique_ptr<CFlapPacket>(new CAuthKeyRequestPacket(1, 2, CZavString(L"12345"))),
        std::unique_ptr<CFlapPacket>(new CMd5LoginPacket(1, 2, CZavString(L"12345"), key, digest)),
        std::unique_ptr<CFlapPacket>(new CBosLoginPacket(1, reply)),
        std::unique_ptr<CFlapPacket>(new CRateRequestPacket(1, 2)),
        std::unique_ptr<CFlapPacket>(new CRateAckPacket(classes, 1)),
        std::unique_ptr<CFlapPacket>(new CFamilyVersionsPacket(versions)),
        std::unique_ptr<CFlapPacket>(new CClientReadyPacket(1, 2)),
        std::unique_ptr<CFlapPacket>(new CSetStatusPacket(1, 2, 0x1000, 0x0100, true)),
        std::unique_ptr<CFlapPacket>(new CSetCapabilitiesPacket(1, 2, 1, 1)),
        std::unique_ptr<CFlapPacket>(new CMessageParamsPacket(1, 2, 1, 11, 8000, 999, 999, 0)),
        std::unique_ptr<CFlapPacket>(new CSendAuthRequestPacket(1, 2, CZavString(L"42"), CZavString(L"hi"))),
        std::unique_ptr<CFlapPacket>(new CSendAuthReplyPacket(1, 2, CZavString(L"42"), 1)),
        std::unique_ptr<CFlapPacket>(new CSsiAddItemPacket(1, 2, CZavString(L"42"), 1, 2, 0, chain)),
        std::unique_ptr<CFlapPacket>(new CMetaRequestPacket(1, 2, 10, 1000, 0x003C, 3)),
        std::unique_ptr<CFlapPacket>(new CMetaSearchByUinPacket(1, 2, 1000, 3, 1000000)),
        std::unique_ptr<CFlapPacket>(new CMetaSearchByDetailsPacket(1, 2, 1000, 3, &search)),
        std::unique_ptr<CFlapPacket>(new CMetaSetInfoPacket(1, 2, 1000, 3, chain)),
        std::unique_ptr<CFlapPacket>(new CChannel1MessagePacket(1, 6, 1, 2, CZavString(L"42"), CZavString(L"Hi"), 1)),
        std::unique_ptr<CFlapPacket>(
            new CChannel2MessagePacket(account, 1, 6, 1, 2, CZavString(L"42"), CZavString(L"ab"), table, 0, 0)),
        std::unique_ptr<CFlapPacket>(new CMessageAckPacket(1, 2, 1, 2, CZavString(L"42"), 0x1234)),
        std::unique_ptr<CFlapPacket>(new CXtrazResponsePacket(1, 2, 1, 2, CZavString(L"123456789"), CZavString(L"42"),
                                                              3, CZavString(L"T"), CZavString(L"D"), 0x1234)),
    };
    for (size_t i = 0; i < sizeof(sent) / sizeof(sent[0]); ++i)
    {
        // The packet gets the very frame it packed, the one it would be most likely to recognise.
        Bytes frame = PackOf(*sent[i]);
        // An empty frame could be refused for its size alone, and the next check would prove
        // nothing. 6 bytes is the FLAP header. The assert ends the whole test at the first class
        // that packs less.
        ASSERT_GE(frame.size(), 6u) << "class " << i;
        EXPECT_EQ(0u, sent[i]->Unpack(frame.data(), static_cast<int>(frame.size()))) << "class " << i;
    }
}
