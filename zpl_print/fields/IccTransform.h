// IccTransform: the colour system's transform from a document's input ICC profile to the
// printer's profile, for the rows of a colour picture. Profiles are named by bare file names
// in the colour directory (GetColorDirectoryW): the names come from a per-document record
// any application can set, so a path or a share name, which would have the printing process
// open any file, is refused like a missing profile. Owns its two profiles and the transform
// and releases them when it goes. Used on the device's thread.
#pragma once

#include "OString.h"

#include <windows.h>

#include <icm.h>

#include <cstdint>

class IccTransform {
public:
    // What the open steps report; each leaves the transform unmade.
    static constexpr const wchar_t* kProfileNotFound = L"Could not find selected ICC file: ";
    static constexpr const wchar_t* kInputNotValid = L"Input ICC file is not valid";
    static constexpr const wchar_t* kPrinterNameEmpty = L"Empty printer ICC file name.";
    static constexpr const wchar_t* kPrinterNotValid = L"Output ICC is file not valid";
    static constexpr const wchar_t* kTransformFailed = L"Failed to create ICM transformation.";

    // The colour system's validity test. Windows' refuses a damaged profile, wine's calls it
    // valid, so tests replace it to reach the refusal. Null restores the colour system's.
    using ValidityCheck = bool (*)(HPROFILE profile);
    static void SetValidityCheckForTest(ValidityCheck check);

    IccTransform() = default;
    ~IccTransform();
    IccTransform(const IccTransform&) = delete;
    IccTransform& operator=(const IccTransform&) = delete;

    // Opens both profiles and makes the transform (best mode, gamut checking, any colour
    // module) with the given rendering intent; false with the message of the step that
    // failed (the missing profile's name appended).
    bool Open(const OString& inputName, const OString& printerName, int32_t intent,
              OString& message);
    bool IsOpen() const { return m_transform != nullptr; }
    // One row of RGB pixels (red, green, blue bytes) through the transform, in the same
    // byte order; in and out must not overlap.
    bool TranslateRow(const uint8_t* in, uint8_t* out, int32_t pixels) const;
    // Deletes the transform and closes the profiles.
    void Close();

    // The full path of a bare profile name in the colour directory; false for a name that
    // is empty or holds a path ("\", "/" or ":").
    static bool ProfilePath(const OString& name, OString& path);

private:
    HPROFILE OpenProfile(const OString& name) const;

    HPROFILE m_input = nullptr;
    HPROFILE m_printer = nullptr;
    HTRANSFORM m_transform = nullptr;
};
