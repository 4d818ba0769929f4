// PageServices: what the pages and controls may ask of the configuration module's UI
// object (extui implements it): the command stream with its lock, the cache action, the
// model and the record, the last ESC/Label configuration replies, the control block with
// the page binding and driver objects, and a job on the stream. Pages and controls reach
// it through PageServicesOf alone, so they see this face and not the module behind it.
// UI thread only; the stream's lock keeps the ink-model thread off the stream meanwhile.
#pragma once

#include "PrintTicketDialogPage.h"
#include "PropertyControlList.h"
#include "extstream.h"
#include "prtui.h"

#include <cstdint>
#include <functional>

class Configuration;
struct extconfig;
class extmodel;

class PageServices {
public:
    // Holds the command stream's lock while it lives (the holder may take it again).
    class StreamGuard {
    public:
        explicit StreamGuard(PageServices& services) : m_services(services) {
            m_services.LockStream();
        }
        ~StreamGuard() { m_services.UnlockStream(); }
        StreamGuard(const StreamGuard&) = delete;
        StreamGuard& operator=(const StreamGuard&) = delete;

    private:
        PageServices& m_services;
    };

    // Take a StreamGuard before writing to it.
    virtual extstream& GetCommandStream() = 0;
    // A cache action that clears the drive with this letter.
    virtual void SendCacheAction(uint32_t code) = 0;
    // The model as the driver's (null for another kind) and the owner's record.
    virtual extmodel* GetExtModel() const = 0;
    virtual extconfig* GetRecord() const = 0;
    // The last ESC/Label configuration and ink-model replies.
    virtual Configuration* GetConfiguration() const = 0;
    virtual PropertyControlBlock& GetControls() = 0;
    virtual PrintTicketDialogPage& GetTicketDialogPage() = 0;
    virtual PrintPropertyControl_DriverObjects& GetDriverObjects() = 0;
    // A job on the command stream: under its lock, with the model and the stored settings
    // (prefixes) in force, StartJob(jobName, 0), build, EndJob; what EndJob answers.
    virtual bool RunStreamJob(const OString& jobName,
                              const std::function<void(extstream&)>& build) = 0;

protected:
    PageServices() = default;
    ~PageServices() = default;
    virtual void LockStream() = 0;
    virtual void UnlockStream() = 0;
};

// The services of a page's or control's owner; null when the owner is not the module's.
inline PageServices* PageServicesOf(const prtui* owner) {
    return dynamic_cast<PageServices*>(const_cast<prtui*>(owner));
}
