// One chat message in the log: the header (state icon, name, time) and the body (text
// with links and smilies), and the event line and the separator beside them.
#pragma once
#include <windows.h>
#include "LogItems.h"
#include "ZavString.h"

class CMessageEntry;
class CMessageBody;
class CSmileyWidget;

// The line-break characters of the whole log: every break becomes CR LF, trailing breaks
// go. In place.
void NormalizeLineEnds(wchar_t*& text);

// Layout cuts the name and the time into pieces, name pieces first. Drawing, selection and the
// caret work on these pieces, so until Layout has run they have no text to act on.
class CMessageHeader : public CLogEntry
{
public:
    CMessageHeader(int icon, const CZavString& name, const CZavString& time, int outgoing, CMessageLogView* owner,
                   CMessageEntry* entry);
    ~CMessageHeader() override;
    int GetType() const override { return LOG_TYPE_HEADER; }
    void Draw(HDC dc, int yOffset) override;
    void SetSelection(const POINT& a, const POINT& b, HDC dc) override;
    void ClearSelection() override;
    void AppendSelectedText(wchar_t*& text) override;
    int OnClick(const POINT&) override { return 0; }
    POINT& CaretFromPoint(POINT& out, const POINT& p, HDC dc) override;
    void DropCaret() override;
    // Returns the new position, or (-1, y) when the caret left upwards and (x, -1) when it left
    // downwards, keeping the other coordinate so that the neighbour can take over in the same
    // column. (-1, -1) means no caret was held.
    POINT& MoveCaret(POINT& out, int move, HDC dc) override;
    // Takes the space offered in rc and returns the space used. It rebuilds the pieces, which also
    // drops the caret and the selection.
    void Layout(RECT& rc) override;
    // Steps to the next match on each call and returns the top of its first line, or -1 once there
    // are no more.
    int Find(const wchar_t* pattern, int wholeWord, int matchCase, HDC dc) override;
    void ResetFind() override { m_pNameMatch = m_pTimeMatch = nullptr; }
    void AppendText(wchar_t*& text) override;

    int GetContentRight() const;
    // The suffix counts as the last line when there is one, because it can wrap below the last
    // piece.
    void GetLastLineSpan(int& top, int& bottom) const;
    bool HasPieces() const { return m_pieces.GetCount() > 0; }
    bool HoldsCaret() const { return m_nCaretPiece >= 0; }
    bool HasFindMatch() const { return m_pNameMatch || m_pTimeMatch; }

    CMessageLogView* m_pOwner;
    // The way to the body, needed to know whether its first line stands beside the header. May be
    // null.
    CMessageEntry* m_pEntry;
    int m_nIcon;
    // Own copies, freed in the destructor. An empty string is stored as a lone terminator, so
    // neither pointer is null.
    wchar_t* m_pName;
    wchar_t* m_pTime;
    int m_bOutgoing;
    CZavArray<CTextRun*> m_pieces;
    // Border in m_pieces: lower indices are name pieces, the rest belong to the time. It also
    // decides which font a piece is measured with.
    int m_nNamePieces;
    RECT m_suffix;
    // 0 for the name's font, 1 for the time's, -1 when no suffix is shown. Test this, not
    // m_suffix, to see whether there is one.
    int m_nSuffixFont;
    int m_bSuffixSelected;
    int m_bIconSelected;
    // Start of the current match, pointing into m_pName and m_pTime. Just the first set means a
    // match in the name, just the second one in the time, both a match that runs across from name
    // to time, and none that the search starts afresh.
    const wchar_t* m_pNameMatch;
    const wchar_t* m_pTimeMatch;
    // Index into m_pieces, -1 for no caret. Rebuilding the pieces makes it meaningless, so
    // DeletePieces resets it.
    int m_nCaretPiece;

private:
    HFONT PieceFont(int piece) const;
    void DeletePieces();
    // Wraps text into pieces. x is the pen position on entry and on return, x0 the left edge of
    // follow-on lines. currentTop returns the top of the last line, and oneLine is cleared on a
    // wrap but never set.
    void PlaceText(HDC dc, const wchar_t* text, int length, int lineTop, int height, int x0, int& x, int& currentTop,
                   bool& oneLine);
    int PieceCaret(POINT& out, int piece, POINT at, HDC dc);
    bool SameLine(int a, int b) const;
    // Both ends of each range are inclusive, and a negative first index skips that string.
    int SelectMatch(int nameFirst, int nameLast, int timeFirst, int timeLast, HDC dc);
};

// Body tokens: a run of the message text shown as one kind of item.
struct CBodyToken
{
    int pos;
    int length;
    int kind;    // LOG_TYPE_SMILEY, LOG_TYPE_TEXT, LOG_TYPE_LINK
    int index;   // smilies: the window's index in the body's list
};

class CMessageBody : public CLogEntry
{
public:
    CMessageBody(const CZavString& text, CMessageHeader* header, CMessageLogView* owner, int noSmilies);
    ~CMessageBody() override;
    int GetType() const override { return LOG_TYPE_BODY; }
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
    void ResetFind() override { m_pFindPos = nullptr; }
    void AppendText(wchar_t*& text) override;

    void FindSmiliesAndLinks();
    int GetFirstLineIndent() const;
    void GetFirstLineSpan(int& top, int& bottom) const;
    bool LimitSmilies(int limit);
    void MoveSmileyWindows(int scrollPos);
    int GetSmileyCount() const { return m_smileyWidgets.GetCount(); }
    // Line 0 stands beside the header (it starts right of the body's left).
    bool IsFirstLineBesideHeader() const;
    bool HoldsCaret() const { return m_nCaretLine >= 0; }
    // CMessageEntry::Find relies on this to go on in the body without searching the header again.
    bool HasFindMatch() const { return m_pFindPos != nullptr; }

    CMessageLogView* m_pOwner;
    wchar_t* m_pText;
    int m_nLength;
    CMessageHeader* m_pHeader;
    CZavArray<CBodyToken> m_tokens;
    CZavArray<CSmileyWidget*> m_smileyWidgets;
    // While this is empty, CMessageEntry keeps the caret out of the body.
    CZavArray<CLogLine*> m_lines;
    int m_nMaxSmilies;
    int m_bLaidOut;
    const wchar_t* m_pFindPos;
    int m_nCaretLine;

private:
    void DeleteLines();
    bool LayoutPass(const RECT& rc, bool besideHeader, const int* widths, int height);
    void DropExcessSmilies();
};

// Owns its header and body. Both exist from the constructor to the destructor, which is why the
// forwarding methods don't test them for null.
class CMessageEntry : public CLogEntry
{
public:
    CMessageEntry(int number, int icon, const CZavString& name, const CZavString& time, const CZavString& text,
                  int outgoing, CMessageLogView* owner, int noSmilies);
    ~CMessageEntry() override;
    int GetType() const override { return LOG_TYPE_MESSAGE; }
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

    CMessageLogView* m_pOwner;
    int m_nNumber;
    CMessageHeader* m_pHeader;
    CMessageBody* m_pBody;
};

class CEventEntry : public CLogEntry
{
public:
    CEventEntry(int icon, const CZavString& title, const CZavString& details, CMessageLogView* owner);
    ~CEventEntry() override;
    int GetType() const override { return LOG_TYPE_EVENT; }
    void Draw(HDC dc, int yOffset) override;
    void SetSelection(const POINT& a, const POINT& b, HDC dc) override;
    void ClearSelection() override;
    void AppendSelectedText(wchar_t*& text) override;
    int OnClick(const POINT&) override { return 0; }
    POINT& CaretFromPoint(POINT& out, const POINT& p, HDC dc) override;
    void DropCaret() override;
    POINT& MoveCaret(POINT& out, int move, HDC dc) override;
    void Layout(RECT& rc) override;
    int Find(const wchar_t* pattern, int wholeWord, int matchCase, HDC dc) override;
    void ResetFind() override { m_pTitleMatch = m_pDetailsMatch = nullptr; }
    void AppendText(wchar_t*& text) override;

    CMessageLogView* m_pOwner;
    int m_nIcon;
    wchar_t* m_pTitle;
    wchar_t* m_pDetails;
    CZavArray<CTextRun*> m_runs;
    int m_nTitleRuns;
    int m_bIconSelected;
    const wchar_t* m_pTitleMatch;
    const wchar_t* m_pDetailsMatch;
    int m_nCaretRun;

private:
    HFONT RunFont(int run) const;
    POINT& RunCaret(POINT& out, int run, POINT at, HDC dc);
    bool SharedLine() const;
    int SelectMatch(int titleFirst, int titleLast, int detailsFirst, int detailsLast, HDC dc);
};

// Has a place in the log but no text: it answers every caret request with (-1, -1) and every
// search with -1, and adds nothing to copied text.
class CSeparatorEntry : public CLogEntry
{
public:
    explicit CSeparatorEntry(CMessageLogView* owner) : m_pOwner(owner) {}
    int GetType() const override { return LOG_TYPE_SEPARATOR; }
    void Draw(HDC dc, int yOffset) override;
    void SetSelection(const POINT&, const POINT&, HDC) override {}
    void ClearSelection() override {}
    void AppendSelectedText(wchar_t*&) override {}
    int OnClick(const POINT&) override { return 0; }
    POINT& CaretFromPoint(POINT& out, const POINT&, HDC) override
    {
        out.x = out.y = -1;
        return out;
    }
    void DropCaret() override {}
    POINT& MoveCaret(POINT& out, int, HDC) override
    {
        out.x = out.y = -1;
        return out;
    }
    void Layout(RECT& rc) override;
    int Find(const wchar_t*, int, int, HDC) override { return -1; }
    void ResetFind() override {}
    void AppendText(wchar_t*&) override {}

    CMessageLogView* m_pOwner;
};

// A device context of the view's window, released when it goes; holds the font given.
class CLogDC
{
public:
    // Without an owner the window handle is null, and GetDC then gives the DC of the whole screen,
    // which still serves for measuring text.
    CLogDC(CMessageLogView* owner, HFONT font = nullptr);
    ~CLogDC();
    operator HDC() const { return m_hDC; }

private:
    // A copy would release the same DC a second time.
    CLogDC(const CLogDC&) = delete;
    CLogDC& operator=(const CLogDC&) = delete;
    // The order of these three matters: members are initialised as declared, and the DC needs the
    // window while the font needs the DC.
    HWND m_hWnd;
    HDC m_hDC;
    HGDIOBJ m_hOldFont;
};

// Selects a font into a DC for a scope.
class CFontScope
{
public:
    // A null font leaves the DC as it is, and there is then nothing to put back.
    CFontScope(HDC dc, HFONT font) : m_hDC(dc), m_hOld(font ? SelectObject(dc, font) : nullptr) {}
    ~CFontScope()
    {
        if (m_hOld)
            SelectObject(m_hDC, m_hOld);
    }

private:
    // A copy that ended earlier would put the old font back while the first scope is still in use.
    CFontScope(const CFontScope&) = delete;
    CFontScope& operator=(const CFontScope&) = delete;
    HDC m_hDC;
    HGDIOBJ m_hOld;
};
