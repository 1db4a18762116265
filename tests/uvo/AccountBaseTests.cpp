// The account base class through the real bus: which handler each sender and name reach,
// with which argument values, and the module's registry of accounts.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "AccountBase.h"
#include "ZavFile.h"

using namespace Services;

namespace
{

// Keeps the low byte of each unit, which is exact only for characters up to 0xFF; the names and
// texts in these tests are plain ASCII. It goes by the length, not by a terminator.
std::string Narrow(const CZavString& text)
{
    std::string out;
    const unsigned short* units = text.Data();
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(units[i]);
    return out;
}

// The largest value, 4294967295, takes ten digits and the terminator, so 16 characters are enough.
std::string Num(unsigned int v)
{
    char text[16];
    snprintf(text, sizeof text, "%u", v);
    return text;
}

// Prints the low 32 bits of the address in upper-case hex, so 0x1000 gives "@1000". The pointer is
// only formatted, never followed, which lets the cases pass made-up addresses.
std::string Addr(const void* p)
{
    char text[16];
    snprintf(text, sizeof text, "@%X", static_cast<unsigned int>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

// Records every handler call as "Handler(args)" and answers 7 so a reached handler shows.
class CRecordingAccount : public CAccountBase
{
public:
    CRecordingAccount(CServicesManager* bus, unsigned int id, unsigned int owner) : CAccountBase(bus, id, owner) {}

    // Calls in the order they came. It only grows, so a test that checks a single dispatch has to
    // clear it first.
    std::vector<std::string> m_calls;

    // The overrides return through here, so one dispatch that reaches one handler leaves one
    // entry, and the 7 must come back unchanged as the result of CallListener.
    unsigned int Rec(const std::string& call)
    {
        m_calls.push_back(call);
        return 7;
    }

    unsigned int OnCreateBefore() override { return Rec("CreateBefore()"); }
    unsigned int OnCreateAfter() override { return Rec("CreateAfter()"); }
    unsigned int OnDestroy() override { return Rec("Destroy()"); }
    // The integer from the event reaches the handler as a pointer. The record shows its value
    // alone, so no real string has to stand behind it; the other pointer parameters are treated
    // alike.
    unsigned int OnGetAccountName(CZavString* n) override { return Rec("GetAccountName(" + Addr(n) + ")"); }
    unsigned int OnSetStatus(unsigned int s) override { return Rec("SetStatus(" + Num(s) + ")"); }
    unsigned int OnGetStatus() override { return Rec("GetStatus()"); }
    unsigned int OnGetStatusInfo(unsigned int s, CStatusInfo* i) override
    {
        return Rec("GetStatusInfo(" + Num(s) + "," + Addr(i) + ")");
    }
    // Recorded in the order received, which is the reverse of the event's: arg1 = 0x3000 and arg2
    // = 5 come in as a = 5 and b = 12288.
    unsigned int OnGetStatusMenuInfo(unsigned int a, unsigned int b) override
    {
        return Rec("GetStatusMenuInfo(" + Num(a) + "," + Num(b) + ")");
    }
    unsigned int OnGetContactStatusInfo(unsigned int c, CContactStatusInfo* i) override
    {
        return Rec("GetContactStatusInfo(" + Num(c) + "," + Addr(i) + ")");
    }
    unsigned int OnGetOptionsDlgInfo(void* p) override { return Rec("GetOptionsDlgInfo(" + Addr(p) + ")"); }
    unsigned int OnInitRootMenu(CPopupMenu* m) override { return Rec("InitRootMenu(" + Addr(m) + ")"); }
    unsigned int OnInitGroupMenu(unsigned int g, CPopupMenu* m) override
    {
        return Rec("InitGroupMenu(" + Num(g) + "," + Addr(m) + ")");
    }
    unsigned int OnInitContactMenu(unsigned int c, CPopupMenu* m) override
    {
        return Rec("InitContactMenu(" + Num(c) + "," + Addr(m) + ")");
    }
    unsigned int OnInitMessageWindowMenu(unsigned int c, CPopupMenu* m) override
    {
        return Rec("InitMessageWindowMenu(" + Num(c) + "," + Addr(m) + ")");
    }
    unsigned int OnCreateGroup(CZavString n) override { return Rec("CreateGroup(" + Narrow(n) + ")"); }
    unsigned int OnRenameGroup(unsigned int g, CZavString n) override
    {
        return Rec("RenameGroup(" + Num(g) + "," + Narrow(n) + ")");
    }
    unsigned int OnDeleteGroup(unsigned int g) override { return Rec("DeleteGroup(" + Num(g) + ")"); }
    unsigned int OnRenameContact(unsigned int c, CZavString n) override
    {
        return Rec("RenameContact(" + Num(c) + "," + Narrow(n) + ")");
    }
    unsigned int OnMoveContact(unsigned int c, unsigned int g) override
    {
        return Rec("MoveContact(" + Num(c) + "," + Num(g) + ")");
    }
    unsigned int OnDeleteContact(unsigned int c) override { return Rec("DeleteContact(" + Num(c) + ")"); }
    // The message comes by value. Only its contact and text go into the record, so a change to its
    // other fields would not show up here.
    unsigned int OnSendMessage(CMessageRecord m) override
    {
        return Rec("SendMessage(" + Num(m.m_nContact) + "," + Narrow(m.m_sText) + ")");
    }
    unsigned int OnGetAccountDetailsDlgInfo(void* p) override
    {
        return Rec("GetAccountDetailsDlgInfo(" + Addr(p) + ")");
    }
    unsigned int OnGetContactDetailsDlgInfo(unsigned int c, void* p) override
    {
        return Rec("GetContactDetailsDlgInfo(" + Num(c) + "," + Addr(p) + ")");
    }
    unsigned int OnLangChange(CZavString l) override { return Rec("LangChange(" + Narrow(l) + ")"); }
    unsigned int OnGetFindUserDlgInfo(void* p) override { return Rec("GetFindUserDlgInfo(" + Addr(p) + ")"); }
    unsigned int OnSearch(unsigned int m) override { return Rec("Search(" + Num(m) + ")"); }
    unsigned int OnInitFindMenu(unsigned int a, unsigned int b) override
    {
        return Rec("InitFindMenu(" + Num(a) + "," + Num(b) + ")");
    }
    unsigned int OnContactAddedToNotInList(unsigned int c) override
    {
        return Rec("ContactAddedToNotInList(" + Num(c) + ")");
    }
    // The parameter is a single byte, so 0x301 arrives as 1 and 0x1200 as 0. Num widens it again
    // and prints a number, not a character.
    unsigned int OnTypingNotification(unsigned int c, unsigned char t) override
    {
        return Rec("TypingNotification(" + Num(c) + "," + Num(t) + ")");
    }
    // From here to OnError the handlers belong to events of GUID_NetworkManager; the same names
    // sent by GUID_ProtocolsManager must not reach them.
    unsigned int OnConnect(unsigned int c, unsigned int r) override
    {
        return Rec("Connect(" + Num(c) + "," + Num(r) + ")");
    }
    unsigned int OnReceive(unsigned int c, unsigned int n) override
    {
        return Rec("Receive(" + Num(c) + "," + Num(n) + ")");
    }
    unsigned int OnWrite(unsigned int c, unsigned int v) override { return Rec("Write(" + Num(c) + "," + Num(v) + ")"); }
    unsigned int OnClose(unsigned int c, unsigned int v) override { return Rec("Close(" + Num(c) + "," + Num(v) + ")"); }
    unsigned int OnStateChanged(unsigned int c, const CZavString& s) override
    {
        return Rec("StateChanged(" + Num(c) + "," + Narrow(s) + ")");
    }
    unsigned int OnError(unsigned int c, const CZavString& s) override
    {
        return Rec("Error(" + Num(c) + "," + Narrow(s) + ")");
    }
    // Gets the event as it was sent, with sender, name and undecoded arguments. The record notes
    // only whether each argument is there: "ab" for both, "--" for none.
    unsigned int OnOtherEvent(const ZAV_GUID& sender, const CZavString& name, CEventArg* a, CEventArg* b) override
    {
        return Rec("Other(" + Narrow(sender.GetString()) + "," + Narrow(name) + "," + (a ? "a" : "-") +
                   (b ? "b" : "-") + ")");
    }
};

// A plain account: every handler keeps the base class's default.
class CPlainAccount : public CAccountBase
{
public:
    // Passes 0 as the owner and overrides nothing, so the answers it gives come from the base
    // class alone.
    CPlainAccount(CServicesManager* bus, unsigned int id) : CAccountBase(bus, id, 0) {}
};

// Tells which fields of Arg count: value for kInt, text for kText, both for kMessage and neither
// for kNone.
enum Kind { kNone, kInt, kText, kMessage };
// Describes an event argument without creating it. This keeps the table constant, and two tests
// can each build their own objects from the same row.
struct Arg
{
    Kind kind;
    unsigned int value;
    const wchar_t* text;
};
const Arg N = {kNone, 0, nullptr};
Arg I(unsigned int v) { return Arg{kInt, v, nullptr}; }
Arg T(const wchar_t* t) { return Arg{kText, 0, t}; }
// Reuses value for the contact number, so M(48, L"hi there") becomes a record with contact 48 and
// that text.
Arg M(unsigned int contact, const wchar_t* t) { return Arg{kMessage, contact, t}; }

// Builds a new event object on each call. The tests hand the pointer straight to CallListener and
// keep no copy, so an object is never used for a second dispatch.
CEventArg* Make(const Arg& a)
{
    switch (a.kind)
    {
    case kInt:
        return new CEventArgInt(a.value);
    case kText:
        return new CEventArgString(CZavString(a.text));
    case kMessage:
    {
        // Fills in the contact and the text only; the other members stay as the default
        // constructor leaves them.
        CMessageRecord m;
        m.m_nContact = a.value;
        m.m_sText = CZavString(a.text);
        return new CEventArgMessage(m);
    }
    default:
        // kNone becomes a null pointer, which is how an event without that argument is sent; the
        // catch-all handler then records "-".
        return nullptr;
    }
}

// A sender that is neither of the two managers. The last eight bytes, 1 to 8, appear in the
// expected text as 0102-030405060708.
const ZAV_GUID kStranger = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

// The sender is held by pointer, so the GUID must outlive the table; the ones used here are
// globals.
struct DispatchCase
{
    const ZAV_GUID* sender;
    const wchar_t* name;
    Arg arg1;
    Arg arg2;
    const char* expected; // the one recorded call, or "" for none
};

// The sender decides first, the name second. A known name from its own manager reaches its
// handler; "Connect" from the protocols manager or "Set status" from the network manager reaches
// nothing and gives 0. Names are case-sensitive, so "set status" is dropped as well. Any other
// sender goes to the catch-all, even with a known name such as "Set status". A new row needs
// exactly one expected call or "".
const DispatchCase kCases[] = {
    {&GUID_ProtocolsManager, L"Create before", N, N, "CreateBefore()"},
    {&GUID_ProtocolsManager, L"Create after", N, N, "CreateAfter()"},
    {&GUID_ProtocolsManager, L"Destroy", N, N, "Destroy()"},
    {&GUID_ProtocolsManager, L"Get account name", I(0x1000), N, "GetAccountName(@1000)"},
    {&GUID_ProtocolsManager, L"Set status", I(11), N, "SetStatus(11)"},
    {&GUID_ProtocolsManager, L"Get status", N, N, "GetStatus()"},
    {&GUID_ProtocolsManager, L"Get status info", I(3), I(0x2000), "GetStatusInfo(3,@2000)"},
    // arg2's value first, then arg1's
    {&GUID_ProtocolsManager, L"Get status menu info", I(0x3000), I(5), "GetStatusMenuInfo(5,12288)"},
    {&GUID_ProtocolsManager, L"Get contact status info", I(42), I(0x4000), "GetContactStatusInfo(42,@4000)"},
    {&GUID_ProtocolsManager, L"Get options dlg info", I(0x5000), N, "GetOptionsDlgInfo(@5000)"},
    {&GUID_ProtocolsManager, L"Init root menu", N, I(0x6000), "InitRootMenu(@6000)"},
    {&GUID_ProtocolsManager, L"Init group menu", I(4), I(0x6100), "InitGroupMenu(4,@6100)"},
    {&GUID_ProtocolsManager, L"Init contact menu", I(43), I(0x6200), "InitContactMenu(43,@6200)"},
    {&GUID_ProtocolsManager, L"Init message window menu", I(44), I(0x6300), "InitMessageWindowMenu(44,@6300)"},
    {&GUID_ProtocolsManager, L"Create group", T(L"Friends"), N, "CreateGroup(Friends)"},
    {&GUID_ProtocolsManager, L"Rename group", I(5), T(L"Work"), "RenameGroup(5,Work)"},
    {&GUID_ProtocolsManager, L"Delete group", I(6), N, "DeleteGroup(6)"},
    {&GUID_ProtocolsManager, L"Rename contact", I(45), T(L"Bob"), "RenameContact(45,Bob)"},
    {&GUID_ProtocolsManager, L"Move contact", I(46), I(7), "MoveContact(46,7)"},
    {&GUID_ProtocolsManager, L"Delete contact", I(47), N, "DeleteContact(47)"},
    {&GUID_ProtocolsManager, L"Send message", M(48, L"hi there"), N, "SendMessage(48,hi there)"},
    {&GUID_ProtocolsManager, L"Get account details dlg info", I(0x7000), N, "GetAccountDetailsDlgInfo(@7000)"},
    {&GUID_ProtocolsManager, L"Get contact details dlg info", I(49), I(0x7100),
     "GetContactDetailsDlgInfo(49,@7100)"},
    {&GUID_ProtocolsManager, L"Lang change", T(L"Russian"), N, "LangChange(Russian)"},
    {&GUID_ProtocolsManager, L"Get find user dlg info", N, I(0x8000), "GetFindUserDlgInfo(@8000)"},
    {&GUID_ProtocolsManager, L"Search", I(2), N, "Search(2)"},
    {&GUID_ProtocolsManager, L"Init find menu", I(8), I(9), "InitFindMenu(8,9)"},
    {&GUID_ProtocolsManager, L"Contact added to not in list", I(50), N, "ContactAddedToNotInList(50)"},
    // only the low byte of arg2
    {&GUID_ProtocolsManager, L"Typing notification", I(51), I(0x1200), "TypingNotification(51,0)"},
    {&GUID_ProtocolsManager, L"Typing notification", I(51), I(0x301), "TypingNotification(51,1)"},
    {&GUID_ProtocolsManager, L"Get images", I(0x9000), N, ""},
    {&GUID_ProtocolsManager, L"Connect", I(1), I(0), ""},
    {&GUID_ProtocolsManager, L"set status", I(2), N, ""},
    {&GUID_NetworkManager, L"Connect", I(60), I(0), "Connect(60,0)"},
    {&GUID_NetworkManager, L"Receive", I(61), I(512), "Receive(61,512)"},
    {&GUID_NetworkManager, L"Write", I(62), I(0), "Write(62,0)"},
    {&GUID_NetworkManager, L"Close", I(63), I(10054), "Close(63,10054)"},
    {&GUID_NetworkManager, L"State changed", I(64), T(L"Resolving"), "StateChanged(64,Resolving)"},
    {&GUID_NetworkManager, L"Error", I(65), T(L"Refused"), "Error(65,Refused)"},
    {&GUID_NetworkManager, L"Set status", I(2), N, ""},
    {&GUID_NetworkManager, L"Get images", I(2), N, ""},
    {&GUID_ProtoUvo, L"Connect to BOS server", N, N, "Other({BB11FAAD-81A3-4CD4-913B-39DDA89CF340},Connect to BOS server,--)"},
    {&kStranger, L"Set status", I(2), I(3), "Other({12345678-1111-2222-0102-030405060708},Set status,ab)"},
};

// Each test gets a fresh bus, created before the test body and destroyed after it, so it outlives
// accounts local to the body. The account registry is not part of the fixture and is shared
// between tests.
class AccountBaseTest : public ::testing::Test
{
protected:
    CServicesManager m_bus;
};

TEST_F(AccountBaseTest, EachSenderAndNameReachesItsHandlerWithItsArguments)
{
    CRecordingAccount account(&m_bus, 0x10000001, 0);
    // The constructor has already registered the account on the bus. A 0 would mean there is no
    // listener, and the cases below would have nothing to call.
    ASSERT_NE(0u, account.GetOwnListener());
    for (const DispatchCase& c : kCases)
    {
        // Without this the size check would count the calls of earlier rows as well.
        account.m_calls.clear();
        // The call goes to this account's listener by number, and its result is read at once, so
        // the handler has run by the time it returns.
        unsigned int result = m_bus.CallListener(account.GetOwnListener(), *c.sender, CZavString(c.name),
                                                 Make(c.arg1), Make(c.arg2), true);
        std::string name = Narrow(CZavString(c.name));
        // The first character of "" is the terminator, so this is false for rows that expect no
        // call.
        if (c.expected[0])
        {
            // Stops the test if nothing was recorded, since the next line reads m_calls[0]; a
            // second handler reached by the same event fails here too.
            ASSERT_EQ(1u, account.m_calls.size()) << name;
            EXPECT_EQ(c.expected, account.m_calls[0]) << name;
            EXPECT_EQ(7u, result) << name;
        }
        else
        {
            EXPECT_TRUE(account.m_calls.empty()) << name << ": " << (account.m_calls.empty() ? "" : account.m_calls[0]);
            EXPECT_EQ(0u, result) << name;
        }
    }
}

// Runs the same rows, so the defaults also receive numbers such as 0x1000 as pointers and must
// return without following them. A 0 alone can't tell a default handler from an unreached one; the
// test above covers that difference.
TEST_F(AccountBaseTest, DefaultHandlersAnswerZero)
{
    CPlainAccount account(&m_bus, 0x10000002);
    for (const DispatchCase& c : kCases)
    {
        unsigned int result = m_bus.CallListener(account.GetOwnListener(), *c.sender, CZavString(c.name),
                                                 Make(c.arg1), Make(c.arg2), true);
        EXPECT_EQ(0u, result) << Narrow(CZavString(c.name));
    }
    // The base class has no protocol name of its own and returns an empty string.
    EXPECT_EQ(0, account.GetProtocolName().GetLength());
}

TEST_F(AccountBaseTest, DestroyedAccountGetsNothingMore)
{
    // Declared outside the block so that the number outlives the account it belonged to.
    unsigned int listener;
    {
        CRecordingAccount account(&m_bus, 0x10000003, 0);
        listener = account.GetOwnListener();
    }
    // Leaving the block ran the destructor, which must take the listener off the bus; otherwise
    // this call would run into a dead object.
    EXPECT_EQ(BUS_NOT_REGISTERED, m_bus.CallListener(listener, GUID_ProtocolsManager, CZavString(L"Get status"),
                                                     nullptr, nullptr, true));
}

TEST_F(AccountBaseTest, RegistryKeepsAccountsByListenerAndFindsThemByAccountId)
{
    // The result is the account's listener number, not its account id: the registry is keyed by
    // the first and searched by the second, as the check on b below shows.
    unsigned int a = RegisterAccount(new CPlainAccount(&m_bus, 0x10000011));
    unsigned int b = RegisterAccount(new CPlainAccount(&m_bus, 0x10000012));
    ASSERT_NE(0u, a);
    ASSERT_NE(0u, b);
    EXPECT_NE(a, b);
    // Exactly 2 requires the registry to be empty at the start. It is shared by the whole program,
    // so a test that registers accounts has to destroy them again.
    EXPECT_EQ(2u, AccountRegistry().GetCount());
    ASSERT_NE(nullptr, FindAccountBaseById(0x10000012));
    EXPECT_EQ(b, FindAccountBaseById(0x10000012)->GetOwnListener());
    EXPECT_EQ(nullptr, FindAccountBaseById(0x10000099));
    // A null account is refused with 0 and adds nothing: the count is still 2 a few lines on.
    EXPECT_EQ(0u, RegisterAccount(nullptr));

    DestroyRegisteredAccount(0xDEAD); // unknown: nothing happens
    EXPECT_EQ(2u, AccountRegistry().GetCount());
    // Takes the listener number, not the account id. The account must vanish from the count, from
    // the search by id and from the bus, while the other one stays in all three.
    DestroyRegisteredAccount(a);
    EXPECT_EQ(1u, AccountRegistry().GetCount());
    EXPECT_EQ(nullptr, FindAccountBaseById(0x10000011));
    ASSERT_NE(nullptr, FindAccountBaseById(0x10000012));
    // the destroyed account's listener is gone from the bus, the other one still answers
    EXPECT_EQ(BUS_NOT_REGISTERED,
              m_bus.CallListener(a, GUID_ProtocolsManager, CZavString(L"Get status"), nullptr, nullptr, true));
    // 0 is the base class's default answer to "Get status", so b's listener is still in place.
    EXPECT_EQ(0u, m_bus.CallListener(b, GUID_ProtocolsManager, CZavString(L"Get status"), nullptr, nullptr, true));
    // The last account must go before the test ends: it was built on m_bus, which is destroyed
    // with the fixture, while the registry lives on.
    DestroyRegisteredAccount(b);
    EXPECT_EQ(0u, AccountRegistry().GetCount());
}

// Needs no bus, so it stands outside the fixture.
TEST(ProtocolDir, IsTheProgramFolderProtosAndTheName)
{
    EXPECT_EQ(Narrow(GetAppDir()) + "protos\\Uvo\\", Narrow(GetProtocolDir(CZavString(L"Uvo"))));
    EXPECT_EQ(Narrow(GetAppDir()) + "protos\\Jabber\\", Narrow(GetProtocolDir(CZavString(L"Jabber"))));
}

} // namespace
