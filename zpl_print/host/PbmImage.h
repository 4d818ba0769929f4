// Portable bitmap files (PBM) for the print host's image objects: the binary form "P4" and
// the plain form "P1" (1 is black, rows padded to whole bytes in memory as in SBITMAP).
// Pure parsing; the host reads the file.
#pragma once

#include "PrintData.h"

#include <string>

// False with a message when the bytes are not one whole PBM image.
bool ParsePbm(const std::string& bytes, SBITMAP& out, std::string& error);
