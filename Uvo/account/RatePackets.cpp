#include "RatePackets.h"

namespace
{
const uint16_t kFamilyService = 0x01;
const int kClassRecordSize = 35;
}

CRateRequestPacket::CRateRequestPacket(uint16_t sequence, uint32_t requestId)
    : CSnacPacket(sequence, 10, kFamilyService, 0x06, 0, requestId)
{
}

CRateClassesPacket::CRateClassesPacket() : CSnacPacket(0, 0, 0, 0, 0, 0) {}

uint32_t CRateClassesPacket::Unpack(const uint8_t* data, int size)
{
    uint32_t h = CSnacPacket::Unpack(data, size);
    if (!h || m_family != kFamilyService || m_subtype != 0x07)
        return 0;
    CWireReader classes(data, size, h);
    int count = classes.U16();
    if (!classes.Ok() || classes.Remaining() < kClassRecordSize * count)
        return 0;
    CWireReader groups(data, size, classes.Pos() + kClassRecordSize * count);
    CZavArray<CRateClass> found;
    for (int i = 0; i < count; ++i)
    {
        CRateClass rc;
        rc.classId = classes.U16();
        for (uint32_t& p : rc.params)
            p = classes.U32();
        rc.state = classes.U8();
        if (groups.Remaining() < 4)
            return 0;
        rc.groupClassId = groups.U16();
        int pairs = groups.U16();
        if (groups.Remaining() < 4 * pairs)
            return 0;
        for (int k = 0; k < pairs; ++k)
            rc.snacs.Add(groups.U32());
        found.Add(rc);
    }
    m_classes = found;
    return static_cast<uint32_t>(groups.Pos());
}

CRateAckPacket::CRateAckPacket(const CRateClassesPacket& classes, uint16_t sequence)
    : CSnacPacket(sequence, 0, kFamilyService, 0x08, 0, 8)
{
    for (int i = 0; i < classes.m_classes.GetCount(); ++i)
        m_ids.Add(classes.m_classes[i].groupClassId);
}

bool CRateAckPacket::WriteFrame(CWireWriter& out)
{
    WriteSnacHeader(out);
    for (int i = 0; i < m_ids.GetCount(); ++i)
        out.U16(m_ids[i]);
    return FinishFrame(out);
}
