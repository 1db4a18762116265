// The Uvo plug-in's English table, which this pack translates id for id.
#pragma once
#include "UvoTexts.h"

const int kEnglishTextCount = kUvoTextCount;
