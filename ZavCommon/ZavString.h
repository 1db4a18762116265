// CZavString: the UTF-16 string that crosses every boundary of the system.
#pragma once
#include "ZavCommonApi.h"

// Holds UTF-16 code units and a length; no terminator belongs to the text.
// The zero-terminated view keeps one spare unit so reading it never moves the text.
class ZAVCOMMON_API CZavString
{
public:
    CZavString();
    CZavString(const CZavString& other);
    CZavString(const unsigned short* text);
    CZavString(const wchar_t* text);
    CZavString(const unsigned short* text, int length);
    CZavString(const wchar_t* text, int length);
    CZavString(const char* text, unsigned int codePage);
    CZavString(const char* text, int length, unsigned int codePage);
    explicit CZavString(int value);
    ~CZavString();

    CZavString& operator=(const CZavString& other);
    int GetLength() const;
    CZavString operator[](int index) const;
    // Zero-terminated view; valid until the string next changes.
    operator unsigned short*();
    // Same view as wchar_t for Win32 calls.
    const wchar_t* c_str();

    bool operator==(const CZavString& other) const;
    bool operator!=(const CZavString& other) const;
    bool operator<(const CZavString& other) const;
    bool operator<=(const CZavString& other) const;
    bool operator>(const CZavString& other) const;
    bool operator>=(const CZavString& other) const;

    CZavString operator+(const CZavString& other) const;
    CZavString& operator+=(const CZavString& other);
    CZavString Substring(int start, int count) const;
    int Find(int start, const CZavString& what) const;
    void Remove(const CZavString& what);
    void ToLower();

    unsigned int Uint() const;
    unsigned int UintFromHex() const;

    // Newly allocated zero-terminated 8-bit text; give it back through FreeBuffer.
    char* GetBuffer(unsigned int codePage) const;
    void FreeBuffer(char* block) const;

    CZavString GetBase64EncodedString() const;
    static CZavString GetBase64EncodedString(const unsigned char* data, int length);
    CZavString GetBase64DecodedString() const;

    // Read-only access to the units (may be null when empty).
    const unsigned short* Data() const { return m_pBuffer; }

private:
    int Compare(const CZavString& other) const;
    bool Assign(const unsigned short* text, int length);

    unsigned short* m_pBuffer;
    int m_nLength;
};
