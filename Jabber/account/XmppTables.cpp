// The kinds, the image table's names and the built-in English texts.
#include "XmppTables.h"
#include <string.h>

// Holds the fixed tables for the account kinds, their image files and the built-in texts, with
// lookups by GUID, image index and text id. An entry's position in kXmppKinds is its kind number,
// which XmppKindOfGuid returns. The image blocks start at multiples of 18 and do not follow the
// order of the entries, so XmppImageFileName searches for the block's owner.
// XmppDistinctImageFiles runs through the whole index range with that method, and XmppBuiltInText
// reads its own table.
const XmppKindInfo kXmppKinds[XmppKindCount] = {
    {{0x97573E1B, 0x25C2, 0x4222, {0xA5, 0xE3, 0xC2, 0xCC, 0x54, 0x0F, 0x0A, 0xDE}}, L"Zav", L"Zav",
     L"gox_proto_zav.png", L"zavgox_status_", 18, L"jabber.zavpda.ru", L"jabber.zavpda.ru", 5222, 0, 1},
    {{0xAB4D1737, 0x3B4D, 0x4DA7, {0x8B, 0x82, 0x60, 0xC8, 0xDD, 0xF8, 0xD8, 0xEB}}, L"XMPP(Jabber)", L"Jabber",
     L"gox_proto_xmpp.png", L"gox_status_", 0, L"", L"", 5222, 0, 0},
    {{0x6F323CF0, 0x5BBC, 0x4D8E, {0x9C, 0x9D, 0xFD, 0xAF, 0xF9, 0x86, 0xF3, 0xF2}}, L"Yandex Online", L"Yandex Online",
     L"gox_proto_yandex.png", L"yandex_status_", 36, L"ya.ru", L"xmpp.yandex.ru", 5222, 0, 1},
    {{0x2F7C77BE, 0xA19F, 0x4D45, {0xBF, 0x5A, 0xCF, 0xE2, 0xF9, 0xCD, 0xBD, 0x95}}, L"Google Talk", L"Google Talk",
     L"gox_proto_google.png", L"google_status_", 54, L"gmail.com", L"talk.google.com", 5223, 1, 1},
    {{0xFB100452, 0x54FA, 0x48C6, {0x9D, 0x24, 0xD6, 0xE9, 0x25, 0xE2, 0xD4, 0x34}}, L"Live Journal", L"Live Journal",
     L"gox_proto_lj.png", L"lj_status_", 72, L"livejournal.com", L"", 5222, 0, 0},
};

// An unknown GUID gives XmppKindGeneric, so the result can be used as an index without a check,
// but it does not show whether the GUID was found.
unsigned int XmppKindOfGuid(const ZAV_GUID& guid)
{
    for (unsigned int k = 0; k < XmppKindCount; ++k)
        if (kXmppKinds[k].guid == guid)
            return k;
    return XmppKindGeneric;
}

// The position is the status number and also the image slot within a block: 0 is offline, 1
// connecting, 2 online. Reordering the words would give statuses the wrong images.
const wchar_t* const kXmppStatusWords[15] = {L"offline", L"connecting", L"online", L"invisible", L"ifa",
                                             L"free4chat", L"evil", L"depression", L"at_home", L"at_work",
                                             L"lunch", L"away", L"na", L"occupied", L"dnd"};

namespace
{
const wchar_t* const kAuthorizationImages[4] = {L"gox_authorization_required.png", L"gox_authorization_request.png",
                                                L"gox_authorization_accept.png", L"gox_authorization_decline.png"};
}

CZavString XmppImageFileName(int index)
{
    // The authorization images are shared by the kinds and lie outside the blocks. An index beyond
    // the fourth is held at the last one, the decline image.
    if (index >= kXmppImageAuthorization)
        return CZavString(kAuthorizationImages[index - kXmppImageAuthorization < 4 ? index - kXmppImageAuthorization : 3]);
    // Integer division rounds down to the start of the block. With 18 images per block, index 40
    // gives blockStart 36 and slot 4, hence "yandex_status_ifa.png".
    int blockStart = index / kXmppImagesPerBlock * kXmppImagesPerBlock;
    int slot = index - blockStart;
    // The first kind stands in if no entry owns the block.
    const XmppKindInfo* kind = &kXmppKinds[0];
    for (int k = 0; k < XmppKindCount; ++k)
        if (static_cast<int>(kXmppKinds[k].imageBlock) == blockStart)
            kind = &kXmppKinds[k];
    if (slot < 15)
        return CZavString(kind->statusPrefix) + CZavString(kXmppStatusWords[slot]) + CZavString(L".png");
    if (slot == kXmppImageNotInList)
        return CZavString(kind->statusPrefix) + CZavString(L"notinlist.png");
    if (slot == kXmppImageProtocol)
        return CZavString(kind->protocolIcon);
    return CZavString(L"gox_opt_expert.png");
}

// Fills names with the different files in order of first use and returns how many were stored.
// Blocks share files such as gox_opt_expert.png, so repeats are dropped. Once capacity is reached
// further names are left out, and the count does not reveal it.
int XmppDistinctImageFiles(CZavString* names, int capacity)
{
    int n = 0;
    for (int i = 0; i < kXmppImageCount; ++i)
    {
        CZavString name = XmppImageFileName(i);
        bool seen = false;
        for (int j = 0; j < n && !seen; ++j)
            seen = names[j] == name;
        if (!seen && n < capacity)
            names[n++] = name;
    }
    return n;
}

namespace
{
// The position is the text id, so entries must stay in order, and repeated words such as "Server"
// and "Port" are separate ids. Too many entries fail to compile, but too few would leave null
// pointers that strlen cannot take.
const char* const kTexts[kXmppTextCount] = {
    "@ Home", "@ Work", "Away", "Connection", "Depression", "Do not disturb", "Evil", "Free for chat",
    "Invisible for all", "Invisible", "Lunch", "Not available", "Occupied", "Offline", "Online", "Account",
    "Password", "Show password", "Save password", "Resource", "Server", "Port", "Use SSL", "Expert",
    "Manually specify connection host", "Server", "Port", "Enable stream compression", "Request authorization",
    "Grant authorization", "Revoke authorization", "Authorization request: ", "Authorization", "Accept",
    "Decline", "Ignore", "General", "Home", "Work", "Company", "Phones", "Personal", "About", "Account name",
    "Display name", "First name", "Middle name", "Last name", "Country", "City", "State", "Zip", "Street",
    "Email", "Company name", "Div/dept", "Position", "Home phone", "Home fax", "Cellular", "Work phone",
    "Work fax", "Gender", "Female", "Male", "Age", "Home page", "Birthday", "About", "Note on user",
    // Login warnings.
    "Login failed: the server did not accept the account name or password.",
    "The server accepts the password only in the clear. Turn on \"Use SSL\" in the account's options to log in "
    "over a secure connection.",
    "The server could not prove that it knows the password. The login was stopped.",
    "Could not connect to the server.",
    "The connection to the server was lost.",
    "The server ended the connection with an error.",
    "The server did not bind the resource.",
    "The server did not start the session.",
    "The server sent data that cannot be read. The connection was closed.",
    "The account logged in from another place with the same resource.",
    "This server has no privacy lists, so the account cannot be invisible. No presence was sent.",
};
}

bool XmppBuiltInText(int id, CZavString& text)
{
    // An id outside the table returns false and leaves text as it was.
    if (id < 0 || id >= kXmppTextCount)
        return false;
    text = CZavString(kTexts[id], static_cast<int>(strlen(kTexts[id])), 65001);
    return true;
}
