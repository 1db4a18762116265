// The plug-in's texts as the packet layer asks for them (login and close errors).
#pragma once
#include "ZavString.h"

// Answers a text id; false leaves the built-in English text in place.
typedef bool (*UvoTextSource)(unsigned int id, CZavString& text);

// The text of id from the installed source (the plug-in's language controller),
// else the built-in English text; empty for an id without one.
CZavString GetUvoText(unsigned int id);
// Installs the source; null goes back to the built-in texts.
void SetUvoTextSource(UvoTextSource source);

// The built-in English text of id 0..158; false outside.
bool GetBuiltInText(int id, CZavString& text);

// The plug-in's icon files in the order their image ids are kept.
const unsigned int kUvoIconCount = 76;
const wchar_t* GetUvoIconFile(unsigned int position);
