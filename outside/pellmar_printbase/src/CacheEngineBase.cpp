// The framework's format-cache decisions: store on "format only" pages, recall on "recall"
// pages, write in full everywhere else.
#include "CacheEngineBase.h"
#include "prtdev.h"

CacheEngineBase::~CacheEngineBase() = default;

void CacheEngineBase::OutputFormat(prtstream& stream) {
    if (!m_device || m_device->page_type() != prtdev::PageFormatOnly)
        return;
    const OString& name = m_device->GetTemplateName();
    Format_Store(stream, name);
    m_stored.insert(name);
}

void CacheEngineBase::SelectFormat(prtstream& stream) {
    if (m_device && m_device->page_type() == prtdev::PageRecall)
        Format_Recall(stream, m_device->GetTemplateName());
    else
        Format_WriteSetup(stream);
}
