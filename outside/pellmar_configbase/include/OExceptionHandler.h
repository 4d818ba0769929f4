// The framework's exceptions of its own and the handler a worker routine binds to an event
// log: each failure it is handed becomes one line "<routine>: <what>" in the log (when the
// handler's level lets it through). A handler is used by the thread that made it.
#pragma once
#include "pellmar_configbase_api.h"

#include "OString.h"

#include <cstdint>
#include <exception>
#include <string>

class OEventLog;

class PELLMAR_CONFIGBASE_API OException {
public:
    explicit OException(const OString& message) : m_message(message) {}
    virtual ~OException() = default;
    const OString& GetMessage() const { return m_message; }

private:
    OString m_message;
};

// A standard-library failure carried as the framework's.
class PELLMAR_CONFIGBASE_API OStdException : public std::exception {
public:
    explicit OStdException(const std::string& what) : m_what(what) {}
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

class PELLMAR_CONFIGBASE_API OExceptionHandler {
public:
    // Levels above kMaxLoggedLevel are not logged.
    enum : uint32_t { kMaxLoggedLevel = 9 };

    OExceptionHandler(const OString& routine, uint32_t level)
        : m_routine(routine), m_level(level) {}
    // The log the lines go to (not owned; null: none).
    void SetEventLog(OEventLog* log) { m_log = log; }
    OEventLog* GetEventLog() const { return m_log; }

    void Handle(const OException& failure);
    void OutOfMemory();
    void HandleStandardException(const std::exception& failure);

private:
    void Log(const OString& what);

    OString m_routine;
    uint32_t m_level;
    OEventLog* m_log = nullptr;
};
