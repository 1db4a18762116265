// The program's English table, which this pack translates id for id.
#pragma once
#include "ProgramTexts.h"

const int kEnglishTextCount = ZAV_TEXT_COUNT;
