// The Jabber plug-in's English table, which this pack translates id for id.
#pragma once
#include "XmppTables.h"

const int kEnglishTextCount = kXmppTextCount;
