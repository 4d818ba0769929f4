// What a control asks of partners in another control file, answered by the partner's own
// file: no control file includes another's header, so the media and kiosk controls, and the
// colour and ESC/Label controls, each see the other only through these calls. Each answers as
// the partner accessors do: a partner the model did not get selects nothing and is never
// refreshed or reset.
#pragma once

#include <cstdint>

class ExtPrintPropertyControl;

// --- answered by MediaControls.cpp ----------------------------------------------------------
// The feed mode chosen in the feed-mode list of the block (false: no list or no choice).
bool FeedModeChoice(const ExtPrintPropertyControl& control, int32_t& choice);
bool FeedModeChoiceIs(const ExtPrintPropertyControl& control, int32_t feedMode);
// Whether a feed mode cuts (cut or partial cut).
bool IsCuttingFeedMode(int32_t feedMode);

// --- answered by KioskControls.cpp ----------------------------------------------------------
// After the feed mode changed: refreshes the uncut amount, re-initialises the current and new
// page lists and refreshes the loop length, in that order.
void FollowFeedModeInKiosk(const ExtPrintPropertyControl& control);

// --- answered by ColorControls.cpp ----------------------------------------------------------
void ResetColorCorrectionMode(const ExtPrintPropertyControl& control);
bool ColorCorrectionModeSelects(const ExtPrintPropertyControl& control, int32_t mode);

// --- answered by EscLabelControls.cpp -------------------------------------------------------
void ResetPrintQuality(const ExtPrintPropertyControl& control);
