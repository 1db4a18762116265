// The plug-in's reference lists and their files.
#include "ReferenceLists.h"
#include <new>
#include <string>
#include "AccountBase.h"
#include "ZavFile.h"

namespace
{

const wchar_t* const kFiles[RefListCount] = {L"countries.txt", L"occupations.txt", L"languages.txt",
                                             L"interests.txt", L"groups.txt",      L"pastbg.txt",
                                             L"gender.txt",    L"maritalstatus.txt"};

// A line and its CR LF fit into this many code units.
const unsigned int kLineUnits = 255;
// A list file larger than this is not one of ours.
const unsigned int kMaxFileBytes = 1 << 20;

CZavCriticalSection& ListsLock()
{
    static CZavCriticalSection s_lock;
    return s_lock;
}

CReferenceList* Lists()
{
    static CReferenceList s_lists[RefListCount];
    return s_lists;
}

unsigned int& Users()
{
    static unsigned int s_users = 0;
    return s_users;
}

void AddLine(const wchar_t* line, unsigned int length, CReferenceList& list)
{
    std::wstring code, name;
    bool inName = false;
    for (unsigned int i = 0; i < length; ++i)
    {
        if (line[i] == L';')
            inName = true;
        else
            (inName ? name : code) += line[i];
    }
    CReferenceItem item;
    item.code = CZavString(code.c_str()).Uint();
    item.name = CZavString(name.c_str());
    list.Insert(item);
}

} // namespace

void CReferenceList::Load(const CZavString& path, CReferenceList& list)
{
    CZavLock lock(ListsLock());
    if (list.GetCount())
        return;
    CZavFile file(path, CZavFile::ModeRead);
    if (!file.Open())
        return;
    unsigned int size = file.Size();
    if (size > kMaxFileBytes)
        size = kMaxFileBytes;
    std::wstring text(size / 2, L'\0');
    unsigned int got = size >= 2 ? file.Read(&text[0], (size / 2) * 2) : 0;
    file.Close();
    text.resize(got / 2);
    size_t at = !text.empty() && text[0] == 0xFEFF ? 1 : 0;
    while (at < text.size())
    {
        size_t end = text.find(L"\r\n", at);
        bool last = end == std::wstring::npos;
        size_t length = (last ? text.size() : end) - at;
        if (length + (last ? 0 : 2) <= kLineUnits)
            AddLine(text.data() + at, static_cast<unsigned int>(length), list);
        if (last)
            break;
        at = end + 2;
    }
}

bool CReferenceList::Insert(const CReferenceItem& item)
{
    CZavLock lock(ListsLock());
    if (m_items.Find(item))
        return true;
    return m_items.Insert(item) != 0 || m_items.Find(item) != nullptr;
}

bool CReferenceList::FindByName(const CZavString& name, CReferenceItem& item) const
{
    CZavLock lock(ListsLock());
    CReferenceItem key;
    key.code = 0;
    key.name = name;
    const CReferenceItem* found = m_items.Find(key);
    if (!found)
        return false;
    item = *found;
    return true;
}

CZavString CReferenceList::GetName(uint32_t code) const
{
    CZavLock lock(ListsLock());
    CTreeMap<CReferenceItem, CReferenceItem>::Iterator walk(m_items);
    for (CReferenceItem* item = walk.First(0); item; item = walk.Next(1))
        if (item->code == code)
            return item->name;
    return CZavString();
}

unsigned int CReferenceList::GetCount() const
{
    CZavLock lock(ListsLock());
    return m_items.GetCount();
}

void CReferenceList::GetItems(CZavArray<CReferenceItem>& items) const
{
    CZavLock lock(ListsLock());
    CTreeMap<CReferenceItem, CReferenceItem>::Iterator walk(m_items);
    for (CReferenceItem* item = walk.First(0); item; item = walk.Next(1))
        items.Add(*item);
}

void CReferenceList::Clear()
{
    CZavLock lock(ListsLock());
    m_items.Clear();
}

CReferenceList& ReferenceList(ReferenceListKind kind)
{
    return Lists()[kind < RefListCount ? kind : RefCountries];
}

const wchar_t* ReferenceListFile(ReferenceListKind kind)
{
    return kFiles[kind < RefListCount ? kind : RefCountries];
}

CZavString ReferenceListFolder()
{
    return GetProtocolDir(CZavString(L"Uvo"));
}

void LoadReferenceLists(const CZavString& folder)
{
    CZavLock lock(ListsLock());
    ++Users();
    for (int kind = 0; kind < RefListCount; ++kind)
        CReferenceList::Load(folder + CZavString(kFiles[kind]), Lists()[kind]);
}

void FreeReferenceLists()
{
    CZavLock lock(ListsLock());
    if (Users() > 0 && --Users() > 0)
        return; // another page still shows them
    for (int kind = 0; kind < RefListCount; ++kind)
        Lists()[kind].Clear();
}

void FillReferenceCombo(HWND dialog, int control, const CReferenceList& list)
{
    HWND combo = GetDlgItem(dialog, control);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    LRESULT empty = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
    SendMessageW(combo, CB_SETITEMDATA, empty, 0);
    CZavArray<CReferenceItem> items(64);
    list.GetItems(items);
    for (int i = 0; i < items.GetCount(); ++i)
    {
        const wchar_t* text =
            items[i].name.GetLength() ? reinterpret_cast<const wchar_t*>(items[i].name.Data()) : L"";
        LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessageW(combo, CB_SETITEMDATA, at, items[i].code);
    }
}
