// The list controls of the alerts and colours editors and of the Accounts page: one column,
// whole rows selected, Enter activating a row, rows drawn by their owner.
#pragma once
#include <windows.h>
#include "ZavString.h"

// Full-row selection, Enter sent to the list (so it activates the row instead of ending the
// dialog), no rows and one column as wide as the client area less `less` pixels.
void PrepareEditorList(HWND list, int less);
// The column takes the list's client width less `less` pixels.
void FitEditorListColumn(HWND list, int less);
// Asks the owner for the row height again: an owner-drawn list first asks while its dialog
// is being made, before the dialog can answer.
void RemeasureEditorList(HWND list);

int EditorListSelection(HWND list);
// Selects and focuses the row and brings it into view; -1 clears the selection.
void SelectEditorListRow(HWND list, int row);
// Inserts a row with the text and the value at the index; the row's index or -1.
int InsertEditorListRow(HWND list, int index, const CZavString& text, LPARAM value);
LPARAM EditorListRowValue(HWND list, int row);

// Fills a selected row (highlight while the list has the focus, button face otherwise) and
// sets the text colour a row's text takes (highlight text, else skin colour 21).
void DrawEditorRowBackground(const DRAWITEMSTRUCT* item);
// The text, left-aligned from `left` to the row's right edge, centred, cut with an ellipsis.
void DrawEditorRowText(const DRAWITEMSTRUCT* item, int left, const CZavString& text);
// The height a row of an owner-drawn list needs for its text and a 16-pixel image.
UINT EditorListRowHeight(HWND list);
