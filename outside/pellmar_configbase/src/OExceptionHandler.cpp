// OExceptionHandler: one log line per failure handed in.
#include "OExceptionHandler.h"

#include "OEventLog.h"

// Turns each kind of failure into text and passes it to Log, which needs a log and a level within
// kMaxLoggedLevel and otherwise drops it.
void OExceptionHandler::Log(const OString& what) {
    if (m_log && m_level <= kMaxLoggedLevel)
        m_log->LogErrorEvent(m_routine + L": " + what);
}

void OExceptionHandler::Handle(const OException& failure) {
    Log(failure.GetMessage());
}

void OExceptionHandler::OutOfMemory() {
    Log(L"out of memory");
}

void OExceptionHandler::HandleStandardException(const std::exception& failure) {
    Log(OString::FromUtf8(failure.what()));
}
