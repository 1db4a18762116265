// vCards (vcard-temp) to the details keys and back.
#pragma once
#include "XmlElement.h"
#include "ZavString.h"

namespace XmppVCard
{
// Where details are read and written: a contact's item or the account's properties.
class MDetails
{
public:
    virtual bool GetString(const wchar_t* key, CZavString& out) = 0;
    virtual bool GetWord(const wchar_t* key, unsigned short& out) = 0;
    virtual bool GetByte(const wchar_t* key, unsigned char& out) = 0;
    virtual void SetString(const wchar_t* key, const CZavString& value) = 0;
    virtual void SetWord(const wchar_t* key, unsigned short value) = 0;
    virtual void SetByte(const wchar_t* key, unsigned char value) = 0;

protected:
    ~MDetails() {}
};

// Every details key empty (numbers 0); the work role too. The note is not a vCard field.
void Reset(MDetails& details);
// The fields of a received "vCard" element.
void Store(const CXmlElement* vcard, MDetails& details);
// The "vCard" to publish (the caller deletes it): the mapped fields from the keys, then every
// element of the last received vCard (may be null) that the keys do not stand for, as it came.
CXmlElement* Build(MDetails& details, const CXmlElement* received);
// A built copy of a parsed (or built) element.
CXmlElement* Clone(const CXmlElement* parsed);
}
