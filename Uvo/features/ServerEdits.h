// The edits of the server-stored list that wait for the server's acknowledgement.
#pragma once
#include <stdint.h>
#include "SsiPackets.h"
#include "TreeMap.h"

enum SsiEditOperation
{
    SsiEditAdd = 1,
    SsiEditModify = 2,
    SsiEditDelete = 3,
    SsiEditMoveRemove = 4, // the removing half of a move
    SsiEditMoveAdd = 5     // the adding half of a move
};

struct CSsiPendingEdit
{
    CSsiPendingEdit() : m_requestId(0), m_operation(0) {}

    uint32_t m_requestId;
    uint8_t m_operation;
    CSsiItem m_item; // as sent; for a modify the new state

    static int Compare(const CSsiPendingEdit& a, const CSsiPendingEdit& b)
    {
        return a.m_requestId < b.m_requestId ? -1 : (a.m_requestId > b.m_requestId ? 1 : 0);
    }
};
typedef CTreeMap<CSsiPendingEdit, CSsiPendingEdit> CSsiPendingEdits;

// Request ids the account uses with a fixed meaning; edits never take one of them.
bool IsReservedSsiRequestId(uint32_t id);
