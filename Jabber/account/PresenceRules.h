// What presence means in the system's status codes, both ways, and the text escape of
// outgoing chat messages. No account and no bus: the account's handlers build on these.
#pragma once
#include "XmlElement.h"
#include "ZavString.h"

namespace XmppPresence
{
// The precedence of two statuses when a contact's resources are merged.
unsigned int PreferredStatus(unsigned int a, unsigned int b);
// "show" of an incoming presence (null: none).
unsigned int StatusFromShow(const unsigned short* show);
// The status that a "zav:x:status" value stands for; other values keep the current one.
unsigned int StatusFromExtended(unsigned int value, unsigned int current);
// A decimal priority taken as a signed byte (300 is 44).
signed char PriorityFromText(const unsigned short* text);
// Show, priority and status text of an available presence; the extension is applied too.
void Read(const CXmlElement* stanza, unsigned int* status, signed char* priority, CZavString* text);

// While online the account's own state and the extension value of a chosen status.
unsigned int StateOf(unsigned int status);
unsigned int ExtendedValueOf(unsigned int status);

// Status message slots of the account, in the account's order.
enum { MsgOnline = 0, MsgAway = 1, MsgNotAvailable = 2, MsgDoNotDisturb = 3, MsgFreeForChat = 4 };
// The own presence for a requested status (the caller deletes it). texts: the five
// code-page-1251 status messages (null: none); to and extra may be null (extra is owned).
CXmlElement* BuildOwn(unsigned int requested, unsigned int extendedValue, char* const* texts, const char* capsNode,
                      const unsigned short* to, CXmlElement* extra);

// Chat text for the wire: CR dropped, the five XML characters escaped, other controls but
// tab and LF made spaces; UTF-8 (delete[]), null for null.
char* EscapeXmlText(const unsigned short* text);
}
