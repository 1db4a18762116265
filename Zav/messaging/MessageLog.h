// The content model of one log view: the entries of one conversation stacked top to
// bottom, with a bounded number of live smiley windows across the whole log.
#pragma once
#include <windows.h>
#include "LogItems.h"
#include "LogEntryInfo.h"

class CMessageWindowSettings;

class CMessageLog : public CLogEntry
{
public:
    CMessageLog(CMessageLogView* owner, CMessageWindowSettings* settings, int noSmilies);
    ~CMessageLog() override;
    int GetType() const override { return LOG_TYPE_LOG; }

    void AddEntry(const CLogEntryInfo& info);
    void Clear();
    void SetMessageIcon(int number, int icon);
    void DropSmileyWidgets();
    void OnScroll(int scrollPos);

    void Draw(HDC dc, int yOffset) override;
    void SetSelection(const POINT& a, const POINT& b, HDC dc) override;
    void ClearSelection() override;
    void AppendSelectedText(wchar_t*& text) override;
    int OnClick(const POINT& p) override;
    POINT& CaretFromPoint(POINT& out, const POINT& p, HDC dc) override;
    void DropCaret() override;
    POINT& MoveCaret(POINT& out, int move, HDC dc) override;
    void Layout(RECT& rc) override;
    int Find(const wchar_t* pattern, int wholeWord, int matchCase, HDC dc) override;
    void ResetFind() override;
    void AppendText(wchar_t*& text) override;

    int GetCount() const { return m_entries.GetCount(); }
    CLogEntry* GetEntry(int index) { return m_entries[index]; }
    int GetFindEntry() const { return m_nFindEntry; }
    int GetCaretEntry() const { return m_nCaretEntry; }

    CMessageLogView* m_pOwner;
    CZavArray<CLogEntry*> m_entries;
    int m_bNoSmilies;
    int m_nFindEntry;
    int m_nCaretEntry;

private:
    // Lays the entries from first to the one before end out again from first's place.
    void RelayoutFrom(int first, int end);
    // Indices of the message entries that hold smiley windows, oldest first: the smiley
    // cap and scrolling walk only these.
    CZavArray<int> m_smileyEntries;
};
