// The print module's job-level writers on the command stream: the RFID job header and the
// page trailer (media mode and ^PQ). They write through extstream's prefixes and framing and
// the field writers of zpl_print/fields.
#pragma once

#include "ExtStreamWriters.h"

#include <cstdint>

struct JobDialect;
struct extconfig;
class extmodel;

namespace ExtStreamWriters {

// ^RS/^RR job header of RFID models; nothing on others. pageHeightDots bounds the offsets.
void WriteJobHeader(extstream& stream, const extmodel& model, int32_t pageHeightDots);

// The media-mode commands and the beep setting come from the job's dialect; the cutter mode
// is the stream's job-long flag, which the setup block sets as well. clockInUse: a clock
// field is on the page.
void WritePageTrailer(extstream& stream, const extmodel& model, const JobDialect& dialect,
                      const extconfig& record, bool clockInUse, int32_t quantity, int32_t copies,
                      bool pageEmpty, bool templateFile, bool serial, bool maxQuantity);

}  // namespace ExtStreamWriters
