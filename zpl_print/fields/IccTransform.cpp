// The ICC transform of colour pictures over the Windows colour system (mscms).
#include "IccTransform.h"

#include <vector>

namespace {

// The byte order of a picture's rows (red first) in and out: the same format on both sides,
// so a converted row keeps the order of a copied one.
const BMFORMAT kRowFormat = BM_RGBTRIPLETS;
const DWORD kTransformFlags = BEST_MODE | ENABLE_GAMUT_CHECKING;

bool SystemValidity(HPROFILE profile) {
    BOOL valid = FALSE;
    return IsColorProfileValid(profile, &valid) && valid;
}

IccTransform::ValidityCheck g_validity = SystemValidity;

}  // namespace

void IccTransform::SetValidityCheckForTest(ValidityCheck check) {
    g_validity = check ? check : SystemValidity;
}

IccTransform::~IccTransform() {
    Close();
}

void IccTransform::Close() {
    if (m_transform)
        DeleteColorTransform(m_transform);
    if (m_printer)
        CloseColorProfile(m_printer);
    if (m_input)
        CloseColorProfile(m_input);
    m_transform = nullptr;
    m_printer = m_input = nullptr;
}

bool IccTransform::ProfilePath(const OString& name, OString& path) {
    const std::wstring& text = name.str();
    if (text.empty() || text.find_first_of(L"\\/:") != std::wstring::npos)
        return false;
    DWORD size = 0;
    GetColorDirectoryW(nullptr, nullptr, &size);  // asks the size only: fails by design
    if (size == 0)
        return false;
    std::vector<wchar_t> folder(size / sizeof(wchar_t) + 1, L'\0');
    if (!GetColorDirectoryW(nullptr, folder.data(), &size))
        return false;
    path = OString(folder.data()) + OString(L"\\") + name;
    return true;
}

HPROFILE IccTransform::OpenProfile(const OString& name) const {
    OString path;
    if (!ProfilePath(name, path))
        return nullptr;
    PROFILE profile{};
    profile.dwType = PROFILE_FILENAME;
    profile.pProfileData = const_cast<wchar_t*>(path.c_str());
    profile.cbDataSize = static_cast<DWORD>((path.str().size() + 1) * sizeof(wchar_t));
    return WcsOpenColorProfileW(&profile, nullptr, nullptr, PROFILE_READ, FILE_SHARE_READ,
                                OPEN_EXISTING, 0);
}

bool IccTransform::Open(const OString& inputName, const OString& printerName, int32_t intent,
                        OString& message) {
    Close();
    m_input = OpenProfile(inputName);
    if (!m_input) {
        message = OString(kProfileNotFound) + inputName;
        return false;
    }
    if (!g_validity(m_input)) {
        message = kInputNotValid;
        Close();
        return false;
    }
    if (printerName.IsEmpty()) {
        message = kPrinterNameEmpty;
        Close();
        return false;
    }
    m_printer = OpenProfile(printerName);
    if (!m_printer) {
        message = OString(kProfileNotFound) + printerName;
        Close();
        return false;
    }
    if (!g_validity(m_printer)) {
        message = kPrinterNotValid;
        Close();
        return false;
    }
    HPROFILE profiles[2] = {m_input, m_printer};
    DWORD intents[1] = {static_cast<DWORD>(intent)};
    m_transform =
        CreateMultiProfileTransform(profiles, 2, intents, 1, kTransformFlags, INDEX_DONT_CARE);
    if (!m_transform) {
        message = kTransformFailed;
        Close();
        return false;
    }
    return true;
}

bool IccTransform::TranslateRow(const uint8_t* in, uint8_t* out, int32_t pixels) const {
    if (!m_transform || pixels <= 0)
        return false;
    return TranslateBitmapBits(m_transform, const_cast<uint8_t*>(in), kRowFormat,
                               static_cast<DWORD>(pixels), 1, 0, out, kRowFormat, 0, nullptr,
                               0) != FALSE;
}
