// The elements a message log is made of: every one a rectangle in document coordinates
// (client x, y from the top of the log content) that paints, selects, holds a caret and
// gives its text back. Inline items make up the lines of a message body.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include "ZavArray.h"

class CMessageLogView;
class CMessageWindowSettings;
class CSmileyWidget;

// Type codes of the elements.
enum LogItemType
{
    LOG_TYPE_ITEM = -1,
    LOG_TYPE_LOG = 0,
    LOG_TYPE_SEPARATOR = 1,
    LOG_TYPE_MESSAGE = 2,
    LOG_TYPE_HEADER = 3,
    LOG_TYPE_BODY = 4,
    LOG_TYPE_LINE = 5,
    LOG_TYPE_SMILEY = 6,
    LOG_TYPE_TEXT = 7,
    LOG_TYPE_LINK = 8,
    LOG_TYPE_EVENT = 9
};

// Caret moves.
enum LogCaretMove
{
    CARET_REPORT = 0,
    CARET_RIGHT = 1,
    CARET_LEFT = 2,
    CARET_LINE_UP = 3,
    CARET_LINE_DOWN = 4,
    CARET_LINE_START = 5,
    CARET_LINE_END = 6,
    CARET_BLOCK_UP = 7,
    CARET_BLOCK_DOWN = 8
};

// ---- Shared settings of every log element ----
// The record every element reads fonts and switches from; null while none is set.
CMessageWindowSettings* GetLogSettings();
// Makes the record the shared one when none is set yet.
void ShareLogSettings(CMessageWindowSettings* settings);
// Called by a settings record that goes away: the log forgets it when it is the shared one.
void ForgetLogSettings(CMessageWindowSettings* settings);
// sY of the text font's stored height, sign kept.
int LogTextHeight();

// DPI scaling with the sign kept.
int LogScaleX(int value);
int LogScaleY(int value);

// ---- Collected text ----
// A NUL-terminated heap string (new[]) that the elements append to. The last string
// appended to remembers its length and capacity, so a long run of appends grows it
// geometrically instead of copying it whole each time; any new[] string may be passed.
wchar_t* NewLogText();
void AppendLogText(wchar_t*& text, const wchar_t* add, int count = -1);
void FreeLogText(wchar_t*& text);

// ---- Opening links ----
// The call that starts the program for a link; ShellExecuteExW unless tests replace it.
typedef BOOL(WINAPI* LogShellExecute)(SHELLEXECUTEINFOW* info);
// null restores ShellExecuteExW; returns the previous call.
LogShellExecute SetLogShellExecute(LogShellExecute call);
// Opens the address (with "http://" in front when it starts with w); true when started.
bool OpenLogLink(const wchar_t* link, int length);

// Widths of the first k characters (k = 0..count, widths[0] = 0) as measured, made to give
// CR and LF no width: they break no line inside a run.
void ZeroLineBreakWidths(const wchar_t* text, int count, int* widths);

// ---- Search ----
// First match of pattern in text, or null. Whole word: the match must stand between the
// text's ends, white space or punctuation. Without match case the characters are
// compared upper-cased (Unicode-aware).
const wchar_t* FindText(const wchar_t* text, const wchar_t* pattern, int wholeWord, int matchCase);
// White space or punctuation: what may stand beside a whole word.
bool IsLogWordEdge(wchar_t c);
// The upper case of every UTF-16 unit, Cyrillic and the rest folded as the system does;
// made once, safe from any thread.
const wchar_t* UpperCaseTable();
// The same within text[0..length).
const wchar_t* FindTextIn(const wchar_t* text, int length, const wchar_t* pattern, int patternLength, int wholeWord,
                          int matchCase);

// ---- The elements ----
class CLogItem
{
public:
    CLogItem() { SetRectEmpty(&m_rect); }
    virtual int GetType() const { return LOG_TYPE_ITEM; }
    virtual ~CLogItem() {}
    virtual void Draw(HDC dc, int yOffset) = 0;
    virtual void SetSelection(const POINT& a, const POINT& b, HDC dc) = 0;
    virtual void ClearSelection() = 0;
    virtual void AppendSelectedText(wchar_t*& text) = 0;
    virtual int OnClick(const POINT& p) = 0;
    virtual POINT& CaretFromPoint(POINT& out, const POINT& p, HDC dc) = 0;
    virtual void DropCaret() = 0;
    virtual POINT& MoveCaret(POINT& out, int move, HDC dc) = 0;

    RECT m_rect;
};

class CInlineItem : public CLogItem
{
public:
    virtual void SetBottom(int bottom);
    virtual void SetLeft(int left);
    virtual int SelectRange(int first, int last, HDC dc) = 0;
};

class CLogEntry : public CLogItem
{
public:
    virtual void Layout(RECT& rc) = 0;
    virtual int Find(const wchar_t* pattern, int wholeWord, int matchCase, HDC dc) = 0;
    virtual void ResetFind() = 0;
    virtual void AppendText(wchar_t*& text) = 0;
};

// A run of characters of one line of its owner's text.
class CTextRun : public CInlineItem
{
public:
    CTextRun(const wchar_t* text, int start, int count, const RECT& rect);
    int GetType() const override { return LOG_TYPE_TEXT; }
    void Draw(HDC dc, int yOffset) override;
    void SetSelection(const POINT& a, const POINT& b, HDC dc) override;
    void ClearSelection() override;
    void AppendSelectedText(wchar_t*& text) override;
    int OnClick(const POINT&) override { return 0; }
    POINT& CaretFromPoint(POINT& out, const POINT& p, HDC dc) override;
    void DropCaret() override { m_nCaret = -2; }
    POINT& MoveCaret(POINT& out, int move, HDC dc) override;
    int SelectRange(int first, int last, HDC dc) override;

    bool HasSelection() const { return m_nSelFirst >= 0; }
    // The last caret stop (-1 when the run is only a line break).
    int LastStop() const;

    const wchar_t* m_pText;
    int m_nStart;
    int m_nCount;
    int m_nSelFirst;
    int m_nSelLast;
    int m_nSelLeft;
    int m_nSelRight;
    int m_nCaret;

protected:
    void SetSelectionIndices(int first, int last, HDC dc);
    // Before, in and after the selection; links underline every part.
    void DrawParts(HDC dc, int yOffset, COLORREF normal, bool underline);
};

// A piece of a link; every piece carries the whole link.
class CLinkItem : public CTextRun
{
public:
    CLinkItem(const wchar_t* text, int start, int count, const RECT& rect, int linkStart, int linkLength);
    int GetType() const override { return LOG_TYPE_LINK; }
    void Draw(HDC dc, int yOffset) override;
    int OnClick(const POINT& p) override { return Open(p); }
    int Open(const POINT& p);

    int m_nLinkStart;
    int m_nLinkLength;
};

// One smiley shown by its animated window (owned by the body).
class CSmileyItem : public CInlineItem
{
public:
    CSmileyItem(const RECT& rect, const wchar_t* text, int start, int count, CSmileyWidget* window);
    int GetType() const override { return LOG_TYPE_SMILEY; }
    void Draw(HDC dc, int yOffset) override;
    void SetSelection(const POINT& a, const POINT& b, HDC dc) override;
    void ClearSelection() override { m_bSelected = 0; }
    void AppendSelectedText(wchar_t*& text) override;
    int OnClick(const POINT&) override { return 0; }
    POINT& CaretFromPoint(POINT& out, const POINT& p, HDC dc) override;
    void DropCaret() override { m_nCaret = -1; }
    POINT& MoveCaret(POINT& out, int move, HDC dc) override;
    int SelectRange(int first, int last, HDC dc) override;
    void MoveWindowTo(int yOffset);

    const wchar_t* m_pText;
    int m_nStart;
    int m_nCount;
    CSmileyWidget* m_pWindow;
    int m_bSelected;
    int m_nCaret;
};

class CLogEntry;

// One laid-out line of a body; owns its items.
class CLogLine : public CLogItem
{
public:
    CLogLine(const RECT& rect, CLogEntry* owner);
    ~CLogLine() override;
    int GetType() const override { return LOG_TYPE_LINE; }
    void Draw(HDC dc, int yOffset) override;
    void SetSelection(const POINT& a, const POINT& b, HDC dc) override;
    void ClearSelection() override;
    void AppendSelectedText(wchar_t*& text) override;
    int OnClick(const POINT& p) override;
    POINT& CaretFromPoint(POINT& out, const POINT& p, HDC dc) override;
    void DropCaret() override;
    POINT& MoveCaret(POINT& out, int move, HDC dc) override;

    int AlignItems();
    void SetBottom(int bottom);
    int SelectRange(int first, int last, HDC dc);
    void MoveSmileyWindows(int yOffset);
    void AddItem(CInlineItem* item) { m_items.Add(item); }

    CLogEntry* m_pOwner;
    CZavArray<CInlineItem*> m_items;
};
