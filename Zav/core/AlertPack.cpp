#include "AlertPack.h"
#include "ProgramFolders.h"
#include <ctype.h>
#include <string.h>
#include <wchar.h>

namespace
{
const char kAlertsHeader[] = "[ZavAlerts]\r\n";
const unsigned int kHeaderLength = 13;
// Paths and code texts are built in buffers of this many characters (terminator included).
const unsigned int kFieldChars = 256;

bool IsSpace(char c)
{
    return isspace(static_cast<unsigned char>(c)) != 0;
}
}

void SetDefaultAlerts(CAlertList& list)
{
    list.RemoveAll();
    list.Add(CAlertRecord(1, 0, CZavString(), 15));
    list.Add(CAlertRecord(1, 0, CZavString(), 0));
    list.Add(CAlertRecord(1, 0, CZavString(), 3));
}

bool ParseAlertsText(const char* text, unsigned int length, const wchar_t* folder, CAlertList& list)
{
    list.RemoveAll();
    if (!text || length <= kHeaderLength || memcmp(text, kAlertsHeader, kHeaderLength) != 0)
        return false;
    size_t folderLength = wcslen(folder);
    CAlertList records;
    unsigned int pos = kHeaderLength;
    for (int record = 0; record < ZAV_ALERT_COUNT; ++record)
    {
        while (pos < length && text[pos] != '=')
            ++pos;
        if (pos >= length)
            return false;
        ++pos;
        unsigned int nameStart = pos;
        while (pos < length && !IsSpace(text[pos]))
            ++pos;
        if (pos >= length)
            return false;
        unsigned int nameLength = pos - nameStart;
        while (pos < length && IsSpace(text[pos]))
            ++pos;
        if (pos >= length)
            return false;
        unsigned int codeStart = pos;
        while (pos < length && !IsSpace(text[pos]))
            ++pos;
        if (pos >= length && record < ZAV_ALERT_COUNT - 1)
            return false;
        unsigned int codeLength = pos - codeStart;
        // A path or code that would not fit its buffer rejects the whole pack.
        if (folderLength + nameLength >= kFieldChars || codeLength >= kFieldChars)
            return false;
        CZavString name(text + nameStart, static_cast<int>(nameLength), 1251);
        CZavString code(text + codeStart, static_cast<int>(codeLength), 1251);
        records.Add(CAlertRecord(1, 1, CZavString(folder) + name, VibraCodeFromText(code)));
    }
    list = records;
    return true;
}

void LoadAlertPack(const CZavString& packName, CAlertList& list)
{
    CZavString appDir = GetAppDir();
    CZavString name(packName);
    wchar_t folder[ZAV_PATH_CHARS];
    wchar_t path[ZAV_PATH_CHARS];
    list.RemoveAll();
    bool loaded = false;
    if (JoinPath(folder, appDir.c_str(), GetAlertsFolderName(), name.c_str(), GetPathSeparator(), nullptr) &&
        JoinPath(path, folder, GetAlertsFileName(), nullptr))
    {
        unsigned int size = 0;
        unsigned char* text = ReadWholeFile(path, &size);
        if (text)
        {
            loaded = ParseAlertsText(reinterpret_cast<const char*>(text), size, folder, list);
            delete[] text;
        }
    }
    if (!loaded)
        SetDefaultAlerts(list);
}

unsigned int VibraCodeFromText(const CZavString& text)
{
    unsigned int code = 0;
    int count = text.GetLength() < 32 ? text.GetLength() : 32;
    const unsigned short* units = text.Data();
    for (int i = 0; i < count; ++i)
    {
        if (units[i] != L'0')
            code |= 1u << i;
    }
    return code;
}

void VibraCodeToText(unsigned int code, wchar_t* buffer)
{
    int last = 0;
    for (int i = 0; i < 32; ++i)
    {
        buffer[i] = (code >> i) & 1 ? L'1' : L'0';
        if ((code >> i) & 1)
            last = i + 1;
    }
    if (last == 0)
        last = 1;
    buffer[last] = 0;
}
