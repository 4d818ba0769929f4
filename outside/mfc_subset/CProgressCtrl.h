// CProgressCtrl of the class-library stand-in: the common-controls progress bar.
#pragma once

#include "CWnd.h"

class CProgressCtrl : public CWnd {
public:
    // Runs (TRUE) or stops the marquee; the control needs the PBS_MARQUEE style for it.
    BOOL SetMarquee(BOOL fMarqueeMode, int nInterval) {
        return (BOOL)SendMessage(PBM_SETMARQUEE, (WPARAM)fMarqueeMode, (LPARAM)nInterval);
    }
    void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, nLower, nUpper); }
    int SetPos(int nPos) { return (int)SendMessage(PBM_SETPOS, nPos); }
};
