// Printer setup from the driver record: the ZPL setup block with the kiosk and backfeed
// commands of the page trailer (ZplSetup.cpp), and the ESC/Label setup block with the colour
// settings, the spot-colour file and the ColorWorks profile name (EscLabelSetup.cpp). Every
// value a writer picks from a table (letters, forms, name pieces) takes the table's "anything
// else" answer for a value the table does not name. Language differences come from the job's
// dialect; the model answers only what it can do. No state: each call writes and returns.
#pragma once

#include "OString.h"

#include <cstdint>

struct extconfig;
class extmodel;
class extstream;
struct JobDialect;

// --- ZPL (ZplSetup.cpp) ---------------------------------------------------------------------
// Print width, media, sensing, label top, rest position, backfeed, media handling, darkness,
// speeds and error handling; labelLength in dots.
void WriteZPLSetup(const extconfig& record, extstream& stream, const extmodel& model,
                   const JobDialect& dialect, int32_t printerPageWidth, int32_t labelLength);
// Whether the rest position (~TA) is set for that feed mode on the model.
bool RestPositionApplies(const extmodel& model, const JobDialect& dialect, int32_t feedMode);
// ~JS (setup) or ^JS (after a cut) on models that take it, for feed modes that backfeed.
void WriteBackfeedCommand(const extconfig& record, extstream& stream, const extmodel& model,
                          bool afterCut);
// ^KV of a kiosk's presenter; no end of line.
void WriteKioskPresenterSetup(const extconfig& record, extstream& stream);
// A kiosk's quantity commands in place of ^PQ.
void WriteKioskQuantity(const extconfig& record, extstream& stream, const OString& quantity,
                        int32_t pauses, const OString& replicates, bool pauseOverride);

// --- ESC/Label (EscLabelSetup.cpp) ----------------------------------------------------------
// Resolution, media, colour, feed, suction.
void WriteESCLabelSetup(const extconfig& record, extstream& stream, const extmodel& model,
                        const JobDialect& dialect);
void WriteESCLabelMediaForm(const extconfig& record, extstream& stream, const JobDialect& dialect);
// Sizes in dots; sets the stream's horizontal offset.
void WriteESCLabelMediaSetup(const extconfig& record, extstream& stream, const extmodel& model,
                             const JobDialect& dialect, int32_t width, int32_t length,
                             int32_t physicalWidth, int32_t printingOffset);
void WriteColorCorrectionOff(extstream& stream);
void WriteColorAdjustments(const extconfig& record, extstream& stream);
// ColorWorks ICC profile file of the colour images.
OString GetICCProfileName(const extconfig& record, const extmodel& model);
// The spot-colour file to the printer (CW-C6000 models, before the format); sets the
// stream's UCL flag when written.
void DownloadUCLFile(const extconfig& record, extstream& stream);
