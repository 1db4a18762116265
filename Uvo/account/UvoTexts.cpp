#include "UvoTexts.h"

namespace
{
UvoTextSource g_source = nullptr;

const unsigned int kFirstId = 123;
const char* const kTexts[] = {
    "Invalid UIN or password",
    "Service temporarily unavailable",
    "Unknown error",
    "Incorrect UIN or password, re-enter",
    "Mismatch UIN or password, re-enter",
    "Internal client error (bad input to authorizer)",
    "Invalid account",
    "Deleted account",
    "Expired account",
    "No access to database",
    "No access to resolver",
    "Invalid database fields",
    "Bad database status",
    "Bad resolver status",
    "Internal error",
    "Service temporarily offline",
    "Suspended account",
    "DB send error",
    "DB link error",
    "Reservation map error",
    "Reservation link error",
    "The users num connected from this IP has reached the maximum",
    "The users num connected from this IP has reached the maximum (reservation)",
    "Rate limit exceeded (reservation). Please try to reconnect in a few minutes",
    "User too heavily warned",
    "Reservation timeout",
    "You are using an older version of Zav. Upgrade required",
    "You are using an older version of Zav. Upgrade recommended",
    "Rate limit exceeded. Please try to reconnect in a few minutes",
    "Can't register on the Uvo network. Reconnect in a few minutes",
    "Invalid SecurID",
    "Account suspended because of your age (age < 13)",
    "Your account used on another computer",
    "Server error",
};
}

CZavString GetUvoText(unsigned int id)
{
    CZavString text;
    if (id >= kFirstId && id - kFirstId < sizeof(kTexts) / sizeof(kTexts[0]))
        text = CZavString(kTexts[id - kFirstId], 65001u);
    if (g_source)
        g_source(id, text);
    return text;
}

void SetUvoTextSource(UvoTextSource source)
{
    g_source = source;
}
