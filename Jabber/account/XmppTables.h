// The plug-in-wide tables of the Jabber plug-in: kinds, image names, texts, status words.
#pragma once
#include "ZavGuid.h"
#include "ZavString.h"

// The five account kinds; any other protocol GUID is the generic kind.
enum XmppKind
{
    XmppKindMaker = 0,
    XmppKindGeneric = 1,
    XmppKindYandex = 2,
    XmppKindGoogle = 3,
    XmppKindLiveJournal = 4,
    XmppKindCount = 5,
};

struct XmppKindInfo
{
    ZAV_GUID guid;
    const wchar_t* listName;
    const wchar_t* protocolName;
    const wchar_t* protocolIcon;
    const wchar_t* statusPrefix;
    unsigned int imageBlock;
    // Connection defaults.
    const wchar_t* domain;
    const wchar_t* connectHost;
    unsigned int port;
    unsigned char ssl;
    unsigned char manual;
};

extern const XmppKindInfo kXmppKinds[XmppKindCount];
unsigned int XmppKindOfGuid(const ZAV_GUID& guid);

// Image table: five blocks of 18 names, then the four authorization images (94 in all).
const int kXmppImageCount = 94;
const int kXmppImagesPerBlock = 18;
const int kXmppImageNotInList = 15;
const int kXmppImageProtocol = 16;
const int kXmppImageExpert = 17;
const int kXmppImageAuthorization = 90;
CZavString XmppImageFileName(int index);
// The distinct file names (90): what the plug-in's folder holds.
int XmppDistinctImageFiles(CZavString* names, int capacity);

extern const wchar_t* const kXmppStatusWords[15];

// Built-in English texts, ids 0 to kXmppTextCount - 1, UTF-8.
const int kXmppTextCount = 81;
enum XmppTextId
{
    TextOffline = 13,
    TextOnline = 14,
    TextConnecting = 3,
    TextAuthFailed = 70,
    TextNeedSecure = 71,
    TextServerNotProven = 72,
    TextConnectFailed = 73,
    TextConnectionLost = 74,
    TextStreamError = 75,
    TextBindFailed = 76,
    TextSessionFailed = 77,
    TextBadData = 78,
    TextConflict = 79,
    TextNoPrivacy = 80,
    TextGeneral = 36,
    TextRequestAuth = 28,
    TextGrantAuth = 29,
    TextRevokeAuth = 30,
    TextAuthRequest = 31,
    TextAuthorization = 32,
    TextAccept = 33,
    TextDecline = 34,
    TextIgnore = 35,
};
bool XmppBuiltInText(int id, CZavString& text);
