// Stream parser of a plain printer connection.
#include "CPrinterParser.h"

void CPrinterParser::Parse(const uint8_t* data, int count) {
    if (data == nullptr || count <= 0)
        return;
    for (int id = 0; id < kDeviceCount; ++id) {
        if (!m_bUseDevice[id])
            continue;
        if (m_bSplitStatus[id]) {
            SplitPrinterStatus(data, count, id);
        } else {
            EnqueueData(id, data, count);
        }
    }
}
