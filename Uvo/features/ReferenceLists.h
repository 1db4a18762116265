// The code-to-name lists the details and find-user pages show: countries, occupations,
// languages, interests, groups, past backgrounds, gender and marital status. Each is read
// from a "code;name" file (UTF-16LE, CR LF) in the plug-in's folder.
#pragma once
#include <windows.h>
#include <stdint.h>
#include "TreeMap.h"
#include "ZavArray.h"
#include "ZavString.h"
#include "ZavSync.h"

struct CReferenceItem
{
    uint32_t code;
    CZavString name;
    static int Compare(const CReferenceItem& a, const CReferenceItem& b)
    {
        return a.name < b.name ? -1 : (b.name < a.name ? 1 : 0);
    }
};

// Items ordered by name; a name already present is not added again (the first stays).
class CReferenceList
{
public:
    // Loads the file into an empty list; a list with items, or a file that does not open,
    // is left as it is. A leading byte-order mark is skipped; a line longer than 255 code
    // units (with its CR LF) is skipped and the lines after it are still read.
    static void Load(const CZavString& path, CReferenceList& list);

    bool Insert(const CReferenceItem& item);
    // A copy of the item with exactly that name; false when none.
    bool FindByName(const CZavString& name, CReferenceItem& item) const;
    // The first item's name with that code; empty when none.
    CZavString GetName(uint32_t code) const;
    unsigned int GetCount() const;
    // Every item in ascending name order.
    void GetItems(CZavArray<CReferenceItem>& items) const;
    void Clear();

private:
    CTreeMap<CReferenceItem, CReferenceItem> m_items;
};

enum ReferenceListKind
{
    RefCountries,
    RefOccupations,
    RefLanguages,
    RefInterests,
    RefGroups,
    RefPastBackgrounds,
    RefGender,
    RefMaritalStatus,
    RefListCount
};

// The plug-in's lists, shared by every account and page; each operation takes the lists' lock.
CReferenceList& ReferenceList(ReferenceListKind kind);
const wchar_t* ReferenceListFile(ReferenceListKind kind);
// Every page that shows the lists loads them on creation and frees them when it goes; the
// lists are read from folder (ending in a backslash) by the first and emptied by the last.
void LoadReferenceLists(const CZavString& folder);
void FreeReferenceLists();
// The folder the plug-in's lists come from.
CZavString ReferenceListFolder();
// The drop-down list: an empty entry (data 0, "not given"), then every item by name.
void FillReferenceCombo(HWND dialog, int control, const CReferenceList& list);
