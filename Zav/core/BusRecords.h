// Plain records that cross the bus between the program and the plug-ins. Their fields,
// order and types are part of the interface; every deliverable compiles them from here.
#pragma once
#include "ZavString.h"
#include "ZavGuid.h"
#include "ZavArray.h"
#include "ZavFile.h"

// Skin image indices drawn over each other (first at the bottom), and stacks side by side.
typedef CZavArray<unsigned int> CImageStack;
typedef CZavArray<CImageStack> CImageList;

// Status codes; each is also the id of the status's text.
enum
{
    STATUS_OFFLINE = 0,
    STATUS_CONNECTING = 1,
    STATUS_ONLINE = 2,
    STATUS_INVISIBLE = 3,
    STATUS_INVISIBLE_FOR_ALL = 4,
    STATUS_FREE_FOR_CHAT = 5,
    STATUS_EVIL = 6,
    STATUS_DEPRESSION = 7,
    STATUS_AT_HOME = 8,
    STATUS_AT_WORK = 9,
    STATUS_LUNCH = 10,
    STATUS_AWAY = 11,
    STATUS_NOT_AVAILABLE = 12,
    STATUS_OCCUPIED = 13,
    STATUS_DND = 14
};

// One status as a menu, a button or a notification shows it.
class CStatusInfo
{
public:
    CStatusInfo() : m_nStatus(0), m_images(10) {}
    unsigned int m_nStatus;
    CZavString m_sText;
    // Skin image indices of the icon; the first is the one menus show.
    CZavArray<unsigned int> m_images;
};

// A contact's status as the contact list draws it.
class CContactStatusInfo
{
public:
    CContactStatusInfo() : m_nStatus(0) {}
    unsigned int m_nStatus;
    // Stacks that show the status (and the extended status where the protocol has one).
    CImageList m_statusIcons;
    // Further marks the account adds (visible, invisible, ignore list).
    CImageList m_extraIcons;
};

// One message, incoming or outgoing.
class CMessageRecord
{
public:
    enum { KIND_NORMAL = 0, KIND_OFFLINE = 1, KIND_XSTATUS = 2 };
    enum { ICON_DEFAULT = 0xFFFFFFFF };

    CMessageRecord() : m_nContact(0), m_nMessageId(0), m_nKind(KIND_NORMAL), m_nIcon(ICON_DEFAULT) {}
    // The peer's contact-list item id (sender of an incoming, addressee of an outgoing one).
    unsigned int m_nContact;
    // The sender's number of an outgoing message, matched by "Message ack received"; 0 incoming.
    unsigned int m_nMessageId;
    unsigned int m_nKind;
    // Skin image index beside the message; ICON_DEFAULT asks the window for its own.
    unsigned int m_nIcon;
    CZavTime m_time;
    // The text; for KIND_XSTATUS the extended status's title.
    CZavString m_sText;
    // Empty for kinds 0 and 1; for KIND_XSTATUS the extended status's description.
    CZavString m_sText2;
};

namespace Protocols
{

// How a plug-in describes one protocol it serves (GetProtocolInfoFunc appends these).
class ProtocolInfo
{
public:
    ProtocolInfo() : m_guid() {}
    ZAV_GUID m_guid;
    CZavString m_sIconFile;    // icon file in the plug-in's folder, e.g. "uvo_proto.png"
    CZavString m_sPluginName;  // "Uvo", "Jabber"
    CZavString m_sDisplayName; // the protocol's name as the user sees it
    CZavString m_sFourthText;  // left empty by the plug-ins, carried along unchanged
    CZavString m_sCredits;
};

// The program's description of one loaded protocol, handed out by value.
class ProtocolEntry
{
public:
    enum { NO_IMAGE = 0xFFFFFFFF };
    ProtocolEntry() : m_guid(), m_nIconImage(NO_IMAGE) {}
    ZAV_GUID m_guid;
    // Skin image index the core service gave the icon file; NO_IMAGE until then.
    unsigned int m_nIconImage;
    CZavString m_sPluginName;
    CZavString m_sDisplayName;
    CZavString m_sFourthText;
    CZavString m_sCredits;
};

// The protocols manager's value per protocol: the entry, then where the plug-in lives.
class ProtocolModule
{
public:
    ProtocolEntry m_entry;
    CZavString m_sFileName; // sub-folder name + ".dll"
    CZavString m_sFolder;   // program folder + "Protos\\" + sub-folder + "\\"
};

} // namespace Protocols
